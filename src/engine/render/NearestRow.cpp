#include "engine/render/NearestRow.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TARVOK_WIDE_NEAREST 1
#endif

namespace tarvok::engine {
namespace {

void copyNarrow(uint32_t* out, const uint32_t* row, const int32_t* cols, int n) {
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const uint32_t a = row[cols[i]], b = row[cols[i + 1]], c = row[cols[i + 2]],
                   d = row[cols[i + 3]];
    out[i] = a, out[i + 1] = b, out[i + 2] = c, out[i + 3] = d;
  }
  for (; i < n; ++i) out[i] = row[cols[i]];
}

#if defined(TARVOK_WIDE_NEAREST)
#define TARVOK_AVX2 __attribute__((target("avx2")))

// Eight pixels a step. Their columns span at most 16 (a layer shown down to half its size):
// the 16 pixels from the first are read in two loads and each pixel picked from them by a
// lane permutation; a wider span (or one reaching past the row's end) is gathered.
TARVOK_AVX2 void copyWide(uint32_t* out, const uint32_t* row, int rowWidth, const int32_t* cols,
                          int n) {
  const __m256i seven = _mm256_set1_epi32(7);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i idx = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cols + i));
    const int base = cols[i], last = cols[i + 7];
    __m256i px;
    if (last - base < 8 && base + 8 <= rowWidth) {
      const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + base));
      px = _mm256_permutevar8x32_epi32(lo, _mm256_sub_epi32(idx, _mm256_set1_epi32(base)));
    } else if (last - base < 16 && base + 16 <= rowWidth) {
      const __m256i at = _mm256_sub_epi32(idx, _mm256_set1_epi32(base));
      const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + base));
      const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + base + 8));
      px = _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(lo, at),
                              _mm256_permutevar8x32_epi32(hi, at), _mm256_cmpgt_epi32(at, seven));
    } else {
      px = _mm256_i32gather_epi32(reinterpret_cast<const int*>(row), idx, 4);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), px);
  }
  copyNarrow(out + i, row, cols + i, n - i);
}
#endif

}  // namespace

void copyNearestRun(uint32_t* out, const uint32_t* row, int rowWidth, const int32_t* cols, int n,
                    SimdLevel level) {
  if (n <= 0) return;
#if defined(TARVOK_WIDE_NEAREST)
  if (level == SimdLevel::Avx2 && turnedRunLevel() == SimdLevel::Avx2) {
    copyWide(out, row, rowWidth, cols, n);
    return;
  }
#endif
  (void)rowWidth;
  (void)level;
  copyNarrow(out, row, cols, n);
}

}  // namespace tarvok::engine
