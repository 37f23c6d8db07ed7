// The solved dialog as a player meets it: it opens over the solved level with its title and
// sound, Next comes in after a moment and shows the next question in the same scene, the back
// key does nothing while it is open, the rank counts down when it is fresh, and on the levels
// that ask for a star rating Next stays greyed and refuses until a star is chosen.
#include <gtest/gtest.h>

#include <ostream>

#include "LevelGame.h"
#include "engine/display/Text.h"
#include "game/common/GameRandom.h"
#include "game/common/sceneNavigation.h"
#include "game/level/scene/SolvedDialog.h"
#include "game/persistence/app_settings.h"

namespace tarvok::game::leveltest {
namespace {

using nlohmann::json;

struct Report {
  std::string category, action, label;
  std::optional<double> value;
};

// The level scene opened at a level, with the reports it hands to analytics.
struct SolvedGame : LevelGame {
  explicit SolvedGame(int level = 1, const json& config = json::object(), int levels = kLevels)
      : LevelGame("desktop", levels, {}, config) {
    setSolved(level - 1);
    openLevel();
  }
  // The analytics records so far.
  std::vector<Report> reports() {
    std::vector<Report> out;
    for (const json& e : events()) {
      if (e.value("kind", "") != "analytics" || e.value("event", "") != "custom_event") continue;
      Report r{e.value("category", ""), e.value("action", ""), e.value("label", ""), {}};
      if (e.contains("num") && e["num"].is_number()) r.value = e["num"].get<double>();
      out.push_back(r);
    }
    return out;
  }
  int puzzleId = 0;  // of the last level solved

