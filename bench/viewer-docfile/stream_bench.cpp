// A layer of 500 000 polylines with changing pens and fills, written as an
// object stream through a 400 KiB write buffer and read back from memory,
// and the same layer as a whole native document (header, document part,
// objects) written and opened again; the baselines move the same number of
// bytes through stdio.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "viewer/base/globals.h"
#include "viewer/base/winpath.h"
#include "viewer/doc/default_tables.h"
#include "viewer/doc/doc_hooks.h"
#include "viewer/doc/document.h"
#include "viewer/docfile/document_file.h"
#include "viewer/docfile/objstream.h"
#include "viewer/port/fontlist.h"
#include "viewer/model/model.h"

namespace {

constexpr int kObjects = 500000;
constexpr int64_t kWriteBuffer = 409600;
using Clock = std::chrono::steady_clock;

// The run's scratch folder, removed with what it holds when the run ends.
struct ScratchFolder {
  std::string path;
  ScratchFolder() {
    char buffer[] = "/tmp/docfile-bench-XXXXXX";
    if (const char* made = mkdtemp(buffer)) path = made;
  }
  ~ScratchFolder() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
};

std::string scratch(const char* name) {
  static const ScratchFolder folder;
  return (folder.path.empty() ? std::string("/tmp") : folder.path) + "/" + name;
}

Handle buildLayer() {
  Handle layer = layNew(nullptr, u"Bench");
  Handle list = nullptr;
  for (int i = 0; i < kObjects; ++i) {
    const StrokeAttributes stroke{1 + i % 4, 1, -256};
    const Point3 a{float(i % 1000), float(i / 1000), 0}, b{a.x + 3, a.y + 2, 0}, c{a.x + 5, a.y, 0};
    Handle h = objNewLine(&a, &b, &stroke);
    objAppendPoint(h, 2, &c, &stroke);
    objListPushFront(h, &list);
  }
  objListInsertChildren(list, layer, true);
  return layer;
}

FileStream* open(const std::string& path, int mode) {
  FileStream* s = nullptr;
  if (fsNewStream(&s, pathFromUtf8(path).c_str()) != resOk) return nullptr;
  if (fsOpen(s, mode, mode != kOpenRead) != resOk) return nullptr;
  return s;
}

void close(FileStream* s) {
  fsClose(s);
  fsDisposeStream(s);
}

int64_t writeStream(Handle layer, const std::string& path) {
  FileStream* s = open(path, kOpenWrite);
  fsBeginBuffering(s, kWriteBuffer, kBufferForWriting);
  ObjectStreamState st{};
  dfileInitStreamState(&st, true);
  st.stream = s;
  st.version = 1536;
  dfileWriteObjectList(&st, layer);
  fsWriteU16BE(s, TAG_END_OF_LIST);
  fsFlushBuffer(s);
  fsEndBuffering(s);
  int64_t length = 0;
  fsGetOpenFileLength(s, &length);
  dfileFreeStreamState(&st);
  close(s);
  return length;
}

Handle readStream(const std::string& path, int64_t length) {
  FileStream* s = open(path, kOpenRead);
  fsBeginBuffering(s, length, kBufferWholeFileRead);
  ObjectStreamState st{};
  dfileInitStreamState(&st, true);
  st.stream = s;
  st.version = 1536;
  st.length = length;
  Handle list = nullptr;
  dfileReadObjectStream(&st, &list);
  dfileFreeStreamState(&st);
  fsEndBuffering(s);
  close(s);
  return list;
}

// The same number of bytes through stdio in 4 KiB pieces.
double fwriteSeconds(const std::string& path, int64_t length) {
  std::vector<char> chunk(4096, 'x');
  const auto t0 = Clock::now();
  FILE* f = std::fopen(path.c_str(), "wb");
  for (int64_t left = length; left > 0; left -= 4096)
    std::fwrite(chunk.data(), 1, static_cast<size_t>(left < 4096 ? left : 4096), f);
  std::fclose(f);
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

double freadSeconds(const std::string& path, int64_t length) {
  std::vector<char> chunk(4096);
  const auto t0 = Clock::now();
  FILE* f = std::fopen(path.c_str(), "rb");
  int64_t total = 0;
  for (size_t n; (n = std::fread(chunk.data(), 1, chunk.size(), f)) > 0;) total += static_cast<int64_t>(n);
  std::fclose(f);
  benchmark::DoNotOptimize(total);
  (void)length;
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

void BM_WriteStream(benchmark::State& state) {
  appClearGlobals();
  Handle layer = buildLayer();
  const std::string path = scratch("write.dyo");
  int64_t length = 0;
  double ours = 0, plain = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    length = writeStream(layer, path);
    ours += std::chrono::duration<double>(Clock::now() - t0).count();
    plain += fwriteSeconds(scratch("plain.bin"), length);
  }
  state.SetBytesProcessed(state.iterations() * length);
  state.counters["MB/s"] = double(length) * double(state.iterations()) / ours / 1e6;
  state.counters["vs_fwrite"] = ours / plain;
  objDelete(&layer, false, false, false);
}

void BM_ReadStream(benchmark::State& state) {
  appClearGlobals();
  Handle layer = buildLayer();
  const std::string path = scratch("read.dyo");
  const int64_t length = writeStream(layer, path);
  objDelete(&layer, false, false, false);
  double ours = 0, plain = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    Handle list = readStream(path, length);
    ours += std::chrono::duration<double>(Clock::now() - t0).count();
    state.PauseTiming();
    objDelete(&list, false, false, false);
    state.ResumeTiming();
    plain += freadSeconds(path, length);
  }
  state.SetBytesProcessed(state.iterations() * length);
  state.counters["MB/s"] = double(length) * double(state.iterations()) / ours / 1e6;
  state.counters["vs_fread"] = ours / plain;
}

// A document window of the bench with the default tables.
HWND benchDocument() {
  static const bool ready = [] {
    appClearGlobals();
    FontList fonts = nullptr;
    fntNewFontListHandle(&fonts);
    fntSetSystemFontList(fonts);
    docHooks().fntGetDefaultFontId = [] { return uint16_t{1}; };
    docInstallModelNeighbours();
    return tblInitDefaultTables() == resOk;
  }();
  (void)ready;
  HWND w = reinterpret_cast<HWND>(uintptr_t{0x9100});
  if (!docFromHandle(w)) docAttachToWindow(w, docNew());
  return w;
}

int64_t writeDocument(HWND w, const std::string& path) {
  FileStream* s = open(path, kOpenWrite);
  dfileWriteObjectTree(s, w, nullptr);
  int64_t length = 0;
  fsGetOpenFileLength(s, &length);
  close(s);
  return length;
}

void BM_WriteDocument(benchmark::State& state) {
  HWND w = benchDocument();
  docSetLayerList(w, buildLayer());
  const std::string path = scratch("document.dyo");
  int64_t length = 0;
  double ours = 0, plain = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    length = writeDocument(w, path);
    ours += std::chrono::duration<double>(Clock::now() - t0).count();
    plain += fwriteSeconds(scratch("plain.bin"), length);
  }
  state.SetBytesProcessed(state.iterations() * length);
  state.counters["MB/s"] = double(length) * double(state.iterations()) / ours / 1e6;
  state.counters["vs_fwrite"] = ours / plain;
}

void BM_ReadDocument(benchmark::State& state) {
  HWND w = benchDocument();
  docSetLayerList(w, buildLayer());
  const std::string path = scratch("document.dyo");
  const int64_t length = writeDocument(w, path);
  double ours = 0, plain = 0;
  for (auto _ : state) {
    // Opening reads into a fresh document: the last round's layers go first, untimed.
    Handle old = nullptr;
    docGetLayerList(w, &old);
    docSetLayerList(w, nullptr);
    objDelete(&old, false, false, false);
    FileStream* s = nullptr;
    fsNewStream(&s, pathFromUtf8(path).c_str());
    const auto t0 = Clock::now();
    dfileOpenNativeDocument(w, s, true);
    ours += std::chrono::duration<double>(Clock::now() - t0).count();
    fsDisposeStream(s);
    plain += freadSeconds(path, length);
  }
  state.SetBytesProcessed(state.iterations() * length);
  state.counters["MB/s"] = double(length) * double(state.iterations()) / ours / 1e6;
  state.counters["vs_fread"] = ours / plain;
}

}  // namespace

BENCHMARK(BM_WriteDocument)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadDocument)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WriteStream)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadStream)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
