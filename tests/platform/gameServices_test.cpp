/*
 * Drives DesktopGameServices through sign-in, scores, achievements and its screens on a simulated
 * clock, in an Android and an iOS form chosen by the last constructor argument. Requests are
 * answered by a timer kAnswerMs later, so a test makes its call, advances the time and only then
 * reads the answer. Results come back on two channels: the callbacks handed to the service, and
 * the records it writes to the event log. Taking the log empties it, so tests take it before a
 * step whose records they want to see alone.
 */
#include "platform/gameServices.h"

#include <gtest/gtest.h>

#include "engine/core/EventLog.h"
#include "game/TestKit.h"

namespace tarvok::platform {
namespace {

using nlohmann::json;
using Mode = DesktopGameServices::SignIn;
using Type = GameServicesEvent::Type;

// The timers and the log belong to the fixture, so they outlive the services that the tests build
// as locals.
struct Player : ::testing::Test {
  game::testkit::Time time;
  engine::EventLog log;
  std::vector<GameServicesEvent> heard;
  GameServicesListener listener = [this](const GameServicesEvent& e) { heard.push_back(e); };

  // Takes the log, so each call returns only what was recorded since the last one. A record with a
  // result is joined to it by a colon: signInAnswer with accepted becomes "signInAnswer:accepted".
  std::vector<std::string> operations() {
    std::vector<std::string> out;
    for (const auto& e : log.take()) {
      EXPECT_EQ(e["kind"], "gameServices");
      std::string op = e["operation"].get<std::string>();
      if (e.contains("result")) op.append(":").append(e["result"].get<std::string>());
      out.push_back(std::move(op));
    }
    return out;
  }
};

// Runs one sign-in per row. On Android it starts with login and ends in a Login event; on iOS init
// starts it and ends it in an Init event.
TEST_F(Player, SignInAnswersArriveLaterWithTheAnswerInForceThen) {
  struct Case {
    const char* name;
    bool ios;
    Mode mode;
    bool userInitiated;
    std::vector<std::string> operations;
    std::vector<Type> heard;
    bool error;
    bool cancelled;
    bool signedIn;
  };
  // The sign-in screen comes before an accepted or cancelled answer, except for a silent Android
  // login; a failure comes without it. Only Android sets the cancelled flag; a cancel on iOS is a
  // plain error. The iOS rows never use userInitiated.
  const std::vector<Case> cases = {
      {"Android silent accept",
       false,
       Mode::Accept,
       false,
       {"signInAnswer:accepted"},
       {Type::Login},
       false,
       false,
       true},
      {"Android asked accept",
       false,
       Mode::Accept,
       true,
       {"signInScreen", "signInAnswer:accepted"},
       {Type::ShowSignIn, Type::Login},
       false,
       false,
       true},
      {"Android cancel",
       false,
       Mode::Cancel,
       true,
       {"signInScreen", "signInAnswer:cancelled"},
       {Type::ShowSignIn, Type::Login},
       true,
       true,
       false},
      {"Android fail",
       false,
       Mode::Fail,
       true,
       {"signInAnswer:failed"},
       {Type::Login},
       true,
       false,
       false},
      {"iOS accept",
       true,
       Mode::Accept,
       false,
       {"signInScreen", "signInAnswer:accepted"},
       {Type::ShowSignIn, Type::Init},
       false,
       false,
       true},
      {"iOS cancel",
       true,
       Mode::Cancel,
       false,
       {"signInScreen", "signInAnswer:cancelled"},
       {Type::ShowSignIn, Type::Init},
       true,
       false,
       false},
      {"iOS fail",
       true,
       Mode::Fail,
       false,
       {"signInAnswer:failed"},
       {Type::Init},
       true,
       false,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture's list is shared by the rows, so it is emptied here, while a new service per row
    // keeps one row's sign-in out of the next.
    heard.clear();
    DesktopGameServices s(time.timers, log, c.ios);
    if (c.ios) {
      EXPECT_TRUE(s.init("gamecenter", listener));
    } else {
      // The listener goes to login alone, so the Login event must come through the one given
      // there.
      EXPECT_TRUE(s.init("google", {}));
      s.login(c.userInitiated, listener);
    }
    const std::vector<std::string> asked =
        c.ios ? std::vector<std::string>{"init"} : std::vector<std::string>{"init", "login"};
    EXPECT_EQ(operations(), asked);
    // Nothing inside the call; the driver may still change the answer.
    EXPECT_TRUE(heard.empty());
    s.setSignIn(c.mode);
    // Stopping one millisecond short and then adding it pins the delay: nothing is heard at
    // kAnswerMs - 1, and the screen and the answer are both there at kAnswerMs.
    time.advance(DesktopGameServices::kAnswerMs - 1);
    EXPECT_TRUE(heard.empty());
    time.advance(1);
    EXPECT_EQ(operations(), c.operations);
    std::vector<Type> types;
    for (const auto& e : heard) types.push_back(e.type);
    EXPECT_EQ(types, c.heard);
    EXPECT_EQ(heard.back().isError, c.error);
    EXPECT_EQ(heard.back().cancelled, c.cancelled);
    EXPECT_EQ(s.isConnected(), c.signedIn);
    // With no cancelled flag on iOS, the words in the message are what tells a cancel from a
    // failure.
    if (c.ios && c.mode == Mode::Cancel) {
      const std::string& m = heard.back().errorMessage;
      EXPECT_NE(m.find("user"), std::string::npos);
      EXPECT_NE(m.find("canceled"), std::string::npos);
      EXPECT_FALSE(heard.back().data);
    }
  }
}

// Android says no at once through init's return value. On iOS init still returns true, and the
// refusal arrives later as a single error event, with no sign-in screen before it.
TEST_F(Player, AnUnavailableServiceRefusesToStartOnAndroidOnly) {
  DesktopGameServices android(time.timers, log, false);
  android.setSignIn(Mode::Unavailable);
  EXPECT_FALSE(android.init("google", {}));
  DesktopGameServices ios(time.timers, log, true);
  ios.setSignIn(Mode::Unavailable);
  EXPECT_TRUE(ios.init("gamecenter", listener));
  time.advance(DesktopGameServices::kAnswerMs);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_TRUE(heard[0].isError);
}

TEST_F(Player, ScoresKeepTheBestAndAchievementsProgressPerPlatform) {
  for (bool ios : {false, true}) {
    SCOPED_TRACE(ios ? "iOS" : "Android");
    DesktopGameServices s(time.timers, log, ios);
    // Signed out, the service drops what it is sent.
    s.setHighScore("lb", 5);
    s.unlockAchievement("a", std::nullopt, true);
    EXPECT_FALSE(s.score("lb"));
    EXPECT_EQ(s.achievements(), json::object());
    // The iOS service is also given init, the call that starts its sign-in. Empty listeners are
    // allowed: the sign-in goes through with nobody to hear it.
    s.login(false, {});
    if (ios) s.init("gamecenter", {});
    time.advance(DesktopGameServices::kAnswerMs);
    ASSERT_TRUE(s.isConnected());
    s.setHighScore("lb", 5);
    s.setHighScore("lb", 3);
    EXPECT_EQ(s.score("lb"), 5);
    // On Android the three steps add up, 30 + 20 + 60 = 110; on iOS the highest, 60, stays.
    // Neither completes the achievement, while one sent without progress is completed at once.
    s.unlockAchievement("steps", 30.0, true);
    s.unlockAchievement("steps", 20.0, true);
    s.unlockAchievement("steps", 60.0, false);
    s.unlockAchievement("once", std::nullopt, true);
    json a = s.achievements();
    // Google Play adds steps; Game Center keeps the highest percentage and completes at 100.
    EXPECT_EQ(a["steps"]["progress"], ios ? 60.0 : 110.0);
    EXPECT_EQ(a["steps"]["completed"], false);
    EXPECT_EQ(a["once"]["completed"], true);
    // This lifts iOS to 100 and completes it; on Android the sum grows to 210 and the achievement
    // stays open.
    s.unlockAchievement("steps", 100.0, true);
    EXPECT_EQ(s.achievements()["steps"]["completed"], ios);
    // Drops the records of the calls above, so that the next unlock is the first record in the
    // log.
    log.take();
    s.unlockAchievement("x", 2.5, false);
    EXPECT_EQ(log.take()[0], (json{{"kind", "gameServices"},
                                   {"operation", "unlockAchievement"},
                                   {"achievement", "x"},
                                   {"progress", 2.5},
                                   {"banner", false},
                                   {"signedIn", true}}));
  }
}

TEST_F(Player, ThePlayersOwnEntryAndTheScreens) {
  DesktopGameServices ios(time.timers, log, true);
  std::vector<ScoresAnswer> answers;
  // Being signed out is no reason to answer inside the call: the error takes the same delay as a
  // score.
  ios.loadScores("lb", [&](const ScoresAnswer& a) { answers.push_back(a); });
  EXPECT_TRUE(answers.empty());
  time.advance(DesktopGameServices::kAnswerMs);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].errorCode, 6);  // not signed in
  ios.init("gamecenter", {});
  time.advance(DesktopGameServices::kAnswerMs);
  // The entry is looked up when the answer falls due, so the 40 set after this call is the value
  // reported.
  ios.loadScores("lb", [&](const ScoresAnswer& a) { answers.push_back(a); });
  ios.setScore("lb", 40);  // from another device, before the answer
  ios.loadScores("none", [&](const ScoresAnswer& a) { answers.push_back(a); });
  time.advance(DesktopGameServices::kAnswerMs);
  ASSERT_EQ(answers.size(), 3u);
  ASSERT_TRUE(answers[1].localPlayer);
  EXPECT_EQ(answers[1].localPlayer->value, 40);
  EXPECT_EQ(answers[1].localPlayer->rank, 1);
  EXPECT_EQ(answers[2].errorCode, 17);  // no entry

