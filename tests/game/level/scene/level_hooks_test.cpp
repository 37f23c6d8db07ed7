// What solving levels hands to the modules around the level scene: the analytics records and
// report-once marks, the crash-log breadcrumb, the topic and first-hit achievements, the
// leaderboards and the rank, and the progress tag of the push service.
#include <gtest/gtest.h>

#include "LevelGame.h"
#include "game/achievements/Aches.h"
#include "game/achievements/comm_GGGameCenter.h"
#include "game/config/app_configuration.h"
#include "game/persistence/app_settings.h"
#include "game/services/comm_analytics.h"
#include "platform/gameServices.h"

namespace tarvok::game::leveltest {
namespace {

using nlohmann::json;

constexpr int kMazeType = 14;  // the type code of the "maze" topic (a target of 10 solves)

// The game with what each solve handed to the solved step, which goes straight on to the next
// question.
struct HookedGame : LevelGame {
  HookedGame(const std::string& deviceName, int levels, std::function<int(int)> typeOf = {},
             const json& config = json::object())
      : LevelGame(deviceName, levels, std::move(typeOf), config) {
    app().levelServices().parts.solvedDialog = false;
  }
  std::vector<SolvedInfo> solvedDialogs;
  std::vector<json> events;  // what the platform saw, gathered by take()

  void signIn() {
    app().gameCenter().login(true);
    advance(platform::DesktopGameServices::kAnswerMs + 10);
    ASSERT_TRUE(app().gameCenter().isConnected());
  }
  // Forgets what the platform saw so far.
  void drain() {
    engine().eventLog().take();
    events.clear();
  }
  // The events of one kind since the last call, all of them when kind is empty.
  std::vector<json> take(const std::string& kind) {
    for (auto& e : engine().eventLog().take()) events.push_back(std::move(e));
    std::vector<json> out;
    std::vector<json> rest;
    for (auto& e : events) (e.value("kind", "") == kind ? out : rest).push_back(std::move(e));
    events = std::move(rest);
    return out;
  }
  std::vector<json> gameServices(const std::string& operation) {
    std::vector<json> out;
    for (auto& e : take("gameServices")) {
      if (e.value("operation", "") == operation) out.push_back(e);
    }
    return out;
  }
  // Solves the current level with wrongFirst wrong pins before the answer, then waits for
  // the next question to have slid in.
  void solve(int wrongFirst = 0) {
    ASSERT_TRUE(scene()->puzzle());
    const PicturePoint answer = answerOf(scene()->puzzle()->id);
    for (int i = 0; i < wrongFirst; ++i) {
      placePin({answer.x, -200.0 + 60 * i});
      advance(SceneLevel::kWrongFeedbackMs + 10);
    }
    placePin(answer);
    advance(SceneLevel::kCorrectFeedbackMs + 1200);
    ASSERT_TRUE(scene() && scene()->lastSolved());
    solvedDialogs.push_back(*scene()->lastSolved());
  }
  std::string lb(const char* key) { return app().appConfiguration().getText(key); }
};

json custom(const std::string& category, const std::string& action, const std::string& label,
            std::optional<double> num = std::nullopt) {
  json e = {{"kind", "analytics"},
            {"event", "custom_event"},
            {"category", category},
            {"action", action},
            {"label", label}};
  if (num) e["num"] = *num;
  return e;
}

// Analytics events without the ones other parts of the game send, in order.
std::vector<json> levelReports(std::vector<json> events) {
  std::vector<json> out;
  for (auto& e : events) {
    if (e.value("event", "") != "custom_event") continue;
    const std::string c = e.value("category", "");
    if (c == "prog" || c == "Diff" || c == CommAnalytics::kReportOnceCategory) out.push_back(e);
  }
  return out;
}

// ---- analytics and the crash log

TEST(LevelReports, EachSolveReportsItsLevelAndPuzzleWithThePinsTheFirstLevelIsMarkedOnce) {
  HookedGame g("desktop", kLevels);
  g.openLevel();
  std::vector<json> crumbs = g.take("crashLog");
  // The play button asks for the entrance ad, then the home screen goes and the level comes.
  ASSERT_EQ(crumbs.size(), 3u) << nlohmann::json(crumbs).dump();
  EXPECT_EQ(crumbs[0].value("line", ""), "show enterance");
  EXPECT_EQ(crumbs[1].value("line", ""), "scene_main_menu did hide");
  EXPECT_EQ(crumbs[2].value("line", ""), "scene_level did show");
  g.solve();
  g.solve(2);
  const std::vector<json> expected = {
      {{"kind", "analytics"},
       {"event", "custom_event"},
       {"category", "report_once"},
       {"action", "Q1-open"}},
      custom("prog", "solved", "levIndx_1"),
      custom("Diff", "d", "levId_1", 1),
      custom("prog", "solved", "levIndx_2"),
      custom("Diff", "d", "levId_2", 3),  // two wrong pins and the answer
  };
  EXPECT_EQ(levelReports(g.take("analytics")), expected);
  // The same scene goes on to the next question: no new breadcrumb.
  EXPECT_TRUE(g.take("crashLog").empty());

  // Level 1 shown again, even after a restart, is not reported again.
  g.setSolved(0);
  g.restart();
  g.drain();
  g.openLevel();
  EXPECT_EQ(g.scene()->level(), 1);
  EXPECT_TRUE(levelReports(g.take("analytics")).empty());
  crumbs = g.take("crashLog");
  // The play button asks for the entrance ad, then the home screen goes and the level comes.
  ASSERT_EQ(crumbs.size(), 3u) << nlohmann::json(crumbs).dump();
  EXPECT_EQ(crumbs[0].value("line", ""), "show enterance");
  EXPECT_EQ(crumbs[1].value("line", ""), "scene_main_menu did hide");
  EXPECT_EQ(crumbs[2].value("line", ""), "scene_level did show");
}

TEST(LevelReports, TheCrashLogSwitchedOffTakesNoBreadcrumb) {
  HookedGame g("desktop", kLevels, {}, {{AppConfiguration::useCrashLog, false}});
  g.openLevel();
  EXPECT_TRUE(g.take("crashLog").empty());
}

// ---- topic and first-hit achievements

TEST(LevelAchievements, LevelsUpToTenCountForNoTopicAndNoRunAboveTenTheyDo) {
  HookedGame g("android", 21, [](int) { return kMazeType; });
  g.signIn();
  g.openLevel();
  g.drain();
  for (int level = 1; level <= 10; ++level) g.solve();
  ASSERT_EQ(g.solvedDialogs.size(), 10u);
  for (const SolvedInfo& info : g.solvedDialogs) {
    EXPECT_TRUE(info.firstHit) << info.level;
    EXPECT_FALSE(info.comboMilestone) << info.level;
    EXPECT_FALSE(info.topicCard) << info.level;
  }
  EXPECT_TRUE(g.gameServices("unlockAchievement").empty());
  EXPECT_EQ(g.app().aches().getCurrCombo(), 0);
  EXPECT_EQ(g.app().aches().topicCount("maze"), 0);

  // Levels 11 to 20: each first-hit solve steps the topic; the run's fifth and tenth levels
  // are combo milestones 1 and 2; the tenth maze solve fills the topic and its card is due.
  g.solvedDialogs.clear();
  const std::string maze = *Aches::platformId("maze", false);
  for (int level = 11; level <= 20; ++level) {
    g.solve();
    std::vector<json> reports = g.gameServices("unlockAchievement");
    std::vector<std::string> ids;
    for (const json& r : reports) ids.push_back(r.value("achievement", ""));
    std::vector<std::string> expected = {maze};
    if (level == 15) expected.push_back(*Aches::platformId("combo1", false));
    if (level == 20) expected.push_back(*Aches::platformId("combo2", false));
    EXPECT_EQ(ids, expected) << level;
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports[0]["progress"], 1.0) << level;  // one step on Android

    const SolvedInfo& info = g.solvedDialogs.back();
    EXPECT_EQ(info.level, level);
    EXPECT_EQ(info.comboMilestone, level == 15   ? std::optional<int>(1)
                                   : level == 20 ? std::optional<int>(2)
                                                 : std::nullopt);
    EXPECT_EQ(info.topicCard, level == 20 ? std::optional<std::string>("maze") : std::nullopt);
  }
  EXPECT_EQ(g.app().aches().getCurrCombo(), 10);