  engine::DisplayPtr find(const std::string& name) { return firstNamed(scene()->view(), name); }
  std::string text(const std::string& name) {
    auto o = find(name);
    return o ? o->describeText() : "<none>";
  }
  bool dialogOpen() { return find("solvedDialog") != nullptr; }
  // The answer pinned and its delay over: the dialog opens.
  void solve() {
    ASSERT_TRUE(scene()->puzzle());
    puzzleId = scene()->puzzle()->id;
    placePin(answerOf(puzzleId));
    advance(SceneLevel::kCorrectFeedbackMs);
    ASSERT_TRUE(dialogOpen());
  }
  void tapNext() {
    auto next = find("solvedNext");
    ASSERT_TRUE(next);
    tap(*next);
  }
  std::vector<Report> qualityReports() {
    std::vector<Report> out;
    for (const auto& r : reports()) {
      if (r.category == "Quality") out.push_back(r);
    }
    return out;
  }
};

constexpr int64_t kNextReadyMs = SolvedDialog::kNextDelayMs + SolvedDialog::kNextInMs;

// ---- opening

TEST(SolvedDialog, ASolvedLevelOpensItWithItsTitleNextAndSoundAndNoRankOrStars) {
  SolvedGame g;
  g.sounds();
  g.solve();
  EXPECT_TRUE(LevelGame::heard(g.sounds(), Sounds::solvedDialog));
  EXPECT_EQ(g.text("solvedTitle"), "قمت بحل مرحلة: 1 !");
  EXPECT_EQ(g.text("solvedNextText"), "التالي");
  EXPECT_TRUE(g.find("solvedOverlay"));
  EXPECT_TRUE(g.find("solvedGauge"));
  EXPECT_TRUE(g.find("solvedGameName"));
  EXPECT_FALSE(g.find("solvedRankLabel"));
  EXPECT_FALSE(g.find("solvedStars"));
  EXPECT_FALSE(g.find("solvedNextGrey"));
  // The level is recorded, the question stays until Next.
  EXPECT_EQ(g.solved(), 1);
  EXPECT_EQ(g.scene()->level(), 1);
  g.advance(5000);
  EXPECT_EQ(g.scene()->level(), 1);
}

TEST(SolvedDialog, NextWorksOnlyOnceItHasComeInAndThenShowsTheNextQuestion) {
  SolvedGame g;
  g.solve();
  // Still on its way in: a tap there finds only the overlay.
  g.advance(SolvedDialog::kNextDelayMs - 100);
  g.tapNext();
  EXPECT_TRUE(g.dialogOpen());
  EXPECT_EQ(g.scene()->level(), 1);

  g.advance(kNextReadyMs);
  g.tapNext();
  EXPECT_FALSE(g.dialogOpen());
  EXPECT_FALSE(g.find("solvedOverlay"));
  EXPECT_EQ(g.sceneName(), SceneLevel::kName);
  EXPECT_EQ(g.scene()->level(), 2);
  EXPECT_EQ(g.text("questionText"), questionOf(2));
  // No rating was asked, so none is reported.
  EXPECT_TRUE(g.qualityReports().empty());

  // The next level plays on and opens its own dialog.
  g.advance(1500);
  g.solve();
  EXPECT_EQ(g.text("solvedTitle"), "قمت بحل مرحلة: 2 !");
}

TEST(SolvedDialog, TheBackKeyDoesNothingWhileItIsOpenAndLeadsHomeAfterNext) {
  SolvedGame g;
  g.solve();
  EXPECT_TRUE(g.back());
  g.advance(1000);
  EXPECT_EQ(g.sceneName(), SceneLevel::kName);
  EXPECT_TRUE(g.dialogOpen());

  g.advance(kNextReadyMs);
  g.tapNext();
  g.advance(1500);
  g.back();
  g.advance(1000);
  EXPECT_EQ(g.sceneName(), SceneMainMenu::kName);
}

TEST(SolvedDialog, LeftWithItsSceneItNoLongerHoldsTheBackKey) {
  SolvedGame g;
  g.solve();
  auto& onBack = g.app().sceneNavigation().onBack;
  ASSERT_TRUE(onBack);
  EXPECT_TRUE(onBack());
  g.scene()->leaveTo(SceneMainMenu::kName);
  g.advance(1000);
  ASSERT_EQ(g.sceneName(), SceneMainMenu::kName);
  EXPECT_FALSE(onBack && onBack());
  // The level stays solved: the next visit opens the next one.
  g.openLevel();
  EXPECT_EQ(g.scene()->level(), 2);
  EXPECT_FALSE(g.dialogOpen());
}

// ---- the rank

struct RankCase {
  int64_t stored;
  int64_t start;
  const char* shown;  // at the end of the count
};
void PrintTo(const RankCase& c, std::ostream* os) {
  *os << "rank " << c.stored;
}

class FreshRank : public ::testing::TestWithParam<RankCase> {};

TEST_P(FreshRank, CountsDownFromItsStartToTheRank) {
  SolvedGame g(5);
  g.app().appSettings().set(AppSettings::rankNum, GetParam().stored);
  g.app().appSettings().set(AppSettings::rankOnLevel, 2);  // fetched three levels ago
  g.solve();
  EXPECT_EQ(g.text("solvedRankLabel"), "مرتبتك بين اللاعبين:");
  EXPECT_EQ(g.text("solvedRankNumber"), std::to_string(GetParam().start));
  g.advance(SolvedDialog::kRankCountDelayMs + SolvedDialog::kRankCountMs + 100);
  EXPECT_EQ(g.text("solvedRankNumber"), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Ranks, FreshRank,
                         ::testing::Values(RankCase{7, 70, "7"}, RankCase{42, 126, "42"},
                                           RankCase{150, 300, "150"},
                                           RankCase{-1, 2000000, "بعد المليون!"}));

TEST(SolvedDialog, ARankFetchedFourLevelsAgoIsNotShown) {
  SolvedGame g(5);
  g.app().appSettings().set(AppSettings::rankNum, 7);
  g.app().appSettings().set(AppSettings::rankOnLevel, 1);
  g.solve();
  EXPECT_FALSE(g.find("solvedRankLabel"));
  EXPECT_FALSE(g.find("solvedRankNumber"));
}

// ---- the star rating

struct RateCase {
  int level;
  int64_t freq;
  int64_t shift;
  bool asks;
};
void PrintTo(const RateCase& c, std::ostream* os) {
  *os << "level " << c.level << " every " << c.freq << " at " << c.shift;
}

class RateLevels : public ::testing::TestWithParam<RateCase> {};

TEST_P(RateLevels, AskOnceInEveryBlockFromLevelTwentyOn) {
  SolvedGame g;
  AppSettings& s = g.app().appSettings();
  s.set(AppSettings::prevRateFreq, GetParam().freq);
  s.set(AppSettings::rateLvlShift, GetParam().shift);
  EXPECT_EQ(isRateLevel(GetParam().level, GetParam().freq, s, g.app().random()), GetParam().asks);
  // The drawn position stays.
  EXPECT_EQ(s.getInt(AppSettings::rateLvlShift), GetParam().shift);
}

INSTANTIATE_TEST_SUITE_P(Levels, RateLevels,
                         ::testing::Values(RateCase{19, 20, 19, false}, RateCase{25, 20, 5, true},
                                           RateCase{45, 20, 5, true}, RateCase{65, 20, 5, true},
                                           RateCase{26, 20, 5, false}, RateCase{24, 20, 5, false},
                                           // The last position of the block is its first level.
                                           RateCase{20, 20, 20, true}, RateCase{40, 20, 20, true},
                                           RateCase{39, 20, 20, false},
                                           // A frequency of one or less asks nowhere.
                                           RateCase{25, 1, 1, false}, RateCase{25, 0, 5, false}));

TEST(RateLevels, ANewFrequencyDrawsANewPositionWithinTheBlock) {
  SolvedGame g;
  AppSettings& s = g.app().appSettings();
  int asked = 0;
  for (int level = 20; level < 30; ++level) {
    if (isRateLevel(level, 10, s, g.app().random())) ++asked;
  }
  EXPECT_EQ(s.getInt(AppSettings::prevRateFreq), 10);
  const int64_t shift = s.getInt(AppSettings::rateLvlShift);
  EXPECT_GE(shift, 1);
  EXPECT_LE(shift, 10);
  EXPECT_EQ(asked, 1);
}

constexpr int kRateLevel = 25;
const json kRateConfig = {{"rateFreq", 20}};

struct RatingGame : SolvedGame {
  RatingGame() : SolvedGame(kRateLevel, kRateConfig, 30) {
    // The question whether the game is liked, asked by then, would stand over the next level.
    app().appSettings().set(AppSettings::appRatingAskedOn, 38);
  }
  void solveRated() {
    app().appSettings().set(AppSettings::prevRateFreq, 20);
    app().appSettings().set(AppSettings::rateLvlShift, 5);
    solve();
  }
  // Until the stars have come in.
  void waitForStars() {
    advance(SolvedDialog::kGameNameDelayMs + SolvedDialog::kGameNameMs +
            SolvedDialog::kStarsDelayMs + SolvedDialog::kPromptInMs);
  }
};

TEST(RatingGate, NextIsGreyedAndRefusedUntilAStarIsChosenThenReportsItOnce) {
  RatingGame g;
  g.solveRated();
  ASSERT_TRUE(g.find("solvedNextGrey"));
  g.waitForStars();
  EXPECT_EQ(g.text("solvedRatePrompt"), "رجاء قم بتقييم السؤال !");
  ASSERT_TRUE(g.find("solvedStars"));

  // Refused: the dialog stays, the stars spin, the prompt beats.
  g.tapNext();
  EXPECT_TRUE(g.dialogOpen());
  EXPECT_EQ(g.scene()->level(), kRateLevel);
  g.advance(RatingStars::kTurnMs + 100);
  EXPECT_NEAR(g.find("star1")->rotation(), RatingStars::kTurn, 1e-6);
  EXPECT_TRUE(g.qualityReports().empty());

  // A star takes the grey off and lets Next through.
  g.tap(*g.find("star3"));
  g.advance(SolvedDialog::kUngreyMs + 100);
  EXPECT_FALSE(g.find("solvedNextGrey"));
  g.tapNext();
  EXPECT_FALSE(g.dialogOpen());
  EXPECT_EQ(g.scene()->level(), kRateLevel + 1);
  const auto reports = g.qualityReports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].action, "R");
  EXPECT_EQ(reports[0].label, "p_" + std::to_string(g.puzzleId));
  EXPECT_EQ(reports[0].value, 3);
}

TEST(RatingGate, TheLastStarChosenIsTheRating) {
  RatingGame g;
  g.solveRated();
  g.waitForStars();
  g.tap(*g.find("star2"));
  g.tap(*g.find("star5"));
  g.tap(*g.find("star4"));
  g.advance(600);
  g.tapNext();
  const auto reports = g.qualityReports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].value, 4);
}

