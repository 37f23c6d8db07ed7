// Pinch zoom and drag of the picture through the engine's own touch path, and the driver's
// mapping of picture points to the screen.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "app/lib/GameCommands.h"
#include "engine/backend/headless/Driver.h"
#include "engine/display/Shapes.h"
#include "game/level/widgets/WidgetFixture.h"
#include "game/level/widgets/ZoomTouch2.h"
#include "game/level/widgets/tapPicture.h"

namespace tarvok::game {
namespace {

using engine::TouchPhase;
using testing::WidgetFixture;

// A 600 x 400 picture centred at (400, 700) with the level's limits: the full width, and a
// band from 300 to 1100 down.
struct ZoomFixture : WidgetFixture {
  std::shared_ptr<engine::Group> picture = layer().add<engine::Group>();
  ZoomTouchReady ready;
  std::vector<std::pair<double, double>> moves;
  std::vector<std::pair<double, bool>> scales;
  int taps = 0;
  std::unique_ptr<ZoomTouch2> zoom;

  explicit ZoomFixture(bool isReady = true) {
    picture->add<engine::Rectangle>(600, 400);
    picture->setPosition(400, 700);
    picture->addTapListener([this](const engine::TapEvent&) {
      ++taps;
      return true;
    });
    ZoomListener l;
    l.onMoved = [this](double x, double y) { moves.emplace_back(x, y); };
    l.onScaled = [this](double sx, double sy, bool animated) {
      EXPECT_EQ(sx, sy);
      scales.emplace_back(sx, animated);
      ZoomTouch2::scaleGroup(*picture, engine.transitions(), sx, animated);
    };
    ZoomOptions o;
    o.maxScale = 2;
    o.minScale = 0.9;
    o.leftLimit = 0;
    o.rightLimit = 800;
    o.topLimit = 300;
    o.bottomLimit = 1100;
    zoom =
        std::make_unique<ZoomTouch2>(*picture, engine.input(), engine.transitions(), ready, l, o);
    ready.setReady(isReady);
  }

