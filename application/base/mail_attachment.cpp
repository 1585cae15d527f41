/*
 * Starts the mail program on a file and keeps a list of files to delete at exit. The path is
 * listed before the start is tried, so the file goes even when the start fails.
 */
#include "application/base/mail_attachment.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

extern char** environ;

namespace {

struct ExitFiles {
  std::mutex lock;
  std::vector<std::string> paths;
  // Runs with the static objects' destruction, so a process killed by a signal leaves the files
  // behind.
  ~ExitFiles() {
    for (const std::string& p : paths) ::unlink(p.c_str());
  }
};

ExitFiles& exitFiles() {
  static ExitFiles files;
  return files;
}

}  // namespace

void removeAtExit(const std::string& path) {
  ExitFiles& files = exitFiles();
  std::lock_guard<std::mutex> guard(files.lock);
  files.paths.push_back(path);
}

bool mailAttachment(const std::string& path, const std::string* subject, std::string* program) {
  removeAtExit(path);
  const char* chosen = std::getenv("QUORVEL_MAIL_PROGRAM");
  std::string name(chosen && *chosen ? chosen : "xdg-email");
  std::string subjectFlag = "--subject", subjectText = subject ? *subject : std::string();
  std::string attach = "--attach", file = path;
  // The pointers lead into the local strings, which must stay unchanged until posix_spawnp
  // returns.
  std::vector<char*> argv{name.data()};
  if (subject) argv.insert(argv.end(), {subjectFlag.data(), subjectText.data()});
  argv.insert(argv.end(), {attach.data(), file.data(), nullptr});
  pid_t pid = 0;
  if (posix_spawnp(&pid, name.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
    if (program) *program = name;
    return false;
  }
  // Reaped when it ends; the attachment stays until this program ends.
  std::thread([pid] {
    int status = 0;
    // Waiting again after a signal keeps the ended child from staying a zombie.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}
