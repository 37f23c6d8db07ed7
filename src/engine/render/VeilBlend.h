#pragma once
// A translucent colour laid over a row of kept pixels (a backdrop fading in over the scene),
// in each instruction set the machine has: kept apart from the renderer so that each loop can
// be checked against the others.
#include <cstdint>

#include "engine/render/TurnedRun.h"

namespace tarvok::engine {

// dst = src + kept * (255 - src alpha) / 255 per channel, rounded as Pixman's OVER rounds, for
// n pixels (src premultiplied). Every level gives the same pixels, bit for bit; Avx2 on a
// machine without it falls back to Sse2.
void blendVeil(uint32_t* dst, const uint32_t* kept, int n, uint32_t src, SimdLevel level);

}  // namespace tarvok::engine
