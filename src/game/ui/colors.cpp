/*
 * Converts colours between hex text and fractions of 1, going through whole bytes 0 to 255 in both
 * directions.
 */
#include "game/ui/colors.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"

namespace tarvok::game {

namespace {

int hexDigit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  // Marks a character that is no hex digit; real digits are 0 to 15, so the caller tests for a
  // negative.
  return -1;
}

int channelByte(double fraction) {
  // Cut, not rounded; the tiny nudge keeps a channel read from "#1a..." (26/255) at 26 rather
  // than 25.999... when it is written back.
  return static_cast<int>(std::clamp(fraction, 0.0, 1.0) * 255 + 1e-9);
}

}  // namespace

engine::Color Colors::toRGB(std::string_view hex, double alpha) {
  bool ok = hex.size() == 7 && hex[0] == '#';
  int v[6] = {};
  // The length is checked first, so the index stays within the text, and the loop ends at the
  // first bad digit. "#1ABCBD" gives 26, 188 and 189.
  for (size_t i = 0; ok && i < 6; ++i) {
    v[i] = hexDigit(hex[i + 1]);
    ok = v[i] >= 0;
  }
  if (!ok) {
    engine::logLine("colors", "The hex value must be passed in the form of #XXXXXX (got \"" +
                                  std::string(hex) + "\")");
    return {0, 0, 0, alpha};
  }
  return {(v[0] * 16 + v[1]) / 255.0, (v[2] * 16 + v[3]) / 255.0, (v[4] * 16 + v[5]) / 255.0,
          alpha};
}

std::string Colors::fromRGB(double r, double g, double b) {
  // Exactly "#", six digits and the closing zero; channelByte keeps each channel to two digits.
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", channelByte(r), channelByte(g), channelByte(b));
  return buf;
}

}  // namespace tarvok::game