  // Two fingers (1 and 2) spread horizontally around a centre, moved in steps.
  void pinch(double cx, double cy, double from, double to, int steps = 10, bool lift = true) {
    touch(TouchPhase::Began, 1, cx - from / 2, cy);
    touch(TouchPhase::Began, 2, cx + from / 2, cy);
    for (int i = 1; i <= steps; ++i) {
      const double d = from + (to - from) * i / steps;
      touch(TouchPhase::Moved, 1, cx - d / 2, cy);
      touch(TouchPhase::Moved, 2, cx + d / 2, cy);
    }
    if (lift) {
      touch(TouchPhase::Ended, 1, cx - to / 2, cy);
      touch(TouchPhase::Ended, 2, cx + to / 2, cy);
    }
  }
  // One finger from a point by (dx, dy) per move.
  void drag(int64_t finger, double x, double y, double dx, double dy, int moves_,
            bool lift = true) {
    touch(TouchPhase::Began, finger, x, y);
    for (int i = 1; i <= moves_; ++i) touch(TouchPhase::Moved, finger, x + dx * i, y + dy * i);
    if (lift) touch(TouchPhase::Ended, finger, x + dx * moves_, y + dy * moves_);
  }
};

TEST(ZoomTouch2, AShakyTouchOfUpToSixMovesIsATap) {
  for (int moves : {0, 1, 6}) {
    SCOPED_TRACE(moves);
    ZoomFixture f;
    f.drag(0, 400, 700, 1, 1, moves);
    EXPECT_EQ(f.picture->x(), 400);
    EXPECT_EQ(f.picture->y(), 700);
    EXPECT_FALSE(f.zoom->inZoom());
    EXPECT_EQ(f.taps, 1);
    EXPECT_TRUE(f.moves.empty());
    EXPECT_EQ(f.zoom->fingers(), 0u);
  }
}

TEST(ZoomTouch2, TheSeventhMoveDragsAndTheGestureStaysAZoomUntilTheNextFinger) {
  ZoomFixture f;
  f.drag(0, 400, 700, 5, 3, 10);
  // Moves 7 to 10 drag: the seventh catches up with the finger's whole way since it went
  // down, so the picture ends as far as the finger went.
  EXPECT_EQ(f.picture->x(), 450);
  EXPECT_EQ(f.picture->y(), 730);
  EXPECT_TRUE(f.zoom->inZoom());
  EXPECT_EQ(f.taps, 0);
  ASSERT_EQ(f.moves.size(), 4u);
  EXPECT_EQ(f.moves.front(), std::make_pair(435.0, 721.0));
  EXPECT_EQ(f.moves.back(), std::make_pair(450.0, 730.0));
  EXPECT_TRUE(f.scales.empty());
  f.touch(TouchPhase::Began, 0, 500, 700);
  EXPECT_FALSE(f.zoom->inZoom());
  f.touch(TouchPhase::Ended, 0, 500, 700);
  EXPECT_EQ(f.taps, 1);
}

TEST(ZoomTouch2, PanStopsWhereThePicturesEdgeMeetsItsLimit) {
  struct Case {
    const char* name;
    double scale;
    double dx, dy;
    double minX, maxX, minY, maxY;  // where the picture may end up
  };
  // At scale 1 the 600 x 400 picture may slide until an edge reaches 0 / 800 across or
  // 300 / 1100 down (the last accepted step may end up to one step short of the limit).
  // At scale 2 (1200 x 800) it must keep covering the band, with 20 of slack.
  const Case cases[] = {
      {"small right", 1, 10, 0, 490, 500, 700, 700},
      {"small left", 1, -10, 0, 300, 310, 700, 700},
      {"small down", 1, 0, 10, 400, 400, 890, 900},
      {"small up", 1, 0, -10, 400, 400, 500, 510},
      {"zoomed right", 2, 10, 0, 610, 620, 700, 700},
      {"zoomed left", 2, -10, 0, 180, 190, 700, 700},
      {"zoomed down", 2, 0, 10, 400, 400, 710, 720},
      {"zoomed up", 2, 0, -10, 400, 400, 680, 690},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ZoomFixture f;
    f.picture->setScale(c.scale);
    f.drag(0, 400, 700, c.dx, c.dy, 80);
    EXPECT_GE(f.picture->x(), c.minX);
    EXPECT_LE(f.picture->x(), c.maxX);
    EXPECT_GE(f.picture->y(), c.minY);
    EXPECT_LE(f.picture->y(), c.maxY);
  }
}

TEST(ZoomTouch2, APinchZoomsByTheFingersSpread) {
  ZoomFixture f;
  f.pinch(400, 700, 100, 150);
  // Each finger's move is measured on its own against the centroid of the step before, so
  // the scale follows the spread closely but not exactly.
  EXPECT_NEAR(f.zoom->scaleChange(), 1.5, 0.05);
  EXPECT_EQ(f.picture->xScale(), f.zoom->scaleChange());
  EXPECT_TRUE(f.zoom->inZoom());
  EXPECT_EQ(f.taps, 0);
  // Every finger's move reported a scale, none a move.
  EXPECT_EQ(f.scales.size(), 20u);
  EXPECT_TRUE(f.moves.empty());
  for (const auto& [s, animated] : f.scales) EXPECT_FALSE(animated);
}

TEST(ZoomTouch2, APinchMayOvershootTheBoundsByATenthAndSpringsBackOnRelease) {
  struct Case {
    double from, to;
    double low, high;  // where the held pinch may be
    double settled;    // after the first finger lifts
  };
  const Case cases[] = {{100, 400, 2.0, 2.2, 2},  // far past: stops below 2.2
                        {100, 205, 2.0, 2.2, 2},  // just past: followed, then back
                        {200, 50, 0.9 / 1.1, 0.9, 0.9},
                        {100, 150, 1.45, 1.55, -1}};  // inside the bounds: nothing to undo
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to);
    ZoomFixture f;
    f.pinch(400, 700, c.from, c.to, 20, false);
    const double held = f.zoom->scaleChange();
    EXPECT_GE(held, c.low - 1e-9);
    EXPECT_LE(held, c.high + 1e-9);
    const double settled = c.settled < 0 ? held : c.settled;
    const size_t before = f.scales.size();
    f.touch(TouchPhase::Ended, 2, 400 + c.to / 2, 700);
    EXPECT_NEAR(f.zoom->scaleChange(), settled, 1e-9);
    EXPECT_NEAR(f.picture->xScale(), settled, 1e-9);
    // A clamp is reported at once; no clamp, no report.
    EXPECT_EQ(f.scales.size(), before + (c.settled < 0 ? 0 : 1));
    if (c.settled >= 0) {
      EXPECT_EQ(f.scales.back(), std::make_pair(settled, false));
    }
    f.touch(TouchPhase::Ended, 1, 400 - c.to / 2, 700);
  }
}

