/*
 * Checks one-shot, repeating, paused and owned timers against a clock moved by hand. Advancing the
 * clock runs nothing by itself; fire then runs what has come due, so a callback sees the time of
 * the frame and not its exact due time. Most expected times are therefore multiples of 33. The
 * last test covers the clock alone.
 */
#include "engine/core/Timers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Clock.h"

namespace tarvok::engine {
namespace {

using ::testing::ElementsAre;
using Fired = std::vector<std::pair<std::string, int64_t>>;

// Loop time moving in 33 ms frames, timers fired after each move.
struct TimerClock : ::testing::Test {
  // Wall time, then boot time; loop time starts at 0 whatever these are. The clock stands before
  // the timers because they are built from it.
  VirtualClock clock{1'700'000'000'000, 1000};
  Timers timers{clock};
  Fired fired;

  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      clock.advance(33);
      timers.fire(clock.loopMs());
    }
  }
  std::function<void()> note(std::string what) {
    // The label is copied into the callback, while the time is read when the callback runs.
    return [this, what] { fired.emplace_back(what, clock.loopMs()); };
  }
};

TEST_F(TimerClock, DueTimersFireInOrderOfDueTimeThenCreation) {
  timers.after(60, note("60"));
  timers.after(40, note("40"));
  timers.after(50, note("50 first"));
  timers.after(50, note("50 second"));
  timers.after(10, note("10"));
  // Only the 10 ms timer is due at 33. The other four all come due by 66 and share that frame,
  // which leaves their order to due time and then creation.
  frames(3);
  EXPECT_THAT(fired, ElementsAre(std::pair<std::string, int64_t>{"10", 33},
                                 std::pair<std::string, int64_t>{"40", 66},
                                 std::pair<std::string, int64_t>{"50 first", 66},
                                 std::pair<std::string, int64_t>{"50 second", 66},
                                 std::pair<std::string, int64_t>{"60", 66}));
}

TEST_F(TimerClock, RepeatingTimerCountsItsFiringsAndStopsAfterItsIterations) {
  std::vector<int> counts;
  timers.performWithDelay(
      100, [&](const TimerEvent& e) { counts.push_back(e.count); }, 3);
  // 660 ms would be room for six firings; the limit of 3 ends it, and the finished timer is
  // dropped.
  frames(20);
  EXPECT_THAT(counts, ElementsAre(1, 2, 3));
  EXPECT_EQ(timers.size(), 0u);
}

TEST_F(TimerClock, RepeatingTimerKeepsItsScheduleThroughLateSteps) {
  // Every 20 ms against 33 ms frames: due 20, 40, 60, 80, 100 fire at 33, 66, 66, 99, 132.
  std::vector<int64_t> at;
  timers.performWithDelay(
      20, [&](const TimerEvent&) { at.push_back(clock.loopMs()); }, 5);
  // Each due time follows from the last due time, not from the late firing. Counting from the
  // firing would give 33, 66, 99, 132, 165.
  frames(5);
  EXPECT_THAT(at, ElementsAre(33, 66, 66, 99, 132));
}

TEST_F(TimerClock, EndlessTimerRunsUntilCancelledFromItsOwnCallback) {
  int n = 0;
  // Declared first so that the callback can capture it; it is filled in before any frame fires.
  TimerHandle h;
  h = timers.performWithDelay(
      33,
      [&](const TimerEvent& e) {
        ++n;
        if (e.count == 4) {
          EXPECT_TRUE(timers.cancel(h));
        }
      },
      0);
  // Zero iterations means no limit, so without the cancel all ten frames would fire.
  frames(10);
  EXPECT_EQ(n, 4);
  EXPECT_FALSE(timers.isActive(h));
}

TEST_F(TimerClock, CallbackMayCancelATimerDueInTheSameStep) {
  // Created first but due second, so the timer due at 10 gets to cancel it within the same frame.
  TimerHandle later = timers.after(20, note("later"));
  timers.after(10, [&] {
    note("first")();
    timers.cancel(later);
  });
  frames(2);
  EXPECT_THAT(fired, ElementsAre(std::pair<std::string, int64_t>{"first", 33}));
}