  DesktopGameServices android(time.timers, log, false);
  std::vector<json> records;
  // Unlike setHighScore, setScore works while signed out: this 7 is what the second load reports
  // after the login.
  android.setScore("lb", 7);
  // Requested before the login, this load is answered with an error even though the sign-in falls
  // due in the same advance.
  android.loadLocalPlayerScore("lb", [&](const json& r) { records.push_back(r); });
  android.login(false, {});
  time.advance(DesktopGameServices::kAnswerMs);
  android.loadLocalPlayerScore("lb", [&](const json& r) { records.push_back(r); });
  time.advance(DesktopGameServices::kAnswerMs);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0]["isError"], true);
  EXPECT_EQ(records[1], (json{{"leaderBoardId", "lb"}, {"score", 7}, {"rank", 1}}));

  log.take();
  android.showAchievements();
  android.showLeaderboards(std::nullopt, "AllTime", false);
  json events = log.take();
  // A leaderboard that is not named is recorded as null rather than left out, so the record keeps
  // the same fields.
  EXPECT_EQ(events[0], (json{{"kind", "gameServices"}, {"operation", "showAchievements"}}));
  EXPECT_EQ(events[1], (json{{"kind", "gameServices"},
                             {"operation", "showLeaderboards"},
                             {"leaderboard", nullptr},
                             {"timeScope", "AllTime"},
                             {"social", false}}));
}

// The timers live on after the service, so an answer still pending when it is destroyed must
// neither reach into it nor call the listener.
TEST_F(Player, AnswersDueAfterTheServiceIsGoneFallOnNothing) {
  {
    DesktopGameServices s(time.timers, log, false);
    s.login(true, listener);
  }
  time.advance(DesktopGameServices::kAnswerMs);
  EXPECT_TRUE(heard.empty());
}

}  // namespace
}  // namespace tarvok::platform
