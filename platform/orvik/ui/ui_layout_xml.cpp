/*
 * Turns a layout file into an element tree: a name is resolved to a path, the file is read whole,
 * and expat callbacks build the tree in a ParseState that lives for one parse. The caller's
 * document is assigned only after a complete parse, so a refused file leaves it as it was. Loading
 * and parsing just fill in the caller's error; uilReportLayoutError stores it for the thread. The
 * added folders are shared between threads under a lock.
 */
#include "platform/orvik/ui/ui_layout_xml.h"

#include <expat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/orvik/error_state.h"
#include "platform/win32/kernel/kernel.h"

const std::string* CUI_XmlElement::Attribute(std::string_view key) const {
  for (const auto& [k, v] : attributes)
    if (k == key) return &v;
  return nullptr;
}

std::string CUI_LayoutError::Text() const { return file + ":" + std::to_string(line) + ": " + message; }

namespace {

// State the expat callbacks share during one parse. `root` owns the tree, while `stack` holds
// plain pointers to the open elements, innermost last. They stay valid when a `children` vector
// grows, because that moves the unique_ptrs and not the elements.
struct ParseState {
  XML_Parser parser = nullptr;
  std::unique_ptr<CUI_XmlElement> root;
  std::vector<CUI_XmlElement*> stack;
  bool failed = false;
  long failLine = 0;
  std::string failMessage;

  void fail(std::string message) {
    // The first failure wins: expat may still deliver some callbacks after XML_StopParser, and
    // they must not replace the message or line.
    if (failed) return;
    failed = true;
    failLine = static_cast<long>(XML_GetCurrentLineNumber(parser));
    failMessage = std::move(message);
    XML_StopParser(parser, XML_FALSE);
  }
};

void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** attributes) {
  auto* s = static_cast<ParseState*>(data);
  if (s->failed) return;
  // Checked before the push, so with a limit of 64 the 64th nested element is accepted and the
  // 65th refused.
  if (s->stack.size() >= static_cast<size_t>(kUI_MaxLayoutDepth)) {
    s->fail("elements nested too deeply");
    return;
  }
  auto element = std::make_unique<CUI_XmlElement>();
  element->name = name;
  element->line = static_cast<long>(XML_GetCurrentLineNumber(s->parser));
  // Expat passes names and values alternately in one array that ends with a null name.
  for (const XML_Char** a = attributes; a && a[0]; a += 2) element->attributes.emplace_back(a[0], a[1]);
  CUI_XmlElement* raw = element.get();
  if (s->stack.empty()) s->root = std::move(element);
  else s->stack.back()->children.push_back(std::move(element));
  s->stack.push_back(raw);
}

void XMLCALL onEnd(void* data, const XML_Char*) {
  auto* s = static_cast<ParseState*>(data);
  if (!s->stack.empty()) s->stack.pop_back();
}

void XMLCALL onText(void* data, const XML_Char* text, int length) {
  auto* s = static_cast<ParseState*>(data);
  // Expat may deliver one run of text in several pieces, so they are appended; text around a child
  // is joined too, "a<b/>c" giving "ac".
  if (!s->failed && !s->stack.empty()) s->stack.back()->text.append(text, static_cast<size_t>(length));
}

// Entity declarations could blow up a small file (nested expansions): refused.
void XMLCALL onEntityDecl(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*, const XML_Char*,
                          const XML_Char*, const XML_Char*) {
  static_cast<ParseState*>(data)->fail("entity declarations are not allowed in layouts");
}

std::mutex& foldersLock() {
  static std::mutex m;
  return m;
}
std::vector<std::string>& folders() {
  static std::vector<std::string> list;
  return list;
}

thread_local CUI_LayoutError t_lastError;

