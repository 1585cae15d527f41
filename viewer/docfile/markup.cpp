#include "viewer/docfile/markup.h"

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/win32/utf.h"
#include "viewer/base/strings16.h"
#include "viewer/doc/document.h"
#include "viewer/docfile/document_file.h"
#include "viewer/model/layers.h"
#include "viewer/model/list.h"
#include "viewer/model/neighbours.h"
#include "viewer/model/object.h"
#include "viewer/model/record.h"

namespace {

uint32_t entriesIn(Handle list) {
  return list ? static_cast<uint32_t>(memGetHandleSize(list) / sizeof(LayerNameEntry)) : 0;
}
LayerNameEntry* entriesOf(Handle list) { return list ? static_cast<LayerNameEntry*>(list->data) : nullptr; }

std::string utf8Name(const FileStream* stream) {
  char16_t name[kStreamPathChars]{};
  fsGetFileName(stream, name);
  return utfUtf16ToUtf8(name);
}

// A temporary file in the target's folder that no other file has.
Result temporaryBeside(const FileStream* target, FileStream** out) {
  if (Result r = fsDuplicateStream(target, out); r != resOk) return r;
  char16_t name[kStreamPathChars]{};
  fsGetFileName(target, name);
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const std::string tail = "." + std::to_string(::getpid()) + "." + std::to_string(++counter) + ".tmp";
    std::u16string candidate = u"~";
    candidate += name;
    candidate.append(tail.begin(), tail.end());
    if (fsSetSiblingName(*out, candidate.c_str()) == resOk && !fsFileExists(*out)) return resOk;
  }
  fsDisposeStream(*out);
  *out = nullptr;
  return resCannotCreate;
}

// Writes the selection into a temporary file and moves it over the target.
Result safeWrite(FileStream* target, HWND document, Handle selection) {
  FileStream* temp = nullptr;
  if (Result r = temporaryBeside(target, &temp); r != resOk) return r;
  Result r = fsOpen(temp, kOpenWrite, true);
  if (r == resOk) {
    r = dfileWriteObjectTree(temp, document, selection);
    fsClose(temp);
    char16_t path[kStreamPathChars]{};
    if (r == resOk) r = fsGetFilePath(target, path);
    if (r == resOk) r = fsReplaceFile(temp, path);
    if (r != resOk) fsDeleteFile(temp);
  }
  fsDisposeStream(temp);
  return r;
}

// The target's name for one layer: "name.layer.ext" (the extension kept
// when it is shorter than 8 characters).
Result layerTarget(const FileStream* target, const char16_t* layer, FileStream** out) {
  if (Result r = fsDuplicateStream(target, out); r != resOk) return r;
  char16_t name[kStreamPathChars]{}, extension[kStreamPathChars]{};
  fsGetFileName(target, name);
  const bool found = fsGetExtension(name, extension);
  const char16_t* ext = extension[0] == u'.' ? extension + 1 : extension;
  const bool hasExtension = found && ext[0] && wstrLength(ext) < 8;
  fsStripExtension(name);
  char16_t part[kLayerNameLength + 1]{};
  dfileLayerFileName(layer, part, kLayerNameLength + 1);
  std::u16string file = name;
  file += u".";
  file += part;
  if (hasExtension) {
    file += u".";
    file += ext;
  }
  const Result r = fsSetSiblingName(*out, file.c_str());
  if (r != resOk) {
    fsDisposeStream(*out);
    *out = nullptr;
  }
  return r;
}

Result saveMarkup(HWND document, FileStream* target, Handle markupList, bool perLayerFiles, bool keepEmpty) {
  Handle layers = nullptr;
  docGetLayerList(document, &layers);
  Handle own = nullptr;
  if (Result r = layBuildNameList(layers, &own, 0); r != resOk) return r;
  LayerNameEntry* mine = entriesOf(own);
  LayerNameEntry* theirs = entriesOf(markupList);
  for (uint32_t i = 0; i < entriesIn(own); ++i) mine[i].mark = 0;
  for (uint32_t k = 0; k < entriesIn(markupList); ++k) {
    theirs[k].mark = kMarkupAbsent;
    for (uint32_t i = 0; i < entriesIn(own); ++i) {
      if (mine[i].mark == 0 && wstrCompare(mine[i].name, theirs[k].name) == 0) {
        mine[i].mark = -1;
        theirs[k].mark = kMarkupPresent;
        break;
      }
    }
  }
  std::vector<LayerNameEntry> selected;
  for (uint32_t i = 0; i < entriesIn(own); ++i) {
    if (mine[i].mark != -1) continue;
    Handle layer = layFindByName(layers, mine[i].name);
    if (!keepEmpty && (!layer || !objRecord(layer)->firstChild)) continue;
    selected.push_back(mine[i]);
  }
  memDisposeHandle(own);
  if (selected.empty()) return resOk;  // nothing to write
  Result r = resOk;
  if (!perLayerFiles) {
    Handle list = nullptr;
    r = memNewHandleFromPtr(selected.data(), &list, selected.size() * sizeof(LayerNameEntry));
    if (r == resOk) r = safeWrite(target, document, list);
    if (list) memDisposeHandle(list);
    return r;
  }
  for (const LayerNameEntry& e : selected) {
    FileStream* one = nullptr;
    Handle list = nullptr;
    r = layerTarget(target, e.name, &one);
    if (r == resOk) r = memNewHandleFromPtr(&e, &list, sizeof e);
    if (r == resOk) r = safeWrite(one, document, list);
    if (list) memDisposeHandle(list);
    if (one) fsDisposeStream(one);
    if (r != resOk) break;
  }
  return r;
}

}  // namespace

void dfileLayerFileName(const char16_t* layerName, char16_t* out, int capacity) {
  std::u16string s;
  for (const char16_t* p = layerName; p && *p; ++p)
    if (*p != u'/' && *p != u'\\') s += *p;
  for (size_t at; (at = s.find(u"..")) != std::u16string::npos;) s.erase(at, 2);
  if (capacity <= 0) return;
  const size_t n = s.size() < static_cast<size_t>(capacity - 1) ? s.size() : static_cast<size_t>(capacity - 1);
  std::memcpy(out, s.data(), n * sizeof(char16_t));
  out[n] = 0;
}

Result dfileSaveMarkupFile(FileStream* target, Handle markupList, bool perLayerFiles, bool keepEmpty) {
  HWND document = mdlNeighbours().vwFirstWindowOfKind(1);
  if (!document || !target) return resOk;
  const Result r = saveMarkup(document, target, markupList, perLayerFiles, keepEmpty);
  if (r != resOk) objNoteError(r, utf8Name(target).c_str());
  return r;
}
