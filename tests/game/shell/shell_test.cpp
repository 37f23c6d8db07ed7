/*
 * Exercises the daily spin and day streak, the reminders, the video reward, the back key and the
 * advertisement on the way back. Shell wires real settings, wallet and configuration to test
 * files, a test clock and fake HTTP. A date reaches the daily checks through the network clock, so
 * a test that expects a grant has to sync first. Wallet changes travel over the event bus, where
 * tests hook up the reminders or listen themselves, and results are read back from settings,
 * wallet and event log. Keys is separate: it drives the back key over bare navigation state and
 * hooks that write down what was asked.
 */
#include <gtest/gtest.h>

#include "engine/core/EventLog.h"
#include "engine/core/Loop.h"
#include "game/TestKit.h"
#include "game/common/GameRandom.h"
#include "game/config/app_configuration.h"
#include "game/config/comm_device.h"
#include "game/persistence/app_settings.h"
#include "game/persistence/comm_eventRecorder.h"
#include "game/shell/backKey.h"
#include "game/shell/dailyChecks.h"
#include "game/shell/reminders.h"
#include "game/shell/videoReward.h"
#include "game/time/NetworkClock.h"
#include "game/time/upTime.h"
#include "game/wallet/coinsManager.h"
#include "game/wallet/pinGenerator.h"
#include "platform/localNotifications.h"
#include "platform/pushNotifications.h"

namespace tarvok::game {
namespace {

using nlohmann::json;
using testkit::FakeHttp;

// Members are built from top to bottom, and later ones take earlier ones by reference: pins, for
// instance, needs the coins, the configuration and both clocks. Moving a member above something it
// uses would hand it an object that isn't built yet.
struct Shell : ::testing::Test {
  testkit::Files files;
  testkit::Time time;
  engine::EventBus bus;
  engine::EventLog log;
  FakeHttp http;
  testkit::ClockSystemshare native{time.clock, false};
  CommDevice device{DeviceFacts{
      .modelName = "Pixel", .pixelWidth = 1080, .pixelHeight = 1920, .heightInches = 4.8}};
  AppSettings settings{files.io};
  GameRandom random{1};
  JsonConfigSource remote;
  AppConfiguration config{device, settings, random};
  CommEventRecorder recorder{files.io, time.clock};
  CoinsManager coins{files.io, bus};
  NetworkClock clock{http, native, bus, engine::dates::Zone(), false, "http://127.0.0.1:9/"};
  UpTime upTime{settings, native, false};
  PinGenerator pins{coins, config, settings, clock, upTime, time.timers, bus};
  platform::DesktopLocalNotifications local{time.clock, log};
  engine::Loop loop{time.clock};
  platform::DesktopPushNotifications push{loop, log};
  NotificationsHandler notifications{local, push, settings, config, device, {}};
  std::vector<int64_t> streaks;
  // The callback collects the reported streaks, so a test can tell a stored streak from one that
  // was also reported.
  DailyChecks daily{coins, settings, clock, time.timers,
                    [this](int64_t n) { streaks.push_back(n); }};

