#pragma once
// A translucent colour laid over a row of kept pixels (a backdrop fading over the scene, laid
// over the pixels kept under it as they are copied back): the inner loop, apart so that each
// instruction set's loop can be checked against the others.
#include <cstdint>

#include "engine/render/TurnedRun.h"

namespace tarvok::engine {

// dst = src + kept * (255 - src alpha) / 255 per channel of n premultiplied pixels, rounded as
// Pixman's OVER rounds. Every level gives the same pixels, bit for bit; Avx2 on a machine
// without it falls back to Sse2.
void blendVeilRow(uint32_t* dst, const uint32_t* kept, int n, uint32_t src, SimdLevel level);

}  // namespace tarvok::engine
