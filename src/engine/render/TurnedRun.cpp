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

// A 32-bit weight per pixel (its low 16 bits) spread to the four 16-bit channels of the pixels
// that unpacking 8-bit lanes puts low (0, 1, 4, 5) and high (2, 3, 6, 7).
// (Each weight is below 65536: one byte shuffle copies its low 16 bits where they go.)
TARVOK_AVX2 inline __m256i spreadLo(__m256i w) {
  const __m256i at = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5, 0, 1, 0, 1, 0,
                                      1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5);
  return _mm256_shuffle_epi8(w, at);
}
TARVOK_AVX2 inline __m256i spreadHi(__m256i w) {
  const __m256i at = _mm256_setr_epi8(8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13, 8, 9,
                                      8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13);
  return _mm256_shuffle_epi8(w, at);
}

// The taps at row[at[i]] and row[at[i] + 1] of eight pixels, as the lanes of `left` and `right`.
TARVOK_AVX2 inline void pairsToLanes(const int* row, const int32_t* at, __m256i& left,
                                     __m256i& right) {
  auto pair = [row](int32_t i) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + i));
  };
  auto four = [&](const int32_t* a, __m128& l, __m128& r) {
    const __m128 p01 = _mm_castsi128_ps(_mm_unpacklo_epi64(pair(a[0]), pair(a[1])));
    const __m128 p23 = _mm_castsi128_ps(_mm_unpacklo_epi64(pair(a[2]), pair(a[3])));
    l = _mm_shuffle_ps(p01, p23, _MM_SHUFFLE(2, 0, 2, 0));
    r = _mm_shuffle_ps(p01, p23, _MM_SHUFFLE(3, 1, 3, 1));
  };
  __m128 l0, r0, l1, r1;
  four(at, l0, r0);
  four(at + 4, l1, r1);
  left = _mm256_insertf128_si256(_mm256_castsi128_si256(_mm_castps_si128(l0)), _mm_castps_si128(l1),
                                 1);
  right = _mm256_insertf128_si256(_mm256_castsi128_si256(_mm_castps_si128(r0)),
                                  _mm_castps_si128(r1), 1);
}

// Half of eight samples (the pixels of one unpacking, as 16-bit channels): down the column,
// across, then times the weight.
TARVOK_AVX2 inline __m256i sampleHalf(__m256i tl, __m256i tr, __m256i bl, __m256i br, __m256i wy,
                                      __m256i iwy, __m256i wx, __m256i iwx, __m256i k) {
  const __m256i left = _mm256_srli_epi16(
      _mm256_add_epi16(_mm256_mullo_epi16(tl, iwy), _mm256_mullo_epi16(bl, wy)), 8);
  const __m256i right = _mm256_srli_epi16(
      _mm256_add_epi16(_mm256_mullo_epi16(tr, iwy), _mm256_mullo_epi16(br, wy)), 8);
  const __m256i h = _mm256_srli_epi16(
      _mm256_add_epi16(_mm256_mullo_epi16(left, iwx), _mm256_mullo_epi16(right, wx)), 8);
  return _mm256_srli_epi16(_mm256_mullo_epi16(h, k), 8);
}

