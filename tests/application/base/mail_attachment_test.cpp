// Mail attachments: the files stay while the program runs and go when it
// ends (a child process stands in for the program and ends), and the mail
// program is started with the arguments it is meant to see.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "application/base/mail_attachment.h"

namespace {

// Gives each test its own temporary folder, where make() writes files to attach and stub() writes
// a script that stands in for the mail program.
class MailAttachment : public testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp puts the chosen name in place of the X characters.
    char templ[] = "/tmp/quorvel-mail-test-XXXXXX";
    ASSERT_NE(::mkdtemp(templ), nullptr);
    dir = templ;
  }
  void TearDown() override {
    // Unset so that no later test starts this test's stub, which is deleted below.
    unsetenv("QUORVEL_MAIL_PROGRAM");
    std::system(("rm -rf '" + dir + "'").c_str());
  }
  std::string make(const std::string& leaf) {
    const std::string path = dir + "/" + leaf;
    std::ofstream(path) << "attachment";
    return path;
  }
  static bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
  }
  // The text of `path` once the stub wrote it whole (its last line "end").
  static std::string waitForFile(const std::string& path) {
    // The stub may still be running when the call under test returns, so its output is polled
    // every 10 ms for up to 20 seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      std::ifstream in(path);
      std::stringstream text;
      text << in.rdbuf();
      const std::string s = text.str();
      if (s.size() >= 4 && s.compare(s.size() - 4, 4, "end\n") == 0) return s;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "<none>";
  }
  // The script prints each argument in brackets, so one argument with spaces shows as [a b] and
  // two as [a] and [b]. It writes to args.tmp and renames it at the end, so args appears complete.
  std::string stub() {
    const std::string path = dir + "/mailer";
    std::ofstream(path) << "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done > '" << dir << "/args.tmp'\necho end >> '"
                        << dir << "/args.tmp'\nmv '" << dir << "/args.tmp' '" << dir << "/args'\n";
    ::chmod(path.c_str(), 0755);
    return path;
  }
  std::string dir;
};

TEST_F(MailAttachment, FilesGoWhenTheProgramEnds) {
  const std::string kept = make("kept.txt"), mailed = make("mailed.txt"), other = make("other.txt");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child leaves through std::exit, which runs exit handlers; status 3 tells the parent that a
  // file was gone too early.
  if (child == 0) {
    removeAtExit(mailed);
    removeAtExit(other);
    // Still there while the program runs.
    std::exit(exists(mailed) && exists(other) ? 0 : 3);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the files went before the program ended";
  EXPECT_FALSE(exists(mailed));
  EXPECT_FALSE(exists(other));
  EXPECT_TRUE(exists(kept)) << "a file nobody handed over stays";
}

TEST_F(MailAttachment, TheMailProgramSeesTheArgumentsAsGiven) {
  setenv("QUORVEL_MAIL_PROGRAM", stub().c_str(), 1);
  // Quotes, spaces, $( ) and the semicolon below would come out changed if a shell read them as
  // syntax.
  const std::string file = make("movie with 'quotes' and $(spaces).mov");
  const std::string subject = "Show; rm -rf \"$HOME\"";
  std::string program;
  ASSERT_TRUE(mailAttachment(file, &subject, &program));
  EXPECT_EQ(waitForFile(dir + "/args"), "[--subject]\n[" + subject + "]\n[--attach]\n[" + file + "]\nend\n");
  ::unlink((dir + "/args").c_str());
  // The first run's args file is gone, so the wait sees what this start wrote. A null subject
  // leaves out --subject and its value.
  ASSERT_TRUE(mailAttachment(file, nullptr, &program));
  EXPECT_EQ(waitForFile(dir + "/args"), "[--attach]\n[" + file + "]\nend\n");
  EXPECT_TRUE(exists(file)) << "the attachment stays while the program runs";
}

TEST_F(MailAttachment, AMissingMailProgramIsNamed) {
  // Nothing creates this file, so the start must fail and still hand back the program's name.
  const std::string missing = dir + "/no-such-mailer";
  setenv("QUORVEL_MAIL_PROGRAM", missing.c_str(), 1);
  std::string program;
  EXPECT_FALSE(mailAttachment(make("a.mov"), nullptr, &program));
  EXPECT_EQ(program, missing);
}

}  // namespace
