/*
 * Checks what DesktopSystemshare leaves behind when the game shares a post, opens another app or
 * asks for the up time, and how DesktopLocalNotifications keeps its schedule. Each post is written
 * twice, as a numbered file in the outbox folder and as a record in the event log. The clock is
 * virtual, so times can be compared exactly.
 */
#include "platform/systemshare.h"

#include <gtest/gtest.h>

#include "engine/core/EventLog.h"
#include "engine/core/Log.h"
#include "game/TestKit.h"
#include "platform/localNotifications.h"

namespace tarvok::platform {
namespace {

using nlohmann::json;

struct Share : ::testing::Test {
  game::testkit::Files files;
  engine::VirtualClock clock{game::testkit::kWallStart, 7200000};
  engine::EventLog log;
  std::vector<std::string> opened;
  // Built last, because it takes the files, the clock and the log declared above.
  DesktopSystemshare share{
      files.storage, clock, log, false, {"twitter", "whatsapp"}, [this](const std::string& a) {
        opened.push_back(a);
      }};
};

TEST_F(Share, PostsGoToTheOutboxAndTheEventLog) {
  files.writeRaw("sharefile.png", "PNGDATA");
  const std::string picture = files.docPath("sharefile.png").string();
  share.share("twitter", "نص المنشور", picture);
  json events = log.take();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["kind"], "share");
  EXPECT_EQ(events[0]["network"], "twitter");
  EXPECT_EQ(events[0]["text"], "نص المنشور");
  EXPECT_EQ(events[0]["picture"], picture);
  // The picture is copied under the number of its post, 0001.png beside 0001.json. The panel text
  // below takes the next number, so both kinds of post share one count.
  EXPECT_EQ(files.readRaw("outbox/0001.png"), "PNGDATA");
  EXPECT_EQ(files.readJson("outbox/0001.json")["text"], "نص المنشور");
  share.systemSharePanel("panel text");
  events = log.take();
  EXPECT_EQ(events[0], (json{{"kind", "sharePanel"}, {"text", "panel text"}}));
  EXPECT_TRUE(files.exists("outbox/0002.json"));
}

TEST_F(Share, AMissingPictureStillPostsTheText) {
  engine::LogCapture quiet;
  share.share("whatsapp", "hello", files.docPath("none.png").string());
  EXPECT_EQ(log.take()[0]["text"], "hello");
}

// The count goes by the files already in the outbox, not by the object: with 0001.json present, a
// new instance writes 0002.json and overwrites nothing.
TEST_F(Share, OutboxNumberingGoesOnAfterEarlierRuns) {
  files.writeRaw("outbox/0001.json", "{}");
  DesktopSystemshare again(files.storage, clock, log, false);
  again.systemSharePanel("x");
  EXPECT_TRUE(files.exists("outbox/0002.json"));
}

TEST_F(Share, InstalledAppsOpeningAndUpTime) {
  EXPECT_TRUE(share.isServiceInstalled("twitter"));
  EXPECT_FALSE(share.isServiceInstalled("instagram"));
  EXPECT_FALSE(share.isServiceInstalled("facebook"));  // its callers decide about it
  share.setInstalled({"instagram"});
  EXPECT_TRUE(share.isServiceInstalled("instagram"));
  share.openApp("instagram://user?username=x");
  EXPECT_EQ(opened, (std::vector<std::string>{"instagram://user?username=x"}));
  // The unit depends on the platform flag: the same 7200000 ms are returned as milliseconds here
  // and as 7200 seconds on iOS.
  EXPECT_DOUBLE_EQ(share.getUpTime(), 7200000);
  DesktopSystemshare ios(files.storage, clock, log, true);
  EXPECT_DOUBLE_EQ(ios.getUpTime(), 7200);
  // This instance was given no function for opening addresses, so the address goes to the event
  // log instead.
  ios.openApp("https://example.invalid/");
  EXPECT_EQ(log.take()[0], (json{{"kind", "openURL"}, {"address", "https://example.invalid/"}}));
}

TEST(LocalNotifications, KeepsTheScheduleAndReportsIt) {
  engine::VirtualClock clock{game::testkit::kWallStart, 0};
  engine::EventLog log;
  DesktopLocalNotifications n(clock, log);
  n.schedule(60, {"alert", 10, "noti.mp3"});
  ASSERT_EQ(n.pending().size(), 1u);
  // The delay is given in seconds and the due time kept in wall-clock milliseconds: 60 s adds
  // 60000.
  EXPECT_EQ(n.pending()[0].dueWallMs, game::testkit::kWallStart + 60000);
  n.cancelAll();
  EXPECT_TRUE(n.pending().empty());
  json events = log.take();
  EXPECT_EQ(events[0], (json{{"kind", "notificationScheduled"},
                             {"seconds", 60.0},
                             {"alert", "alert"},
                             {"badge", 10},
                             {"sound", "noti.mp3"}}));
  EXPECT_EQ(events[1], (json{{"kind", "notificationsCancelled"}}));
}

}  // namespace
}  // namespace tarvok::platform
