#pragma once
// The reader of the framework's layout files: menus, menu bars and dialogs are
// UTF-8 XML files, loaded by name from the program's folders. The reader builds
// a small element tree and refuses a malformed file with a message that names
// the file and the line.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct CUI_XmlElement {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;  // in file order, UTF-8
  std::vector<std::unique_ptr<CUI_XmlElement>> children;
  std::string text;  // character data directly inside, UTF-8
  long line = 0;

  // The attribute's value, or null when the element has none of that name.
  const std::string* Attribute(std::string_view key) const;
};

struct CUI_XmlDocument {
  std::string fileName;  // as shown in messages
  std::unique_ptr<CUI_XmlElement> root;
};

// A refused layout: "<file>:<line>: <message>".
struct CUI_LayoutError {
  std::string file;
  long line = 0;
  std::string message;
  std::string Text() const;
};

// Elements nest at most this deep; files are at most this large.
constexpr int kUI_MaxLayoutDepth = 64;
constexpr size_t kUI_MaxLayoutBytes = 4u << 20;

// Parses `bytes` (the contents of `fileName`). False with `error` filled when
// the text is not well-formed XML, not UTF-8, nested too deep or too large.
bool uilParseLayout(std::string_view bytes, const std::string& fileName, CUI_XmlDocument& out, CUI_LayoutError& error);

// Folders searched for layout files before the program's own (latest first).
void uilAddLayoutFolder(const std::string& folder);
void uilClearLayoutFolders();
// The path of layout `name` (".xml" added when it has no extension): in the
// folder of `resourcePath` (a program file or a folder), the added folders,
// then the running program's folder. Names holding ".." or starting with '/'
// are refused (empty result).
std::string uilFindLayoutFile(const std::string& name, const char* resourcePath);
// Finds and parses layout `name`.
bool uilLoadLayout(const std::string& name, const char* resourcePath, CUI_XmlDocument& out, CUI_LayoutError& error);

// The last refusal of a loader on this thread (also recorded as the thread's
// framework error, code kUI_ErrLayout).
constexpr long kUI_ErrLayout = 1100;
const CUI_LayoutError& uilLastLayoutError();
void uilReportLayoutError(const CUI_LayoutError& error);

// Reads a whole number attribute: false when missing; `bad` set when present
// but not a number.
bool uilNumberAttribute(const CUI_XmlElement& e, std::string_view key, long& value, bool& bad);
