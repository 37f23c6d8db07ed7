#include "engine/render/TurnedRun.h"

#include <algorithm>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TARVOK_WIDE_RUN 1

#endif

namespace tarvok::engine {
namespace {

// The weight of a pixel, 0..256: the alpha times the coverage (0..255) as a fraction of 255.
inline uint32_t weightOf(uint32_t c, uint32_t alpha) {
  return (c * alpha * 257 + 32768) >> 16;
}

#if !defined(__SSE2__)
// One pixel, two channels at a time in 0x00ff00ff lanes: the same arithmetic as the SIMD loops.
inline uint32_t lerp(uint32_t p, uint32_t q, uint32_t w) {
  const uint32_t rb = ((p & 0xff00ffu) * (256 - w) + (q & 0xff00ffu) * w) >> 8 & 0xff00ffu;
  const uint32_t ag =
      (((p >> 8) & 0xff00ffu) * (256 - w) + ((q >> 8) & 0xff00ffu) * w) & 0xff00ff00u;
  return rb | ag;
}
#endif

inline uint32_t over(uint32_t p, uint32_t q) {
  const uint32_t rest = 255 - (p >> 24);
  const uint32_t rb = (((q & 0xff00ffu) * rest + 0x800080u) >> 8) & 0xff00ffu;
  const uint32_t ag = ((((q >> 8) & 0xff00ffu) * rest + 0x800080u)) & 0xff00ff00u;
  return p + (rb | ag);
}

void runNarrow(const TurnedRun& r, int from) {
  int64_t uf = r.u + r.du * (from - r.from), vf = r.v + r.dv * (from - r.from);
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
#endif
  constexpr int kShift = 16 + 3;  // 16.16 -> a block of 8
  static_assert(kClearBlock == 1 << (kShift - 16));
  for (int x = from; x < r.to; ++x, uf += r.du, vf += r.dv) {
    if (r.clear != nullptr && r.clear[(vf >> kShift) * r.blocksWide + (uf >> kShift)] != 0)
      continue;
    uint32_t k = r.alpha;
    if (r.coverage != nullptr) {
      const uint32_t c = r.coverage[x] & 0xffu;
      if (c == 0) continue;
      k = weightOf(c, r.alpha);
    }
    const int x0 = static_cast<int>(uf >> 16), y0 = static_cast<int>(vf >> 16);
    const auto* r0 =
        reinterpret_cast<const uint32_t*>(r.pixels + static_cast<ptrdiff_t>(y0) * r.stride);
    const auto* r1 =
        reinterpret_cast<const uint32_t*>(reinterpret_cast<const unsigned char*>(r0) + r.stride);
#if defined(__SSE2__)
    const auto wx = static_cast<int16_t>((uf & 0xffff) >> 8);
    const auto wy = static_cast<int16_t>((vf & 0xffff) >> 8);
    // The two pixel pairs as 16-bit lanes, blended down the column, then across.
    const __m128i top = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r0 + x0));
    const __m128i bottom = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r1 + x0));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_or_si128(top, bottom), zero)) == 0xffff) continue;
    const __m128i down = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(top, zero),
                                      _mm_set1_epi16(static_cast<int16_t>(256 - wy))),
                      _mm_mullo_epi16(_mm_unpacklo_epi8(bottom, zero), _mm_set1_epi16(wy))),
        8);
    const __m128i t = _mm_mullo_epi16(
        down,
        _mm_unpacklo_epi64(_mm_set1_epi16(static_cast<int16_t>(256 - wx)), _mm_set1_epi16(wx)));
    __m128i h = _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_si128(t, 8)), 8);
    if (k < 256) h = _mm_srli_epi16(_mm_mullo_epi16(h, _mm_set1_epi16(static_cast<int16_t>(k))), 8);
    const uint32_t p = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(h, h)));
