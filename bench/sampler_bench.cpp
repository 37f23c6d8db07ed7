// The turned picture's sampler (the solved dialog's glow turning in its window) alone: one
// window's rows of a ray picture turned at a few angles, through a window's coverage, in each
// instruction set the machine runs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/render/TurnedRun.h"

namespace {

using namespace tarvok::engine;

constexpr int kPic = 700;                // the picture, square
constexpr int kWinW = 548, kWinH = 438;  // the window it turns in

// Soft rays fading out from the middle, clear between them and in the corners, premultiplied.
const std::vector<uint32_t>& rays() {
  static const std::vector<uint32_t> px = [] {
    std::vector<uint32_t> out(static_cast<size_t>(kPic) * kPic, 0);
    for (int y = 0; y < kPic; ++y)
      for (int x = 0; x < kPic; ++x) {
        const double dx = x - kPic / 2.0, dy = y - kPic / 2.0;
        const double a = std::atan2(dy, dx), d = std::hypot(dx, dy) / (kPic / 2.0);
        const double ray = std::cos(a * 16);
        if (ray < 0.1 || d >= 1) continue;
        const auto al = static_cast<uint32_t>(std::lround(std::min(1.0, ray) * (1 - d) * 160));
        out[static_cast<size_t>(y) * kPic + x] = (al << 24) | (al << 16) | (al << 8) | (al * 3 / 4);
      }
    return out;
  }();
  return px;
}

// The window's coverage: opaque inside, a soft rim 12 pixels wide, clear beyond its corners.
const std::vector<uint32_t>& window() {
  static const std::vector<uint32_t> cov = [] {
    std::vector<uint32_t> out(static_cast<size_t>(kWinW) * kWinH);
    for (int y = 0; y < kWinH; ++y)
      for (int x = 0; x < kWinW; ++x) {
        const int edge = std::min({x, y, kWinW - 1 - x, kWinH - 1 - y});
        const uint32_t c = edge >= 12 ? 255u : static_cast<uint32_t>(edge * 255 / 12);
        out[static_cast<size_t>(y) * kWinW + x] = c * 0x01010101u;
      }
    return out;
  }();
  return cov;
}

void BM_TurnedWindow(benchmark::State& state) {
  const auto level = static_cast<SimdLevel>(state.range(0));
  const double rad = static_cast<double>(state.range(1)) * M_PI / 180;
  const auto alpha = static_cast<uint32_t>(state.range(2));
  const std::vector<uint32_t>& pic = rays();
  const auto* bytes = reinterpret_cast<const unsigned char*>(pic.data());
  int blocksWide = 0;
  const std::vector<uint8_t> blocks = clearBlocks(bytes, kPic * 4, kPic, kPic, blocksWide);
  std::vector<uint32_t> under(static_cast<size_t>(kWinW) * kWinH);
  std::mt19937 rng(5);
  for (uint32_t& q : under) q = 0xff000000u | (rng() & 0xffffffu);
  std::vector<uint32_t> target = under;
  const double ixx = std::cos(rad), ixy = std::sin(rad), iyx = -std::sin(rad), iyy = std::cos(rad);
  const int64_t du = std::llround(ixx * 65536), dv = std::llround(iyx * 65536);
  for (auto _ : state) {
    for (int y = 0; y < kWinH; ++y) {
      const double dy = y - kWinH / 2.0 + 0.5;
      auto at = [&](int x, bool vAxis) {
        const double dx = x - kWinW / 2.0 + 0.5;
        return vAxis ? iyx * dx + iyy * dy + kPic / 2.0 - 0.5
                     : ixx * dx + ixy * dy + kPic / 2.0 - 0.5;
      };
      const int64_t u0 = std::llround(at(0, false) * 65536), v0 = std::llround(at(0, true) * 65536);
      // The window lies inside the turned picture at every angle: its corners reach 350 pixels.
      int from = 0, to = kWinW;
      auto inside = [&](int x) {
        const int64_t u = u0 + du * x, v = v0 + dv * x;
        return u >= 0 && v >= 0 && u < int64_t{kPic - 1} << 16 && v < int64_t{kPic - 1} << 16;
      };
      while (from < to && !inside(from)) ++from;
      while (to > from && !inside(to - 1)) --to;
      if (from >= to) continue;
      blendTurnedRun({.pixels = bytes,
                      .stride = kPic * 4,
                      .line = target.data() + static_cast<size_t>(y) * kWinW,
                      .coverage = window().data() + static_cast<size_t>(y) * kWinW,
                      .from = from,
                      .to = to,
                      .u = u0 + du * from,
                      .v = v0 + dv * from,
                      .du = du,
                      .dv = dv,
                      .alpha = alpha,
                      .clear = blocks.data(),
                      .blocksWide = blocksWide},
                     level);
    }
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kWinW * kWinH);
}

// {level, angle in degrees, alpha 0..256}
BENCHMARK(BM_TurnedWindow)
    ->ArgsProduct({{static_cast<int>(SimdLevel::Sse2), static_cast<int>(SimdLevel::Avx2)},
                   {7, 45, 100},
                   {256, 160}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
