/*
 * Runs a throwaway PostgreSQL server as a child process of the test program. The first call of
 * shared() finds the installed programs, makes a folder, fills it with initdb and hands over to
 * launch(), which forks the server and waits until it answers. The user chosen in start() is kept
 * file-wide, so restart() can launch again on the same data. A positive pid_ stands for a child
 * not yet reaped; stop() and killNow() do nothing without one and reset it afterwards.
 */
#include "tests/support/pg_cluster.h"

#include <fcntl.h>
#include <grp.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace quorvel::test {
namespace {

// The newest PostgreSQL of the Debian packages.
std::string findBinDir() {
  std::error_code ec;
  std::vector<fs::path> found;
  for (const auto& e : fs::directory_iterator("/usr/lib/postgresql", ec))
    if (fs::exists(e.path() / "bin" / "initdb", ec) && fs::exists(e.path() / "bin" / "postgres", ec))
      found.push_back(e.path() / "bin");
  if (found.empty()) return {};
  // Compares the version folders as numbers: as text "9" would sort after "16". For
  // /usr/lib/postgresql/16/bin the parent's name gives 16.
  std::sort(found.begin(), found.end(), [](const fs::path& a, const fs::path& b) {
    return std::atoi(a.parent_path().filename().c_str()) < std::atoi(b.parent_path().filename().c_str());
  });
  return found.back().string();
}

std::string randomPassword() {
  static const char chars[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  std::random_device rd;
  std::string out;
  // The - 1 leaves out the string's closing zero byte.
  for (int i = 0; i < 24; ++i) out += chars[rd() % (sizeof chars - 1)];
  return out;
}

struct RunAs {
  bool change = false;
  uid_t uid = 0;
  gid_t gid = 0;
};

// Whom the program's server runs as, for a restart.
RunAs g_serverUser;

// In a child: becomes the server's user and asks for SIGINT (a fast
// shutdown) when the test program goes.
void becomeServerUser(const RunAs& as, pid_t parent) {
  // The groups go first, since after setuid the process may no longer change them. The death
  // signal is requested after that because Linux clears it when the credentials change.
  if (as.change) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(as.gid) != 0 || ::setuid(as.uid) != 0) ::_exit(126);
  }
  ::prctl(PR_SET_PDEATHSIG, SIGINT);
  // If the parent ended before prctl took effect, no signal would ever come, so a changed parent
  // ends the child here.
  if (::getppid() != parent) ::_exit(125);
}

// Runs a program to its end with its output in `log`; its exit status.
int runProgram(const std::vector<std::string>& args, const RunAs& as, const std::string& log) {
  // These pointers borrow the strings in `args`, which must outlive the exec; execv needs the null
  // at the end.
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    becomeServerUser(as, parent);
    // Opened after the change of user, so the log belongs to that user. O_CLOEXEC closes this
    // descriptor at the exec, while the copies on 1 and 2 stay open.
    const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::dup2(fd, 1);
      ::dup2(fd, 2);
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A program ended by a signal gives -1, as a failed fork does.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string tail(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  std::string text = s.str();
  return text.size() > 1500 ? text.substr(text.size() - 1500) : text;
}

std::unique_ptr<PgCluster>& instance() {
  static std::unique_ptr<PgCluster> cluster;
  return cluster;
}

}  // namespace

PgCluster* PgCluster::shared(std::string* why) {
  // One attempt per program: after a failure later callers get the stored reason at once, and
  // after stopShared() they get null, not a new server.
  static bool tried = false;
  static std::string reason;
  if (!tried) {
    tried = true;
    std::unique_ptr<PgCluster> c(new PgCluster);
    if (c->start(&reason)) {
      instance() = std::move(c);
      // Stopped when the tests end, before the test root goes; at exit too,
      // for a program that leaves otherwise.
      struct Stopper : ::testing::Environment {
        void TearDown() override { instance().reset(); }
      };
      ::testing::AddGlobalTestEnvironment(new Stopper);
      // Registered after instance() built its static pointer, so it runs before that pointer is
      // destroyed. A second reset finds null and does nothing.
      std::atexit([] { instance().reset(); });
    }
  }
  if (!instance() && why) *why = reason;
  return instance().get();
}

void PgCluster::stopShared() { instance().reset(); }

std::string PgCluster::conninfo(const std::string& user, const std::string& database) const {
  return "host=" + socketDir_ + " port=" + std::to_string(port_) + " user=" + user + " dbname=" + database;
}