  Shell() { config.addSource("firebase", remote); }
  // The clock's request must be out before the fake can answer it. The date comes from the
  // response's date header.
  void syncAt(const std::string& date) {
    clock.sync();
    http.answer(FakeHttp::withDate(date));
  }
};

// The wallet starts with one daily spin, so taking it leaves 0 and the grant brings it back to 1.
// The stored date is what stops a second grant on the same day.
TEST_F(Shell, NewDayGrantsTheDailySpinOnceAndStoresTheDate) {
  coins.update(Change{.dailySpins = -1});  // today's spin was used
  syncAt("Tue, 22 Dec 2026 10:00:00 GMT");
  daily.checkDailyWheel();
  EXPECT_EQ(coins.dailySpins(), 1);
  EXPECT_EQ(coins.spins(), 1);
  EXPECT_EQ(settings.getText(AppSettings::wheelLastSpin), "2026-12-22");
  coins.update(Change{.dailySpins = -1});
  std::vector<Resources> heard;
  // Subscribed after the spin was used, so that the one event counted below is the one from the
  // check and not from the update.
  auto sub =
      bus.subscribe<OnCoinsChanged>([&](const OnCoinsChanged& e) { heard.push_back(e.resources); });
  daily.checkDailyWheel();  // same date: nothing granted, listeners still repaint
  EXPECT_EQ(coins.dailySpins(), 0);
  EXPECT_EQ(heard.size(), 1u);
}

TEST_F(Shell, DailySpinIsNotGrantedWhileOneIsHeld) {
  syncAt("Tue, 22 Dec 2026 10:00:00 GMT");
  daily.checkDailyWheel();
  EXPECT_EQ(coins.spins(), 1);
  // With a spin still in the wallet nothing is granted, so the date must not be stored as if it
  // had been.
  EXPECT_FALSE(settings.getText(AppSettings::wheelLastSpin));
}

// Until a date has arrived there is no day to go by: no spin is granted, and the day for the
// streak isn't stored either.
TEST_F(Shell, UnsyncedClockGrantsNothing) {
  coins.update(Change{.dailySpins = -1});
  daily.checkDailyWheel();
  EXPECT_EQ(coins.dailySpins(), 0);
  EXPECT_EQ(settings.getInt(AppSettings::lastOpenedDay), 0);
}

// The next count is the old one plus 1 when the days differ by exactly 1, and otherwise starts
// over at 1. A last day of 0 means that none was stored. For example, 20103 after 20101 is a gap
// of 2, so 4 becomes 1.
TEST(DailyStreak, DayCountingRule) {
  struct Case {
    int64_t day, last, count;  // calendar day numbers
    std::optional<int64_t> next;
  };
  const Case cases[] = {
      {20100, 0, 0, 0},      // first start ever counts 0, not 1
      {20101, 20100, 0, 1},  // the next day
      {20102, 20101, 4, 5},
      {20103, 20101, 4, 1},             // a day missed
      {20101, 20101, 4, std::nullopt},  // same day: nothing saved
      {20050, 20200, 3, 1},             // the clock went back
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DailyChecks::nextStreak(c.day, c.last, c.count), c.next)
        << c.day << " after " << c.last;
  }
}

// Opened on the last day of a year and again on the next morning: a run, whether the year had
// 365 days or 366. The day of the year alone cannot tell them apart, so the year is stored
// beside it; a day stored without its year is read in the latest year not after today.
TEST_F(Shell, ConsecutiveDaysCountCalendarDaysAcrossTheYearsEnd) {
  struct Case {
    const char* what;
    // A day of the year, counted from 1. Without a year, day 355 read on day 356 of 2026 belongs
    // to 2026, but day 365 read on day 1 of 2027 would lie ahead in 2027 and so belongs to 2026.
    int64_t lastDay;
    std::optional<int64_t> lastYear;
    const char* now;
    int64_t count, yearDay, year;
  };
  const Case cases[] = {
      {"after a leap year", 366, 2028, "Mon, 01 Jan 2029 10:00:00 GMT", 5, 1, 2029},
      {"after a common year", 365, 2026, "Fri, 01 Jan 2027 10:00:00 GMT", 5, 1, 2027},
      {"a year and a day later", 365, 2026, "Sat, 01 Jan 2028 10:00:00 GMT", 1, 1, 2028},
      {"no year stored, the day before", 355, std::nullopt, "Tue, 22 Dec 2026 10:00:00 GMT", 5, 356,
       2026},
      {"no year stored, across the end", 365, std::nullopt, "Fri, 01 Jan 2027 10:00:00 GMT", 5, 1,
       2027},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testkit::Files fresh;
    AppSettings s{fresh.io};
    // Settings and clock are new for each case, so neither a stored day nor an earlier sync
    // carries over.
    NetworkClock clock2{http, native, bus, engine::dates::Zone(), false, "http://127.0.0.1:9/"};
    DailyChecks checks{coins, s, clock2, time.timers};
    s.set(AppSettings::lastOpenedDay, c.lastDay);
    if (c.lastYear) s.set(AppSettings::lastOpenedYear, *c.lastYear);
    // Starting from 4, an expected 5 means that the days follow each other, and an expected 1 that
    // the run was broken.
    s.set(AppSettings::aggregateOpens, 4);
    clock2.sync();
    http.answer(FakeHttp::withDate(c.now));
    checks.checkDailyWheel();
    EXPECT_EQ(s.getInt(AppSettings::aggregateOpens), c.count);
    EXPECT_EQ(s.getInt(AppSettings::lastOpenedDay), c.yearDay);
    EXPECT_EQ(s.getInt(AppSettings::lastOpenedYear), c.year);
  }
}

TEST_F(Shell, ConsecutiveDaysAreStoredAndFiveOrMoreReportedLater) {
  settings.set(AppSettings::lastOpenedDay, 355);
  settings.set(AppSettings::aggregateOpens, 4);
  syncAt("Tue, 22 Dec 2026 10:00:00 GMT");  // day 356
  daily.checkDailyWheel();
  EXPECT_EQ(settings.getInt(AppSettings::lastOpenedDay), 356);
  EXPECT_EQ(settings.getInt(AppSettings::aggregateOpens), 5);
  // The streak is stored at once but reported by a timer, so the list is still empty until the
  // time is moved on.
  EXPECT_TRUE(streaks.empty());
  time.advance(3000);
  EXPECT_EQ(streaks, (std::vector<int64_t>{5}));
}

// A wallet change first cancels what was scheduled and then schedules anew, so old reminders can't
// pile up beside the new ones.
TEST_F(Shell, RemindersAreCancelledThenScheduled) {
  Reminders reminders(settings, pins, notifications);
  auto sub =
      bus.subscribe<OnCoinsChanged>([&](const OnCoinsChanged& e) { reminders.onCoinsChanged(e); });
  coins.update(Change{.pins = -8});  // 4 pins: full in 6 × 120 s
  json events = log.take();
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(events[0]["kind"], "notificationsCancelled");
  const std::string pinsFull = "لقد إمتلأ رصيدك من المحاولات, العب الآن !";
  // The first is the 720 s until the pins are full plus 60 s. The others lie 300 s short of one
  // day, three days and seven days: 86400 - 300 = 86100, 259200 - 300 = 258900 and 604800 - 300 =
  // 604500.
  const std::pair<double, std::string> expected[] = {{780, pinsFull},
                                                     {86100, pinsFull},
                                                     {258900, pinsFull},
                                                     {604500, "أين أنت يا معلم! نحن بإنتظارك!"}};
  for (size_t i = 0; i < 4; ++i) {
    // Offset by one, as event 0 is the cancel.
    const json& e = events[i + 1];
    EXPECT_EQ(e["kind"], "notificationScheduled");
    EXPECT_EQ(e["seconds"].get<double>(), expected[i].first);
    EXPECT_EQ(e["alert"], expected[i].second);
    EXPECT_EQ(e["badge"], 10);
    EXPECT_EQ(e["sound"], "noti.mp3");
  }
  EXPECT_EQ(local.pending().size(), 4u);
}

TEST_F(Shell, WithSixPinsOnlyTheReturnRemindersAndWithRemindersOffOnlyTheCancel) {
  Reminders reminders(settings, pins, notifications);
  auto sub =
      bus.subscribe<OnCoinsChanged>([&](const OnCoinsChanged& e) { reminders.onCoinsChanged(e); });
  // From 12 pins this leaves 6, which is too many for the reminder that they are full again. The
  // cancel and the three later reminders remain, four events in all.
  coins.update(Change{.pins = -6});
  EXPECT_EQ(log.take().size(), 4u);
  settings.set(AppSettings::localNotiOn, false);
  coins.update(Change{.pins = -6});
  json events = log.take();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["kind"], "notificationsCancelled");
  // Switching reminders off must also clear those scheduled before, which is why the cancel still
  // runs when nothing new is scheduled.
  EXPECT_TRUE(local.pending().empty());
}

