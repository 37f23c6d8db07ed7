#pragma once
// How a text object looks: its words, font, size, wrapping, alignment and colour.
#include <string>

#include "engine/core/Geometry.h"

namespace tarvok::engine {

enum class TextAlign { Left, Center, Right };

struct TextStyle {
  std::string text;
  std::string font;      // a font's name (its file stem); unknown names use the default font
  double size = 24;      // content units
  double wrapWidth = 0;  // 0: one line as long as the text
  TextAlign align = TextAlign::Center;  // as seen on screen, whatever the writing direction
  // From one line's baseline to the next, in font sizes. The Arabic fonts' own line height
  // (ascent and descent made for every stacked mark) is about twice the size; 0 keeps it.
  double lineHeight = 1.5;
  Color color{1, 1, 1, 1};
  bool operator==(const TextStyle&) const = default;
};

}  // namespace tarvok::engine
