// Heat bands of a pin's distance, their colours and fills, and the pin sound of each band.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/level/widgets/pinHeat.h"

namespace tarvok::game {
namespace {

// Checks how a pin's distance becomes a band from 1 to 5, a fill, a colour and a sound. Tables of
// inputs go through plain function calls, so the tests share no state and need no order. The band
// is the link between the parts: the distance functions return it, and the colour and sound
// functions take it.
struct BandCase {
  double distance;
  int band;
  double fill;
};

TEST(PinHeat, EveryBandEdgeBelongsToTheLowerBand) {
  // The fills follow 1 - distance / 200 and never drop below 0.1. So 9 gives 0.955 and 150 gives
  // 0.25, while 199.999 would give 0.000005 and is held at 0.1.
  const BandCase cases[] = {
      {0, 1, 1},         {0.001, 2, 0.999995},   {9, 2, 0.955},
      {40, 2, 0.8},      {40.001, 3, 0.799995},  {99.999, 3, 0.500005},
      {100, 3, 0.5},     {100.001, 4, 0.499995}, {150, 4, 0.25},
      {199.999, 4, 0.1}, {200, 4, 0.1},          {200.001, 5, 0.1},
      {300, 5, 0.1},     {5000, 5, 0.1},         {5000.001, 5, 0.1},
      {1e9, 5, 0.1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.distance);
    const PinHeat heat = pinHeat(c.distance);
    EXPECT_EQ(heat.band, c.band);
    EXPECT_NEAR(heat.fill, c.fill, 1e-9);
    EXPECT_EQ(heatBand(c.distance), c.band);
  }
}

TEST(PinHeat, ADistanceThatIsNotANumberIsFarAndBarelyFilled) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Ordered comparisons with NaN are false, so NaN lies below no band's upper edge and has to end
  // in the last band.
  EXPECT_EQ(heatBand(nan), 5);
  EXPECT_EQ(heatFill(nan), 0.1);
  EXPECT_EQ(heatBand(std::numeric_limits<double>::infinity()), 5);
}

TEST(PinHeat, EachBandHasItsColour) {
  const std::pair<int, const char*> cases[] = {
      {1, "#F33F3F"}, {2, "#F6661F"}, {3, "#F6CA43"}, {4, "#18AEED"},
      {5, "#49E4D0"}, {0, "#F33F3F"}, {6, "#49E4D0"},  // out of range: the nearest band
  };
  for (const auto& [band, color] : cases) EXPECT_EQ(heatColor(band), color) << band;
  EXPECT_EQ(pinHeat(9).color, "#F6661F");
  EXPECT_EQ(pinHeat(150).color, "#18AEED");
}

TEST(PinHeat, TheFarthestBandPlaysTheFarSoundLaterThanTheFillOfTheOthers) {
  struct Case {
    int band;
    int64_t delay;
    bool far;
    double fraction;
  };
  // The fraction is (6 - band) / 6 for bands 1 to 4. Band 5 would give 1/6 by that rule, but it is
  // expected to be 0.
  const Case cases[] = {{1, 700, false, 5.0 / 6},
                        {2, 700, false, 4.0 / 6},
                        {3, 700, false, 3.0 / 6},
                        {4, 700, false, 2.0 / 6},
                        {5, 900, true, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.band);
    const PinSound s = pinSoundFor(c.band);
    EXPECT_EQ(s.delayMs, c.delay);
    EXPECT_EQ(s.far, c.far);
    EXPECT_NEAR(s.fillFraction, c.fraction, 1e-12);
  }
}

}  // namespace
}  // namespace tarvok::game
