// A translucent colour laid over kept pixels (a backdrop fading over the scene) in each
// instruction set: every level gives Pixman's OVER of that colour, to the bit, at every length
// and offset.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "engine/render/VeilRow.h"

using namespace tarvok::engine;

namespace {

// One channel of src OVER kept, as Pixman rounds it: src + kept * (255 - alpha) / 255.
uint32_t overReference(uint32_t src, uint32_t kept) {
  const uint32_t inv = 255 - (src >> 24);
  uint32_t out = 0;
  for (int sh = 0; sh < 32; sh += 8) {
    const uint32_t t = ((kept >> sh) & 0xff) * inv + 0x80;
    const uint32_t c = ((src >> sh) & 0xff) + ((t + (t >> 8)) >> 8);
    out |= (c > 255 ? 255 : c) << sh;
  }
  return out;
}

}  // namespace

TEST(VeilRow, EveryLevelLaysTheColourOverTheKeptPixelsAsPixmansOver) {
  std::mt19937 rng(11);
  std::vector<uint32_t> kept(203);
  for (uint32_t& k : kept) {
    const uint32_t a = rng() % 256;
    k = (a << 24) | ((rng() % (a + 1)) << 16) | ((rng() % (a + 1)) << 8) | (rng() % (a + 1));
  }
  kept[5] = 0;
  kept[6] = 0xffffffffu;
  // Premultiplied colours: clear, the dialog's dim, half, nearly opaque, opaque.
  const uint32_t veils[] = {0x00000000u, 0x99000000u, 0x80402010u, 0xfe7f3f1fu, 0xff102030u};
  struct Span {
    int from, n;
  } spans[] = {{0, 203}, {1, 7}, {3, 8}, {2, 17}, {0, 1}, {9, 0}};
  for (const SimdLevel level : {SimdLevel::Sse2, SimdLevel::Avx2}) {
    for (const uint32_t src : veils) {
      for (const Span& sp : spans) {
        SCOPED_TRACE(testing::Message()
                     << "level " << static_cast<int>(level) << " veil " << std::hex << src
                     << std::dec << " at " << sp.from << " for " << sp.n);
        std::vector<uint32_t> dst(kept.size(), 0x12345678u);
        blendVeilRow(dst.data() + sp.from, kept.data() + sp.from, sp.n, src, level);
        for (int i = 0; i < static_cast<int>(dst.size()); ++i) {
          const bool inside = i >= sp.from && i < sp.from + sp.n;
          ASSERT_EQ(dst[i], inside ? overReference(src, kept[i]) : 0x12345678u) << "pixel " << i;
        }
      }
    }
  }
}

// Every channel value under every veil alpha (the division by 255 done by a multiply in the
// wide loops): each level equals Pixman's rounding for all of them.
TEST(VeilRow, EveryLevelRoundsEveryChannelUnderEveryAlphaAsPixmansOver) {
  std::vector<uint32_t> kept(256);
  for (uint32_t v = 0; v < 256; ++v) kept[v] = 0xff000000u | (v << 16) | ((255 - v) << 8) | v;
  for (const SimdLevel level : {SimdLevel::Sse2, SimdLevel::Avx2}) {
    for (uint32_t a = 0; a < 256; ++a) {
      // The darkest colour of that alpha and the brightest (premultiplied: channels up to it).
      for (const uint32_t src : {a << 24, (a << 24) | (a << 16) | (a / 2 << 8) | (a / 3)}) {
        std::vector<uint32_t> dst(kept.size(), 0);
        blendVeilRow(dst.data(), kept.data(), static_cast<int>(kept.size()), src, level);
        for (size_t i = 0; i < kept.size(); ++i)
          ASSERT_EQ(dst[i], overReference(src, kept[i]))
              << "level " << static_cast<int>(level) << " veil " << std::hex << src << " pixel "
              << std::dec << i;
      }
    }
  }
}
