#include "platform/orvik/thread_action.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/orvik/locks.h"
#include "platform/orvik/thread.h"

namespace {

struct Log {
  std::mutex lock;
  std::vector<int> order;
  std::vector<DWORD> threads;
  void add(int n) {
    std::lock_guard<std::mutex> g(lock);
    order.push_back(n);
    threads.push_back(cthGetCurrentThreadID());
  }
};

class LogAction : public CThreadAction {
 public:
  LogAction(Log& log, int n, BOOL wait, BOOL del, std::atomic<int>* deleted = nullptr)
      : CThreadAction(wait, del), m_log(log), m_n(n), m_deleted(deleted) {}
  ~LogAction() override {
    if (m_deleted) ++*m_deleted;
  }
  long doAction() override {
    m_log.add(m_n);
    return m_n;
  }

 private:
  Log& m_log;
  int m_n;
  std::atomic<int>* m_deleted;
};

// Drains the queue on this (main) thread until `done` holds.
template <class Done>
void pumpUntil(Done done) {
  while (!done()) {
    cthRunPendingActions();
    std::this_thread::yield();
  }
  cthRunPendingActions();
}

TEST(ThreadAction, TestsRunOnTheMainThread) { EXPECT_TRUE(cthIsMainThread()); }

TEST(ThreadAction, OnTheMainThreadTheWorkRunsAtOnce) {
  Log log;
  LogAction a(log, 7, TRUE, FALSE);
  EXPECT_EQ(a.executeInMainThreadInternal(nullptr, 0), 7);
  EXPECT_TRUE(a.isFinished());
  std::atomic<int> deleted{0};
  EXPECT_EQ((new LogAction(log, 8, FALSE, TRUE, &deleted))->executeInMainThreadInternal(nullptr, 0), 8);
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(log.order, (std::vector<int>{7, 8}));
}

TEST(ThreadAction, PostedActionsRunOnTheMainThreadInOrder) {
  Log log;
  std::atomic<int> deleted{0};
  std::atomic<int> wakes{0};
  cthSetActionWakeHook([&] { ++wakes; });
  std::thread worker([&] {
    for (int i = 0; i < 50; ++i) EXPECT_EQ((new LogAction(log, i, FALSE, TRUE, &deleted))->executeInMainThreadInternal(), 1);
  });
  worker.join();
  EXPECT_EQ(wakes, 50);
  EXPECT_EQ(cthRunPendingActions(), 50);
  cthSetActionWakeHook(nullptr);
  ASSERT_EQ(log.order.size(), 50u);
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(log.order[i], i);
    EXPECT_EQ(log.threads[i], cthGetMainThreadID());
  }
  EXPECT_EQ(deleted, 50);
}

TEST(ThreadAction, AWaitingPosterGetsControlBackOnlyAfterTheWorkRan) {
  Log log;
  std::atomic<bool> returned{false};
  std::atomic<long> result{0};
  std::thread worker([&] {
    LogAction a(log, 5, TRUE, FALSE);  // on the worker's stack
    result = a.executeInMainThreadInternal();
    EXPECT_TRUE(a.isFinished());
    returned = true;
  });
  // The poster stays blocked while the main thread has not drained the queue.
  while (cthPendingActionCount() == 0) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(returned);
  EXPECT_TRUE(log.order.empty());
  pumpUntil([&] { return returned.load(); });
  worker.join();
  EXPECT_EQ(result, 5);
  EXPECT_EQ(log.order, std::vector<int>{5});
}

TEST(ThreadAction, ActionsPostedWhileQuittingRunOrTheirPosterIsTold) {
  Log log;
  std::atomic<bool> waitingReturned{false};
  std::thread before([&] {
    LogAction a(log, 1, TRUE, FALSE);
    EXPECT_EQ(a.executeInMainThreadInternal(), 1);
    waitingReturned = true;
  });
  while (cthPendingActionCount() == 0) std::this_thread::yield();
  cthCloseActionQueue();  // runs the queued one: its waiting poster comes back
  before.join();
  EXPECT_TRUE(waitingReturned);

  std::atomic<int> deleted{0};
  std::thread after([&] {
    auto* late = new LogAction(log, 2, FALSE, TRUE, &deleted);
    EXPECT_EQ(late->executeInMainThreadInternal(), 0);
    EXPECT_FALSE(late->wasHandedOver());
    delete late;  // not handed over: still the poster's
    LogAction waiting(log, 3, TRUE, FALSE);
    EXPECT_EQ(waiting.executeInMainThreadInternal(), 0);  // does not hang
  });
  after.join();
  cthOpenActionQueue();
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(log.order, std::vector<int>{1});
}

