#pragma once
// The inner loops of resampling a mask along its axes (a window's mask under a transform that
// neither turns nor shears), apart so that each instruction set's loop can be checked against
// the others.
#include <cstdint>

#include "engine/render/TurnedRun.h"

namespace tarvok::engine {

// dst[i] = the alpha of src[i] (its top byte) as a float, for n pixels.
void maskRowAlphas(const uint32_t* src, float* dst, int n, SimdLevel level);

// One mask row interpolated across n screen columns: out[x] = m[col[x]] * (1 - w[x]) +
// m[col[x] + 1] * w[x], in floats, as written (no fused multiply-add). m must be readable from
// every col[x] up to col[x] + 8 (the wide loop reads eight columns a load). Every level gives
// the same values, bit for bit; Avx2 on a machine without it falls back to Sse2.
void maskRowAcross(const float* m, const int* col, const float* w, float* out, int n,
                   SimdLevel level);

// Two interpolated rows blended down into n pixels of coverage: the grey
// clamp(upper[x] * (1 - f) + lower[x] * f + 0.5, 0, 255), truncated, in every channel. Every
// level gives the same pixels, bit for bit; Avx2 on a machine without it falls back to Sse2.
void maskRowDown(const float* upper, const float* lower, float f, uint32_t* line, int n,
                 SimdLevel level);

}  // namespace tarvok::engine
