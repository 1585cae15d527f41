#include <gtest/gtest.h>

#include <atomic>
#include <sys/stat.h>
#include <thread>

#include "tests/platform/win32/kernel/kernel_test_util.h"
#include "tests/support/test_env.h"

using namespace kernel_test;

TEST(Mutex, IsRecursiveAndOwnedByOneThread) {
  HANDLE m = CreateMutexA(nullptr, TRUE, "Recursive");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);  // second level

  DWORD otherWait = 0, otherRelease = 0, otherError = 0;
  std::thread([&] {
    otherWait = WaitForSingleObject(m, 50);
    otherRelease = ReleaseMutex(m);
    otherError = GetLastError();
  }).join();
  EXPECT_EQ(otherWait, WAIT_TIMEOUT);
  EXPECT_FALSE(otherRelease);
  EXPECT_EQ(otherError, ERROR_NOT_OWNER);

  EXPECT_TRUE(ReleaseMutex(m));
  std::thread([&] { otherWait = WaitForSingleObject(m, 50); }).join();
  EXPECT_EQ(otherWait, WAIT_TIMEOUT) << "still held once";
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_FALSE(ReleaseMutex(m));
  EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);

  std::thread([&] {
    otherWait = WaitForSingleObject(m, 1000);
    otherRelease = ReleaseMutex(m);
  }).join();
  EXPECT_EQ(otherWait, WAIT_OBJECT_0);
  EXPECT_TRUE(otherRelease);
  CloseHandle(m);
}

TEST(Mutex, ThreadsTakeTurns) {
  HANDLE m = CreateMutexA(nullptr, FALSE, nullptr);
  ASSERT_NE(m, nullptr);
  int counter = 0;
  std::atomic<int> inside{0};
  bool overlapped = false;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(WaitForSingleObject(m, INFINITE), WAIT_OBJECT_0);
        if (inside.fetch_add(1) != 0) overlapped = true;
        ++counter;
        inside.fetch_sub(1);
        ReleaseMutex(m);
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_FALSE(overlapped);
  EXPECT_EQ(counter, 800);
  CloseHandle(m);
}