TEST(ZoomTouch2, TheFingerLeftAfterAPinchDragsWithoutAJump) {
  ZoomFixture f;
  f.pinch(400, 700, 100, 200, 4, false);  // 8 moves: past the tap allowance
  const double zoomed = f.zoom->scaleChange();
  ASSERT_GT(zoomed, 1.5);
  const double x0 = f.picture->x(), y0 = f.picture->y();
  f.touch(TouchPhase::Ended, 2, 500, 700);
  EXPECT_EQ(f.zoom->fingers(), 1u);
  // The centroid was the two fingers' middle; now it is finger 1 alone at 300. Moving it by
  // (15, 10) moves the picture by exactly that.
  f.touch(TouchPhase::Moved, 1, 315, 710);
  EXPECT_NEAR(f.picture->x(), x0 + 15, 1e-9);
  EXPECT_NEAR(f.picture->y(), y0 + 10, 1e-9);
  EXPECT_EQ(f.zoom->scaleChange(), std::min(zoomed, 2.0));  // one finger does not zoom
  ASSERT_FALSE(f.moves.empty());
  EXPECT_EQ(f.moves.back(), std::make_pair(f.picture->x(), f.picture->y()));
  f.touch(TouchPhase::Ended, 1, 315, 710);
  EXPECT_EQ(f.zoom->fingers(), 0u);
}

TEST(ZoomTouch2, ASecondFingerMakesTheGestureAZoomAtOnce) {
  ZoomFixture f;
  f.touch(TouchPhase::Began, 1, 380, 700);
  EXPECT_FALSE(f.zoom->inZoom());
  f.touch(TouchPhase::Began, 2, 420, 700);
  EXPECT_TRUE(f.zoom->inZoom());
}

TEST(ZoomTouch2, NothingHappensWhileInputIsOff) {
  ZoomFixture f(false);
  f.pinch(400, 700, 100, 200);
  f.drag(0, 400, 700, 10, 0, 20);
  EXPECT_EQ(f.picture->xScale(), 1);
  EXPECT_EQ(f.picture->x(), 400);
  EXPECT_TRUE(f.scales.empty());
  EXPECT_TRUE(f.moves.empty());
  EXPECT_EQ(f.zoom->fingers(), 0u);
  // Switched on in the middle of a finger's touch, the finger is not tracked (it went down
  // while off) and does not drag.
  f.touch(TouchPhase::Began, 0, 400, 700);
  f.ready.setReady(true);
  for (int i = 1; i <= 10; ++i) f.touch(TouchPhase::Moved, 0, 400 + 10 * i, 700);
  EXPECT_EQ(f.picture->x(), 400);
}

TEST(ZoomTouch2, ResetAnimatesBackToTheStartingView) {
  ZoomFixture f;
  f.pinch(400, 700, 100, 180, 10);
  f.drag(0, 400, 700, 10, 0, 20);
  ASSERT_NE(f.picture->x(), 400);
  f.zoom->reset();
  ASSERT_FALSE(f.scales.empty());
  EXPECT_EQ(f.scales.back(), std::make_pair(1.0, true));
  EXPECT_EQ(f.zoom->scaleChange(), 1);
  f.engine.advance(250);
  EXPECT_NE(f.picture->x(), 400);  // still on its way
  f.engine.advance(300);
  EXPECT_EQ(f.picture->x(), 400);
  EXPECT_EQ(f.picture->y(), 700);
  EXPECT_EQ(f.picture->xScale(), 1);
}

TEST(ZoomTouch2, ADroppedHandlerHearsNoMore) {
  ZoomFixture f;
  f.touch(TouchPhase::Began, 1, 380, 700);
  f.touch(TouchPhase::Began, 2, 420, 700);
  f.zoom.reset();
  f.touch(TouchPhase::Moved, 1, 300, 700);
  f.touch(TouchPhase::Moved, 2, 500, 700);
  f.touch(TouchPhase::Ended, 1, 300, 700);
  f.touch(TouchPhase::Ended, 2, 500, 700);
  EXPECT_EQ(f.picture->xScale(), 1);
  EXPECT_TRUE(f.scales.empty());
  EXPECT_FALSE(f.picture->hasTouchListeners());
}

