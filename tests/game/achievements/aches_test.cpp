/*
 * Plays solved levels and one-off deeds into the achievements and checks what comes back, what is
 * stored in the "aches" file and what reaches the game service. Signed out, progress gathers in a
 * queue under the platform's identifiers; signed in, it goes straight to the service. Android gets
 * steps to add up, iOS the percentage reached so far. Each rig has its own folder, and calling
 * build again acts as a restart that reads the same files. reports drains the event log, so each
 * call shows only what was sent since the log was last read.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "game/achievements/AchRig.h"

namespace tarvok::game {
namespace {

using nlohmann::json;
using testkit::AchRig;
using testkit::Report;

// ---- Combo milestones -----------------------------------------------------------------

struct Solve {
  int64_t level;
  bool firstHit;
};

// Levels from `from` on, one per solve.
std::vector<Solve> run(int64_t from, int n, bool firstHit = true) {
  // run(11, 3) gives levels 11, 12 and 13, so joined runs can carry on the level numbers.
  std::vector<Solve> out;
  for (int i = 0; i < n; ++i) out.push_back({from + i, firstHit});
  return out;
}

std::vector<Solve> operator+(std::vector<Solve> a, const std::vector<Solve>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct ComboCase {
  const char* name;
  std::vector<Solve> solves;
  // (position in the solves, 1-based) -> milestone index returned there; nothing elsewhere.
  std::vector<std::pair<int, int>> milestones;
  // The run and the best run after the last solve, both as returned and as stored.
  int64_t currCombo;
  int64_t maxCombo;
};

TEST(AchesCombo, MilestonesAreNewBestsOfExactlyFiveTenTwentyThirtyFiftyOverLevelsAboveTen) {
  // A milestone needs a run that hits its length exactly and beats the best so far. In the second
  // case the run reaches 5 at solve 5; after the miss it reaches 5 again at solve 13, but the best
  // is 7 by then, so nothing is returned. In the third, ten in a row after the miss end at solve
  // 17 and pass the best of 6, which gives milestone 2.
  const std::vector<ComboCase> cases = {
      {"a first run of sixty", run(11, 60), {{5, 1}, {10, 2}, {20, 3}, {30, 4}, {50, 5}}, 60, 60},
      {"a wrong pin ends the run, not the best",
       run(11, 7) + run(18, 1, false) + run(19, 7),
       {{5, 1}},
       7,
       7},
      {"a later run passing the old best reaches the next level",
       run(11, 6) + run(17, 1, false) + run(18, 10),
       {{5, 1}, {17, 2}},
       10,
       10},
      {"a run equal to the best earns nothing again",
       run(11, 5) + run(16, 1, false) + run(17, 5),
       {{5, 1}},
       5,
       5},
      {"levels one to ten count for nothing", run(1, 10) + run(11, 5), {{15, 1}}, 5, 5},
      {"misses on levels one to ten do not end a run",
       run(11, 3) + std::vector<Solve>{{5, false}} + run(14, 2),
       {{6, 1}},
       5,
       5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AchRig r(false);
    std::vector<std::pair<int, int>> got;
    for (size_t i = 0; i < c.solves.size(); ++i) {
      auto m = r.aches->levelSolvedAt(c.solves[i].level, "map", c.solves[i].firstHit);
      if (m) got.emplace_back(static_cast<int>(i) + 1, *m);
    }
    EXPECT_EQ(got, c.milestones);
    EXPECT_EQ(r.aches->getCurrCombo(), c.currCombo);
    EXPECT_EQ(r.aches->getMaxCombo(), c.maxCombo);
    // Read straight after the solves, with no save call between, so each solve must write the
    // store itself.
    json stored = r.files.readJson("aches");
    EXPECT_EQ(stored["currCombo"], c.currCombo);
    EXPECT_EQ(stored["maxCombo"], c.maxCombo);
    // Each milestone reached is queued once (the player is signed out).
    for (const auto& [pos, index] : c.milestones) {
      EXPECT_EQ(stored["achIdToInc"][r.idOf("combo" + std::to_string(index))], true) << index;
    }
  }
}

// A stored run or topic count the game cannot have written (1e300 once converted with
// undefined behaviour, INT64_MAX overflowed the next step) counts as none.
TEST(AchesCombo, StoredCountsOutOfRangeCountAsNone) {
  AchRig r(false);
  r.files.writeRaw("aches", R"({"currCombo": 9223372036854775807, "maxCombo": 1e300,
                               "achIdToIncAgg": {"logo": -7}})");
  // The rig was built over an empty folder, so only this second build reads the file written
  // above. Too large and negative counts both become 0, and the next solve makes them 1.
  r.build();
  EXPECT_EQ(r.aches->getCurrCombo(), 0);
  EXPECT_EQ(r.aches->getMaxCombo(), 0);
  EXPECT_EQ(r.aches->topicCount("logo"), 0);
  r.aches->levelSolved(std::string("logo"), true);
  EXPECT_EQ(r.aches->getCurrCombo(), 1);
  EXPECT_EQ(r.aches->topicCount("logo"), 1);
}

TEST(AchesCombo, ComboLevelsByIndex) {
  // Indexes run from 1 to 5; a number on either side gives no value rather than the nearest
  // milestone.
  const std::vector<std::pair<int, std::optional<int64_t>>> cases = {
      {0, std::nullopt}, {1, 5}, {2, 10}, {3, 20}, {4, 30}, {5, 50}, {6, std::nullopt}};
  for (const auto& [index, levels] : cases)
    EXPECT_EQ(Aches::getComboLevels(index), levels) << index;
}

// ---- Topics ----------------------------------------------------------------------------

struct TopicRow {
  const char* key;
  int64_t target;
  const char* title;
  const char* name;
};

// Targets and texts are written out here and compared with those of the achievements, so a change
// to a topic has to be made in both places.
const std::vector<TopicRow> kTopics = {
    {"gen", 60, "مثقف", "معلومات عامة"},
    {"part", 20, "بش مهندس", "تقدير مسافات"},
    {"islam", 30, "فقيه", "دينية"},
    {"find", 30, "محقق", "ايجاد أشياء"},
    {"quiz", 15, "ذكي", "حل الغاز"},
    {"ball", 15, "كرويدو", "إيجاد الكرة"},
    {"sport", 20, "رياضي", "رياضية"},
    {"map", 30, "مستكشف", "خرائط وبلدان"},
    {"logo", 20, "علامة تجارية", "ماركات ولوجو"},
    {"diff", 20, "عيون الصقر", "إيجاد الاختلاف"},
    {"flag", 15, "بلادي بلادي", "أعلام ودول"},
    {"tech", 20, "خبير تقني", "تكنولوجيا وعلوم"},
    {"maze", 10, "حلال العقد", "متاهات"},
};

TEST(AchesTopics, EachTopicFillsAtItsTargetAndQueuesItsProgress) {
  for (bool ios : {false, true}) {
    for (const auto& t : kTopics) {
      SCOPED_TRACE(std::string(t.key) + (ios ? " iOS" : " Android"));
      AchRig r(ios);
      EXPECT_EQ(Aches::topicTarget(t.key), t.target);
      // Stops one solve short of the target: 59 for gen. The solve with a second pin must leave it
      // there, and the next first-hit solve fills it.
      for (int64_t i = 1; i < t.target; ++i) r.aches->levelSolved(t.key, true);
      EXPECT_FALSE(r.aches->isFilledPuzzType(t.key));
      // A solve with a second pin counts for nothing in the topic.
      r.aches->levelSolved(t.key, false);
      EXPECT_FALSE(r.aches->isFilledPuzzType(t.key));
      r.aches->levelSolved(t.key, true);
      EXPECT_TRUE(r.aches->isFilledPuzzType(t.key));
      auto info = r.aches->getPuzzTypeInfo(t.key);
      ASSERT_TRUE(info);
      EXPECT_EQ(info->count, t.target);
      EXPECT_EQ(info->title, t.title);
      EXPECT_EQ(info->name, t.name);
      // Android: one step per solve; iOS: the percentage of the target reached.
      json queued = r.aches->queue()[r.idOf(t.key)];
      ASSERT_TRUE(queued.is_number()) << r.aches->queue().dump();
      // The tolerance is for iOS, where shares of a target such as 100/30 have no exact double.
      EXPECT_NEAR(queued.get<double>(), ios ? 100.0 : static_cast<double>(t.target), 1e-9);
    }
  }
}

TEST(AchesTopics, UnknownTopicsCountTheRunButNoTopic) {
  AchRig r(false);
  r.aches->levelSolved(std::nullopt, true);
  r.aches->levelSolved(std::string("body"), true);  // a type, not a topic
  // Both solves lengthen the run, but the queue stays empty: neither names a topic, and a run of 2
  // is short of the first milestone at 5. A known topic without solves still has its info, with
  // count 0.
  EXPECT_EQ(r.aches->getCurrCombo(), 2);
  EXPECT_TRUE(r.aches->queue().empty());
  EXPECT_FALSE(r.aches->getPuzzTypeInfo("body"));
  EXPECT_FALSE(r.aches->isFilledPuzzType("body"));
  EXPECT_EQ(r.aches->getPuzzTypeInfo("gen")->count, 0);
}

TEST(AchesQueue, SignedOutSolvesQueueOneEntryThatGoesOutOnceAfterSignIn) {
  struct Case {
    bool ios;
    double queued;
  };
  // Three of the 30 map solves are 3 steps on Android and 3 * 100/30 = 10 percent on iOS. The iOS
  // entry is replaced by the newest share; adding 3.3, 6.7 and 10 would give 20.
  for (const Case& c : {Case{false, 3.0}, Case{true, 10.0}}) {
    SCOPED_TRACE(c.ios ? "iOS" : "Android");
    AchRig r(c.ios);
    for (int i = 0; i < 3; ++i) r.aches->levelSolved("map", true);
    EXPECT_EQ(r.aches->queue(), (json{{r.idOf("map"), c.queued}}));
    EXPECT_TRUE(r.reports().empty());
    // Signed out, a send keeps everything.
    {
      engine::LogCapture quiet;
      r.aches->submit();
    }
    EXPECT_EQ(r.aches->queue().size(), 1u);
    r.signInNow();
    // Signing in through signInNow does not send the queue by itself, so the test has to ask. The
    // second submit below finds nothing left to send.
    r.aches->submit();
    EXPECT_EQ(r.reports(), (std::vector<Report>{{r.idOf("map"), c.queued}}));
    EXPECT_TRUE(r.aches->queue().empty());
    EXPECT_EQ(r.files.readJson("aches")["achIdToInc"], json::object());
    r.aches->submit();
    EXPECT_TRUE(r.reports().empty());
  }
}

TEST(AchesQueue, SignedInReportsGoStraightOutAndClearTheirQueuedEntry) {
  // Android steps: one per solve. iOS: the share of the target reached so far, since Game
  // Center keeps a percentage of completion rather than adding what it is sent.
  struct Case {
    bool ios;
    std::vector<double> values;
  };
  for (const Case& c : {Case{false, {1, 1}}, Case{true, {100.0 / 30, 200.0 / 30}}}) {
    SCOPED_TRACE(c.ios ? "iOS" : "Android");
    AchRig r(c.ios);
    r.signInNow();
    // Throws away what the sign-in logged, so that the next look holds only the two solves.
    r.reports();
    r.aches->levelSolved("map", true);
    r.aches->levelSolved("map", true);
    auto got = r.reports();
    ASSERT_EQ(got.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(got[i].id, r.idOf("map"));
      EXPECT_NEAR(*got[i].progress, c.values[i], 1e-9);
    }
    EXPECT_TRUE(r.aches->queue().empty());
    r.aches->unlock("coupon");
    EXPECT_EQ(r.reports(), (std::vector<Report>{{r.idOf("coupon"), std::nullopt}}));
  }
}

TEST(AchesQueue, AnEntryQueuedBeforeSignInIsSentWithItsSumAndDropped) {
  AchRig r(false);
  r.aches->levelSolved("flag", true);
  r.aches->levelSolved("flag", true);
  r.signInNow();
  // The same achievement reported while signed in carries what waited.
  r.aches->levelSolved("flag", true);
  // One report of 2 waiting steps plus the new one. Sending just 1 and dropping the entry would
  // lose two solves on Android, where steps are added up.
  EXPECT_EQ(r.reports(), (std::vector<Report>{{r.idOf("flag"), 3.0}}));
  EXPECT_TRUE(r.aches->queue().empty());
}

TEST(AchesQueue, TheQueueSurvivesARestartAndFlushesAtTheNextSignIn) {
  AchRig r(false);
  // Set before the restart, because build makes new settings from the same folder and onStart then
  // reads the level from them.
  r.settings->set(AppSettings::maxSolvedLevelKey, 12);
  r.aches->unlock("coupon");
  r.aches->levelSolved("map", true);
  r.aches->levelSolved("map", true);
  r.aches->unlock("nosuchkey");  // no identifier: ignored
  r.build();
  EXPECT_EQ(r.aches->queue(), (json{{r.idOf("coupon"), true}, {r.idOf("map"), 2}}));
  // The start event signs in silently (level 12 >= 10); the login listener sends the queue.
  r.signIn->onStart();
  // The service answers on a timer, so the login listener runs only once time has moved.
  r.time.advance(platform::DesktopGameServices::kAnswerMs);
  auto got = r.reports();
  // Each report is looked up on its own, so neither the order of sending nor further reports
  // matter here.
  EXPECT_NE(std::find(got.begin(), got.end(), Report{r.idOf("coupon"), std::nullopt}), got.end());
  EXPECT_NE(std::find(got.begin(), got.end(), Report{r.idOf("map"), 2.0}), got.end());
  EXPECT_EQ(r.files.readJson("aches")["achIdToInc"], json::object());
  EXPECT_EQ(r.services->achievements()[r.idOf("coupon")]["completed"], true);
}

// ---- One-off deeds ---------------------------------------------------------------------

TEST(AchesDeeds, AddictedAtSevenDaysFollowerAtTheThirdSyncedLogoTap) {
  AchRig r(false);
  r.aches->aggregateOpens(6);
  EXPECT_TRUE(r.aches->queue().empty());
  r.aches->aggregateOpens(7);
  EXPECT_EQ(r.aches->queue()[r.idOf("addicted")], true);

  r.aches->logoTapped();  // unsynced: not counted
  EXPECT_TRUE(r.files.readJson("aches")["logoTappedCount"].is_null());
  // From here the clock has network time, and taps start to count; the tap before it left no count
  // in the store.
  r.syncClock();
  // Pairs the stored count after each tap with whether follower is queued. It is queued from the
  // third tap on, and the count stops at 5, so the sixth tap leaves it unchanged.
  const std::vector<std::pair<int64_t, bool>> taps = {{1, false}, {2, false}, {3, true},
                                                      {4, true},  {5, true},  {5, true}};
  for (const auto& [count, follower] : taps) {
    r.aches->logoTapped();
    EXPECT_EQ(r.files.readJson("aches")["logoTappedCount"], count);
    EXPECT_EQ(r.aches->queue().contains(r.idOf("follower")), follower) << count;
  }
}

TEST(AchesIds, PlatformIdentifiers) {
  EXPECT_EQ(Aches::platformId("combo1", true), "tarvok_combo1");
  EXPECT_EQ(Aches::platformId("askFriend", true), "tarvok_askFriend");
  EXPECT_FALSE(Aches::platformId("nosuch", true));
  EXPECT_FALSE(Aches::platformId("nosuch", false));
  // Every Android identifier is its own.
  std::set<std::string> ids;
  // Two keys sharing an identifier would credit one achievement with the other's progress. The
  // insert fails on a repeat and names the key.
  for (const char* k :
       {"combo1",  "combo2",    "combo3", "combo4", "combo5",   "gen",      "part",
        "islam",   "find",      "quiz",   "ball",   "sport",    "map",      "logo",
        "diff",    "flag",      "tech",   "maze",   "farm5",    "farm10",   "lost",
        "unlucky", "askFriend", "coupon", "lucky",  "follower", "addicted", "share"}) {
    auto id = Aches::platformId(k, false);
    ASSERT_TRUE(id) << k;
    EXPECT_TRUE(ids.insert(*id).second) << k;
  }
  // Milestones go into the same set, so they may not clash with the keys above either. They are
  // numbered from 1.
  for (int i = 1; i <= LevelsAchieve::kMilestones; ++i) {
    EXPECT_TRUE(ids.insert(*LevelsAchieve::milestoneId(i, false)).second) << i;
  }
}

// ---- A damaged store -------------------------------------------------------------------

TEST(AchesStore, ACorruptOrMistypedFileGivesTheDefaults) {
  // The first four cases are not a JSON object at all; the last is a sound object whose fields
  // each have the wrong type, so every field must fall back on its own. The binary case states its
  // length because its first byte is zero.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"cut short", "{\"currCombo\": 4, \"maxC"},
      {"not an object", "[1, 2, 3]"},
      {"empty", ""},
      {"binary", std::string("\x00\xff\xfe", 3)},
      {"mistyped values",
       R"({"currCombo":"x","maxCombo":null,"achIdToInc":5,"achIdToIncAgg":[1],"logoTappedCount":"7"})"},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    engine::LogCapture quiet;
    AchRig r(false);
    r.files.writeRaw("aches", bytes);
    // Reads the damaged file in place of the empty folder the rig started with. Loading must give
    // defaults, not throw.
    r.build();
    EXPECT_EQ(r.aches->getCurrCombo(), 0);
    EXPECT_EQ(r.aches->getMaxCombo(), 0);
    EXPECT_EQ(r.aches->queue(), json::object());
    EXPECT_EQ(r.aches->getPuzzTypeInfo("map")->count, 0);
    // The next change writes a sound store.
    r.aches->levelSolved("map", true);
    json stored = r.files.readJson("aches");
    EXPECT_EQ(stored["currCombo"], 1);
    // Compared whole, so anything kept from the damaged file would show.
    EXPECT_EQ(stored["achIdToIncAgg"], (json{{"map", 1}}));
    EXPECT_EQ(stored["achIdToInc"], (json{{r.idOf("map"), 1}}));
  }
}

}  // namespace
}  // namespace tarvok::game
