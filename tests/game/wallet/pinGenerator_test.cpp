#include "game/wallet/pinGenerator.h"

#include <gtest/gtest.h>

#include "game/TestKit.h"
#include "game/common/GameRandom.h"
#include "game/config/app_configuration.h"
#include "game/config/comm_device.h"
#include "game/persistence/app_settings.h"
#include "game/time/NetworkClock.h"
#include "game/time/upTime.h"
#include "game/wallet/coinsManager.h"
#include "game/wallet/countDown.h"

namespace tarvok::game {
namespace {

using nlohmann::json;

TEST(CountDown, TicksDownToZeroThenCallsTheListener) {
  testkit::Time t;
  engine::EventBus bus;
  std::vector<int64_t> ticks;
  auto sub = bus.subscribe<pinGenTick>([&](const pinGenTick& e) { ticks.push_back(e.remain); });
  int ended = 0;
  CountDown cd(t.timers, bus, 1000, 3500, [&] {
    EXPECT_EQ(ticks.back(), 0);  // the last tick is announced before the end
    ++ended;
  });
  EXPECT_EQ(cd.remain(), 4);  // ⌈3500 / 1000⌉
  t.advance(10000);
  EXPECT_EQ(ticks, (std::vector<int64_t>{3, 2, 1, 0}));
  EXPECT_EQ(ended, 1);
}

TEST(CountDown, CancelAndPause) {
  testkit::Time t;
  engine::EventBus bus;
  int ended = 0;
  CountDown cd(t.timers, bus, 1000, 5000, [&] { ++ended; });
  t.advance(2000);
  cd.pause();
  t.advance(10000);
  EXPECT_EQ(cd.remain(), 3);
  cd.resume();
  t.advance(1000);
  EXPECT_EQ(cd.remain(), 2);
  cd.cancel();
  t.advance(10000);
  EXPECT_EQ(ended, 0);
}

// A whole wallet, configuration and clocks on virtual time. The network clock synchronises
// from a fake server; the native reading follows the virtual boot time.
struct Regen {
  testkit::Files files;
  testkit::Time time;
  engine::EventBus bus;
  testkit::FakeHttp http;
  testkit::ClockSystemshare native{time.clock, false};
  CommDevice device{DeviceFacts{
      .modelName = "Pixel", .pixelWidth = 1080, .pixelHeight = 1920, .heightInches = 4.8}};
  std::unique_ptr<AppSettings> settings = std::make_unique<AppSettings>(files.io);
  GameRandom random{1};
  JsonConfigSource remote;
  std::unique_ptr<AppConfiguration> config;
  std::unique_ptr<CoinsManager> coins;
  std::unique_ptr<NetworkClock> clock;
  std::unique_ptr<UpTime> upTime;
  std::unique_ptr<PinGenerator> gen;
  std::vector<std::optional<std::string>> sources;
  engine::Subscription sub;

  int zoneHours = 3;  // the device's zone in the next run

  Regen() { build(); }

