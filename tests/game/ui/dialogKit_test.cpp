// The pieces dialogs are built from, pressed and tapped as a player would: the press effect
// every tappable object wears, invisible touch areas, the backdrops, the dialog frame and
// the prize dialog.
#include <gtest/gtest.h>

#include "engine/display/Image.h"
#include "engine/display/Shapes.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/tween/Transitions.h"
#include "game/common/sceneNavigation.h"
#include "game/ui/Sounds.h"
#include "game/ui/UiHarness.h"
#include "game/ui/utils.h"
#include "game/ui/utils_widget.h"

namespace tarvok::game {
namespace {

using uitest::Game;

constexpr const char* kTap = "res/sounds/placePin.mp3";
// Motions step on frames, so one may finish up to a frame late. Adding this to a nominal duration
// makes sure the last step has run before a value is compared exactly.
constexpr int64_t kFrame = engine::Engine::kFrameMs + 1;

std::shared_ptr<engine::Rectangle> boxAt(Game& g, double x, double y, double w = 100,
                                         double h = 60) {
  auto box = g.stage().scenes().add<engine::Rectangle>(w, h);
  box->setPosition(x, y);
  return box;
}

TEST(PressEffect, ShrinksWhilePressedClicksAndSpringsBack) {
  struct Case {
    const char* name;
    bool noSound;
    const char* touchSound;
    std::vector<std::string> heard;
  } cases[] = {
      {"default", false, "", {kTap}},
      {"own sound", false, Sounds::confirmPin, {"res/sounds/tap5.mp3"}},
      {"silent", true, "", {}},
  };
  // Each case gets its own Game, so sounds, focus and scale start afresh. An empty touchSound
  // leaves the default click in place; silence needs noSound.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TouchEffectOptions options;
    options.noSound = c.noSound;
    options.touchSound = c.touchSound;
    Game g;
    auto button = boxAt(g, 400, 700);
    // A starting scale other than 1 tells a relative shrink from an absolute one: 2 x 0.9 = 1.8,
    // whereas shrinking to a fixed 0.9 would fail below.
    button->setScale(2);
    int taps = 0;
    button->addTapListener([&](const engine::TapEvent&) { return ++taps, true; });
    g.app.utils().addTouchEffects(*button, options);

    EXPECT_TRUE(g.engine.input().touch(engine::TouchPhase::Began, 0, {400, 700},
                                       g.engine.clock().loopMs()));
    // sounds() hands back what was played since the previous call, so each check covers only the
    // step before it.
    EXPECT_EQ(g.sounds(), c.heard);
    EXPECT_EQ(g.engine.input().focus(0), button.get()) << "the press holds the finger";
    g.advance(50 + kFrame);
    EXPECT_DOUBLE_EQ(button->xScale(), 1.8) << "90 % of the scale it had";
    EXPECT_DOUBLE_EQ(button->yScale(), 1.8);
    // Sliding off the button still belongs to it; letting go springs back.
    g.engine.touch(engine::TouchPhase::Moved, 0, {10, 10});
    // The release lands far outside the button, so the spring back depends on the focus taken at
    // the press and not on where the finger ends.
    g.engine.touch(engine::TouchPhase::Ended, 0, {10, 10});
    EXPECT_EQ(g.engine.input().focus(0), nullptr);
    g.advance(65 + kFrame);
    EXPECT_DOUBLE_EQ(button->xScale(), 2);
    EXPECT_EQ(taps, 0) << "a finger that slid away is no tap";

    // A second press shrinks to 90 % of the first scale, not of a scale caught mid-motion.
    g.tap(*button);
    // The shrink takes 50 ms, so the second press arrives in mid-motion. If the effect took the
    // scale of that moment as its base, say 1.9, the button would come to rest there and not at 2.
    g.advance(20);
    g.tap(*button);
    g.advance(200);
    EXPECT_DOUBLE_EQ(button->xScale(), 2);
    EXPECT_EQ(taps, 2) << "taps are the caller's own";
  }
}

TEST(PressEffect, CanBeTakenOffAgain) {
  Game g;
  auto button = boxAt(g, 400, 700);
  g.app.utils().addTouchEffects(*button);
  // A second listener added here would outlive the single removal below and make
  // hasTouchListeners() true.
  g.app.utils().addTouchEffects(*button);  // once is enough
  EXPECT_TRUE(g.app.utils().hasTouchEffects(*button));
  g.app.utils().removeTouchEffects(*button);
  EXPECT_FALSE(g.app.utils().hasTouchEffects(*button));
  EXPECT_FALSE(button->hasTouchListeners());
  g.tap(*button);
  // Longer than the 50 ms shrink, so an effect that was still attached would have had time to
  // change the scale or play its click.
  g.advance(100);
  EXPECT_TRUE(g.sounds().empty());
  EXPECT_DOUBLE_EQ(button->xScale(), 1);
}

TEST(TouchArea, AnInvisibleMarginAroundASmallTarget) {
  Game g;
  auto& parent = g.stage().scenes();
  auto icon = boxAt(g, 400, 700, 50, 50);
  int taps = 0;
  auto area = g.app.utils().addTouchArea({.parent = &parent,
                                          .object = icon.get(),
                                          .widthMult = 2,
                                          .heightMult = 1.2,
                                          .sound = Sounds::tap,
                                          .onTap = [&](const engine::TapEvent&) { ++taps; }});
  ASSERT_NE(area, nullptr);
  EXPECT_DOUBLE_EQ(area->width(), 100);
  EXPECT_DOUBLE_EQ(area->height(), 60);
  // The area takes taps although it is invisible, so hit testing must not skip it the way it may
  // skip other hidden objects.
  EXPECT_FALSE(area->isEffectivelyVisible());
  struct Case {
    engine::Point at;
    // The area reaches 50 to each side and 30 up and down from (400, 700). A tap at x = 445 is
    // outside the icon, which ends at 425, but inside the area; 455 and y = 735 are past its
    // edges.
    int taps;
  } cases[] = {{{400, 700}, 1}, {{445, 700}, 1}, {{400, 728}, 1}, {{455, 700}, 0}, {{400, 735}, 0}};
  for (const Case& c : cases) {
    taps = 0;
    g.tapAt(c.at);
    EXPECT_EQ(taps, c.taps) << c.at.x << "," << c.at.y;
    EXPECT_EQ(g.sounds().size(), static_cast<size_t>(c.taps));
  }
}

TEST(Backdrops, TheDialogBackdropSwallowsWhatTheShadeLetsThrough) {
  struct Case {
    const char* name;
    bool dialogBackdrop;
    int tapsBelow;
  } cases[] = {{"dialog backdrop", true, 0}, {"shade", false, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game g;
    auto below = boxAt(g, 400, 700, 800, 1422);
    int taps = 0, touches = 0;
    below->addTapListener([&](const engine::TapEvent&) { return ++taps, true; });
    // Touches and taps are counted apart because the two covers treat them differently: both stop
    // raw touches, but the shade still lets the tap reach the box below.
    below->addTouchListener([&](const engine::TouchEvent&) { return ++touches, true; });
    auto layer = g.stage().scenes().add<engine::Group>();
    layer->setPosition(100, 50);
    std::shared_ptr<engine::Rectangle> cover;
    if (c.dialogBackdrop) {
      cover = g.app.utils().createBgOverlay(*layer, 0.3, 200);
    } else {
      cover = g.app.utilsWidget().showOverlay({.parent = layer.get()});
      // The cover's position is relative to its parent, so the parent's offset of (100, 50) has to
      // be taken off the screen centre.
      EXPECT_DOUBLE_EQ(cover->x(), g.stage().contentWidth() / 2 - 100)
          << "covers the screen inside an offset parent";
      EXPECT_DOUBLE_EQ(cover->y(), g.stage().contentHeight() / 2 - 50);
    }
    EXPECT_DOUBLE_EQ(cover->alpha(), 0);
    // The tap comes before any time has passed, while the cover is still at alpha 0: it must block
    // from the moment it is created, not once it has faded in.
    g.tapAt({400, 700});
    EXPECT_EQ(touches, 0) << "no touch gets through either";
    EXPECT_EQ(taps, c.tapsBelow);
    g.advance(1000);
    EXPECT_NEAR(cover->alpha(), c.dialogBackdrop ? 0.3 : 0.6, 1e-9);
  }
}

TEST(DialogFrame, ThreeSlicesSpanTheHeightPlusTheRim) {
  struct Case {
    const char* style;
    double height;
    double width;
  } cases[] = {{"a", 400, 700}, {"b", 600, 640}, {"narrow", 300, 560}, {"c", 500, 760}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    Game g;
    auto parent = g.stage().scenes().add<engine::Group>();
    DialogBg bg = g.app.utils().buildDialogBg(*parent, c.style, c.height);
    EXPECT_DOUBLE_EQ(bg.width, c.width);
    EXPECT_EQ(bg.closeIcon, nullptr);
    const engine::Rect top = bg.top->contentBounds(), mid = bg.mid->contentBounds(),
                       bot = bg.bot->contentBounds();
    // The rim adds 21 beyond each end of the asked height: for 400 the frame runs from -221 to
    // 221. The parent stays at the origin, so content bounds can be compared with these numbers
    // directly.
    EXPECT_NEAR(top.y, -c.height / 2 - 21, 1e-9);
    EXPECT_NEAR(mid.y, top.y + top.h, 1e-9) << "no gap above the middle";
    EXPECT_NEAR(bot.y, mid.y + mid.h, 1e-9) << "no gap below it";
    EXPECT_NEAR(bot.y + bot.h, c.height / 2 + 21, 1e-9);
    EXPECT_DOUBLE_EQ(mid.w, top.w);
  }
}

TEST(DialogFrame, TheCloseIconSitsTopRightAndHandsBackTheFrame) {
  Game g;
  auto parent = g.stage().scenes().add<engine::Group>();
  parent->setPosition(400, 600);
  engine::Group* closed = nullptr;
  DialogBg bg =
      g.app.utils().buildDialogBg(*parent, "a", 400, true, [&](engine::Group& f) { closed = &f; });
  ASSERT_NE(bg.closeIcon, nullptr);
  // Half of style a's width of 700 gives 350, and the icon's centre lies 42 inside that edge, at
  // 308. The parent's offset plays no part, as x() is relative to the parent.
  EXPECT_DOUBLE_EQ(bg.closeIcon->x(), 350 - 10 - 32);
  EXPECT_DOUBLE_EQ(bg.closeIcon->y(), -200 + 32 - 10);
  g.tap(*bg.closeIcon);
  // Comparing addresses shows that the callback receives the very group returned in bg; closed
  // would still be null if the tap had not reached the icon.
  EXPECT_EQ(closed, bg.group.get());
  EXPECT_EQ(g.sounds(), (std::vector<std::string>{kTap}));
}

// A prize as the prize dialog sees it: a plain box drawing, a count, maybe wrapped as a gift.
class BoxPrize final : public PrizeView {
 public:
  BoxPrize(int64_t count, bool surprise, bool isLong)
      : count_(count), surprise_(surprise), long_(isLong) {}
  // The object's name records which form was drawn. The scale is set before the left edge is
  // worked out, so a long box at scale 0.5 reports -300 x 0.5 / 2 = -75, and a short one -60.
  Drawing draw(engine::Group& group, double scaleForLong) override {
    auto box = group.add<engine::Rectangle>(long_ ? 300 : 120, 120);
    box->setName(surprise_ ? "gift" : "prize");
    if (long_) box->setScale(scaleForLong);
    ++draws;
    return {box, long_, -box->width() * box->xScale() / 2};
  }
  int64_t count() const override { return count_; }
  bool surprise() const override { return surprise_; }
  // After this call the next draw() names its box "prize" instead of "gift", which is how the test
  // sees that the gift was opened.
  void clearSurprise() override { surprise_ = false; }
  int draws = 0;

 private:
  int64_t count_;
  bool surprise_, long_;
};

TEST(PrizeDialog, ASurpriseOpensOnItsPrizeAndTheBackKeyClosesIt) {
  Game g;
  auto layer = g.stage().scenes().add<engine::Group>();
  auto prize = std::make_shared<BoxPrize>(3, true, false);
  g.app.utils().showPrizeDialog(*layer, prize, 600);
  EXPECT_EQ(g.sounds(), (std::vector<std::string>{"res/sounds/Quiz Correct.mp3"}));
  // The back key handler is in place as soon as the dialog is asked for, before its 500 ms wait is
  // over.
  ASSERT_NE(g.app.sceneNavigation().onBack, nullptr);
  g.advance(600);
  EXPECT_NE(g.named("gift"), nullptr);
  EXPECT_TRUE(g.shows("+3")) << "a gift shows its count with a plus";
  EXPECT_FALSE(g.shows(Utils::kPrizeButtonText)) << "the button comes in after a second";
  // Shown after 500 ms, opened 1000 ms later, the gift shrinks away in 250 ms.
  g.advance(1150 + 2 * kFrame);
  EXPECT_TRUE(g.shows(Utils::kPrizeButtonText));
  EXPECT_EQ(g.named("gift"), nullptr);
  EXPECT_NE(g.named("prize"), nullptr);
  // One draw for the wrapped gift and one for the prize inside it.
  EXPECT_EQ(prize->draws, 2);
  g.advance(1500 + kFrame);  // the opened prize grows in
  EXPECT_TRUE(g.shows("+3"));
  // The last child of a group is drawn on top. The opened prize is added after the button, so it
  // has to be put beneath it explicitly.
  EXPECT_EQ(g.named("prizeDialog.prize")
                ->parent()
                ->child(g.named("prizeDialog.prize")->parent()->numChildren() - 1)
                ->name(),
            "prizeDialog.button")
      << "the opened prize stays below the button";

  EXPECT_TRUE(g.back());
  // No time is advanced after the back key, so this path removes the dialog without the shrinking
  // motion that its button plays.
  EXPECT_EQ(g.named("prizeDialog"), nullptr) << "closed at once";
  EXPECT_EQ(g.named("backdrop"), nullptr);
  EXPECT_EQ(g.app.sceneNavigation().onBack, nullptr);
}

TEST(PrizeDialog, ItsButtonShrinksItAwayAndALongPrizeUsesTheWideFrame) {
  Game g;
  auto layer = g.stage().scenes().add<engine::Group>();
  g.app.utils().showPrizeDialog(*layer, std::make_shared<BoxPrize>(5, false, true), 600);
  g.advance(2000);
  EXPECT_EQ(g.named("dialogBg.top")->describeImage(), "res/ui/dialog_a_top.png");
  EXPECT_TRUE(g.shows("5")) << "a long prize shows the bare count";
  // Throws away the sounds of the opening, so that the next check sees the button's click alone.
  g.sounds();
  g.tap(*g.named("prizeDialog.button"));
  EXPECT_EQ(g.sounds(), (std::vector<std::string>{kTap}));
  g.advance(250 + kFrame);
  EXPECT_EQ(g.named("prizeDialog"), nullptr);
  EXPECT_EQ(g.app.sceneNavigation().onBack, nullptr);
}

TEST(PrizeDialog, ASinglePrizeHasNoCountAndANarrowFrame) {
  Game g;
  auto layer = g.stage().scenes().add<engine::Group>();
  g.app.utils().showPrizeDialog(*layer, std::make_shared<BoxPrize>(1, false, false), 600);
  g.advance(2000);
  // Only a prize that is neither long nor counted is used here; the long prize above gets the
  // wider style a, 700 against 560.
  EXPECT_EQ(g.named("dialogBg.top")->describeImage(), "res/ui/dialog_narrow_top.png");
  EXPECT_EQ(g.named("prizeDialog.count"), nullptr);
}

}  // namespace
}  // namespace tarvok::game
