// The opaque rectangle of a picture, which the copy back of the kept backdrop leaves out under
// it: every pixel of it opaque, and as much of the picture as its shape allows.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/render/OpaqueRect.h"

using namespace tarvok::engine;

TEST(OpaqueRect, CoversOnlyOpaquePixelsAndMostOfWhatIsOpaque) {
  struct Case {
    const char* what;
    int w, h;
    std::function<uint32_t(int, int)> alpha;
    int expect[4];  // the rectangle wanted
  };
  auto rounded = [](int w, int r, int soft) {
    return [=](int x, int y) -> uint32_t {
      const double cx = std::clamp(x + 0.5, double(r), double(w - r)),
                   cy = std::max(y + 0.5, double(r));
      if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) > r) return 0;
      return y < soft ? 40 + 20 * y : 255;
    };
  };
  const Case cases[] = {
      {"all opaque", 40, 30, [](int, int) -> uint32_t { return 255; }, {0, 0, 40, 30}},
      {"all clear", 40, 30, [](int, int) -> uint32_t { return 0; }, {0, 0, 0, 0}},
      {"all but opaque", 40, 30, [](int, int) -> uint32_t { return 254; }, {0, 0, 0, 0}},
      // A panel's background: rounded top corners, a soft top edge, a translucent side band.
      {"a panel",
       120,
       60,
       [&](int x, int y) -> uint32_t { return x >= 116 ? 200 : rounded(120, 16, 5)(x, y); },
       {4, 5, 116, 60}},
      {"a clear hole in the middle",
       60,
       60,
       [](int x, int y) -> uint32_t {
         return std::abs(x - 30) < 5 && std::abs(y - 30) < 5 ? 0 : 255;
       },
       {0, 0, 60, 26}},
      {"opaque in a band across",
       50,
       40,
       [](int, int y) -> uint32_t { return y >= 10 && y < 25 ? 255 : 128; },
       {0, 10, 50, 25}},
      {"a single opaque column",
       9,
       20,
       [](int x, int) -> uint32_t { return x == 4 ? 255 : 0; },
       {4, 0, 5, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int stride = c.w + 3;  // rows padded, as a surface's may be
    std::vector<uint32_t> px(static_cast<size_t>(stride) * c.h, 0xffffffffu);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) px[static_cast<size_t>(y) * stride + x] = c.alpha(x, y) << 24;
    int r[4];
    opaqueRect(px.data(), c.w, c.h, stride, r);
    for (int y = r[1]; y < r[3]; ++y)
      for (int x = r[0]; x < r[2]; ++x)
        ASSERT_EQ(px[static_cast<size_t>(y) * stride + x] >> 24, 255u) << x << "," << y;
    EXPECT_EQ(std::vector<int>(r, r + 4), std::vector<int>(c.expect, c.expect + 4));
  }
}
