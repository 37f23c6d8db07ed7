// The turned picture's inner loop (the solved dialog's glow) in each instruction set: the wide
// loop gives the narrow one's pixels bit for bit, and both are a bilinear sample blended over
// what is there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/render/TurnedRun.h"

using namespace tarvok::engine;

namespace {

constexpr int kW = 93, kH = 71;  // the picture
constexpr int kRow = 300;        // the target row

// A premultiplied picture of rays: clear wedges between coloured ones, some pixels translucent, an
// odd stride (in pixels) so rows do not line up with vectors.
std::vector<uint32_t> rays(int stridePx) {
  std::vector<uint32_t> px(static_cast<size_t>(stridePx) * kH, 0xdeadbeefu);
  std::mt19937 rng(7);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const double a = std::atan2(y - kH / 2.0, x - kW / 2.0);
      // Six rays within a disc: clear gaps and corners, as a glow's.
      const bool ray = std::fmod(a + 4 * M_PI, M_PI / 3) < M_PI / 6 &&
                       std::hypot(x - kW / 2.0, y - kH / 2.0) < kH / 2.0 - 2;
      uint32_t p = 0;
      if (ray) {
        const uint32_t al = 40 + rng() % 216;
        const uint32_t r = rng() % (al + 1), g = rng() % (al + 1), b = rng() % (al + 1);
        p = (al << 24) | (r << 16) | (g << 8) | b;
      }
      px[static_cast<size_t>(y) * stridePx + x] = p;
    }
  return px;
}

// What is under the glow: opaque, translucent and clear pixels.
std::vector<uint32_t> backdrop(uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint32_t> line(kRow);
  for (uint32_t& q : line) {
    switch (rng() % 3) {
      case 0:
        q = 0;
        break;
      case 1:
        q = 0xff000000u | (rng() & 0xffffffu);
        break;
      default: {
        const uint32_t a = rng() % 256;
        q = (a << 24) | ((rng() % (a + 1)) << 16) | ((rng() % (a + 1)) << 8) | (rng() % (a + 1));
      }
    }
  }
  return line;
}

}  // namespace

// A block is clear only when the taps of every sample inside it are: its own pixels, the
// column to its right and the row below it.
TEST(TurnedRun, ABlockIsClearWhenEverythingItsSamplesReadIsClear) {
  constexpr int w = 24, h = 17;  // blocks 3 x 3, the last ones cut short
  struct Lit {
    std::string name;
    int x, y;
    std::vector<uint8_t> want;
  };
  const Lit cases[] = {
      {"nothing lit", -1, -1, {1, 1, 1, 1, 1, 1, 1, 1, 1}},
      {"inside the middle block", 12, 12, {1, 1, 1, 1, 0, 1, 1, 1, 1}},
      {"the column right of the first block", 8, 3, {0, 0, 1, 1, 1, 1, 1, 1, 1}},
      {"the row below the first block", 3, 8, {0, 1, 1, 0, 1, 1, 1, 1, 1}},
      {"the corner below and right of the first block", 8, 8, {0, 0, 1, 0, 0, 1, 1, 1, 1}},
      {"the last pixel, also the row below the block above",
       w - 1,
       h - 1,
       {1, 1, 1, 1, 1, 0, 1, 1, 0}},
  };
  for (const Lit& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint32_t> px(static_cast<size_t>(w) * h, 0);
    if (c.x >= 0) px[static_cast<size_t>(c.y) * w + c.x] = 0x01000000u;
    int blocksWide = 0;
    EXPECT_EQ(
        clearBlocks(reinterpret_cast<const unsigned char*>(px.data()), w * 4, w, h, blocksWide),
        c.want);
    EXPECT_EQ(blocksWide, 3);
  }
}