TEST_F(Shell, VideoRewardPaysTheConfiguredAmountOfTheChosenResource) {
  std::vector<std::string> sounds;
  std::vector<std::optional<std::string>> sources;
  auto sub =
      bus.subscribe<OnCoinsChanged>([&](const OnCoinsChanged& e) { sources.push_back(e.src); });
  VideoReward video(settings, config, coins, [&](const std::string& s) { sounds.push_back(s); });
  // With no resource chosen the reward goes to pins, and the default amount of 2 raises the
  // starting 12 to 14.
  video.paid();
  EXPECT_EQ(coins.pins(), 14);
  settings.set(AppSettings::VidwatchedFor, "hintRadar");
  // The chosen resource is now hintRadar, and the configured table has no entry for it. The amount
  // must not be borrowed from the pins: the starting 3 becomes 4.
  remote.setValues({{"videoAward", {{"pins", 2}}}});  // no entry for it: 1
  video.paid();
  EXPECT_EQ(coins.resources().hintRadar, 4);
  EXPECT_EQ(sounds, (std::vector<std::string>{"spinAward", "spinAward"}));
  EXPECT_EQ(sources.back(), "video");
}

// The two flags set what the hooks answer. The backExitAd hook notes "ad" whenever it is asked,
// whatever it answers, while adsOnBackPressed leaves no trace in the list.
struct Keys : ::testing::Test {
  SceneNavigation nav;
  std::vector<std::string> did;
  bool adTakesKey = false;
  bool backAd = false;
  BackKey key{nav, BackKeyHooks{
                       .adsOnBackPressed = [this] { return adTakesKey; },
                       .backExitAd =
                           [this] {
                             did.push_back("ad");
                             return backAd;
                           },
                       .exitApp = [this] { did.push_back("exit"); },
                       .gotoScene = [this](const std::string& s) { did.push_back("goto " + s); },
                   }};
};

// The result tells the caller whether the key was used up, so an ordinary key must come back as
// false.
TEST_F(Keys, OnlyBackAndEscapeAreConsumed) {
  EXPECT_FALSE(key.onKeyDown("a"));
  EXPECT_TRUE(key.onKeyDown("escape"));
  EXPECT_TRUE(key.onKeyDown("back"));
}

