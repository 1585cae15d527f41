#pragma once
// Picture bombs for tests: files of a few bytes whose pictures lie within the
// side limits but would cost gigabytes decoded, and a way to run a decoding
// in a process of its own and read its peak resident memory.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quorvel::test {

using BombBytes = std::vector<uint8_t>;

inline void put32be(BombBytes& b, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(v >> s));
}
inline void put16le(BombBytes& b, uint32_t v) { b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8)); }
inline void put32le(BombBytes& b, uint32_t v) { put16le(b, v & 0xFFFF), put16le(b, v >> 16); }

// A side x side 8-bit BMP, RLE8, every row empty (an end of line each):
// 34 KB for 16384 x 16384.
inline BombBytes emptyRleBmp(uint32_t side) {
  BombBytes b = {'B', 'M'};
  const uint32_t offBits = 14 + 40 + 256 * 4, data = side * 2 + 2;
  put32le(b, offBits + data), put32le(b, 0), put32le(b, offBits);
  put32le(b, 40), put32le(b, side), put32le(b, side);
  put16le(b, 1), put16le(b, 8);
  put32le(b, 1), put32le(b, data), put32le(b, 2835), put32le(b, 2835), put32le(b, 256), put32le(b, 0);
  for (int i = 0; i < 256; ++i) put32le(b, uint32_t(i) * 0x010101u);
  for (uint32_t y = 0; y < side; ++y) b.insert(b.end(), {0, 0});
  b.insert(b.end(), {0, 1});
  return b;
}

// What the child process found: its message, and its peak memory.
struct Outcome {
  bool ran = false;
  std::string said;
  long peakKB = 0;
};

// Runs `work` in a child process; what it said (or why it failed)
// and the child's peak resident memory.
inline Outcome inChild(const std::function<std::string()>& work) {
  int pipeFds[2];
  Outcome out;
  if (::pipe(pipeFds) != 0) return out;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipeFds[0]);
    const std::string said = work();
    rusage use{};
    ::getrusage(RUSAGE_SELF, &use);
    const std::string report = std::to_string(use.ru_maxrss) + "\n" + said;
    if (::write(pipeFds[1], report.data(), report.size()) != ssize_t(report.size())) _exit(2);
    _exit(0);
  }
  ::close(pipeFds[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  out.ran = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!out.ran) {
    out.said = "the child ended with status " + std::to_string(status);
    return out;
  }
  const size_t line = text.find('\n');
  out.peakKB = std::stol(text.substr(0, line));
  out.said = text.substr(line + 1);
  return out;
}


}  // namespace quorvel::test