  // A run of the app over the same documents folder.
  void build() {
    gen.reset();
    settings = std::make_unique<AppSettings>(files.io);
    config = std::make_unique<AppConfiguration>(device, *settings, random);
    config->addSource("firebase", remote);
    coins = std::make_unique<CoinsManager>(files.io, bus);
    clock = std::make_unique<NetworkClock>(http, native, bus,
                                           engine::dates::Zone::fixed(zoneHours * 3600), false,
                                           "http://127.0.0.1:1/");
    upTime = std::make_unique<UpTime>(*settings, native, false);
    gen = std::make_unique<PinGenerator>(*coins, *config, *settings, *clock, *upTime, time.timers,
                                         bus);
    sub = bus.subscribe<OnCoinsChanged>(
        [this](const OnCoinsChanged& e) { sources.push_back(e.src); });
  }
  void setPins(int64_t n) { coins->update(Change{.pins = n - coins->pins()}); }
  void syncAt(const std::string& date) {
    clock->sync();
    http.answer(testkit::FakeHttp::withDate(date));
  }
};

TEST(PinGenerator, FreshInstallationAboveTheLimitBuildsNothing) {
  Regen r;
  r.gen->pinUsed();
  EXPECT_FALSE(r.gen->building());
  r.gen->gameResumed();
  EXPECT_FALSE(r.gen->building());
  EXPECT_EQ(r.coins->pins(), 12);
}

TEST(PinGenerator, APinSpentBelowTheLimitStartsAFullBuildAndCreditsIt) {
  Regen r;
  r.setPins(9);
  r.gen->pinUsed();
  ASSERT_TRUE(r.gen->building());
  EXPECT_EQ(r.gen->remain(), 120);
  r.time.advance(119000);
  EXPECT_EQ(r.coins->pins(), 9);
  r.time.advance(1000);
  EXPECT_EQ(r.coins->pins(), 10);
  EXPECT_EQ(r.sources.back(), "timeGen");
  EXPECT_FALSE(r.gen->building());  // full at the limit
}

TEST(PinGenerator, BuildsOneAfterAnotherUpToTheLimit) {
  Regen r;
  r.setPins(7);
  r.gen->pinUsed();
  r.time.advance(120000 * 2);
  EXPECT_EQ(r.coins->pins(), 9);
  EXPECT_TRUE(r.gen->building());
  r.gen->pinUsed();  // spending while a build runs changes nothing about it
  EXPECT_EQ(r.gen->remain(), 120);
  r.time.advance(120000);
  EXPECT_EQ(r.coins->pins(), 10);
  EXPECT_FALSE(r.gen->building());
}

TEST(PinGenerator, FilledInCountsAWholeBuildPerMissingPin) {
  Regen r;
  r.setPins(4);
  EXPECT_EQ(r.gen->filledIn(), 720);
  EXPECT_EQ(r.gen->getPinsLimit(), 10);
  EXPECT_EQ(r.gen->getPinBuildTime(), 120);
}

TEST(PinGenerator, CatchUpOnTheNetworkClockFillsToTheLimit) {
  Regen r;
  r.syncAt("Tue, 22 Dec 2026 10:00:00 GMT");
  r.setPins(7);
  r.gen->pinUsed();
  r.gen->gamePaused();
  EXPECT_EQ(r.settings->getText(AppSettings::pinGenLastTime), "2026-12-22-13:00:00+03:00");
  r.time.advance(1000000);  // 1000 s away: r = 8.33
  r.gen->gameResumed();
  EXPECT_EQ(r.coins->pins(), 10);
  EXPECT_FALSE(r.gen->building());
  EXPECT_EQ(r.settings->getText(AppSettings::pinGenLastTime), "2026-12-22-13:16:40+03:00");
}

// The mark carries its zone: a player who moves the device's zone seven hours east between
// two runs gets the minute that passed, not seven hours of pins.
TEST(PinGenerator, MovingTheTimeZoneBetweenRunsBuildsNothingExtra) {
  Regen r;
  r.syncAt("Tue, 22 Dec 2026 10:00:00 GMT");
  r.setPins(3);
  r.gen->pinUsed();
  r.gen->gamePaused();
  ASSERT_EQ(r.settings->getText(AppSettings::pinGenLastTime), "2026-12-22-13:00:00+03:00");
  r.time.advance(60000);
  r.zoneHours = 10;
  r.build();
  r.syncAt("Tue, 22 Dec 2026 10:01:00 GMT");
  r.gen->gameResumed();
  EXPECT_EQ(r.coins->pins(), 3);
  EXPECT_EQ(r.gen->remain(), 60);
  EXPECT_EQ(r.settings->getText(AppSettings::pinGenLastTime), "2026-12-22-20:00:00+10:00");
}

// A mark written before the zone was kept is local time, as it was read then.
TEST(PinGenerator, AMarkWithoutItsZoneIsReadAsLocalTime) {
  Regen r;
  r.setPins(3);
  r.settings->set(AppSettings::pinGenLastTime, "2026-12-22-13:00:00");
  r.syncAt("Tue, 22 Dec 2026 10:02:30 GMT");  // 13:02:30 in the zone
  r.gen->gameResumed();
  EXPECT_EQ(r.coins->pins(), 4);
  EXPECT_EQ(r.gen->remain(), 90);
  r.settings->set(AppSettings::pinGenLastTime, "2026-12-22-13:00:00+99:00");  // not a zone
  r.gen->gamePaused();
  r.gen->gameResumed();  // measured on the up-time account instead: nothing more
  EXPECT_EQ(r.coins->pins(), 4);
}

TEST(PinGenerator, CatchUpKeepsThePartlyBuiltPin) {
  Regen r;
  r.syncAt("Tue, 22 Dec 2026 10:00:00 GMT");
  r.setPins(3);
  r.gen->pinUsed();
  r.gen->gamePaused();
  r.time.advance(300000);
  r.gen->gameResumed();
  EXPECT_EQ(r.coins->pins(), 5);
  ASSERT_TRUE(r.gen->building());
  EXPECT_EQ(r.gen->remain(), 60);
  EXPECT_EQ(r.settings->getText(AppSettings::pinGenLastTime),
            "2026-12-22-13:04:00+03:00");  // 60 s back
}

TEST(PinGenerator, PartlyBuiltRemainderRoundsUpToWholeTicks) {
  Regen r;
  r.syncAt("Tue, 22 Dec 2026 10:00:00 GMT");
  r.setPins(3);
  r.gen->pinUsed();
  r.gen->gamePaused();
  r.time.advance(74700);  // 45.3 s of the build left
  r.gen->gameResumed();
  EXPECT_EQ(r.gen->remain(), 46);
}

TEST(PinGenerator, NoPinAddedStillAnnouncesAndRestartsTheCountdown) {
  Regen r;
  r.setPins(3);
  r.gen->pinUsed();
  r.gen->gamePaused();
  r.time.advance(30000);
  r.sources.clear();
  r.gen->gameResumed();
  EXPECT_EQ(r.coins->pins(), 3);
  EXPECT_EQ(r.sources.size(), 1u);  // pins + 0, announced
  EXPECT_EQ(r.gen->remain(), 90);
}

TEST(PinGenerator, TheNextPinIsKnownBeforeTheCatchUpResumesItsCountdown) {
  // A new run: the countdown starts only with the catch-up, but the bar can show the pin
  // being built at once, and agrees with the countdown the catch-up then starts.
  struct Case {
    int64_t pins, awayMs, next;
  } cases[] = {{3, 74700, 46}, {3, 300000, 60}, {9, 10000, 110}, {9, 130000, 0}, {10, 5000, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.awayMs);
    Regen r;
    r.setPins(c.pins);
    r.gen->pinUsed();
    r.upTime->register_();
    r.gen->gamePaused();
    r.time.advance(c.awayMs);
    r.build();  // a new run over the same files
    r.upTime->sync();
    ASSERT_FALSE(r.gen->building());
    EXPECT_EQ(r.gen->nextPinIn(), c.next);
    r.gen->gameResumed();
    EXPECT_EQ(r.gen->nextPinIn(), r.gen->remain());
    if (c.next > 0) {
      EXPECT_EQ(r.gen->remain(), c.next);
    }
  }
}

TEST(PinGenerator, CatchUpOnTheUpTimeAccountWhenTheClockNeverSynced) {
  Regen r;
  r.setPins(5);
  r.gen->pinUsed();
  EXPECT_FALSE(r.settings->get(AppSettings::pinGenLastTime).is_string());
  r.upTime->register_();
  r.gen->gamePaused();
  // The device wall clock moves a day, time since boot 250 s: only the latter counts.
  r.time.clock.setWallMs(testkit::kWallStart + 86400000);
  r.time.advance(250000);
  r.gen->gameResumed();
  EXPECT_EQ(r.coins->pins(), 7);
  EXPECT_EQ(r.gen->remain(), 110);
}

TEST(PinGenerator, AMarkWithoutNetworkTimeIsMeasuredOnTheUpTimeEvenAfterASync) {
  Regen r;
  r.setPins(5);
  r.gen->pinUsed();
  r.gen->gamePaused();
  r.time.advance(130000);
  r.syncAt("Tue, 22 Dec 2026 18:00:00 GMT");
  r.gen->gameResumed();
  EXPECT_EQ(r.coins->pins(), 6);
  EXPECT_EQ(r.gen->remain(), 110);
}

TEST(PinGenerator, PinsBuiltWhileTheAppWasClosedAreCreditedOnTheNextRun) {
  Regen r;
  r.setPins(2);
  r.gen->pinUsed();
  r.upTime->register_();
  r.gen->gamePaused();
  r.time.advance(3 * 120000 + 5000);
  r.build();  // a new run over the same files
  r.upTime->sync();
  r.gen->gameResumed();
  EXPECT_EQ(r.coins->pins(), 5);
  EXPECT_EQ(r.gen->remain(), 115);
}

TEST(PinGenerator, NegativeTimeAwayCountsAsZero) {
  Regen r;
  r.setPins(5);
  r.gen->pinUsed();
  r.upTime->register_();
  r.gen->gamePaused();
  // The device restarted: time since boot is small, the account carries over, and the mark
  // now lies ahead of the account.
  r.time.clock.setBootMs(1000);
  r.build();
  r.gen->gameResumed();
  EXPECT_EQ(r.coins->pins(), 5);
  EXPECT_EQ(r.gen->remain(), 120);
}

TEST(PinGenerator, AWalletAboveTheLimitBuildsNothingUntilSpentBelowIt) {
  Regen r;
  r.setPins(15);
  r.gen->pinUsed();
  EXPECT_FALSE(r.gen->building());
  r.setPins(9);
  r.gen->pinUsed();
  EXPECT_TRUE(r.gen->building());
}

TEST(PinGenerator, ConfiguredLimitAndBuildTime) {
  Regen r;
  r.remote.setValues({{"pinGenLimit", 20}, {"pinGenTime", 30}});
  r.setPins(12);
  r.gen->pinUsed();
  EXPECT_EQ(r.gen->remain(), 30);
  EXPECT_EQ(r.gen->filledIn(), 8 * 30);
}

}  // namespace
}  // namespace tarvok::game
