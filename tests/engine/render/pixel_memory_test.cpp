// The renderer's large pixel buffers: mapped on their own from a large-page boundary (where the
// system is Linux) from a megabyte on (fresh, so reading zero), from the heap below; either way
// they keep what is written as they grow, shrink and move, and every pixel can be written.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <utility>

#include "engine/render/PixelMemory.h"

using namespace tarvok::engine;

namespace {

uint32_t pattern(size_t i) {
  return 0x9E3779B1u * static_cast<uint32_t>(i + 1);
}

TEST(PixelMemory, BuffersOfEverySizeStartClearAndHoldWhatIsWritten) {
  const size_t large = kLargePixelBuffer / sizeof(uint32_t);
  struct Case {
    const char* what;
    size_t pixels;
    bool ownMapping;  // on Linux
  } cases[] = {
      {"one pixel", 1, false},
      {"a pin's size", 60 * 70, false},
      {"just under the large size", large - 1, false},
      {"the large size exactly", large, true},
      {"a screen (800 x 1422)", 800 * 1422, true},
      {"a layer zoomed in, not a whole number of pages", 1600 * 1633 + 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PixelBuffer b(c.pixels);
    ASSERT_EQ(b.size(), c.pixels);
    size_t nonZero = 0;
    for (uint32_t v : b) nonZero += v != 0;
    EXPECT_EQ(nonZero, 0u);
#if defined(__linux__)
    if (c.ownMapping) {
      // Left as they are, fresh pages read zero too (a surface over them needs no clearing).
      DrawnPixels d(c.pixels);
      nonZero = 0;
      for (uint32_t v : d) nonZero += v != 0;
      EXPECT_EQ(nonZero, 0u);
    }
#endif
#if defined(__linux__)
    EXPECT_EQ(mappedAtLargePage(b.data(), b.capacity() * sizeof(uint32_t)), c.ownMapping);
    if (c.ownMapping) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(b.data()) % 64, 0u) << "aligned for the widest loads";
    }
#endif
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b.data()) % alignof(std::max_align_t), 0u);
    for (size_t i = 0; i < b.size(); ++i) b[i] = pattern(i);
    size_t wrong = 0;
    for (size_t i = 0; i < b.size(); ++i) wrong += b[i] != pattern(i);
    EXPECT_EQ(wrong, 0u);
  }
}

TEST(PixelMemory, GrowingShrinkingAndMovingKeepThePixels) {
  const size_t small = 1000, screen = 800 * 1422;
  PixelBuffer b(small);
  for (size_t i = 0; i < small; ++i) b[i] = pattern(i);
  // From the heap onto a mapping of its own: the pixels written come along, the rest is clear.
  b.resize(screen);
  size_t wrong = 0;
  for (size_t i = 0; i < screen; ++i) wrong += b[i] != (i < small ? pattern(i) : 0u);
  EXPECT_EQ(wrong, 0u);
  for (size_t i = 0; i < screen; ++i) b[i] = pattern(i);
  // Moved to another owner (a layer taking over the pixels of the copy it replaces): the same
  // memory, nothing copied.
  const uint32_t* at = b.data();
  PixelBuffer taken = std::move(b);
  EXPECT_EQ(taken.data(), at);
  // Back down to the heap.
  taken.resize(small);
  taken.shrink_to_fit();
  wrong = 0;
  for (size_t i = 0; i < small; ++i) wrong += taken[i] != pattern(i);
  EXPECT_EQ(wrong, 0u);
  // Not cleared as it grows: what was written stays, and what is written next reads back.
  DrawnPixels drawn(small);
  for (size_t i = 0; i < small; ++i) drawn[i] = pattern(i);
  drawn.resize(screen);
  for (size_t i = small; i < screen; ++i) drawn[i] = pattern(i);
  wrong = 0;
  for (size_t i = 0; i < screen; ++i) wrong += drawn[i] != pattern(i);
  EXPECT_EQ(wrong, 0u);
  // Let go and taken anew, many times (each mapping returned whole, none left behind).
  for (int round = 0; round < 50; ++round) {
    PixelBuffer fresh(screen + static_cast<size_t>(round) * 4099);
    fresh.back() = 7;
    fresh.front() = 7;
    EXPECT_EQ(fresh[fresh.size() / 2], 0u);
  }
}

}  // namespace