TEST(Mutex, SecondCreateReportsExistingAndLastCloseRemovesIt) {
  HANDLE a = CreateMutexA(nullptr, FALSE, "*Quorvel-6-Semaphore*");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  HANDLE b = CreateMutexA(nullptr, FALSE, "Local\\*Quorvel-6-Semaphore*");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  HANDLE c = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, "*Quorvel-6-Semaphore*");
  ASSERT_NE(c, nullptr);

  // One object behind all three handles: ownership through one is seen by the others.
  ASSERT_EQ(WaitForSingleObject(a, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(c));

  // The lock file is private to the user, with the unsafe characters escaped.
  auto files = runtimeFiles("Quorvel-6-Semaphore");
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0], "%2AQuorvel-6-Semaphore%2A.mutex");
  struct stat st;
  ASSERT_EQ(stat((krnRuntimeDir() + "/" + files[0]).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(stat(krnRuntimeDir().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  CloseHandle(a);
  CloseHandle(b);
  CloseHandle(c);
  EXPECT_TRUE(runtimeFiles("Quorvel-6-Semaphore").empty());
  EXPECT_EQ(OpenMutexA(MUTEX_ALL_ACCESS, FALSE, "*Quorvel-6-Semaphore*"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  HANDLE again = CreateMutexA(nullptr, FALSE, "*Quorvel-6-Semaphore*");
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS) << "a new object, not the closed one";
  CloseHandle(again);
}

TEST(Mutex, RefusesUnsafeNames) {
  const std::string tooLong(MAX_PATH + 1, 'x');
  struct Case {
    const char* name;
    DWORD error;
  } cases[] = {
      {"../escape", ERROR_INVALID_NAME},
      {"a/b", ERROR_INVALID_NAME},
      {"..", ERROR_INVALID_NAME},
      {"Global\\..", ERROR_INVALID_NAME},
      {tooLong.c_str(), ERROR_INVALID_NAME},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_EQ(CreateMutexA(nullptr, FALSE, c.name), nullptr) << c.name;
    EXPECT_EQ(GetLastError(), c.error) << c.name;
    EXPECT_EQ(OpenMutexA(MUTEX_ALL_ACCESS, FALSE, c.name), nullptr) << c.name;
    EXPECT_EQ(GetLastError(), c.error) << c.name;
  }
  EXPECT_EQ(OpenMutexA(MUTEX_ALL_ACCESS, FALSE, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(std::filesystem::exists(quorvel::test::testRoot() / "runtime" / "escape.mutex"));
  EXPECT_FALSE(std::filesystem::exists(quorvel::test::testRoot() / "runtime" / "escape"));

  // A long name that is allowed still maps to one file name the file system takes.
  const std::string longest(MAX_PATH, '*');
  HANDLE m = CreateMutexA(nullptr, FALSE, longest.c_str());
  ASSERT_NE(m, nullptr);
  HANDLE n = CreateMutexA(nullptr, FALSE, (std::string(MAX_PATH - 1, '*') + "?").c_str());
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS) << "names that differ only at the end stay apart";
  CloseHandle(n);
  CloseHandle(m);
}

TEST(Mutex, HeldByAnotherProcessTimesOutThenSucceeds) {
  auto dir = quorvel::test::freshDir("mutex-held");
  PROCESS_INFORMATION pi = startHelper("hold-mutex DYOVIEW_5_MUTEX 600 " + (dir / "ready").string());
  ASSERT_NE(pi.hProcess, nullptr);
  ASSERT_EQ(awaitFile(dir / "ready"), "held");

  HANDLE m = CreateMutexA(nullptr, FALSE, "DYOVIEW_5_MUTEX");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(WaitForSingleObject(m, 100), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(m, 10000), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_EQ(finish(pi), 0u);
  CloseHandle(m);
}

TEST(Mutex, OwnerThatDiesLeavesItAbandoned) {
  auto dir = quorvel::test::freshDir("mutex-abandoned");
  HANDLE m = CreateMutexA(nullptr, FALSE, "Abandoned");
  ASSERT_NE(m, nullptr);
  PROCESS_INFORMATION pi = startHelper("die-holding Abandoned " + (dir / "ready").string());
  ASSERT_NE(pi.hProcess, nullptr);
  ASSERT_EQ(awaitFile(dir / "ready"), "held");
  EXPECT_EQ(finish(pi), 7u);

  EXPECT_EQ(WaitForSingleObject(m, 5000), WAIT_ABANDONED);
  EXPECT_TRUE(ReleaseMutex(m)) << "the waiter owns an abandoned mutex";
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0) << "abandoned only once";
  ReleaseMutex(m);
  CloseHandle(m);
}

TEST(Mutex, AnotherProcessSeesTheNameExist) {
  auto dir = quorvel::test::freshDir("mutex-exists");
  HANDLE m = CreateMutexA(nullptr, FALSE, "Shared Name");
  ASSERT_NE(m, nullptr);
  PROCESS_INFORMATION pi = startHelper("create-mutex \"Shared Name\" " + (dir / "first").string());
  EXPECT_EQ(awaitFile(dir / "first"), std::to_string(ERROR_ALREADY_EXISTS));
  std::ofstream(dir / "first.done") << "";
  EXPECT_EQ(finish(pi), 0u);
  CloseHandle(m);

  pi = startHelper("create-mutex \"Shared Name\" " + (dir / "second").string());
  EXPECT_EQ(awaitFile(dir / "second"), "0") << "gone once every handle closed";
  std::ofstream(dir / "second.done") << "";
  EXPECT_EQ(finish(pi), 0u);
}

TEST(Mutex, ThreadThatEndsOwningItAbandonsIt) {
  HANDLE m = CreateMutexA(nullptr, FALSE, "Thread Abandoned");
  HANDLE local = CreateMutexA(nullptr, FALSE, nullptr);
  ASSERT_TRUE(m && local);
  std::thread([&] {
    WaitForSingleObject(m, 0);
    WaitForSingleObject(m, 0);  // twice: the whole count goes
    WaitForSingleObject(local, 0);
  }).join();
  EXPECT_EQ(WaitForSingleObject(m, 1000), WAIT_ABANDONED);
  EXPECT_EQ(WaitForSingleObject(local, 1000), WAIT_ABANDONED);
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_TRUE(ReleaseMutex(local));
  EXPECT_EQ(WaitForSingleObject(local, 0), WAIT_OBJECT_0);
  ReleaseMutex(local);
  CloseHandle(m);
  CloseHandle(local);
}

TEST(Mutex, WideNameIsTheSameObject) {
  HANDLE a = CreateMutexW(nullptr, FALSE, u"Wide \u00e9");
  ASSERT_NE(a, nullptr);
  HANDLE b = CreateMutexA(nullptr, FALSE, "Wide \xc3\xa9");
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  const char16_t lone[] = {u'x', 0xDC00, 0};
  EXPECT_EQ(CreateMutexW(nullptr, FALSE, lone), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
  CloseHandle(a);
  CloseHandle(b);
}

TEST(Wait, MultipleObjectsAnyAndAll) {
  HANDLE a = CreateMutexA(nullptr, FALSE, nullptr);
  HANDLE b = CreateMutexA(nullptr, FALSE, nullptr);
  HANDLE both[] = {a, b};
  std::atomic<bool> release{false};
  std::atomic<bool> holding{false};
  std::thread holder([&] {  // holds a until told
    WaitForSingleObject(a, INFINITE);
    holding = true;
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ReleaseMutex(a);
  });
  while (!holding) std::this_thread::sleep_for(std::chrono::milliseconds(1));

  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 100), WAIT_OBJECT_0 + 1);
  EXPECT_TRUE(ReleaseMutex(b));
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 50), WAIT_TIMEOUT);
  EXPECT_FALSE(ReleaseMutex(b)) << "a timed-out wait for all gives back what it took";
  release = true;
  holder.join();
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 5000), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(a));
  EXPECT_TRUE(ReleaseMutex(b));

  EXPECT_EQ(WaitForMultipleObjects(0, both, FALSE, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  HANDLE bad[] = {a, reinterpret_cast<HANDLE>(0x1234)};
  EXPECT_EQ(WaitForMultipleObjects(2, bad, FALSE, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  CloseHandle(a);
  CloseHandle(b);
}