TEST(RatingGate, TheLevelAfterARatedOneAsksNothing) {
  RatingGame g;
  g.solveRated();
  g.waitForStars();
  g.tap(*g.find("star5"));
  g.advance(600);
  g.tapNext();
  g.advance(1500);
  g.solve();
  EXPECT_FALSE(g.find("solvedNextGrey"));
  g.advance(5000);
  EXPECT_FALSE(g.find("solvedStars"));
  g.tapNext();
  EXPECT_EQ(g.scene()->level(), kRateLevel + 2);
}

// ---- the stars themselves

TEST(RatingStarsRow, SlidingAlongTheRowRatesEachStarInTurnAndTheSameStarCallsNothing) {
  SolvedGame g;
  std::vector<std::pair<int, bool>> calls;
  RatingStarsOptions o;
  o.height = 50;
  o.padding = 10;
  o.onRatingChanged = [&](int r, bool first) { calls.emplace_back(r, first); };
  auto stars = RatingStars::create(g.engine(), o);
  g.engine().stage().top().insert(stars);
  stars->setPosition(200, 400);
  ASSERT_EQ(stars->count(), 5u);
  // The row is centred: 5 x 50 + 4 x 10 wide.
  EXPECT_NEAR(stars->star(0).x(), -145 + 25, 1e-9);
  EXPECT_NEAR(stars->star(4).x(), 145 - 25, 1e-9);

  g.engine().touch(engine::TouchPhase::Began, 0, {200 - 120, 400});
  for (double x : {-60.0, 0.0, 60.0})
    g.engine().touch(engine::TouchPhase::Moved, 0, {200 + x, 400});
  g.engine().touch(engine::TouchPhase::Ended, 0, {260, 400});
  g.engine().turn();
  const std::vector<std::pair<int, bool>> want = {{1, true}, {2, false}, {3, false}, {4, false}};
  EXPECT_EQ(calls, want);
  EXPECT_EQ(stars->getRating(), 4);
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(stars->isFull(i), i < 4) << i;
  stars->removeSelf();
}

