#pragma once
// How hot a confirmed pin is: its distance from the answer (picture pixels, 0 when correct)
// falls in one of five bands. The band colours the placed pin, picks the pin sound and the
// avatar's comment; the fill level says how much of the pin gauge fills.
#include <cstdint>
#include <string>

namespace tarvok::game {

struct PinHeat {
  int band = 5;       // 1 (on the answer) .. 5 (far away)
  double fill = 0.1;  // 0.1 .. 1
  std::string color;  // "#RRGGBB" of the band
};

// The first band whose limit is at least d. Anything past the last limit (or not a number)
// is the farthest band: a pin that far cannot be inside a picture anyway.
int heatBand(double distance);
// 1 - d / 200, never below 0.1 (a far pin still shows a little colour) nor above 1.
double heatFill(double distance);
// "#RRGGBB" of a band; bands outside 1..5 take the nearest one.
const std::string& heatColor(int band);
PinHeat pinHeat(double distance);

// The sound a confirmed pin makes, after a pause so it lands as the gauge fills: the far
// sound for the farthest band, otherwise part of the fill sound (more for a hotter pin).
struct PinSound {
  int64_t delayMs = 0;
  bool far = false;         // play pinPlacedFar
  double fillFraction = 0;  // otherwise: the fill sound's fraction
};
PinSound pinSoundFor(int band);

}  // namespace tarvok::game
