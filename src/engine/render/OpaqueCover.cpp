#include "engine/render/OpaqueCover.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "engine/display/Image.h"
#include "engine/render/OpaqueRect.h"

namespace tarvok::engine {

void opaqueRect(const uint32_t* pixels, int w, int h, int stride, int out[4]) {
  std::fill(out, out + 4, 0);
  if (pixels == nullptr || w <= 0 || h <= 0) return;
  // Each row's opaque run through the middle column, found outward from it (a panel's
  // background: all of its width but at the rounded corners and soft edges).
  std::vector<int> from(static_cast<size_t>(h)), to(static_cast<size_t>(h));
  const int mid = w / 2;
  int widest = 0;
  for (int y = 0; y < h; ++y) {
    const uint32_t* row = pixels + static_cast<ptrdiff_t>(y) * stride;
    int l = mid, r = mid;
    if ((row[mid] >> 24) == 0xff) {
      while (l > 0 && (row[l - 1] >> 24) == 0xff) --l;
      r = mid + 1;
      while (r < w && (row[r] >> 24) == 0xff) ++r;
    }
    from[y] = l, to[y] = r;
    widest = std::max(widest, r - l);
  }
  if (widest == 0) return;
  // The longest stretch of rows whose run spans nearly the widest; the rectangle is what all
  // their runs share (every pixel of it opaque).
  const int wide = widest - widest / 8;
  int bestRows = 0;
  for (int y = 0; y < h;) {
    if (to[y] - from[y] < wide) {
      ++y;
      continue;
    }
    int y1 = y, x0 = 0, x1 = w;
    while (y1 < h && to[y1] - from[y1] >= wide) {
      x0 = std::max(x0, from[y1]);
      x1 = std::min(x1, to[y1]);
      ++y1;
    }
    if (y1 - y > bestRows && x1 > x0) {
      bestRows = y1 - y;
      out[0] = x0, out[1] = y, out[2] = x1, out[3] = y1;
    }
    y = y1;
  }
}

const int* opaqueInterior(const Assets::Impl::Picture& pic) {
  if (pic.opaqueKnown) return pic.opaqueRect;
  pic.opaqueKnown = true;
  std::fill(pic.opaqueRect, pic.opaqueRect + 4, 0);
  cairo_surface_t* s = pic.surface.get();
  if (s == nullptr || pic.w <= 0 || pic.h <= 0) return pic.opaqueRect;
  cairo_surface_flush(s);
  const unsigned char* d = cairo_image_surface_get_data(s);
  if (d == nullptr) return pic.opaqueRect;
  opaqueRect(reinterpret_cast<const uint32_t*>(d), pic.w, pic.h,
             cairo_image_surface_get_stride(s) / 4, pic.opaqueRect);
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