// A clear block's distance to the nearest one that is not, along the larger axis: every block
// nearer than that is clear, beyond the picture counting as clear.
TEST(TurnedRun, AClearBlocksDistanceReachesTheNearestBlockWithSomethingInIt) {
  constexpr int wide = 7;
  struct Map {
    std::string name;
    std::vector<uint8_t> clear, want;
  };
  const Map cases[] = {
      {"one lit block in the middle",
       {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0,
        1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
       {3, 2, 2, 2, 2, 2, 3, 3, 2, 1, 1, 1, 2, 3, 3, 2, 1, 0,
        1, 2, 3, 3, 2, 1, 1, 1, 2, 3, 3, 2, 2, 2, 2, 2, 3}},
      {"a lit column on the left edge",
       {0, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1},
       {0, 1, 2, 3, 4, 5, 6, 0, 1, 2, 3, 4, 5, 6}},
      {"all lit", std::vector<uint8_t>(14, 0), std::vector<uint8_t>(14, 0)},
      {"all clear: as far as it counts", std::vector<uint8_t>(14, 1),
       std::vector<uint8_t>(14, 255)},
  };
  for (const Map& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(clearDistances(c.clear, wide), c.want);
  }
}

namespace {

struct Case {
  std::string name;
  double angle, scale;  // of the picture on the target
  double alpha;
  bool masked;
  // The mask's coverage: scattered (clear, whole and partial pixels mixed), or a window whole
  // in its middle with soft ends, as the solved dialog's glow turns in.
  bool window = false;
};

}  // namespace

TEST(TurnedRun, TheWideLoopGivesTheNarrowLoopsPixelsAndBothSampleBilinearly) {
  const bool wide = turnedRunLevel() == SimdLevel::Avx2;
  const int stridePx = kW + 3;
  const std::vector<uint32_t> pic = rays(stridePx);
  const auto* bytes = reinterpret_cast<const unsigned char*>(pic.data());
  ASSERT_TRUE(turnedRunFitsWide(kW, kH, stridePx * 4));
  int blocksWide = 0;
  const std::vector<uint8_t> blocks = clearBlocks(bytes, stridePx * 4, kW, kH, blocksWide);
  ASSERT_EQ(blocksWide, (kW + kClearBlock - 1) / kClearBlock);
  ASSERT_GT(std::count(blocks.begin(), blocks.end(), 1), 4) << "the gaps between the rays";
  ASSERT_GT(std::count(blocks.begin(), blocks.end(), 0), 4) << "the rays";
  const std::vector<uint8_t> distances = clearDistances(blocks, blocksWide);
  ASSERT_GE(*std::max_element(distances.begin(), distances.end()), 2) << "room to skip";
  EXPECT_FALSE(turnedRunFitsWide(40000, 10, 160000));
  EXPECT_FALSE(turnedRunFitsWide(1000, 30000, 1 << 20));
  const Case cases[] = {
      {"turned a little, opaque", -7, 1.0, 1.0, false},
      {"turned on, enlarged, through a mask", -41.3, 1.7, 1.0, true},
      {"half turned, shrunk, fading", 181, 0.6, 0.45, true},
      {"a right angle", 90, 1.0, 1.0, true},
      {"nearly clear", 33, 2.4, 0.02, true},
      {"shrunk to a third: eight samples span blocks", 12, 0.3, 1.0, true},
      {"through a window, whole in its middle", 23, 1.0, 1.0, true, true},
      {"through a window, fading", -64, 1.1, 0.7, true, true},
  };
  std::mt19937 rng(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double rad = c.angle * M_PI / 180;
    // Device -> picture: the inverse of turning and scaling about the picture's centre.
    const double ixx = std::cos(rad) / c.scale, ixy = std::sin(rad) / c.scale;
    const double iyx = -std::sin(rad) / c.scale, iyy = std::cos(rad) / c.scale;
    std::vector<uint32_t> coverage(kRow);
    for (int x = 0; x < kRow; ++x) {
      const uint32_t r = rng() % 4;
      const int edge = std::min(x, kRow - 1 - x);
      const uint32_t cv = c.window ? static_cast<uint32_t>(std::min(255, edge * 13))
                          : r == 0 ? 0u
                          : r == 1 ? 255u
                                   : rng() % 256;
      coverage[x] = cv * 0x01010101u;
    }
    const auto a8 = static_cast<uint32_t>(std::lround(c.alpha * 256));
    for (int y = 0; y < 60; ++y) {
      // Sample points along this row, then the run where all four taps lie inside.
      const double dy = y - 30 + 0.5;
      auto at = [&](int x, bool vAxis) {
        const double dx = x - kRow / 2 + 0.5;
        return vAxis ? iyx * dx + iyy * dy + kH / 2.0 - 0.5 : ixx * dx + ixy * dy + kW / 2.0 - 0.5;
      };
      const int64_t u0 = std::llround(at(0, false) * 65536), v0 = std::llround(at(0, true) * 65536);
      const int64_t du = std::llround(ixx * 65536), dv = std::llround(iyx * 65536);
      int from = -1, to = -1;
      for (int x = 0; x < kRow; ++x) {
        const int64_t u = u0 + du * x, v = v0 + dv * x;
        const bool in = u >= 0 && v >= 0 && u < int64_t{kW - 1} << 16 && v < int64_t{kH - 1} << 16;
        if (in && from < 0) from = x;
        if (in) to = x + 1;
        if (!in && from >= 0 && to > 0) break;
      }
      if (from < 0) continue;
      const std::vector<uint32_t> under = backdrop(static_cast<uint32_t>(y * 31 + c.angle));
      std::vector<uint32_t> narrow = under, wider = under;
      TurnedRun run{.pixels = bytes,
                    .stride = stridePx * 4,
                    .line = narrow.data(),
                    .coverage = c.masked ? coverage.data() : nullptr,
                    .from = from,
                    .to = to,
                    .u = u0 + du * from,
                    .v = v0 + dv * from,
                    .du = du,
                    .dv = dv,
                    .alpha = a8};
      blendTurnedRun(run, SimdLevel::Sse2);
      run.line = wider.data();
      blendTurnedRun(run, SimdLevel::Avx2);
      // Skipping the clear blocks changes nothing, in either loop.
      std::vector<uint32_t> skippedNarrow = under, skippedWide = under;
      run.clear = blocks.data();
      run.blocksWide = blocksWide;
      run.line = skippedNarrow.data();
      blendTurnedRun(run, SimdLevel::Sse2);
      run.line = skippedWide.data();
      blendTurnedRun(run, SimdLevel::Avx2);
      // Nor does skipping as far as the clear blocks' distances say.
      std::vector<uint32_t> farNarrow = under, farWide = under;
      run.clear = distances.data();
      run.line = farNarrow.data();
      blendTurnedRun(run, SimdLevel::Sse2);
      run.line = farWide.data();
      blendTurnedRun(run, SimdLevel::Avx2);
      for (int x = 0; x < kRow; ++x) {
        ASSERT_EQ(narrow[x], wider[x]) << "x " << x << " y " << y << (wide ? "" : " (no AVX2)");
        ASSERT_EQ(narrow[x], skippedNarrow[x]) << "x " << x << " y " << y;
        ASSERT_EQ(narrow[x], skippedWide[x]) << "x " << x << " y " << y;
        ASSERT_EQ(narrow[x], farNarrow[x]) << "x " << x << " y " << y;
        ASSERT_EQ(narrow[x], farWide[x]) << "x " << x << " y " << y;
        if (x < from || x >= to) {
          ASSERT_EQ(narrow[x], under[x]) << "outside the run, x " << x;
          continue;
        }
        // The same pixel in floating point: a bilinear sample, weighted, OVER what is under.
        const double u = (u0 + du * x) / 65536.0, v = (v0 + dv * x) / 65536.0;
        const int x0 = static_cast<int>(u), y0 = static_cast<int>(v);
        const double fx = u - x0, fy = v - y0;
        const double k = c.alpha * (c.masked ? (coverage[x] & 0xff) / 255.0 : 1.0);
        auto tap = [&](int px, int py, int shift) {
          return double(pic[static_cast<size_t>(py) * stridePx + px] >> shift & 0xff);
        };
        const double sa =
            k * ((1 - fy) * ((1 - fx) * tap(x0, y0, 24) + fx * tap(x0 + 1, y0, 24)) +
                 fy * ((1 - fx) * tap(x0, y0 + 1, 24) + fx * tap(x0 + 1, y0 + 1, 24)));
        for (int shift = 0; shift < 32; shift += 8) {
          const double s =
              k * ((1 - fy) * ((1 - fx) * tap(x0, y0, shift) + fx * tap(x0 + 1, y0, shift)) +
                   fy * ((1 - fx) * tap(x0, y0 + 1, shift) + fx * tap(x0 + 1, y0 + 1, shift)));
          const double want = s + double(under[x] >> shift & 0xff) * (1 - sa / 255);
          ASSERT_NEAR(double(narrow[x] >> shift & 0xff), want, 3)
              << "x " << x << " y " << y << " channel " << shift / 8;
        }
      }
    }
  }
}

// The rows of a tile blended together give what blending each alone gives, in either loop,
// rows whose run is empty or shorter than a step included.
TEST(TurnedRun, ATilesRunsTogetherGiveEachRunsPixels) {
  const int stridePx = kW + 1;
  const std::vector<uint32_t> pic = rays(stridePx);
  const auto* bytes = reinterpret_cast<const unsigned char*>(pic.data());
  int blocksWide = 0;
  const std::vector<uint8_t> blocks = clearBlocks(bytes, stridePx * 4, kW, kH, blocksWide);
  const std::vector<uint8_t> distances = clearDistances(blocks, blocksWide);
  constexpr int kRows = 24;
  const double rad = 17 * M_PI / 180;
  const int64_t du = std::llround(std::cos(rad) * 0.8 * 65536);
  const int64_t dv = std::llround(-std::sin(rad) * 0.8 * 65536);
  std::vector<uint32_t> coverage(kRow);
  for (int x = 0; x < kRow; ++x) coverage[x] = static_cast<uint32_t>(std::min(255, x * 9));
  for (const SimdLevel level : {SimdLevel::Sse2, SimdLevel::Avx2}) {
    for (const uint32_t alpha : {256u, 180u}) {
      SCOPED_TRACE(level == SimdLevel::Avx2 ? "wide" : "narrow");
      std::vector<uint32_t> one, together;
      for (int y = 0; y < kRows; ++y) {
        const std::vector<uint32_t> under = backdrop(static_cast<uint32_t>(y + 100));
        one.insert(one.end(), under.begin(), under.end());
      }
      together = one;
      const std::vector<uint32_t> start = one;
      std::vector<TurnedRun> runs;
      for (int y = 0; y < kRows; ++y) {
        // Sample points well inside the picture for every length used.
        const int length = y % 5 == 0 ? 0 : y % 5 == 1 ? 5 : 8 + 7 * y;
        runs.push_back({.pixels = bytes,
                        .stride = stridePx * 4,
                        .line = one.data() + static_cast<size_t>(y) * kRow,
                        .coverage = coverage.data(),
                        .from = 3 + y,
                        .to = 3 + y + std::min(length, 60),
                        .u = (int64_t{10} << 16) + 777 * y,
                        .v = (int64_t{40} << 16) + 5000 * y,
                        .du = du,
                        .dv = dv,
                        .alpha = alpha,
                        .clear = distances.data(),
                        .blocksWide = blocksWide});
      }
      for (const TurnedRun& run : runs) blendTurnedRun(run, level);
      for (int y = 0; y < kRows; ++y)
        runs[y].line = together.data() + static_cast<size_t>(y) * kRow;
      blendTurnedRuns(runs.data(), kRows, level);
      ASSERT_EQ(one, together);
      ASSERT_NE(one, start) << "something drawn";
    }
  }
}