TEST_F(TimerClock, TimerStartedInACallbackFiresAtTheEarliestInTheNextStep) {
  timers.after(10, [&] {
    note("outer")();
    // Already due at 33 with its zero delay, yet held back to 66, so timers that start timers
    // cannot trap a step.
    timers.after(0, note("inner"));
  });
  frames(2);
  EXPECT_THAT(fired, ElementsAre(std::pair<std::string, int64_t>{"outer", 33},
                                 std::pair<std::string, int64_t>{"inner", 66}));
}

TEST_F(TimerClock, PauseKeepsTheTimeLeft) {
  TimerHandle h = timers.after(100, note("t"));
  frames(2);  // 66: 34 ms left
  EXPECT_TRUE(timers.pause(h));
  EXPECT_FALSE(timers.pause(h));
  EXPECT_FALSE(timers.isActive(h));
  frames(30);
  EXPECT_TRUE(fired.empty());
  EXPECT_EQ(timers.nextDueMs(), std::nullopt) << "a paused timer is never next";
  EXPECT_TRUE(timers.resume(h));
  EXPECT_FALSE(timers.resume(h));
  // The 34 ms left at the pause (100 - 66) count from the moment of resuming. One frame of 33
  // leaves 1 ms, and the second fires it.
  EXPECT_EQ(timers.nextDueMs(), clock.loopMs() + 34);
  frames(1);
  EXPECT_TRUE(fired.empty());
  frames(1);
  EXPECT_EQ(fired.size(), 1u);
}

TEST_F(TimerClock, OwnedTimerEndsQuietlyWithItsOwner) {
  auto scope = std::make_unique<Scope>();
  timers.after(50, note("owned"), scope->owner());
  timers.after(50, note("free"));
  frames(1);
  scope.reset();
  // Both timers were due at 50; with the owner gone, this is the free one.
  EXPECT_EQ(timers.nextDueMs(), 50);
  frames(3);
  EXPECT_THAT(fired, ElementsAre(std::pair<std::string, int64_t>{"free", 66}));
  EXPECT_EQ(timers.size(), 0u);
}

TEST_F(TimerClock, ScopeResetEndsWhatItHeldButNotWhatCameAfter) {
  Scope scope;
  timers.after(50, note("before"), scope.owner());
  scope.reset();
  // The same scope can be used again after a reset, but the owner has to be asked for anew.
  timers.after(50, note("after"), scope.owner());
  frames(2);
  EXPECT_THAT(fired, ElementsAre(std::pair<std::string, int64_t>{"after", 66}));
}

TEST_F(TimerClock, UnknownHandlesAreRefused) {
  TimerHandle h = timers.after(10, note("t"));
  frames(1);
  // One that has already fired, an empty handle, and a number never handed out.
  for (TimerHandle x : {h, TimerHandle{}, TimerHandle{999}}) {
    EXPECT_FALSE(timers.cancel(x));
    EXPECT_FALSE(timers.pause(x));
    EXPECT_FALSE(timers.resume(x));
    EXPECT_FALSE(timers.isActive(x));
  }
}

TEST(Clock, VirtualClockMovesTheThreeTimesTogetherAndOnlyForward) {
  VirtualClock c(5000, 700, "Asia/Riyadh");
  c.advance(250);
  // A negative step is ignored, so wall time stays at 5000 + 250.
  c.advance(-100);
  EXPECT_EQ(c.wallMs(), 5250);
  EXPECT_EQ(c.bootMs(), 950);
  EXPECT_EQ(c.loopMs(), 250);
  c.setWallMs(1000);  // the player turns the device clock back
  c.setBootMs(0);     // and restarts the device
  c.advance(10);
  EXPECT_EQ(c.wallMs(), 1010);
  EXPECT_EQ(c.bootMs(), 10);
  EXPECT_EQ(c.loopMs(), 260) << "loop time never goes back";
  // Whole seconds: 1010 ms gives 1.
  EXPECT_EQ(c.wallSeconds(), 1);
  EXPECT_EQ(c.timeZone(), "Asia/Riyadh");
}

}  // namespace
}  // namespace tarvok::engine