  // Once the topic's card was shown it is not due again; a solve after wrong pins ends the
  // run and steps no topic.
  g.app().appSettings().set(AppSettings::achPuzzTypeCards, json::array({"maze"}));
  g.solve(1);
  EXPECT_FALSE(g.solvedDialogs.back().topicCard);
  EXPECT_FALSE(g.solvedDialogs.back().firstHit);
  EXPECT_TRUE(g.gameServices("unlockAchievement").empty());
  EXPECT_EQ(g.app().aches().getCurrCombo(), 0);
}

TEST(LevelAchievements, SignedOutTheyWaitInTheQueue) {
  HookedGame g("android", 12);
  g.setSolved(10);
  g.openLevel();
  g.drain();
  g.solve();
  EXPECT_TRUE(g.gameServices("unlockAchievement").empty());
  EXPECT_EQ(g.app().aches().queue(), (json{{*Aches::platformId("gen", false), 1.0}}));
}

struct FarmCase {
  int beforeRestart;  // wrong pins placed, then the game restarts on the level
  int after;          // wrong pins placed after the restart
  std::vector<std::string> unlocked;
};

void PrintTo(const FarmCase& c, std::ostream* os) {
  *os << c.beforeRestart << " pins, a restart, then " << c.after;
}

class LevelFarm : public ::testing::TestWithParam<FarmCase> {};

TEST_P(LevelFarm, TheFifthAndTenthPinOnOnePictureUnlockTheirAchievements) {
  HookedGame g("android", kLevels);
  g.setSolved(3);
  g.signIn();
  g.openLevel();
  // Ten points of the picture, each well away from level 4's answer at (300, 0).
  int placed = 0;
  auto wrongPin = [&] {
    g.placePin({-200.0 + 100 * (placed % 5), placed < 5 ? -200.0 : 200.0});
    ++placed;
    g.advance(SceneLevel::kWrongFeedbackMs + 10);
  };
  for (int i = 0; i < GetParam().beforeRestart; ++i) wrongPin();
  if (GetParam().beforeRestart > 0) {
    g.restart();
    g.signIn();
    g.openLevel();
  }
  g.drain();
  for (int i = 0; i < GetParam().after; ++i) wrongPin();
  std::vector<std::string> ids;
  for (const json& r : g.gameServices("unlockAchievement")) {
    ids.push_back(r.value("achievement", ""));
  }
  std::vector<std::string> expected;
  for (const std::string& key : GetParam().unlocked) {
    expected.push_back(*Aches::platformId(key, false));
  }
  EXPECT_EQ(ids, expected);
}

INSTANTIATE_TEST_SUITE_P(Pins, LevelFarm,
                         ::testing::Values(FarmCase{0, 4, {}}, FarmCase{0, 5, {"farm5"}},
                                           FarmCase{0, 10, {"farm5", "farm10"}},
                                           FarmCase{4, 1, {"farm5"}},  // the restored pins count
                                           FarmCase{3, 7, {"farm5", "farm10"}},
                                           FarmCase{5, 4, {}}));

// ---- leaderboards and the rank

TEST(LevelScores, SignedInTheLevelGoesToItsBoardANewBestRunToTheOtherAndTheRankIsKept) {
  HookedGame g("android", kLevels);
  g.signIn();
  g.app().appSettings().set(AppSettings::maxCombos, 1);
  g.openLevel();
  g.drain();
  struct Step {
    int wrongFirst;
    std::optional<int64_t> comboBoard;  // the best run sent to the combo board
  };
  // Runs: 1 (not past the best of 1), 2 (a new best), 0, 1, 2 (not past 2), 3 (past it).
  const std::vector<Step> steps = {{0, {}}, {0, 2}, {1, {}}, {0, {}}, {0, {}}, {0, 3}};
  for (size_t i = 0; i < steps.size(); ++i) {
    const int level = static_cast<int>(i) + 1;
    g.solve(steps[i].wrongFirst);
    std::vector<json> scores = g.gameServices("setHighScore");
    std::vector<json> expected = {
        {{"leaderboard", g.lb(AppConfiguration::LevelLBId)}, {"score", level}}};
    if (steps[i].comboBoard) {
      expected.push_back(
          {{"leaderboard", g.lb(AppConfiguration::ComboLBId)}, {"score", *steps[i].comboBoard}});
    }
    for (json& s : scores) s = {{"leaderboard", s["leaderboard"]}, {"score", s["score"]}};
    EXPECT_EQ(scores, expected) << level;
    EXPECT_EQ(g.app().appSettings().getInt(AppSettings::rankNum), 1) << level;
    EXPECT_EQ(g.app().appSettings().getInt(AppSettings::rankOnLevel), level);
  }
}

TEST(LevelScores, SignedOutOrWithoutTheRankSwitchNothingIsAskedOrSent) {
  {
    HookedGame g("android", kLevels);
    g.openLevel();
    g.drain();
    g.solve();
    EXPECT_TRUE(g.gameServices("setHighScore").empty());
    EXPECT_TRUE(g.take("gameServices").empty());
    EXPECT_EQ(g.app().appSettings().getInt(AppSettings::rankOnLevel), -10);
  }
  {
    HookedGame g("android", kLevels, {}, {{AppConfiguration::showRankInGame, false}});
    g.signIn();
    g.openLevel();
    g.drain();
    g.solve();
    EXPECT_TRUE(g.gameServices("loadLocalPlayerScore").empty());
    EXPECT_EQ(g.app().appSettings().getInt(AppSettings::rankOnLevel), -10);
  }
}

// ---- the push service's progress tag

TEST(LevelProgressTag, LevelsOneTenAndEveryHundredthTagThePlayerOutsideTheSimulator) {
  for (const char* device : {"android", "desktop"}) {
    HookedGame g(device, 101);
    g.openLevel();
    g.drain();
    std::vector<std::string> tagged;
    auto solveAt = [&](int level) {
      g.setSolved(level - 1);
      g.scene()->showQuestion();
      g.advance(1200);
      g.solve();
      for (const json& e : g.take("pushTag")) {
        EXPECT_EQ(e.value("key", ""), "userProgress");
        tagged.push_back(e.value("value", ""));
      }
    };
    for (int level : {1, 2, 10, 11, 99, 100, 101}) solveAt(level);
    const std::vector<std::string> expected = std::string(device) == "android"
                                                  ? std::vector<std::string>{"1", "10", "100"}
                                                  : std::vector<std::string>{};
    EXPECT_EQ(tagged, expected) << device;
  }
}

}  // namespace
}  // namespace tarvok::game::leveltest
