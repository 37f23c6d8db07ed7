#pragma once
// The fade around the question's picture ("res/ui/questionMask250_2.png"): white where the
// picture shows, ramping smoothly to black at the mask's edge. The level scene stretches the
// 250-pixel artwork over the screen's width and most of the picture area's height, so one
// mask pixel is about 2.6 to 4.6 content units: a ramp of 5 pixels stays within 24 units on
// every screen. The generator draws it from these numbers and the catalogue check keeps every
// answer out of the band they make.
#include <algorithm>
#include <cmath>

namespace tarvok::tools::fade {

constexpr int kMaskPixels = 250;  // the artwork is square
constexpr double kInset = 1;      // black rim: nothing outside the mask may show
constexpr double kRamp = 5;       // black to white
constexpr double kCorner = 6;     // the outer edge's corner radius
// From the mask's edge to where the picture shows in full, in mask pixels.
constexpr double kBand = kInset + kRamp;

// How much of the picture shows at mask pixel centre (x, y), 0 to 1: a smoothstep over the
// ramp of the distance inward from a rounded square, so neither end of it has a step.
inline double showing(double x, double y) {
  const double half = kMaskPixels / 2.0;
  const double qx = std::abs(x - half) - (half - kCorner);
  const double qy = std::abs(y - half) - (half - kCorner);
  const double outside =
      std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - kCorner;
  const double t = std::clamp((-outside - kInset) / kRamp, 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

}  // namespace tarvok::tools::fade
