// The candidate pin: its pieces, one answer per candidate, dragging under a zoom, the
// suggestion's pulse and the closing effects.
#include "game/level/widgets/pinLocator.h"

#include <gtest/gtest.h>

#include "engine/display/Image.h"
#include "engine/display/Shapes.h"
#include "game/level/widgets/WidgetFixture.h"

namespace tarvok::game {
namespace {

using engine::TouchPhase;
using testing::WidgetFixture;

// Drives a candidate pin with simulated touches and engine time, then checks its geometry,
// callbacks, sounds and removal. The fixture puts a picture group at (400, 700), creates the pin
// inside it, counts the two callbacks and runs 1500 ms so that the appearance is over before a
// test begins. Tests then touch in content coordinates while the pin's own position is in picture
// units, which differ once the picture is zoomed. The last test builds its own pin, because it has
// to act during the appearance.
struct CandidateFixture : WidgetFixture {
  std::shared_ptr<engine::Group> picture = layer().add<engine::Group>();
  int confirmed = 0, dismissed = 0;
  std::shared_ptr<PinLocator> pin;

  explicit CandidateFixture(bool confirmOnly = false, double zoom = 1) {
    picture->setPosition(400, 700);
    picture->setScale(zoom);
    PinLocatorOptions o;
    o.parent = picture.get();
    o.x = 20;
    o.y = -30;
    o.scale = zoom;
    o.confirmOnly = confirmOnly;
    o.bornScale = confirmOnly ? 0.7 : 1;
    o.confirmTapped = [this](PinLocator&) { ++confirmed; };
    o.dismissTapped = [this] { ++dismissed; };
    pin = PinLocator::create(services, o);
    engine.advance(1500);  // fully shown
  }
  void tap(engine::Point p) {
    touch(TouchPhase::Began, 0, p.x, p.y);
    touch(TouchPhase::Ended, 0, p.x, p.y);
    engine.advance(400);  // no double taps
  }
  engine::Point centreOf(const engine::DisplayObject& o) { return o.contentBounds().center(); }
};

TEST(PinLocator, ItsPiecesStandWhereTheTipIsOnThePoint) {
  CandidateFixture f;
  const auto& pin = f.pin->pin();
  const auto& sign = f.pin->sign();
  // The body turned to +30° and the sign back by −30°, so the sign stands upright.
  EXPECT_NEAR(f.pin->body().rotation(), 30, 1e-9);
  EXPECT_NEAR(sign.rotation(), -30, 1e-9);
  EXPECT_EQ(sign.y(), 13 - pin.height() + sign.height());
  ASSERT_NE(f.pin->dismiss(), nullptr);
  EXPECT_NEAR(f.pin->dismiss()->x(), sign.x() - 0.55 * f.pin->dismiss()->width(), 1e-9);
  EXPECT_EQ(f.pin->dismiss()->y(), sign.y() + 1.5 * sign.height());
  EXPECT_NEAR(f.pin->dismiss()->rotation(), 0, 1e-9);
  // The pin's tip (its bottom centre) is on the point.
  const engine::Point tip = pin.localToContent({pin.width() / 2, pin.height()});
  // The picture stands at (400, 700) with scale 1 and the pin was given (20, -30), so the tip
  // belongs at (420, 670).
  EXPECT_NEAR(tip.x, 420, 1e-9);
  EXPECT_NEAR(tip.y, 670, 1e-9);
  EXPECT_EQ(f.pin->confirmArea().width(), 1.8 * sign.width());
  EXPECT_EQ(f.pin->confirmArea().height(), 2.4 * sign.height());
  EXPECT_EQ(f.pin->xScale(), 1);
}

TEST(PinLocator, ACandidateAnswersOnlyItsFirstConfirmOrDismiss) {
  struct Case {
    const char* name;
    bool confirmFirst;
  };
  for (const Case c : {Case{"confirm", true}, Case{"dismiss", false}}) {
    SCOPED_TRACE(c.name);
    CandidateFixture f;
    // Both centres are taken before the first tap, so the later taps go where the buttons stood,
    // whatever the first answer did to the pin.
    const engine::Point sign = f.centreOf(f.pin->sign());
    const engine::Point dismiss = f.centreOf(*f.pin->dismiss());
    f.tap(c.confirmFirst ? sign : dismiss);
    // Both buttons are tapped again after the first answer. In the confirm case the taps are sign,
    // sign, dismiss, and the counts must stay 1 and 0.
    f.tap(sign);
    f.tap(dismiss);
    EXPECT_EQ(f.confirmed, c.confirmFirst ? 1 : 0);
    EXPECT_EQ(f.dismissed, c.confirmFirst ? 0 : 1);
    EXPECT_FALSE(f.pin->isActive());
  }
}

TEST(PinLocator, PressingTheSignPlaysTheConfirmSound) {
  CandidateFixture f;
  // Creating a pin can leave a sound in the list, as the suggestion test shows with its tap, so
  // the list is emptied to hold just what this press plays.
  f.sounds.clear();
  f.tap(f.centreOf(f.pin->sign()));
  EXPECT_EQ(f.sounds, (std::vector<std::string>{"confirmPin"}));
}

TEST(PinLocator, ADraggedCandidateStaysUnderTheFingerAtAnyZoom) {
  for (double zoom : {1.0, 2.0, 0.9}) {
    SCOPED_TRACE(zoom);
    CandidateFixture f(false, zoom);
    const double x0 = f.pin->x(), y0 = f.pin->y();
    // Anywhere on the pin, the sign's touch area included: only a tap confirms.
    const engine::Point grab =
        f.pin->pin().localToContent({f.pin->pin().width() / 2, f.pin->pin().height() - 8});
    f.touch(TouchPhase::Began, 3, grab.x, grab.y);
    for (int i = 1; i <= 5; ++i) f.touch(TouchPhase::Moved, 3, grab.x + 8 * i, grab.y + 6 * i);
    f.touch(TouchPhase::Ended, 3, grab.x + 40, grab.y + 30);
    // Five moves of (8, 6) take the finger (40, 30) across the content. The pin's position is in
    // the picture's units, so at zoom 2 it changes by (20, 15) and at 0.9 by about (44.4, 33.3).
    EXPECT_NEAR(f.pin->x(), x0 + 40 / zoom, 1e-9);
    EXPECT_NEAR(f.pin->y(), y0 + 30 / zoom, 1e-9);
    EXPECT_EQ(f.confirmed + f.dismissed, 0);
    EXPECT_TRUE(f.pin->isActive());
  }
}

TEST(PinLocator, ASuggestionHasNoDismissAndPulsesAfterItsDelay) {
  CandidateFixture f(true);
  EXPECT_EQ(f.pin->dismiss(), nullptr);
  EXPECT_NEAR(f.pin->xScale(), 0.7, 1e-9);
  EXPECT_TRUE(f.pin->isPulsing());
  EXPECT_EQ(f.sounds, (std::vector<std::string>{"tap"}));
  // From 300 ms: a 1000 ms pause, down to 0.15 over 1200, a 1000 ms pause, up to 0.9.
  const std::pair<int64_t, double> table[] = {{2520, 0.15}, {3500, 0.15}, {4720, 0.9}};
  // The fixture has already run 1500 ms. The phases end at 1300, 2500, 3500 and 4700, so 2520 and
  // 4720 fall just after a fade has ended and 3500 falls at the end of the low pause.
  int64_t now = 1500;
  for (const auto& [t, a] : table) {
    if (t > now) f.engine.advance(t - now);
    now = std::max(now, t);
    EXPECT_NEAR(f.pin->body().alpha(), a, 0.03) << t;
  }
  // The pulse has left the body near 0.9. Confirming must both stop it and put the alpha back to
  // 1, or the pin would stay slightly faded.
  f.pin->confirmedEffect();
  EXPECT_FALSE(f.pin->isPulsing());
  EXPECT_EQ(f.pin->body().alpha(), 1);
}

TEST(PinLocator, TheClosingEffectsRemoveTheCandidateAtTheirEnd) {
  struct Case {
    const char* name;
    bool confirm;
    int64_t goneBy, stillAt;
  };
  for (const Case c : {Case{"confirmed", true, 1750, 1600}, Case{"dismissed", false, 850, 750}}) {
    SCOPED_TRACE(c.name);
    CandidateFixture f;
    if (c.confirm) {
      f.pin->confirmedEffect();
    } else {
      f.pin->dismissEffect();
    }
    // Time runs to the last moment the pin must still exist, then over the rest: 1600 and 150 ms
    // when confirmed, 750 and 100 ms when dismissed. Removal has to fall inside that second step.
    f.engine.advance(c.stillAt);
    EXPECT_FALSE(f.pin->isRemoved());
    f.engine.advance(c.goneBy - c.stillAt);
    EXPECT_TRUE(f.pin->isRemoved());
    // The picture held nothing but the pin, so an empty picture shows that the pin has left its
    // parent. The fixture's shared pointer keeps the object readable until then.
    EXPECT_EQ(f.picture->numChildren(), 0u);
  }
}

TEST(PinLocator, ConfirmedDuringItsAppearanceItStillEndsFullSized) {
  WidgetFixture f;
  PinLocatorOptions o;
  o.parent = &f.layer();
  auto pin = PinLocator::create(f.services, o);
  f.engine.advance(100);
  // The closing effect starts while the appearance is still running. Full size is demanded at
  // once, and the final scale and rotation of the body fail if the appearance goes on changing
  // them.
  pin->confirmedEffect();
  EXPECT_EQ(pin->xScale(), 1);
  f.engine.advance(1200);
  EXPECT_NEAR(pin->body().xScale(), 0.64, 1e-9);
  EXPECT_NEAR(pin->body().rotation(), 0, 1e-9);
}

}  // namespace
}  // namespace tarvok::game
