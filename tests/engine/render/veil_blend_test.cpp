// The backdrop's veil laid over kept pixels in each instruction set: every loop gives the
// pixels OVER gives them, rounded as Pixman rounds, whatever the row's length and alignment.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/render/VeilBlend.h"

using namespace tarvok::engine;

namespace {

// src OVER kept, channel by channel, from the definition.
uint32_t overOf(uint32_t src, uint32_t kept) {
  const uint32_t inv = 255 - (src >> 24);
  uint32_t out = 0;
  for (int sh = 0; sh < 32; sh += 8) {
    const double under = ((kept >> sh) & 0xffu) * inv / 255.0;
    const long c = std::min<long>(255, ((src >> sh) & 0xffu) + std::lround(under));
    out |= static_cast<uint32_t>(c) << sh;
  }
  return out;
}

// Kept pixels of every kind: clear, opaque, translucent and the extremes.
std::vector<uint32_t> keptRow(int n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint32_t> row(static_cast<size_t>(n));
  for (uint32_t& q : row) {
    switch (rng() % 4) {
      case 0:
        q = 0;
        break;
      case 1:
        q = 0xff000000u | (rng() & 0xffffffu);
        break;
      case 2:
        q = 0xffffffffu;
        break;
      default: {
        const uint32_t a = rng() % 256;
        q = (a << 24) | ((rng() % (a + 1)) << 16) | ((rng() % (a + 1)) << 8) | (rng() % (a + 1));
      }
    }
  }
  return row;
}

TEST(VeilBlend, EveryLevelLaysTheVeilAsOverDoesForAnyRow) {
  struct Case {
    const char* what;
    uint32_t src;  // premultiplied
  };
  const Case cases[] = {
      {"clear veil", 0x00000000u}, {"black at half", 0x80000000u},
      {"dark dim", 0xb3101010u},   {"coloured, translucent", 0x66402010u},
      {"opaque", 0xff336699u},     {"nearly clear white", 0x01010101u},
  };
  // Lengths around the four- and eight-pixel steps, and a screen's row; starts off alignment.
  const int lengths[] = {0, 1, 3, 4, 7, 8, 9, 15, 16, 17, 31, 801};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int n : lengths) {
      SCOPED_TRACE(n);
      for (int offset : {0, 1, 3}) {
        const std::vector<uint32_t> kept =
            keptRow(n + offset, static_cast<uint32_t>(n * 31 + offset));
        for (SimdLevel level : {SimdLevel::Sse2, SimdLevel::Avx2}) {
          std::vector<uint32_t> dst(kept.size() + 2, 0x12345678u);
          blendVeil(dst.data() + offset, kept.data() + offset, n, c.src, level);
          for (int i = 0; i < n; ++i)
            ASSERT_EQ(dst[static_cast<size_t>(i + offset)],
                      overOf(c.src, kept[static_cast<size_t>(i + offset)]))
                << "pixel " << i << (level == SimdLevel::Avx2 ? " (wide)" : " (narrow)");
          // Nothing beyond the row is touched.
          for (int i = 0; i < offset; ++i) EXPECT_EQ(dst[static_cast<size_t>(i)], 0x12345678u);
          EXPECT_EQ(dst[static_cast<size_t>(n + offset)], 0x12345678u);
        }
      }
    }
  }
}

}  // namespace