// ---- picture points and the screen

TEST(PictureFrame, APicturePointMapsToTheScreenAndBackAtAnyZoomAndPan) {
  struct Case {
    double gx, gy, zoom, fit;
    double px, py;
  };
  const Case cases[] = {{400, 700, 1, 1, 0, 0},
                        {400, 700, 1, 0.5, 120, -80},
                        {250, 640, 2, 0.625, -300, 200},
                        {610, 720, 0.9, 1.25, 33.5, -7},
                        {-100, 900, 1.7, 0.8, 500, 400}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zoom);
    WidgetFixture f;
    auto picture = f.layer().add<engine::Group>();
    picture->setPosition(c.gx, c.gy);
    picture->setScale(c.zoom);
    const engine::Point screen = pictureToContent(*picture, c.fit, {c.px, c.py});
    EXPECT_NEAR(screen.x, c.gx + c.zoom * c.fit * c.px, 1e-9);
    EXPECT_NEAR(screen.y, c.gy + c.zoom * c.fit * c.py, 1e-9);
    auto back = contentToPicture(*picture, c.fit, screen);
    ASSERT_TRUE(back);
    EXPECT_NEAR(back->x, c.px, 1e-9);
    EXPECT_NEAR(back->y, c.py, 1e-9);
  }
}

TEST(PictureFrame, APictureScaledToNothingHasNoPoints) {
  WidgetFixture f;
  auto picture = f.layer().add<engine::Group>();
  EXPECT_FALSE(contentToPicture(*picture, 0, {1, 1}));
  picture->setScale(0);
  EXPECT_FALSE(contentToPicture(*picture, 1, {1, 1}));
}

TEST(TapPicture, TapsWhereThePicturePointShowsAfterAPinchAndAPan) {
  ZoomFixture f;
  const double fit = 0.5;
  std::optional<engine::Point> tapped;
  f.picture->addTapListener([&](const engine::TapEvent& ev) {
    tapped = contentToPicture(*f.picture, fit, ev.pos);
    return true;
  });
  engine::Driver driver;
  std::optional<PictureView> shown;
  app::addTapPictureCommand(driver, f.engine, [&] { return shown; });

  auto none = driver.handleLine(R"({"cmd":"tapPicture","x":0,"y":0})");
  EXPECT_EQ(none["ok"], false);
  EXPECT_EQ(none["error"], "no picture on screen");

  shown = PictureView{f.picture, fit};
  f.pinch(400, 700, 100, 160);
  f.drag(0, 400, 700, 4, 3, 12);
  f.engine.advance(1000);  // past the double-tap window of the last touch
  const double zoom = f.picture->xScale();
  ASSERT_GT(zoom, 1.5);
  auto answer = driver.handleLine(R"({"cmd":"tapPicture","x":-120,"y":90})");
  ASSERT_EQ(answer["ok"], true) << answer.dump();
  EXPECT_NEAR(answer["screen"][0].get<double>(), f.picture->x() + zoom * fit * -120, 1e-9);
  EXPECT_NEAR(answer["screen"][1].get<double>(), f.picture->y() + zoom * fit * 90, 1e-9);
  ASSERT_TRUE(tapped);
  EXPECT_NEAR(tapped->x, -120, 1e-9);
  EXPECT_NEAR(tapped->y, 90, 1e-9);
}

TEST(TapPicture, RefusesBadFieldsAndPointsOffTheScreen) {
  ZoomFixture f;
  engine::Driver driver;
  app::addTapPictureCommand(driver, f.engine, [&] {
    return std::optional<PictureView>(PictureView{f.picture, 1});
  });
  for (const char* line :
       {R"({"cmd":"tapPicture","x":1})", R"({"cmd":"tapPicture","x":"a","y":1})",
        R"({"cmd":"tapPicture","x":5000,"y":0})", R"({"cmd":"tapPicture","x":0,"y":-800})"}) {
    auto a = driver.handleLine(line);
    EXPECT_EQ(a["ok"], false) << line;
  }
  EXPECT_EQ(f.taps, 0);
  f.picture->setVisible(false);
  EXPECT_EQ(driver.handleLine(R"({"cmd":"tapPicture","x":0,"y":0})")["error"],
            "no picture on screen");
}

}  // namespace
}  // namespace tarvok::game
