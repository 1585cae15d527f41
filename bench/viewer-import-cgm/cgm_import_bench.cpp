// Importing the largest binary metafile of the corpus into a document, with
// the whole interpretation, against decoding it without interpretation in the
// same run: both report their times, and the import reports how many times
// longer than the decode it takes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <vector>

#include "viewer/base/globals.h"
#include "viewer/base/strings16.h"
#include "viewer/doc/default_tables.h"
#include "viewer/doc/doc_hooks.h"
#include "viewer/doc/document.h"
#include "viewer/import/cgm/interpret.h"
#include "viewer/model/model.h"
#include "viewer/port/fontlist.h"
#include "viewer/text/text_objects.h"

namespace {

const char* const kFile = QUORVEL_CORPUS_DIR "/cgm/twenzel-CGM/ata-grexchange/techdraw.cgm";
const HWND kWindow = reinterpret_cast<HWND>(uintptr_t{0x900});

const std::vector<uint8_t>& fileBytes() {
  static const std::vector<uint8_t> bytes = [] {
    std::ifstream in(kFile, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }();
  return bytes;
}

void setUpDocuments() {
  static const bool done = [] {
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
    return tblInitDefaultTables() == resOk;
  }();
  (void)done;
}

double gDecodeSeconds = 0;

// One read of the file: into a new document when interpreting.
void readOnce(bool interpret) {
  Handle document = nullptr;
  if (interpret) {
    document = docNew();
    docAttachToWindow(kWindow, document);
  }
  CgmReader* r = nullptr;
  cgmNewReader(&r, CgmBinary);
  cgmSetReaderData(r, fileBytes().data(), fileBytes().size());
  r->interpreter = interpret ? cgmInterpretElement : nullptr;
  r->window = interpret ? kWindow : nullptr;
  benchmark::DoNotOptimize(cgmRunImport(r));
  cgmFreeReader(r);
  if (document) {
    docAttachToWindow(kWindow, nullptr);
    docRelease(document);
  }
}

void BM_DecodeWithoutInterpretation(benchmark::State& state) {
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) readOnce(false);
  gDecodeSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() /
                   static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fileBytes().size()));
}
BENCHMARK(BM_DecodeWithoutInterpretation)->Unit(benchmark::kMicrosecond);

void BM_ImportIntoDocument(benchmark::State& state) {
  setUpDocuments();
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) readOnce(true);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() /
                         static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fileBytes().size()));
  if (gDecodeSeconds > 0) state.counters["x_decode"] = seconds / gDecodeSeconds;
}
BENCHMARK(BM_ImportIntoDocument)->Unit(benchmark::kMicrosecond);

}  // namespace