#else
    const auto wx = static_cast<uint32_t>((uf & 0xffff) >> 8);
    const auto wy = static_cast<uint32_t>((vf & 0xffff) >> 8);
    const uint32_t p00 = r0[x0], p10 = r0[x0 + 1], p01 = r1[x0], p11 = r1[x0 + 1];
    if ((p00 | p10 | p01 | p11) == 0) continue;
    uint32_t p = lerp(lerp(p00, p10, wx), lerp(p01, p11, wx), wy);
    if (k < 256)
      p = (((p & 0xff00ffu) * k >> 8) & 0xff00ffu) | ((((p >> 8) & 0xff00ffu) * k) & 0xff00ff00u);
#endif
    if ((p >> 24) == 0) continue;
    const uint32_t q = r.line[x];
    r.line[x] = q == 0 ? p : over(p, q);
  }
}

#if defined(TARVOK_WIDE_RUN)
#define TARVOK_AVX2 __attribute__((target("avx2")))

// The taps at row[i] and row[i + 1] of a pixel, in both halves of a 256-bit lane.
TARVOK_AVX2 inline __m256i pairAt(const int* row, int32_t i) {
  return _mm256_castpd_si256(_mm256_broadcast_sd(reinterpret_cast<const double*>(row + i)));
}

// The pairs of taps of eight pixels on one row of the picture, each read as 64 bits and blended
// into place: those of pixels 0, 1, 4, 5 in `a` and of 2, 3, 6, 7 in `b`, so that packing the
// two halves of the results in the end puts the pixels back in order.
TARVOK_AVX2 inline void pairsOf(const int* row, const int32_t* at, __m256i& a, __m256i& b) {
  a = _mm256_blend_epi32(_mm256_blend_epi32(pairAt(row, at[0]), pairAt(row, at[1]), 0x0c),
                         _mm256_blend_epi32(pairAt(row, at[4]), pairAt(row, at[5]), 0xc0), 0xf0);
  b = _mm256_blend_epi32(_mm256_blend_epi32(pairAt(row, at[2]), pairAt(row, at[3]), 0x0c),
                         _mm256_blend_epi32(pairAt(row, at[6]), pairAt(row, at[7]), 0xc0), 0xf0);
}

// The pairs of taps of eight pixels at the sample points (u, v), on the picture's rows
// `top` and `bottom` (the next).
TARVOK_AVX2 inline void readTaps(const int* top, const int* bottom, __m256i rowStep, __m256i u,
                                 __m256i v, __m256i& ta, __m256i& tb, __m256i& ba, __m256i& bb) {
  const __m256i idx = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srai_epi32(v, 16), rowStep),
                                       _mm256_srai_epi32(u, 16));
  alignas(32) int32_t taps[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(taps), idx);
  pairsOf(top, taps, ta, tb);
  pairsOf(bottom, taps, ba, bb);
}

// Two channels of a 16-bit blend, a * (256 - w) + b * w over 256, in each 16-bit lane
// (`iw` = 256 - w): the narrow loop's arithmetic, lane for lane.
TARVOK_AVX2 inline __m256i mix(__m256i a, __m256i b, __m256i iw, __m256i w) {
  return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(a, iw), _mm256_mullo_epi16(b, w)),
                           8);
}

