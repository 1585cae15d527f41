// The bytes are a native document file: the opener reads it whole into
// memory and into a document. A file that reads is written again, and what
// was written must read again.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "viewer/base/filestream.h"
#include "viewer/base/globals.h"
#include "viewer/base/winpath.h"
#include "viewer/doc/default_tables.h"
#include "viewer/doc/doc_hooks.h"
#include "viewer/doc/document.h"
#include "viewer/docfile/document_file.h"
#include "viewer/model/model.h"
#include "viewer/port/fontlist.h"
#include "viewer/text/text_boxes.h"
#include "tests/fuzz/fuzz_scratch.h"

namespace {

std::string scratch(const char* name) {
  static const fuzz::ScratchFolder folder("docfile-document-fuzz");
  return folder.file(name);
}

HWND window(int n) { return reinterpret_cast<HWND>(uintptr_t(0x700 + n)); }

bool setUp() {
  appClearGlobals();
  FontList fonts = nullptr;
  fntNewFontListHandle(&fonts);
  fntSetSystemFontList(fonts);
  docHooks().fntGetDefaultFontId = [] { return uint16_t{1}; };
  docInstallModelNeighbours();
  // As in the viewer, the attributes of a named entry free their tab stops.
  docHooks().txtFreeBlockTabStops = [](TextAttributesBlock* block) { txtSetAttributeBlockTabs(block, nullptr); };
  return tblInitDefaultTables() == resOk;
}

Result openInto(HWND w, const std::string& path) {
  docAttachToWindow(w, docNew());
  FileStream* s = nullptr;
  if (fsNewStream(&s, pathFromUtf8(path).c_str()) != resOk) return resBadStream;
  const Result r = dfileOpenNativeDocument(w, s, true);
  fsDisposeStream(s);
  return r;
}

Result save(HWND w, const std::string& path) {
  FileStream* s = nullptr;
  if (fsNewStream(&s, pathFromUtf8(path).c_str()) != resOk) return resBadStream;
  Result r = fsOpen(s, kOpenWrite, true);
  if (r == resOk) {
    r = dfileWriteObjectTree(s, w, nullptr);
    fsClose(s);
  }
  fsDisposeStream(s);
  return r;
}

void release(HWND w) {
  Handle d = docFromHandle(w);
  docAttachToWindow(w, nullptr);
  docRelease(d);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = setUp();
  if (!ready) return 0;
  const std::string in = scratch("in.dyo");
  if (FILE* f = std::fopen(in.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  } else {
    return 0;
  }
  if (openInto(window(1), in) == resOk) {
    const std::string out = scratch("out.dyo");
    if (save(window(1), out) == resOk) {
      const Result again = openInto(window(2), out);
      if (again != resOk) {
        std::fprintf(stderr, "written file does not read: %d\n", static_cast<int>(again));
        std::abort();
      }
    }
    release(window(2));
  }
  release(window(1));
  return 0;
}
