// The in-level hints: what each costs, when each may be used, where each aims, and the
// buttons that show the credits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "LevelGame.h"
#include "engine/display/Image.h"
#include "engine/display/Text.h"
#include "game/level/scene/HintButton.h"
#include "game/level/scene/LevelHints.h"
#include "game/level/scene/QuestionPicture.h"
#include "game/offers/popup_GetHints.h"
#include "game/persistence/app_settings.h"
#include "game/shell/App.h"
#include "game/ui/AvatarShow.h"
#include "game/ui/utils.h"

namespace tarvok::game::leveltest {
namespace {

using nlohmann::json;

json pt(double x, double y) {
  return {{"x", x}, {"y", y}};
}

// Level 1 answers at (0, 0) with a radius of 80; its hint target is set apart from the centre
// so that aiming at the wrong one shows.
constexpr PicturePoint kHintCenter{40, 30};
constexpr RadarHint kRad{0.3, -50, 60};

RecordEdit withHints(int wrongPlaces, bool hintCenter = true, bool radar = true) {
  return [=](int level, json& rec) {
    if (level != 1) return;
    if (hintCenter) rec["hintCenter"] = pt(kHintCenter.x, kHintCenter.y);
    if (radar) rec["rad"] = {{"opening", kRad.opening}, {"x", kRad.x}, {"y", kRad.y}};
    if (wrongPlaces > 0) {
      json w = json::array();
      for (int i = 0; i < wrongPlaces; ++i) w.push_back(pt(-250 + 120 * i, 250));
      rec["wrongPlaces"] = w;
    }
  };
}

struct HintsGame : LevelGame {
  explicit HintsGame(RecordEdit edit)
      : LevelGame("desktop", kLevels, {}, json::object(), std::move(edit)) {
    // A solve goes straight on to the next question: the solved dialog is not looked at here.
    app().levelServices().parts.solvedDialog = false;
    openLevel();
    advance(2000);
  }
  // The resource of the get-hints dialog on screen: none, or the one it was opened for.
  std::vector<std::string> stores() {
    LevelGame::advance(0);
    auto* dialog = dynamic_cast<PopupGetHints*>(engine().scenes().overlay());
    if (!dialog) return {};
    return {dialog->lookfor()};
  }
  // What the avatar said, one entry per avatar shown with a line, in order.
  std::vector<std::string> told;
  uint64_t toldSerial = 0;

  // Steps the clock in short strides, noting each line the avatar comes to say.
  void advance(int64_t ms) {
    constexpr int64_t kStride = 50;
    for (int64_t done = 0; done < ms || done == 0; done += kStride) {
      LevelGame::advance(std::min(kStride, ms - done));
      AvatarShow& a = app().avatarShow();
      if (a.shown() && !a.line().empty() && a.serial() != toldSerial) {
        toldSerial = a.serial();
        told.push_back(a.line());
      }
      if (ms == 0) break;
    }
  }