// ---- counting the levels the Arabic way

struct CountCase {
  int64_t n;
  const char* text;
};
void PrintTo(const CountCase& c, std::ostream* os) {
  *os << c.n;
}

class LevelsPassed : public ::testing::TestWithParam<CountCase> {};

TEST_P(LevelsPassed, PluralFromThreeToTenModuloAHundred) {
  EXPECT_EQ(levelsPassedText(GetParam().n), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, LevelsPassed,
    ::testing::Values(
        CountCase{1, "قمت بإجتياز 1 مرحلة !"}, CountCase{2, "قمت بإجتياز 2 مرحلة !"},
        CountCase{3, "قمت بإجتياز 3 مراحل !"}, CountCase{10, "قمت بإجتياز 10 مراحل !"},
        CountCase{11, "قمت بإجتياز 11 مرحلة !"}, CountCase{30, "قمت بإجتياز 30 مرحلة !"},
        CountCase{100, "قمت بإجتياز 100 مرحلة !"}, CountCase{103, "قمت بإجتياز 103 مراحل !"},
        CountCase{110, "قمت بإجتياز 110 مراحل !"}, CountCase{111, "قمت بإجتياز 111 مرحلة !"},
        CountCase{200, "قمت بإجتياز 200 مرحلة !"}, CountCase{1005, "قمت بإجتياز 1005 مراحل !"}));

}  // namespace
}  // namespace tarvok::game::leveltest