// No return target and no handler are set, and that is how the key recognises the main menu.
TEST_F(Keys, AtTheMainMenuOnePressExits) {
  key.onKeyDown("back");
  EXPECT_EQ(did, (std::vector<std::string>{"exit"}));
}

// A press goes to one place at a time: the overlay's handler, then the dialog's, then the return
// target. A handler that returns true ends the press there, so nothing is noted until the dialog
// declines.
TEST_F(Keys, OverlayThenDialogThenReturnTarget) {
  nav.returnTo = "scene_main_menu";
  int overlayCalls = 0, dialogCalls = 0;
  BackSlot::Lease overlay = nav.overlayOnBack.set([&] {
    ++overlayCalls;
    return true;
  });
  BackSlot::Lease dialog = nav.onBack.set([&] {
    ++dialogCalls;
    return true;
  });
  key.onKeyDown("back");
  EXPECT_EQ(overlayCalls, 1);
  EXPECT_EQ(dialogCalls, 0);
  // Releasing the lease empties the overlay's slot, and the next press reaches the dialog.
  overlay.release();
  key.onKeyDown("back");
  EXPECT_EQ(dialogCalls, 1);
  EXPECT_TRUE(did.empty());
  dialog = nav.onBack.set([&] {
    ++dialogCalls;
    return false;
  });  // declines: removed, key goes on
  key.onKeyDown("back");
  EXPECT_FALSE(nav.onBack);
  EXPECT_EQ(did, (std::vector<std::string>{"ad", "goto scene_main_menu"}));
}

TEST_F(Keys, AnAdOnScreenTakesTheKeyFirst) {
  adTakesKey = true;
  BackSlot::Lease overlay = nav.overlayOnBack.set([] {
    ADD_FAILURE() << "overlay asked";
    return true;
  });
  key.onKeyDown("back");
  // Neither the overlay nor the exit may act, although no return target is set and the press would
  // otherwise leave the game.
  EXPECT_TRUE(did.empty());
}

// The first press shows the advertisement and goes to the menu, the second is swallowed and the
// third exits. Without this, a press meant for the advertisement would close the game.
TEST_F(Keys, AnInterstitialOnTheWayBackAbsorbsTheNextPressAtTheMenu) {
  nav.returnTo = "scene_main_menu";
  backAd = true;
  key.onKeyDown("back");
  nav.returnTo.reset();  // the main menu clears it
  key.onKeyDown("back");
  EXPECT_EQ(did, (std::vector<std::string>{"ad", "goto scene_main_menu"}));
  key.onKeyDown("back");
  EXPECT_EQ(did.back(), "exit");
}

// Returning to the main menu is what asks for an advertisement; on the way to another scene the
// hook isn't even called.
TEST_F(Keys, OtherReturnTargetsAskForNoAd) {
  nav.returnTo = "scene_level";
  key.onKeyDown("back");
  EXPECT_EQ(did, (std::vector<std::string>{"goto scene_level"}));
}

TEST_F(Shell, BackExitAdEveryHundredthReturnOnAndroidOnly) {
  std::vector<std::string> shown;
  BackExitAdRule rule(recorder, config, /*android=*/true,
                      [&](const std::string& p) { shown.push_back(p); });
  EXPECT_TRUE(rule.apply());  // the very first time
  // Returns 2 to 100 show nothing. With the default frequency of 100, the next one is due at
  // return 101.
  for (int i = 1; i < 100; ++i) EXPECT_FALSE(rule.apply());
  EXPECT_TRUE(rule.apply());  // the 101st
  EXPECT_EQ(shown, (std::vector<std::string>{"BACK", "BACK"}));
  // Returns without an advertisement are counted as well: 1 + 99 + 1 = 101.
  EXPECT_EQ(recorder.timesOccured("backExitApp"), 101);
  BackExitAdRule ios(recorder, config, false, [&](const std::string& p) { shown.push_back(p); });
  EXPECT_FALSE(ios.apply());
}

TEST_F(Shell, BackExitAdWaitsForARecentFullScreenAdAndCanBeOff) {
  std::vector<std::string> shown;
  BackExitAdRule rule(recorder, config, true, [&](const std::string& p) { shown.push_back(p); });
  recorder.record("fullscreenAdShown");
  time.clock.advance(20000);
  // This is the first return, which would show an advertisement by the count alone, so the false
  // comes from the recent full-screen one.
  EXPECT_FALSE(rule.apply());  // 20 s ago still counts as recent
  remote.setValues({{"crossBackFreq", 0}});
  EXPECT_FALSE(rule.apply());
  EXPECT_TRUE(shown.empty());
}

}  // namespace
}  // namespace tarvok::game