  engine::Group& view() { return scene()->view(); }
  engine::Group& button(const char* name) {
    auto b = std::dynamic_pointer_cast<engine::Group>(firstNamed(view(), name));
    EXPECT_TRUE(b) << name;
    return *b;
  }
  bool dimmed(const char* name) { return firstNamed(button(name), "hintOverlay") != nullptr; }
  std::string countOn(const char* name) {
    auto t = firstNamed(button(name), "hintCount");
    return t ? t->describeText() : "+";
  }
  void press(const char* name) {
    tap(button(name));
    advance(0);
  }
  Resources wallet() { return app().coinsManager().resources(); }
  double fit() { return scene()->picture()->fitScale(); }
  std::vector<engine::DisplayPtr> suggestions() {
    return allNamed(*scene()->picture()->group(), "suggestion");
  }
};

// ---- the arithmetic of aiming

TEST(CompassAngle, TurnsThePinsTipTowardsTheTarget) {
  struct Case {
    PicturePoint pin;
    double angle;
  } cases[] = {{{0, -100}, 0},   {{100, 0}, 90},    {{0, 100}, 180},
               {{-100, 0}, -90}, {{100, 100}, 135}, {{-100, -100}, -45}};
  for (const Case& c : cases) {
    EXPECT_NEAR(compassAngle({0, 0}, c.pin), c.angle, 1e-9) << c.pin.x << "," << c.pin.y;
    // Moving both points together changes nothing.
    EXPECT_NEAR(compassAngle({30, -20}, {c.pin.x + 30, c.pin.y - 20}), c.angle, 1e-9);
  }
}

TEST(HintTarget, IsTheHintCentreElseTheClosestAreaElseTheCentre) {
  PuzzleRecord one;
  one.center = {5, 6};
  EXPECT_EQ(hintTarget(one, 0), (PicturePoint{5, 6}));
  PuzzleRecord areas;
  areas.polys = {{0, 0, 1, 0, 1, 1}, {5, 5, 6, 5, 6, 6}};
  areas.centers = {{1, 2}, {7, 8}};
  areas.center = areas.centers.front();
  EXPECT_EQ(hintTarget(areas, 0), (PicturePoint{1, 2}));
  EXPECT_EQ(hintTarget(areas, 1), (PicturePoint{7, 8}));
  areas.hintCenter = PicturePoint{-3, -4};
  EXPECT_EQ(hintTarget(areas, 1), (PicturePoint{-3, -4}));
}

// ---- the button

TEST(HintButton, ShowsThePlusAtNoCreditAndTheCountOtherwiseAndDimsOnce) {
  LevelGame g;
  auto parent = std::make_shared<engine::Group>();
  int applied = 0;
  HintButton b(g.engine().assets(), g.app().utils(), g.app().utils().numFont(),
               {.parent = parent.get(),
                .icon = LevelHints::kRadarIcon,
                .apply = [&] { ++applied; },
                .count = 0,
                .enabled = true});
  EXPECT_EQ(b.badge().describeImage(), HintButton::kTagPlus);
  EXPECT_EQ(b.countText(), nullptr);
  b.setHintsCount(3);
  EXPECT_EQ(b.badge().describeImage(), HintButton::kTag);
  ASSERT_NE(b.countText(), nullptr);
  EXPECT_EQ(b.countText()->text(), "3");

  b.hintClicked();
  EXPECT_EQ(applied, 1);
  b.setEnabled(false);
  b.setEnabled(false);
  EXPECT_EQ(allNamed(b.group(), "hintOverlay").size(), 1u);
  b.hintClicked();
  EXPECT_EQ(applied, 1);
  // The badge stays above the dimming layer.
  EXPECT_EQ(b.group().children().back().get(), static_cast<engine::DisplayObject*>(b.countText()));
  b.setEnabled(true);
  EXPECT_TRUE(allNamed(b.group(), "hintOverlay").empty());
}

TEST(HintButtons, FollowTheWalletsCreditsAsTheyChange) {
  HintsGame g(withHints(3));
  EXPECT_EQ(g.countOn("hintThree"), "3");
  g.app().coinsManager().update(Change{.hintRadar = 2, .hintCompass = -3});
  g.advance(0);
  EXPECT_EQ(g.countOn("hintRadar"), "5");
  EXPECT_EQ(g.countOn("hintCompass"), "+");
  EXPECT_EQ(firstNamed(g.button("hintCompass"), "hintBadge")->describeImage(),
            HintButton::kTagPlus);
}

TEST(HintButtons, ABuyersCountsStayInsideTheirBadgesAndThePinsCountClearOfItsIcon) {
  for (const char* device : {"desktop", "iphonex", "iphone4", "android-small"}) {
    SCOPED_TRACE(device);
    LevelGame g(device, kLevels);
    g.openLevel();
    g.advance(2000);
    engine::Group& view = g.scene()->view();
    auto check = [&] {
      for (const char* name : {"hintThree", "hintRadar", "hintCompass"}) {
        SCOPED_TRACE(name);
        auto button = std::dynamic_pointer_cast<engine::Group>(firstNamed(view, name));
        ASSERT_TRUE(button);
        auto count = firstNamed(*button, "hintCount");
        ASSERT_TRUE(count);
        const engine::Rect badge = firstNamed(*button, "hintBadge")->contentBounds();
        const engine::Rect c = count->contentBounds();
        // Inside the badge's disc, within its white rim (3 of its 48 units on each side).
        EXPECT_GE(c.x, badge.x + badge.w / 16) << count->describeText();
        EXPECT_LE(c.x + c.w, badge.x + badge.w * 15 / 16) << count->describeText();
      }
      const engine::Rect pins = firstNamed(view, "pinsCount")->contentBounds();
      const engine::Rect icon = firstNamed(view, "pinFiller")->contentBounds();
      const engine::Rect compass = firstNamed(view, "hintCompass")->contentBounds();
      EXPECT_LT(pins.x + pins.w, icon.x) << firstNamed(view, "pinsCount")->describeText();
      EXPECT_GT(pins.x, compass.x + compass.w);
    };
    // The biggest pack, bought through the dialogs: 111 pins, 13 of each hint.
    for (const char* name : {"addPinsButton", "offer.buy", "buyRow2"}) {
      auto o = firstNamed(g.engine().stage().root(), name);
      ASSERT_TRUE(o) << name;
      g.tap(*o);
      g.advance(1000);
    }
    g.advance(platform::DesktopStore::kAnswerMs);
    g.back();
    g.advance(500);
    ASSERT_EQ(g.app().coinsManager().resources().pins, 111);
    check();
    // Ten packs more.
    g.app().coinsManager().update(
        Change{.pins = 990, .hintRadar = 100, .hintCompass = 100, .hintThree = 100});
    g.advance(0);
    ASSERT_EQ(g.app().coinsManager().resources().pins, 1101);
    check();
  }
}

// ---- each hint costs one credit of its kind; with none a tap asks for the dialog

struct CostCase {
  const char* button;
  int64_t Resources::*credit;
  Change none;
};

class HintCost : public ::testing::TestWithParam<CostCase> {};

TEST_P(HintCost, OneCreditOfItsKindOrTheGetHintsDialogAtNone) {
  const CostCase& c = GetParam();
  {
    HintsGame g(withHints(3));
    g.placePin({300, -300});  // a wrong pin: the compass may point now
    g.advance(2000);
    const Resources before = g.wallet();
    g.press(c.button);
    const Resources after = g.wallet();
    EXPECT_EQ(after.*c.credit, before.*c.credit - 1);
    EXPECT_EQ(after.hintRadar + after.hintCompass + after.hintThree,
              before.hintRadar + before.hintCompass + before.hintThree - 1);
    EXPECT_EQ(after.pins, before.pins);
    EXPECT_TRUE(g.stores().empty());
    EXPECT_TRUE(g.dimmed(c.button));
  }
  {
    HintsGame g(withHints(3));
    g.app().coinsManager().update(c.none);
    g.placePin({300, -300});
    g.advance(2000);
    g.sounds();
    g.press(c.button);
    EXPECT_EQ(g.wallet().*c.credit, 0);
    EXPECT_EQ(g.stores(), std::vector<std::string>{c.button});
    EXPECT_EQ(g.app().appSettings().getText(AppSettings::VidwatchedFor), c.button);
    EXPECT_FALSE(g.dimmed(c.button));
    EXPECT_TRUE(g.suggestions().empty());
    EXPECT_EQ(firstNamed(*g.scene()->picture()->group(), "radarShade"), nullptr);
    EXPECT_TRUE(LevelGame::heard(g.sounds(), Sounds::tap));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, HintCost,
    ::testing::Values(CostCase{"hintCompass", &Resources::hintCompass, Change{.hintCompass = -3}},
                      CostCase{"hintRadar", &Resources::hintRadar, Change{.hintRadar = -3}},
                      CostCase{"hintThree", &Resources::hintThree, Change{.hintThree = -3}}),
    [](const auto& p) { return std::string(p.param.button); });

// ---- the compass

struct CompassCase {
  const char* name;
  bool hintCenter;
  PicturePoint target;
};

class Compass : public ::testing::TestWithParam<CompassCase> {};

TEST_P(Compass, TurnsEveryPlacedPinTowardsTheTargetOncePerPin) {
  HintsGame g(withHints(0, GetParam().hintCenter));
  EXPECT_TRUE(g.dimmed("hintCompass"));  // no pin yet
  const int64_t before = g.wallet().hintCompass;
  g.press("hintCompass");
  EXPECT_EQ(g.wallet().hintCompass, before);

  const PicturePoint pins[] = {{300, -300}, {-300, 200}};
  for (const PicturePoint& p : pins) {
    g.placePin(p);
    g.advance(2000);
  }
  EXPECT_FALSE(g.dimmed("hintCompass"));
  g.sounds();
  g.press("hintCompass");
  EXPECT_TRUE(LevelGame::heard(g.sounds(), Sounds::hintCompass));
  g.advance(LevelHints::kCompassTurnMs + 100);
  ASSERT_EQ(g.scene()->placedPins().size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_NEAR(g.scene()->placedPins()[i]->rotation(), compassAngle(GetParam().target, pins[i]),
                0.5);
  }
  EXPECT_EQ(g.wallet().hintCompass, before - 1);
  g.advance(LevelHints::kTellSayMs);
  EXPECT_EQ(g.told, std::vector<std::string>{LevelHints::kCompassLine});

  // Once used, it needs a new pin before it may point again.
  g.press("hintCompass");
  EXPECT_EQ(g.wallet().hintCompass, before - 1);
  g.placePin({-300, -300});
  g.advance(2000);
  g.press("hintCompass");
  EXPECT_EQ(g.wallet().hintCompass, before - 2);
  EXPECT_EQ(g.told.size(), 1u);  // explained the first time only
}

INSTANTIATE_TEST_SUITE_P(Targets, Compass,
                         ::testing::Values(CompassCase{"HintCentre", true, kHintCenter},
                                           CompassCase{"AnswerCentre", false, {0, 0}}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(CompassAim, AimsAtTheAreaClosestToTheLastPin) {
  HintsGame g([](int level, json& rec) {
    if (level != 1) return;
    rec.erase("r");
    rec.erase("center");
    rec["polys"] = json::array({json::array({-220, -220, -180, -220, -180, -180, -220, -180}),
                                json::array({180, 180, 220, 180, 220, 220, 180, 220})});
    rec["centers"] = json::array({pt(-200, -200), pt(200, 200)});
  });
  g.placePin({250, 300});  // nearest the second area
  g.advance(2000);
  ASSERT_EQ(g.scene()->closestArea(), 1u);
  g.press("hintCompass");
  g.advance(LevelHints::kCompassTurnMs + 100);
  EXPECT_NEAR(g.scene()->placedPins()[0]->rotation(), compassAngle({200, 200}, {250, 300}), 0.5);
}

// ---- the radar

TEST(Radar, LightsADiscAroundTheRadarPointInThePictureGroupThenLetsGo) {
  HintsGame g(withHints(0));
  const double f = g.fit();
  // The shade covers the picture, no more; its disc is as large as on a screen-wide shade.
  const double screenW = g.scene()->layout().width;
  const double w = g.scene()->picture()->image()->width() * f;
  const double h = g.scene()->picture()->image()->height() * f;
  g.sounds();
  g.press("hintRadar");
  EXPECT_TRUE(LevelGame::heard(g.sounds(), Sounds::hintZoom));
  auto shade = std::dynamic_pointer_cast<engine::Rectangle>(
      firstNamed(*g.scene()->picture()->group(), "radarShade"));
  ASSERT_TRUE(shade);
  EXPECT_EQ(shade->parent(), g.scene()->picture()->group().get());  // zooms with the picture
  EXPECT_EQ(shade->effect(), engine::EffectKind::Iris);
  EXPECT_DOUBLE_EQ(shade->width(), w);
  EXPECT_DOUBLE_EQ(shade->height(), h);
  EXPECT_DOUBLE_EQ(shade->alpha(), LevelHints::kShadeAlpha);
  EXPECT_DOUBLE_EQ(shade->iris().x, 0.5 + kRad.x * f / w);
  EXPECT_DOUBLE_EQ(shade->iris().y, 0.5 + kRad.y * f / h);
  EXPECT_DOUBLE_EQ(shade->iris().aspect, w / h);
  EXPECT_DOUBLE_EQ(shade->iris().radius, 1);
  EXPECT_TRUE(g.dimmed("hintRadar"));

  g.advance(LevelHints::kRadarNarrowMs + LevelHints::kRadarSoftenMs + 50);
  EXPECT_NEAR(shade->iris().radius * w, kRad.opening * f * screenW, 1e-9);
  EXPECT_NEAR(shade->iris().softness, LevelHints::kShadeSoftnessEnd, 1e-9);
  // Not twice while the shade is shown.
  const int64_t credits = g.wallet().hintRadar;
  g.press("hintRadar");
  EXPECT_EQ(g.wallet().hintRadar, credits);

  // The first time it holds long enough to be explained.
  g.sounds();
  g.advance(LevelHints::kRadarFirstHoldMs - LevelHints::kRadarNarrowMs -
            LevelHints::kRadarSoftenMs);
  EXPECT_TRUE(LevelGame::heard(g.sounds(), Sounds::hintZoomOut));
  EXPECT_FALSE(shade->isRemoved());
  EXPECT_EQ(g.told, std::vector<std::string>{LevelHints::kRadarLine});
  g.advance(LevelHints::kRadarWidenMs + 50);
  EXPECT_TRUE(shade->isRemoved());
  EXPECT_FALSE(g.dimmed("hintRadar"));

  // Again: the plain hold.
  g.press("hintRadar");
  EXPECT_EQ(g.wallet().hintRadar, credits - 1);
  g.advance(LevelHints::kRadarHoldMs + LevelHints::kRadarWidenMs + 50);
  EXPECT_EQ(firstNamed(*g.scene()->picture()->group(), "radarShade"), nullptr);
  EXPECT_FALSE(g.dimmed("hintRadar"));
}

TEST(Radar, IsOffOnAPuzzleWithoutIt) {
  HintsGame g(withHints(0, true, false));
  EXPECT_TRUE(g.dimmed("hintRadar"));
  EXPECT_TRUE(g.dimmed("hintThree"));  // no decoys either
  const Resources before = g.wallet();
  g.press("hintRadar");
  g.press("hintThree");
  EXPECT_EQ(g.wallet().hintRadar, before.hintRadar);
  EXPECT_EQ(g.wallet().hintThree, before.hintThree);
  EXPECT_TRUE(g.stores().empty());
}

// ---- one of three

class OneOfThree : public ::testing::TestWithParam<int> {};

TEST_P(OneOfThree, ShowsTheAnswerAmongTheDecoysOncePerQuestion) {
  const int decoys = GetParam();
  HintsGame g(withHints(decoys));
  const double f = g.fit();
  const int64_t before = g.wallet().hintThree;
  g.press("hintThree");
  g.advance(1000);
  const auto shown = g.suggestions();
  ASSERT_EQ(shown.size(), static_cast<size_t>(decoys + 1));
  int atTarget = 0;
  for (const auto& s : shown) {
    if (std::abs(s->x() - kHintCenter.x * f) < 1e-9 && std::abs(s->y() - kHintCenter.y * f) < 1e-9)
      ++atTarget;
  }
  EXPECT_EQ(atTarget, 1);
  EXPECT_EQ(g.wallet().hintThree, before - 1);
  EXPECT_TRUE(g.dimmed("hintThree"));
  g.press("hintThree");
  EXPECT_EQ(g.wallet().hintThree, before - 1);
  EXPECT_EQ(g.suggestions().size(), shown.size());
}

INSTANTIATE_TEST_SUITE_P(Decoys, OneOfThree, ::testing::Values(2, 3));

TEST(OneOfThreeConfirm, TheRightSuggestionSolvesTheLevelWithoutAPin) {
  HintsGame g(withHints(3));
  g.hintsExplainedAlready();
  const double f = g.fit();
  const int64_t pins = g.pins();
  const int64_t used = g.app().appSettings().getInt(AppSettings::usedPins);
  g.press("hintThree");
  g.advance(1000);
  std::shared_ptr<PinLocator> right, wrong;
  for (const auto& s : g.suggestions()) {
    auto p = std::dynamic_pointer_cast<PinLocator>(s);
    if (std::abs(p->x() - kHintCenter.x * f) < 1e-9) {
      right = p;
    } else {
      wrong = p;
    }
  }
  ASSERT_TRUE(right && wrong);
  // A wrong suggestion stays as a placed pin and costs nothing.
  g.tap(wrong->confirmArea());
  g.advance(100);
  EXPECT_EQ(g.scene()->placedPins().size(), 1u);
  EXPECT_EQ(g.pins(), pins);
  // It is kept with the player's own wrong pins, in picture points, for the next visit.
  g.placePin({300, -300});
  g.advance(2000);
  const json stored = g.app().appSettings().get(AppSettings::placedPins);
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_NEAR(stored[0]["x"].get<double>(), wrong->x() / f, 1e-6);
  EXPECT_NEAR(stored[0]["y"].get<double>(), wrong->y() / f, 1e-6);
  EXPECT_NEAR(stored[1]["x"].get<double>(), 300, 0.5);
  EXPECT_NEAR(stored[1]["y"].get<double>(), -300, 0.5);
  g.tap(right->confirmArea());
  g.advance(SceneLevel::kCorrectFeedbackMs + 100);
  EXPECT_EQ(g.solved(), 1);
  EXPECT_EQ(g.pins(), pins - 1);  // only the player's own pin was paid
  EXPECT_EQ(g.app().appSettings().getInt(AppSettings::usedPins), used + 1);
  // The next question takes the hints back.
  EXPECT_TRUE(g.suggestions().empty());
  EXPECT_TRUE(g.dimmed("hintCompass"));
}

// ---- the tip when a hint kind has run out

TEST(EmptyHintsTip, IsToldAtTheFirstTwoQuestionsWithAKindAtNone) {
  HintsGame g(withHints(0));
  EXPECT_TRUE(g.told.empty());  // every kind has credits
  g.app().coinsManager().update(Change{.hintThree = -3});
  for (int i = 0; i < 3; ++i) {
    g.placePin(answerOf(g.solved() + 1));
    g.advance(5000);
  }
  EXPECT_EQ(g.solved(), 3);
  EXPECT_EQ(g.told, (std::vector<std::string>{LevelHints::kEmptyTip, LevelHints::kEmptyTip}));
  EXPECT_EQ(g.app().appSettings().get(AppSettings::hintUseExplain)[3], 2);
}

// ---- the avatar's explanations, marked once they were really said

namespace explain {

// Uses each hint once on the open question, waiting each time for what the avatar says.
void useEveryHint(HintsGame& g) {
  g.press("hintThree");
  g.advance(LevelHints::kTellSayMs + 100);
  g.press("hintRadar");
  g.advance(LevelHints::kTellSayMs + 100);
  g.placePin({-300, -300});  // clear of the avatar at the lower right
  g.advance(2000);
  g.press("hintCompass");
  g.advance(LevelHints::kTellSayMs + 100);
}

void restartAndOpen(HintsGame& g) {
  g.restart();
  g.toldSerial = 0;
  g.openLevel();
  g.advance(2000);
}

const std::vector<std::string> kEveryLine = {LevelHints::kThreeLine, LevelHints::kRadarLine,
                                             LevelHints::kCompassLine};

}  // namespace explain

TEST(HintExplanation, EachHintIsExplainedOnItsFirstUseAndNeverAgainAfterARestart) {
  HintsGame g(withHints(3));
  explain::useEveryHint(g);
  EXPECT_EQ(g.told, explain::kEveryLine);
  EXPECT_EQ(g.app().appSettings().get(AppSettings::hintUseExplain), json({true, true, true, 0}));

  explain::restartAndOpen(g);
  g.told.clear();
  explain::useEveryHint(g);
  EXPECT_TRUE(g.told.empty());
}

TEST(HintExplanation, AnExplanationTappedAwayBeforeItsLineIsGivenAgainNextTime) {
  HintsGame g(withHints(0));
  g.press("hintRadar");
  g.advance(LevelHints::kTellSayMs - 100);  // coming in, its line still to come
  ASSERT_TRUE(g.app().avatarShow().shown());
  // On the part of it already on the screen.
  const engine::Rect b = g.app().avatarShow().group()->contentBounds();
  g.tapAt({(b.x + g.engine().stage().contentWidth()) / 2, b.y + b.h / 2});
  g.advance(3000);
  EXPECT_TRUE(g.told.empty());
  EXPECT_FALSE(g.app().avatarShow().shown());
  EXPECT_EQ(g.app().appSettings().get(AppSettings::hintUseExplain)[1], false);

  explain::restartAndOpen(g);
  g.press("hintRadar");
  g.advance(LevelHints::kTellSayMs + 100);
  EXPECT_EQ(g.told, std::vector<std::string>{LevelHints::kRadarLine});
  EXPECT_EQ(g.app().appSettings().get(AppSettings::hintUseExplain)[1], true);
}

TEST(HintExplanation, MarksStoredBeforeTheyMeantAShownLineAreForgivenOnceThenKept) {
  HintsGame g(withHints(3));
  // A store of an earlier version: every mark set, though nothing was ever shown.
  AppSettings& settings = g.app().appSettings();
  settings.set(AppSettings::hintUseExplain, json({true, true, true, 2}));
  settings.set(AppSettings::hintUseExplainShown, false);
  g.app().coinsManager().update(Change{.hintCompass = -g.wallet().hintCompass});

  explain::restartAndOpen(g);
  // The empty-hints tip at the question, then each hint's line at its first use.
  EXPECT_EQ(g.told, std::vector<std::string>{LevelHints::kEmptyTip});
  g.told.clear();
  g.app().coinsManager().update(Change{.hintCompass = 3});
  explain::useEveryHint(g);
  EXPECT_EQ(g.told, explain::kEveryLine);
  EXPECT_EQ(g.app().appSettings().get(AppSettings::hintUseExplain), json({true, true, true, 1}));
  EXPECT_EQ(g.app().appSettings().get(AppSettings::hintUseExplainShown), true);

  // From now on the marks are real: nothing is told again, the tip but once more.
  explain::restartAndOpen(g);
  g.told.clear();
  explain::useEveryHint(g);
  EXPECT_TRUE(g.told.empty());
}

}  // namespace
}  // namespace tarvok::game::leveltest