// Eight pixels a step: the taps read, both axes' weights and the blend in 16-bit lanes,
// with the narrow loop's arithmetic exactly. Pixels whose coverage or taps are all clear are
// left as they are.
TARVOK_AVX2 void runAvx2(const TurnedRun& r) {
  const int n = (r.to - r.from) & ~7;
  const __m256i zero = _mm256_setzero_si256();
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  // Within the run the sample points fit 32 bits (stepping wraps as 64 bits would not).
  __m256i u =
      _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(r.u)),
                       _mm256_mullo_epi32(lanes, _mm256_set1_epi32(static_cast<int32_t>(r.du))));
  __m256i v =
      _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(r.v)),
                       _mm256_mullo_epi32(lanes, _mm256_set1_epi32(static_cast<int32_t>(r.dv))));
  const __m256i du8 = _mm256_set1_epi32(static_cast<int32_t>(r.du * 8));
  const __m256i dv8 = _mm256_set1_epi32(static_cast<int32_t>(r.dv * 8));
  const __m256i rowStep = _mm256_set1_epi32(r.stride / 4);
  const __m256i low8 = _mm256_set1_epi32(0xff);
  const __m256i full = _mm256_set1_epi32(256);
  const __m256i alpha = _mm256_set1_epi32(static_cast<int32_t>(r.alpha));
  const __m256i half16 = _mm256_set1_epi32(32768);
  const __m256i round = _mm256_set1_epi16(0x80);
  const auto* top = reinterpret_cast<const int*>(r.pixels);
  const auto* bottom = reinterpret_cast<const int*>(r.pixels + r.stride);
  constexpr int kShift = 16 + 3;  // 16.16 -> a block of 8
  // The first pixel's sample point, as the lanes' first (in 32 bits, as the lanes).
  auto su = static_cast<int32_t>(r.u), sv = static_cast<int32_t>(r.v);
  const auto du7 = static_cast<int32_t>(r.du * 7), dv7 = static_cast<int32_t>(r.dv * 7);
  const auto du8s = static_cast<int32_t>(r.du * 8), dv8s = static_cast<int32_t>(r.dv * 8);
  // Eight samples spanning less than a block each way: their two ends' blocks are at most one
  // apart, whatever the start (true at any scale down to about seven eighths).
  const bool near =
      du7 < (1 << kShift) && -du7 < (1 << kShift) && dv7 < (1 << kShift) && -dv7 < (1 << kShift);
  const uint8_t* clear = r.clear;
  const int blocksWide = r.blocksWide;
  int x = r.from;
  for (const int end = r.from + n; x < end;
       x += 8, u = _mm256_add_epi32(u, du8), v = _mm256_add_epi32(v, dv8), su += du8s, sv += dv8s) {
    if (clear != nullptr) {
      // The eight samples lie on a segment, inside the blocks around its two ends when those
      // are at most one apart: all clear, nothing to draw.
      const int32_t bx0 = su >> kShift, by0 = sv >> kShift;
      const int32_t bx1 = (su + du7) >> kShift, by1 = (sv + dv7) >> kShift;
      if (near || (bx1 - bx0 <= 1 && bx0 - bx1 <= 1 && by1 - by0 <= 1 && by0 - by1 <= 1)) {
        const uint8_t* row0 = clear + by0 * blocksWide;
        const uint8_t* row1 = clear + by1 * blocksWide;
        if ((row0[bx0] & row0[bx1] & row1[bx0] & row1[bx1]) != 0) continue;
      }
    }
    __m256i k = alpha;
    if (r.coverage != nullptr) {
      const __m256i c = _mm256_and_si256(
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r.coverage + x)), low8);
      if (_mm256_testz_si256(c, c)) continue;
      // c * alpha fits 16 bits; times 257 as a shift and an add.
      const __m256i ca = _mm256_mullo_epi16(c, alpha);
      k = _mm256_srli_epi32(
          _mm256_add_epi32(_mm256_add_epi32(ca, _mm256_slli_epi32(ca, 8)), half16), 16);
    }
    const __m256i idx = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srai_epi32(v, 16), rowStep),
                                         _mm256_srai_epi32(u, 16));
    // Each pixel's two pairs of taps read as 64 bits (quicker than gathering lanes on the
    // machines we run), then sorted into left and right taps.
    alignas(32) int32_t taps[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(taps), idx);
    __m256i tl, tr, bl, br;
    pairsToLanes(top, taps, tl, tr);
    pairsToLanes(bottom, taps, bl, br);
    const __m256i any = _mm256_or_si256(_mm256_or_si256(tl, tr), _mm256_or_si256(bl, br));
    if (_mm256_testz_si256(any, any)) continue;
    const __m256i wx = _mm256_and_si256(_mm256_srli_epi32(u, 8), low8);
    const __m256i wy = _mm256_and_si256(_mm256_srli_epi32(v, 8), low8);
    const __m256i iwx = _mm256_sub_epi32(full, wx), iwy = _mm256_sub_epi32(full, wy);
    const __m256i pLo =
        sampleHalf(_mm256_unpacklo_epi8(tl, zero), _mm256_unpacklo_epi8(tr, zero),
                   _mm256_unpacklo_epi8(bl, zero), _mm256_unpacklo_epi8(br, zero), spreadLo(wy),
                   spreadLo(iwy), spreadLo(wx), spreadLo(iwx), spreadLo(k));
    const __m256i pHi =
        sampleHalf(_mm256_unpackhi_epi8(tl, zero), _mm256_unpackhi_epi8(tr, zero),
                   _mm256_unpackhi_epi8(bl, zero), _mm256_unpackhi_epi8(br, zero), spreadHi(wy),
                   spreadHi(iwy), spreadHi(wx), spreadHi(iwx), spreadHi(k));
    const __m256i p = _mm256_packus_epi16(pLo, pHi);
    const __m256i sa = _mm256_srli_epi32(p, 24);
    auto* at = reinterpret_cast<__m256i*>(r.line + x);
    const __m256i q = _mm256_loadu_si256(at);
    const __m256i rest = _mm256_sub_epi32(low8, sa);
    const __m256i keptLo = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(q, zero), spreadLo(rest)), round),
        8);
    const __m256i keptHi = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(q, zero), spreadHi(rest)), round),
        8);
    const __m256i out = _mm256_add_epi32(p, _mm256_packus_epi16(keptLo, keptHi));
    // Clear samples leave the pixel as it was.
    _mm256_storeu_si256(at, _mm256_blendv_epi8(out, q, _mm256_cmpeq_epi32(sa, zero)));
  }
  runNarrow(r, x);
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

bool turnedRunFitsWide(int w, int h, int stride) {
  // Sample points below w << 16 and gather indices below h * stride / 4, both under 2^31.
  return w > 0 && h > 0 && w < 32768 && h < 32768 &&
         static_cast<int64_t>(h + 1) * (stride / 4) < (int64_t{1} << 31) - 2;
}

void blendTurnedRun(const TurnedRun& run, SimdLevel level) {
  if (run.to <= run.from) return;
#if defined(TARVOK_WIDE_RUN)
  if (level == SimdLevel::Avx2 && turnedRunLevel() == SimdLevel::Avx2) {
    runAvx2(run);
    return;
  }
#else
  (void)level;
#endif
  runNarrow(run, run.from);
}

}  // namespace tarvok::engine
