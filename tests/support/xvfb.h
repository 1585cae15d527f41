#pragma once
// A private X server for tests that look at real windows: Xvfb on a display it
// picks itself (-displayfd), so parallel test programs never collide; stopped
// when the object goes.

#include <sys/types.h>

#include <string>

namespace quorvel::test {

class Xvfb {
 public:
  explicit Xvfb(const std::string& screen = "800x600x24");
  ~Xvfb();
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  // A server for the rest of the process, stopped only when the process
  // exits. A program's own X connection lasts as long as the process, and a
  // server stopped under it earlier would end the program (as an X client
  // whose server went away); at exit the connection is let go first.
  static Xvfb* forProcess(const std::string& screen = "800x600x24");

  bool running() const { return pid_ != 0; }
  const std::string& display() const { return display_; }  // ":N"

 private:
  pid_t pid_ = 0;
  std::string display_;
};

}  // namespace quorvel::test
