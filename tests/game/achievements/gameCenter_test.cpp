// The wrapper against a service whose answers the test delivers by hand, in any number and
// order a real service might.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "game/TestKit.h"
#include "game/achievements/comm_GGGameCenter.h"
#include "game/persistence/comm_eventRecorder.h"

namespace tarvok::game {
namespace {

using nlohmann::json;
using platform::GameServicesEvent;
using Type = GameServicesEvent::Type;

// Nothing is answered from inside a call. Each request is written down and its callback kept, so a
// test decides when an answer comes, how often, and whether it comes at all.
class HandService final : public platform::GameServices {
 public:
  // Shares one listener list with login(). A start without a listener adds no entry, so answer()
  // still reaches the latest attempt that can hear it.
  bool init(const std::string& name, platform::GameServicesListener l) override {
    inits.push_back(name);
    if (l) listeners.push_back(std::move(l));
    return available;
  }
  void login(bool userInitiated, platform::GameServicesListener l) override {
    logins.push_back(userInitiated);
    listeners.push_back(std::move(l));
  }
  bool isConnected() const override { return connected; }
  void setHighScore(const std::string& b, int64_t v) override { scores.emplace_back(b, v); }
  // A missing progress is stored as JSON null, which keeps "no value given" apart from a progress
  // of 0.
  void unlockAchievement(const std::string& id, std::optional<double> p, bool banner) override {
    unlocks.push_back({{"id", id}, {"progress", p ? json(*p) : json()}, {"banner", banner}});
  }
  void showAchievements() override { screens.push_back("achievements"); }
  void showLeaderboards(const std::optional<std::string>& b, const std::string& scope,
                        bool) override {
    screens.push_back("leaderboards " + b.value_or("-") + " " + scope);
  }
  void loadScores(const std::string&,
                  std::function<void(const platform::ScoresAnswer&)> d) override {
    scoreAnswers.push_back(std::move(d));
  }
  void loadLocalPlayerScore(const std::string&, std::function<void(const json&)> d) override {
    recordAnswers.push_back(std::move(d));
  }

  // Delivers an answer to the latest attempt.
  void answer(const GameServicesEvent& e) { listeners.back()(e); }

