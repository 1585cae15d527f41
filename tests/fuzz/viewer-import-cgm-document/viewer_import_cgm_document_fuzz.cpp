// Imports arbitrary bytes, binary or clear text, into a fresh document
// through the import entry with its interpretation, and checks that the
// decimal separator is restored afterwards.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "viewer/base/filestream.h"
#include "viewer/base/globals.h"
#include "viewer/base/lineends.h"
#include "viewer/base/strings16.h"
#include "viewer/doc/default_tables.h"
#include "viewer/doc/doc_hooks.h"
#include "viewer/doc/document.h"
#include "viewer/import/cgm/interpret.h"
#include "viewer/links/links.h"
#include "viewer/model/model.h"
#include "viewer/port/fontlist.h"
#include "viewer/text/text_objects.h"
#include "tests/fuzz/fuzz_scratch.h"

namespace {

const HWND kWindow = reinterpret_cast<HWND>(uintptr_t{0x900});

const std::u16string& setUp() {
  static const std::u16string path = [] {
    appClearGlobals();
    FontList fonts = nullptr;
    fntNewFontListHandle(&fonts);
    FontEntry arial{};
    arial.id = 3;
    arial.kind = kFontTrueType;
    wstrCopyMax(u"Arial", arial.name, kFontNameLength - 1);
    fntAddFontEntry(fonts, &arial);
    fntSetSystemFontList(fonts);
    docHooks().fntGetDefaultFontId = [] { return uint16_t{3}; };
    docInstallModelNeighbours();
    txtInstallModelNeighbours();  // text objects free their texts
    if (tblInitDefaultTables() != resOk) std::abort();
    cgmInstallInterpretation();
    linkInstallModelNeighbours();
    static const fuzz::ScratchFolder folder("cgm-document-fuzz");
    const std::string p = folder.file("in.cgm");
    return std::u16string(p.begin(), p.end());
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::u16string& path = setUp();
  {
    std::string narrow(path.begin(), path.end());
    FILE* f = std::fopen(narrow.c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  Handle document = docNew();
  if (!document) return 0;
  docAttachToWindow(kWindow, document);
  strSetDecimalSeparator(',');
  FileStream* stream = nullptr;
  if (fsNewStream(&stream, path.c_str()) == resOk) {
    cgmImportFile(kWindow, stream, kCgmSetupDefaults);
    fsDisposeStream(stream);
  }
  if (strGetDecimalSeparator() != ',') std::abort();
  docAttachToWindow(kWindow, nullptr);
  docRelease(document);
  return 0;
}
