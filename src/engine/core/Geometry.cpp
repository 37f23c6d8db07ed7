/*
 * Parses hex colours into channels from 0 to 1.
 */
#include "engine/core/Geometry.h"

namespace tarvok::engine {

std::optional<Color> Color::fromHex(std::string_view hex) {
  if (!hex.empty() && hex[0] == '#') hex.remove_prefix(1);
  if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
  auto nibble = [](char ch) -> int {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
  };
  // Alpha keeps its 1 when only six digits are given: "#ff8000" becomes 1, 128/255 (about 0.502),
  // 0 and 1.
  double ch[4] = {1, 1, 1, 1};
  for (size_t i = 0; i < hex.size() / 2; ++i) {
    int hi = nibble(hex[2 * i]), lo = nibble(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    ch[i] = (hi * 16 + lo) / 255.0;
  }
  return Color{ch[0], ch[1], ch[2], ch[3]};
}

}  // namespace tarvok::engine
