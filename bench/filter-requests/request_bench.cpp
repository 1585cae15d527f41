// One viewer request of the filter, as the plug-in makes it: a preference
// question (a command record of 8 320 bytes each way) to the viewer program
// started beside the plug-in; and the baseline, the same bytes each way over
// a Unix socket pair to an echo thread. Both run in this process and this run;
// the "request/echo" counter is the ratio of their median round trips.

#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/com/com.h"
#include "platform/orvik/orvik_com.h"
#include "platform/win32/kernel/kernel.h"
#include "plugins/filter/viewer_commands.h"
#include "plugins/filter/viewer_link.h"
#include "plugins/filter/viewer_transport.h"
#include "viewer/requests/request_record.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRoundTrips = 2000;

const fs::path kDir = fs::temp_directory_path() / ("filter-requests-bench-" + std::to_string(getpid()));

// The bench keeps its settings, folders and the viewer's files to itself.
struct Folders {
  Folders() {
    for (const char* sub : {"config", "data", "runtime", "tmp"}) fs::create_directories(kDir / sub);
    fs::permissions(kDir / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    setenv("XDG_CONFIG_HOME", (kDir / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (kDir / "data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (kDir / "runtime").c_str(), 1);
    setenv("TMPDIR", (kDir / "tmp").c_str(), 1);
    setenv("QUORVEL_HEADLESS", "1", 1);
    unsetenv("DISPLAY");
  }
  ~Folders() {
    std::error_code ec;
    fs::remove_all(kDir, ec);
  }
} folders;

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double g_echoMedianUs = 0;
double g_requestMedianUs = 0;

void report(benchmark::State& state, const std::vector<double>& us, double* mine, double other, bool mineIsRequest) {
  *mine = median(us);
  state.counters["median_us"] = *mine;
  if (*mine > 0 && other > 0) state.counters["request/echo"] = mineIsRequest ? *mine / other : other / *mine;
}

CViewerLink* g_link = nullptr;
HMODULE g_plugin = nullptr;

CViewerLink* link() {
  if (g_link) return g_link->isActive() ? g_link : nullptr;
  if (comInit() < 0 || !(g_plugin = LoadLibraryA(FILTER_PLUGIN))) return nullptr;
  g_link = new CViewerLink;
  return g_link->start(nullptr, g_plugin) == kSessionOk ? g_link : nullptr;
}

void BM_ViewerPreference(benchmark::State& state) {
  CViewerLink* l = link();
  if (!l) {
    state.SkipWithError("the viewer could not be started");
    return;
  }
  std::vector<double> us;
  us.reserve(kRoundTrips);
  std::u16string value;
  for (auto _ : state) {
    for (int i = 0; i < kRoundTrips; ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      if (!ReadViewerPreference(l->session(), u"anti_aliasing", value)) {
        state.SkipWithError("the viewer gave no answer");
        return;
      }
      us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
  }
  report(state, us, &g_requestMedianUs, g_echoMedianUs, true);
}

void BM_BaselineSocketEcho(benchmark::State& state) {
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) {
    state.SkipWithError("no socket pair");
    return;
  }
  std::thread echo([fd = sv[1]] {
    std::vector<uint8_t> buf(kCommandRecordSize);
    for (;;) {
      size_t got = 0;
      while (got < buf.size()) {
        const ssize_t n = read(fd, buf.data() + got, buf.size() - got);
        if (n <= 0) return;
        got += static_cast<size_t>(n);
      }
      if (write(fd, buf.data(), buf.size()) != static_cast<ssize_t>(buf.size())) return;
    }
  });
  std::vector<uint8_t> out(kCommandRecordSize, 1), in(kCommandRecordSize);
  std::vector<double> us;
  us.reserve(kRoundTrips);
  for (auto _ : state) {
    for (int i = 0; i < kRoundTrips; ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      if (write(sv[0], out.data(), out.size()) != static_cast<ssize_t>(out.size())) break;
      size_t got = 0;
      while (got < in.size()) {
        const ssize_t n = read(sv[0], in.data() + got, in.size() - got);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
      }
      us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
  }
  close(sv[0]);
  echo.join();
  close(sv[1]);
  report(state, us, &g_echoMedianUs, g_requestMedianUs, false);
}

// The viewer works in another process: wall-clock time is what counts.
BENCHMARK(BM_BaselineSocketEcho)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ViewerPreference)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The last link tells the viewer program to quit.
  if (g_link) {
    g_link->stop();
    delete g_link;
    QuitViewer();
  }
  comExit();
  return 0;
}