// Eight pixels a step, with the narrow loop's arithmetic exactly. Each pixel's pair of taps on a
// row is sorted by a byte shuffle into one channel of the left tap beside the same channel of
// the right one (blue and red, then green and alpha); the column is blended down in 16-bit
// lanes, and across by multiplying adjacent lanes and adding (the sums fit 16 bits, as in the
// narrow loop). Packing the results leaves each pixel's channels in two halves of its 32 bits,
// where its weight and its blend over what is there take one lane's value in both halves.
// Pixels whose coverage or taps are all clear are left as they are.
// The runs share their picture, steps, alpha and clear blocks (the rows of one tile).
TARVOK_AVX2 void runAvx2(const TurnedRun* runs, int count) {
  const TurnedRun& r = runs[0];
  const __m256i zero = _mm256_setzero_si256();
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  // Each lane's step from the first pixel's sample point.
  const __m256i laneU = _mm256_mullo_epi32(lanes, _mm256_set1_epi32(static_cast<int32_t>(r.du)));
  const __m256i laneV = _mm256_mullo_epi32(lanes, _mm256_set1_epi32(static_cast<int32_t>(r.dv)));
  const __m256i du8 = _mm256_set1_epi32(static_cast<int32_t>(r.du * 8));
  const __m256i dv8 = _mm256_set1_epi32(static_cast<int32_t>(r.dv * 8));
  const __m256i rowStep = _mm256_set1_epi32(r.stride / 4);
  const __m256i low8 = _mm256_set1_epi32(0xff);
  const __m256i halves = _mm256_set1_epi32(0x00ff00ff);  // the low byte of each 16-bit lane
  const __m256i full = _mm256_set1_epi16(256);
  const __m256i alpha = _mm256_set1_epi32(static_cast<int32_t>(r.alpha));
  const __m256i alphas = _mm256_set1_epi32(static_cast<int32_t>(r.alpha | r.alpha << 16));
  const __m256i half16 = _mm256_set1_epi32(32768);
  const __m256i round = _mm256_set1_epi16(0x80);
  constexpr char z = -1;  // a byte shuffle's zero
  // A pair of taps' blue and red (then green and alpha), the left tap's beside the right's.
  const __m256i blueRed = _mm256_setr_epi8(0, z, 4, z, 2, z, 6, z, 8, z, 12, z, 10, z, 14, z, 0, z,
                                           4, z, 2, z, 6, z, 8, z, 12, z, 10, z, 14, z);
  const __m256i greenAlpha = _mm256_setr_epi8(1, z, 5, z, 3, z, 7, z, 9, z, 13, z, 11, z, 15, z, 1,
                                              z, 5, z, 3, z, 7, z, 9, z, 13, z, 11, z, 15, z);
  // A sample point's fraction (its second byte) in the four 16-bit lanes of the pixels of `a`
  // (0, 1, 4, 5) and of `b` (2, 3, 6, 7).
  const __m256i fractionA = _mm256_setr_epi8(1, z, 1, z, 1, z, 1, z, 5, z, 5, z, 5, z, 5, z, 1, z,
                                             1, z, 1, z, 1, z, 5, z, 5, z, 5, z, 5, z);
  const __m256i fractionB = _mm256_setr_epi8(9, z, 9, z, 9, z, 9, z, 13, z, 13, z, 13, z, 13, z, 9,
                                             z, 9, z, 9, z, 9, z, 13, z, 13, z, 13, z, 13, z);
  // A pixel's 32 bits into both 32-bit halves of its 64 (pixels of `a`, then of `b`).
  const __m256i twiceA = _mm256_setr_epi8(0, 1, 2, 3, 0, 1, 2, 3, 4, 5, 6, 7, 4, 5, 6, 7, 0, 1, 2,
                                          3, 0, 1, 2, 3, 4, 5, 6, 7, 4, 5, 6, 7);
  const __m256i twiceB =
      _mm256_setr_epi8(8, 9, 10, 11, 8, 9, 10, 11, 12, 13, 14, 15, 12, 13, 14, 15, 8, 9, 10, 11, 8,
                       9, 10, 11, 12, 13, 14, 15, 12, 13, 14, 15);
  // A byte (or the low 16 bits) of each 32-bit lane into both its halves.
  const __m256i byte3 = _mm256_setr_epi8(3, z, 3, z, 7, z, 7, z, 11, z, 11, z, 15, z, 15, z, 3, z,
                                         3, z, 7, z, 7, z, 11, z, 11, z, 15, z, 15, z);
  const __m256i low16 = _mm256_setr_epi8(0, 1, 0, 1, 4, 5, 4, 5, 8, 9, 8, 9, 12, 13, 12, 13, 0, 1,
                                         0, 1, 4, 5, 4, 5, 8, 9, 8, 9, 12, 13, 12, 13);
  // At the full alpha a pixel the mask covers whole is the sample itself.
  const bool opaque = r.alpha >= 256;
  const auto* top = reinterpret_cast<const int*>(r.pixels);
  const auto* bottom = reinterpret_cast<const int*>(r.pixels + r.stride);
  constexpr int kShift = 16 + 3;  // 16.16 -> a block of 8
  const auto du7 = static_cast<int32_t>(r.du * 7), dv7 = static_cast<int32_t>(r.dv * 7);
  const auto du8s = static_cast<int32_t>(r.du * 8), dv8s = static_cast<int32_t>(r.dv * 8);
  // Eight samples spanning less than a block each way: their two ends' blocks are at most one
  // apart, whatever the start (true at any scale down to about seven eighths).
  const bool near =
      du7 < (1 << kShift) && -du7 < (1 << kShift) && dv7 < (1 << kShift) && -dv7 < (1 << kShift);
  const uint8_t* clear = r.clear;
  const int blocksWide = r.blocksWide;
  // The most a sample point moves from one pixel to the next along either axis.
  const int64_t stepMax = std::max(r.du < 0 ? -r.du : r.du, r.dv < 0 ? -r.dv : r.dv);
  for (int i = 0; i < count; ++i) {
    const TurnedRun& run = runs[i];
    const uint32_t* coverage = run.coverage;
    const int n = (run.to - run.from) & ~7;
    // Within the run the sample points fit 32 bits (stepping wraps as 64 bits would not).
    __m256i u = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(run.u)), laneU);
    __m256i v = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(run.v)), laneV);
    // The first pixel's sample point, as the lanes' first (in 32 bits, as the lanes).
    auto su = static_cast<int32_t>(run.u), sv = static_cast<int32_t>(run.v);
    int x = run.from;
    const int end = run.from + n;
    for (; x < end; x += 8, u = _mm256_add_epi32(u, du8), v = _mm256_add_epi32(v, dv8), su += du8s,
                            sv += dv8s) {
      if (clear != nullptr) {
        const int32_t bx0 = su >> kShift, by0 = sv >> kShift;
        const uint8_t* row0 = clear + by0 * blocksWide;
        if (const int d = row0[bx0]; d != 0) {
          // Every block less than d from this one is clear, so every sample point less than
          // 8 (d - 1) pixels away along both axes is: whole steps of eight are skipped at once.
          if (d >= 2) {
            const int64_t reach =
                stepMax > 0 ? (int64_t{d - 1} << kShift) / stepMax + 1 : int64_t{end - x};
            const auto steps = static_cast<int32_t>(std::min<int64_t>(reach, end - x) / 8);
            if (steps > 0) {
              // All but the last step here, the last by the loop.
              const int32_t more = steps - 1;
              x += 8 * more;
              su = static_cast<int32_t>(su + int64_t{du8s} * more);
              sv = static_cast<int32_t>(sv + int64_t{dv8s} * more);
              u = _mm256_add_epi32(
                  u, _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(du8s) *
                                                            static_cast<uint32_t>(more))));
              v = _mm256_add_epi32(
                  v, _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(dv8s) *
                                                            static_cast<uint32_t>(more))));
              continue;
            }
          }
          // The eight samples lie on a segment, inside the blocks around its two ends when
          // those are at most one apart: all clear, nothing to draw.
          const int32_t bx1 = (su + du7) >> kShift, by1 = (sv + dv7) >> kShift;
          if (near || (bx1 - bx0 <= 1 && bx0 - bx1 <= 1 && by1 - by0 <= 1 && by0 - by1 <= 1)) {
            const uint8_t* row1 = clear + by1 * blocksWide;
            if (((row0[bx1] == 0) | (row1[bx0] == 0) | (row1[bx1] == 0)) == 0) continue;
          }
        }
      }
      // Each pixel's weight in both halves of its lane; none needed where it is 256 throughout.
      // Covered whole, a pixel weighs the alpha itself: (255 a 257 + 32768) >> 16 = a.
      __m256i k = alphas;
      bool weighed = !opaque;
      if (coverage != nullptr) {
        const __m256i c = _mm256_and_si256(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(coverage + x)), low8);
        if (_mm256_testz_si256(c, c)) continue;
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(c, low8)) != -1) {
          // c * alpha fits 16 bits; times 257 as a shift and an add.
          const __m256i ca = _mm256_mullo_epi16(c, alpha);
          k = _mm256_shuffle_epi8(
              _mm256_srli_epi32(
                  _mm256_add_epi32(_mm256_add_epi32(ca, _mm256_slli_epi32(ca, 8)), half16), 16),
              low16);
          weighed = true;
        }
      }
      __m256i ta, tb, ba, bb;
      readTaps(top, bottom, rowStep, u, v, ta, tb, ba, bb);
      const __m256i any = _mm256_or_si256(_mm256_or_si256(ta, tb), _mm256_or_si256(ba, bb));
      if (_mm256_testz_si256(any, any)) continue;
      // Down the column, each half's channels in turn.
      const __m256i wyA = _mm256_shuffle_epi8(v, fractionA),
                    wyB = _mm256_shuffle_epi8(v, fractionB);
      const __m256i iwyA = _mm256_sub_epi16(full, wyA), iwyB = _mm256_sub_epi16(full, wyB);
      const __m256i rbA =
          mix(_mm256_shuffle_epi8(ta, blueRed), _mm256_shuffle_epi8(ba, blueRed), iwyA, wyA);
      const __m256i agA =
          mix(_mm256_shuffle_epi8(ta, greenAlpha), _mm256_shuffle_epi8(ba, greenAlpha), iwyA, wyA);
      const __m256i rbB =
          mix(_mm256_shuffle_epi8(tb, blueRed), _mm256_shuffle_epi8(bb, blueRed), iwyB, wyB);
      const __m256i agB =
          mix(_mm256_shuffle_epi8(tb, greenAlpha), _mm256_shuffle_epi8(bb, greenAlpha), iwyB, wyB);
      // Across: (256 - wx, wx) beside each other, as many times as a pixel has lanes.
      const __m256i wx = _mm256_and_si256(_mm256_srli_epi32(u, 8), low8);
      const __m256i wxs =
          _mm256_add_epi32(_mm256_sub_epi32(_mm256_slli_epi32(wx, 16), wx), _mm256_set1_epi32(256));
      const __m256i wxA = _mm256_shuffle_epi8(wxs, twiceA), wxB = _mm256_shuffle_epi8(wxs, twiceB);
      __m256i rb = _mm256_packus_epi32(_mm256_srli_epi32(_mm256_madd_epi16(rbA, wxA), 8),
                                       _mm256_srli_epi32(_mm256_madd_epi16(rbB, wxB), 8));
      __m256i ag = _mm256_packus_epi32(_mm256_srli_epi32(_mm256_madd_epi16(agA, wxA), 8),
                                       _mm256_srli_epi32(_mm256_madd_epi16(agB, wxB), 8));
      if (weighed) {
        rb = _mm256_srli_epi16(_mm256_mullo_epi16(rb, k), 8);
        ag = _mm256_srli_epi16(_mm256_mullo_epi16(ag, k), 8);
      }
      const __m256i p = _mm256_or_si256(rb, _mm256_slli_epi16(ag, 8));
      // OVER: what is there, times 255 less the sample's alpha, rounded, under the sample.
      const __m256i sa = _mm256_shuffle_epi8(p, byte3);
      const __m256i rest = _mm256_sub_epi32(halves, sa);
      auto* at = reinterpret_cast<__m256i*>(run.line + x);
      const __m256i q = _mm256_loadu_si256(at);
      const __m256i keptRb = _mm256_srli_epi16(
          _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(q, halves), rest), round), 8);
      const __m256i keptAg = _mm256_srli_epi16(
          _mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(q, 8), rest), round), 8);
      const __m256i out =
          _mm256_add_epi32(p, _mm256_or_si256(keptRb, _mm256_slli_epi16(keptAg, 8)));
      // Clear samples leave the pixel as it was.
      _mm256_storeu_si256(at, _mm256_blendv_epi8(out, q, _mm256_cmpeq_epi32(sa, zero)));
    }
    runNarrow(run, x);
  }
}

