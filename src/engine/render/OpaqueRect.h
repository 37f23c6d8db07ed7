#pragma once
// A large rectangle of a picture that is opaque all over (a panel's background but for its
// rounded corners and soft edges), apart so that it can be checked on pixels alone.
#include <cstdint>

namespace tarvok::engine {

// Premultiplied ARGB32 pixels, w x h, `stride` pixels a row. `out` gets x0, y0, x1, y1 of a
// rectangle whose every pixel has alpha 255 (all zero when none): across the middle column,
// over the longest stretch of rows opaque nearly as wide as the widest.
void opaqueRect(const uint32_t* pixels, int w, int h, int stride, int out[4]);

}  // namespace tarvok::engine
