#pragma once
// What the tests that drive a running program on the private X server share:
// shell commands, turning the program's loop until something holds, xdotool
// from another thread while the loop turns, screen positions, and
// screenshots kept with the test's artifacts. Every wait has a deadline, not a
// number of turns: xdotool and the X server are other processes, and the
// suite runs on a loaded machine.

#include <atomic>
#include <chrono>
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

// One xdotool command and, when given, what must hold before it runs (asked
// on the typist's thread; without it the step waits a gap after the one
// before).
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
    for (size_t i = 0; i < steps.size(); ++i) {
      if (steps[i].ready) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kScreenDeadlineMs / 2);
        while (!steps[i].ready() && std::chrono::steady_clock::now() < end)
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!steps[i].ready()) failed = true;
      } else if (i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
      }
      if (run("xdotool " + steps[i].xdotool) != 0) failed = true;
    }
    done = true;
  });
  const bool ended = turnUntil(turn, [&] { return done.load(); });
  typist.join();
  return ended && !failed;
}

// Plain commands, each `gapMs` after the one before ended (so that the window
// it opened is up).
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
