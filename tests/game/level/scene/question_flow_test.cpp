// The level scene as a player meets it: the question and picture of the current level, the
// candidate pin from a tap, wrong pins charged, coloured and kept across a restart, correct
// pins solving after their delay, play stopping at 0 pins, and the way back.
#include <gtest/gtest.h>

#include <cmath>

#include "LevelGame.h"
#include "engine/display/Image.h"
#include "engine/display/Text.h"
#include "game/level/catalogue/levelMapper.h"
#include "game/level/scene/QuestionPicture.h"
#include "game/level/widgets/pinHeat.h"
#include "game/news/AdBanner.h"
#include "game/persistence/app_settings.h"
#include "game/social/shareCards.h"
#include "game/ui/popup.h"
#include "game/wallet/pinGenerator.h"

namespace tarvok::game::leveltest {
namespace {

using nlohmann::json;

std::string textOf(const engine::DisplayPtr& o) {
  return o ? o->describeText() : std::string();
}

// ---- a level shows its question and picture

struct ShownCase {
  int solvedBefore;
  bool zooms;
};

class LevelShows : public ::testing::TestWithParam<ShownCase> {};

TEST_P(LevelShows, TheNextUnsolvedLevelsQuestionAndPictureFittedInTheArea) {
  LevelGame g;
  g.setSolved(GetParam().solvedBefore);
  g.openLevel();
  const int level = GetParam().solvedBefore + 1;
  SceneLevel& s = *g.scene();
  EXPECT_EQ(s.level(), level);
  ASSERT_TRUE(s.puzzle());
  EXPECT_EQ(s.puzzle()->id, level);
  const engine::Group& view = s.view();
  EXPECT_EQ(textOf(firstNamed(view, "levelTitle")), "مرحلة " + std::to_string(level));
  EXPECT_EQ(textOf(firstNamed(view, "questionText")), questionOf(level));

  auto image = std::dynamic_pointer_cast<engine::Image>(firstNamed(view, "qImage"));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->file(), "x/first_c.png");
  // Fitted whole between the question area and the bottom bar, centred across.
  const engine::Rect b = image->contentBounds();
  const engine::Rect question = firstNamed(view, "questionArea")->contentBounds();
  const engine::Rect bar = firstNamed(view, "bottomBar")->contentBounds();
  EXPECT_GE(b.y, question.y + question.h / 2);
  EXPECT_LE(b.y + b.h, bar.y + bar.h / 2 + 1);
  EXPECT_LE(b.w, 800.0 + 1e-6);
  EXPECT_NEAR(b.x + b.w / 2, 400, 1e-6);
  ASSERT_TRUE(s.pictureView()->group->mask());
  EXPECT_EQ(s.pictureView()->group->mask()->file, QuestionPicture::kMask);
  // Level 1 is played without zoom.
  EXPECT_EQ(s.zoom() != nullptr, GetParam().zooms);
  EXPECT_EQ(textOf(firstNamed(view, "pinsCount")), "12");
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelShows,
                         ::testing::Values(ShownCase{0, false}, ShownCase{1, true},
                                           ShownCase{4, true}));

// ---- a tap places the candidate

TEST(LevelCandidate, ATapPlacesTheCandidateAndASecondTapMovesItWithoutCharging) {
  LevelGame g;
  g.openLevel();
  g.sounds();
  g.tapPicture({-150, 120});
  PinLocator* c = g.scene()->candidate();
  ASSERT_NE(c, nullptr);
  const double fit = g.scene()->pictureView()->fitScale;
  EXPECT_NEAR(c->x() / fit, -150, 0.5);
  EXPECT_NEAR(c->y() / fit, 120, 0.5);
  EXPECT_TRUE(LevelGame::heard(g.sounds(), Sounds::placePin));

  g.tapPicture({60, -40});
  EXPECT_EQ(g.scene()->candidate(), c);  // the same candidate, moved
  EXPECT_NEAR(c->x() / fit, 60, 0.5);
  EXPECT_NEAR(c->y() / fit, -40, 0.5);
  EXPECT_TRUE(g.scene()->placedPins().empty());
  EXPECT_EQ(g.pins(), 12);
}

TEST(LevelCandidate, ADismissedCandidateLeavesNoPinAndCostsNothing) {
  LevelGame g;
  g.openLevel();
  g.tapPicture({200, 200});
  ASSERT_NE(g.scene()->candidate()->dismiss(), nullptr);
  g.advance(500);  // the dismiss control slides in
  g.tap(*g.scene()->candidate()->dismiss());
  EXPECT_EQ(g.scene()->candidate(), nullptr);
  g.advance(3000);
  EXPECT_TRUE(g.scene()->placedPins().empty());
  EXPECT_EQ(g.pins(), 12);
}

// ---- wrong pins

struct WrongCase {
  double distance;  // from the answer's edge, beyond the tolerance
  int band;
  const char* soundFile;  // nullptr: the far sound
};

class WrongPin : public ::testing::TestWithParam<WrongCase> {};

TEST_P(WrongPin, CostsOnePinShowsItsHeatAndIsStored) {
  LevelGame g;
  // At the regeneration limit, so that the spent pin starts a new one.
  g.app().coinsManager().update(Change{.pins = 10 - g.pins()});
  g.openLevel();
  g.sounds();
  const double x = 80 + GetParam().distance;
  g.placePin({x, 0});
  EXPECT_EQ(g.scene()->candidate(), nullptr);
  EXPECT_EQ(g.pins(), 9);
  EXPECT_TRUE(g.app().pinGenerator().building());
  ASSERT_EQ(g.scene()->placedPins().size(), 1u);
  EXPECT_EQ(g.scene()->pinsColors(), std::vector<int>{GetParam().band});
  PlacedPin& pin = *g.scene()->placedPins()[0];
  EXPECT_NEAR(pin.gauge().progress(), heatFill(GetParam().distance), 1e-9);
  const double fit = g.scene()->pictureView()->fitScale;
  // Kept as a picture point, whatever size this screen shows the picture at.
  EXPECT_EQ(g.app().appSettings().get(AppSettings::placedPins),
            json::array({{{"x", pin.point().x / fit}, {"y", pin.point().y / fit}}}));
  EXPECT_NEAR(pin.point().x / fit, x, 0.5);
  EXPECT_EQ(g.app().appSettings().getInt(AppSettings::usedPins), 1);

  // Taps are passed through while the feedback runs, then taken again.
  g.tapPicture({-200, -200});
  EXPECT_EQ(g.scene()->candidate(), nullptr);
  g.advance(1600);
  const std::vector<std::string> heard = g.sounds();
  if (GetParam().soundFile) {
    EXPECT_NE(std::find(heard.begin(), heard.end(), GetParam().soundFile), heard.end());
  } else {
    EXPECT_TRUE(LevelGame::heard(heard, Sounds::pinPlacedFar));
  }
  g.tapPicture({-200, -200});
  EXPECT_NE(g.scene()->candidate(), nullptr);
  EXPECT_EQ(g.solved(), 0);
}

INSTANTIATE_TEST_SUITE_P(Bands, WrongPin,
                         ::testing::Values(WrongCase{9, 2, Sounds::kFillFull},
                                           WrongCase{150, 4, Sounds::kFillHalf},
                                           WrongCase{240, 5, nullptr}));

struct RestoreCase {
  int level;
  size_t restored;
};

class WrongPinsRestart : public ::testing::TestWithParam<RestoreCase> {};

TEST_P(WrongPinsRestart, ComeBackAfterARestartFromLevelFourOn) {
  LevelGame g;
  g.setSolved(GetParam().level - 1);
  g.openLevel();
  const PicturePoint answer = answerOf(GetParam().level);
  g.placePin({answer.x, answer.y + 200});
  g.advance(1600);
  g.placePin({answer.x, answer.y - 250});
  g.advance(1600);
  std::vector<engine::Point> before;
  for (const auto& p : g.scene()->placedPins()) before.push_back(p->point());
  ASSERT_EQ(before.size(), 2u);

  g.restart();
  EXPECT_EQ(g.pins(), 10);
  g.openLevel();
  EXPECT_EQ(g.scene()->level(), GetParam().level);
  const auto& pins = g.scene()->placedPins();
  ASSERT_EQ(pins.size(), GetParam().restored);
  for (size_t i = 0; i < pins.size(); ++i) {
    EXPECT_NEAR(pins[i]->point().x, before[i].x, 1e-9);
    EXPECT_NEAR(pins[i]->point().y, before[i].y, 1e-9);
  }
  // Restoring charges nothing.
  EXPECT_EQ(g.pins(), 10);
}

INSTANTIATE_TEST_SUITE_P(Levels, WrongPinsRestart,
                         ::testing::Values(RestoreCase{3, 0}, RestoreCase{4, 2}));

// ---- the correct pin

TEST(CorrectPin, SolvesAfterTwoSecondsAndWithoutTheSolvedDialogTheNextLevelShows) {
  LevelGame g;
  g.app().levelServices().parts.solvedDialog = false;
  g.openLevel();
  g.placePin(answerOf(1));
  EXPECT_EQ(g.pins(), 12);  // a correct pin costs nothing
  EXPECT_FALSE(g.scene()->placedPins().at(0)->isVisible());
  g.advance(SceneLevel::kCorrectFeedbackMs - 1);
  EXPECT_EQ(g.solved(), 0);
  EXPECT_EQ(g.scene()->level(), 1);
  g.advance(1);
  EXPECT_EQ(g.solved(), 1);
  EXPECT_EQ(g.scene()->level(), 2);
  EXPECT_EQ(textOf(firstNamed(g.scene()->view(), "levelTitle")), "مرحلة 2");
  EXPECT_EQ(textOf(firstNamed(g.scene()->view(), "questionText")), questionOf(2));
  EXPECT_TRUE(g.scene()->placedPins().empty());
  EXPECT_EQ(g.app().appSettings().getInt(AppSettings::combos), 1);
}

TEST(CorrectPin, AfterWrongPinsEndsTheFirstHitRunAndClearsTheStoredPins) {
  LevelGame g;
  g.app().appSettings().set(AppSettings::combos, 3);
  g.app().appSettings().set(AppSettings::maxCombos, 3);
  g.openLevel();
  g.placePin({250, 250});
  g.advance(1600);
  g.placePin(answerOf(1));
  EXPECT_EQ(g.app().appSettings().get(AppSettings::placedPins), json::array());
  g.advance(SceneLevel::kCorrectFeedbackMs);
  EXPECT_EQ(g.solved(), 1);
  EXPECT_EQ(g.app().appSettings().getInt(AppSettings::combos), 0);
  EXPECT_EQ(g.app().appSettings().getInt(AppSettings::maxCombos), 3);
  EXPECT_EQ(g.pins(), 11);
}

TEST(CorrectPin, LeavingBeforeTheDelayEndsRecordsNothing) {
  LevelGame g;
  g.openLevel();
  g.placePin(answerOf(1));
  g.advance(500);
  g.run->engine.key("back");
  g.advance(3000);
  EXPECT_EQ(g.sceneName(), SceneMainMenu::kName);
  EXPECT_EQ(g.solved(), 0);
  g.openLevel();
  EXPECT_EQ(g.scene()->level(), 1);
  EXPECT_TRUE(g.scene()->placedPins().empty());
}

// ---- no pins, without the out-of-pins panel

void withoutPanel(LevelGame& g) {
  g.app().levelServices().parts.noPinsPanel = false;
}

TEST(NoPins, EnteringWithNoPinsSaysSoAndThePictureTakesNoPin) {
  LevelGame g;
  withoutPanel(g);
  g.app().coinsManager().update(Change{.pins = -12});
  g.openLevel();
  EXPECT_TRUE(g.scene()->outOfPins());
  EXPECT_EQ(g.overlay(), Popup::kScene);
  g.back();  // the popup goes
  g.advance(500);
  g.tapPicture({0, 0});
  EXPECT_EQ(g.scene()->candidate(), nullptr);
}

TEST(NoPins, TheLastWrongPinStopsPlayUntilAPinIsBuilt) {
  LevelGame g;
  withoutPanel(g);
  g.app().coinsManager().update(Change{.pins = -11});
  g.openLevel();
  g.placePin({250, 250});
  EXPECT_EQ(g.pins(), 0);
  EXPECT_TRUE(g.scene()->outOfPins());
  g.advance(500);
  EXPECT_EQ(g.overlay(), Popup::kScene);
  g.back();
  g.advance(2000);
  g.tapPicture({0, 0});
  EXPECT_EQ(g.scene()->candidate(), nullptr);
  EXPECT_EQ(g.pins(), 0);

  // A pin built by regeneration lets play go on.
  g.advance(g.app().pinGenerator().getPinBuildTime() * 1000 + 1000);
  ASSERT_EQ(g.pins(), 1);
  EXPECT_FALSE(g.scene()->outOfPins());
  g.tapPicture({0, 0});
  EXPECT_NE(g.scene()->candidate(), nullptr);
}

// ---- the way back

TEST(LevelBack, TheBackKeyReturnsToTheHomeScreenWhereTheNextPressExits) {
  LevelGame g;
  g.openLevel();
  EXPECT_EQ(g.app().sceneNavigation().returnTo, std::optional<std::string>(SceneMainMenu::kName));
  g.engine().eventLog().take();
  EXPECT_TRUE(g.run->engine.key("back"));
  g.advance(1000);
  EXPECT_EQ(g.sceneName(), SceneMainMenu::kName);
  EXPECT_EQ(g.scene(), nullptr);  // discarded: the next visit builds it anew
  EXPECT_FALSE(g.app().sceneNavigation().returnTo);
  // The first way back home ever asks for the back-exit interstitial, so the first press at
  // home is absorbed and the second exits.
  auto exits = [&] {
    int n = 0;
    for (const auto& e : g.engine().eventLog().take()) n += e.value("kind", "") == "exit";
    return n;
  };
  exits();
  g.run->engine.key("back");
  EXPECT_EQ(exits(), 0);
  g.run->engine.key("back");
  EXPECT_EQ(exits(), 1);
}

TEST(LevelBack, TheHomeButtonLeavesWithASlideToTheRight) {
  LevelGame g;
  g.openLevel();
  g.tap(*firstNamed(g.scene()->view(), "homeButton"));
  g.advance(SceneLevel::kLeaveSlideMs + 100);
  EXPECT_EQ(g.sceneName(), SceneMainMenu::kName);
}

}  // namespace
}  // namespace tarvok::game::leveltest

