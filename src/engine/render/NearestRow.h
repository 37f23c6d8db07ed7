#pragma once
// The inner loop of a kept layer shown at the nearest pixel while a pinch moves (see
// nearestOnto): each pixel of a run copied from its column of one layer row. Kept apart from
// the drawing code so that each instruction set's loop can be checked against the others.
#include <cstdint>

#include "engine/render/TurnedRun.h"

namespace tarvok::engine {

// out[i] = row[cols[i]] for i in [0, n); every column lies in [0, rowWidth), and the columns
// never go down from one pixel to the next. Every level gives the same pixels; Avx2 on a
// machine without it falls back to Sse2.
void copyNearestRun(uint32_t* out, const uint32_t* row, int rowWidth, const int32_t* cols, int n,
                    SimdLevel level);

}  // namespace tarvok::engine