  // What init() returns. Set it to false before login() to play a device that lacks the service.
  bool available = true;
  // Set by the test alone. Delivering a successful answer leaves it as it is, which is how the
  // tests tell the wrapper's own memory from a question to the service.
  bool connected = false;
  std::vector<std::string> inits;
  std::vector<bool> logins;
  // Entries stay after they are called, so one attempt can be answered repeatedly. answer() takes
  // the last one and therefore needs an attempt to have been made first.
  std::vector<platform::GameServicesListener> listeners;
  std::vector<std::pair<std::string, int64_t>> scores;
  std::vector<json> unlocks;
  std::vector<std::string> screens;
  std::vector<std::function<void(const platform::ScoresAnswer&)>> scoreAnswers;
  std::vector<std::function<void(const json&)>> recordAnswers;
};

// The order of the members matters: the recorder is built from files and time, and gc from service
// and recorder, so gc has to come after all of them. The listeners are set in the constructor
// body, when logins and refusals already have their starting values.
struct Wrapper {
  explicit Wrapper(bool ios, bool simulator = false) : gc(service, recorder, ios, simulator) {
    gc.setLoginListener([this] { ++logins; });
    gc.setRefuseListener([this](int64_t times) { refusals.push_back(times); });
  }
  testkit::Files files;
  testkit::Time time;
  CommEventRecorder recorder{files.io, time.clock};
  HandService service;
  CommGGGameCenter gc;
  int logins = 0;
  std::vector<int64_t> refusals;
};

// The two platforms report a sign-in through different events: iOS through the answer to its
// start, Android through the answer to a sign-in request.
GameServicesEvent success(bool ios) {
  return {.type = ios ? Type::Init : Type::Login, .data = true};
}
// The cancel that counts as the player's own. The refusal table changes its message or its data,
// one at a time, to show that either change makes it an ordinary failure.
GameServicesEvent iosCancel() {
  return {.type = Type::Init,
          .isError = true,
          .errorCode = 2,
          .errorMessage = "The requested operation has been canceled by the user.",
          .data = false};
}
// Carries the cancelled flag. The Android rows of the refusal table that have an error code but
// not this flag are not refusals.
GameServicesEvent androidCancel() {
  return {.type = Type::Login, .isError = true, .errorCode = 13, .cancelled = true};
}

TEST(GameCenterSignIn, OnlyTheFirstResultOfAnAttemptCounts) {
  for (bool ios : {false, true}) {
    SCOPED_TRACE(ios ? "iOS" : "Android");
    Wrapper w(ios);
    int completions = 0;
    // The completion callback is handed the wrapper itself, so the check compares addresses.
    w.gc.login(true, [&](CommGGGameCenter& g) {
      EXPECT_EQ(&g, &w.gc);
      ++completions;
    });
    w.service.answer(success(ios));
    w.service.answer(success(ios));
    engine::LogCapture quiet;
    // Third answer to the same attempt. If it were taken as a result, a signed-in player would be
    // recorded as having refused.
    w.service.answer(ios ? iosCancel() : androidCancel());
    EXPECT_EQ(w.logins, 1);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(w.refusals.empty());
    EXPECT_EQ(w.recorder.timesOccured("gcWasRefused"), 0);
    // A new attempt has a first result of its own.
    w.gc.login(false);
    w.service.answer(success(ios));
    EXPECT_EQ(w.logins, 2);
  }
}

TEST(GameCenterSignIn, WhatCountsAsTheplayersRefusal) {
  struct Case {
    const char* name;
    bool ios;
    // Whether a ShowSignIn event comes before the result. That event is not a result itself: the
    // answer after it still decides the attempt.
    bool screenShown;
    GameServicesEvent result;
    bool refusal;
  };
  // The copies differ from iosCancel() in one field each, so a changed outcome can only come from
  // that field.
  GameServicesEvent iosOther = iosCancel();
  iosOther.errorMessage = "The operation was canceled by the server.";
  GameServicesEvent iosSignedIn = iosCancel();
  iosSignedIn.data = true;
  const std::vector<Case> cases = {
      {"iOS cancel of the screen it showed", true, true, iosCancel(), true},
      {"iOS cancel without a screen in this attempt", true, false, iosCancel(), false},
      {"iOS cancel not by the user", true, true, iosOther, false},
      {"iOS cancel with data true", true, true, iosSignedIn, false},
      {"Android cancel", false, false, androidCancel(), true},
      {"Android error", false, true, {.type = Type::Login, .isError = true, .errorCode = 7}, false},
      {"Android error code alone", false, false, {.type = Type::Login, .errorCode = 8}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new wrapper for each case starts the recorder at zero, so a refusal is reported as number
    // 1.
    Wrapper w(c.ios);
    w.gc.login(true);
    if (c.screenShown) w.service.answer({.type = Type::ShowSignIn});
    EXPECT_EQ(w.gc.loginWasShown(), c.screenShown);
    {
      engine::LogCapture log;
      w.service.answer(c.result);
      // The failure is logged in each case, whether or not it counts as a refusal, even for the
      // iOS answer whose data is true.
      EXPECT_NE(log.text().find("fail to login"), std::string::npos);
    }
    // The flag falls with the result. Left standing, it would let a later attempt that showed no
    // screen pass for one that did, and its cancel would count as a refusal.
    EXPECT_FALSE(w.gc.loginWasShown());
    EXPECT_EQ(w.logins, 0);
    EXPECT_EQ(w.recorder.timesOccured("gcWasRefused"), c.refusal ? 1 : 0);
    EXPECT_EQ(w.refusals, c.refusal ? std::vector<int64_t>{1} : std::vector<int64_t>{});
  }
}

TEST(GameCenterSignIn, ThreeRefusalsAreCountedOneTwoThreeAndPersist) {
  Wrapper w(false);
  engine::LogCapture quiet;
  for (int i = 0; i < 3; ++i) {
    w.gc.login(true);
    w.service.answer(androidCancel());
    // The refusals fall at 0, 1 and 2 seconds after the start of the clock, one second apart, so
    // the stored time shows which of them was kept.
    w.time.advance(1000);
  }
  EXPECT_EQ(w.refusals, (std::vector<int64_t>{1, 2, 3}));
  json stored = w.files.readJson("EventRecorder");
  // The recorder keeps two values per event: the count under the name with "_n", and the time of
  // the last occurrence in seconds under the plain name. The third refusal came 2 seconds after
  // the start, hence the + 2.
  EXPECT_EQ(stored["gcWasRefused_n"], 3);
  EXPECT_EQ(stored["gcWasRefused"], testkit::kWallStart / 1000 + 2);
}

TEST(GameCenterSignIn, AndroidWithoutTheServiceAppStopsAtTheStart) {
  Wrapper w(false);
  // Changing this after the wrapper is built still works because login() is what starts the
  // service.
  w.service.available = false;
  engine::LogCapture log;
  w.gc.login(true);
  EXPECT_NE(log.text().find("fail to init, no GS installed?"), std::string::npos);
  EXPECT_TRUE(w.gc.noGsInDevice());
  // A failed start ends the attempt: no sign-in request follows it.
  EXPECT_TRUE(w.service.logins.empty());
}

TEST(GameCenterSignIn, ServicesAndConnection) {
  Wrapper ios(true, /*simulator=*/true);
  Wrapper android(false);
  EXPECT_EQ(ios.gc.getServiceName(), "Game Center");
  EXPECT_EQ(android.gc.getServiceName(), "Google Play");
  // The simulator first starts the plug-in under the game's short name; Game Center signs in
  // through its own start, Google Play through a sign-in request after it.
  ios.gc.login(false);
  EXPECT_EQ(ios.service.inits, (std::vector<std::string>{"tarvok", "gamecenter"}));
  EXPECT_TRUE(ios.service.logins.empty());
  android.gc.login(true);
  EXPECT_EQ(android.service.inits, (std::vector<std::string>{"google"}));
  EXPECT_EQ(android.service.logins, (std::vector<bool>{true}));
  // iOS remembers the sign-in for the run; Android asks the service every time.
  EXPECT_FALSE(ios.gc.isConnected());
  ios.service.answer(success(true));
  EXPECT_TRUE(ios.gc.isConnected());
  android.service.answer(success(false));
  // The success just delivered is not enough on Android: isConnected() passes on the service's own
  // answer, which is still false here.
  EXPECT_FALSE(android.gc.isConnected());
  android.service.connected = true;
  EXPECT_TRUE(android.gc.isConnected());
}

TEST(GameCenterReports, AchievementsShowTheirBannerUnlessToldNot) {
  Wrapper w(false);
  w.gc.unlockAchievement("a");
  w.gc.unlockAchievement("b", 3.0);
  w.gc.unlockAchievement("c", std::nullopt, false);
  // Whole records are compared, so a lost field or a changed default fails as well as a wrong
  // value.
  EXPECT_EQ(w.service.unlocks,
            (std::vector<json>{{{"id", "a"}, {"progress", nullptr}, {"banner", true}},
                               {{"id", "b"}, {"progress", 3.0}, {"banner", true}},
                               {{"id", "c"}, {"progress", nullptr}, {"banner", false}}}));
  w.gc.showAchievements();
  // Neither call names a scope, so both use AllTime. A missing board appears as "-" in the record.
  w.gc.showLeaderboards("board");
  w.gc.showLeaderboards();
  EXPECT_EQ(w.service.screens,
            (std::vector<std::string>{"achievements", "leaderboards board AllTime",
                                      "leaderboards - AllTime"}));
}

// On iOS the player's entry is read out of a scores answer, and failures are sorted by code: 6
// gives a text for the player, 17 a score of 0 without a rank, and 3 does not reach the caller.
TEST(GameCenterReports, ThePlayersOwnEntryOnIos) {
  struct Case {
    const char* name;
    platform::ScoresAnswer answer;
    json expected;  // null: no callback
  };
  const std::vector<Case> cases = {
      {"an entry",
       {.localPlayer = platform::ScoresAnswer::Entry{42, 7}},
       {{"leaderBoardId", "lb"}, {"score", 42}, {"rank", 7}}},
      {"not signed in",
       {.isError = true, .errorCode = 6},
       {{"errorType", "فشل في تسجيل الدخول للGame Center\nحاول لاحقاً"}}},
      {"no entry yet is a score of 0",
       {.isError = true, .errorCode = 17},
       {{"leaderBoardId", "lb"}, {"score", 0}}},
      {"another failure calls nothing", {.isError = true, .errorCode = 3}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Wrapper w(true);
    // Starts as JSON null, the same value the silent case expects, so a callback with any record
    // would show up as a difference.
    json got;
    w.gc.loadLocalPlayerScore("lb", [&](const json& r) { got = r; });
    // Has to stop the test here, because the next line indexes the first answer.
    ASSERT_EQ(w.service.scoreAnswers.size(), 1u);
    w.service.scoreAnswers[0](c.answer);
    EXPECT_EQ(got, c.expected);
  }
}

// Android uses another request than iOS: the service gives a finished record, which goes to the
// callback unchanged and stays readable through localPlayerScore().
TEST(GameCenterReports, ThePlayersOwnRecordOnAndroidIsKeptAsGiven) {
  Wrapper w(false);
  json got;
  w.gc.loadLocalPlayerScore("lb", [&](const json& r) { got = r; });
  const json record = {{"rank", 3}, {"score", 120}, {"leaderBoardId", "lb"}};
  w.service.recordAnswers.at(0)(record);
  EXPECT_EQ(got, record);
  EXPECT_EQ(w.gc.localPlayerScore(), record);
}

// The parts are declared one by one instead of through Wrapper, because gc has to be destroyed
// while the service and its stored listener live on.
TEST(GameCenterReports, AnswersAfterTheWrapperIsGoneFallOnNothing) {
  testkit::Files files;
  testkit::Time time;
  CommEventRecorder recorder{files.io, time.clock};
  HandService service;
  int logins = 0;
  {
    CommGGGameCenter gc(service, recorder, false, false);
    gc.setLoginListener([&] { ++logins; });
    gc.login(true);
  }
  // The service still holds the listener of the destroyed wrapper. Calling it must neither touch
  // that object nor reach the login listener.
  service.answer(success(false));
  EXPECT_EQ(logins, 0);
}

}  // namespace
}  // namespace tarvok::game