bool cpuHasAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}
#endif

}  // namespace

SimdLevel turnedRunLevel() {
#if defined(TARVOK_WIDE_RUN)
  static const bool avx2 = cpuHasAvx2();
  return avx2 ? SimdLevel::Avx2 : SimdLevel::Sse2;
#else
  return SimdLevel::Sse2;
#endif
}

std::vector<uint8_t> clearBlocks(const unsigned char* pixels, int stride, int w, int h,
                                 int& blocksWide) {
  blocksWide = (w + kClearBlock - 1) / kClearBlock;
  const int blocksHigh = (h + kClearBlock - 1) / kClearBlock;
  // A block is clear when its pixels, and the column to its right and the row below it, are.
  std::vector<uint8_t> out(static_cast<size_t>(blocksWide) * blocksHigh, 0);
  if (pixels == nullptr || w <= 0 || h <= 0) return out;
  for (int by = 0; by < blocksHigh; ++by)
    for (int bx = 0; bx < blocksWide; ++bx) {
      const int x0 = bx * kClearBlock, x1 = std::min(w, x0 + kClearBlock + 1);
      const int y0 = by * kClearBlock, y1 = std::min(h, y0 + kClearBlock + 1);
      bool clear = true;
      for (int y = y0; clear && y < y1; ++y) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(pixels + static_cast<ptrdiff_t>(y) * stride);
        for (int x = x0; clear && x < x1; ++x) clear = row[x] == 0;
      }
      out[static_cast<size_t>(by) * blocksWide + bx] = clear ? 1 : 0;
    }
  return out;
}

