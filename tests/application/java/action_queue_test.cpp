// The Java threads' action queue: actions from eight posters run once each in
// each poster's order; a waiting post to a queue nobody serves is refused at
// once; actions queued before the stop still run; the serving thread's own
// waiting post runs at once; the block grows at its edge.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "application/java/action_queue.h"

namespace {

using namespace std::chrono_literals;

// Notes its poster and number when it runs. The log and its lock are held by reference, so both
// must outlive the run.
class Recorded : public CThreadAction {
 public:
  // The second flag is the reverse of the first: a waiting action stays its poster's to delete,
  // any other passes to the queue once the post is taken.
  Recorded(std::vector<std::pair<int, int>>& log, std::mutex& lock, int poster, int number, bool wait)
      : CThreadAction(wait, !wait), m_log(log), m_lock(lock), m_poster(poster), m_number(number) {}
  long doAction() override {
    std::lock_guard<std::mutex> g(m_lock);
    m_log.emplace_back(m_poster, m_number);
    return 1;
  }

 private:
  std::vector<std::pair<int, int>>& m_log;
  std::mutex& m_lock;
  int m_poster, m_number;
};

class Lambda : public CThreadAction {
 public:
  Lambda(std::function<void()> f, bool wait) : CThreadAction(wait, !wait), m_f(std::move(f)) {}
  long doAction() override {
    m_f();
    return 1;
  }

 private:
  std::function<void()> m_f;
};

// A served queue: a thread serves it until the test stops it.
struct Server {
  // Members are built in this order and the thread starts at once, so the queue and the flag it
  // uses must be declared before it.
  CJavaActionQueue queue;
  std::atomic<bool> stop{false};
  std::thread thread{[this] { queue.serve(stop); }};
  ~Server() { finish(); }
  void finish() {
    // The flag goes up before the wake, so the woken loop finds it set. A second call, as from the
    // destructor after a test called finish itself, finds nothing left to join.
    stop = true;
    queue.wake();
    if (thread.joinable()) thread.join();
  }
};

TEST(JavaActionQueue, EightPostersEachSeeTheirActionsRunOnceAndInOrder) {
  Server server;
  std::vector<std::pair<int, int>> log;
  std::mutex lock;
  constexpr int kPerPoster = 300;
  std::vector<std::thread> posters;
  for (int p = 0; p < 8; ++p) {
    posters.emplace_back([&, p] {
      for (int n = 0; n < kPerPoster; ++n) {
        // Every tenth waits for its run; the others are the queue's.
        const bool wait = n % 10 == 0;
        auto* action = new Recorded(log, lock, p, n, wait);
        ASSERT_EQ(server.queue.post(action), 1);
        if (wait) delete action;
      }
    });
  }
  for (auto& t : posters) t.join();
  // The posters are joined first, so no post can meet the stop. With the serving thread gone too,
  // the log is read without its lock.
  server.finish();
  ASSERT_EQ(log.size(), 8u * kPerPoster);
  std::vector<int> next(8, 0);
  for (const auto& [poster, number] : log) {
    EXPECT_EQ(number, next[poster]) << "poster " << poster;
    // Taken from the number seen, so one gap gives one failure: after 0, 1, 3 only the 3 is wrong
    // and 4 is expected next.
    next[poster] = number + 1;
  }
}

TEST(JavaActionQueue, AWaitingPostToAQueueNobodyServesIsRefusedAtOnce) {
  CJavaActionQueue queue;
  bool ran = false;
  auto* queued = new Lambda([&] { ran = true; }, false);
  ASSERT_EQ(queue.post(queued), 1) << "before the server came up a post is kept";
  queue.end(false);  // the server never came
  EXPECT_FALSE(ran) << "work for a VM that never started is not done";
  // On the stack, as a waiting action stays its poster's. post must return 0 here, since no thread
  // would ever end the wait.
  Lambda waiting([&] { ran = true; }, true);
  EXPECT_EQ(queue.post(&waiting), 0);
  EXPECT_FALSE(ran);
  auto* refused = new Lambda([&] { ran = true; }, false);
  EXPECT_EQ(queue.post(refused), 0);
  delete refused;  // a refused action stays its poster's
}

TEST(JavaActionQueue, AfterTheStopQueuedActionsStillRunAndThenPostsAreRefused) {
  Server server;
  std::mutex gateLock;
  std::condition_variable gate;
  bool open = false, inside = false;
  // Holds the serving thread inside this first action, so the 50 posts below are still queued when
  // the stop is set.
  server.queue.post(new Lambda(
      [&] {
        std::unique_lock<std::mutex> g(gateLock);
        inside = true;
        gate.notify_all();
        gate.wait(g, [&] { return open; });
      },
      false));
  {
    std::unique_lock<std::mutex> g(gateLock);
    ASSERT_TRUE(gate.wait_for(g, 30s, [&] { return inside; }));
  }
  std::vector<std::pair<int, int>> log;
  std::mutex lock;
  for (int n = 0; n < 50; ++n) ASSERT_EQ(server.queue.post(new Recorded(log, lock, 0, n, false)), 1);
  server.stop = true;
  {
    // Set under the lock, or the change could fall between the waiter's check and its sleep and
    // the notification be lost.
    std::lock_guard<std::mutex> g(gateLock);
    open = true;
  }
  gate.notify_all();
  server.finish();
  ASSERT_EQ(log.size(), 50u);
  for (int n = 0; n < 50; ++n) EXPECT_EQ(log[n].second, n);
  Lambda late([] {}, true);
  EXPECT_EQ(server.queue.post(&late), 0) << "the loop ended: refused at once, not a wait for ever";
}

TEST(JavaActionQueue, AWaitingPostFromTheServingThreadRunsAtOnce) {
  Server server;
  std::vector<int> order;
  Lambda outer(
      [&] {
        // Queued in the ordinary way, this would wait for the very thread that posts it. The 1
        // before the 2 shows that post ran it in place.
        Lambda inner([&] { order.push_back(1); }, true);
        EXPECT_EQ(server.queue.post(&inner), 1);
        order.push_back(2);
      },
      true);
  ASSERT_EQ(server.queue.post(&outer), 1);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(JavaActionQueue, TheBlockDoublesPastItsFirst128Entries) {
  CJavaActionQueue queue;
  std::vector<std::pair<int, int>> log;
  std::mutex lock;
  EXPECT_EQ(queue.capacity(), 0u);
  for (int n = 0; n < 128; ++n) ASSERT_EQ(queue.post(new Recorded(log, lock, 0, n, false)), 1);
  EXPECT_EQ(queue.capacity(), 128u) << "128 fit the first block";
  ASSERT_EQ(queue.post(new Recorded(log, lock, 0, 128, false)), 1);
  EXPECT_EQ(queue.capacity(), 258u) << "the 129th grows it to 2 x (128 + 1)";
  EXPECT_EQ(queue.count(), 129u);
  // Unlike end(false), this runs what is still queued, as the 129 log entries show.
  queue.end(true);
  EXPECT_EQ(log.size(), 129u);
}

}  // namespace
