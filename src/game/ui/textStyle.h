#pragma once
// The game's usual text: white, in the given font and size.
#include <string>

#include "engine/display/TextStyle.h"

namespace tarvok::game {

inline engine::TextStyle textStyle(const std::string& text, const std::string& font, double size) {
  engine::TextStyle s;
  s.text = text;
  s.font = font;
  s.size = size;
  s.color = {1, 1, 1, 1};
  return s;
}

}  // namespace tarvok::game
