// The nearest-pixel copy's inner loop (a kept layer shown rescaled while a pinch moves) in each
// instruction set: every pixel is its column's pixel of the layer row, at every scale a pinch
// shows (a layer shown up to twice its size and down to half), at the row's end and beyond the
// spans the wide loop reads in one or two loads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/render/NearestRow.h"

using namespace tarvok::engine;

namespace {

TEST(NearestRow, EveryLevelCopiesEachPixelFromItsColumn) {
  constexpr int kRowWidth = 517;  // not a multiple of eight
  std::vector<uint32_t> row(kRowWidth);
  for (int x = 0; x < kRowWidth; ++x) row[x] = 0x01000193u * static_cast<uint32_t>(x + 1);
  struct Case {
    const char* what;
    double step, start;  // column of pixel i: floor(start + step * (i + 0.5))
    int n;
  } cases[] = {
      {"shown twice its size", 0.5, 3, 400},
      {"a little larger", 0.93, 0, 500},
      {"at its size, odd length", 1, 7, 203},
      {"a little smaller", 1.11, 0, 460},
      {"down to half its size, to the row's last pixel", 2, 4, 256},
      {"smaller still: gathered", 3.7, 0, 139},
      {"ending at the row's last pixel", 1.3, 120, 304},
      {"a short run", 1.5, 500, 7},
      {"one pixel", 1, 516, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<int32_t> cols(static_cast<size_t>(c.n));
    for (int i = 0; i < c.n; ++i)
      cols[i] = std::min(kRowWidth - 1, static_cast<int>(std::floor(c.start + c.step * (i + 0.5))));
    for (SimdLevel level : {SimdLevel::Sse2, SimdLevel::Avx2}) {
      SCOPED_TRACE(level == SimdLevel::Avx2 ? "avx2" : "sse2");
      // One pixel either side stays as it was.
      std::vector<uint32_t> out(static_cast<size_t>(c.n) + 2, 0xdeadbeefu);
      copyNearestRun(out.data() + 1, row.data(), kRowWidth, cols.data(), c.n, level);
      EXPECT_EQ(out.front(), 0xdeadbeefu);
      EXPECT_EQ(out.back(), 0xdeadbeefu);
      int wrong = 0;
      for (int i = 0; i < c.n; ++i) wrong += out[i + 1] != row[cols[i]];
      EXPECT_EQ(wrong, 0);
    }
  }
}

}  // namespace
