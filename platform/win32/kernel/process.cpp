// Child processes over posix_spawn, watched through a pidfd.
#include "platform/win32/kernel/process.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/win32/kernel/handle_table.h"
#include "platform/win32/kernel/module.h"
#include "platform/win32/kernel/path_text.h"
#include "platform/win32/kernel/startup_channel.h"
#include "platform/win32/kernel/win_error.h"

extern char** environ;

namespace {

using krn::Clock;

constexpr DWORD ERROR_BAD_EXE_FORMAT = 193;

// The timeout in the form poll takes: -1 blocks without limit, 0 means the deadline has passed.
// Rounding up matters: with 0.3 ms left the result is 1, where rounding down would give 0 and end
// the wait early.
int millisecondsUntil(Clock::time_point deadline) {
  if (deadline == Clock::time_point::max()) return -1;
  const auto now = Clock::now();
  if (deadline <= now) return 0;
  auto ms = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
  return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

// One child process, shared by its process and thread handles. The exit state is guarded by m_ and
// the idle pipe by idleLock_, so a thread blocked in waitForInputIdle does not hold up waits or
// exit code queries.
class ProcessObject : public krn::KernelObject {
 public:
  ProcessObject(pid_t pid, int idleFd) : pid_(pid), idleFd_(idleFd) {
    // The descriptor becomes readable when the child ends. If the call fails it is -1, and
    // waitUntil falls back to short sleeps.
    pidFd_ = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  }

  ~ProcessObject() override {
    if (!reap()) {
      // Nobody waits for it any more: reap it when it ends, so it leaves no zombie.
      pid_t pid = pid_;
      // The thread gets a copy of the pid because this object is gone by the time the child ends.
      std::thread([pid] {
        int status;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
      }).detach();
    }
    if (pidFd_ >= 0) close(pidFd_);
    if (idleFd_ >= 0) close(idleFd_);
  }

  bool waitable() const override { return true; }

  DWORD waitUntil(Clock::time_point deadline) override {
    for (;;) {
      // Reaping comes before the deadline check, so a zero timeout still reports a child that has
      // already ended.
      if (reap()) return WAIT_OBJECT_0;
      const int ms = millisecondsUntil(deadline);
      if (ms == 0) return WAIT_TIMEOUT;
      if (pidFd_ >= 0) {
        struct pollfd p = {pidFd_, POLLIN, 0};
        // A poll that returns 0 is checked against the clock, because a wait capped at INT_MAX
        // milliseconds can end before the deadline; the loop then polls again. The last reap
        // catches a child that ended just as time ran out.
        if (poll(&p, 1, ms) == 0 && millisecondsUntil(deadline) == 0) {
          if (reap()) return WAIT_OBJECT_0;
          return WAIT_TIMEOUT;
        }
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms < 0 ? 5 : ms, 5)));
      }
    }
  }

  // True once the child has ended (and was reaped here).
  bool reap() {
    // waitpid yields the status of a child only once. The lock and exited_ make sure one caller
    // collects it and later callers read the stored result.
    std::lock_guard<std::mutex> lock(m_);
    if (exited_) return true;
    int status = 0;
    pid_t r;
    while ((r = waitpid(pid_, &status, WNOHANG)) < 0 && errno == EINTR) {}
    // With WNOHANG, 0 means that the child is still running.
    if (r == 0) return false;
    exited_ = true;
    if (r < 0) {
      exitCode_ = 0;  // reaped elsewhere; its status is gone
    } else if (WIFEXITED(status)) {
      exitCode_ = static_cast<DWORD>(WEXITSTATUS(status));
    } else {
      // Death by signal follows the shell convention: SIGSEGV (11) gives 139.
      exitCode_ = 128u + static_cast<DWORD>(WTERMSIG(status));
    }
    // Without this a terminated child would report 137 (128 + SIGKILL) instead of the code given
    // to terminate.
    if (terminated_) exitCode_ = terminateCode_;
    return true;
  }

  DWORD exitCode() {
    // reap takes m_ itself, and the mutex is not recursive, so it has to run before the lock
    // below.
    if (!reap()) return STILL_ACTIVE;
    std::lock_guard<std::mutex> lock(m_);
    return exitCode_;
  }

  BOOL terminate(UINT code) {
    // A child that has already ended keeps its own exit code.
    if (reap()) return krn::failWith(ERROR_ACCESS_DENIED);
    {
      std::lock_guard<std::mutex> lock(m_);
      // Recorded before the signal is sent, so that a waiter in another thread that reaps the
      // child at once already finds the code.
      terminated_ = true;
      terminateCode_ = code;
    }
    if (kill(pid_, SIGKILL) != 0) return krn::failWithErrno();
    return TRUE;
  }

  // Waits for the one byte the child writes to its idle pipe. The outcome is final: success is
  // remembered in idle_, while a pipe closed without a byte leaves idleFd_ at -1, so later calls
  // fail at once. A timeout changes nothing, and the call can be repeated.
  DWORD waitForInputIdle(DWORD milliseconds) {
    std::lock_guard<std::mutex> lock(idleLock_);
    if (idle_) return 0;
    if (idleFd_ < 0) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    const Clock::time_point deadline = krn::deadlineAfter(milliseconds);
    for (;;) {
      struct pollfd p = {idleFd_, POLLIN, 0};
      int r = poll(&p, 1, millisecondsUntil(deadline));
      if (r < 0 && errno == EINTR) continue;
      if (r == 0) return WAIT_TIMEOUT;
      char byte = 0;
      ssize_t n = read(idleFd_, &byte, 1);
      if (n < 0 && errno == EINTR) continue;
      close(idleFd_);
      idleFd_ = -1;
      if (n == 1) {
        idle_ = true;
        return 0;
      }
      // The child ended (or closed the pipe) without reaching its message loop.
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
  }

  pid_t pid() const { return pid_; }

 private:
  pid_t pid_;
  int pidFd_ = -1;
  std::mutex m_;
  bool exited_ = false;
  DWORD exitCode_ = STILL_ACTIVE;
  bool terminated_ = false;
  DWORD terminateCode_ = 0;
  std::mutex idleLock_;
  int idleFd_;
  bool idle_ = false;
};

