#pragma once
// The game's palette and the conversions between "#rrggbb" texts and drawing colours. Every
// screen picks its colours here, so one change recolours the whole game.
#include <string>
#include <string_view>

#include "engine/core/Geometry.h"

namespace tarvok::game {

class Colors {
 public:
  static constexpr const char* hintTextColor = "#ff0000";
  static constexpr const char* cellTextDefault = "#000000";
  static constexpr const char* hintCounter = "#a30c50";
  static constexpr const char* green = "#4CAF50";
  static constexpr const char* darkBlue = "#131836";
  static constexpr const char* mainMenuBackgroundColor = "#F7B600";
  static constexpr const char* darkTextColor = "#282828";
  static constexpr const char* finishedLevelColor = "#99CC00";
  static constexpr const char* loserColor = "#CB0000";
  static constexpr const char* winnerColor = "#39ac6b";
  static constexpr const char* bgColor = "#1ABCBD";
  static constexpr const char* textColor = "#484848";

  static engine::Color header() { return {0.2, 0.71, 0.898, 1}; }
  static engine::Color mainButtons() { return {0.2, 0.71, 0.898, 1}; }
  static engine::Color mainButtonsPressed() { return {0, 0.6, 0.8, 1}; }
  static engine::Color headerTextColor() { return toRGB("#FFFFFF"); }

  // "#rrggbb" (either case) as fractions of 255 with the given opacity. Anything but seven
  // characters of that form is a caller's mistake: it is logged and drawn black.
  static engine::Color toRGB(std::string_view hex, double alpha = 1);
  // "#" and two lower-case hex digits per channel, each fraction times 255 cut to a whole
  // number (fractions outside 0..1 are held to it).
  static std::string fromRGB(double r, double g, double b);
};

}  // namespace tarvok::game
