// The look and motion kit: colours, the game's easing curves against values worked out by
// hand, image fitting, text fitting and the repeating motions.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/display/Image.h"
#include "engine/display/Shapes.h"
#include "engine/display/Text.h"
#include "engine/tween/Transitions.h"
#include "game/ui/UiHarness.h"
#include "game/ui/colors.h"
#include "game/ui/imageUtil.h"
#include "game/ui/utils.h"

namespace tarvok::game {
namespace {

using uitest::Game;

// Motions move on frames, so one may end up to a frame after its nominal end.
constexpr int64_t kFrame = engine::Engine::kFrameMs + 1;

TEST(Colors, HexTextsBecomeFractionsAndBack) {
  struct Case {
    const char* hex;
    double alpha;
    engine::Color rgb;
  } cases[] = {
      {"#1ABCBD", 1, {26 / 255.0, 188 / 255.0, 189 / 255.0, 1}},
      {"#1abcbd", 0.5, {26 / 255.0, 188 / 255.0, 189 / 255.0, 0.5}},
      {"#ffffff", 1, {1, 1, 1, 1}},
      {"#000000", 0, {0, 0, 0, 0}},
  };
  // The hex pairs are read in either case: 1A is 26, BC is 188 and BD is 189, each divided by 255.
  // Alpha is passed through as given.
  for (const Case& c : cases) {
    const engine::Color got = Colors::toRGB(c.hex, c.alpha);
    EXPECT_DOUBLE_EQ(got.r, c.rgb.r) << c.hex;
    EXPECT_DOUBLE_EQ(got.g, c.rgb.g) << c.hex;
    EXPECT_DOUBLE_EQ(got.b, c.rgb.b) << c.hex;
    EXPECT_DOUBLE_EQ(got.a, c.rgb.a) << c.hex;
  }
  EXPECT_EQ(Colors::fromRGB(0.5, 0.5, 0.5), "#7f7f7f") << "127.5 is cut, not rounded";
  const engine::Color bg = Colors::toRGB(Colors::bgColor);
  // 26 / 255 x 255 can come out a hair below 26, and plain cutting would then turn 1a into 19. The
  // conversion has to absorb that error while still cutting 127.5 to 127.
  EXPECT_EQ(Colors::fromRGB(bg.r, bg.g, bg.b), "#1abcbd") << "a channel read back is not one short";
  EXPECT_EQ(Colors::fromRGB(1.5, -1, 1), "#ff00ff") << "out-of-range fractions are held to 0..1";
  EXPECT_EQ(Colors::headerTextColor(), (engine::Color{1, 1, 1, 1}));
  EXPECT_EQ(Colors::mainButtonsPressed(), (engine::Color{0, 0.6, 0.8, 1}));
}

TEST(Colors, AMalformedHexIsReportedAndDrawnBlack) {
  // In turn: too short, no hash sign, too long, digits outside hex, and empty.
  for (const char* bad : {"#fff", "1ABCBD", "#1ABCBDFF", "#GGGGGG", ""}) {
    engine::LogCapture log;
    // Only the colour falls back to black; the alpha asked for is kept.
    EXPECT_EQ(Colors::toRGB(bad, 0.7), (engine::Color{0, 0, 0, 0.7})) << bad;
    EXPECT_NE(log.text().find("The hex value must be passed in the form of #XXXXXX"),
              std::string::npos)
        << bad;
  }
}

TEST(Colors, BlendingWeighsTheFirstColour) {
  struct Case {
    const char *a, *b;
    double w;
    const char* mix;
  } cases[] = {
      {"#ff0000", "#0000ff", 1, "#ff0000"},
      {"#ff0000", "#0000ff", 0, "#0000ff"},
      {"#ff0000", "#0000ff", 0.5, "#7f007f"},
      {"#ffffff", "#000000", 0.25, "#3f3f3f"},
  };
  // The weight belongs to the first colour and the second gets the rest. Results are cut, not
  // rounded: 255 x 0.25 = 63.75 becomes 63, which is 3f.
  for (const Case& c : cases)
    EXPECT_EQ(Utils::blendingRGB(c.a, c.b, c.w), c.mix) << c.a << " " << c.b << " " << c.w;
}

TEST(Easing, InOutCubicOvershootBacksOffThenOvershoots) {
  // in(x) = 3.8x^3 - 2.8x^2; the first half is in(2p)/2, the second mirrors it.
  struct Case {
    // Elapsed time, duration, start value and change, in the order the easing takes them.
    double t, d, b, c, value;
  } cases[] = {
      {0, 1, 0, 1, 0},          {0.1, 1, 0, 1, -0.0408},  // in(0.2) = 0.0304 - 0.112
      {0.25, 1, 0, 1, -0.1125},                           // in(0.5) = 0.475 - 0.7
      {0.5, 1, 0, 1, 0.5},      {0.75, 1, 0, 1, 1.1125}, {0.9, 1, 0, 1, 1.0408},
      {1, 1, 0, 1, 1},          {50, 200, 10, 20, 7.75},  // 10 + 20 x -0.1125
      {200, 200, 10, 20, 30},
  };
  // The mirrored half is 1 - in(2 - 2p)/2: at p = 0.75, in(0.5) = -0.225, which gives 1 + 0.1125 =
  // 1.1125.
  for (const Case& c : cases) {
    EXPECT_NEAR(Utils::inOutCubicOvershoot(c.t, c.d, c.b, c.c), c.value, 1e-12)
        << c.t << "/" << c.d;
  }
}

TEST(Easing, OverShootPeaksLateAndLandsExactly) {
  struct Case {
    double p, value;
  } cases[] = {
      {0, 0},
      {0.25, 0.0899877929688},  // 0.0146459961 - 0.1402050781 + 0.3842968750 - 0.16875
      {0.5, 0.624765625},       // 0.468671875 - 2.24328125 + 3.074375 - 0.675
      {1, 1},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(Utils::overShoot(c.p * 400, 400, 0, 1), c.value, 1e-9) << c.p;
    // The same curve with another start and a negative change: at p = 1 it must land on 5 - 2 = 3,
    // so the overshoot goes below the target here.
    EXPECT_NEAR(Utils::overShoot(c.p * 400, 400, 5, -2), 5 - 2 * c.value, 1e-9) << c.p;
  }
  EXPECT_LT(Utils::overShoot(0.09, 1, 0, 1), -0.005) << "a slight dip at the start";
  EXPECT_NEAR(Utils::overShoot(0.81, 1, 0, 1), 1.078, 0.001) << "the peak";
}

TEST(Easing, ShakeJittersAroundTheStartAndCalmsDown) {
  Game g;
  engine::Easing shake = g.app.utils().shakeEasing();
  struct Case {
    double t;
    std::set<double> allowed;  // b + k - a/2 for every whole k from 1 to a
  } cases[] = {
      {0, {-1.5, -0.5, 0.5, 1.5, 2.5}},  // a = 5
      {50, {-0.5, 0.5, 1.5}},            // a = 3
      {100, {0.5}},                      // a = 1
  };
  for (const Case& c : cases) {
    std::set<double> seen;
    // Each call may give another value, so one call proves little. Over 400 calls every allowed
    // value is all but certain to turn up, and the set shows both missing and stray ones. Halves
    // are exact in a double, so comparing them for equality is sound.
    for (int i = 0; i < 400; ++i) seen.insert(shake(c.t, 100, 0, 999));
    EXPECT_EQ(seen, c.allowed) << "t = " << c.t << "; the change is not used";
  }
}

TEST(ImageFitting, CoverAndFitScalesTable) {
  struct Case {
    double w, h, W, H, cover, fit;
  } cases[] = {
      {800, 1422, 900, 1422, 1.125, 1},          // the picture overflows top and bottom
      {800, 1422, 720, 880, 0.9, 880.0 / 1422},  // fits by its height
      {100, 100, 200, 400, 4, 2},
      {400, 200, 100, 100, 0.5, 0.25},
      {50, 50, 100, 100, 2, 2},
      {0, 50, 100, 100, 1, 1},  // no size: left alone
      {50, 50, 0, 100, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " in " << c.W << "x" << c.H);
    // Cover takes the larger of the two side ratios and fit the smaller: 100 x 100 in 200 x 400
    // has ratios 2 and 4. A zero on either side gives 1, which also avoids a division by zero.
    EXPECT_DOUBLE_EQ(ImageUtil::coverScale(c.w, c.h, c.W, c.H), c.cover);
    EXPECT_DOUBLE_EQ(ImageUtil::fitScale(c.w, c.h, c.W, c.H), c.fit);
  }
}

TEST(ImageFitting, PicturesAreSizedPlacedOrRefused) {
  Game g;
  ImageUtil& util = g.app.imageUtil();
  auto fill = util.scaleFill("res/ui/background.jpg", 800, 1422, 900, 1422);
  ASSERT_NE(fill.image, nullptr);
  EXPECT_DOUBLE_EQ(fill.scale, 1.125);
  // Filling changes the picture's width and height themselves, while fitIn below leaves the size
  // alone and sets xScale and yScale.
  EXPECT_DOUBLE_EQ(fill.image->width(), 900);
  EXPECT_DOUBLE_EQ(fill.image->height(), 1422 * 1.125);

  auto fit = util.fitIn("res/ui/dialog_button_next.png", 140, 140, 30, 40);  // 280 x 96
  ASSERT_NE(fit.image, nullptr);
  // The width decides: 140 / 280 = 0.5 is smaller than 140 / 96.
  EXPECT_DOUBLE_EQ(fit.scale, 0.5);
  EXPECT_DOUBLE_EQ(fit.image->xScale(), 0.5);
  EXPECT_DOUBLE_EQ(fit.image->yScale(), 0.5);
  EXPECT_DOUBLE_EQ(fit.image->x(), 30);
  EXPECT_DOUBLE_EQ(fit.image->y(), 40);

  engine::LogCapture log;
  auto missing = util.fitIn("res/ui/no_such_picture.png", 100, 100, 0, 0);
  EXPECT_EQ(missing.image, nullptr);
  // A picture that cannot be loaded gives a null image with a neutral scale, so callers must check
  // the image and not the scale.
  EXPECT_DOUBLE_EQ(missing.scale, 1);

  engine::Rectangle box(300, 100);
  EXPECT_DOUBLE_EQ(util.fitInImg(box, 150, 150), 0.5);
  EXPECT_DOUBLE_EQ(box.yScale(), 0.5);
}

TEST(ImageFitting, AFlipFoldsAndUnfoldsThenCallsBack) {
  Game g;
  auto card = g.stage().scenes().add<engine::Rectangle>(100, 100);
  int done = 0;
  g.app.imageUtil().flipMe(
      *card, 600, [&] { ++done; }, 100);
  g.advance(100);
  EXPECT_DOUBLE_EQ(card->xScale(), 1) << "waits for its delay";
  g.advance(300);  // time moves from event to event: the fold ends exactly half way
  EXPECT_LT(card->xScale(), 0.1) << "edge-on half way";
  EXPECT_EQ(done, 0);
  // The flip ends at 100 + 600 = 700 ms; this goes on to 800 ms, leaving room for the last frame.
  g.advance(400);
  EXPECT_DOUBLE_EQ(card->xScale(), 1);
  EXPECT_EQ(done, 1);
}

TEST(TextFitting, SettlesOnTheLargestSizeThatFits) {
  Game g;
  struct Case {
    double maxSize, maxW, maxH;
  } cases[] = {{120, 300, 200}, {80, 500, 60}, {60, 2000, 2000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.maxSize << " in " << c.maxW << "x" << c.maxH);
    engine::TextStyle style;
    style.text = "مرحباً بك في اللعبة";
    style.font = "JannaLT-Regular";
    style.size = c.maxSize;
    engine::Text text(g.engine.assets(), style);
    Utils::fixTextSize(text, c.maxSize, c.maxW, c.maxH);
    const double size = text.style().size;
    EXPECT_LE(text.width(), c.maxW);
    EXPECT_LE(text.height(), c.maxH);
    // Shrinking stops at 20, so a caller's box must have room for the text at that size.
    EXPECT_GE(size, 20);
    EXPECT_LE(size, c.maxSize);
    engine::TextStyle bigger = style;
    // The search may stop a little short of the best size, so the test asks only that a size 1.5
    // larger would no longer fit.
    bigger.size = size + 1.5;
    const engine::Size next = g.engine.assets().measureText(bigger);
    // Near the upper limit room may be left over, because the limit and not the box stopped the
    // growth. The 2000 x 2000 case is there for that.
    if (size + 1.5 <= c.maxSize) {
      EXPECT_TRUE(next.w > c.maxW || next.h > c.maxH) << "a size " << size << " leaves room";
    }
  }
}

TEST(Motions, ShakeRocksBackToRest) {
  struct Case {
    ShakeSettings s;
    int64_t total;
  } cases[] = {
      {{}, 1200},  // 6 x 4 x 50
      {{.angle = 20, .count = 3, .time = 40, .delay = 100, .angleStep = -5, .timeStep = -10},
       100 + 160 + 120 + 80},
  };
  for (const Case& c : cases) {
    Game g;
    auto box = g.stage().scenes().add<engine::Rectangle>(50, 50);
    // The returned total includes the delay. Each round takes four steps of the current time,
    // which changes by timeStep after every round: 40, 30 and 20 ms make 160, 120 and 80.
    EXPECT_EQ(g.app.utils().shakeIt(*box, c.s), c.total);
    g.advance(c.s.delay + c.s.time);
    EXPECT_LT(box->rotation(), 0) << "first to the left";
    g.advance(c.total + kFrame);
    EXPECT_DOUBLE_EQ(box->rotation(), 0);
    // cancelObject() returns how many motions it cancelled, so zero means that none was left
    // running or waiting.
    EXPECT_EQ(g.engine.transitions().cancelObject(*box), 0u) << "no motion of the box is left";
  }
}

TEST(Motions, HeartBeatsStartEveryPeriodAndAHalf) {
  Game g;
  auto heart = g.stage().scenes().add<engine::Rectangle>(50, 50);
  // The arguments are a period of 2000, a first start at 3100 and four beats. Starts lie 1.5 x
  // 2000 = 3000 ms apart.
  EXPECT_EQ(g.app.utils().beatTransition(*heart, 2000, 3100, 4),
            (std::vector<int64_t>{3100, 6100, 9100, 12100}));
  g.advance(3100);
  EXPECT_DOUBLE_EQ(heart->xScale(), 1);
  g.advance(300);
  EXPECT_GT(heart->xScale(), 1.04);
  // This brings the clock to 6100 ms, the very start of the second beat, so the first one must
  // have settled by then.
  g.advance(3000 - 300);
  EXPECT_NEAR(heart->xScale(), 1, 1e-9) << "at rest between beats";
  g.advance(20000);
  EXPECT_DOUBLE_EQ(heart->xScale(), 1);
  EXPECT_DOUBLE_EQ(heart->yScale(), 1);
}

TEST(Motions, ShowUpGrowsFromHalfAndDismissShrinksToAFifth) {
  Game g;
  auto box = g.stage().scenes().add<engine::Rectangle>(50, 50);
  // Values other than 1 show that the motion returns to the box's own scale and alpha and not to
  // fixed ones.
  box->setScale(2);
  box->setAlpha(0.8);
  int shown = 0, dismissed = 0;
  g.app.utils().addShowupTransition(*box,
                                    {.time = 500, .delay = 100, .onComplete = [&] { ++shown; }});
  // The starting state is set at once, even though the motion itself waits 100 ms; otherwise the
  // box would be seen at full size during the delay.
  EXPECT_DOUBLE_EQ(box->xScale(), 1);
  EXPECT_DOUBLE_EQ(box->alpha(), 0);
  g.advance(600 + kFrame);
  EXPECT_EQ(shown, 1);
  EXPECT_DOUBLE_EQ(box->xScale(), 2);
  EXPECT_DOUBLE_EQ(box->alpha(), 0.8);
  // A time in the dismiss settings does not exist: it always takes 250 ms.
  g.app.utils().addDismissTransition(*box, {.delay = 0, .onComplete = [&] { ++dismissed; }});
  g.advance(240);
  EXPECT_EQ(dismissed, 0);
  g.advance(10 + kFrame);
  EXPECT_EQ(dismissed, 1);
  // The end scale is 0.2 itself, not a fifth of the scale the box had, which would be 0.4.
  EXPECT_DOUBLE_EQ(box->xScale(), 0.2);
  EXPECT_DOUBLE_EQ(box->alpha(), 0);
}

}  // namespace
}  // namespace tarvok::game
