#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "game/TestKit.h"
#include "game/persistence/app_settings.h"
#include "game/time/CivilTime.h"
#include "game/time/NetworkClock.h"
#include "game/time/TimeZone.h"
#include "game/time/upTime.h"

namespace tarvok::game {
namespace {

using testkit::FakeHttp;

TEST(CivilTime, HttpDates) {
  EXPECT_EQ(civil::parseHttpDate("Sun, 06 Nov 1994 08:49:37 GMT"), 784111777);
  EXPECT_EQ(civil::parseHttpDate("Tue, 22 Dec 2026 10:00:00 GMT"), testkit::kWallStart / 1000);
  EXPECT_EQ(civil::parseHttpDate("  Thu, 29 Feb 2024 00:00:00 GMT\r"), 1709164800);
  const char* bad[] = {"", "yesterday", "Sun, 06 Nov 1994 08:49 GMT", "Sun, 31 Nov 1994 08:49:37 GMT",
                       "Sun, 06 Nov 1994 25:00:00 GMT", "Sun, 06 Nkv 1994 08:49:37 GMT",
                       "Sun, 06 Nov 1994 08:49:37 PST", "Thu, 29 Feb 2023 00:00:00 GMT",
                       "Sun, 06 Nov 1994 08:49:37 GMT extra"};
  for (const char* b : bad) EXPECT_FALSE(civil::parseHttpDate(b)) << b;
}

TEST(CivilTime, MarksAndDays) {
  auto t = civil::make(2019, 3, 7, 18, 5, 9.75);
  EXPECT_EQ(civil::formatDateTimeMark(t), "2019-03-07-18:05:09");
  EXPECT_EQ(civil::formatDate(t), "2019-03-07");
  auto back = civil::parseDateTimeMark("2019-03-07-18:05:09");
  ASSERT_TRUE(back);
  EXPECT_DOUBLE_EQ(back->seconds, civil::make(2019, 3, 7, 18, 5, 9).seconds);
  EXPECT_FALSE(civil::parseDateTimeMark("2019-03-07 18:05:09"));
  EXPECT_FALSE(civil::parseDateTimeMark("2019-02-30-18:05:09"));
  EXPECT_EQ(civil::dayOfYear(civil::make(2026, 1, 1)), 1);
  EXPECT_EQ(civil::dayOfYear(civil::make(2026, 12, 31, 23, 59, 59)), 365);
  EXPECT_EQ(civil::dayOfYear(civil::make(2024, 12, 31)), 366);
  EXPECT_EQ(civil::formatDate(civil::make(1969, 12, 31, 23)), "1969-12-31");
}

struct ClockFixture : ::testing::Test {
  testkit::Time time;
  engine::EventBus bus;
  FakeHttp http;
  testkit::ClockSystemshare native{time.clock, false};
  std::vector<CivilDateTime> synced;
  engine::Subscription sub =
      bus.subscribe<OnClockSynced>([this](const OnClockSynced& e) { synced.push_back(e.time); });
  // Riyadh: three hours ahead of UTC all year.
  NetworkClock clock{http, native, bus, [](int64_t) { return 3 * 3600; }, false,
                     "http://127.0.0.1:9/time"};
};

TEST_F(ClockFixture, NothingBeforeSynchronisation) {
  EXPECT_FALSE(clock.isSynced());
  EXPECT_FALSE(clock.localTime());
  EXPECT_FALSE(clock.UTCTime());
  EXPECT_FALSE(clock.todayDate());
}

TEST_F(ClockFixture, SyncsFromTheDateHeaderIntoLocalTime) {
  clock.sync();
  EXPECT_TRUE(clock.isSyncing());
  clock.sync();  // one request outstanding at most
  ASSERT_EQ(http.pending.size(), 1u);
  EXPECT_EQ(http.pending[0].request.url, "http://127.0.0.1:9/time");
  EXPECT_EQ(http.pending[0].request.method, "GET");
  http.answer(FakeHttp::withDate("Tue, 22 Dec 2026 20:59:00 GMT", 404));  // status is not looked at
  EXPECT_TRUE(clock.isSynced());
  EXPECT_FALSE(clock.isSyncing());
  ASSERT_EQ(synced.size(), 1u);
  EXPECT_EQ(civil::formatDateTimeMark(synced[0]), "2026-12-22-23:59:00");
  EXPECT_EQ(civil::formatDateTimeMark(*clock.UTCTime()), "2026-12-22-20:59:00");
  time.advance(90000);
  EXPECT_EQ(civil::formatDateTimeMark(*clock.localTime()), "2026-12-23-00:00:30");
  EXPECT_EQ(clock.todayDate(), "2026-12-23");
}

TEST_F(ClockFixture, TheDeviceClockDoesNotMoveIt) {
  clock.sync();
  http.answer(FakeHttp::withDate("Tue, 22 Dec 2026 10:00:00 GMT"));
  time.clock.setWallMs(testkit::kWallStart + 86400000);
  EXPECT_EQ(clock.todayDate(), "2026-12-22");
}

TEST_F(ClockFixture, SyncedOncePerRun) {
  clock.sync();
  http.answer(FakeHttp::withDate("Tue, 22 Dec 2026 10:00:00 GMT"));
  clock.sync();
  clock.sync();
  EXPECT_TRUE(http.pending.empty());
  EXPECT_EQ(synced.size(), 1u);
}

TEST_F(ClockFixture, MissingOrBadDateOrNetworkFailureLeavesItUnsynced) {
  struct Case {
    const char* what;
    engine::HttpResponse response;
    const char* line;
  };
  const Case cases[] = {
      {"no header", FakeHttp::withDate(std::nullopt), "dateString is NIL !!!"},
      {"not a date", FakeHttp::withDate("soon"), "dateString is not a date"},
      {"refused", FakeHttp::failure(), "NetworkClock: Sync Network error!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    engine::LogCapture log;
    clock.sync();
    http.answer(c.response);
    EXPECT_FALSE(clock.isSynced());
    EXPECT_FALSE(clock.isSyncing());
    EXPECT_NE(log.text().find(c.line), std::string::npos) << log.text();
    EXPECT_FALSE(clock.todayDate());
  }
  EXPECT_TRUE(synced.empty());
  clock.sync();  // tried again at the next call
  EXPECT_EQ(http.pending.size(), 1u);
}

TEST_F(ClockFixture, AnAnswerAfterTheClockIsGoneIsDropped) {
  auto other = std::make_unique<NetworkClock>(http, native, bus, nullptr, false, "http://127.0.0.1:9/");
  other->sync();
  other.reset();
  http.answer(FakeHttp::withDate("Tue, 22 Dec 2026 10:00:00 GMT"));
  EXPECT_TRUE(synced.empty());
}

TEST_F(ClockFixture, NoTimeSourceSendsNothing) {
  engine::LogCapture quiet;
  NetworkClock off(http, native, bus, nullptr, false, std::nullopt);
  off.sync();
  EXPECT_TRUE(http.pending.empty());
  EXPECT_FALSE(off.isSynced());
}

TEST_F(ClockFixture, IosReadsTimeSinceBootInSeconds) {
  testkit::ClockSystemshare ios(time.clock, true);
  NetworkClock c(http, ios, bus, nullptr, true, "http://127.0.0.1:9/");
  c.sync();
  http.answer(FakeHttp::withDate("Tue, 22 Dec 2026 10:00:00 GMT"));
  time.advance(2500);
  EXPECT_DOUBLE_EQ(c.localTime()->seconds - civil::make(2026, 12, 22, 10).seconds, 2.5);
}

struct UpTimeFixture : ::testing::Test {
  testkit::Files files;
  engine::VirtualClock clock{testkit::kWallStart, 100000};
  AppSettings settings{files.io};
  testkit::ClockSystemshare iosNative{clock, true};
  UpTime ios{settings, iosNative, true};
};

TEST_F(UpTimeFixture, FreshInstallationReadsTheDeviceWithTheOffset) {
  EXPECT_DOUBLE_EQ(ios.getCurrentUpTime(), (100 + 240) * 1000.0);
  EXPECT_DOUBLE_EQ(ios.getTime(), 340);
  testkit::ClockSystemshare androidNative(clock, false);
  UpTime android(settings, androidNative, false);
  EXPECT_DOUBLE_EQ(android.getCurrentUpTime(), 100240);
}

TEST_F(UpTimeFixture, RegisterKeepsTheValueAndTimeGoesOnAcrossRuns) {
  settings.set(AppSettings::totalUpTime, 5000);
  settings.set(AppSettings::sessionUpTime, 340000);
  EXPECT_DOUBLE_EQ(ios.getTime(), 5000);
  ios.register_();
  EXPECT_DOUBLE_EQ(ios.getTime(), 5000);
  clock.advance(600000);
  UpTime next{settings, iosNative, true};
  next.sync();  // same boot: nothing to carry
  EXPECT_DOUBLE_EQ(next.getTime(), 5600);
}

TEST_F(UpTimeFixture, ADeviceRestartIsCarriedOver) {
  clock.advance(500000);
  settings.set(AppSettings::totalUpTime, 5000);
  settings.set(AppSettings::sessionUpTime, ios.getCurrentUpTime());
  clock.setBootMs(100000);  // restarted, up 100 s
  ios.sync();
  EXPECT_DOUBLE_EQ(ios.getTime(), 5340);
  EXPECT_DOUBLE_EQ(settings.getNumber(AppSettings::sessionUpTime), 340000);
}

TEST_F(UpTimeFixture, TheWallClockChangesNothing) {
  double before = ios.getTime();
  clock.setWallMs(testkit::kWallStart + 86400000);
  EXPECT_DOUBLE_EQ(ios.getTime(), before);
}

}  // namespace
}  // namespace tarvok::game

namespace tarvok::game {
namespace {

TEST(TimeZone, OffsetsFromTheSystemZoneFiles) {
  engine::LogCapture quiet;
  const int64_t summer = civil::parseHttpDate("Wed, 01 Jul 2026 12:00:00 GMT").value();
  const int64_t winter = civil::parseHttpDate("Tue, 22 Dec 2026 12:00:00 GMT").value();
  TimeZone riyadh = TimeZone::load("Asia/Riyadh");
  if (!riyadh.valid() || riyadh.offsetAt(winter) == 0) GTEST_SKIP() << "no zone files here";
  EXPECT_EQ(riyadh.offsetAt(winter), 3 * 3600);
  TimeZone berlin = TimeZone::load("Europe/Berlin");
  EXPECT_EQ(berlin.offsetAt(winter), 3600);
  EXPECT_EQ(berlin.offsetAt(summer), 7200);
  EXPECT_EQ(TimeZone::load("UTC").offsetAt(summer), 0);
  EXPECT_EQ(TimeZone::load("Nowhere/City").offsetAt(summer), 0);
  EXPECT_EQ(TimeZone::load("../../etc/passwd").offsetAt(summer), 0);
  EXPECT_FALSE(TimeZone::parse("TZif2 garbage").valid());
}

}  // namespace
}  // namespace tarvok::game
