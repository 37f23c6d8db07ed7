// What a player meets while playing a level: the candidate's controls, the bars over a zoomed
// picture, a pinch about the fingers, the hints across visits and zoom, the dialogs on every
// screen, the pins kept in the picture's own points, and the game's end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "LevelGame.h"
#include "engine/core/AppEvents.h"
#include "engine/core/Events.h"
#include "engine/display/Image.h"
#include "engine/display/Text.h"
#include "engine/render/Renderer.h"
#include "game/level/catalogue/levelMapper.h"
#include "game/level/scene/HintButton.h"
#include "game/level/scene/LevelHints.h"
#include "game/level/scene/LevelPanels.h"
#include "game/level/scene/QuestionPicture.h"
#include "game/level/scene/SolvedDialog.h"
#include "game/news/AdBanner.h"
#include "game/persistence/app_settings.h"
#include "game/ui/popup.h"
#include "game/wallet/countDown.h"
#include "game/wallet/pinGenerator.h"
#include "platform/store.h"

namespace tarvok::game::leveltest {
namespace {

using nlohmann::json;

const char* const kProfiles[] = {"desktop", "iphone4", "iphonex",      "ipad",
                                 "android", "kindle",  "android-small"};

size_t indexIn(const engine::Group& parent, const std::string& name) {
  const auto& kids = parent.children();
  for (size_t i = 0; i < kids.size(); ++i) {
    if (!kids[i]->isRemoved() && kids[i]->name() == name) return i;
  }
  return kids.size();
}

bool overlaps(const engine::Rect& a, const engine::Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

json pt(double x, double y) {
  return {{"x", x}, {"y", y}};
}

// Every level with one-of-three (three decoys far from the answer) and the radar.
RecordEdit withHints() {
  return [](int, json& rec) {
    rec["wrongPlaces"] = json::array({pt(-250, 250), pt(250, 250), pt(-250, -250)});
    rec["rad"] = {{"opening", 0.2}, {"x", 0}, {"y", 0}};
  };
}

struct PlayGame : LevelGame {
  explicit PlayGame(std::string profile = "desktop", RecordEdit edit = withHints())
      : LevelGame(std::move(profile), kLevels, {}, json::object(), std::move(edit)) {}
  engine::Group& view() { return scene()->view(); }
  engine::DisplayPtr find(const std::string& name) { return firstNamed(view(), name); }
  bool enabled(const char* button) {
    auto g = std::dynamic_pointer_cast<engine::Group>(find(button));
    return g && HintButton::looksEnabled(*g);
  }
  double fit() { return scene()->picture()->fitScale(); }
  engine::Point onScreen(PicturePoint p) {
    auto v = *scene()->pictureView();
    return pictureToContent(*v.group, v.fitScale, {p.x, p.y});
  }
  std::vector<std::shared_ptr<PinLocator>> suggestions() {
    std::vector<std::shared_ptr<PinLocator>> out;
    for (const auto& s : allNamed(*scene()->picture()->group(), "suggestion")) {
      out.push_back(std::dynamic_pointer_cast<PinLocator>(s));
    }
    return out;
  }
  // Two fingers spread from `from` to `to` apart about a content point, along the x axis.
  void pinch(engine::Point c, double from, double to, int steps = 10) {
    auto& e = engine();
    e.touch(engine::TouchPhase::Began, 1, {c.x - from / 2, c.y});
    e.touch(engine::TouchPhase::Began, 2, {c.x + from / 2, c.y});
    for (int i = 1; i <= steps; ++i) {
      const double d = from + (to - from) * i / steps;
      e.touch(engine::TouchPhase::Moved, 1, {c.x - d / 2, c.y});
      e.touch(engine::TouchPhase::Moved, 2, {c.x + d / 2, c.y});
      advance(16);
    }
    e.touch(engine::TouchPhase::Ended, 1, {c.x - to / 2, c.y});
    e.touch(engine::TouchPhase::Ended, 2, {c.x + to / 2, c.y});
    advance(100);
  }
  // The level opened with its intro over, so that zoom is on.
  void openAt(int level) {
    setSolved(level - 1);
    openLevel();
    advance(2000);
  }
};

// ---- the candidate's controls

TEST(CandidateControls, TheCrossDismissesOverItsWholePictureAndTheSignConfirms) {
  PlayGame g;
  g.openAt(2);
  const int64_t pins = g.pins();
  int tried = 0;
  // While the candidate comes in (its sign and body still turning) and once it stands.
  for (int64_t after : {0, 150, 250, 600}) {
    for (double fx : {0.1, 0.5, 0.9}) {
      for (double fy : {0.1, 0.5, 0.9}) {
        g.tapPicture({250, -250});
        g.advance(after);
        PinLocator* c = g.scene()->candidate();
        ASSERT_NE(c, nullptr);
        ASSERT_NE(c->dismiss(), nullptr);
        // A point of the cross's own picture, wherever it has turned to.
        const engine::Rect b = c->dismiss()->localBounds();
        g.tapAt(c->dismiss()->localToContent({b.x + fx * b.w, b.y + fy * b.h}));
        EXPECT_EQ(g.scene()->candidate(), nullptr) << after << " ms: " << fx << "," << fy;
        EXPECT_TRUE(g.scene()->placedPins().empty()) << after << " ms: " << fx << "," << fy;
        EXPECT_EQ(g.pins(), pins) << after << " ms: " << fx << "," << fy;
        if (!g.scene()->placedPins().empty()) return;
        g.advance(1200);  // the dismissal has played out
        ++tried;
      }
    }
  }
  EXPECT_EQ(tried, 36);
  // The sign still confirms.
  g.tapPicture({250, -250});
  g.advance(600);
  g.tap(g.scene()->candidate()->sign());
  EXPECT_EQ(g.scene()->placedPins().size(), 1u);
  EXPECT_EQ(g.pins(), pins - 1);
}

// ---- the bars over a zoomed picture

TEST(LevelBars, StayInFrontOfTheZoomedPictureAndItsPinsWithTheBottomStrip) {
  PlayGame g;
  g.openAt(2);
  g.placePin({-250, 300});
  g.advance(2000);
  g.pinch(g.onScreen({0, 0}), 100, 180);
  g.tapPicture({250, 300});
  g.advance(500);
  ASSERT_GT(g.scene()->pictureView()->group->xScale(), 1.2);
  const size_t picture = indexIn(g.view(), "qGroup");
  ASSERT_LT(picture, g.view().children().size());
  EXPECT_GT(indexIn(g.view(), "levelHeader"), picture);
  EXPECT_GT(indexIn(g.view(), "bottomBar"), picture);

  auto strip = std::dynamic_pointer_cast<engine::Rectangle>(g.find("bottomBarBacking"));
  ASSERT_TRUE(strip);
  EXPECT_TRUE(strip->isEffectivelyVisible());
  EXPECT_NEAR(strip->alpha(), 0.35, 0.05);
  EXPECT_EQ(strip->fill(), (engine::Color{0, 0, 0, 1}));
  const engine::Rect s = strip->contentBounds();
  const engine::Rect count = g.find("pinsCount")->contentBounds();
  EXPECT_NEAR(s.w, g.scene()->layout().width, 1e-6);
  EXPECT_NEAR(s.h, BottomBar::kHeight * g.scene()->layout().scaleRatio(), 1e-6);
  EXPECT_LE(s.y, count.y);
  EXPECT_GE(s.y + s.h, count.y + count.h);
}

// ---- pinch and drag

TEST(PinchZoom, ThePictureSpotBetweenTheFingersStaysUnderThem) {
  PlayGame g;
  g.openAt(2);
  auto view = *g.scene()->pictureView();
  const engine::Point centre = g.onScreen({0, 0});
  const engine::Point fingers{centre.x - 120, centre.y + 60};
  const auto before = contentToPicture(*view.group, view.fitScale, fingers);
  ASSERT_TRUE(before);
  g.pinch(fingers, 100, 150);
  ASSERT_GT(view.group->xScale(), 1.3);
  const auto after = contentToPicture(*view.group, view.fitScale, fingers);
  ASSERT_TRUE(after);
  EXPECT_NEAR(after->x, before->x, 1.0);
  EXPECT_NEAR(after->y, before->y, 1.0);
}

TEST(QuestionArea, ComesBackBelowTheHeaderAfterAZoomOnANotchedScreen) {
  PlayGame g("iphonex");
  g.openAt(2);
  auto area = g.find("questionArea");
  const double placed = area->y();
  g.pinch(g.onScreen({0, 0}), 100, 170);
  g.advance(1000);
  ASSERT_LT(area->y(), placed);  // out of the way of the zoomed picture
  g.tap(*g.find("magnifier"));
  g.advance(1500);
  EXPECT_NEAR(area->y(), placed, 1e-6);
  EXPECT_GE(area->contentBounds().y, g.find("levelHeader")->contentBounds().y +
                                         g.find("levelHeader")->contentBounds().h - 1e-6);
}

// The question area and the zoom-out button never cover each other while the radar is used
// on a zoomed picture, from the tap until the shade has gone.
TEST(QuestionArea, StaysClearOfTheZoomOutButtonWhenTheRadarIsUsedWhileZoomed) {
  for (const char* device : {"desktop", "iphonex", "iphone4"}) {
    SCOPED_TRACE(device);
    PlayGame g(device);
    g.openAt(2);
    g.pinch(g.onScreen({0, 0}), 100, 170);
    g.advance(1000);
    ASSERT_TRUE(g.enabled("hintRadar"));
    g.tap(*g.find("hintRadar"));
    const double w = g.scene()->layout().width;
    constexpr int64_t kStep = 100;
    for (int64_t t = 0; t <= LevelHints::kRadarFirstHoldMs + LevelHints::kRadarWidenMs + 1000;
         t += kStep) {
      const engine::Rect q = g.find("questionArea")->contentBounds();
      const engine::Rect m = g.find("magnifier")->contentBounds();
      const bool onScreen = m.x < w && q.y + q.h > 0;
      const bool apart =
          m.x >= q.x + q.w || m.x + m.w <= q.x || m.y >= q.y + q.h || m.y + m.h <= q.y;
      EXPECT_TRUE(!onScreen || apart) << "at " << t << " ms";
      g.advance(kStep);
    }
  }
}

// ---- the compass

TEST(CompassTurn, EachPinTurnsAboutItsTipAndTheHintStaysOffOnceSolved) {
  PlayGame g;
  g.openAt(2);
  const PicturePoint below{answerOf(2).x, 250};  // straight below the answer: a half turn
  g.placePin(below);
  g.advance(2000);
  PlacedPin& pin = *g.scene()->placedPins().at(0);
  auto tip = [&] { return pin.mark().contentBounds().center(); };
  const engine::Point before = tip();
  const engine::Point point = g.onScreen(below);
  EXPECT_NEAR(before.x, point.x, 0.5);
  EXPECT_NEAR(before.y, point.y, 0.5);
  ASSERT_TRUE(g.enabled("hintCompass"));
  g.tap(*g.find("hintCompass"));
  g.advance(LevelHints::kCompassTurnMs + 100);
  ASSERT_NEAR(std::abs(pin.rotation()), 180, 1e-6);
  EXPECT_NEAR(tip().x, before.x, 0.5);
  EXPECT_NEAR(tip().y, before.y, 0.5);

  // A correct pin lights nothing up: the level is solved.
  g.placePin(answerOf(2));
  g.advance(100);
  EXPECT_FALSE(g.enabled("hintCompass"));
  g.advance(SceneLevel::kCorrectFeedbackMs);
  EXPECT_FALSE(g.enabled("hintCompass"));
}

// ---- one of three

TEST(OneOfThreeSpent, ItsSuggestionsAndSpentStateSurviveLeavingAndRestartsUntilSolved) {
  PlayGame g;
  g.hintsExplainedAlready();
  g.openAt(4);
  const double f = g.fit();
  const int64_t credits = g.app().coinsManager().resources().hintThree;
  g.tap(*g.find("hintThree"));
  g.advance(1500);
  auto shown = g.suggestions();
  ASSERT_EQ(shown.size(), 4u);
  std::shared_ptr<PinLocator> wrong;
  for (const auto& s : shown) {
    if (std::abs(s->x() - answerOf(4).x * f) > 1 || std::abs(s->y() - answerOf(4).y * f) > 1) {
      wrong = s;
      break;
    }
  }
  ASSERT_TRUE(wrong);
  const PicturePoint wrongAt{wrong->x() / f, wrong->y() / f};
  g.tap(wrong->sign());
  g.advance(2000);
  ASSERT_EQ(g.scene()->placedPins().size(), 1u);

  for (int visit = 0; visit < 2; ++visit) {
    SCOPED_TRACE(visit);
    if (visit == 0) {
      g.back();  // leaving and coming back
      g.advance(1000);
    } else {
      g.restart();  // a new run
    }
    g.openLevel();
    g.advance(2000);
    EXPECT_EQ(g.app().coinsManager().resources().hintThree, credits - 1);
    EXPECT_FALSE(g.enabled("hintThree"));
    // The three left are back, for nothing; the confirmed one is a wrong pin like any other.
    const auto back = g.suggestions();
    EXPECT_EQ(back.size(), 3u);
    for (const auto& s : back) {
      EXPECT_FALSE(std::abs(s->x() / g.fit() - wrongAt.x) < 1 &&
                   std::abs(s->y() / g.fit() - wrongAt.y) < 1);
    }
    ASSERT_EQ(g.scene()->placedPins().size(), 1u);
    const engine::Point kept = g.scene()->placedPins()[0]->point();
    EXPECT_NEAR(kept.x / g.fit(), wrongAt.x, 1e-6);
    EXPECT_NEAR(kept.y / g.fit(), wrongAt.y, 1e-6);
  }

  // Solved by the right one: the next question has its own hint again.
  std::shared_ptr<PinLocator> right;
  for (const auto& s : g.suggestions()) {
    if (std::abs(s->x() / g.fit() - answerOf(4).x) < 1 &&
        std::abs(s->y() / g.fit() - answerOf(4).y) < 1)
      right = s;
  }
  ASSERT_TRUE(right);
  g.app().levelServices().parts.solvedDialog = false;
  g.tap(right->sign());
  g.advance(SceneLevel::kCorrectFeedbackMs + 2000);
  EXPECT_EQ(g.solved(), 4);
  EXPECT_TRUE(g.enabled("hintThree"));
  EXPECT_TRUE(g.suggestions().empty());
  EXPECT_TRUE(g.app().appSettings().get(AppSettings::spentOneOfThree).is_null());
  EXPECT_EQ(g.app().appSettings().get(AppSettings::placedPins), json::array());
}

TEST(OneOfThreeZoom, SuggestionsKeepTheirSizeOnScreen) {
  PlayGame g;
  g.openAt(2);
  g.tap(*g.find("hintThree"));
  g.advance(1500);
  ASSERT_FALSE(g.suggestions().empty());
  g.pinch(g.onScreen({0, 0}), 100, 160);
  const double zoom = g.scene()->pictureView()->group->xScale();
  ASSERT_GT(zoom, 1.3);
  for (const auto& s : g.suggestions()) {
    EXPECT_NEAR(s->xScale() * zoom, LevelHints::kSuggestionSize, 1e-9);
  }
}

// ---- the radar

TEST(RadarShade, CoversThePictureOnly) {
  PlayGame g;
  g.openAt(2);
  g.tap(*g.find("hintRadar"));
  g.advance(100);
  auto shade = g.find("radarShade");
  ASSERT_TRUE(shade);
  const engine::Rect s = shade->contentBounds(), p = g.find("qImage")->contentBounds();
  EXPECT_NEAR(s.x, p.x, 1e-6);
  EXPECT_NEAR(s.y, p.y, 1e-6);
  EXPECT_NEAR(s.w, p.w, 1e-6);
  EXPECT_NEAR(s.h, p.h, 1e-6);
  // The question comes above the shade, the bars stay above the question.
  EXPECT_GT(indexIn(g.view(), "questionArea"), indexIn(g.view(), "qGroup"));
  EXPECT_GT(indexIn(g.view(), "levelHeader"), indexIn(g.view(), "questionArea"));
  EXPECT_GT(indexIn(g.view(), "bottomBar"), indexIn(g.view(), "questionArea"));
}

// ---- the out-of-pins countdown and the dialogs, on every screen

// Everything a player reads or taps in a group, by its bounds on screen.
void collectLeaves(const engine::DisplayObject& o, std::vector<const engine::DisplayObject*>& out) {
  if (!o.isVisible() || o.alpha() <= 0 || o.isRemoved()) return;
  if (auto* g = dynamic_cast<const engine::Group*>(&o)) {
    for (const auto& c : g->children()) collectLeaves(*c, out);
    return;
  }
  if (!o.describeText().empty() || !o.describeImage().empty()) out.push_back(&o);
}

TEST(NoPinsCountdown, NoDigitLiesUnderTheGaugeOrAnyDrawingOnAnyScreen) {
  for (const char* device : kProfiles) {
    SCOPED_TRACE(device);
    PlayGame g(device);
    g.app().coinsManager().update(Change{.pins = -g.pins()});
    g.openLevel();  // before the start's catch-up could build pins
    auto countdown = std::dynamic_pointer_cast<engine::Text>(g.find("noPinsCountdown"));
    ASSERT_TRUE(countdown);
    auto wait = std::dynamic_pointer_cast<engine::Group>(g.find("noPinsWait"));
    ASSERT_TRUE(wait);
    for (int64_t remain : {4, 42, 106, 1234}) {
      g.engine().events().dispatch(pinGenTick{remain});
      g.advance(0);
      ASSERT_TRUE(countdown->isVisible());
      EXPECT_EQ(countdown->text(), std::to_string(remain));
      const engine::Rect digits = countdown->contentBounds();
      std::vector<const engine::DisplayObject*> drawn;
      collectLeaves(*g.find("noPinsPanel"), drawn);
      for (const auto* o : drawn) {
        if (o == countdown.get() || o->name() == "noPinsBackground") continue;
        EXPECT_FALSE(overlaps(digits, o->contentBounds()))
            << remain << " over " << o->name() << o->describeImage() << " " << o->contentBounds().x
            << "," << o->contentBounds().y << " " << o->contentBounds().w << "x"
            << o->contentBounds().h << " digits " << digits.x << "," << digits.y << " " << digits.w
            << "x" << digits.h;
      }
      const double w = g.scene()->layout().width;
      EXPECT_GE(digits.x, kScreenMargin) << remain;
      EXPECT_LE(digits.x + digits.w, w - kScreenMargin) << remain;
    }
  }
}

TEST(DialogsFit, NoDialogOrPanelComesCloserThanTheMarginToAnEdgeOnAnyScreen) {
  for (const char* device : kProfiles) {
    SCOPED_TRACE(device);
    PlayGame g(device);
    g.openAt(1);
    const double w = g.scene()->layout().width;
    auto inside = [&](const char* what, const engine::DisplayObject& root) {
      std::vector<const engine::DisplayObject*> drawn;
      collectLeaves(root, drawn);
      ASSERT_FALSE(drawn.empty()) << what;
      for (const auto* o : drawn) {
        if (o->name() == "noPinsBackground" || o->name() == "solvedGlow") continue;
        const engine::Rect b = o->contentBounds();
        EXPECT_GE(b.x, kScreenMargin - 1e-6) << what << ": " << o->name();
        EXPECT_LE(b.x + b.w, w - kScreenMargin + 1e-6) << what << ": " << o->name();
      }
    };
    g.placePin(answerOf(1));
    g.advance(SceneLevel::kCorrectFeedbackMs + 5000);
    ASSERT_TRUE(g.find("solvedDialog"));
    inside("solved dialog", *g.find("solvedDialog"));
    g.tap(*g.find("solvedNext"));
    g.advance(3000);
    ASSERT_EQ(g.scene()->level(), 2);

    g.app().coinsManager().update(Change{.pins = -g.pins()});
    g.advance(3000);
    ASSERT_TRUE(g.find("noPinsPanel"));
    inside("out-of-pins panel", *g.find("noPinsPanel"));

    // The game's popups in each of their frames.
    for (const char* frame : {"a", "b", "c", "narrow"}) {
      PopupOptions o;
      o.width = frame;
      o.title = "مبــــروك";
      o.text = "ختمت لعبة أخرى";
      o.positiveText = SceneLevel::kNoPinsOk;
      o.negativeText = "لا";
      g.app().popup().show(std::move(o));
      g.advance(1000);
      auto popup = firstNamed(g.engine().stage().root(), "popup.dialog");
      ASSERT_TRUE(popup) << frame;
      inside(frame, *popup);
      g.back();
      g.advance(1000);
    }
  }
}

TEST(SolvedGlow, StaysInsideTheDialogAndReachesItsSides) {
  PlayGame g;
  g.openAt(1);
  g.placePin(answerOf(1));
  g.advance(SceneLevel::kCorrectFeedbackMs + 5000);
  auto glow = g.find("solvedGlow");
  auto dialog = std::dynamic_pointer_cast<engine::Group>(g.find("solvedDialog"));
  ASSERT_TRUE(glow && dialog);
  auto shot = [&](bool withGlow) {
    glow->setVisible(withGlow);
    g.engine().render(true);
    // A picture first seen at a scale is drawn properly by the frame it is owed.
    if (g.engine().renderer().owesFrame()) g.engine().render(false);
    auto px = g.engine().pixels();
    std::vector<uint32_t> copy;
    for (int y = 0; y < px.height; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(px.data + y * px.stride);
      copy.insert(copy.end(), row, row + px.width);
    }
    return std::make_pair(copy, px.width);
  };
  const auto [lit, width] = shot(true);
  const auto [dark, width2] = shot(false);
  ASSERT_EQ(width, width2);
  const double toPx = width / g.scene()->layout().width;
  const engine::Rect bg = firstNamed(*dialog, "dialogBg")->contentBounds();
  auto differs = [&](double x0, double x1, double y0, double y1) {
    int n = 0;
    for (int y = static_cast<int>(y0 * toPx); y < static_cast<int>(y1 * toPx); ++y) {
      for (int x = static_cast<int>(x0 * toPx); x < static_cast<int>(x1 * toPx); ++x) {
        const size_t i = static_cast<size_t>(y) * width + x;
        if (i < lit.size() && lit[i] != dark[i]) ++n;
      }
    }
    return n;
  };
  // Nothing of it below the bottom edge, nor beyond the sides.
  EXPECT_EQ(differs(bg.x, bg.x + bg.w, bg.y + bg.h + 2, bg.y + bg.h + 60), 0);
  EXPECT_EQ(differs(bg.x - 40, bg.x - 2, bg.y, bg.y + bg.h), 0);
  // But it reaches the sides: rays show within 30 units of each.
  EXPECT_GT(differs(bg.x + 8, bg.x + 30, bg.y + 0.3 * bg.h, bg.y + 0.7 * bg.h), 0);
  EXPECT_GT(differs(bg.x + bg.w - 30, bg.x + bg.w - 8, bg.y + 0.3 * bg.h, bg.y + 0.7 * bg.h), 0);
}

// ---- the pin timer after a relaunch

TEST(PinTimer, ShowsWithinASecondOfTheLevelAppearingAfterARelaunch) {
  PlayGame g;
  g.app().coinsManager().update(Change{.pins = 10 - g.pins()});  // at the regeneration limit
  g.openAt(1);
  g.placePin({250, 250});  // a wrong pin: one is being built
  g.advance(2000);
  ASSERT_TRUE(g.app().pinGenerator().building());
  g.restart();
  g.tap(*firstNamed(g.engine().scenes().find(SceneMainMenu::kName)->view(), "playButton"));
  g.advance(SceneLevel::kLeaveSlideMs);
  ASSERT_EQ(g.sceneName(), SceneLevel::kName);
  g.advance(1000);
  auto timer = std::dynamic_pointer_cast<engine::Text>(g.find("pinTimer"));
  ASSERT_TRUE(timer);
  EXPECT_TRUE(timer->isEffectivelyVisible());
  const int64_t build = g.app().pinGenerator().getPinBuildTime();
  const int64_t shown = std::stoll(timer->text());
  EXPECT_GT(shown, build - 10);
  EXPECT_LE(shown, build);
  EXPECT_EQ(timer->text(), std::to_string(shown) + "s");
}

// Back after the pins being built filled the wallet while the game was away: no pin is being
// built any more, and the bar shows no seconds left of one.
TEST(PinTimer, GoesWhenTheWalletFilledWhileTheGameWasAway) {
  PlayGame g;
  g.app().coinsManager().update(Change{.pins = 10 - g.pins()});  // at the regeneration limit
  g.openAt(1);
  g.placePin({250, 250});
  g.advance(SceneLevel::kWrongFeedbackMs);
  g.placePin({-250, 250});
  g.advance(SceneLevel::kWrongFeedbackMs + 1000);
  auto timer = std::dynamic_pointer_cast<engine::Text>(g.find("pinTimer"));
  ASSERT_TRUE(timer);
  ASSERT_TRUE(timer->isEffectivelyVisible()) << "a pin is being built";
  g.engine().appEvent(engine::AppEvent::Kind::Suspend);
  g.advance(10 * 60 * 1000);  // time enough for both pins
  g.engine().appEvent(engine::AppEvent::Kind::Resume);
  g.advance(3000);
  EXPECT_EQ(g.pins(), 10);
  EXPECT_FALSE(g.app().pinGenerator().building());
  EXPECT_FALSE(timer->isEffectivelyVisible()) << timer->text();
}

// ---- wrong pins in the picture's own points

TEST(StoredPins, TodaysStoreLoadsInPlaceAndPinsKeepTheirPointOnEveryScreen) {
  // The store as builds before this one wrote it: [x, y] in the picture group's frame, at the
  // fit of the run that wrote it.
  PlayGame g;
  g.openAt(4);
  const double f = g.fit();
  const PicturePoint at{-210, 170};
  g.app().appSettings().set(AppSettings::placedPins,
                            json::array({json::array({at.x * f, at.y * f})}));
  g.restart();
  g.openLevel();
  ASSERT_EQ(g.scene()->placedPins().size(), 1u);
  EXPECT_NEAR(g.scene()->placedPins()[0]->point().x / g.fit(), at.x, 1e-9);
  EXPECT_NEAR(g.scene()->placedPins()[0]->point().y / g.fit(), at.y, 1e-9);
  // Rewritten once in picture points...
  const json stored = g.app().appSettings().get(AppSettings::placedPins);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_NEAR(stored[0]["x"].get<double>(), at.x, 1e-9);
  EXPECT_NEAR(stored[0]["y"].get<double>(), at.y, 1e-9);
  // ...which land on the same picture point on screens that fit the picture otherwise.
  for (const char* device : {"iphonex", "ipad", "iphone4"}) {
    SCOPED_TRACE(device);
    g.device = device;
    g.restart();
    g.openLevel();
    ASSERT_EQ(g.scene()->placedPins().size(), 1u);
    EXPECT_NEAR(g.scene()->placedPins()[0]->point().x / g.fit(), at.x, 1e-9);
    EXPECT_NEAR(g.scene()->placedPins()[0]->point().y / g.fit(), at.y, 1e-9);
  }
}

// ---- the end of the game

TEST(GameCompleted, LeavesNothingToTapThatCostsAnything) {
  PlayGame g;
  g.app().levelServices().parts.solvedDialog = false;
  for (int level = 1; level <= kLevels; ++level) g.app().levelMapper().getLevel(level);
  g.openAt(kLevels);
  const PicturePoint last = answerOf(kLevels);
  const engine::Point where = g.onScreen({last.x + 200, last.y});
  const engine::Rect share = g.find("shareButton")->contentBounds();
  g.placePin(last);
  g.advance(SceneLevel::kCorrectFeedbackMs + 2000);
  EXPECT_EQ(g.solved(), kLevels);
  ASSERT_NE(g.scene(), nullptr);
  EXPECT_FALSE(g.scene()->pictureView());
  // The completed card says so; once it is closed the scene stays as it is.
  ASSERT_EQ(g.scene()->openDialog(), "shareCard");
  auto close = g.find("shareCard.close");
  ASSERT_TRUE(close);
  g.tap(*close);
  g.advance(1000);
  ASSERT_EQ(g.overlay(), "");
  ASSERT_EQ(g.scene()->openDialog(), std::nullopt);
  EXPECT_EQ(g.find("levelTitle")->describeText(), "");
  // No question is left to ask friends about: the header's share button has gone with it.
  g.tapAt({share.x + share.w / 2, share.y + share.h / 2});
  g.advance(1000);
  EXPECT_EQ(g.scene()->openDialog(), std::nullopt);
  const Resources before = g.app().coinsManager().resources();
  g.tapAt(where);
  g.advance(2000);
  for (const char* button : {"hintThree", "hintRadar", "hintCompass"}) {
    EXPECT_FALSE(g.enabled(button)) << button;
    g.tap(*g.find(button));
    g.advance(100);
  }
  const Resources after = g.app().coinsManager().resources();
  EXPECT_EQ(after.pins, before.pins);
  EXPECT_EQ(after.hintThree, before.hintThree);
  EXPECT_EQ(after.hintRadar, before.hintRadar);
  EXPECT_EQ(after.hintCompass, before.hintCompass);
  EXPECT_EQ(g.app().appSettings().get(AppSettings::placedPins), json::array());
}

TEST(GameCompleted, TheMakersAppsStandBetweenTheCardAndTheBarTheirNamesApart) {
  struct Case {
    const char* device;
    bool room;  // for the icons between the card and the bar
  } cases[] = {{"desktop", true}, {"iphonex", true},       {"ipad", true},
               {"android", true}, {"android-small", true}, {"iphone4", false}};
  for (const auto& [device, room] : cases) {
    SCOPED_TRACE(device);
    PlayGame g(device);
    g.app().levelServices().parts.solvedDialog = false;
    for (int level = 1; level <= kLevels; ++level) g.app().levelMapper().getLevel(level);
    g.openAt(kLevels);
    g.placePin(answerOf(kLevels));
    // The feedback, then the three icons rising one after the other and their names growing.
    g.advance(SceneLevel::kCorrectFeedbackMs + 4 * AdBanner::kStepMs + AdBanner::kRiseMs +
              AdBanner::kTitleMs + 500);
    ASSERT_EQ(g.scene()->openDialog(), "shareCard");
    const engine::Rect bar = g.find("bottomBarBacking")->contentBounds();
    double cardIcons = 0;
    for (const auto& icon : allNamed(g.view(), "shareIcon.facebook")) {
      const engine::Rect r = icon->contentBounds();
      cardIcons = std::max(cardIcons, r.y + r.h);
    }
    ASSERT_GT(cardIcons, 0);
    if (!room) {
      EXPECT_FALSE(g.find("houseBanner")) << "rather than over the bar";
      continue;
    }
    std::vector<engine::Rect> names;
    for (int k = 1; k <= AdBanner::kIcons; ++k) {
      SCOPED_TRACE(k);
      auto icon =
          std::dynamic_pointer_cast<engine::Group>(g.find("houseBannerIcon" + std::to_string(k)));
      ASSERT_TRUE(icon);
      const engine::Rect whole = icon->contentBounds();
      EXPECT_GE(whole.y, cardIcons) << "under the card's share icons";
      EXPECT_LE(whole.y + whole.h, bar.y) << "above the bar and its counts";
      EXPECT_GE(whole.x, 0);
      EXPECT_LE(whole.x + whole.w, g.engine().stage().contentWidth());
      names.push_back(firstNamed(*icon, "houseBannerTitle")->contentBounds());
    }
    for (size_t i = 1; i < names.size(); ++i)
      EXPECT_FALSE(overlaps(names[i - 1], names[i])) << "names " << i << " and " << i + 1;
  }
}

// Bought away in the middle of a level, the banner leaves no empty room below the bar: the bar
// slides down at once to where a visit without ads puts it, and the next question's picture
// fills the area as it would there.
TEST(NoAds, BuyingTheAdsAwayGivesTheBannersRoomToTheBarAtOnce) {
  PlayGame plain;
  plain.app().appSettings().set(AppSettings::purchaseNoAds, true);
  plain.setSolved(5);
  plain.openLevel();
  const engine::Rect without = plain.find("bottomBarBacking")->contentBounds();
  const double fitWithout = plain.fit();
  const double middleWithout = plain.scene()->picture()->home().y;

  PlayGame g;
  g.setSolved(4);
  g.openLevel();
  const engine::Rect with = g.find("bottomBarBacking")->contentBounds();
  ASSERT_LT(with.y, without.y - 50) << "a banner's room below the bar to begin with";
  g.buyNoAdsFrom("addPinsButton");
  ASSERT_TRUE(g.app().appSettings().getBool(AppSettings::purchaseNoAds));
  EXPECT_FALSE(g.scene()->toShowAd());
  const engine::Rect bar = g.find("bottomBarBacking")->contentBounds();
  EXPECT_NEAR(bar.y, without.y, 0.5);
  const engine::Rect count = g.find("pinsCount")->contentBounds();
  EXPECT_TRUE(overlaps(count, bar)) << "the count went down with its bar";

  g.back();  // the thank-you popup
  g.advance(500);
  g.placePin(answerOf(5));
  g.advance(SceneLevel::kCorrectFeedbackMs + SolvedDialog::kNextDelayMs + SolvedDialog::kNextInMs);
  auto next = g.find("solvedNext");
  ASSERT_TRUE(next);
  g.tap(*next);
  g.advance(2000);
  ASSERT_EQ(g.scene()->level(), 6);
  EXPECT_DOUBLE_EQ(g.fit(), fitWithout);
  EXPECT_DOUBLE_EQ(g.scene()->picture()->home().y, middleWithout) << "the picture area's middle";
}

}  // namespace
}  // namespace tarvok::game::leveltest
