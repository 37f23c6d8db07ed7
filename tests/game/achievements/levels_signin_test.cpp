/*
 * Checks how solved levels become milestone reports, which share card a level earns, and when the
 * game signs the player in by itself. Each case puts the earlier state into an AchRig through its
 * settings, recorder or remote values, runs a rule, and reads what the platform's services were
 * asked. The rules share state through the settings: Ach_submitedLvls holds the level count last
 * reported and decides what is still to be sent. Refusals are shared through the recorder, which
 * outlives a new build(). The sign-in cases need their state in place before build() and the start
 * hooks run.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "game/achievements/AchRig.h"

namespace tarvok::game {
namespace {

using nlohmann::json;
using testkit::AchRig;

// ---- Level milestones ------------------------------------------------------------------

struct MilestoneCase {
  const char* name;
  bool ios;
  int64_t submitted;  // Ach_submitedLvls before
  int64_t solved;
  // True when more levels are solved than were submitted before, even if no milestone is left to
  // report, as for 900 after 800. False when the number is the same or lower.
  std::optional<bool> result;
  std::vector<std::pair<int, double>> reports;  // milestone index -> value, in order sent
};

// Android gets the steps to add, iOS a percentage: 150 after 120 is 30 more steps or 150 / 200 =
// 75 percent of milestone 4. A milestone is first reported once the one before it is reached, and
// then in full. So 40 after 15 sends all 40 steps for milestone 3, but only the missing 15 of 30
// for milestone 2.
TEST(LevelMilestones, ProgressPerPlatformFromWhatWasReportedBefore) {
  const std::vector<MilestoneCase> cases = {
      {"Android, first report at 120", false, 0, 120, true, {{4, 120}, {3, 100}, {2, 30}, {1, 10}}},
      {"Android, 150 after 120 adds the new steps", false, 120, 150, true, {{4, 30}}},
      {"Android, 40 after 15: new steps and a first report",
       false,
       15,
       40,
       true,
       {{3, 40}, {2, 15}}},
      {"Android, 10 after 9: the first milestone's last step",
       false,
       9,
       10,
       true,
       {{2, 10}, {1, 1}}},
      {"Android, nothing new", false, 50, 50, false, {}},
      {"Android, fewer than before", false, 50, 20, false, {}},
      {"Android, past the last milestone", false, 800, 900, true, {}},
      {"iOS, first report at 120", true, 0, 120, true, {{4, 60}, {3, 100}, {2, 100}, {1, 100}}},
      {"iOS, 150 after 120", true, 120, 150, true, {{4, 75}}},
      {"iOS, 5 levels", true, 0, 5, true, {{1, 50}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AchRig r(c.ios);
    r.settings->set(AppSettings::Ach_submitedLvls, c.submitted);
    r.signInNow();
    // Called for its effect alone: it drops what signing in reported, so that the later call
    // returns just what solvedLevels() sent.
    r.reports();
    EXPECT_EQ(r.levels->solvedLevels(c.solved), c.result);
    std::vector<testkit::Report> want;
    for (const auto& [index, value] : c.reports) {
      want.push_back({*LevelsAchieve::milestoneId(index, c.ios), value});
    }
    EXPECT_EQ(r.reports(), want);
    // The remembered count moves only with a true result. With 20 solved after 50 submitted it
    // stays 50, so steps already sent are not sent again.
    EXPECT_EQ(r.settings->getInt(AppSettings::Ach_submitedLvls),
              *c.result ? c.solved : c.submitted);
  }
}

TEST(LevelMilestones, SignedOutNothingIsReportedOrRemembered) {
  AchRig r(false);
  EXPECT_EQ(r.levels->solvedLevels(120), std::nullopt);
  EXPECT_TRUE(r.reports().empty());
  EXPECT_EQ(r.settings->getInt(AppSettings::Ach_submitedLvls), 0);
  // The signed-out call does not even save the settings. The levels stay unreported and can go out
  // in full after a sign-in.
  EXPECT_FALSE(r.files.exists("settings1"));
}

// The level earns the highest card it has reached, unless the level shared last had already
// reached that card. Level 35 gives card 2 after a share at 1 but nothing after one at 30, and
// level 5000 goes straight to card 7.
TEST(LevelMilestones, ShareCards) {
  struct Case {
    int64_t level;
    int64_t shared;
    std::optional<int> card;
    const char* title;
  };
  const std::vector<Case> cases = {
      {35, 1, 2, "تستاهل دراجة"},         {35, 30, std::nullopt, ""},
      {29, 1, std::nullopt, ""},          {10, 1, std::nullopt, ""},
      {100, 30, 3, "تستاهل دراجة نارية"}, {150, 100, std::nullopt, ""},
      {799, 400, 6, "تستاهل طيارة"},      {800, 600, 7, "تستاهل مكوك"},
      {5000, 1, 7, "تستاهل مكوك"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.level) + " after " + std::to_string(c.shared));
    AchRig r(false);
    r.settings->set(AppSettings::achCardShared, c.shared);
    EXPECT_EQ(r.levels->levelShareCard(c.level), c.card);
    auto info = r.levels->levelShareCardInfo(c.level);
    ASSERT_EQ(info.has_value(), c.card.has_value());
    if (info) {
      EXPECT_EQ(info->first, *c.card);
      EXPECT_EQ(info->second, c.title);
    }
  }
}

// ---- The sign-in rules -----------------------------------------------------------------

struct AutoLoginCase {
  const char* name;
  bool ios;
  std::optional<int64_t> configuredLevel;  // gcAutoLoginLevel; nothing: the default
  int64_t solved;
  int refusals;        // "gcWasRefused" recorded, the last one...
  int64_t refusedAgo;  // ...this many seconds before the start
  bool reviewWindow;
  bool signsIn;
};

// Android signs in from the configured level on, unless a refusal is at most 300 seconds old; the
// number of refusals does not matter. iOS counts the level being played, so 9 solved is enough for
// level 10, and three refusals stop it however old they are. The review window overrides both iOS
// conditions.
TEST(GcSignInRules, AutoLoginLevelsRefusalsAndTheRefusalMemoryPerPlatform) {
  const std::vector<AutoLoginCase> cases = {
      {"Android below the default level 10", false, std::nullopt, 9, 0, 0, false, false},
      {"Android at level 10", false, std::nullopt, 10, 0, 0, false, true},
      {"Android configured level 3", false, 3, 3, 0, 0, false, true},
      {"Android refused 299 s ago", false, std::nullopt, 20, 1, 299, false, false},
      {"Android refused exactly 300 s ago still remembers", false, std::nullopt, 20, 1, 300, false,
       false},
      {"Android refused 301 s ago has forgotten", false, std::nullopt, 20, 1, 301, false, true},
      {"Android refused five times long ago", false, std::nullopt, 20, 5, 3600, false, true},
      {"iOS default level 0 signs a new player in", true, std::nullopt, 0, 0, 0, false, true},
      {"iOS one level below the configured 10", true, 10, 9, 0, 0, false, true},
      {"iOS two below", true, 10, 8, 0, 0, false, false},
      {"iOS after two refusals, even just now", true, std::nullopt, 5, 2, 0, false, true},
      {"iOS after three refusals", true, std::nullopt, 5, 3, 100000, false, false},
      {"iOS in the review window whatever else", true, 10, 0, 3, 0, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AchRig r(c.ios);
    if (c.configuredLevel)
      r.remote.setValues({{AppConfiguration::gcAutoLoginLevel, *c.configuredLevel}});
    r.settings->set(AppSettings::maxSolvedLevelKey, c.solved);
    // All refusals are recorded at one instant and the clock moves afterwards, so refusedAgo is
    // the age of the last one.
    for (int i = 0; i < c.refusals; ++i) r.recorder->record(CommGGGameCenter::kRefusedEvent);
    r.time.advance(c.refusedAgo * 1000);
    r.reviewWindow = c.reviewWindow;
    r.build();
    // Both platform's hooks run; each acts on its own platform only.
    r.signIn->applyIosRule();
    r.signIn->onStart();
    if (c.ios) {
      // Game Center waits for the network's time.
      EXPECT_FALSE(r.loginAsked());
      r.syncClock();
    }
    EXPECT_EQ(r.loginAsked(), c.signsIn);
    EXPECT_EQ(r.gc->refreshesOnResume(), c.ios && c.signsIn);
  }
}

TEST(GcSignInRules, AfterEachSignInBothBoardsTheMilestonesAndTheQueueGoOut) {
  AchRig r(false);
  r.settings->set(AppSettings::maxSolvedLevelKey, 12);
  r.settings->set(AppSettings::maxCombos, 4);
  // Unlocked before any sign-in, so it waits in the queue, which the sign-in has to empty.
  r.aches->unlock("lucky");
  r.signIn->onStart();
  r.time.advance(platform::DesktopGameServices::kAnswerMs);
  auto scores = r.operations("setHighScore");
  ASSERT_EQ(scores.size(), 2u);
  EXPECT_EQ(scores[0]["leaderboard"], r.config->getText(AppConfiguration::LevelLBId));
  EXPECT_EQ(scores[0]["score"], 12);
  EXPECT_EQ(scores[1]["leaderboard"], r.config->getText(AppConfiguration::ComboLBId));
  EXPECT_EQ(scores[1]["score"], 4);
  EXPECT_EQ(r.services->score(r.config->getText(AppConfiguration::LevelLBId)), 12);
  // Milestones 2 (30 levels) and 1, then the queue.
  auto reports = r.services->achievements();
  // Twelve solved levels are capped at the 10 steps of milestone 1 and count as 12 of 30 for
  // milestone 2.
  EXPECT_EQ(reports[*LevelsAchieve::milestoneId(1, false)]["progress"], 10.0);
  EXPECT_EQ(reports[*LevelsAchieve::milestoneId(2, false)]["progress"], 12.0);
  EXPECT_EQ(reports[r.idOf("lucky")]["completed"], true);
  EXPECT_EQ(r.settings->getInt(AppSettings::Ach_submitedLvls), 12);
  EXPECT_TRUE(r.aches->queue().empty());
}

TEST(GcSignInRules, ACancelledStartSignInIsRememberedAndNotRetriedWithinTheMemory) {
  AchRig r(false);
  r.settings->set(AppSettings::maxSolvedLevelKey, 12);
  r.services->setSignIn(platform::DesktopGameServices::SignIn::Cancel);
  {
    engine::LogCapture quiet;
    r.signIn->onStart();
    r.time.advance(platform::DesktopGameServices::kAnswerMs);
  }
  EXPECT_EQ(r.recorder->timesOccured(CommGGGameCenter::kRefusedEvent), 1);
  EXPECT_FALSE(r.gc->isConnected());
  // Clears the first start's sign-in from the log, since loginAsked() would otherwise find it
  // after the second start.
  r.log.take();
  // The refusal was recorded when the answer came, so this start is 299 seconds after it. The next
  // one, 2 seconds later, is at 301 and past the 300-second memory.
  r.time.advance(299000);
  r.build();
  r.signIn->onStart();
  EXPECT_FALSE(r.loginAsked());
  r.time.advance(2000);
  r.build();
  r.signIn->onStart();
  EXPECT_TRUE(r.loginAsked());
}

}  // namespace
}  // namespace tarvok::game
