/*
 * Checks the loop's inbox, its wakeup hook, its count of background work and its timers. Tasks
 * posted from any thread wait until the test calls drainInbox, which runs them on the calling
 * thread and returns how many ran. Time stands still until the virtual clock is advanced by hand.
 */
#include "engine/core/Loop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace tarvok::engine {
namespace {

using ::testing::ElementsAre;

TEST(Loop, PostedTasksRunOnlyWhenTheInboxIsDrainedInOrder) {
  VirtualClock clock(0, 0);
  Loop loop(clock);
  std::vector<int> ran;
  loop.post([&] { ran.push_back(1); });
  loop.post([&] { ran.push_back(2); });
  EXPECT_TRUE(ran.empty()) << "never inside the call that posted";
  EXPECT_FALSE(loop.inboxEmpty());
  EXPECT_EQ(loop.drainInbox(), 2u);
  EXPECT_THAT(ran, ElementsAre(1, 2));
  EXPECT_TRUE(loop.inboxEmpty());
}

TEST(Loop, TaskPostedWhileDrainingWaitsForTheNextTurn) {
  VirtualClock clock(0, 0);
  Loop loop(clock);
  std::vector<int> ran;
  loop.post([&] {
    ran.push_back(1);
    loop.post([&] { ran.push_back(2); });
  });
  // Runs only the first task, so a task that keeps posting itself cannot hold up a drain for ever.
  loop.drainInbox();
  EXPECT_THAT(ran, ElementsAre(1));
  loop.drainInbox();
  EXPECT_THAT(ran, ElementsAre(1, 2));
}

TEST(Loop, PostsFromManyThreadsAllArriveOnTheLoopThread) {
  VirtualClock clock(0, 0);
  Loop loop(clock);
  // Atomic because the workers post in parallel. The plain ran and allOnLoop are touched only by
  // tasks, which run in the drain after the join.
  std::atomic<int> wakes{0};
  loop.setWakeup([&] { ++wakes; });
  const auto loopThread = std::this_thread::get_id();
  int ran = 0;
  bool allOnLoop = true;
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t) {
    workers.emplace_back([&] {
      loop.beginBackgroundWork();
      for (int i = 0; i < 250; ++i) {
        loop.post([&] {
          ++ran;
          allOnLoop = allOnLoop && std::this_thread::get_id() == loopThread;
        });
      }
      loop.endBackgroundWork();
    });
  }
  for (auto& w : workers) w.join();
  EXPECT_EQ(loop.backgroundWork(), 0);
  loop.drainInbox();
  EXPECT_EQ(ran, 1000);
  EXPECT_TRUE(allOnLoop);
  // One wakeup for each post, 4 * 250, not one for each batch.
  EXPECT_EQ(wakes.load(), 1000);
}

TEST(Loop, TimersReadTheLoopClock) {
  VirtualClock clock(0, 0);
  Loop loop(clock);
  int fired = 0;
  loop.timers().after(100, [&] { ++fired; });
  // One millisecond short of the delay.
  clock.advance(99);
  loop.timers().fire(clock.loopMs());
  EXPECT_EQ(fired, 0);
  clock.advance(1);
  loop.timers().fire(clock.loopMs());
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(&loop.clock(), &clock);
}

}  // namespace
}  // namespace tarvok::engine
