#pragma once
// A dialog or panel keeps at least kScreenMargin from both edges of the screen: one wider than
// that is scaled down to fit, on every screen the game runs on.

namespace tarvok::game {

constexpr double kScreenMargin = 20;

// The scale that makes something `width` wide fit a screen `screenWidth` wide with the margin
// on both sides; 1 when it fits as it is.
inline double fitToScreen(double width, double screenWidth) {
  const double room = screenWidth - 2 * kScreenMargin;
  if (width <= room || width <= 0 || room <= 0) return 1;
  return room / width;
}

}  // namespace tarvok::game
