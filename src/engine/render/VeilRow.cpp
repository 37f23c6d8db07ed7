#include "engine/render/VeilRow.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TARVOK_WIDE_VEIL 1
#endif

namespace tarvok::engine {
namespace {

// Pixels [from, n), four a step where SSE2 is there, then one at a time.
void veilNarrow(uint32_t* dst, const uint32_t* kept, int from, int n, uint32_t src) {
  const uint32_t inv = 255 - (src >> 24);
  int i = from;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(0x80);
  const __m128i ia = _mm_set1_epi16(static_cast<short>(inv));
  const __m128i s = _mm_set1_epi32(static_cast<int>(src));
  const __m128i by257 = _mm_set1_epi16(257);
  for (; i + 4 <= n; i += 4) {
    const __m128i k = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kept + i));
    // t = kept * inv + 128 (at most 65153), and (t + (t >> 8)) >> 8 is the high half of
    // t * 257: one multiply for the division by 255.
    const __m128i lo = _mm_mulhi_epu16(
        _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(k, zero), ia), half), by257);
    const __m128i hi = _mm_mulhi_epu16(
        _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(k, zero), ia), half), by257);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                     _mm_adds_epu8(_mm_packus_epi16(lo, hi), s));
  }
#endif
  for (; i < n; ++i) {
    uint32_t out = 0;
    for (int sh = 0; sh < 32; sh += 8) {
      const uint32_t t = ((kept[i] >> sh) & 0xff) * inv + 0x80;
      const uint32_t c = std::min<uint32_t>(255, ((src >> sh) & 0xff) + (((t >> 8) + t) >> 8));
      out |= c << sh;
    }
    dst[i] = out;
  }
}

#if defined(TARVOK_WIDE_VEIL)
// Eight pixels a step, the narrow loop's arithmetic in 256-bit lanes (unpacking and packing
// both keep to each 128-bit half, so the pixels stay in their order).
__attribute__((target("avx2"))) void veilAvx2(uint32_t* dst, const uint32_t* kept, int n,
                                              uint32_t src) {
  const uint32_t inv = 255 - (src >> 24);
  const __m256i zero = _mm256_setzero_si256(), half = _mm256_set1_epi16(0x80);
  const __m256i ia = _mm256_set1_epi16(static_cast<short>(inv));
  const __m256i s = _mm256_set1_epi32(static_cast<int>(src));
  const __m256i by257 = _mm256_set1_epi16(257);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i k = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kept + i));
    const __m256i lo = _mm256_mulhi_epu16(
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(k, zero), ia), half), by257);
    const __m256i hi = _mm256_mulhi_epu16(
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(k, zero), ia), half), by257);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i),
                        _mm256_adds_epu8(_mm256_packus_epi16(lo, hi), s));
  }
  veilNarrow(dst, kept, i, n, src);
}
#endif

}  // namespace

void blendVeilRow(uint32_t* dst, const uint32_t* kept, int n, uint32_t src, SimdLevel level) {
  if (n <= 0) return;
#if defined(TARVOK_WIDE_VEIL)
  if (level == SimdLevel::Avx2 && turnedRunLevel() == SimdLevel::Avx2) {
    veilAvx2(dst, kept, n, src);
    return;
  }
#else
  (void)level;
#endif
  veilNarrow(dst, kept, 0, n, src);
}

}  // namespace tarvok::engine
