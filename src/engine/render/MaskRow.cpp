/*
 * Resamples a mask one row at a time in three steps: alphas are widened to floats, a float row is
 * interpolated across the columns, and two such rows are blended into grey pixels. Each public
 * function picks between an AVX2 loop and a narrow one through wide(). The AVX2 loops handle whole
 * groups of eight and pass the remaining columns to the narrow loop, which takes a starting index
 * for that purpose. Both must do the same float operations in the same order, or their results
 * would drift apart.
 */
#include "engine/render/MaskRow.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Defined only on x86, where the AVX2 functions can be compiled; elsewhere wide() is always false
// and the narrow loops do the work.
#define TARVOK_WIDE_MASK 1
#endif

// The wide loops are built for AVX2 alone (not FMA), so that a multiply and an add stay two
// roundings as in the narrow loops.

namespace tarvok::engine {
namespace {

void alphasNarrow(const uint32_t* src, float* dst, int from, int n) {
  for (int i = from; i < n; ++i) dst[i] = static_cast<float>(src[i] >> 24);
}

// Columns [from, n): four a step where SSE2 is there (read straight where they take four mask
// columns in a row, a mask shown near its own size), then one at a time.
void acrossNarrow(const float* m, const int* col, const float* w, float* out, int from, int n) {
  int x = from;
#if defined(__SSE2__)
  for (; x + 4 <= n; x += 4) {
    const int* c = col + x;
    __m128 left, right;
    // Four consecutive columns let both taps come from plain unaligned loads, the right one
    // starting a column later. Columns 5, 6, 7, 8 read m[5..8] and m[6..9].
    if (c[3] == c[0] + 3 && c[1] == c[0] + 1 && c[2] == c[0] + 2) {
      left = _mm_loadu_ps(m + c[0]);
      right = _mm_loadu_ps(m + c[0] + 1);
    } else {
      left = _mm_setr_ps(m[c[0]], m[c[1]], m[c[2]], m[c[3]]);
      right = _mm_setr_ps(m[c[0] + 1], m[c[1] + 1], m[c[2] + 1], m[c[3] + 1]);
    }
    const __m128 f = _mm_loadu_ps(w + x);
    // The weights are formed as 1 - f and the products added left first, matching the scalar tail
    // below, so a column's value does not depend on which loop took it.
    const __m128 keep = _mm_sub_ps(_mm_set1_ps(1.f), f);
    _mm_storeu_ps(out + x, _mm_add_ps(_mm_mul_ps(left, keep), _mm_mul_ps(right, f)));
  }
#endif
  for (; x < n; ++x) {
    const int c = col[x];
    const float f = w[x];
    out[x] = m[c] * (1 - f) + m[c + 1] * f;
  }
}

void downNarrow(const float* upper, const float* lower, float f, uint32_t* line, int from, int n) {
  int x = from;
#if defined(__SSE2__)
  // The grey spread to every channel by shifts.
  const __m128 keep = _mm_set1_ps(1 - f), take = _mm_set1_ps(f);
  const __m128 half = _mm_set1_ps(0.5f), top = _mm_set1_ps(255.f), none = _mm_set1_ps(0.f);
  for (; x + 4 <= n; x += 4) {
    const __m128 c = _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(upper + x), keep),
                                _mm_mul_ps(_mm_loadu_ps(lower + x), take));
    // Adding a half before truncating rounds to nearest: 127.6 becomes 128.1 and then 128.
    // Clamping comes before the conversion, so the result fits a byte.
    const __m128i l = _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(_mm_add_ps(c, half), none), top));
    // Two doublings fill the word: 0x80 becomes 0x8080, then 0x80808080.
    const __m128i l2 = _mm_or_si128(l, _mm_slli_epi32(l, 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(line + x),
                     _mm_or_si128(l2, _mm_slli_epi32(l2, 16)));
  }
#endif
  for (; x < n; ++x) {
    const float c = upper[x] * (1 - f) + lower[x] * f;
    const auto l = static_cast<uint32_t>(std::clamp(c + 0.5f, 0.f, 255.f));
    // The multiplication repeats the byte in all four channels, giving the same word as the shifts
    // above.
    line[x] = l * 0x01010101u;
  }
}

#if defined(TARVOK_WIDE_MASK)
// The target attribute enables AVX2 for this function alone, so the file can be built for a lesser
// processor; calls must stay behind wide().
__attribute__((target("avx2"))) void alphasAvx2(const uint32_t* src, float* dst, int n) {
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    // The shift is a logical one, so alpha 255 arrives as 255 and not as -1.
    _mm256_storeu_ps(dst + i, _mm256_cvtepi32_ps(_mm256_srli_epi32(p, 24)));
  }
  alphasNarrow(src, dst, i, n);
}