class CountingThread : public CCthThread {
 public:
  explicit CountingThread(std::atomic<int>& counter) : m_counter(counter) {}
  ~CountingThread() override { join(); }

 protected:
  long run() override {
    while (!isStopRequested()) {
      ++m_counter;
      std::this_thread::yield();
    }
    return 42;
  }

 private:
  std::atomic<int>& m_counter;
};

TEST(Thread, StartsStopsAndJoins) {
  std::atomic<int> counter{0};
  CountingThread t(counter);
  EXPECT_EQ(t.join(0), 1);  // never started: ended
  ASSERT_TRUE(t.start());
  EXPECT_FALSE(t.start());
  while (counter == 0) std::this_thread::yield();
  EXPECT_TRUE(t.isAlive());
  EXPECT_EQ(t.join(10), 0);  // still running
  t.stop();
  EXPECT_EQ(t.join(-1), 1);
  EXPECT_FALSE(t.isAlive());
  EXPECT_EQ(t.getResult(), 42);
  EXPECT_NE(t.getThreadID(), cthGetCurrentThreadID());
}

class SelfDeleting : public CCthThread {
 public:
  SelfDeleting(std::atomic<int>& ran, std::atomic<int>& deleted) : m_ran(ran), m_deleted(deleted) {}
  ~SelfDeleting() override { ++m_deleted; }

 protected:
  long run() override {
    ++m_ran;
    return 0;
  }

 private:
  std::atomic<int>& m_ran;
  std::atomic<int>& m_deleted;
};

TEST(Thread, AutoDeleteThreadsDeleteThemselves) {
  std::atomic<int> ran{0}, deleted{0};
  for (int i = 0; i < 20; ++i) {
    auto* t = new SelfDeleting(ran, deleted);
    t->setAutoDelete(true);
    ASSERT_TRUE(t->start());
  }
  while (deleted < 20) std::this_thread::yield();
  EXPECT_EQ(ran, 20);
}

TEST(Locks, SimpleLockExcludesAndTimesOut) {
  CCthSimpleLock lock;
  ASSERT_TRUE(lock.lock(-1));
  std::thread other([&] {
    EXPECT_EQ(lock.lock(0), 0);
    EXPECT_EQ(lock.lock(20), 0);
    EXPECT_EQ(lock.unlock(), 0);  // not the holder
  });
  other.join();
  EXPECT_TRUE(lock.unlock());
  std::thread later([&] {
    EXPECT_TRUE(lock.lock(1000));
    EXPECT_TRUE(lock.unlock());
  });
  later.join();
}

TEST(Locks, RecursiveLockCountsItsHolder) {
  CCthRecursiveLock lock;
  ASSERT_TRUE(lock.lock(-1));
  ASSERT_TRUE(lock.lock(-1));
  EXPECT_EQ(lock.heldCount(), 2);
  std::thread other([&] { EXPECT_EQ(lock.lock(0), 0); });
  other.join();
  EXPECT_TRUE(lock.unlock());
  std::thread stillHeld([&] { EXPECT_EQ(lock.lock(0), 0); });
  stillHeld.join();
  EXPECT_TRUE(lock.unlock());
  EXPECT_EQ(lock.unlock(), 0);  // no longer held
  std::thread free([&] {
    EXPECT_TRUE(lock.lock(0));
    EXPECT_TRUE(lock.unlock());
  });
  free.join();
}

TEST(Locks, AutoResetEventWakesOneWait) {
  CCthEvent event(true);
  EXPECT_EQ(event.wait(0), 0);
  event.set();
  EXPECT_EQ(event.wait(0), 1);
  EXPECT_EQ(event.wait(0), 0);  // taken
  std::thread setter([&] { event.set(); });
  EXPECT_EQ(event.wait(-1), 1);
  setter.join();
}

}  // namespace
