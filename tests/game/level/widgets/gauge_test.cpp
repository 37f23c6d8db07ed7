// The pin gauge's mask, its animation and colours, the colour tween, and the placed pin built
// on the gauge.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/display/Image.h"
#include "engine/display/Shapes.h"
#include "engine/display/Text.h"
#include "game/level/widgets/WidgetFixture.h"
#include "game/level/widgets/placedPin.h"
#include "game/level/widgets/progressView.h"
#include "game/level/widgets/transition_color.h"
#include "game/ui/utils.h"

namespace tarvok::game {
namespace {

using testing::WidgetFixture;

// The result of the parse is used unchecked, so pass only a hash and six hex digits.
engine::Color hex(const char* h) {
  return *TransitionColor::parse(h);
}

// Opacity is not compared. The default tolerance suits colours that have settled; one read in the
// middle of a tween needs a wider one.
void expectColor(const engine::Color& got, const engine::Color& want, double tol = 1e-6) {
  EXPECT_NEAR(got.r, want.r, tol);
  EXPECT_NEAR(got.g, want.g, tol);
  EXPECT_NEAR(got.b, want.b, tol);
}

// ---- colours

TEST(TransitionColor, ReadsOnlyHashAndSixHexDigits) {
  auto c = TransitionColor::parse("#1ABCBD");
  ASSERT_TRUE(c);
  // 1A is 26, BC is 188 and BD is 189, each over 255.
  EXPECT_NEAR(c->r, 26 / 255.0, 1e-12);
  EXPECT_NEAR(c->g, 188 / 255.0, 1e-12);
  EXPECT_NEAR(c->b, 189 / 255.0, 1e-12);
  EXPECT_TRUE(TransitionColor::parse("#1abcbd"));
  // In turn: nothing, a digit short, the right length without the hash, two digits too many, a
  // letter past F, and a colour name.
  for (const char* bad : {"", "#1ABCB", "1ABCBDD", "#1ABCBD00", "#1ABCBG", "red"}) {
    EXPECT_FALSE(TransitionColor::parse(bad)) << bad;
  }
}

TEST(GaugeColours, TheBlendWeighsTheFirstColourAndCutsEachChannel) {
  // Each channel is first x weight + second x (1 - weight), with the fraction dropped. For F3 and
  // FF at 0.55 that is 133.65 + 114.75 = 248.4, so f8; for 3F it is 34.65 + 114.75 = 149.4, so 95.
  // Results come out in lower case, even at weight 1.
  const std::tuple<const char*, const char*, double, const char*> cases[] = {
      {"#000000", "#ffffff", 0.5, "#7f7f7f"},   // 127.5 cut to 127
      {"#F33F3F", "#ffffff", 0.55, "#f89595"},  // 248.4 and 149.4,
      {"#49E4D0", "#ffffff", 1.0, "#49e4d0"},
      {"#49E4D0", "#ffffff", 0.0, "#ffffff"},
  };
  for (const auto& [a, b, w, want] : cases) {
    EXPECT_EQ(Utils::blendingRGB(a, b, w), want) << a << " " << w;
  }
}

TEST(TransitionColor, MovesAPicturesTintAndATextsColourChannelByChannel) {
  WidgetFixture f;
  auto rect = f.layer().add<engine::Rectangle>(10, 10);
  auto text = f.layer().add<engine::Text>(f.engine.assets(), engine::TextStyle{});
  TransitionColor::fromtocolor(f.engine.transitions(), *rect, "#000000", "#ff8000", 1000, 200);
  TransitionColor::fromtocolor(f.engine.transitions(), *text, "#ffffff", "#000000");
  // The rectangle has spent 200 ms waiting and 500 of its 1000 ms moving. The text was given no
  // times and runs at once, so its white is down to 0.3.
  f.engine.advance(700);  // rect halfway, text 70 %
  expectColor(rect->fill(), {0.5, 0.5 * 128 / 255.0, 0, 1}, 0.02);
  expectColor(text->style().color, {0.3, 0.3, 0.3, 1}, 0.02);
  // At 1300 ms both tweens are over, the later one having ended at 1200, so the end colours must
  // match exactly.
  f.engine.advance(600);
  expectColor(rect->fill(), hex("#ff8000"));
  expectColor(text->style().color, hex("#000000"));
}

TEST(TransitionColor, AMalformedColourStartsNothing) {
  WidgetFixture f;
  // In place before the call, so that the complaint about the short form can be read back below.
  engine::LogCapture quiet;
  auto rect = f.layer().add<engine::Rectangle>(10, 10);
  EXPECT_FALSE(TransitionColor::fromtocolor(f.engine.transitions(), *rect, "#fff", "#000000"));
  EXPECT_NE(quiet.text().find("transition_color"), std::string::npos);
}

// ---- gauge

struct StyleCase {
  const char* name;
  ProgressViewOptions options;
  // The height that the mask offsets are fractions of.
  double fillHeight;
  const char* mask;
};

std::vector<StyleCase> styles() {
  ProgressViewOptions def, icon, noPins;
  icon.isIcon = true;
  noPins.noPins = true;
  return {{"default", def, 104, "res/ui/pinPlaced_mask.png"},
          {"icon", icon, 72, "res/ui/pinGen_mask.png"},
          {"noPins", noPins, 195, "res/ui/pinNoPins_mask.png"}};
}

TEST(ProgressView, TheMaskOffsetShowsTheProgressInEveryStyle) {
  // Taken by copy, because the parent is filled in below with the layer of this pass's own
  // fixture.
  for (auto c : styles()) {
    SCOPED_TRACE(c.name);
    WidgetFixture f;
    c.options.parent = &f.layer();
    auto gauge = ProgressView::create(f.services, c.options);
    const double h = c.fillHeight;
    ASSERT_EQ(gauge->fillHeight(), h);
    EXPECT_DOUBLE_EQ(gauge->startOffset(), 1.1 * h);  // nothing filled
    EXPECT_DOUBLE_EQ(gauge->maskOffset(), 1.1 * h);
    // Between 0 and 1 the offset is (0.9 - 0.8 x progress) x height: for a height of 104 that
    // gives 93.6, 52 and 10.4. Progress outside the range is held to its nearer end, so -1 reads
    // as 0 and 2 as 1.
    const std::pair<double, double> table[] = {
        {0, 0.9 * h}, {0.5, 0.5 * h}, {1, 0.1 * h}, {-1, 0.9 * h}, {2, 0.1 * h}};
    for (const auto& [p, offset] : table) {
      // No duration, no delay and no colour: a short advance is enough for the offset to arrive.
      gauge->setProgress(p, {0, 0, {}});
      f.engine.advance(40);
      EXPECT_NEAR(gauge->maskOffset(), offset, 1e-9) << p;
    }
    // Layers back to front: empty, filled under the mask, border.
    EXPECT_EQ(gauge->child(0).get(), &gauge->emptyLayer());
    EXPECT_EQ(gauge->child(1).get(), &gauge->fillLayer());
    EXPECT_EQ(gauge->child(2).get(), &gauge->borderLayer());
    // Only the filled layer is masked, so moving the mask uncovers more or less of it over the
    // whole empty one.
    EXPECT_FALSE(gauge->emptyLayer().mask());
    ASSERT_TRUE(gauge->fillLayer().mask());
    EXPECT_EQ(gauge->fillLayer().mask()->file, c.mask);
  }
}

TEST(ProgressView, ANewGaugeSlidesItsMaskUpEvenForProgressZero) {
  WidgetFixture f;
  ProgressViewOptions o;
  o.parent = &f.layer();
  auto gauge = ProgressView::create(f.services, o);
  // A smaller offset shows more. In the default style the slide runs from 1.1 x 104 = 114.4 to
  // 93.6, which is still progress zero.
  const double start = gauge->startOffset(), empty = gauge->offsetFor(0);
  ASSERT_GT(start, empty);
  f.engine.advance(250);
  EXPECT_LT(gauge->maskOffset(), start);
  EXPECT_GT(gauge->maskOffset(), empty);
  f.engine.advance(300);
  EXPECT_DOUBLE_EQ(gauge->maskOffset(), empty);
}

TEST(ProgressView, ProgressAnimatesAfterItsDelayAndTakesTheEndColour) {
  WidgetFixture f;
  ProgressViewOptions o;
  o.parent = &f.layer();
  o.progress = 0;
  auto gauge = ProgressView::create(f.services, o);
  // Lets the opening slide finish, so that it does not mix with the animation measured below.
  f.engine.advance(600);
  expectColor(gauge->fillLayer().tint(), hex("#f33f3f"));
  // The fill colour with each channel halved and cut: 243 to 121, 63 to 31.
  expectColor(gauge->emptyLayer().tint(), hex("#791f1f"));

  gauge->setProgress(1, {1000, 500, std::string("#18AEED")});
  f.engine.advance(400);  // the empty layer starts at once, the rest waits
  EXPECT_DOUBLE_EQ(gauge->maskOffset(), gauge->offsetFor(0));
  expectColor(gauge->fillLayer().tint(), hex("#f33f3f"));
  // The empty layer heads for a paler mix, not for the fill colour itself: its red goes from 121
  // to 127, well above the 24 of the fill.
  EXPECT_GT(gauge->emptyLayer().tint().r, hex("#18AEED").r);
  // 1000 ms after the call: 500 of delay and half of the 1000 ms fill. The offset should be near
  // (93.6 + 10.4) / 2 = 52.
  f.engine.advance(600);  // halfway through the fill
  // Within two frames of the exact halfway point.
  EXPECT_NEAR(gauge->maskOffset(), (gauge->offsetFor(0) + gauge->offsetFor(1)) / 2, 6);
  f.engine.advance(600);
  EXPECT_DOUBLE_EQ(gauge->maskOffset(), gauge->offsetFor(1));
  expectColor(gauge->fillLayer().tint(), hex("#18AEED"));
  // 55 % of the end colour and the rest white: 24, 174 and 237 become 127, 210 and 245.
  expectColor(gauge->emptyLayer().tint(),
              hex(Utils::blendingRGB("#18AEED", "#ffffff", 0.55).c_str()));
}

// ---- placed pin

TEST(PlacedPin, TheTipStaysOnThePointAtEveryZoom) {
  for (double zoom : {1.0, 2.0, 0.9, 1.5}) {
    SCOPED_TRACE(zoom);
    WidgetFixture f;
    auto picture = f.layer().add<engine::Group>();
    picture->setPosition(400, 700);
    picture->setScale(zoom);
    PlacedPinOptions o;
    o.parent = picture.get();
    o.x = -37;
    o.y = 52;
    auto pin = PlacedPin::create(f.services, o);
    // The inverse scale cancels the picture's zoom for the pin, while its position still follows
    // the picture. At zoom 2 the pin is scaled by 0.5 and its tip belongs at 400 - 74 = 326, 700 +
    // 104 = 804.
    pin->scaleAnchor(1 / zoom);
    const engine::Point tip =
        pin->mark().localToContent({pin->mark().width() / 2, pin->mark().height() / 2});
    EXPECT_NEAR(tip.x, 400 + zoom * -37, 1e-9);
    EXPECT_NEAR(tip.y, 700 + zoom * 52, 1e-9);
    // On screen the pin keeps its size: the gauge's drawn height does not follow the zoom.
    const engine::Rect g = pin->gauge().borderLayer().contentBounds();
    EXPECT_NEAR(g.h, 100, 1e-6);  // fitted into its 100 x 100 box
    // The gauge's lower tip is the mark's centre.
    EXPECT_NEAR(g.y + g.h, tip.y, 1e-6);
  }
}

TEST(PlacedPin, HeatFillsAndColoursTheGaugeAfterASecond) {
  WidgetFixture f;
  PlacedPinOptions o;
  o.parent = &f.layer();
  auto pin = PlacedPin::create(f.services, o);
  // Read before any time passes, so this is the state the pin is created in.
  EXPECT_EQ(pin->alpha(), 0);  // fades in after a pause
  pin->setHeat(0.955, "#F6661F");
  // Late enough for the fade to have begun, too early for the heat: offset and colour must still
  // be those of an empty gauge.
  f.engine.advance(900);
  EXPECT_GT(pin->alpha(), 0);
  EXPECT_DOUBLE_EQ(pin->gauge().maskOffset(), pin->gauge().offsetFor(0));
  expectColor(pin->gauge().fillLayer().tint(), hex("#49E4D0"));
  f.engine.advance(1200);
  EXPECT_EQ(pin->alpha(), 1);
  EXPECT_DOUBLE_EQ(pin->gauge().maskOffset(), pin->gauge().offsetFor(0.955));
  expectColor(pin->gauge().fillLayer().tint(), hex("#F6661F"));
}

TEST(PlacedPin, FlashSwingsTheGaugeUntilStopped) {
  WidgetFixture f;
  PlacedPinOptions o;
  o.parent = &f.layer();
  // Without the opening fade, only the flash is at work on opacity here.
  o.fadeIn = false;
  auto pin = PlacedPin::create(f.services, o);
  pin->flash();
  EXPECT_TRUE(pin->mark().isVisible());
  // (time, gauge opacity): down at once, a pause, up, a pause, down again.
  const std::pair<int64_t, double> table[] = {
      {1000, 0.22}, {2000, 0.22}, {3000, 0.68}, {4000, 0.68}, {5000, 0.22}};
  int64_t now = 0;
  for (const auto& [t, a] : table) {
    // Each reading is taken 20 ms after its listed time, so that a leg ending just then is over.
    // The first advance is 1020 ms, the following ones 1000.
    f.engine.advance(t - now + 20);
    now = t + 20;
    EXPECT_NEAR(pin->gauge().alpha(), a, 0.02) << t;
  }
  // Stops the flash in the low pause, at about 0.22, so the full opacity expected next can come
  // only from the stop itself, with no time passing.
  f.engine.advance(500);
  pin->stopFlash();
  EXPECT_EQ(pin->gauge().alpha(), 1);
  EXPECT_FALSE(pin->mark().isVisible());
  // Long enough for another upward leg: a tween left running would show as a changed opacity.
  f.engine.advance(3000);
  EXPECT_EQ(pin->gauge().alpha(), 1);
}

}  // namespace
}  // namespace tarvok::game
