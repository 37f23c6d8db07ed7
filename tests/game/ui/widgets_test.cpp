// The toolkit's widgets on the running game: panels slid in, dragged and let go; toasts that
// stack and leave; the two-picture switch; the number badge.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/display/Image.h"
#include "engine/display/Shapes.h"
#include "engine/display/Text.h"
#include "engine/tween/Transitions.h"
#include "game/ui/Panel.h"
#include "game/ui/Toast.h"
#include "game/ui/ToggleButton.h"
#include "game/ui/UiHarness.h"
#include "game/ui/badge.h"
#include "game/ui/utils.h"

namespace tarvok::game {
namespace {

using uitest::Game;

// One millisecond more than a frame. Added to a motion's length, it carries the clock past the
// frame that ends the motion, so the end position and the report are there to check.
constexpr int64_t kFrame = engine::Engine::kFrameMs + 1;

// ---------------------------------------------------------------- panel

struct PanelRig {
  // The settings come by value because the rig puts its own onComplete in them, replacing one set
  // by the caller. That callback keeps the rig's address, so a rig must not be copied or moved
  // while its panel can still report.
  explicit PanelRig(Game& g, PanelSettings s = {}) : game(g) {
    s.onComplete = [this](const PanelEvent& e) { told.push_back(e.completeState); };
    panel = Panel::newPanel(g.stage(), g.engine.transitions(), std::move(s));
  }
  // Where the panel's box lies on screen.
  engine::Rect box() { return panel->box().contentBounds(); }
  Game& game;
  std::shared_ptr<Panel> panel;
  // The completion states in the order they were reported. Comparing the whole list also catches a
  // report that comes twice or too early.
  std::vector<std::string> told;
};

TEST(Panel, SlidesInFromEachEdgeAndBackOut) {
  // The desktop screen's content: 800 wide, 1422 high.
  const double W = 800, H = 1422;
  // Each box is x, y, width, height. A closed box has its open size and touches the screen edge
  // from outside: the left one spans -264 to 0, and the bottom one starts at 1422. Top and bottom
  // panels are 0.33 of the height by default, 469.26 units.
  struct Case {
    const char* location;
    engine::Rect closed, open;
  } cases[] = {
      {"left", {-264, 0, 264, H}, {0, 0, 264, H}},
      {"right", {W, 0, 264, H}, {W - 264, 0, 264, H}},
      {"top", {0, -0.33 * H, W, 0.33 * H}, {0, 0, W, 0.33 * H}},
      {"bottom", {0, H, W, 0.33 * H}, {0, H - 0.33 * H, W, 0.33 * H}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.location);
    Game g;
    // The expected boxes are worked out from W and H, so a different screen size has to stop the
    // test here.
    ASSERT_DOUBLE_EQ(g.stage().contentWidth(), W);
    ASSERT_DOUBLE_EQ(g.stage().contentHeight(), H);
    PanelRig rig(g, {.location = c.location});
    auto near = [](const engine::Rect& a, const engine::Rect& b) {
      return std::abs(a.x - b.x) < 1e-6 && std::abs(a.y - b.y) < 1e-6 &&
             std::abs(a.w - b.w) < 1e-6 && std::abs(a.h - b.h) < 1e-6;
    };
    EXPECT_TRUE(near(rig.box(), c.closed)) << "made closed, just off the edge";

    rig.panel->show();
    EXPECT_EQ(rig.panel->completeState(), Panel::kShown) << "set as the motion starts";
    // Half of the default 500 ms. The state already says shown while the box is still moving, so
    // completeState() names the goal of the motion, and only the report marks its end.
    g.advance(250);
    EXPECT_FALSE(near(rig.box(), c.open)) << "still on its way half through";
    EXPECT_TRUE(rig.told.empty());
    g.advance(250 + kFrame);
    EXPECT_TRUE(near(rig.box(), c.open));
    EXPECT_EQ(rig.told, std::vector<std::string>{"shown"});

    rig.panel->hide(true);
    EXPECT_EQ(rig.panel->completeState(), Panel::kHidden);
    g.advance(200 + kFrame);
    EXPECT_TRUE(near(rig.box(), c.closed)) << "a fast close takes 200 ms";
    EXPECT_EQ(rig.told, (std::vector<std::string>{"shown", "hidden"}));
  }
}

TEST(Panel, SizeSpeedAndEasingFollowTheSettings) {
  Game g;
  PanelSettings s;
  s.location = "left";
  s.width = 300;
  s.height = 500;
  s.speed = 1000;
  // The arguments are elapsed time, duration, start value and total change. This curve returns the
  // start until the time is up and then jumps by the whole change, which makes it easy to tell
  // whether the setting was used.
  s.inEasing = [](double t, double d, double b, double c) { return t < d ? b : b + c; };
  PanelRig rig(g, s);
  EXPECT_DOUBLE_EQ(rig.panel->width(), 300);
  EXPECT_DOUBLE_EQ(rig.panel->height(), 500);
  // The panel is shorter than the screen, so it sits in the middle of the left edge: 1422 / 2 -
  // 250 = 461.
  EXPECT_DOUBLE_EQ(rig.box().y, g.stage().contentHeight() / 2 - 250) << "centred on the edge";
  rig.panel->show();
  g.advance(900);
  EXPECT_DOUBLE_EQ(rig.panel->position(), 0) << "the step curve holds until the end";
  g.advance(100 + kFrame);
  // The position is a coordinate along the sliding axis. For a left panel it runs from 0 when
  // closed to the panel's width when open.
  EXPECT_DOUBLE_EQ(rig.panel->position(), 300);
  rig.panel->hide();
  g.advance(500);
  // Without the fast flag the close takes the configured 1000 ms, so 500 ms leaves half of 300.
  // The 12 units allowed are 40 ms of travel at 0.3 units per ms, room for the clock moving in
  // frames.
  EXPECT_NEAR(rig.panel->position(), 150, 12) << "the close is linear, over the full speed";
}

TEST(Panel, DraggedAndLetGoSnapsToTheNearerEnd) {
  // The settings panel: from the left, 264 wide; 60 % of it is 158.4.
  struct Case {
    const char* name;
    bool startOpen;
    double drag;
    // The limit is measured from the closed end whichever way the drag went. From open, -50 leaves
    // 214, above 158.4, and opens again; -110 leaves 154 and closes.
    double endsAt;
    std::vector<std::string> told;
  } cases[] = {
      {"61 % opens", false, 0.61 * 264, 264, {"shown"}},
      {"59 % closes", false, 0.59 * 264, 0, {"hidden"}},
      {"60 % opens", false, 0.6 * 264, 264, {"shown"}},
      {"past the open end stops there", false, 400, 264, {"shown"}},
      {"at the closed end nothing moves", false, 0, 0, {}},
      {"at the open end nothing moves", true, 0, 264, {}},
      {"closing a little snaps back open", true, -50, 264, {"shown"}},
      {"closing past 40 % shuts it", true, -110, 0, {"hidden"}},
      {"closing past the closed end stops there", true, -999, 0, {"hidden"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game g;
    PanelRig rig(g, {.location = "left", .width = 264});
    if (c.startOpen) {
      rig.panel->show();
      g.advance(500 + kFrame);
      // Drops the report of the opening itself, so that the list holds just what the drag and the
      // release caused.
      rig.told.clear();
    }
    rig.panel->moveBy(c.drag);
    // A drag beyond an end has already been stopped and reported by moveBy(), so settle() must not
    // add a second report. One that stops in between is reported when the snapping motion is over.
    rig.panel->settle();
    g.advance(500 + kFrame);
    EXPECT_NEAR(rig.panel->position(), c.endsAt, 1e-9);
    EXPECT_EQ(rig.told, c.told);
  }
}

TEST(Panel, ADragThatReachesAnEndTellsAtOnce) {
  Game g;
  PanelRig rig(g, {.location = "right", .width = 200});
  rig.panel->moveBy(-150);
  EXPECT_DOUBLE_EQ(rig.panel->position(), 650) << "a right panel opens leftwards";
  EXPECT_TRUE(rig.told.empty());
  // 650 - 80 would be 570, but the open end of a panel 200 wide lies at 800 - 200 = 600, and the
  // drag stops there.
  rig.panel->moveBy(-80);
  EXPECT_DOUBLE_EQ(rig.panel->position(), 600);
  EXPECT_EQ(rig.told, std::vector<std::string>{"shown"}) << "without waiting for a motion";
  EXPECT_EQ(rig.panel->completeState(), Panel::kShown);
  rig.panel->moveBy(-10);
  EXPECT_EQ(rig.told.size(), 1u) << "pushing against the end is not news";
  // 600 + 500 is far beyond the closed end, so the position is held at 800. One call can cross the
  // whole range and reports just the end it reached.
  rig.panel->moveBy(500);
  EXPECT_DOUBLE_EQ(rig.panel->position(), 800);
  EXPECT_EQ(rig.told, (std::vector<std::string>{"shown", "hidden"}));
}

TEST(Panel, CoversOrPushesTheContent) {
  struct Case {
    const char* name;
    bool onTop;
    double contentShift;  // how far the scene's content moves when the panel opens
  } cases[] = {
      {"over the content", true, 0},
      {"pushing the content", false, 264},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game g;
    auto content = g.stage().scenes().add<engine::Group>();
    content->setPosition(0, 40);  // a holder that does not rest at the origin
    auto label = content->add<engine::Rectangle>(100, 100);
    // A rectangle is placed by its centre: 100 wide at x 400, its left edge is at 350. That is the
    // figure the checks below start from.
    label->setPosition(400, 700);
    PanelRig rig(g, {.location = "left", .onTop = c.onTop, .width = 264, .parent = content.get()});
    const engine::Rect closedBox = rig.box();
    EXPECT_DOUBLE_EQ(closedBox.x + closedBox.w, 0) << "closed on the screen's left edge";
    rig.panel->show();
    g.advance(500 + kFrame);
    EXPECT_DOUBLE_EQ(label->contentBounds().x, 350 + c.contentShift);
    EXPECT_DOUBLE_EQ(rig.box().x, 0) << "either way the panel is fully in";
    // In pushing mode the content group itself is what slides, and the box must travel with it to
    // end up at 0. In covering mode something else moves and the content stays still.
    EXPECT_EQ(rig.panel->movingObject() == content.get(), !c.onTop);
    rig.panel->hide();
    g.advance(500 + kFrame);
    EXPECT_DOUBLE_EQ(content->x(), 0) << "the content is back where it rested";
    // The slide of a left panel may change x alone. The 40 units of y would be lost if the panel
    // put its holder back at the origin instead of where it rested.
    EXPECT_DOUBLE_EQ(content->y(), 40);
    EXPECT_DOUBLE_EQ(label->contentBounds().x, 350);
  }
}

TEST(Panel, WithoutAParentAPushingPanelMovesTheScenes) {
  Game g;
  PanelRig rig(g, {.location = "top", .onTop = false, .height = 300});
  // With no parent given, the stage's scenes group takes the part of the content, so all scenes
  // shift down by the panel's height of 300.
  EXPECT_EQ(rig.panel->movingObject(), &g.stage().scenes());
  rig.panel->show();
  g.advance(500 + kFrame);
  EXPECT_DOUBLE_EQ(g.stage().scenes().y(), 300);
  EXPECT_DOUBLE_EQ(rig.box().y, 0);
  rig.panel->hide();
  g.advance(500 + kFrame);
  EXPECT_DOUBLE_EQ(g.stage().scenes().y(), 0);
}

TEST(Panel, AnUnknownEdgeMakesNoPanel) {
  Game g;
  // Has to exist before newPanel() runs, since the message is logged during that call. The message
  // must name the edge that was asked for.
  engine::LogCapture log;
  EXPECT_EQ(Panel::newPanel(g.stage(), g.engine.transitions(), {.location = "middle"}), nullptr);
  EXPECT_NE(log.text().find("middle"), std::string::npos);
}

TEST(Panel, TapsOnAnOpenPanelDoNotReachWhatLiesBelow) {
  Game g;
  auto below = g.stage().scenes().add<engine::Rectangle>(800, 1400);
  below->setPosition(400, 711);
  int tapsBelow = 0;
  below->addTapListener([&](const engine::TapEvent&) { return ++tapsBelow, true; });
  PanelRig rig(g, {.location = "left", .width = 264});
  rig.panel->show();
  g.advance(500 + kFrame);
  // The rectangle below covers both tap points. The open panel reaches from x 0 to 264, so 100
  // hits the panel and 500 misses it; the second tap proves that the listener works at all.
  g.tapAt({100, 700});
  EXPECT_EQ(tapsBelow, 0);
  g.tapAt({500, 700});
  EXPECT_EQ(tapsBelow, 1);
}

// ---------------------------------------------------------------- toast

std::vector<engine::DisplayPtr> toasts(Game& g) {
  // Finds toasts by object name across the display tree. A toast counts until it is removed, even
  // while its alpha is 0 or it is fading out.
  return g.all([](const engine::DisplayObject& o) { return o.name() == "toast"; });
}

TEST(Toast, StacksBelowEarlierOnesAndFreesTheFirstSlot) {
  Game g;
  Toast& toast = g.app.toast();
  for (const char* text : {"أولى", "ثانية", "ثالثة"})
    toast.show(text, ToastOptions{.duration = 2000, .yOffset = 300});
  auto shown = toasts(g);
  ASSERT_EQ(shown.size(), 3u);
  // Slots are 100 units apart and count down from the toast's yOffset: 300, 400, 500.
  EXPECT_DOUBLE_EQ(shown[0]->y(), 300);
  EXPECT_DOUBLE_EQ(shown[1]->y(), 400);
  EXPECT_DOUBLE_EQ(shown[2]->y(), 500);
  for (const auto& t : shown) EXPECT_DOUBLE_EQ(t->x(), 400) << "centred";

  // 300 ms fade in, 2000 ms stay and 300 ms fade out make 2600.
  g.advance(2600 + kFrame);
  EXPECT_TRUE(toasts(g).empty());
  EXPECT_EQ(toast.count(), 0);
  toast.show("رابعة", ToastOptions{.yOffset = 300});
  ASSERT_EQ(toasts(g).size(), 1u);
  EXPECT_DOUBLE_EQ(toasts(g)[0]->y(), 300) << "the first slot is free again";
}

TEST(Toast, ALaterToastTakesTheSlotOfOneThatHasGone) {
  Game g;
  Toast& toast = g.app.toast();
  toast.show("قصيرة", ToastOptions{.duration = 500, .yOffset = 200});
  toast.show("طويلة", ToastOptions{.duration = 5000, .yOffset = 200});
  // The short toast is gone after 300 + 500 + 300 = 1100 ms, while the long one stays until 5600
  // in the second slot, at 300.
  g.advance(1100 + kFrame);
  ASSERT_EQ(toasts(g).size(), 1u);
  toast.show("جديدة", ToastOptions{.yOffset = 200});
  auto shown = toasts(g);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_DOUBLE_EQ(shown[1]->y(), 200) << "the gone toast's slot, over the long one's";
}

TEST(Toast, FadesInStaysAndLeavesOnTime) {
  struct Case {
    const char* name;
    // Passing no options differs from passing empty ones: the first stays for 3000 ms, the second
    // for 1000.
    std::optional<ToastOptions> options;
    int64_t goneAfter;  // 300 in, the duration, 300 out
    double y;
  } cases[] = {
      {"no options: 3 s, a quarter down", std::nullopt, 3600, 0.25 * 1422},
      {"options without a duration: 1 s", ToastOptions{}, 1600, 0.25 * 1422},
      {"1300 ms", ToastOptions{.duration = 1300}, 1900, 0.25 * 1422},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game g;
    g.app.toast().show("تم الحفظ", c.options);
    // These shared pointers keep the toast alive after it has left the stage, so isRemoved() can
    // still be asked at the end.
    auto t = toasts(g);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_DOUBLE_EQ(t[0]->y(), c.y);
    EXPECT_EQ(t[0]->parent(), &g.stage().top()) << "on top of everything";
    EXPECT_DOUBLE_EQ(t[0]->alpha(), 0);
    g.advance(300 + kFrame);
    EXPECT_DOUBLE_EQ(t[0]->alpha(), 1);
    EXPECT_TRUE(g.shows("تم الحفظ"));
    // Takes the total to 60 ms before the end: 300 + kFrame have passed already and are subtracted
    // here. The last step of 60 then lands exactly on goneAfter.
    g.advance(c.goneAfter - 300 - kFrame - 60);
    EXPECT_FALSE(t[0]->isRemoved()) << "still fading out just before the end";
    EXPECT_LT(t[0]->alpha(), 1);
    g.advance(60);
    EXPECT_TRUE(t[0]->isRemoved());
    EXPECT_FALSE(g.shows("تم الحفظ"));
  }
}

TEST(Toast, DrawsGreyTextOnARoundedDarkBox) {
  Game g;
  auto parent = g.stage().scenes().add<engine::Group>();
  g.app.toast().show("رسالة", ToastOptions{.parent = parent.get()});
  auto t = std::dynamic_pointer_cast<engine::Group>(toasts(g).at(0));
  ASSERT_EQ(t->parent(), parent.get());
  // Child order is drawing order, so the box has to come first for the text to lie on top of it.
  auto back = std::dynamic_pointer_cast<engine::Rectangle>(t->child(0));
  auto text = std::dynamic_pointer_cast<engine::Text>(t->child(1));
  ASSERT_TRUE(back && text);
  EXPECT_DOUBLE_EQ(back->width(), text->width() + 100);
  EXPECT_DOUBLE_EQ(back->height(), 1.8 * text->height());
  // Half of the box height, 1.8 / 2, so the short sides become full half circles at any text size.
  EXPECT_DOUBLE_EQ(back->cornerRadius(), 0.9 * text->height());
  EXPECT_DOUBLE_EQ(back->fill().r, 0.1);
  EXPECT_DOUBLE_EQ(text->style().color.r, 0.7);
  EXPECT_DOUBLE_EQ(text->style().wrapWidth, 0.95 * 800);
}

TEST(Toast, AToastWhoseParentWentAwayStillFreesItsSlot) {
  Game g;
  auto parent = g.stage().scenes().add<engine::Group>();
  g.app.toast().show("أ", ToastOptions{.parent = parent.get()});
  EXPECT_EQ(g.app.toast().count(), 1);
  // The toast leaves the stage with its parent, long before its time is up. Its slot must still be
  // given back, or later toasts would stack below an empty place.
  parent->removeSelf();
  g.advance(1600 + kFrame);
  EXPECT_EQ(g.app.toast().count(), 0);
}

// ---------------------------------------------------------------- toggle button

TEST(ToggleButton, SwitchesItsPictureAndReports) {
  struct Case {
    bool initial;
    std::vector<std::string> pictures;  // after 0, 1, 2 toggles
  } cases[] = {
      {true,
       {"res/ui/sett_switch_on.png", "res/ui/sett_switch_off.png", "res/ui/sett_switch_on.png"}},
      {false,
       {"res/ui/sett_switch_off.png", "res/ui/sett_switch_on.png", "res/ui/sett_switch_off.png"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.initial);
    Game g;
    auto& scene = g.stage().scenes();
    ToggleButton toggle(scene, g.engine.assets(), "res/ui/sett_switch_on.png",
                        "res/ui/sett_switch_off.png", c.initial);
    toggle.view().setPosition(400, 600);
    // The owner's tap handler: flip, then store.
    std::vector<bool> stored;
    toggle.view().addTapListener([&](const engine::TapEvent&) {
      // toggle() returns the new state, so the handler can store it directly. Each tap must flip
      // once: a button that also flipped itself would show the old picture again.
      stored.push_back(toggle.toggle());
      return true;
    });
    EXPECT_EQ(g.imagesIn(toggle.view()), std::vector<std::string>{c.pictures[0]});
    EXPECT_TRUE(toggle.image().loaded());
    g.tapAt({400, 600});
    EXPECT_EQ(g.imagesIn(toggle.view()), std::vector<std::string>{c.pictures[1]});
    g.tapAt({400, 600});
    EXPECT_EQ(g.imagesIn(toggle.view()), std::vector<std::string>{c.pictures[2]});
    EXPECT_EQ(stored, (std::vector<bool>{!c.initial, c.initial}));
    EXPECT_EQ(toggle.state(), c.initial);
  }
}

// ---------------------------------------------------------------- badge

TEST(Badge, PopsInOnlyWhenItsNumberFirstBecomesPositive) {
  Game g;
  auto& scene = g.stage().scenes();
  // The last two arguments are the starting number, 0, and the delay before a pop, 100 ms.
  Badge badge(scene, g.app.utils(), 300, 200, 24, 0, 100);
  EXPECT_DOUBLE_EQ(badge.view().x(), 300);
  EXPECT_DOUBLE_EQ(badge.view().y(), 200);
  EXPECT_EQ(g.imagesIn(badge.view()), std::vector<std::string>{Badge::kTag});
  g.advance(1000);
  EXPECT_DOUBLE_EQ(badge.view().alpha(), 0) << "made with 0 it stays invisible";
  EXPECT_EQ(badge.text().text(), "0");

  // The steps run in order on one badge, and each begins where the last one ended. Whether a
  // number pops in depends on the number before it, so the order matters.
  struct Step {
    const char* name;
    int64_t number;
    bool pops;
    double alphaAfter;
  } steps[] = {
      {"3 pops it in", 3, true, 1},
      {"5 while it shows 3 only changes the text", 5, false, 1},
      {"0 hides it at once", 0, false, 0},
      {"2 after 0 pops again", 2, true, 1},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    badge.setNumber(s.number);
    EXPECT_EQ(badge.text().text(), std::to_string(s.number));
    // Checked before the clock moves: hiding has no fade, unlike the pop.
    if (s.number == 0) {
      EXPECT_DOUBLE_EQ(badge.view().alpha(), 0) << "at once";
    }
    if (s.pops) {
      // A pop starts small at once, although the growth waits for the delay. The 100 + 250 ms
      // below are the delay plus half of the 500 ms motion, where alpha and scale are both between
      // their ends.
      EXPECT_DOUBLE_EQ(badge.view().xScale(), 0.1);
      g.advance(100 + 250);
      EXPECT_GT(badge.view().alpha(), 0);
      EXPECT_LT(badge.view().alpha(), 1);
      EXPECT_GT(badge.view().xScale(), 0.1);
    } else {
      EXPECT_DOUBLE_EQ(badge.view().xScale(), 1);
    }
    // More than enough for the delay and motion of any pop, so a change that wrongly started one
    // would have finished by now.
    g.advance(600 + kFrame);
    EXPECT_DOUBLE_EQ(badge.view().alpha(), s.alphaAfter);
    if (s.alphaAfter > 0) {
      EXPECT_DOUBLE_EQ(badge.view().xScale(), 1);
    }
  }
}

TEST(Badge, MadeWithANumberPopsInAfterItsDelayWithTheOvershoot) {
  Game g;
  Badge badge(g.stage().scenes(), g.app.utils(), 0, 0, 30, 7, 400);
  EXPECT_EQ(badge.text().text(), "7");
  EXPECT_EQ(badge.text().style().font, g.app.utils().numFont());
  EXPECT_DOUBLE_EQ(badge.text().y(), -2) << "2 units above the middle";
  g.advance(390);
  EXPECT_DOUBLE_EQ(badge.view().alpha(), 0) << "waits for its delay";
  EXPECT_DOUBLE_EQ(badge.view().xScale(), 0.1);
  // inOutCubicOvershoot overshoots by about 11 % near three quarters of the way.
  g.advance(10 + 375);
  EXPECT_GT(badge.view().xScale(), 1.05);
  g.advance(125 + kFrame);
  EXPECT_DOUBLE_EQ(badge.view().xScale(), 1);
}

}  // namespace
}  // namespace tarvok::game