bool isExecutableFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// A program path as the caller wrote it, or the same without ".exe".
std::string withOrWithoutExe(const std::string& path) {
  if (isExecutableFile(path)) return path;
  if (krn::endsWithNoCase(path, ".exe")) {
    std::string bare = path.substr(0, path.size() - 4);
    if (isExecutableFile(bare)) return bare;
  }
  return {};
}

// Resolved against the parent's current folder. The child changes to its own folder before the
// program is executed, so a relative path would be looked up in the wrong place.
std::string absoluteFrom(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char cwd[PATH_MAX];
  if (!getcwd(cwd, sizeof cwd)) return path;
  return std::string(cwd) + "/" + path;
}

// Windows looks beside the calling program first, then along PATH.
std::string findProgram(const std::string& name, bool searched) {
  if (name.empty()) return {};
  // A name with a slash, or one that came as applicationName, is tried only at that place and
  // never searched for.
  if (name.find('/') != std::string::npos || !searched) return withOrWithoutExe(absoluteFrom(name));
  std::string own = krnExecutablePath();
  // Keeps the trailing slash. Without any slash rfind gives npos, npos + 1 wraps to 0, and the
  // empty result skips this step.
  own = own.substr(0, own.rfind('/') + 1);
  if (!own.empty()) {
    if (auto found = withOrWithoutExe(own + name); !found.empty()) return found;
  }
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  // The <= lets an empty last entry count: "/bin:" has size 5, the second round starts at 5 and
  // yields "", which stands for the current folder.
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    if (dir.empty()) dir = ".";
    if (auto found = withOrWithoutExe(absoluteFrom(dir + "/" + name)); !found.empty()) return found;
    start = end + 1;
  }
  return {};
}

// Builds the child's environment from the caller's block, or from our own when there is none.
// Existing entries for the two startup variables are dropped first, since they describe this
// process and not the child.
std::vector<std::string> childEnvironment(const char* block, DWORD flags, WORD show, int idleFd) {
  std::vector<std::string> env;
  auto keep = [&](const char* entry) {
    for (const char* name : {krn::kStartupInfoVariable, krn::kInputIdleVariable}) {
      size_t n = std::strlen(name);
      // Testing for '=' right after the name keeps variables that merely begin with the same text.
      if (std::strncmp(entry, name, n) == 0 && entry[n] == '=') return;
    }
    env.emplace_back(entry);
  };
  if (block) {
    // The block is a run of zero-terminated strings, ended by an empty one.
    for (const char* p = block; *p; p += std::strlen(p) + 1) keep(p);
  } else {
    for (char** e = environ; *e; ++e) keep(*e);
  }
  // Flags 1 and show 5 become "1,5".
  env.push_back(std::string(krn::kStartupInfoVariable) + "=" + std::to_string(flags) + "," + std::to_string(show));
  env.push_back(std::string(krn::kInputIdleVariable) + "=" + std::to_string(idleFd));
  return env;
}

// The pointers refer into the strings, so the vector passed in must stay alive and unchanged until
// the spawn is done.
std::vector<char*> pointersTo(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

DWORD spawnError(int err) {
  switch (err) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOEXEC: return ERROR_BAD_EXE_FORMAT;
    default: return krn::errorFromErrno(err);
  }
}

}  // namespace