namespace tarvok::game::leveltest {
namespace {

// ---- the end of the catalogue and the zoom

TEST(LevelEnd, WithEveryPuzzleSolvedTheCompletedCardCountsTheLevels) {
  LevelGame g;
  for (int level = 1; level <= kLevels; ++level) g.app().levelMapper().getLevel(level);
  g.setSolved(kLevels);
  g.openLevel();
  g.advance(500);
  EXPECT_FALSE(g.scene()->puzzle());
  ASSERT_NE(g.scene()->shareCard(), nullptr);
  EXPECT_EQ(g.scene()->openDialog(), "shareCard");
  auto title = firstNamed(g.scene()->view(), "shareCard.title");
  ASSERT_TRUE(title);
  EXPECT_EQ(title->describeText(), std::to_string(kLevels) + ShareCards::kCompletedTitle);
  auto picture = firstNamed(g.scene()->view(), "shareCard.picture");
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->describeImage(), ShareCards::kCompletedPicture);
  EXPECT_EQ(g.scene()->shareCard()->shareText().rfind(ShareCards::kCompletedText, 0), 0u);
  // The maker's other apps stand in the room under the card once they have risen.
  g.advance(AdBanner::kRiseMs + 500);
  const engine::Group* banner = g.app().adBanner().current();
  ASSERT_NE(banner, nullptr);
  const engine::Group& frame = g.scene()->shareCard()->frame();
  EXPECT_GT(banner->contentBounds().y,
            frame.y() + g.scene()->shareCard()->height() / 2 * frame.yScale());
  EXPECT_FALSE(g.scene()->pictureView());
}

TEST(LevelEnd, ALevelWithoutAPuzzleWhileOthersAreLeftGoesBackHome) {
  LevelGame g;
  // Levels past the catalogue while no puzzle was ever mapped: some are still unplayed.
  g.setSolved(kLevels);
  g.tap(*firstNamed(g.engine().scenes().find(SceneMainMenu::kName)->view(), "playButton"));
  g.advance(SceneLevel::kLeaveSlideMs + 100);
  EXPECT_EQ(g.sceneName(), SceneLevel::kName);
  g.advance(SceneLevel::kNoPuzzleLeaveMs + SceneLevel::kLeaveSlideMs + 100);
  EXPECT_EQ(g.sceneName(), SceneMainMenu::kName);
}

TEST(LevelZoom, APinchKeepsThePinsOnTheirPointsAtTheirSizeOnScreen) {
  LevelGame g;
  g.setSolved(1);
  g.openLevel();
  g.placePin({250, 250});
  g.advance(1600);
  auto view = *g.scene()->pictureView();
  const engine::Point c = pictureToContent(*view.group, view.fitScale, {0, 0});
  // Two fingers moving apart around the picture's centre.
  auto& e = g.engine();
  e.touch(engine::TouchPhase::Began, 1, {c.x - 50, c.y});
  e.touch(engine::TouchPhase::Began, 2, {c.x + 50, c.y});
  for (int i = 1; i <= 10; ++i) {
    e.touch(engine::TouchPhase::Moved, 1, {c.x - 50 - 4.0 * i, c.y});
    e.touch(engine::TouchPhase::Moved, 2, {c.x + 50 + 4.0 * i, c.y});
    g.advance(16);
  }
  e.touch(engine::TouchPhase::Ended, 1, {c.x - 90, c.y});
  e.touch(engine::TouchPhase::Ended, 2, {c.x + 90, c.y});
  g.advance(100);
  const double s = view.group->xScale();
  ASSERT_GT(s, 1.2);
  PlacedPin& pin = *g.scene()->placedPins().at(0);
  EXPECT_NEAR(pin.xScale(), 1 / s, 1e-9);
  // The zoomed picture pushes the question area away and calls the magnifier in.
  g.advance(1000);
  auto magnifier = firstNamed(g.scene()->view(), "magnifier");
  EXPECT_LT(magnifier->x(), 800);
  // The magnifier restores the starting view.
  g.tap(*magnifier);
  g.advance(1000);
  EXPECT_NEAR(view.group->xScale(), 1, 1e-9);
  EXPECT_NEAR(pin.xScale(), 1, 1e-9);
}

}  // namespace
}  // namespace tarvok::game::leveltest
