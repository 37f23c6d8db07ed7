#pragma once
// The game's usual text: white (or the colour given), in the given font and size.
#include <string>

#include "engine/display/TextStyle.h"

namespace tarvok::game {

inline engine::TextStyle textStyle(const std::string& text, const std::string& font, double size,
                                   engine::Color color = {1, 1, 1, 1}) {
  engine::TextStyle s;
  s.text = text;
  s.font = font;
  s.size = size;
  s.color = color;
  return s;
}

}  // namespace tarvok::game
