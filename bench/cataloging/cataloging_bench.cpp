// 10 000 small files cataloged into a new catalog: through a catalog
// window's startCataloging (a worker thread, a thread action per file that
// adds its row, the progress) against the cataloger called directly. The
// ratio is reported as the "window/direct" counter of the window's run.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "application/catalog/catalog_view.h"
#include "application/shell/application.h"
#include "bench/cataloging/direct_cataloging.h"
#include "platform/orvik/strings_file.h"
#include "platform/qcore/super_collection.h"
#include "tests/application/catalog/catalog_maker.h"

namespace {

namespace fs = std::filesystem;
constexpr int kFiles = 10000;

const fs::path kDir = fs::temp_directory_path() / ("cataloging-bench-" + std::to_string(getpid()));
struct RemoveDir {
  ~RemoveDir() {
    std::error_code ec;
    fs::remove_all(kDir, ec);
  }
} removeDir;

const std::string& folder() {
  static const std::string path = [] {
    const fs::path f = kDir / "files";
    for (int i = 0; i < kFiles; ++i) {
      const fs::path sub = f / ("set" + std::to_string(i % 10));
      fs::create_directories(sub);
      std::ofstream(sub / ("note" + std::to_string(i) + ".txt")) << "note " << i;
    }
    return f.string();
  }();
  return path;
}

CApplication& application() {
  static CApplication* app = [] {
    setenv("QUORVEL_HEADLESS", "1", 1);
    unsetenv("DISPLAY");
    ursAddStringsFolder(CLIENT_RESOURCES);
    auto* a = new CApplication(CLIENT_RESOURCES, nullptr);
    a->initialize();
    a->Initialize();
    return a;
  }();
  return *app;
}

std::string freshCatalog() {
  static int n = 0;
  const std::string path = (kDir / ("bench" + std::to_string(++n) + ".ccf")).string();
  cattest::makeCatalog(path, "Bench", 0);
  return path;
}

double g_directSeconds = 0;

void BM_CatalogerDirect(benchmark::State& state) {
  CApplication& app = application();
  const std::string& files = folder();
  double total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    CSuperCollection* collection = new CSuperCollection(app.catalogWindows().localSession());
    int32_t id = 0;
    if (!collection->addDirectCatalog(freshCatalog(), "", "", &id)) {
      state.SkipWithError("the catalog could not be opened");
      collection->Release();
      return;
    }
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    const long made = catalogDirectly(app.catalogWindows().localSession(), id, files);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (made != kFiles) state.SkipWithError("not every file was cataloged");
    state.PauseTiming();
    collection->Release();
    state.ResumeTiming();
  }
  g_directSeconds = total / double(state.iterations());
  state.SetItemsProcessed(state.iterations() * kFiles);
}

void BM_WindowStartCataloging(benchmark::State& state) {
  CApplication& app = application();
  const std::vector<std::string> assets{folder()};
  double total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    CCatalogView* w = nullptr;
    app.catalogWindows().openCatalogFile(CXString::fromUTF8(freshCatalog()).getUChars(), nullptr, &w);
    if (!w) {
      state.SkipWithError("the catalog did not open");
      break;
    }
    const int32_t id = w->getCollection()->getIndCatalog(0)->getCatalogID();
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    w->startCataloging(&assets, nullptr, id, -1, -1);
    while (w->countCatalogingThreads() > 0) app.ProcessOneTurn(false);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (w->getCollection()->getCount() != kFiles) state.SkipWithError("not every file became a row");
    state.PauseTiming();
    delete w;
    state.ResumeTiming();
  }
  const double seconds = total / double(state.iterations());
  if (g_directSeconds > 0) state.counters["window/direct"] = seconds / g_directSeconds;
  state.SetItemsProcessed(state.iterations() * kFiles);
}

BENCHMARK(BM_CatalogerDirect)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_WindowStartCataloging)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
BENCHMARK_MAIN();
