#include "tests/fuzz/viewer-docfile-old-harness/old_document_harness.h"

#include <unistd.h>

#include <cstdio>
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
#include "viewer/text/text_objects.h"
#include "tests/fuzz/fuzz_scratch.h"

namespace fuzz_old_document {
namespace {

std::string scratch() {
  static const fuzz::ScratchFolder folder("docfile-old-fuzz");
  return folder.file("in.dyo");
}

bool setUp() {
  appClearGlobals();
  FontList fonts = nullptr;
  fntNewFontListHandle(&fonts);
  fntSetSystemFontList(fonts);
  docHooks().fntGetDefaultFontId = [] { return uint16_t{1}; };
  docInstallModelNeighbours();
  txtInstallModelNeighbours();  // as in the viewer: text objects free their texts
  return tblInitDefaultTables() == resOk;
}

}  // namespace

void put32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

void openNativeBytes(const std::vector<uint8_t>& file) {
  static const bool ready = setUp();
  if (!ready) return;
  const std::string in = scratch();
  FILE* f = std::fopen(in.c_str(), "wb");
  if (!f) return;
  std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);
  HWND w = reinterpret_cast<HWND>(uintptr_t(0x701));
  docAttachToWindow(w, docNew());
  FileStream* s = nullptr;
  if (fsNewStream(&s, pathFromUtf8(in).c_str()) == resOk) {
    dfileOpenNativeDocument(w, s, true);
    fsDisposeStream(s);
  }
  Handle d = docFromHandle(w);
  docAttachToWindow(w, nullptr);
  docRelease(d);
}

}  // namespace fuzz_old_document

// Fontconfig keeps what it caches for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