// A directory is returned unchanged; any other path is cut at its last '/', so "bin/app/run" gives
// "bin/app" and a bare name gives an empty string, which the search skips.
std::string folderOf(const std::string& path) {
  if (path.empty()) return {};
  DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return path;
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool isFile(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

bool uilParseLayout(std::string_view bytes, const std::string& fileName, CUI_XmlDocument& out, CUI_LayoutError& error) {
  error = CUI_LayoutError{fileName, 0, {}};
  // This limit also keeps the size within the int that XML_Parse takes.
  if (bytes.size() > kUI_MaxLayoutBytes) {
    error.line = 1;
    error.message = "the file is too large for a layout";
    return false;
  }
  ParseState s;
  s.parser = XML_ParserCreate("UTF-8");
  if (!s.parser) {
    error.message = "out of memory";
    return false;
  }
  XML_SetUserData(s.parser, &s);
  XML_SetElementHandler(s.parser, onStart, onEnd);
  XML_SetCharacterDataHandler(s.parser, onText);
  XML_SetEntityDeclHandler(s.parser, onEntityDecl);
  const XML_Status status = XML_Parse(s.parser, bytes.data(), static_cast<int>(bytes.size()), XML_TRUE);
  // A refusal by a callback is looked at first, since expat itself would report only that parsing
  // was aborted.
  if (s.failed) {
    error.line = s.failLine;
    error.message = s.failMessage;
  } else if (status != XML_STATUS_OK) {
    error.line = static_cast<long>(XML_GetCurrentLineNumber(s.parser));
    error.message = XML_ErrorString(XML_GetErrorCode(s.parser));
  }
  // The error line and code above have to be read before the parser is freed.
  XML_ParserFree(s.parser);
  if (s.failed || status != XML_STATUS_OK) return false;
  if (!s.root) {
    error.line = 1;
    error.message = "no element";
    return false;
  }
  out.fileName = fileName;
  out.root = std::move(s.root);
  return true;
}

void uilAddLayoutFolder(const std::string& folder) {
  std::lock_guard<std::mutex> lock(foldersLock());
  folders().insert(folders().begin(), folder);
}

void uilClearLayoutFolders() {
  std::lock_guard<std::mutex> lock(foldersLock());
  folders().clear();
}

std::string uilFindLayoutFile(const std::string& name, const char* resourcePath) {
  // The test is for the plain substring, so "a..b" is refused as well. An embedded null would cut
  // the path short in the C calls.
  if (name.empty() || name[0] == '/' || name.find("..") != std::string::npos || name.find('\0') != std::string::npos)
    return {};
  std::string file = name;
  const size_t slash = file.find_last_of('/');
  // Only a dot after the last slash counts as an extension: "v1.2/menu" becomes "v1.2/menu.xml".
  if (file.find('.', slash == std::string::npos ? 0 : slash) == std::string::npos) file += ".xml";
  std::vector<std::string> places;
  if (resourcePath && *resourcePath) places.push_back(folderOf(resourcePath));
  {
    // The folders are copied under the lock, so the file checks below run without holding it.
    std::lock_guard<std::mutex> lock(foldersLock());
    places.insert(places.end(), folders().begin(), folders().end());
  }
  char program[MAX_PATH] = {};
  if (GetModuleFileNameA(nullptr, program, sizeof(program))) places.push_back(folderOf(program));
  for (const std::string& folder : places) {
    if (folder.empty()) continue;
    const std::string path = folder + "/" + file;
    if (isFile(path)) return path;
  }
  return {};
}

bool uilLoadLayout(const std::string& name, const char* resourcePath, CUI_XmlDocument& out, CUI_LayoutError& error) {
  const std::string path = uilFindLayoutFile(name, resourcePath);
  if (path.empty()) {
    error = CUI_LayoutError{name, 0, "no layout of this name"};
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream contents;
  contents << in.rdbuf();
  // isFile looked only at the attributes, so opening the file can still fail.
  if (!in && !in.eof()) {
    error = CUI_LayoutError{path, 0, "the file cannot be read"};
    return false;
  }
  return uilParseLayout(contents.str(), path, out, error);
}

const CUI_LayoutError& uilLastLayoutError() { return t_lastError; }

void uilReportLayoutError(const CUI_LayoutError& error) {
  t_lastError = error;
  const std::string text = "The layout \"" + error.file + "\" cannot be used (line " + std::to_string(error.line) +
                           "): " + error.message;
  uerError e;
  e.code = kUI_ErrLayout;
  e.source = "ui_layout_xml.cpp";
  e.line = error.line;
  e.text = CXString::fromUTF8(text);
  // Recorded as the thread's last error; the caller that gets no layout shows it.
  uerSetLastErrorForThread(e);
}

// Base 0 accepts decimal, hexadecimal and octal: "0x10" gives 16 and "010" gives 8. `bad` is set
// but never cleared here, so one flag can collect the outcome of several calls, and the caller
// must initialise it. `value` changes only on success.
bool uilNumberAttribute(const CUI_XmlElement& e, std::string_view key, long& value, bool& bad) {
  const std::string* text = e.Attribute(key);
  if (!text) return false;
  // strtol reports overflow through errno but does not clear it on success, so an old ERANGE would
  // look like a bad number.
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(text->c_str(), &end, 0);
  // An empty text needs its own test, because `end` then already points at the terminator.
  if (text->empty() || *end != '\0' || errno == ERANGE) {
    bad = true;
    return false;
  }
  value = v;
  return true;
}
