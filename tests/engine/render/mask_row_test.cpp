// The loops that resample a mask along its axes, in each instruction set: every level gives
// the values of the plain float arithmetic, to the bit, for masks shown larger, near their own
// size, smaller and mirrored, at every length.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "engine/render/MaskRow.h"

using namespace tarvok::engine;

namespace {

uint32_t bitsOf(float v) {
  uint32_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

constexpr SimdLevel kLevels[] = {SimdLevel::Sse2, SimdLevel::Avx2};

}  // namespace

TEST(MaskRow, EveryLevelReadsTheAlphasAsFloats) {
  std::mt19937 rng(5);
  std::vector<uint32_t> src(37);
  for (uint32_t& p : src) p = static_cast<uint32_t>(rng());
  src[0] = 0;
  src[1] = 0xffffffffu;
  for (const SimdLevel level : kLevels)
    for (const int n : {0, 1, 7, 8, 9, 16, 37}) {
      SCOPED_TRACE(testing::Message() << "level " << static_cast<int>(level) << " n " << n);
      std::vector<float> dst(src.size(), -1.f);
      maskRowAlphas(src.data(), dst.data(), n, level);
      for (int i = 0; i < static_cast<int>(src.size()); ++i)
        ASSERT_EQ(bitsOf(dst[i]), bitsOf(i < n ? float(src[i] >> 24) : -1.f)) << "at " << i;
    }
}

TEST(MaskRow, EveryLevelInterpolatesAMaskRowAcrossTheColumnsAsThePlainArithmetic) {
  // A mask row of 60 columns with clear margins, as the resampler reads it.
  constexpr int kMask = 60, kPad = 3;
  std::mt19937 rng(7);
  std::vector<float> m(kMask + 2 * kPad + 8, 0.f);
  for (int i = 0; i < kMask; ++i) m[static_cast<size_t>(i + kPad)] = float(rng() % 256);
  // Screen columns mapped onto the mask as u = step * x + start (the mask's columns clamped
  // to [-2, kMask + 1] as the resampler clamps them).
  struct Case {
    double step, start;
    int n;
  } cases[] = {
      {1, 0.37, 57},     // its own size, between pixels (a window shaking)
      {1, -2.6, 70},     // beyond both edges
      {0.77, 4.1, 75},   // shown larger: eight columns within eight of the first
      {0.13, 10.5, 41},  // shown much larger: many columns on one mask column
      {1.6, 1.25, 39},   // shown smaller: gathered
      {3.9, -1, 19},     // much smaller, past the end
      {-0.9, 58.2, 66},  // mirrored
      {1.05, 20.3, 5},   // shorter than a step
      {0.95, 2.7, 8},    // one step exactly
      {1.2, 0.1, 13},    // a step and a tail
  };
  for (const SimdLevel level : kLevels)
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "level " << static_cast<int>(level) << " step " << c.step
                                      << " from " << c.start << " n " << c.n);
      std::vector<int> col(static_cast<size_t>(c.n));
      std::vector<float> w(static_cast<size_t>(c.n));
      for (int x = 0; x < c.n; ++x) {
        const double u = std::clamp(c.step * (x + 0.5) + c.start - 0.5, -2.0, double(kMask) + 1);
        col[static_cast<size_t>(x)] = static_cast<int>(std::floor(u)) + kPad;
        w[static_cast<size_t>(x)] = static_cast<float>(u - std::floor(u));
      }
      std::vector<float> out(static_cast<size_t>(c.n) + 3, -1.f);
      maskRowAcross(m.data(), col.data(), w.data(), out.data(), c.n, level);
      for (int x = 0; x < c.n; ++x) {
        const size_t i = static_cast<size_t>(x);
        const float f = w[i];
        const float want =
            m[static_cast<size_t>(col[i])] * (1 - f) + m[static_cast<size_t>(col[i]) + 1] * f;
        ASSERT_EQ(bitsOf(out[i]), bitsOf(want)) << "column " << x;
      }
      for (size_t i = static_cast<size_t>(c.n); i < out.size(); ++i)
        ASSERT_EQ(out[i], -1.f) << "past the end at " << i;
    }
}

TEST(MaskRow, EveryLevelBlendsTwoRowsDownIntoGreyCoverage) {
  std::mt19937 rng(9);
  constexpr int kW = 45;
  std::vector<float> upper(kW), lower(kW);
  for (int x = 0; x < kW; ++x) {
    upper[static_cast<size_t>(x)] = float(rng() % 25600) / 100.f;
    lower[static_cast<size_t>(x)] = float(rng() % 25600) / 100.f;
  }
  // The ends of the range and values that round at one half.
  upper[0] = 0, lower[0] = 0;
  upper[1] = 255, lower[1] = 255;
  upper[2] = 127.5f, lower[2] = 127.5f;
  upper[3] = 0.49999997f, lower[3] = 254.5f;
  for (const SimdLevel level : kLevels)
    for (const float f : {0.f, 0.25f, 0.5f, 0.6180339f, 0.99f, 1.f})
      for (const int n : {0, 1, 4, 8, 11, kW}) {
        SCOPED_TRACE(testing::Message()
                     << "level " << static_cast<int>(level) << " f " << f << " n " << n);
        std::vector<uint32_t> line(kW, 0x12345678u);
        maskRowDown(upper.data(), lower.data(), f, line.data(), n, level);
        for (int x = 0; x < kW; ++x) {
          const size_t i = static_cast<size_t>(x);
          const float c = upper[i] * (1 - f) + lower[i] * f;
          const auto l = static_cast<uint32_t>(std::clamp(c + 0.5f, 0.f, 255.f));
          ASSERT_EQ(line[i], x < n ? l * 0x01010101u : 0x12345678u) << "pixel " << x;
        }
      }
}