// Finds the program, spawns it with an idle pipe and a prepared environment, and wraps the pid in
// a ProcessObject. When applicationName is given, the command line only supplies the arguments;
// otherwise its first argument also names the program to search for.
BOOL CreateProcessA(LPCSTR applicationName, LPSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL,
                    DWORD, LPVOID environment, LPCSTR currentDirectory, LPSTARTUPINFOA startupInfo,
                    LPPROCESS_INFORMATION processInformation) {
  krn::startupState();  // our own input-idle pipe, if any, is now closed on exec
  if ((!applicationName && !commandLine) || !startupInfo || !processInformation) {
    return krn::failWith(ERROR_INVALID_PARAMETER);
  }
  std::vector<std::string> args = krnSplitCommandLine(commandLine);
  std::string program;
  if (applicationName) {
    program = findProgram(krn::posixPath(applicationName), false);
    if (args.empty()) args.push_back(applicationName);
  } else {
    if (args.empty()) return krn::failWith(ERROR_INVALID_PARAMETER);
    program = findProgram(krn::posixPath(args[0].c_str()), true);
  }
  if (program.empty()) return krn::failWith(ERROR_FILE_NOT_FOUND);

  // The child sees the flags it was given; standard handles are not passed on.
  const DWORD flags = startupInfo->dwFlags & ~STARTF_USESTDHANDLES;
  const WORD show = (flags & STARTF_USESHOWWINDOW) ? startupInfo->wShowWindow : 0;

  int idle[2];
  // Both ends start as close-on-exec, so a child spawned by another thread at the same moment does
  // not inherit the write end and delay end-of-file.
  if (pipe2(idle, O_CLOEXEC) != 0) return krn::failWithErrno();
  std::vector<std::string> env = childEnvironment(static_cast<const char*>(environment), flags, show, idle[1]);
  std::vector<char*> argv = pointersTo(args);
  std::vector<char*> envp = pointersTo(env);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, idle[1], idle[1]);  // same number: clears close-on-exec
  std::string dir;
  if (currentDirectory && *currentDirectory) {
    dir = krn::posixPath(currentDirectory);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  }
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Blocked and ignored signals survive exec, so the child gets an empty mask and default actions
  // rather than whatever the calling thread had set.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t pid = 0;
  // posix_spawn returns its error code directly, so err is used and not errno.
  int err = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // Our copy of the write end has to go: while it is open, waitForInputIdle would never see
  // end-of-file from a child that died early.
  close(idle[1]);
  if (err != 0) {
    close(idle[0]);
    return krn::failWith(spawnError(err));
  }

  // From here the object owns idle[0] and closes it. Both handles refer to this one object, so
  // waiting on hThread also waits for the whole process.
  auto object = std::make_shared<ProcessObject>(pid, idle[0]);
  HANDLE process = krn::insertObject(object);
  HANDLE thread = process ? krn::insertObject(object) : nullptr;
  if (!thread) {
    if (process) CloseHandle(process);
    return krn::failWith(ERROR_NOT_ENOUGH_MEMORY);
  }
  processInformation->hProcess = process;
  processInformation->hThread = thread;
  processInformation->dwProcessId = static_cast<DWORD>(pid);
  // On Linux the main thread's id equals the process id.
  processInformation->dwThreadId = static_cast<DWORD>(pid);
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode) {
  if (!exitCode) return krn::failWith(ERROR_INVALID_PARAMETER);
  // The pseudo handle has no ProcessObject behind it, so it is answered before the lookup; a
  // process that can ask is still running.
  if (process == GetCurrentProcess()) {
    *exitCode = STILL_ACTIVE;
    return TRUE;
  }
  auto object = krn::findTyped<ProcessObject>(process);
  if (!object) return FALSE;
  *exitCode = object->exitCode();
  return TRUE;
}

BOOL TerminateProcess(HANDLE process, UINT exitCode) {
  // ExitProcess does not return, so the lookup below is reached only for other handles.
  if (process == GetCurrentProcess()) ExitProcess(exitCode);
  auto object = krn::findTyped<ProcessObject>(process);
  return object ? object->terminate(exitCode) : FALSE;
}

DWORD WaitForInputIdle(HANDLE process, DWORD milliseconds) {
  auto object = krn::findTyped<ProcessObject>(process);
  return object ? object->waitForInputIdle(milliseconds) : WAIT_FAILED;
}

HANDLE GetCurrentProcess() { return INVALID_HANDLE_VALUE; }
DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }
DWORD GetCurrentThreadId() { return static_cast<DWORD>(gettid()); }
// std::exit runs atexit handlers and static destructors. The wait status carries only the low 8
// bits, so a parent reads 256 as 0.
void ExitProcess(UINT exitCode) { std::exit(static_cast<int>(exitCode)); }