// Eight columns a step: where the eight take mask columns within eight of the first (a mask
// shown at or above its own size), both taps are picked from one load each by a lane
// permutation; else they are gathered.
__attribute__((target("avx2"))) void acrossAvx2(const float* m, const int* col, const float* w,
                                                float* out, int n) {
  const __m256i seven = _mm256_set1_epi32(7), zero = _mm256_setzero_si256();
  const __m256 one = _mm256_set1_ps(1.f);
  int x = 0;
  for (; x + 8 <= n; x += 8) {
    const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(col + x));
    const int c0 = col[x];
    // Offsets from the first column serve as lane indices. Columns 10, 10, 11, 11, 12, 12, 13, 13
    // give 0, 0, 1, 1, 2, 2, 3, 3, picked from m[10..17] for the left tap and m[11..18] for the
    // right.
    const __m256i rel = _mm256_sub_epi32(c, _mm256_set1_epi32(c0));
    // Marks offsets above 7 or below 0. The permutation uses only the low three bits of an index,
    // so an offset of 9 would silently pick lane 1.
    const __m256i beyond =
        _mm256_or_si256(_mm256_cmpgt_epi32(rel, seven), _mm256_cmpgt_epi32(zero, rel));
    __m256 left, right;
    if (_mm256_testz_si256(beyond, beyond)) {
      left = _mm256_permutevar8x32_ps(_mm256_loadu_ps(m + c0), rel);
      right = _mm256_permutevar8x32_ps(_mm256_loadu_ps(m + c0 + 1), rel);
    } else {
      // The scale of 4 is the size of a float in bytes; basing the second gather at m + 1 gives
      // the right tap with the same indices.
      left = _mm256_i32gather_ps(m, c, 4);
      right = _mm256_i32gather_ps(m + 1, c, 4);
    }
    const __m256 f = _mm256_loadu_ps(w + x);
    const __m256 keep = _mm256_sub_ps(one, f);
    _mm256_storeu_ps(out + x, _mm256_add_ps(_mm256_mul_ps(left, keep), _mm256_mul_ps(right, f)));
  }
  acrossNarrow(m, col, w, out, x, n);
}

__attribute__((target("avx2"))) void downAvx2(const float* upper, const float* lower, float f,
                                              uint32_t* line, int n) {
  const __m256 keep = _mm256_set1_ps(1 - f), take = _mm256_set1_ps(f);
  const __m256 half = _mm256_set1_ps(0.5f), top = _mm256_set1_ps(255.f), none = _mm256_setzero_ps();
  int x = 0;
  for (; x + 8 <= n; x += 8) {
    const __m256 c = _mm256_add_ps(_mm256_mul_ps(_mm256_loadu_ps(upper + x), keep),
                                   _mm256_mul_ps(_mm256_loadu_ps(lower + x), take));
    // Rounds, clamps and truncates in the same order as downNarrow, which finishes the last n % 8
    // pixels of this very row.
    const __m256i l =
        _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(_mm256_add_ps(c, half), none), top));
    const __m256i l2 = _mm256_or_si256(l, _mm256_slli_epi32(l, 8));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(line + x),
                        _mm256_or_si256(l2, _mm256_slli_epi32(l2, 16)));
  }
  downNarrow(upper, lower, f, line, x, n);
}
#endif

bool wide(SimdLevel level) {
#if defined(TARVOK_WIDE_MASK)
  // The requested level alone is not enough: turnedRunLevel() must report AVX2 too, because these
  // instructions would fault on a processor without them.
  return level == SimdLevel::Avx2 && turnedRunLevel() == SimdLevel::Avx2;
#else
  (void)level;
  return false;
#endif
}

}  // namespace

void maskRowAlphas(const uint32_t* src, float* dst, int n, SimdLevel level) {
#if defined(TARVOK_WIDE_MASK)
  if (wide(level)) return alphasAvx2(src, dst, n);
#endif
  (void)level;
  alphasNarrow(src, dst, 0, n);
}

void maskRowAcross(const float* m, const int* col, const float* w, float* out, int n,
                   SimdLevel level) {
#if defined(TARVOK_WIDE_MASK)
  if (wide(level)) return acrossAvx2(m, col, w, out, n);
#endif
  (void)level;
  acrossNarrow(m, col, w, out, 0, n);
}

void maskRowDown(const float* upper, const float* lower, float f, uint32_t* line, int n,
                 SimdLevel level) {
#if defined(TARVOK_WIDE_MASK)
  if (wide(level)) return downAvx2(upper, lower, f, line, n);
#endif
  (void)level;
  downNarrow(upper, lower, f, line, 0, n);
}

}  // namespace tarvok::engine
