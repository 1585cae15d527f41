// Posting and dispatching a million messages, and WM_COPYDATA round trips of
// 8 KB to a window of another process, each beside a plain baseline: a deque of
// calls, and an 8 KB echo over a Unix socket pair.
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "bench/support/pair_ratio.h"
#include "platform/win32/kernel/kernel.h"
#include "platform/win32/user/user.h"

namespace {

// Added to by both the posted messages and the deque baseline, and handed to DoNotOptimize so that
// the additions stay.
int64_t g_sum = 0;
// WM_USER returns before the window handle is touched, which is why the deque baseline can pass a
// null one.
LRESULT countingProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_USER) {
    g_sum += static_cast<int64_t>(w);
    return 0;
  }
  return DefWindowProcA(h, msg, w, l);
}

HWND benchWindow() {
  // Static, so the class is registered and the window created once, however often the benchmark
  // function is entered. Posted messages go to the queue of the thread that created the window, so
  // the same thread must pump them.
  static HWND h = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = countingProc;
    wc.lpszClassName = "BenchWindow";
    RegisterClassA(&wc);
    return CreateWindowExA(0, "BenchWindow", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  }();
  return h;
}

// The queue is drained after each 1000 posts, 1000 times per iteration. kMessages must stay a
// multiple of kBatch, or the loops would handle more messages than are reported.
constexpr int kBatch = 1000;
constexpr int kMessages = 1000000;

void BM_PostAndDispatchMillion(benchmark::State& state) {
  HWND h = benchWindow();
  MSG m;
  for (auto _ : state) {
    for (int done = 0; done < kMessages; done += kBatch) {
      for (int i = 0; i < kBatch; ++i) PostMessageA(h, WM_USER, static_cast<WPARAM>(i), 0);
      while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    }
  }
  benchmark::DoNotOptimize(g_sum);
  state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_PostAndDispatchMillion)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BaselineDequeOfCalls(benchmark::State& state) {
  struct Item {
    HWND h;
    UINT msg;
    WPARAM w;
    LPARAM l;
  };
  std::deque<Item> q;
  // The same procedure as the window's, so the handler's work is equal on both sides.
  std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)> proc = countingProc;
  for (auto _ : state) {
    for (int done = 0; done < kMessages; done += kBatch) {
      for (int i = 0; i < kBatch; ++i) q.push_back({nullptr, WM_USER, static_cast<WPARAM>(i), 0});
      while (!q.empty()) {
        // Copied out first, because pop_front ends the life of the front element.
        Item it = q.front();
        q.pop_front();
        proc(it.h, it.msg, it.w, it.l);
      }
    }
  }
  benchmark::DoNotOptimize(g_sum);
  state.SetItemsProcessed(state.iterations() * kMessages);
}
// The same fixed count as the posting benchmark: it becomes part of both names, and the reporter
// pairs them by that ending.
BENCHMARK(BM_BaselineDequeOfCalls)->Unit(benchmark::kMillisecond)->Iterations(3);

constexpr int kRoundTrips = 10000;
constexpr size_t kPayload = 8 * 1024;

// Takes its own copy, so sorting leaves the caller's samples in order. With an even count it
// returns the upper middle one, index 5000 of 10 000; with no samples it returns 0.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void BM_CopyDataRoundTrip8K(benchmark::State& state) {
#ifdef PEER
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // Path and title are quoted separately so that spaces don't split them. The title must match the
  // one FindWindowA looks for below.
  std::string cmd = std::string("\"") + PEER + "\" \"bench peer\"";
  // Waiting for input idle lets the peer get through its start-up before its window is looked up.
  if (!CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi) ||
      WaitForInputIdle(pi.hProcess, 10000) != 0) {
    state.SkipWithError("the peer did not start");
    return;
  }
  HWND peer = FindWindowA("QuorvelPeerClass", "bench peer");
  std::vector<uint8_t> data(kPayload, 1);
  COPYDATASTRUCT cds{1, static_cast<DWORD>(data.size()), data.data()};
  std::vector<double> us;
  us.reserve(kRoundTrips);
  for (auto _ : state) {
    for (int i = 0; i < kRoundTrips; ++i) {
      // Timed trip by trip, because a median needs the single samples; a few slow trips hardly
      // move it.
      auto t0 = std::chrono::steady_clock::now();
      LRESULT r = SendMessageA(peer, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
      auto t1 = std::chrono::steady_clock::now();
      // The peer has to answer with the payload size, 8192.
      if (r != static_cast<LRESULT>(kPayload)) state.SkipWithError("wrong answer");
      us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
  }
  state.counters["median_us"] = median(us);
  state.SetItemsProcessed(state.iterations() * kRoundTrips);
  SendMessageA(peer, WM_CLOSE, 0, 0);
  // Waits at most 5 s, so a peer that stays open can't hang the bench. Process and thread handles
  // are separate and both need closing.
  WaitForSingleObject(pi.hProcess, 5000);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
#else
  state.SkipWithError("built without the peer program");
#endif
}
BENCHMARK(BM_CopyDataRoundTrip8K)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BaselineSocketEcho8K(benchmark::State& state) {
  int sv[2];
  socketpair(AF_UNIX, SOCK_STREAM, 0, sv);
  // The answer is the 8-byte sum of the payload, not the payload itself: 8192 bytes of value 1
  // give 8192.
  std::thread echo([fd = sv[1]] {
    std::vector<uint8_t> buf(kPayload);
    for (;;) {
      size_t got = 0;
      // A stream socket may deliver a message in pieces, so reading goes on until all 8192 bytes
      // are there. Zero means the other end was closed, and the thread ends.
      while (got < kPayload) {
        ssize_t n = read(fd, buf.data() + got, kPayload - got);
        if (n <= 0) return;
        got += static_cast<size_t>(n);
      }
      int64_t sum = 0;
      for (uint8_t b : buf) sum += b;
      if (write(fd, &sum, sizeof sum) != sizeof sum) return;
    }
  });
  std::vector<uint8_t> data(kPayload, 1);
  std::vector<double> us;
  for (auto _ : state) {
    for (int i = 0; i < kRoundTrips; ++i) {
      auto t0 = std::chrono::steady_clock::now();
      if (write(sv[0], data.data(), data.size()) != static_cast<ssize_t>(data.size())) break;
      int64_t sum;
      if (read(sv[0], &sum, sizeof sum) != sizeof sum) break;
      auto t1 = std::chrono::steady_clock::now();
      us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
  }
  state.counters["median_us"] = median(us);
  // This order matters: closing our end makes the thread's read return 0, so join can finish; the
  // thread's own end is closed once nothing uses it.
  close(sv[0]);
  echo.join();
  close(sv[1]);
}
BENCHMARK(BM_BaselineSocketEcho8K)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  // A private runtime folder, so the bench's windows meet only its own peer.
  auto root = std::filesystem::temp_directory_path() / ("quorvel-bench-" + std::to_string(getpid()));
  // Folder and variables have to be in place before the first benchmark creates a window or starts
  // the peer, which inherits the environment.
  std::filesystem::create_directories(root);
  std::filesystem::permissions(root, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
  setenv("XDG_RUNTIME_DIR", root.c_str(), 1);
  setenv("QUORVEL_HEADLESS", "1", 1);
  // The two round-trip benchmarks are not paired here; they report their "median_us" counters
  // instead.
  quorvel::bench::PairRatioReporter reporter({{"BM_PostAndDispatchMillion", "BM_BaselineDequeOfCalls"}});
  const int status = quorvel::bench::runBenchmarks(argc, argv, reporter);
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  return status;
}
