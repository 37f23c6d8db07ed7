#pragma once
// Arabic counting in the game's texts: a count whose last two digits are 3 to 10 takes the
// plural noun, every other count the singular form ("3 مراحل", "11 مرحلة", "103 مراحل").
#include <cstdint>

namespace tarvok::game {

inline bool takesPluralNoun(int64_t n) {
  const int64_t r = ((n % 100) + 100) % 100;
  return r >= 3 && r <= 10;
}

}  // namespace tarvok::game
