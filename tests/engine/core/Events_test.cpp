/*
 * Checks an event bus that picks listeners by the type of the event. Subscribing returns a
 * Subscription that holds the listener in place, and dispatch calls the listeners of that type
 * before it returns. Each test records calls in a local list or counter, then changes something
 * around or inside a dispatch: a subscription dies, moves or resets, a listener subscribes or
 * dispatches, or the bus goes first. The returned Subscription has to be kept in a variable, or
 * its listener is gone at once.
 */
#include "engine/core/Events.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tarvok::engine {
namespace {

using ::testing::ElementsAre;

struct CoinsChanged {
  int change = 0;
};
struct Tick {
  int remain = 0;
};

TEST(EventBus, EachListenerHearsOnlyItsOwnTypeInOrderOfSubscription) {
  EventBus bus;
  std::vector<std::string> heard;
  auto s1 = bus.subscribe<CoinsChanged>(
      [&](const CoinsChanged& e) { heard.push_back("first " + std::to_string(e.change)); });
  auto s2 = bus.subscribe<CoinsChanged>(
      [&](const CoinsChanged& e) { heard.push_back("second " + std::to_string(e.change)); });
  auto s3 = bus.subscribe<Tick>([&](const Tick&) { heard.push_back("tick"); });
  bus.dispatch(CoinsChanged{5});
  EXPECT_THAT(heard, ElementsAre("first 5", "second 5"));
  // Counted per type, so the Tick listener is not among the two.
  EXPECT_EQ(bus.listeners(typeid(CoinsChanged)), 2u);
}

TEST(EventBus, ListenerIsGoneWhenItsSubscriptionDies) {
  EventBus bus;
  int n = 0;
  {
    auto s = bus.subscribe<Tick>([&](const Tick&) { ++n; });
    bus.dispatch(Tick{});
    EXPECT_TRUE(s.active());
  }
  bus.dispatch(Tick{});
  EXPECT_EQ(n, 1);
  EXPECT_EQ(bus.listeners(typeid(Tick)), 0u);
}

TEST(EventBus, MovedSubscriptionKeepsTheListenerAndTheOldOneIsEmpty) {
  EventBus bus;
  int n = 0;
  // Declared outside the block so that the listener can outlive s.
  Subscription kept;
  {
    auto s = bus.subscribe<Tick>([&](const Tick&) { ++n; });
    kept = std::move(s);
    EXPECT_FALSE(s.active());  // NOLINT(bugprone-use-after-move): moved-from is empty
  }
  bus.dispatch(Tick{});
  EXPECT_EQ(n, 1);
  Subscription other = bus.subscribe<Tick>([&](const Tick&) { n += 10; });
  kept = std::move(other);  // the first listener goes, the second stays
  bus.dispatch(Tick{});
  // 1 from the first dispatch and 10 from the second; 12 would mean the replaced listener was
  // still called.
  EXPECT_EQ(n, 11);
}

TEST(EventBus, ListenerMayUnsubscribeItselfAndOthersDuringADispatch) {
  EventBus bus;
  std::vector<std::string> heard;
  // Declared ahead of the listeners, which capture them by reference.
  Subscription a, b, c;
  a = bus.subscribe<Tick>([&](const Tick&) {
    heard.push_back("a");
    a.reset();
    // Reads a capture after the listener has dropped its own subscription, so the bus must keep a
    // running listener alive until it returns.
    b.reset();
  });
  b = bus.subscribe<Tick>([&](const Tick&) { heard.push_back("b"); });
  c = bus.subscribe<Tick>([&](const Tick&) { heard.push_back("c"); });
  bus.dispatch(Tick{});
  bus.dispatch(Tick{});
  // b was still waiting its turn in the first dispatch, yet it is skipped; c is not lost by the
  // removals before it.
  EXPECT_THAT(heard, ElementsAre("a", "c", "c"));
}

TEST(EventBus, ListenerAddedDuringADispatchHearsFromTheNextOne) {
  EventBus bus;
  std::vector<std::string> heard;
  std::optional<Subscription> late;
  auto s = bus.subscribe<Tick>([&](const Tick& e) {
    heard.push_back("early " + std::to_string(e.remain));
    // Subscribes once only. Doing it again on Tick 2 would replace the late listener before its
    // turn came.
    if (!late)
      late = bus.subscribe<Tick>(
          [&](const Tick& x) { heard.push_back("late " + std::to_string(x.remain)); });
  });
  bus.dispatch(Tick{1});
  bus.dispatch(Tick{2});
  EXPECT_THAT(heard, ElementsAre("early 1", "early 2", "late 2"));
}

TEST(EventBus, ListenerMayDispatchAnotherEvent) {
  EventBus bus;
  std::vector<std::string> heard;
  auto s1 = bus.subscribe<CoinsChanged>([&](const CoinsChanged&) {
    heard.push_back("coins");
    bus.dispatch(Tick{3});
  });
  auto s2 = bus.subscribe<Tick>([&](const Tick&) { heard.push_back("tick"); });
  bus.dispatch(CoinsChanged{});
  EXPECT_THAT(heard, ElementsAre("coins", "tick"));
}

TEST(EventBus, SubscriptionOutlivingTheBusIsHarmless) {
  Subscription s;
  {
    EventBus bus;
    s = bus.subscribe<Tick>([](const Tick&) {});
    EXPECT_TRUE(s.active());
  }
  EXPECT_FALSE(s.active());
  // The bus is already destroyed, so this reset must not reach back into it.
  s.reset();
}

}  // namespace
}  // namespace tarvok::engine
