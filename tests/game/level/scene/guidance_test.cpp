// The avatar's guidance on the level scene: the first level's tutorial, the intros and tip
// cards of the early levels, the comments after wrong pins, the colour and hints explanations,
// the praise after a solve and the achievements some runs of wrong pins unlock.
#include <gtest/gtest.h>

#include "LevelGame.h"
#include "engine/display/Shapes.h"
#include "game/achievements/Aches.h"
#include "game/achievements/comm_GGGameCenter.h"
#include "game/level/scene/LevelGuidance.h"
#include "game/level/scene/LevelHints.h"
#include "game/level/scene/SolvedDialog.h"
#include "game/persistence/app_settings.h"
#include "game/shell/App.h"
#include "game/ui/AvatarShow.h"
#include "platform/gameServices.h"

namespace tarvok::game::leveltest {
namespace {

using nlohmann::json;

constexpr const char* kAnswerText = "هذه هي الدائرة";

// Every level of the small catalogue says its answer once solved, unless told otherwise.
RecordEdit answerTexts(bool withText) {
  return [withText](int, json& rec) {
    if (withText) rec["ansText"] = kAnswerText;
  };
}

struct GuidedGame : LevelGame {
  explicit GuidedGame(bool answerText = false, const std::string& deviceName = "desktop")
      : LevelGame(deviceName, 20, {}, json::object(), answerTexts(answerText)) {
    guidance = true;
    restart();
  }
  LevelGuidance* guide() { return scene() ? scene()->guidance() : nullptr; }
  AvatarShow& avatar() { return app().avatarShow(); }
  void tapAvatar() {
    ASSERT_TRUE(avatar().shown());
    auto face = test::firstNamed(*avatar().group(), "avatarFace");
    ASSERT_TRUE(face);
    tap(*face);
  }
  bool hasCandidate() { return scene()->candidate() != nullptr; }
  std::string refused() { return scene()->pictureView()->lastTap().refused; }
  // A wrong pin and its feedback delay, after which the avatar reacts.
  void wrongPin(PicturePoint p) {
    placePin(p);
    advance(SceneLevel::kWrongFeedbackMs + 10);
  }
  int64_t hintExpShow() { return app().appSettings().getInt(AppSettings::hintExpShow); }
};

TEST(WrongPinComment, TheFirstRuleThatFitsTheBandsAndThePinsOnThePicture) {
  struct Case {
    std::vector<int> bands;
    size_t pins;
    std::optional<int> comment;
  };
  const std::optional<int> none;
  const Case cases[] = {
      {{2}, 1, AvatarShow::tempClose},            // a first pin close by
      {{4}, 1, none},                             // a first pin far off: nothing to compare
      {{3, 2}, 2, AvatarShow::tempNo},            // closer, but an even count
      {{4, 3, 2}, 3, AvatarShow::tempClose},      // closer and close, an odd count
      {{2, 4, 5}, 3, AvatarShow::tempStupid},     // farther than the pin before
      {{5, 5, 5, 5}, 4, AvatarShow::tempStupid},  // stuck far off on the fourth
      {{5, 5, 5}, 3, AvatarShow::tempNo},         // far off on a third
      {{4, 5}, 2, none},                          // farther, but an even count and far
      {{3}, 2, AvatarShow::tempNo},               // a free suggestion stands on the picture too
      {{3, 3, 3, 3, 3}, 5, none},                 // the same band, no rule for five
      {{2, 2}, 2, AvatarShow::tempNo},            // close twice
      {{}, 0, none},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wrongPinComment(c.bands, c.pins), c.comment)
        << ::testing::PrintToString(c.bands) << " with " << c.pins << " pins";
  }
}

TEST(SolvePraise, ARunOfThreeThenManyPinsThenSomeThenOne) {
  struct Case {
    int64_t combo;
    size_t pins;
    int temp;
  };
  const Case cases[] = {
      {3, 1, AvatarShow::tempSuper},     {6, 1, AvatarShow::tempSuper},
      {0, 5, AvatarShow::tempFinally},   {1, 9, AvatarShow::tempFinally},
      {0, 2, AvatarShow::tempGood},      {0, 4, AvatarShow::tempGood},
      {0, 1, AvatarShow::tempVeryGood},  {2, 1, AvatarShow::tempVeryGood},
      {-1, 1, AvatarShow::tempVeryGood},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(solvePraise(c.combo, c.pins), c.temp) << c.combo << " run, " << c.pins << " pins";
  }
}

TEST(FirstLevelTutorial, AFreshPlayerIsLedToTheAnswerConfirmsItAndIsPraised) {
  GuidedGame g(true);
  g.openLevel();
  g.advance(1000);
  ASSERT_TRUE(g.guide());
  ASSERT_TRUE(g.guide()->tutorialRunning());
  EXPECT_EQ(g.guide()->tutorialStep(), 1);
  EXPECT_NEAR(g.guide()->overlay()->alpha(), LevelGuidance::kOverlayOpacity, 1e-9);
  EXPECT_EQ(g.avatar().expression(), AvatarShow::MASTER);
  EXPECT_EQ(g.avatar().line(), LevelGuidance::kGreeting);
  EXPECT_EQ(g.avatar().quoteSize(), LevelGuidance::kMasterQuote);

  // The overlay lies over the picture.
  g.tapPicture({0, 0});
  EXPECT_FALSE(g.hasCandidate());

  // Two taps in a row on the avatar move one step only.
  g.tapAvatar();
  g.advance(100);
  g.tapAvatar();
  g.advance(900);
  EXPECT_EQ(g.guide()->tutorialStep(), 2);
  EXPECT_EQ(g.avatar().line(), LevelGuidance::kStepLines[0]);
  // The question and then the picture come up above the overlay.
  g.advance(3000);
  g.tapAvatar();
  g.advance(1000);
  EXPECT_EQ(g.guide()->tutorialStep(), 3);
  EXPECT_EQ(g.avatar().line(), LevelGuidance::kStepLines[1]);
  EXPECT_FALSE(g.guide()->handShown());
  // The picture is above the overlay now, yet takes no pin before the tutorial comes to it.
  g.tapPicture({0, 0});
  EXPECT_FALSE(g.hasCandidate());
  EXPECT_EQ(g.refused(), "the tutorial has not come to the picture yet");
  g.advance(3000);
  g.tapAvatar();
  g.advance(1000);
  EXPECT_EQ(g.guide()->tutorialStep(), 4);
  EXPECT_EQ(g.avatar().line(), LevelGuidance::kStepLines[2]);
  EXPECT_TRUE(g.guide()->handShown());

  // Just outside the red disc, within the tolerance that would count it right: taken, no pin.
  g.tapPicture({85, 0});
  EXPECT_FALSE(g.hasCandidate());
  EXPECT_EQ(g.refused(), "the tutorial takes only taps inside its answer area");
  // Inside it: the candidate, the hand goes, the last line.
  g.tapPicture({30, 10});
  ASSERT_TRUE(g.hasCandidate());
  EXPECT_FALSE(g.guide()->handShown());
  g.advance(1000);
  EXPECT_EQ(g.avatar().line(), LevelGuidance::kStepLines[3]);
  // The avatar takes no more taps now: the confirm sign does it.
  g.tapAvatar();
  g.advance(100);
  EXPECT_EQ(g.guide()->tutorialStep(), 5);

  g.confirm();
  EXPECT_FALSE(g.guide()->tutorialRunning());
  g.advance(400);
  EXPECT_TRUE(g.avatar().leaving());
  g.advance(SceneLevel::kCorrectFeedbackMs - 300);
  ASSERT_EQ(g.scene()->openDialog(), std::optional<std::string>("solved"));
  EXPECT_EQ(g.solved(), 1);
  EXPECT_TRUE(test::allNamed(g.scene()->view(), "trainingOverlay").empty());
  // The praise over the dialog, with the puzzle's answer line.
  g.advance(1000);
  ASSERT_TRUE(g.avatar().shown());
  EXPECT_EQ(g.avatar().expression(), AvatarShow::WELL_DONE);
  EXPECT_EQ(g.avatar().line(), std::string(LevelGuidance::kAnswerPrefix) + kAnswerText);
  // It stays with the dialog and goes with Next.
  g.advance(5000);
  EXPECT_TRUE(g.avatar().shown());
  const uint64_t praise = g.avatar().serial();
  g.scene()->solvedDialog()->onNext();
  // Level 2 opens with its own line.
  EXPECT_NE(g.avatar().serial(), praise);
  g.advance(2500);
  EXPECT_EQ(g.avatar().expression(), AvatarShow::TELLING);
  EXPECT_EQ(g.avatar().line(), LevelGuidance::kIntro2);

  // Each step was reported once.
  std::vector<std::string> steps;
  for (const json& e : g.events()) {
    const std::string label = e.value("action", "");
    if (e.value("kind", "") == "analytics" && label.rfind("Q1-AV:", 0) == 0) steps.push_back(label);
  }
  EXPECT_EQ(steps,
            (std::vector<std::string>{"Q1-AV:1", "Q1-AV:2", "Q1-AV:3", "Q1-AV:4", "Q1-AV:5"}));
}

TEST(FirstLevelTutorial, LeavingCancelsItsTimersAndTheNextVisitStartsItAgain) {
  GuidedGame g;
  g.openLevel();
  g.advance(1000);
  g.tapAvatar();  // the question and the picture are due to come up in 1 and 2.5 s
  g.advance(200);
  ASSERT_EQ(g.guide()->tutorialStep(), 2);
  EXPECT_TRUE(g.back());
  g.advance(4000);
  EXPECT_EQ(g.sceneName(), SceneMainMenu::kName);
  EXPECT_FALSE(g.avatar().shown());

  g.openLevel();
  g.advance(1000);
  ASSERT_TRUE(g.guide());
  EXPECT_TRUE(g.guide()->tutorialRunning());
  EXPECT_EQ(g.guide()->tutorialStep(), 1);
  EXPECT_EQ(g.avatar().line(), LevelGuidance::kGreeting);
}

TEST(LevelIntro, LevelsTwoAndThreeOpenWithTheirLinesAndLaterLevelsWithNone) {
  struct Case {
    int level;
    const char* line;
    int64_t hideMs;
  };
  for (const Case& c : {Case{2, LevelGuidance::kIntro2, LevelGuidance::kIntro2HideMs},
                        Case{3, LevelGuidance::kIntro3, LevelGuidance::kIntro3HideMs}}) {
    GuidedGame g;
    g.setSolved(c.level - 1);
    g.openLevel();  // the question shows 300 ms into these 2 s
    EXPECT_FALSE(g.guide()->tutorialRunning());
    ASSERT_TRUE(g.avatar().shown()) << c.level;
    EXPECT_EQ(g.avatar().expression(), AvatarShow::TELLING);
    EXPECT_EQ(g.avatar().line(), c.line);
    EXPECT_GE(g.avatar().quoteSize(), LevelGuidance::kIntroQuote);
    g.advance(c.hideMs - 2000 + 1600);  // out it springs, 1.2 s on the way
    EXPECT_FALSE(g.avatar().shown()) << c.level;
  }
  GuidedGame g;
  g.setSolved(4);
  g.openLevel();
  EXPECT_FALSE(g.avatar().shown());
  EXPECT_EQ(g.guide()->tipCard(), nullptr);
}

constexpr PicturePoint kFar{0, 230};  // level 5: 150 outside its disc, a first pin unremarked

// The avatar comes in at the lower right, over the bar where the pins count is: the count (with
// the seconds of the pin being built) stays drawn in front of it, the count a wrong pin has just
// lowered included.
TEST(LevelIntro, TheSpeakingAvatarLeavesThePinsCountInSight) {
  for (const char* device : {"desktop", "iphonex"}) {
    SCOPED_TRACE(device);
    auto countInFront = [](GuidedGame& g) {
      engine::Group& view = g.scene()->view();
      auto count = test::firstNamed(view, "pinCount");
      auto pins = test::firstNamed(view, "pinsCount");
      engine::Group* avatar = g.avatar().group();
      if (!count || !pins || !avatar) return testing::AssertionFailure() << "nothing to compare";
      const engine::Rect a = avatar->contentBounds(), p = pins->contentBounds();
      if (p.x + p.w < a.x || a.x + a.w < p.x || p.y + p.h < a.y || a.y + a.h < p.y)
        return testing::AssertionFailure() << "the avatar stands clear of the count anyway";
      size_t countAt = 0, avatarAt = 0;
      for (size_t i = 0; i < view.children().size(); ++i) {
        if (view.children()[i] == count) countAt = i;
        if (view.children()[i].get() == avatar) avatarAt = i;
      }
      if (countAt > avatarAt) return testing::AssertionSuccess();
      return testing::AssertionFailure() << "the avatar covers the pins count";
    };
    GuidedGame g(false, device);
    g.setSolved(1);
    g.openLevel();
    g.advance(1500);
    ASSERT_TRUE(g.avatar().shown());
    EXPECT_TRUE(countInFront(g)) << "level 2's intro";

    GuidedGame later(false, device);
    later.app().appSettings().set(AppSettings::hintExpShow, 5);
    later.setSolved(4);
    later.openLevel();
    later.placePin({100, 0});  // close by, on level 5: a comment
    later.advance(SceneLevel::kWrongFeedbackMs + 1500);
    ASSERT_TRUE(later.avatar().shown());
    EXPECT_TRUE(countInFront(later)) << "a wrong pin's comment";

    GuidedGame hints(false, device);
    hints.app().appSettings().set(AppSettings::hintExpShow, 5);
    hints.setSolved(4);
    hints.openLevel();
    hints.placePin(kFar);  // no comment: the compass has a pin to turn
    hints.advance(SceneLevel::kWrongFeedbackMs + 3000);
    ASSERT_FALSE(hints.avatar().shown());
    auto compass = test::firstNamed(hints.scene()->view(), "hintCompass");
    ASSERT_TRUE(compass);
    hints.tap(*compass);
    hints.advance(LevelHints::kTellSayMs + 100);
    ASSERT_TRUE(hints.avatar().shown());
    EXPECT_TRUE(countInFront(hints)) << "the first compass's explanation";
  }
}

TEST(TipCard, LevelEightShowsThePinchCardThatATapBesideClosesOnlyAfterAWhile) {
  GuidedGame g;
  g.setSolved(7);
  g.openLevel();
  ASSERT_TRUE(g.guide()->tipCard());
  EXPECT_EQ(g.guide()->tipCard()->picture(), LevelGuidance::kPinchCard);
  EXPECT_EQ(g.avatar().line(), LevelGuidance::kPinchText);
  EXPECT_EQ(g.avatar().expression(), AvatarShow::TELLING);
  // The card has stood 2 s: a tap beside it is taken and changes nothing yet.
  auto catcher = test::firstNamed(g.scene()->view(), "tipCardCatcher");
  ASSERT_TRUE(catcher);
  g.tapAt({20, 300});
  EXPECT_TRUE(g.guide()->tipCard());
  EXPECT_FALSE(g.hasCandidate());
  g.advance(600);
  g.tapAt({20, 300});
  EXPECT_EQ(g.guide()->tipCard(), nullptr);
  EXPECT_TRUE(test::allNamed(g.scene()->view(), "tipCard").empty());
  g.advance(400);  // its line shrinks away first
  EXPECT_TRUE(g.avatar().leaving() || !g.avatar().shown());

  // Level 17's card, closed by the back key, which then leads home again.
  g.setSolved(16);
  g.back();
  g.advance(1000);
  g.openLevel();
  ASSERT_TRUE(g.guide()->tipCard());
  EXPECT_TRUE(g.back());
  EXPECT_EQ(g.guide()->tipCard(), nullptr);
  EXPECT_EQ(g.sceneName(), SceneLevel::kName);
  g.back();
  g.advance(1000);
  EXPECT_EQ(g.sceneName(), SceneMainMenu::kName);

  // Its close icon, and the avatar, close it too.
  for (const char* closer : {"dialogBg.close", "avatarFace"}) {
    g.setSolved(7);
    g.openLevel();
    ASSERT_TRUE(g.guide()->tipCard()) << closer;
    auto target = test::firstNamed(g.scene()->view(), closer);
    ASSERT_TRUE(target) << closer;
    g.tap(*target);
    EXPECT_EQ(g.guide()->tipCard(), nullptr) << closer;
    g.back();
    g.advance(1000);
  }
}

// Level 5 of the small catalogue answers at (0, 0) with a radius of 80.
constexpr PicturePoint kBand2{100, 0};     // 20 outside the disc
constexpr PicturePoint kBand3{0, -150};    // 70 outside
constexpr PicturePoint kBand4{0, 230};     // 150 outside
constexpr PicturePoint kBand5{-300, 300};  // far off

TEST(WrongPinReaction, TheColoursAreExplainedOnceAfterASecondPinAndTheirCardFollowsTheSolve) {
  GuidedGame g;
  g.setSolved(4);
  g.openLevel();
  g.wrongPin(kBand4);
  g.advance(2000);
  EXPECT_EQ(g.hintExpShow(), 0);
  g.wrongPin(kBand3);
  g.advance(1600);
  EXPECT_EQ(g.avatar().expression(), AvatarShow::TELLING);
  EXPECT_EQ(g.avatar().line(), LevelGuidance::kColoursLine);
  EXPECT_EQ(g.hintExpShow(), 1);
  EXPECT_TRUE(g.guide()->colourHelp());
  g.advance(4000);

  // The solve brings the colours card instead of a praise.
  g.placePin({0, 0});
  g.advance(SceneLevel::kCorrectFeedbackMs + 100);
  ASSERT_EQ(g.scene()->openDialog(), std::optional<std::string>("solved"));
  ASSERT_TRUE(g.guide()->tipCard());
  EXPECT_EQ(g.guide()->tipCard()->picture(), LevelGuidance::kColoursCard);
  EXPECT_FALSE(g.guide()->colourHelp());
  g.advance(2000);
  EXPECT_EQ(g.avatar().line(), LevelGuidance::kColoursText);

  // Never again: two wrong pins on the next question draw a comment.
  g.guide()->tipCard()->close();
  g.scene()->solvedDialog()->onNext();
  g.advance(2000);
  g.wrongPin({300, -130});  // level 6 answers at (100, 0): band 4
  g.advance(3000);
  g.wrongPin({100, -130});  // band 3, closer
  EXPECT_EQ(g.hintExpShow(), 1);
  EXPECT_NE(g.avatar().line(), LevelGuidance::kColoursLine);
  EXPECT_EQ(g.avatar().expression(), AvatarShow::DISAPPOINTED);  // closer, an even count
}

TEST(WrongPinReaction, TheHintsReminderComesOnTheFourthPinWhileFewExplanationsWereGiven) {
  for (int64_t given : {1, 4, 5}) {
    GuidedGame g;
    g.setSolved(4);
    g.app().appSettings().set(AppSettings::hintExpShow, given);
    g.openLevel();
    for (PicturePoint p : {kBand5, kBand4, PicturePoint{-300, -300}}) {
      g.wrongPin(p);
      g.advance(3000);
    }
    EXPECT_EQ(g.guide()->tipCard(), nullptr) << given;
    g.wrongPin({300, -300});
    if (given <= LevelGuidance::kLastHintsReminder) {
      ASSERT_TRUE(g.guide()->tipCard()) << given;
      EXPECT_EQ(g.guide()->tipCard()->picture(), LevelGuidance::kHintsCard);
      EXPECT_EQ(g.hintExpShow(), given + 1);
      g.advance(1600);
      EXPECT_EQ(g.avatar().line(), LevelGuidance::kHintsText);
    } else {
      EXPECT_EQ(g.guide()->tipCard(), nullptr) << given;
      EXPECT_EQ(g.hintExpShow(), given);
    }
  }
}

TEST(WrongPinReaction, AFirstPinCloseByIsCloseAndAThirdFartherThanTheSecondIsTeased) {
  GuidedGame g;
  g.app().appSettings().set(AppSettings::hintExpShow, 5);
  g.setSolved(4);
  g.openLevel();
  g.wrongPin(kBand2);
  EXPECT_EQ(g.avatar().expression(), AvatarShow::EXCITED);
  g.advance(1000);
  const auto& close = AvatarShow::builtInLines().info[AvatarShow::tempClose - 1];
  EXPECT_NE(std::find(close.begin(), close.end(), g.avatar().line()), close.end());
  g.advance(3000);
  EXPECT_FALSE(g.avatar().shown());

  g.wrongPin(kBand4);  // far, two pins: no rule
  EXPECT_FALSE(g.avatar().shown());
  g.placePin(kBand5);  // farther again, three pins
  g.advance(SceneLevel::kFarFeedbackMs + 10);
  ASSERT_TRUE(g.avatar().shown());
  EXPECT_TRUE(g.avatar().expression() == AvatarShow::TICKING ||
              g.avatar().expression() == AvatarShow::DISAPPOINTED);
}

// Standing over the picture's lower corner, the avatar that tells a line or comments on a pin
// takes a tap on its figure and goes: the tap placed no candidate pin on the picture hidden
// behind it (a second tap there spent a pin the player never saw). Once it has gone the
// picture takes the taps there again.
TEST(AvatarOverThePicture, ATapOnItsFigureSendsItAwayAndPlacesNoPinBehindIt) {
  struct Case {
    const char* what;
    int solved;
    bool afterWrongPin;
  };
  for (const Case& c :
       {Case{"level two's line", 1, false}, Case{"a wrong pin's comment", 4, true}}) {
    SCOPED_TRACE(c.what);
    GuidedGame g;
    g.app().appSettings().set(AppSettings::hintExpShow, 5);
    g.setSolved(c.solved);
    g.openLevel();
    if (c.afterWrongPin) g.wrongPin(kBand2);
    g.advance(1500);  // in, and its line said
    ASSERT_TRUE(g.avatar().shown());
    auto face = test::firstNamed(*g.avatar().group(), "avatarFace");
    ASSERT_TRUE(face);
    // A point of the picture's lower right that the figure's cap covers.
    auto view = g.scene()->pictureView();
    ASSERT_TRUE(view);
    const engine::Point at = pictureToContent(*view->group, view->fitScale, {250, 330});
    const engine::Rect b = face->contentBounds();
    ASSERT_TRUE(at.x > b.x && at.x < b.x + b.w && at.y > b.y && at.y < b.y + b.h);
    const int64_t pins = g.pins();
    g.tapAt(at);
    EXPECT_FALSE(g.hasCandidate()) << "a pin placed behind the figure";
    g.advance(400);  // its bubble shrinks away first
    EXPECT_TRUE(g.avatar().leaving() || !g.avatar().shown());
    g.tapAt(at);
    g.advance(3000);
    EXPECT_EQ(g.pins(), pins);
    EXPECT_FALSE(g.avatar().shown());
    g.tapAt(at);
    EXPECT_TRUE(g.hasCandidate()) << "the picture there takes taps again: " << g.refused();
  }
}

// The last pin opens the out-of-pins panel with its own avatar standing on it: the comment
// that pin would have earned stays unsaid, so no second avatar covers the panel's offers, and
// the colour explanation waits for a pin that leaves some.
TEST(WrongPinReaction, TheLastPinSpentIsNotCommentedOverTheOutOfPinsPanel) {
  GuidedGame g;
  g.app().appSettings().set(AppSettings::hintExpShow, 5);
  g.setSolved(4);
  g.openLevel();
  g.app().coinsManager().update(Change{.pins = 1 - g.pins()});
  g.wrongPin(kBand2);  // a first pin close by: "close", had it not been the last
  EXPECT_EQ(g.pins(), 0);
  ASSERT_TRUE(g.scene()->noPinsOpen());
  g.advance(1000);
  EXPECT_FALSE(g.avatar().shown()) << g.avatar().line();

  GuidedGame fresh;
  fresh.setSolved(4);
  fresh.openLevel();
  fresh.app().coinsManager().update(Change{.pins = 2 - fresh.pins()});
  fresh.wrongPin(kBand4);
  fresh.wrongPin(kBand3);  // the second pin, and the last
  ASSERT_TRUE(fresh.scene()->noPinsOpen());
  fresh.advance(2000);
  EXPECT_FALSE(fresh.avatar().shown()) << fresh.avatar().line();
  EXPECT_EQ(fresh.hintExpShow(), 0) << "the colours are explained on a later question";
}

TEST(WrongPinReaction, AFarPinAfterACloseOneIsLostAndThreeCloseOnesAreUnlucky) {
  GuidedGame g(false, "android");
  g.app().appSettings().set(AppSettings::hintExpShow, 5);
  g.app().gameCenter().login(true);
  g.advance(platform::DesktopGameServices::kAnswerMs + 10);
  ASSERT_TRUE(g.app().gameCenter().isConnected());
  g.setSolved(4);
  g.openLevel();
  auto unlocked = [&g] {
    std::vector<std::string> ids;
    for (const json& e : g.events()) {
      if (e.value("kind", "") == "gameServices" && e.value("operation", "") == "unlockAchievement")
        ids.push_back(e.value("achievement", ""));
    }
    return ids;
  };
  const std::string lost = *Aches::platformId("lost", false);
  const std::string unlucky = *Aches::platformId("unlucky", false);
  g.events();
  g.seen.clear();
  for (PicturePoint p : {kBand2, PicturePoint{90, 20}, PicturePoint{-90, 0}}) {
    g.wrongPin(p);  // three close ones
    g.advance(3000);
  }
  EXPECT_EQ(unlocked(), std::vector<std::string>{unlucky});
  g.seen.clear();
  g.wrongPin(kBand4);  // close, then far: lost
  EXPECT_EQ(unlocked(), std::vector<std::string>{lost});
}

}  // namespace
}  // namespace tarvok::game::leveltest