bool PgCluster::start(std::string* why) {
  binDir_ = findBinDir();
  if (binDir_.empty()) {
    *why = "PostgreSQL's programs are not installed (no /usr/lib/postgresql/*/bin/initdb)";
    return false;
  }
  RunAs as;
  if (::geteuid() == 0) {
    const passwd* pw = ::getpwnam("postgres");
    if (!pw) {
      *why = "running as root, and there is no \"postgres\" user to run the server as";
      return false;
    }
    as = {true, pw->pw_uid, pw->pw_gid};
  }
  g_serverUser = as;
  // mkdtemp replaces the X's in place, so `tmpl` then holds the real path.
  std::string tmpl = (testRoot() / "pg-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) {
    *why = "cannot make the cluster's folder";
    return false;
  }
  dir_ = tmpl;
  socketDir_ = dir_;
  logPath_ = dir_ + "/server.log";
  const std::string setupLog = dir_ + "/initdb.log";
  const std::string pwfile = dir_ + "/pwfile";
  superPassword_ = randomPassword();
  {
    // The unnamed stream closes at the end of this statement, so the password is on file before
    // initdb reads it.
    std::ofstream(pwfile) << superPassword_ << "\n";
  }
  ::chmod(pwfile.c_str(), 0600);
  if (as.change) {
    // The server's user reaches its folder through the test root, and owns it.
    ::chmod(testRoot().c_str(), 0711);
    for (const auto& p : {dir_, pwfile})
      if (::chown(p.c_str(), as.uid, as.gid) != 0) {
        *why = "cannot give the cluster's folder to the \"postgres\" user";
        return false;
      }
  }
  if (runProgram({binDir_ + "/initdb", "-D", dir_ + "/data", "-U", superuser_, "--pwfile=" + pwfile,
                  "--auth=scram-sha-256", "-E", "UTF8", "--locale=C", "--no-sync"},
                 as, setupLog) != 0) {
    *why = "initdb failed: " + tail(setupLog);
    return false;
  }
  return launch(why);
}

bool PgCluster::restart(std::string* why) {
  stop();
  return launch(why);
}

bool PgCluster::launch(std::string* why) {
  const RunAs as = g_serverUser;
  // With listen_addresses empty the port only names the socket file, so servers in different
  // folders can share the number. With fsync off, commits survive a killed server but not a crash
  // of the operating system.
  const std::vector<std::string> args = {binDir_ + "/postgres", "-D", dir_ + "/data", "-k", socketDir_,
                                         "-p", std::to_string(port_), "-c", "listen_addresses=",
                                         "-c", "log_statement=all", "-c", "fsync=off",
                                         "-c", "full_page_writes=off", "-c", "max_connections=100"};
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) {
    *why = "cannot start the server";
    return false;
  }
  if (pid == 0) {
    becomeServerUser(as, parent);
    ::setsid();
    const int fd = ::open(logPath_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::dup2(fd, 1);
      ::dup2(fd, 2);
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  pid_ = pid;
  // Ready when the server answers on its socket; given up when it ends.
  const std::string ping = conninfo(superuser_, "postgres");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  // PQping needs no valid login, so the connection string carries no password.
  while (PQping(ping.c_str()) != PQPING_OK) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      // The child is reaped, and its number may be given to another process, so stop() must not
      // signal it.
      pid_ = -1;
      *why = "the server stopped at its start: " + tail(logPath_);
      return false;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      // Stopped before the log is read, so the message includes what the server wrote while
      // shutting down.
      stop();
      *why = "the server did not answer in time: " + tail(logPath_);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

void PgCluster::stop() {
  // Also guards the kill: a pid of -1 would signal every process the caller may signal.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGINT);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  int status = 0;
  // waitpid gives 0 while the server still runs; after 30 seconds SIGKILL ends the wait.
  while (::waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  pid_ = -1;
}

void PgCluster::killNow() {
  // Without this check a pid_ of -1 would turn into 1 when negated below, and the signal would go
  // to process 1.
  if (pid_ <= 0) return;
  // The server leads a session of its own (see launch): its group is the server.
  ::kill(-pid_, SIGKILL);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Signal 0 delivers nothing and only asks whether the group still has a member.
  while (::kill(-pid_, 0) == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  pid_ = -1;
}

PgCluster::~PgCluster() { stop(); }

}  // namespace quorvel::test
