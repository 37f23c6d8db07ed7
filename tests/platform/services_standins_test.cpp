// The stand-ins of the push, analytics and crash-reporting services: what they report to the
// event log, and that the push service answers on the loop, never inside the call.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Clock.h"
#include "engine/core/EventLog.h"
#include "engine/core/Loop.h"
#include "platform/analytics.h"
#include "platform/pushNotifications.h"

namespace tarvok::platform {
namespace {

using nlohmann::json;

// The order of the members matters: the loop is built on the clock, and the push service on the
// loop and the log.
struct Push : ::testing::Test {
  engine::VirtualClock clock{1797933600000, 3600000};
  engine::Loop loop{clock};
  engine::EventLog log;
  DesktopPushNotifications push{loop, log};
  std::vector<PushMessage> heard;
  std::vector<std::optional<std::string>> tokens;

  void start() {
    push.start({"app", "sender"}, [this](const PushMessage& m) { heard.push_back(m); });
  }
  void registerDevice() {
    push.registerForNotifications(
        [this](const std::optional<std::string>& t) { tokens.push_back(t); });
  }
};

// Before start, deliver returns false and leaves the loop's inbox empty, so the early message is
// lost, not kept for later. Afterwards it returns true and queues the message, which reaches the
// handler when the inbox is drained.
TEST_F(Push, MessagesReachTheHandlerOnTheNextTurnAndOnlyOnceStarted) {
  EXPECT_FALSE(push.deliver({.text = "early", .custom = nullptr, .appInFront = true}));
  EXPECT_TRUE(loop.inboxEmpty());
  start();
  ASSERT_TRUE(push.deliver({.text = "hello", .custom = {{"type", "x"}}, .appInFront = false}));
  EXPECT_TRUE(heard.empty());  // not inside the call
  loop.drainInbox();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].text, "hello");
  EXPECT_EQ(heard[0].custom, (json{{"type", "x"}}));
  EXPECT_FALSE(heard[0].appInFront);
}

// The token and the registration may come in either order. setToken returns true only when it
// answers a waiting registration; a token set earlier is kept, and the registration that follows
// is answered with it.
TEST_F(Push, ARegistrationIsAnsweredOnceWithTheTokenWhenThereIsOne) {
  struct Case {
    const char* name;
    bool tokenFirst;
  };
  for (Case c :
       {Case{"token set before registering", true}, Case{"token set while waiting", false}}) {
    SCOPED_TRACE(c.name);
    DesktopPushNotifications p{loop, log};
    std::vector<std::optional<std::string>> got;
    auto reg = [&] {
      p.registerForNotifications([&](const std::optional<std::string>& t) { got.push_back(t); });
    };
    if (c.tokenFirst) {
      EXPECT_FALSE(p.setToken("device-token-0001"));  // nobody waits yet
      reg();
    } else {
      reg();
      EXPECT_FALSE(p.setToken(std::nullopt));  // no token: the registration keeps waiting
      loop.drainInbox();
      EXPECT_TRUE(got.empty());
      EXPECT_TRUE(p.setToken("device-token-0001"));
    }
    EXPECT_TRUE(got.empty());
    // The answer is queued but has not run, and registered() turns true only when it does.
    EXPECT_FALSE(p.registered());
    loop.drainInbox();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], "device-token-0001");
    EXPECT_TRUE(p.registered());
    p.setToken("device-token-0002");  // a new token answers nobody: the registration is done
    loop.drainInbox();
    EXPECT_EQ(got.size(), 1u);
  }
}

// The loop outlives the service. A message and a registration answer are both queued when the
// service is destroyed, and both handlers raise the same counter, so zero shows that neither ran.
TEST_F(Push, AnswersWaitingWhenTheServiceGoesAreDropped) {
  auto p = std::make_unique<DesktopPushNotifications>(loop, log);
  int calls = 0;
  p->start({}, [&](const PushMessage&) { ++calls; });
  p->registerForNotifications([&](const std::optional<std::string>&) { ++calls; });
  p->setToken("device-token-0001");
  p->deliver({});
  p.reset();
  loop.drainInbox();
  EXPECT_EQ(calls, 0);
}

// The start and registration records hold nothing but their kind, and setting the token adds no
// record at all, so the five calls leave four records.
TEST_F(Push, EveryCallIsReportedWithoutTheIdentifiersOrTheToken) {
  start();
  registerDevice();
  push.setInAppMessagesShown(true);
  push.setTag("userProgress", "10");
  push.setToken("secret-device-token");
  loop.drainInbox();
  json events = log.take();
  EXPECT_EQ(events, (json{{{"kind", "pushStarted"}},
                          {{"kind", "pushRegister"}},
                          {{"kind", "pushInAppMessages"}, {"shown", true}},
                          {{"kind", "pushTag"}, {"key", "userProgress"}, {"value", "10"}}}));
  EXPECT_EQ(push.tags(), (json{{"userProgress", "10"}}));
  // Looks through the whole text of the records, so the token would be found under whatever key it
  // had been written.
  EXPECT_EQ(events.dump().find("secret"), std::string::npos);
}

// The parameters sit beside the record's own fields. Those named kind and event are dropped, so
// the record stays "analytics" with "custom_event", and the rest keep their JSON types: num
// remains the number 3.
TEST(AnalyticsStandIn, EventsCarryTheirParametersButCannotChangeTheirKind) {
  engine::EventLog log;
  DesktopAnalytics a{log};
  a.initialize();
  a.logEvent("custom_event", {{"category", "prog"},
                              {"action", "solved"},
                              {"kind", "exit"},
                              {"event", "other"},
                              {"num", 3}});
  EXPECT_EQ(log.take(), (json{{{"kind", "analyticsStarted"}},
                              {{"kind", "analytics"},
                               {"event", "custom_event"},
                               {"category", "prog"},
                               {"action", "solved"},
                               {"num", 3}}}));
  EXPECT_EQ(a.initializations(), 1);
}

// The start options are recorded as an array in the order given. lines() counts the breadcrumbs
// alone, so it holds two entries against three in the log.
TEST(CrashStandIn, StartAndBreadcrumbsAreReportedInOrder) {
  engine::EventLog log;
  DesktopCrashReporting c{log};
  c.start({true, false});
  c.breadcrumb("app event applicationStart");
  c.breadcrumb("show BACK");
  EXPECT_EQ(log.take(), (json{{{"kind", "crashReportingStarted"}, {"flags", {true, false}}},
                              {{"kind", "crashLog"}, {"line", "app event applicationStart"}},
                              {{"kind", "crashLog"}, {"line", "show BACK"}}}));
  EXPECT_EQ(c.lines().size(), 2u);
}

}  // namespace
}  // namespace tarvok::platform
