/*
 * Turns a pin's distance into a band from 1 to 5, which picks colour and sound, while the gauge
 * fill comes straight from the distance.
 */
#include "game/level/widgets/pinHeat.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tarvok::game {
namespace {

struct Band {
  double limit;
  std::string color;
};

const std::array<Band, 5>& bands() {
  static const std::array<Band, 5> kBands{
      {{0, "#F33F3F"}, {40, "#F6661F"}, {100, "#F6CA43"}, {200, "#18AEED"}, {5000, "#49E4D0"}}};
  return kBands;
}

}  // namespace

int heatBand(double distance) {
  const auto& b = bands();
  // Limits rise and are inclusive, so the first match wins: 40 gives band 2, 41 gives band 3.
  for (size_t i = 0; i < b.size(); ++i) {
    if (distance <= b[i].limit) return static_cast<int>(i) + 1;
  }
  return static_cast<int>(b.size());
}

double heatFill(double distance) {
  // std::clamp would let NaN through, so it is caught first.
  if (std::isnan(distance)) return 0.1;
  return std::clamp(1.0 - distance / 200.0, 0.1, 1.0);
}

const std::string& heatColor(int band) {
  const auto& b = bands();
  const int i = std::clamp(band, 1, static_cast<int>(b.size())) - 1;
  return b[static_cast<size_t>(i)].color;
}

PinHeat pinHeat(double distance) {
  const int band = heatBand(distance);
  return {band, heatFill(distance), heatColor(band)};
}

PinSound pinSoundFor(int band) {
  if (band >= 5) return {900, true, 0};
  // Band 1 gives about 0.83, band 4 about 0.33.
  return {700, false, 1.0 - std::max(band, 1) / 6.0};
}

}  // namespace tarvok::game
