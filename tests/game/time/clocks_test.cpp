/*
 * These tests drive two time sources against fakes: a clock set from the Date header of an HTTP
 * answer, and an up-time counter kept in the settings. For the first, a test calls sync(), hands
 * the fake HTTP layer one answer and then reads the clock and the event bus. For the second,
 * stored totals and a virtual boot time stand for earlier runs and device restarts. No real time
 * passes: the virtual clocks move only when a test moves them, so sums can be compared exactly.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/time/Dates.h"
#include "game/TestKit.h"
#include "game/persistence/app_settings.h"
#include "game/time/NetworkClock.h"
#include "game/time/upTime.h"

namespace tarvok::game {
namespace {

using testkit::FakeHttp;
namespace dates = engine::dates;

// Puts date and time into one string, so a single comparison covers both.
std::string mark(const dates::WallTime& t) {
  return dates::format(t, "%F-%T");
}

// Members are built in this order and destroyed in reverse. The clock, which is given the three
// objects above it, goes first, and the subscription goes before the vector its callback fills.
struct ClockFixture : ::testing::Test {
  testkit::Time time;
  engine::EventBus bus;
  FakeHttp http;
  testkit::ClockSystemshare native{time.clock, false};
  std::vector<dates::WallTime> synced;
  engine::Subscription sub =
      bus.subscribe<OnClockSynced>([this](const OnClockSynced& e) { synced.push_back(e.time); });
  // Riyadh: three hours ahead of UTC all year.
  NetworkClock clock{
      http, native, bus, dates::Zone::fixed(3 * 3600), false, "http://127.0.0.1:9/time"};
};

TEST_F(ClockFixture, NothingBeforeSynchronisation) {
  EXPECT_FALSE(clock.isSynced());
  // Before the first answer the readers come back empty; they do not fall back to the device's
  // time.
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
  // 20:59:00 UTC plus the zone's three hours is 23:59:00 on the same day. The event carries that
  // local time, while UTCTime() stays without the offset.
  http.answer(FakeHttp::withDate("Tue, 22 Dec 2026 20:59:00 GMT"));
  EXPECT_TRUE(clock.isSynced());
  EXPECT_FALSE(clock.isSyncing());
  ASSERT_EQ(synced.size(), 1u);
  EXPECT_EQ(mark(synced[0]), "2026-12-22-23:59:00");
  EXPECT_EQ(mark(*clock.UTCTime()), "2026-12-22-20:59:00");
  // 90 seconds take 23:59:00 past local midnight to 00:00:30, so the date must turn to the 23rd
  // although it is still the 22nd in UTC.
  time.advance(90000);
  EXPECT_EQ(mark(*clock.localTime()), "2026-12-23-00:00:30");
  EXPECT_EQ(clock.todayDate(), "2026-12-23");
}

TEST_F(ClockFixture, TheDeviceClockDoesNotMoveIt) {
  clock.sync();
  http.answer(FakeHttp::withDate("Tue, 22 Dec 2026 10:00:00 GMT"));
  // Puts the wall clock one day past its start (86,400,000 ms). The date holds because the clock
  // counts on from the answer and does not read the wall time.
  time.clock.setWallMs(testkit::kWallStart + 86400000);
  EXPECT_EQ(clock.todayDate(), "2026-12-22");
}

TEST_F(ClockFixture, SyncedOncePerRun) {
  clock.sync();
  http.answer(FakeHttp::withDate("Tue, 22 Dec 2026 10:00:00 GMT"));
  // After a success, further calls send no request and publish no second event.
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
  // All cases share the fixture's clock. Each failure has to end the syncing state, or the next
  // sync() would send nothing and leave no request to answer.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new capture for each case, so a line logged by an earlier case cannot satisfy this one.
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

// An error page may carry any date, and a date far out (year 0000, 9999) would pay or withhold
// rewards that could never be taken back: only a successful answer within the build's bounds
// sets the clock.
TEST_F(ClockFixture, OnlyASuccessfulAnswerWithADateWithinBoundsSetsIt) {
  struct Case {
    const char* what;
    engine::HttpResponse response;
    bool syncs;
  };
  // The rows mark both edges: 23:59:59 on 30 November 2026 is refused and the next second
  // accepted; 1 December 2056 is accepted and the same day a year later refused. The status rows
  // share one good date, so the status alone decides: 204 counts as success, 301 does not.
  const Case cases[] = {
      {"404", FakeHttp::withDate("Tue, 22 Dec 2026 20:59:00 GMT", 404), false},
      {"500", FakeHttp::withDate("Tue, 22 Dec 2026 20:59:00 GMT", 500), false},
      {"301", FakeHttp::withDate("Tue, 22 Dec 2026 20:59:00 GMT", 301), false},
      {"year 0001", FakeHttp::withDate("Mon, 01 Jan 0001 00:00:00 GMT"), false},
      {"year 9999", FakeHttp::withDate("Fri, 31 Dec 9999 23:59:59 GMT"), false},
      {"before the build", FakeHttp::withDate("Mon, 30 Nov 2026 23:59:59 GMT"), false},
      {"31 years on", FakeHttp::withDate("Sat, 01 Dec 2057 00:00:00 GMT"), false},
      {"the build's first day", FakeHttp::withDate("Tue, 01 Dec 2026 00:00:00 GMT"), true},
      {"204", FakeHttp::withDate("Tue, 22 Dec 2026 20:59:00 GMT", 204), true},
      {"30 years on", FakeHttp::withDate("Fri, 01 Dec 2056 00:00:00 GMT"), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    engine::LogCapture log;
    // A clock that has synced ignores later calls, so each row needs its own; otherwise the first
    // accepted row would decide those after it.
    NetworkClock fresh{http, native, bus, dates::Zone::fixed(0), false, "http://127.0.0.1:9/t"};
    fresh.sync();
    ASSERT_EQ(http.pending.back().request.totalTimeoutMs, NetworkClock::kTimeoutMs);
    http.answer(c.response);
    EXPECT_EQ(fresh.isSynced(), c.syncs);
    EXPECT_FALSE(fresh.isSyncing());
  }
}

TEST_F(ClockFixture, AnAnswerAfterTheClockIsGoneIsDropped) {
  auto other = std::make_unique<NetworkClock>(http, native, bus, dates::Zone(), false,
                                              "http://127.0.0.1:9/");
  other->sync();
  // Destroys the clock while its request is still outstanding. The answer below then has no owner,
  // and an event published for it would reach synced through the shared bus.
  other.reset();
  http.answer(FakeHttp::withDate("Tue, 22 Dec 2026 10:00:00 GMT"));
  EXPECT_TRUE(synced.empty());
}

TEST_F(ClockFixture, NoTimeSourceSendsNothing) {
  engine::LogCapture quiet;
  // Without an address, sync() returns with no request made and the clock stays unset.
  NetworkClock off(http, native, bus, dates::Zone(), false, std::nullopt);
  off.sync();
  EXPECT_TRUE(http.pending.empty());
  EXPECT_FALSE(off.isSynced());
}

TEST_F(ClockFixture, IosReadsTimeSinceBootInSeconds) {
  // The iOS flag goes both to the fake device and to the clock; the two have to agree on the unit
  // of the boot time.
  testkit::ClockSystemshare ios(time.clock, true);
  NetworkClock c(http, ios, bus, dates::Zone(), true, "http://127.0.0.1:9/");
  c.sync();
  http.answer(FakeHttp::withDate("Tue, 22 Dec 2026 10:00:00 GMT"));
  time.advance(2500);
  // 2500 ms must come out as 2.5 s, fraction kept. A wrong unit would give a difference a thousand
  // times off.
  EXPECT_DOUBLE_EQ(c.localTime()->seconds - dates::wallTimeOf({2026, 12, 22, 10, 0, 0})->seconds,
                   2.5);
}

struct UpTimeFixture : ::testing::Test {
  testkit::Files files;
  // The second value is the time since boot in milliseconds, so each test starts with the device
  // up for 100 s.
  engine::VirtualClock clock{testkit::kWallStart, 100000};
  AppSettings settings{files.io};
  testkit::ClockSystemshare iosNative{clock, true};
  UpTime ios{settings, iosNative, true};
};

TEST_F(UpTimeFixture, FreshInstallationReadsTheDeviceWithTheOffset) {
  // getCurrentUpTime() is in milliseconds and getTime() in seconds. On iOS the offset of 240 joins
  // the reading in seconds, (100 + 240) * 1000 = 340000; on Android it joins the milliseconds,
  // 100000 + 240 = 100240.
  EXPECT_DOUBLE_EQ(ios.getCurrentUpTime(), (100 + 240) * 1000.0);
  EXPECT_DOUBLE_EQ(ios.getTime(), 340);
  testkit::ClockSystemshare androidNative(clock, false);
  UpTime android(settings, androidNative, false);
  EXPECT_DOUBLE_EQ(android.getCurrentUpTime(), 100240);
}

TEST_F(UpTimeFixture, RegisterKeepsTheValueAndTimeGoesOnAcrossRuns) {
  settings.set(AppSettings::totalUpTime, 5000);
  // The session value equals the current reading of 340000 ms, so nothing has elapsed since it was
  // stored and the time is exactly the stored 5000 s.
  settings.set(AppSettings::sessionUpTime, 340000);
  EXPECT_DOUBLE_EQ(ios.getTime(), 5000);
  ios.register_();
  EXPECT_DOUBLE_EQ(ios.getTime(), 5000);
  clock.advance(600000);
  // A second object on the same settings stands for the next run. The 600000 ms in between add 600
  // s to the 5000.
  UpTime next{settings, iosNative, true};
  next.sync();  // same boot: nothing to carry
  EXPECT_DOUBLE_EQ(next.getTime(), 5600);
}

TEST_F(UpTimeFixture, ADeviceRestartIsCarriedOver) {
  clock.advance(500000);
  settings.set(AppSettings::totalUpTime, 5000);
  // The device has now been up 600 s, so this stores (600 + 240) * 1000 = 840000 ms.
  settings.set(AppSettings::sessionUpTime, ios.getCurrentUpTime());
  clock.setBootMs(100000);  // restarted, up 100 s
  // The new reading, 340000 ms, lies below the stored 840000, which shows a restart. The 340 s of
  // the new boot are added to the 5000, and the session value moves to 340000 so that they are not
  // counted twice.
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