std::vector<uint8_t> clearDistances(const std::vector<uint8_t>& clear, int blocksWide) {
  std::vector<uint8_t> d(clear.size());
  if (blocksWide <= 0) return d;
  const int wide = blocksWide, high = static_cast<int>(clear.size()) / blocksWide;
  constexpr int kFar = 255;
  for (size_t i = 0; i < clear.size(); ++i) d[i] = clear[i] != 0 ? kFar : 0;
  auto at = [&](int x, int y) -> uint8_t& { return d[static_cast<size_t>(y) * wide + x]; };
  // Two passes over the eight neighbours, as a distance on a grid is found: the distance
  // along the larger of the two axes, one block a step.
  for (int y = 0; y < high; ++y)
    for (int x = 0; x < wide; ++x) {
      int best = at(x, y);
      if (best == 0) continue;
      if (x > 0) best = std::min(best, at(x - 1, y) + 1);
      if (y > 0) {
        for (int nx = std::max(0, x - 1); nx <= std::min(wide - 1, x + 1); ++nx)
          best = std::min(best, at(nx, y - 1) + 1);
      }
      at(x, y) = static_cast<uint8_t>(std::min(best, kFar));
    }
  for (int y = high - 1; y >= 0; --y)
    for (int x = wide - 1; x >= 0; --x) {
      int best = at(x, y);
      if (best == 0) continue;
      if (x + 1 < wide) best = std::min(best, at(x + 1, y) + 1);
      if (y + 1 < high) {
        for (int nx = std::max(0, x - 1); nx <= std::min(wide - 1, x + 1); ++nx)
          best = std::min(best, at(nx, y + 1) + 1);
      }
      at(x, y) = static_cast<uint8_t>(std::min(best, kFar));
    }
  return d;
}

bool turnedRunFitsWide(int w, int h, int stride) {
  // Sample points below w << 16 and gather indices below h * stride / 4, both under 2^31.
  return w > 0 && h > 0 && w < 32768 && h < 32768 &&
         static_cast<int64_t>(h + 1) * (stride / 4) < (int64_t{1} << 31) - 2;
}

void blendTurnedRun(const TurnedRun& run, SimdLevel level) {
  if (run.to > run.from) blendTurnedRuns(&run, 1, level);
}

void blendTurnedRuns(const TurnedRun* runs, int count, SimdLevel level) {
  if (count <= 0) return;
#if defined(TARVOK_WIDE_RUN)
  if (level == SimdLevel::Avx2 && turnedRunLevel() == SimdLevel::Avx2) {
    runAvx2(runs, count);
    return;
  }
#else
  (void)level;
#endif
  for (int i = 0; i < count; ++i) runNarrow(runs[i], runs[i].from);
}

}  // namespace tarvok::engine
