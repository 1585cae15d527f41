#pragma once
// What the tests that drive a running program on the private X server share:
// shell commands, turning the program's loop until something holds, xdotool
// from another thread while the loop turns, screen positions, and
// screenshots kept with the test's artifacts. Every wait has a deadline, not a
// number of turns: xdotool and the X server are other processes, and the
// suite runs on a loaded machine. The fixture of the screen tests
// (screen_test.h) stands on these.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace quorvel::test {

inline int run(const std::string& command) { return std::system(command.c_str()); }

// How long a screen test waits for what it looks at.
inline constexpr int kScreenDeadlineMs = 60000;

// Calls `turn` (one turn of the program's loop) until `done` holds; false
// when it still does not after `ms`.
template <class Turn, class Done>
bool turnUntil(Turn&& turn, Done&& done, int ms = kScreenDeadlineMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    turn();
  }
  return true;
}

// Polls `done` (on a thread that is not the program's loop: a typist) until
// it holds; false when it still does not after `ms`.
template <class Done>
bool waitUntil(Done&& done, int ms = kScreenDeadlineMs / 2) {
  return turnUntil([] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); }, done, ms);
}

// What a shell command printed, without the last line end.
inline std::string shellOutput(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, p)) out.append(buffer, n);
    pclose(p);
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// How many windows the X server shows (mapped and viewable): a menu or a
// dialog that opens adds one.
inline int shownWindows() {
  return std::atoi(shellOutput("xdotool search --onlyvisible --class '.' 2>/dev/null | wc -l").c_str());
}

// Waits (on a typist's thread) until the X server shows a window whose name
// is `name`; false when none is shown after `ms`.
inline bool waitForWindow(const std::string& name, int ms = kScreenDeadlineMs / 2) {
  return waitUntil(
      [&] { return run("xdotool search --onlyvisible --name '^" + name + "$' >/dev/null 2>&1") == 0; }, ms);
}

// One xdotool command and, when given, what must hold before it runs (asked
// on the typist's thread; without it the step runs once the one before
// opened or closed a window, a menu or a dialog, and at the latest a gap
// after it).
struct ScreenStep {
  std::string xdotool;
  std::function<bool()> ready;
};

// Runs the steps on another thread while `turn` keeps the loop going (a menu
// or a dialog runs its own loop until it is done). False when a step failed,
// a step's condition never held, or the steps did not end in time.
template <class Turn>
bool xdotoolSteps(Turn&& turn, const std::vector<ScreenStep>& steps, int gapMs = 600) {
  std::atomic<bool> done{false}, failed{false};
  std::thread typist([&steps, &done, &failed, gapMs] {
    int shown = 0;
    for (size_t i = 0; i < steps.size(); ++i) {
      if (steps[i].ready) {
        if (!waitUntil(steps[i].ready)) failed = true;
      } else if (i) {
        waitUntil([&] { return shownWindows() != shown; }, gapMs);
      }
      shown = shownWindows();
      if (run("xdotool " + steps[i].xdotool) != 0) failed = true;
    }
    done = true;
  });
  const bool ended = turnUntil(turn, [&] { return done.load(); });
  typist.join();
  return ended && !failed;
}

// Plain commands, each once the one before opened or closed a window, and at
// the latest `gapMs` after it.
template <class Turn>
bool xdotoolSteps(Turn&& turn, const std::vector<std::string>& commands, int gapMs = 600) {
  std::vector<ScreenStep> steps;
  for (const std::string& c : commands) steps.push_back({c, nullptr});
  return xdotoolSteps(turn, steps, gapMs);
}

// "x y", a screen position as xdotool takes it.
inline std::string xy(long x, long y) { return std::to_string(x) + " " + std::to_string(y); }

// The xdotool command of a mouse drag from one screen position to another,
// in steps as a hand moves. The press comes `doubleClickMs` and a little
// after the pointer arrives, so it is not taken for a double click with the
// click that selected what is dragged.
inline std::string dragCommand(const std::string& from, const std::string& to, unsigned doubleClickMs) {
  const std::string pause = std::to_string(doubleClickMs / 1000.0 + 0.2);
  return "mousemove " + from + " sleep " + pause + " mousedown 1 sleep 0.2 mousemove_relative 8 8 sleep 0.2 " +
         "mousemove_relative 8 8 sleep 0.2 mousemove " + to + " sleep 0.3 mousemove_relative 1 1 sleep 0.3 mouseup 1";
}

// The whole screen of `display` as <folder>/<name>.png; true when written.
inline bool screenshot(const std::string& display, const std::filesystem::path& folder, const std::string& name) {
  std::filesystem::create_directories(folder);
  return run("xwd -root -silent -display " + display + " | convert xwd:- png:'" + (folder / (name + ".png")).string() +
             "'") == 0;
}

}  // namespace quorvel::test
