#include "engine/render/OpaqueCover.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "engine/display/Image.h"

namespace tarvok::engine {

const int* opaqueInterior(const Assets::Impl::Picture& pic) {
  if (pic.opaqueKnown) return pic.opaqueRect;
  pic.opaqueKnown = true;
  std::fill(pic.opaqueRect, pic.opaqueRect + 4, 0);
  cairo_surface_t* s = pic.surface.get();
  if (s == nullptr || pic.w <= 0 || pic.h <= 0) return pic.opaqueRect;
  cairo_surface_flush(s);
  const unsigned char* d = cairo_image_surface_get_data(s);
  if (d == nullptr) return pic.opaqueRect;
  const int stride = cairo_image_surface_get_stride(s), w = pic.w, h = pic.h;
  // Row by row, how many opaque pixels stand in each column down to this row; the largest
  // rectangle under that skyline, by the stack of rising heights.
  std::vector<int> height(static_cast<size_t>(w) + 1, 0);
  std::vector<int> stack;
  stack.reserve(static_cast<size_t>(w) + 1);
  long best = 0;
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(d + static_cast<ptrdiff_t>(y) * stride);
    for (int x = 0; x < w; ++x) height[x] = (row[x] >> 24) == 0xff ? height[x] + 1 : 0;
    stack.clear();
    for (int x = 0; x <= w; ++x) {
      while (!stack.empty() && height[stack.back()] >= height[x]) {
        const int top = height[stack.back()];
        stack.pop_back();
        const int left = stack.empty() ? 0 : stack.back() + 1;
        const long area = long(top) * (x - left);
        if (area > best) {
          best = area;
          pic.opaqueRect[0] = left;
          pic.opaqueRect[1] = y + 1 - top;
          pic.opaqueRect[2] = x;
          pic.opaqueRect[3] = y + 1;
        }
      }
      stack.push_back(x);
    }
  }
  return pic.opaqueRect;
}

std::optional<Rect> opaqueCoverOf(const Image& image, const Affine& device, Assets::Impl& assets) {
  if (std::string_view(image.typeName()) != "image" || !image.loaded() || image.alpha() < 1 ||
      image.mask() || image.effect() != EffectKind::None)
    return std::nullopt;
  const Color& t = image.tint();
  if (!(t.r == 1 && t.g == 1 && t.b == 1 && t.a == 1)) return std::nullopt;
  if (device.b != 0 || device.c != 0 || !(device.a > 0) || !(device.d > 0)) return std::nullopt;
  const double w = image.width(), h = image.height();
  if (!(w > 0 && h > 0)) return std::nullopt;
  const Assets::Impl::Picture& pic = assets.picture(image.file(), image.folder());
  if (!pic.surface || pic.w <= 0 || pic.h <= 0) return std::nullopt;
  const int* r = opaqueInterior(pic);
  if (r[2] <= r[0] || r[3] <= r[1]) return std::nullopt;
  // Device pixels per picture pixel along each axis.
  const double sx = device.a * w / pic.w, sy = device.d * h / pic.h;
  if (!(sx >= 0.25 && sy >= 0.25 && sx <= 64 && sy <= 64)) return std::nullopt;
  // Inward by the reach of a filter shrinking the picture (its taps spread over about one
  // device pixel's worth of picture pixels each way) plus a bilinear tap, then by the half
  // pixel a copy shown at the nearest whole pixel moves and the edge of the rectangle filled.
  const double mx = 2 + 2 / sx, my = 2 + 2 / sy;
  const double px0 = r[0] + mx, py0 = r[1] + my, px1 = r[2] - mx, py1 = r[3] - my;
  if (px1 <= px0 || py1 <= py0) return std::nullopt;
  const double x0 = std::ceil(device.tx + px0 * sx + 2), y0 = std::ceil(device.ty + py0 * sy + 2);
  const double x1 = std::floor(device.tx + px1 * sx - 2), y1 = std::floor(device.ty + py1 * sy - 2);
  if (!(x1 > x0 && y1 > y0) || !std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) ||
      !std::isfinite(y1))
    return std::nullopt;
  return Rect{x0, y0, x1 - x0, y1 - y0};
}

}  // namespace tarvok::engine
