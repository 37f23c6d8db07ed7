#include "engine/display/DrawContext.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/core/Log.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Image.h"
#include "engine/display/Shapes.h"
#include "engine/render/MaskRow.h"
#include "engine/render/NearestRow.h"
#include "engine/render/RenderInternal.h"
#include "engine/render/TurnedRun.h"

namespace tarvok::engine {
namespace {

// A cached picture larger than this many times the frame is not kept: deep zooms show only
// a part of it, and holding it would cost more memory than it saves time.
constexpr double kMaxCachedFrames = 3.0;

cairo_matrix_t toCairo(const Affine& t) {
  return {t.a, t.b, t.c, t.d, t.tx, t.ty};
}

void roundedRectPath(cairo_t* cr, double x, double y, double w, double h, double r) {
  r = std::min({r, w / 2, h / 2});
  if (r <= 0) {
    cairo_rectangle(cr, x, y, w, h);
    return;
  }
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

struct Box {
  double x0, y0, x1, y1;
};

// The device-space box around a rectangle of the current user space.
Box deviceBox(cairo_t* cr, const Rect& b) {
  double xs[4] = {b.x, b.x + b.w, b.x, b.x + b.w}, ys[4] = {b.y, b.y, b.y + b.h, b.y + b.h};
  Box out{1e300, 1e300, -1e300, -1e300};
  for (int i = 0; i < 4; ++i) {
    cairo_user_to_device(cr, &xs[i], &ys[i]);
    out.x0 = std::min(out.x0, xs[i]), out.y0 = std::min(out.y0, ys[i]);
    out.x1 = std::max(out.x1, xs[i]), out.y1 = std::max(out.y1, ys[i]);
  }
  return out;
}

// Clips to a pixel-aligned device box around a local rectangle, so layers stay small.
void clipToDeviceBox(cairo_t* cr, const Rect& b, double margin) {
  Box d = deviceBox(cr, b);
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  cairo_identity_matrix(cr);
  double x0 = std::floor(d.x0 - margin), y0 = std::floor(d.y0 - margin);
  cairo_rectangle(cr, x0, y0, std::ceil(d.x1 + margin) - x0, std::ceil(d.y1 + margin) - y0);
  cairo_clip(cr);
  cairo_set_matrix(cr, &m);
}

void setColor(cairo_t* cr, const Color& c, double alpha) {
  cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a * alpha);
}

// See-through inside the disc, opaque beyond its soft edge, in the object's local frame.
cairo_pattern_t* irisPattern(const IrisEffect& iris, const Rect& b) {
  const double aspect = iris.aspect > 0 ? iris.aspect : 1;
  const double r0 = std::max(0.0, iris.radius), r1 = r0 + std::max(iris.softness, 1e-4);
  cairo_pattern_t* p =
      cairo_pattern_create_radial(iris.x, iris.y / aspect, r0, iris.x, iris.y / aspect, r1);
  cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, 0);
  cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 1);
  cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
  cairo_matrix_t m;
  cairo_matrix_init(&m, 1 / b.w, 0, 0, 1 / (b.h * aspect), -b.x / b.w, -b.y / (b.h * aspect));
  cairo_pattern_set_matrix(p, &m);
  return p;
}

// Content drawn through a mask: the result is a new pattern in the same place.
cairo_pattern_t* throughMask(cairo_t* cr, cairo_pattern_t* content, cairo_pattern_t* mask) {
  cairo_push_group(cr);
  cairo_set_source(cr, content);
  cairo_mask(cr, mask);
  cairo_pattern_destroy(content);
  return cairo_pop_group(cr);
}

void desaturate(cairo_pattern_t* content) {
  cairo_surface_t* s = nullptr;
  if (cairo_pattern_get_surface(content, &s) != CAIRO_STATUS_SUCCESS) return;
  if (cairo_surface_get_type(s) != CAIRO_SURFACE_TYPE_IMAGE) return;
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  if (data == nullptr) return;
  const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    for (int x = 0; x < w; ++x) {
      uint32_t p = row[x];
      if ((p >> 24) == 0) continue;
      uint32_t r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
      uint32_t l = (r * 77 + g * 150 + b * 29 + 128) >> 8;
      row[x] = (p & 0xff000000u) | (l << 16) | (l << 8) | l;
    }
  }
  cairo_surface_mark_dirty(s);
}

// v rounded to `places` decimals (3 or 4), written for a cache key: the keys of every picture
// drawn are built each frame, so this is done with integers, not printf.
void appendFixed(std::string& out, double v, int places) {
  const long long unit = places == 3 ? 1000 : 10000;
  const double k = std::round(v * double(unit));
  if (!(std::abs(k) < 9e15)) {
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", places, v);
    out += buf;
    return;
  }
  long long i = static_cast<long long>(k);
  if (i < 0) {
    out += '-';
    i = -i;
  }
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, i / unit);
  out.append(buf, end);
  out += '.';
  const long long frac = i % unit;
  for (long long d = unit / 10; d > 0; d /= 10) out += static_cast<char>('0' + frac / d % 10);
}

std::string number(double v) {
  std::string out;
  appendFixed(out, v, 3);
  return out;
}

std::string colorKey(const Color& c) {
  std::string out;
  out.reserve(32);
  for (double v : {c.r, c.g, c.b, c.a}) {
    if (!out.empty()) out += ',';
    appendFixed(out, v, 4);
  }
  return out;
}

// Keys are built by appending: GCC 12 warns falsely about chained string operator+.
template <class... Parts>
std::string cat(const Parts&... parts) {
  std::string out;
  (out.append(parts), ...);
  return out;
}

using Painter = std::function<void(cairo_t*, bool fine, double alpha)>;

// Draws a picture-like thing (a picture, a text, a rounded shape) that covers `box` in the
// current user space. While the object's scale and rotation hold still it is rasterised once
// at that transform and then copied 1:1; while they change it is resampled each frame.
// `firstMoves`: seen for the first time (a dialog's pieces as it starts to grow in, a title
// coming in at five times its size), a picture is resampled as a moving one is, and its box is
// owed a proper drawing at the next frame, which keeps the copy if it holds still: most such
// things move on at the next frame, and a copy rasterised finely at a scale never seen again
// cost those frames most of their time.
void drawCached(DrawContext::State& s, const std::string& key, const Rect& box,
                const Painter& paint, bool remember = true, bool firstMoves = false) {
  cairo_t* cr = s.cr;
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  if (!s.caching || s.cache == nullptr) {
    paint(cr, true, s.alpha);
    return;
  }
  double q[4] = {std::round(m.xx * 4096) / 4096, std::round(m.yx * 4096) / 4096,
                 std::round(m.xy * 4096) / 4096, std::round(m.yy * 4096) / 4096};
  std::string full = cat(key, "@", number(q[0]), ",", number(q[1]), ",", number(q[2]), ",",
                         number(q[3]), "#", std::to_string(s.assets->generation));

  // `remember`: whether this transform counts as where the object was last seen (a picture at
  // its own size does not: a turn or a zoom from there starts steady, as from nothing).
  bool steady = true;
  auto& seenMap = *s.seen;
  auto seenIt = seenMap.find(s.current);
  // Only where a proper drawing can follow (not a screenshot's or a capture's single frame).
  // Never inside a layer of its own, which may be kept as drawn.
  const bool firstSight = firstMoves && remember && s.provisional &&
                          s.provisionalBoxes != nullptr && !s.drawingUndrawn && s.layerDepth == 0 &&
                          seenIt == seenMap.end();
  if (firstSight) {
    steady = false;
  } else if (s.layerHeld) {
    // In a layer drawn at the scale it settled at, which may be kept as drawn: drawn properly
    // (below, straight rather than from a copy, which a frame drawn in part may keep at another
    // offset than a full repaint keeps it, or not at all).
    steady = true;
  } else if (seenIt != seenMap.end()) {
    const auto& prev = seenIt->second;
    steady = prev.key == key && std::equal(q, q + 4, prev.m);
    // Drawn again in the same frame (a layer redrawn in several parts): as decided the first
    // time, as a full repaint, drawing it once, decides.
    if (steady && prev.frame == s.frame) steady = !prev.moving;
  }
  if (remember) {
    auto& seen = seenMap[s.current];
    if (seen.frame != s.frame) seen.moving = !steady;
    std::copy(q, q + 4, seen.m);
    seen.key = key;
    seen.frame = s.frame;
  } else if (seenIt != seenMap.end()) {
    seenMap.erase(seenIt);
  }

  auto blit = [&](CachedPicture& e) {
    e.lastFrame = s.frame;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    const double bx = std::round(m.x0 - e.fx) + e.ox, by = std::round(m.y0 - e.fy) + e.oy;
    cairo_set_source_surface(cr, e.surface.get(), bx, by);
    cairo_rectangle(cr, bx, by, cairo_image_surface_get_width(e.surface.get()),
                    cairo_image_surface_get_height(e.surface.get()));
    if (s.alpha >= 1) {
      cairo_fill(cr);
    } else {
      cairo_clip(cr);
      cairo_paint_with_alpha(cr, s.alpha);
    }
    cairo_restore(cr);
  };

  if (s.layerHeld && !firstSight) {
    paint(cr, true, s.alpha);
    return;
  }
  // The parts of a kept layer drawn after it are drawn straight, whatever copies are kept at
  // the moment, as its first parts were: they come out alike however the frames went between.
  auto found = s.drawingUndrawn ? s.cache->end() : s.cache->find(full);
  if (found != s.cache->end()) {
    blit(found->second);
    return;
  }
  if (!steady || s.drawingUndrawn) {
    paint(cr, false, s.alpha);
    // Resampled as a moving one straight onto the frame (first seen, or its scale or turn
    // changed since the last frame): its box is owed a proper drawing, so that a change made
    // once and then held (a dialog grown in to its size) is drawn as a full repaint draws it by
    // the next frame, not left resampled until something else repaints it.
    const bool moved = firstMoves && !steady && !s.drawingUndrawn && remember && s.provisional &&
                       s.provisionalBoxes != nullptr && s.layerDepth == 0;
    if (firstSight || moved) {
      const Box d = deviceBox(cr, box);
      const double x0 = std::floor(d.x0) - 1, y0 = std::floor(d.y0) - 1;
      const double x1 = std::ceil(d.x1) + 1, y1 = std::ceil(d.y1) + 1;
      if (std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1) &&
          x1 > x0 && y1 > y0) {
        s.provisionalBoxes->push_back({x0, y0, x1 - x0, y1 - y0});
        if (s.provisionalOwners != nullptr) s.provisionalOwners->push_back(s.current);
      }
    }
    return;
  }
  // Rasterise at the linear part of the transform; the translation is applied by the blit.
  cairo_matrix_t lin = m;
  lin.x0 = 0;
  lin.y0 = 0;
  cairo_set_matrix(cr, &lin);
  Box d = deviceBox(cr, box);
  cairo_set_matrix(cr, &m);
  // Sized in doubles first: under a deep zoom the box lies beyond what an int holds.
  const double fx = std::floor(d.x0) - 1, fy = std::floor(d.y0) - 1;
  const double fw = std::ceil(d.x1) + 1 - fx, fh = std::ceil(d.y1) + 1 - fy;
  // Measured against the output, not the surface drawn on: inside a layer repainted in part
  // that surface is only a strip of the screen.
  cairo_surface_t* target = cairo_get_target(cr);
  const double framePixels = s.outputPixels > 0
                                 ? s.outputPixels
                                 : double(cairo_image_surface_get_width(target)) *
                                       std::max(1, cairo_image_surface_get_height(target));
  if (!(fw > 0 && fh > 0 && fw <= 16384 && fh <= 16384 && std::abs(fx) < 1e9 &&
        std::abs(fy) < 1e9) ||
      fw * fh > kMaxCachedFrames * framePixels || fw * fh * 4 > s.pictureLimitBytes) {
    paint(cr, false, s.alpha);
    return;
  }
  const int ox = static_cast<int>(fx), oy = static_cast<int>(fy);
  const int w = static_cast<int>(fw), h = static_cast<int>(fh);
  CachedPicture e;
  e.surface.reset(s.copyMemory != nullptr ? s.copyMemory->surface(w, h)
                                          : cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
  e.ox = ox;
  e.oy = oy;
  // Rasterised at this frame's sub-pixel position, so a picture at rest is exact.
  e.fx = m.x0 - std::floor(m.x0);
  e.fy = m.y0 - std::floor(m.y0);
  e.bytes = static_cast<size_t>(cairo_image_surface_get_stride(e.surface.get())) * h;
  {
    CairoPtr c(cairo_create(e.surface.get()));
    cairo_matrix_t at = lin;
    at.x0 = e.fx - ox;
    at.y0 = e.fy - oy;
    cairo_set_matrix(c.get(), &at);
    paint(c.get(), true, 1.0);
  }
  cairo_surface_flush(e.surface.get());
  auto& stored = (*s.cache)[full] = std::move(e);
  blit(stored);
}

}  // namespace

uint64_t mixKey(uint64_t h, uint64_t v) {
  // splitmix64 of the pair: neighbouring inputs land far apart.
  uint64_t z = h ^ (v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

uint64_t mixKey(uint64_t h, double v) {
  uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  return mixKey(h, bits);
}

namespace {
uint64_t subtreeKeyOf(const DisplayObject& obj, bool root) {
  uint64_t h = mixKey(uint64_t{0x7a7}, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&obj)));
  if (!root) h = mixKey(h, obj.revision());
  if (auto* g = dynamic_cast<const Group*>(&obj)) {
    for (size_t i = 0; i < g->numChildren(); ++i) h = mixKey(h, subtreeKeyOf(*g->child(i), false));
  }
  return h;
}

uint64_t lookKey(const DisplayObject& obj, bool isGroup) {
  uint64_t h = isGroup ? subtreeKeyOf(obj, true) : mixKey(uint64_t{1}, obj.revision());
  h = mixKey(h, static_cast<uint64_t>(obj.effect()));
  if (const auto& m = obj.mask()) {
    h = mixKey(h, std::hash<std::string>{}(m->file));
    h = mixKey(h, static_cast<uint64_t>(m->folder));
    for (double v : {m->x, m->y, m->xScale, m->yScale}) h = mixKey(h, v);
  }
  const IrisEffect& i = obj.iris();
  for (double v : {i.x, i.y, i.radius, i.aspect, i.softness}) h = mixKey(h, v);
  if (!isGroup) {
    for (double v : {obj.anchorX(), obj.anchorY(), obj.width(), obj.height()}) h = mixKey(h, v);
  }
  return h;
}

// What a layer's mask and effect make of its content, whatever the content.
uint64_t shapeKey(const DisplayObject& obj) {
  uint64_t h = mixKey(uint64_t{0x5a9e}, static_cast<uint64_t>(obj.effect()));
  if (const auto& m = obj.mask()) {
    h = mixKey(h, std::hash<std::string>{}(m->file));
    h = mixKey(h, static_cast<uint64_t>(m->folder));
    for (double v : {m->x, m->y, m->xScale, m->yScale}) h = mixKey(h, v);
  }
  const IrisEffect& i = obj.iris();
  for (double v : {i.x, i.y, i.radius, i.aspect, i.softness}) h = mixKey(h, v);
  return h;
}

struct IBox {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  int w() const { return x1 - x0; }
  int h() const { return y1 - y0; }
};

IBox intersect(const IBox& a, const IBox& b) {
  return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

// The parts of `parts` outside `b`.
void cutOut(std::vector<CachedLayer::Part>& parts, const IBox& b) {
  std::vector<CachedLayer::Part> left;
  for (const CachedLayer::Part& p : parts) {
    const IBox c = intersect({p.x0, p.y0, p.x1, p.y1}, b);
    if (c.empty()) {
      left.push_back(p);
      continue;
    }
    if (p.y0 < c.y0) left.push_back({p.x0, p.y0, p.x1, c.y0});
    if (c.y1 < p.y1) left.push_back({p.x0, c.y1, p.x1, p.y1});
    if (p.x0 < c.x0) left.push_back({p.x0, c.y0, c.x0, c.y1});
    if (c.x1 < p.x1) left.push_back({c.x1, c.y0, p.x1, c.y1});
  }
  parts = std::move(left);
}

// Device pixels covered by a device box, as whole pixels, limited to what an int holds.
IBox wholePixels(const Box& d, double margin) {
  auto lim = [](double v) { return static_cast<int>(std::clamp(v, -1e9, 1e9)); };
  return {lim(std::floor(d.x0 - margin)), lim(std::floor(d.y0 - margin)),
          lim(std::ceil(d.x1 + margin)), lim(std::ceil(d.y1 + margin))};
}

// Marks a fading group's layer (drawFadingLayer) with the device pixels of the target it is
// blended onto.
cairo_user_data_key_t heldKey;

// The device pixels of the target drawn on: inside a fading group's layer, those of the target
// under it, as inside a pushed group (what is drawn there is drawn as it would be there).
IBox targetPixels(cairo_t* cr) {
  cairo_surface_t* target = cairo_get_target(cr);
  if (const auto* held = static_cast<const IBox*>(cairo_surface_get_user_data(target, &heldKey)))
    return *held;
  return {0, 0, cairo_image_surface_get_width(target), cairo_image_surface_get_height(target)};
}

// Whether the target's pixel (0, 0) is device pixel (0, 0) (not a fading group's layer).
bool targetAtOrigin(cairo_t* cr) {
  double ox = 0, oy = 0;
  cairo_surface_get_device_offset(cairo_get_target(cr), &ox, &oy);
  return ox == 0 && oy == 0;
}

// The pixels the current clip lets through, in device space.
IBox clipPixels(cairo_t* cr) {
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  cairo_identity_matrix(cr);
  double x0, y0, x1, y1;
  cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
  cairo_set_matrix(cr, &m);
  return wholePixels({x0, y0, x1, y1}, 0);
}

// The rectangles the current clip is made of, each within `within`, in device pixels; the
// clip's extents when it is not a list of rectangles.
std::vector<IBox> clipParts(cairo_t* cr, const IBox& within) {
  std::vector<IBox> out;
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  cairo_identity_matrix(cr);
  cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr);
  cairo_set_matrix(cr, &m);
  if (list->status == CAIRO_STATUS_SUCCESS && list->num_rectangles > 0) {
    for (int i = 0; i < list->num_rectangles; ++i) {
      const cairo_rectangle_t& r = list->rectangles[i];
      const IBox part =
          intersect(wholePixels({r.x, r.y, r.x + r.width, r.y + r.height}, 0), within);
      if (!part.empty()) out.push_back(part);
    }
  } else {
    out.push_back(within);
  }
  cairo_rectangle_list_destroy(list);
  return out;
}

// Device boxes as whole pixels within `within`; boxes that overlap or touch are one.
std::vector<IBox> mergedParts(const std::vector<Rect>& boxes, const IBox& within) {
  std::vector<IBox> parts;
  for (const Rect& r : boxes) {
    IBox part = intersect(wholePixels({r.x, r.y, r.x + r.w, r.y + r.h}, 0), within);
    if (part.empty()) continue;
    for (size_t i = 0; i < parts.size();) {
      const IBox& o = parts[i];
      if (o.x0 <= part.x1 && part.x0 <= o.x1 && o.y0 <= part.y1 && part.y0 <= o.y1) {
        part = {std::min(o.x0, part.x0), std::min(o.y0, part.y0), std::max(o.x1, part.x1),
                std::max(o.y1, part.y1)};
        parts.erase(parts.begin() + static_cast<long>(i));
        i = 0;
      } else {
        ++i;
      }
    }
    parts.push_back(part);
  }
  return parts;
}

// For each row of a mask (coverage in the alpha of an ARGB32 surface), its longest run of
// columns covered whole [first, second) (first == second: none): found once per mask and kept
// with it (a mask's pixels never change once made). Null when it could not be kept.
const std::vector<std::pair<int, int>>* wholeSpans(cairo_surface_t* mask) {
  static cairo_user_data_key_t key;  // the address names the data kept with the mask
  using Spans = std::vector<std::pair<int, int>>;
  if (auto* kept = static_cast<const Spans*>(cairo_surface_get_user_data(mask, &key))) return kept;
  cairo_surface_flush(mask);
  const int mw = cairo_image_surface_get_width(mask), mh = cairo_image_surface_get_height(mask);
  const int ms = cairo_image_surface_get_stride(mask);
  const unsigned char* md = cairo_image_surface_get_data(mask);
  if (md == nullptr || mw <= 0 || mh <= 0) return nullptr;
  auto spans = std::make_unique<Spans>(static_cast<size_t>(mh));
  for (int y = 0; y < mh; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(md + static_cast<ptrdiff_t>(y) * ms);
    std::pair<int, int>& best = (*spans)[static_cast<size_t>(y)];
    for (int x = 0; x < mw;) {
      if ((row[x] >> 24) != 0xff) {
        ++x;
        continue;
      }
      const int from = x;
      while (x < mw && (row[x] >> 24) == 0xff) ++x;
      if (x - from > best.second - best.first) best = {from, x};
    }
  }
  if (cairo_surface_set_user_data(mask, &key, spans.get(), [](void* p) {
        delete static_cast<Spans*>(p);
      }) != CAIRO_STATUS_SUCCESS)
    return nullptr;
  return spans.release();
}

// Resamples a mask (coverage in the alpha of an ARGB32 surface) bilinearly into `out`, whose
// pixel (x, y) shows the mask point (ax * (x + 0.5) + bx, ay * (y + 0.5) + by); beyond the mask
// the coverage is 0. What Cairo's bilinear pattern gives for an unturned transform, a few times
// faster, since each axis is interpolated apart and a mask row is reused for many screen rows.
// Only the pixels `region` of `out` when given (each as resampling all of it gives it).
void scaleMaskAlongAxes(cairo_surface_t* mask, cairo_surface_t* out, double ax, double bx,
                        double ay, double by, const IBox* region = nullptr) {
  cairo_surface_flush(mask);
  const int mw = cairo_image_surface_get_width(mask), mh = cairo_image_surface_get_height(mask);
  const int ms = cairo_image_surface_get_stride(mask);
  const unsigned char* md = cairo_image_surface_get_data(mask);
  const IBox all{0, 0, cairo_image_surface_get_width(out), cairo_image_surface_get_height(out)};
  const IBox reg = region != nullptr ? intersect(*region, all) : all;
  if (reg.empty()) return;
  const int w = reg.w(), h = reg.h();
  const int os = cairo_image_surface_get_stride(out);
  unsigned char* od = cairo_image_surface_get_data(out);
  if (mw <= 0 || mh <= 0 || w <= 0 || h <= 0 || md == nullptr || od == nullptr) return;
  // Per column: the two mask columns and the weight of the second. The columns lie in
  // [-2, mw + 2]: a mask row is read from a copy in floats with clear margins there.
  constexpr int kPad = 3;
  std::vector<int> col0(static_cast<size_t>(w));
  std::vector<float> colW(static_cast<size_t>(w));
  for (int x = 0; x < w; ++x) {
    const double u = std::clamp(ax * (x + reg.x0 + 0.5) + bx - 0.5, -2.0, double(mw) + 1);
    const double f = std::floor(u);
    col0[static_cast<size_t>(x)] = static_cast<int>(f) + kPad;
    colW[static_cast<size_t>(x)] = static_cast<float>(u - f);
  }
  // Clear margins past the last column for the wide loop's loads (eight columns a load).
  std::vector<float> maskRow(static_cast<size_t>(mw) + 2 * kPad + 8, 0.f);
  const SimdLevel level = turnedRunLevel();
  // Where two mask rows are both covered whole at both taps of a column, the coverage is 255
  // (255 (1 - w) + 255 w is 255 but for a rounding far below the half added), so those
  // columns are filled, neither interpolated nor blended (a window's middle). The columns
  // grow with x only when the mask is not mirrored.
  const std::vector<std::pair<int, int>>* spans = ax > 0 ? wholeSpans(mask) : nullptr;
  // The screen columns [first, second) whose both taps lie in mask rows r0 and r1's runs
  // covered whole (and in r2's when given).
  auto wholeColumns = [&](int r0, int r1, int r2) -> std::pair<int, int> {
    if (spans == nullptr) return {0, 0};
    int a = 0, b = mw;
    for (const int r : {r0, r1, r2}) {
      if (r == INT32_MIN) continue;
      if (r < 0 || r >= mh) return {0, 0};
      a = std::max(a, (*spans)[static_cast<size_t>(r)].first);
      b = std::min(b, (*spans)[static_cast<size_t>(r)].second);
    }
    // Taps col0[x] - kPad and col0[x] - kPad + 1 both within [a, b).
    if (b - a < 2) return {0, 0};
    const int xa =
        static_cast<int>(std::lower_bound(col0.begin(), col0.end(), a + kPad) - col0.begin());
    const int xb =
        static_cast<int>(std::lower_bound(col0.begin(), col0.end(), b - 1 + kPad) - col0.begin());
    return xa < xb ? std::pair{xa, xb} : std::pair{0, 0};
  };
  // One mask row interpolated across the screen's columns (beyond the mask: clear), but for
  // those whole in it and in the rows either side (every screen row that reads this one fills
  // them: it is blended with one of those).
  auto across = [&](int my, std::vector<float>& row) {
    if (my < 0 || my >= mh) {
      row.assign(static_cast<size_t>(w), 0.f);
      return;
    }
    row.resize(static_cast<size_t>(w));  // every column read is written below
    const auto* src = reinterpret_cast<const uint32_t*>(md + static_cast<ptrdiff_t>(my) * ms);
    maskRowAlphas(src, maskRow.data() + kPad, mw, level);
    const auto [xa, xb] = wholeColumns(my - 1, my, my + 1);
    maskRowAcross(maskRow.data(), col0.data(), colW.data(), row.data(), xa, level);
    maskRowAcross(maskRow.data(), col0.data() + xb, colW.data() + xb, row.data() + xb, w - xb,
                  level);
  };
  std::vector<float> upper, lower;
  int upperRow = INT32_MIN, lowerRow = INT32_MIN;
  for (int y = 0; y < h; ++y) {
    const double v = std::clamp(ay * (y + reg.y0 + 0.5) + by - 0.5, -2.0, double(mh) + 1);
    const int r = static_cast<int>(std::floor(v));
    const float f = static_cast<float>(v - r);
    if (r == lowerRow) {
      std::swap(upper, lower);
      upperRow = r;
      lowerRow = INT32_MIN;
    }
    if (r != upperRow) across(r, upper), upperRow = r;
    if (r + 1 != lowerRow) across(r + 1, lower), lowerRow = r + 1;
    auto* line = reinterpret_cast<uint32_t*>(od + static_cast<ptrdiff_t>(y + reg.y0) * os) + reg.x0;
    const auto [xa, xb] = wholeColumns(r, r + 1, INT32_MIN);
    maskRowDown(upper.data(), lower.data(), f, line, xa, level);
    std::fill(line + xa, line + xb, 0xffffffffu);
    maskRowDown(upper.data() + xb, lower.data() + xb, f, line + xb, w - xb, level);
  }
  cairo_surface_mark_dirty(out);
}

// Multiplies the layer, within the box (cx, cy, cw, ch) of its pixels, by a coverage (the alpha
// of an A8 or ARGB32 surface) placed at (x, y) of the layer.
void keepWhere(cairo_surface_t* layer, cairo_surface_t* coverage, int x, int y, int cx, int cy,
               int cw, int ch) {
  CairoPtr c(cairo_create(layer));
  cairo_rectangle(c.get(), cx, cy, cw, ch);
  cairo_clip(c.get());
  cairo_set_operator(c.get(), CAIRO_OPERATOR_DEST_IN);
  cairo_set_source_surface(c.get(), coverage, x, y);
  cairo_paint(c.get());
}
}  // namespace

uint64_t subtreeKey(const DisplayObject& obj) {
  return subtreeKeyOf(obj, true);
}

std::optional<Rect> maskExtent(const DisplayObject& obj, Assets::Impl& assets) {
  const auto& mask = obj.mask();
  if (!mask) return std::nullopt;
  cairo_surface_t* ms = assets.mask(mask->file, mask->folder);
  if (ms == nullptr) return std::nullopt;
  // The mask is centred on the object's position (its anchor point; a group's origin).
  const bool isGroup = dynamic_cast<const Group*>(&obj) != nullptr;
  const double ox = isGroup ? 0 : obj.anchorX() * obj.width();
  const double oy = isGroup ? 0 : obj.anchorY() * obj.height();
  const double hw = (cairo_image_surface_get_width(ms) / 2.0 + 1) * std::abs(mask->xScale);
  const double hh = (cairo_image_surface_get_height(ms) / 2.0 + 1) * std::abs(mask->yScale);
  return Rect{ox + mask->x - hw, oy + mask->y - hh, 2 * hw, 2 * hh};
}

Rect irisBox(const IrisEffect& iris, const Rect& b) {
  const double aspect = iris.aspect > 0 ? iris.aspect : 1;
  const double r1 = std::max(0.0, iris.radius) + std::max(iris.softness, 1e-4);
  const double cx = b.x + iris.x * b.w, cy = b.y + iris.y * b.h;
  const double rx = r1 * b.w, ry = r1 * b.h * aspect;
  return {cx - rx, cy - ry, 2 * rx, 2 * ry};
}

SurfacePtr irisCoverage(const IrisEffect& iris, const Rect& b, const cairo_matrix_t& m, int x,
                        int y, int w, int h) {
  SurfacePtr out(cairo_image_surface_create(CAIRO_FORMAT_A8, std::max(w, 1), std::max(h, 1)));
  cairo_matrix_t inv = m;
  if (w <= 0 || h <= 0 || b.w <= 0 || b.h <= 0 ||
      cairo_matrix_invert(&inv) != CAIRO_STATUS_SUCCESS) {
    return out;
  }
  const double aspect = iris.aspect > 0 ? iris.aspect : 1;
  const double r0 = std::max(0.0, iris.radius), r1 = r0 + std::max(iris.softness, 1e-4);
  const double r0s = r0 * r0, r1s = r1 * r1, span = r1 - r0;
  // Pattern space: u = (lx - b.x) / b.w - cx, v = (ly - b.y) / (b.h * aspect) - cy, each
  // affine in the device pixel.
  const double sx = 1 / b.w, sy = 1 / (b.h * aspect);
  const double ua = inv.xx * sx, ub = inv.xy * sx, uc = (inv.x0 - b.x) * sx - iris.x;
  const double va = inv.yx * sy, vb = inv.yy * sy, vc = (inv.y0 - b.y) * sy - iris.y / aspect;
  cairo_surface_flush(out.get());
  unsigned char* data = cairo_image_surface_get_data(out.get());
  const int stride = cairo_image_surface_get_stride(out.get());
  for (int row = 0; row < h; ++row) {
    unsigned char* line = data + static_cast<ptrdiff_t>(row) * stride;
    const double py = y + row + 0.5;
    // Each pixel from its own place, so it comes out the same whatever else is drawn with it.
    const double ur = ub * py + uc, vr = vb * py + vc;
    for (int col = 0; col < w; ++col) {
      const double px = x + col + 0.5;
      const double u = ua * px + ur, v = va * px + vr;
      const double d2 = u * u + v * v;
      if (d2 <= r0s) {
        line[col] = 0;
      } else if (d2 >= r1s) {
        line[col] = 255;
      } else {
        line[col] = static_cast<unsigned char>(
            std::lround(std::clamp((std::sqrt(d2) - r0) / span, 0.0, 1.0) * 255));
      }
    }
  }
  cairo_surface_mark_dirty(out.get());
  return out;
}

namespace {

// Draws a masked or filtered object into a layer of its own covering `area` (device pixels),
// then applies its effect and mask there: one layer, the mask resampled once at screen
// resolution.
// An ARGB32 surface of w x h over `pixels`, which it grows as needed (cleared when asked); the
// memory outlives the surface, so drawing into it again touches no fresh pages.
template <class Alloc>
SurfacePtr surfaceOver(std::vector<uint32_t, Alloc>& pixels, int w, int h, bool clear) {
  const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
  if (pixels.size() < n) pixels.resize(n);
  if (clear) std::fill_n(pixels.begin(), n, 0u);
  return SurfacePtr(cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(pixels.data()), CAIRO_FORMAT_ARGB32, w, h, w * 4));
}

// A clear ARGB32 surface of w x h with pixels of its own, as cairo_image_surface_create gives,
// but a large one over PixelMemory (mapped in large pages where the system has them: a layer
// kept at a new scale when a zoom settles is a screen or more of fresh pages). Fresh memory is
// clear already: only the pages drawn on become resident.
SurfacePtr clearSurface(int w, int h) {
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w);
  const size_t bytes = stride > 0 && h > 0 ? static_cast<size_t>(stride) * h : 0;
  if (bytes < kLargePixelBuffer)
    return SurfacePtr(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
  struct Owned {
    void* p;
    size_t bytes;
  };
  Owned* owned = nullptr;
  try {
    owned = new Owned{allocateClearPixelMemory(bytes), bytes};
  } catch (const std::bad_alloc&) {
    // No memory for it: cairo's own surface says so as it does for any layer.
    return SurfacePtr(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
  }
  SurfacePtr out(cairo_image_surface_create_for_data(static_cast<unsigned char*>(owned->p),
                                                     CAIRO_FORMAT_ARGB32, w, h, stride));
  static cairo_user_data_key_t key;
  auto release = [](void* o) {
    auto* m = static_cast<Owned*>(o);
    releasePixelMemory(m->p, m->bytes);
    delete m;
  };
  if (cairo_surface_set_user_data(out.get(), &key, owned, release) != CAIRO_STATUS_SUCCESS) {
    // (Not owned, it cannot keep the pixels: drawn over cairo's own.)
    out.reset();
    release(owned);
    return SurfacePtr(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
  }
  return out;
}

// The object's mask (`ms`, scaled to something) resampled to the device pixels `area` of a
// layer drawn at m: kept in the renderer's masks when `keep` (and reused while the key holds),
// else in `fresh`.
// `need`: the device pixels wanted now (null: all); while the layer neither turns nor shears,
// the rest is resampled when it is wanted.
ScaledMask* scaledMask(DrawContext::State& s, const DisplayObject& obj, bool isGroup,
                       cairo_surface_t* ms, const cairo_matrix_t& m, const IBox& area, bool keep,
                       ScaledMask& fresh, const IBox* need = nullptr) {
  const MaskSpec* mask = &*obj.mask();
  // The mask is centred on the object's position (its anchor point; a group's origin).
  const double ox = isGroup ? 0 : obj.anchorX() * obj.width();
  const double oy = isGroup ? 0 : obj.anchorY() * obj.height();
  const double mw = cairo_image_surface_get_width(ms), mh = cairo_image_surface_get_height(ms);
  uint64_t key = mixKey(uint64_t{0x3a5c}, std::hash<std::string>{}(mask->file));
  for (double v : {mask->x, mask->y, mask->xScale, mask->yScale, ox, oy, m.xx, m.yx, m.xy, m.yy,
                   m.x0 - area.x0, m.y0 - area.y0}) {
    key = mixKey(key, v);
  }
  key = mixKey(key, static_cast<uint64_t>(area.w()));
  key = mixKey(key, static_cast<uint64_t>(area.h()));
  key = mixKey(key, s.assets->generation);
  ScaledMask* scaled = nullptr;
  if (keep && s.masks != nullptr) {
    scaled = &(*s.masks)[&obj];
  } else {
    scaled = &fresh;
  }
  cairo_matrix_t at = m;
  at.x0 -= area.x0;
  at.y0 -= area.y0;
  const double cu = mw / 2 - (ox + mask->x) / mask->xScale;
  const double cv = mh / 2 - (oy + mask->y) / mask->yScale;
  const bool alongAxes = at.yx == 0 && at.xy == 0 && at.xx != 0 && at.yy != 0;
  // Neither turned nor sheared (a pinch, a pan): resampled along each axis apart, only where
  // wanted when asked (a layer kept in part).
  auto resamplePending = [&] {
    const IBox all{0, 0, area.w(), area.h()};
    const IBox want = need != nullptr ? intersect({need->x0 - area.x0, need->y0 - area.y0,
                                                   need->x1 - area.x0, need->y1 - area.y0},
                                                  all)
                                      : all;
    std::vector<IBox> todo;
    for (const CachedLayer::Part& p : scaled->pending) {
      const IBox c = intersect({p.x0, p.y0, p.x1, p.y1}, want);
      if (!c.empty()) todo.push_back(c);
    }
    const double ax = 1 / (at.xx * mask->xScale), ay = 1 / (at.yy * mask->yScale);
    for (const IBox& c : todo) {
      scaleMaskAlongAxes(ms, scaled->surface.get(), ax, cu - at.x0 * ax, ay, cv - at.y0 * ay, &c);
      cutOut(scaled->pending, c);
    }
  };
  if (scaled->surface && scaled->key == key && !scaled->pending.empty()) resamplePending();
  if (!scaled->surface || scaled->key != key) {
    // Every pixel is written below: no clearing. The pixels stay for the next change.
    scaled->surface.reset();
    scaled->surface = surfaceOver(scaled->pixels, area.w(), area.h(), false);
    scaled->key = key;
    scaled->bytes = scaled->pixels.size() * sizeof(uint32_t);
    scaled->pending.clear();
    if (alongAxes) {
      scaled->pending = {{0, 0, area.w(), area.h()}};
      resamplePending();
    } else {
      CairoPtr c(cairo_create(scaled->surface.get()));
      cairo_set_matrix(c.get(), &at);
      cairo_pattern_t* mp = cairo_pattern_create_for_surface(ms);
      cairo_matrix_t pm;
      cairo_matrix_init(&pm, 1 / mask->xScale, 0, 0, 1 / mask->yScale, cu, cv);
      cairo_pattern_set_matrix(mp, &pm);
      cairo_pattern_set_filter(mp, CAIRO_FILTER_BILINEAR);
      cairo_set_source(c.get(), mp);
      cairo_paint(c.get());
      cairo_pattern_destroy(mp);
    }
    cairo_surface_flush(scaled->surface.get());
  }
  scaled->lastFrame = s.frame;
  return scaled;
}

// ---- A shade drawn last in a masked group (the radar's shade over the question picture)

// A plain rectangle seen through an iris in a masked group (its shade, see shadeIndex), as it
// lies on the device. Unturned, so the iris's distance splits into a part per column and a part per
// row.
struct ShadeLook {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the rectangle on the device
  double ua = 0, uc = 0, vb = 0,
         vc = 0;  // iris space: u = ua (x + 0.5) + uc, v = vb (y + 0.5) + vc
  float r0 = 0, r0s = 0, r1s = 0, perSpan = 1;
  float alpha255 = 0;   // the fill's alpha times the shade's, 0..255
  uint32_t colour = 0;  // the fill, 0xffRRGGBB
  size_t index = 0;     // its place among the group's children
  bool after = false;   // children drawn over it
};

}  // namespace

std::optional<size_t> shadeIndex(const Group& g) {
  for (size_t i = g.numChildren(); i-- > 0;) {
    const DisplayObject& c = *g.child(i);
    if (c.isVisible() && c.alpha() > 0 && !c.isRemoved() && c.effect() == EffectKind::Iris &&
        !c.mask() && std::string_view(c.typeName()) == "rect" &&
        dynamic_cast<const Rectangle*>(&c) != nullptr)
      return i;
  }
  return std::nullopt;
}

namespace {

// The group's shade (see shadeIndex), when it is one this path draws: a square-cornered
// rectangle, unturned on the device; the group masked, without an effect.
std::optional<ShadeLook> groupShade(const DisplayObject& obj, const cairo_matrix_t& m) {
  const auto* g = dynamic_cast<const Group*>(&obj);
  if (g == nullptr || !obj.mask() || obj.effect() != EffectKind::None) return std::nullopt;
  const std::optional<size_t> at = shadeIndex(*g);
  if (!at) return std::nullopt;
  const DisplayObject& last = *g->child(*at);
  const auto* r = static_cast<const Rectangle*>(&last);
  if (r->cornerRadius() > 0 || !(r->width() > 0 && r->height() > 0)) return std::nullopt;
  const Affine t = last.localTransform();
  const double det = t.determinant();
  if (!std::isfinite(det) || std::abs(det) < 1e-12) return std::nullopt;
  const cairo_matrix_t local = toCairo(t);
  cairo_matrix_t d;
  cairo_matrix_multiply(&d, &local, &m);
  if (d.xy != 0 || d.yx != 0 || d.xx == 0 || d.yy == 0) return std::nullopt;
  const double w = r->width(), h = r->height();
  const IrisEffect& iris = last.iris();
  ShadeLook s;
  s.index = *at;
  s.after = *at + 1 < g->numChildren();
  s.x0 = std::min(d.x0, d.x0 + d.xx * w), s.x1 = std::max(d.x0, d.x0 + d.xx * w);
  s.y0 = std::min(d.y0, d.y0 + d.yy * h), s.y1 = std::max(d.y0, d.y0 + d.yy * h);
  // As irisCoverage maps a device pixel into the iris's space.
  const double aspect = iris.aspect > 0 ? iris.aspect : 1;
  const double r0 = std::max(0.0, iris.radius), r1 = r0 + std::max(iris.softness, 1e-4);
  const double sx = 1 / w, sy = 1 / (h * aspect);
  s.ua = sx / d.xx, s.uc = -d.x0 / d.xx * sx - iris.x;
  s.vb = sy / d.yy, s.vc = -d.y0 / d.yy * sy - iris.y / aspect;
  s.r0 = float(r0), s.r0s = float(r0 * r0), s.r1s = float(r1 * r1),
  s.perSpan = float(1 / (r1 - r0));
  const Color& f = r->fill();
  s.alpha255 = float(std::clamp(f.a * last.alpha(), 0.0, 1.0) * 255);
  auto c8 = [](double v) {
    return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
  };
  s.colour = 0xff000000u | (c8(f.r) << 16) | (c8(f.g) << 8) | c8(f.b);
  for (double v : {s.x0, s.x1, s.y0, s.y1, s.ua, s.uc, s.vb, s.vc, r1})
    if (!std::isfinite(v)) return std::nullopt;
  return s;
}

// The shade's per-column terms over device columns [x0, x1): the iris's u squared, and how much
// of each column the rectangle covers.
struct ShadeColumns {
  std::vector<float> u2, cover;
};

ShadeColumns shadeColumns(const ShadeLook& g, int x0, int x1) {
  ShadeColumns c;
  const auto n = static_cast<size_t>(std::max(0, x1 - x0));
  // Room for a last group of four read whole.
  c.u2.resize(n + 4);
  c.cover.resize(n + 4);
  for (size_t i = 0; i < n; ++i) {
    const double x = x0 + double(i);
    const double u = g.ua * (x + 0.5) + g.uc;
    c.u2[i] = float(u * u);
    c.cover[i] = float(std::clamp(std::min(x + 1, g.x1) - std::max(x, g.x0), 0.0, 1.0));
  }
  return c;
}

inline uint32_t div255(uint32_t v) {
  v += 128;
  return (v + (v >> 8)) >> 8;
}

// n pixels of `src` times the mask's coverage there (its alpha), rounded as Pixman's DEST_IN
// rounds.
void throughMaskSpan(const uint32_t* src, const uint32_t* mask, uint32_t* dst, int n) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128);
  auto mul = [&](__m128i a, __m128i b) {
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(a, b), half);
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
  };
  for (; i + 4 <= n; i += 4) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const __m128i k = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + i));
    // Each pixel's alpha (its coverage) across its channels.
    auto alphas = [](__m128i x) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, 0xff), 0xff); };
    const __m128i lo = mul(_mm_unpacklo_epi8(p, zero), alphas(_mm_unpacklo_epi8(k, zero)));
    const __m128i hi = mul(_mm_unpackhi_epi8(p, zero), alphas(_mm_unpackhi_epi8(k, zero)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; i < n; ++i) {
    const uint32_t p = src[i], k = mask[i] >> 24;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) out |= div255(((p >> shift) & 0xffu) * k) << shift;
    dst[i] = out;
  }
}

// Columns [x0, x1) of device row y (the pointers at column x0; `cols` starts at column
// `colsFrom`): out = mask × (shade over what lies under), from what lies under already through
// the mask: out = k · colour + (1 − s) · masked, with s the shade's coverage, k = mask × s.
// Every pixel comes out the same whichever run it is drawn in.
void shadeSpan(const ShadeLook& g, const ShadeColumns& cols, int colsFrom, int y,
               const uint32_t* masked, const uint32_t* mask, uint32_t* out, int x0, int x1) {
  const double v = g.vb * (y + 0.5) + g.vc;
  const float v2 = float(v * v);
  const double yd = y;
  const float rowA =
      float(std::clamp(std::min(yd + 1, g.y1) - std::max(yd, g.y0), 0.0, 1.0)) * g.alpha255;
  const float* u2 = cols.u2.data() + (x0 - colsFrom);
  const float* cover = cols.cover.data() + (x0 - colsFrom);
  const int n = x1 - x0;
  auto alphaAt = [&](int i) {
    const float d2 = u2[i] + v2;
    float c;
    if (d2 <= g.r0s) {
      c = 0;
    } else if (d2 >= g.r1s) {
      c = 1;
    } else {
      c = std::min(std::max((std::sqrt(d2) - g.r0) * g.perSpan, 0.f), 1.f);
    }
    return static_cast<uint32_t>(c * cover[i] * rowA + 0.5f);
  };
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), half16 = _mm_set1_epi16(128);
  const __m128i full = _mm_set1_epi16(255);
  const __m128i colour =
      _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(g.colour)), zero);  // two pixels
  const __m128 v2s = _mm_set1_ps(v2), rowAs = _mm_set1_ps(rowA), halfs = _mm_set1_ps(0.5f);
  const __m128 r0 = _mm_set1_ps(g.r0), r0s = _mm_set1_ps(g.r0s), r1s = _mm_set1_ps(g.r1s);
  const __m128 perSpan = _mm_set1_ps(g.perSpan), one = _mm_set1_ps(1.f), nil = _mm_setzero_ps();
  // Beyond the disc, over the whole rectangle and the whole mask, the shade's coverage is the
  // row's (as the general step below computes it): its colour part a constant.
  const uint32_t rowS = static_cast<uint32_t>(rowA + 0.5f);
  const __m128i rowColour = _mm_mullo_epi16(colour, _mm_set1_epi16(static_cast<int16_t>(rowS)));
  const __m128i rowRest = _mm_set1_epi16(static_cast<int16_t>(255 - rowS));
  const __m128i opaque = _mm_set1_epi32(-1);
  auto div = [&](__m128i t) {
    t = _mm_add_epi16(t, half16);
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
  };
  for (; i + 4 <= n; i += 4) {
    const __m128 d2 = _mm_add_ps(_mm_loadu_ps(u2 + i), v2s);
    const __m128 inner = _mm_cmple_ps(d2, r0s), outer = _mm_cmpge_ps(d2, r1s);
    if (_mm_movemask_ps(inner) == 0xf) {
      // Inside the lit disc: what lies under, as it is.
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(masked + i)));
      continue;
    }
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(masked + i));
    if (_mm_movemask_ps(outer) == 0xf &&
        _mm_movemask_ps(_mm_cmpeq_ps(_mm_loadu_ps(cover + i), one)) == 0xf &&
        _mm_movemask_epi8(_mm_cmpeq_epi32(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + i)), opaque)) == 0xffff) {
      const __m128i lo =
          div(_mm_add_epi16(rowColour, _mm_mullo_epi16(rowRest, _mm_unpacklo_epi8(p, zero))));
      const __m128i hi =
          div(_mm_add_epi16(rowColour, _mm_mullo_epi16(rowRest, _mm_unpackhi_epi8(p, zero))));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
      continue;
    }
    __m128 c = one;
    if (_mm_movemask_ps(outer) != 0xf) {
      const __m128 soft =
          _mm_min_ps(_mm_max_ps(_mm_mul_ps(_mm_sub_ps(_mm_sqrt_ps(d2), r0), perSpan), nil), one);
      c = _mm_or_ps(_mm_and_ps(outer, one), _mm_andnot_ps(outer, _mm_andnot_ps(inner, soft)));
    }
    const __m128i s = _mm_cvttps_epi32(
        _mm_add_ps(_mm_mul_ps(_mm_mul_ps(c, _mm_loadu_ps(cover + i)), rowAs), halfs));
    const __m128i mk =
        _mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + i)), 24);
    const __m128i k = div(_mm_mullo_epi16(mk, s));  // in the low half of each 32-bit lane
    // Each pixel's s and k across its four channels.
    const __m128i s16 = _mm_packs_epi32(s, s), k16 = _mm_packs_epi32(k, k);
    const __m128i sd = _mm_unpacklo_epi16(s16, s16), kd = _mm_unpacklo_epi16(k16, k16);
    const __m128i lo =
        div(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi32(kd, kd), colour),
                          _mm_mullo_epi16(_mm_sub_epi16(full, _mm_unpacklo_epi32(sd, sd)),
                                          _mm_unpacklo_epi8(p, zero))));
    const __m128i hi =
        div(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi32(kd, kd), colour),
                          _mm_mullo_epi16(_mm_sub_epi16(full, _mm_unpackhi_epi32(sd, sd)),
                                          _mm_unpackhi_epi8(p, zero))));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; i < n; ++i) {
    const uint32_t s = alphaAt(i), k = div255((mask[i] >> 24) * s), p = masked[i];
    uint32_t o = 0;
    for (int shift = 0; shift < 32; shift += 8)
      o |= div255(k * ((g.colour >> shift) & 0xffu) + (255 - s) * ((p >> shift) & 0xffu)) << shift;
    out[i] = o;
  }
}

// Draws the children [from, to) of a group (those under its shade, or over it).
void drawChildren(DrawContext& ctx, const DisplayObject& obj, size_t from, size_t to) {
  const auto& g = static_cast<const Group&>(obj);
  for (size_t i = from; i < to && i < g.numChildren(); ++i) ctx.drawObject(*g.child(i));
}

// n pixels of what the children over the shade drew (`over`), through the mask, laid over
// `out`: out = mask × over + (1 − over's alpha) × out.
void overSpan(const uint32_t* over, const uint32_t* mask, uint32_t* out, int n) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128), full = _mm_set1_epi16(255);
  auto alphas = [](__m128i x) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, 0xff), 0xff); };
  auto mix = [&](__m128i o, __m128i k, __m128i p) {
    __m128i t = _mm_add_epi16(_mm_mullo_epi16(o, alphas(k)),
                              _mm_mullo_epi16(_mm_sub_epi16(full, alphas(o)), p));
    t = _mm_add_epi16(t, half);
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
  };
  for (; i + 4 <= n; i += 4) {
    const __m128i o = _mm_loadu_si128(reinterpret_cast<const __m128i*>(over + i));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(o, zero)) == 0xffff) continue;
    const __m128i k = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + i));
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i));
    const __m128i lo =
        mix(_mm_unpacklo_epi8(o, zero), _mm_unpacklo_epi8(k, zero), _mm_unpacklo_epi8(p, zero));
    const __m128i hi =
        mix(_mm_unpackhi_epi8(o, zero), _mm_unpackhi_epi8(k, zero), _mm_unpackhi_epi8(p, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; i < n; ++i) {
    const uint32_t o = over[i];
    if (o == 0) continue;
    const uint32_t k = mask[i] >> 24, rest = 255 - (o >> 24), p = out[i];
    uint32_t r = 0;
    for (int shift = 0; shift < 32; shift += 8)
      r |= div255(k * ((o >> shift) & 0xffu) + rest * ((p >> shift) & 0xffu)) << shift;
    out[i] = r;
  }
}

// The pixels [box) of a layer over `layer` (its first pixel the device pixel (ax, ay), `stride`
// pixels a row): what lies under the shade, as drawn there, taken through the mask (`mask`,
// whose first pixel is the device pixel (mx, my), `mstride` a row), then the shade laid over:
// `out` (same layout as the layer) gets the result.
struct PixelsAt {
  uint32_t* data = nullptr;
  int x0 = 0, y0 = 0, stride = 0;
  uint32_t* at(int x, int y) const {
    return data + static_cast<ptrdiff_t>(y - y0) * stride + (x - x0);
  }
};

// `over`: what the children over the shade drew (null: none), within `overBox` (the rest of
// it clear).
void shadeBox(const ShadeLook& g, const IBox& box, const PixelsAt& under, const PixelsAt& mask,
              const PixelsAt& out, bool underMasked, const PixelsAt* over = nullptr,
              const IBox* overBox = nullptr) {
  const ShadeColumns cols = shadeColumns(g, box.x0, box.x1);
  const IBox o = over == nullptr ? IBox{} : overBox != nullptr ? intersect(box, *overBox) : box;
  for (int y = box.y0; y < box.y1; ++y) {
    if (!underMasked)
      throughMaskSpan(under.at(box.x0, y), mask.at(box.x0, y), under.at(box.x0, y), box.w());
    shadeSpan(g, cols, box.x0, y, under.at(box.x0, y), mask.at(box.x0, y), out.at(box.x0, y),
              box.x0, box.x1);
    if (!o.empty() && y >= o.y0 && y < o.y1)
      overSpan(over->at(o.x0, y), mask.at(o.x0, y), out.at(o.x0, y), o.w());
  }
}

// The inner and outer squared radii between which two looks of a shade that differ in their
// iris's radius and softness alone can differ (nothing else about them changed): closer in
// than both lit discs a pixel is a copy under both, beyond both soft rings fully shaded.
std::optional<std::pair<float, float>> shadeRing(const ShadeLook& g, const CachedLayer& e) {
  const auto& l = e.shadeLaid;
  if (!l.known || l.x0 != g.x0 || l.y0 != g.y0 || l.x1 != g.x1 || l.y1 != g.y1 || l.ua != g.ua ||
      l.uc != g.uc || l.vb != g.vb || l.vc != g.vc || l.alpha255 != g.alpha255 ||
      l.colour != g.colour)
    return std::nullopt;
  return std::pair{std::min(l.r0s, g.r0s), std::max(l.r1s, g.r1s)};
}

void noteShadeLaid(const ShadeLook& g, CachedLayer& e) {
  auto& l = e.shadeLaid;
  l.known = true;
  l.x0 = g.x0, l.y0 = g.y0, l.x1 = g.x1, l.y1 = g.y1;
  l.ua = g.ua, l.uc = g.uc, l.vb = g.vb, l.vc = g.vc;
  l.r0s = g.r0s, l.r1s = g.r1s, l.alpha255 = g.alpha255, l.colour = g.colour;
}

// As shadeBox over what lies under already through the mask, but only the pixels of each row
// whose squared distance from the iris lies within (lo, hi): the ring where the look laid before
// (see shadeRing) and this one differ. The distance falls and then rises along a row, so those
// pixels make at most two runs, found by halving; each comes out as shadeBox gives it.
// `spans` gets each run laid (a row apiece).
void shadeRingBox(const ShadeLook& g, float lo, float hi, const IBox& box, const PixelsAt& under,
                  const PixelsAt& mask, const PixelsAt& out, const PixelsAt* over,
                  const IBox* overBox, std::vector<IBox>& spans) {
  if (box.empty() || !(lo < hi)) return;
  const ShadeColumns cols = shadeColumns(g, box.x0, box.x1);
  const int n = box.w();
  const float* u2 = cols.u2.data();
  const int mid = static_cast<int>(std::min_element(u2, u2 + n) - u2);
  const IBox o = over == nullptr ? IBox{} : overBox != nullptr ? intersect(box, *overBox) : box;
  // The first i in [from, to) where `yes` holds (it holds from there on), else `to`.
  auto first = [](int from, int to, auto&& yes) {
    while (from < to) {
      const int m = from + (to - from) / 2;
      if (yes(m)) {
        to = m;
      } else {
        from = m + 1;
      }
    }
    return from;
  };
  for (int y = box.y0; y < box.y1; ++y) {
    const double v = g.vb * (y + 0.5) + g.vc;
    const float v2 = float(v * v);
    auto d2 = [&](int i) { return u2[i] + v2; };
    // Falling up to mid, rising after it.
    const int a = first(0, mid + 1, [&](int i) { return d2(i) < hi; });
    const int b = first(a, mid + 1, [&](int i) { return d2(i) <= lo; });
    const int c = first(mid + 1, n, [&](int i) { return d2(i) > lo; });
    const int d = first(c, n, [&](int i) { return d2(i) >= hi; });
    for (auto [s0, s1] : {std::pair{a, b}, std::pair{c, d}}) {
      if (s1 <= s0) continue;
      const int x0 = box.x0 + s0, x1 = box.x0 + s1;
      shadeSpan(g, cols, box.x0, y, under.at(x0, y), mask.at(x0, y), out.at(x0, y), x0, x1);
      spans.push_back({x0, y, x1, y + 1});
      if (!o.empty() && y >= o.y0 && y < o.y1) {
        const int ox0 = std::max(x0, o.x0), ox1 = std::min(x1, o.x1);
        if (ox1 > ox0) overSpan(over->at(ox0, y), mask.at(ox0, y), out.at(ox0, y), ox1 - ox0);
      }
    }
  }
}

// The box of the pixels of `box` that are not clear (empty: none).
IBox paintedBox(const PixelsAt& px, const IBox& box) {
  IBox out{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  for (int y = box.y0; y < box.y1; ++y) {
    const uint32_t* row = px.at(box.x0, y);
    int first = -1, last = -1;
    for (int i = 0; i < box.w(); ++i) {
      if (row[i] != 0) {
        if (first < 0) first = i;
        last = i;
      }
    }
    if (first < 0) continue;
    out = {std::min(out.x0, box.x0 + first), std::min(out.y0, y),
           std::max(out.x1, box.x0 + last + 1), std::max(out.y1, y + 1)};
  }
  return out.empty() ? IBox{} : out;
}

PixelsAt pixelsOf(cairo_surface_t* s, int x0, int y0) {
  return {reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s)), x0, y0,
          cairo_image_surface_get_stride(s) / 4};
}

// Runs `draw` into `target`, whose top left lies at (ox, oy) on the device, through a context
// of its own: the device matrix `m` moved there, clipped to `clip` (device pixels) when given,
// at full alpha and with no iris; the state's context is given back after.
void drawOffsetInto(DrawContext::State& s, cairo_surface_t* target, const cairo_matrix_t& m, int ox,
                    int oy, const IBox* clip, const std::function<void()>& draw) {
  CairoPtr c(cairo_create(target));
  if (clip != nullptr) {
    cairo_rectangle(c.get(), clip->x0 - ox, clip->y0 - oy, clip->w(), clip->h());
    cairo_clip(c.get());
  }
  cairo_matrix_t at = m;
  at.x0 -= ox;
  at.y0 -= oy;
  cairo_set_matrix(c.get(), &at);
  cairo_t* saved = s.cr;
  s.cr = c.get();
  s.alpha = 1;
  s.iris = nullptr;
  ++s.layerDepth;
  draw();
  --s.layerDepth;
  s.cr = saved;
}

// `scratch`: memory to draw the layer over, for a layer composited and let go at once;
// null: the layer has its own (it is kept). `maskArea`: the whole layer `area` is a part of,
// whose mask (kept) serves every part of it, so parts redrawn frame after frame resample
// nothing. `only`: the pixels of `area` wanted (the rest left as it comes), drawn where the
// whole area would put them, so they come out as the whole area's would.
// A shade drawn last (the radar's) is laid over what lies under it and the mask in one pass
// (shadeSpan), however the layer is drawn, so every way of drawing it agrees.
SurfacePtr drawLayer(DrawContext& ctx, DrawContext::State& s, const DisplayObject& obj,
                     bool isGroup, const cairo_matrix_t& m, const IBox& area, bool keepMask,
                     std::vector<uint32_t>* scratch = nullptr, const IBox* maskArea = nullptr,
                     const IBox* only = nullptr, SurfacePtr into = nullptr) {
  // `into`: the pixels to draw over (a band of a kept layer, its `only` pixels clear).
  SurfacePtr layer = into ? std::move(into)
                     : scratch != nullptr
                         ? surfaceOver(*scratch, area.w(), area.h(), only == nullptr)
                         : clearSurface(area.w(), area.h());
  if (only != nullptr && scratch != nullptr) {
    for (int y = only->y0; y < only->y1; ++y)
      std::fill_n(
          scratch->data() + static_cast<size_t>(y - area.y0) * area.w() + (only->x0 - area.x0),
          only->w(), 0u);
  }
  const auto& mask = obj.mask();
  cairo_surface_t* ms = mask ? s.assets->mask(mask->file, mask->folder) : nullptr;
  if (ms != nullptr && !(std::abs(mask->xScale) > 1e-9 && std::abs(mask->yScale) > 1e-9))
    return nullptr;
  const std::optional<ShadeLook> shade =
      ms != nullptr ? groupShade(obj, m) : std::optional<ShadeLook>{};
  // The children over the shade, in a layer of their own.
  SurfacePtr over;
  if (shade && shade->after)
    over.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, area.w(), area.h()));
  auto drawInto = [&](cairo_surface_t* target, const std::function<void()>& draw) {
    drawOffsetInto(s, target, m, area.x0, area.y0, only, draw);
  };
  if (shade) {
    drawInto(layer.get(), [&] { drawChildren(ctx, obj, 0, shade->index); });
    if (over) {
      drawInto(over.get(), [&] { drawChildren(ctx, obj, shade->index + 1, SIZE_MAX); });
      cairo_surface_flush(over.get());
    }
  } else {
    drawInto(layer.get(), [&] { obj.draw(ctx); });
  }
  cairo_surface_flush(layer.get());
  const EffectKind fx = obj.effect();
  const Rect bounds = obj.localBounds();
  if (fx == EffectKind::Desaturate) {
    cairo_pattern_t* p = cairo_pattern_create_for_surface(layer.get());
    desaturate(p);
    cairo_pattern_destroy(p);
  }
  const IBox wanted = only != nullptr ? *only : area;
  if (fx == EffectKind::Iris && !bounds.empty()) {
    SurfacePtr cov = irisCoverage(obj.iris(), bounds, m, area.x0, area.y0, area.w(), area.h());
    keepWhere(layer.get(), cov.get(), 0, 0, wanted.x0 - area.x0, wanted.y0 - area.y0, wanted.w(),
              wanted.h());
  }
  if (ms != nullptr) {
    ScaledMask fresh;
    const bool within = maskArea != nullptr && maskArea->x0 <= area.x0 && maskArea->y0 <= area.y0 &&
                        maskArea->x1 >= area.x1 && maskArea->y1 >= area.y1;
    const IBox& resampled = within ? *maskArea : area;
    ScaledMask* scaled = scaledMask(s, obj, isGroup, ms, m, resampled, within || keepMask, fresh,
                                    within ? &wanted : nullptr);
    if (shade) {
      const PixelsAt px = pixelsOf(layer.get(), area.x0, area.y0);
      const PixelsAt overPx = over ? pixelsOf(over.get(), area.x0, area.y0) : PixelsAt{};
      shadeBox(*shade, wanted, px,
               {scaled->pixels.data(), resampled.x0, resampled.y0, resampled.w()}, px, false,
               over ? &overPx : nullptr);
      cairo_surface_mark_dirty(layer.get());
    } else {
      keepWhere(layer.get(), scaled->surface.get(), resampled.x0 - area.x0, resampled.y0 - area.y0,
                wanted.x0 - area.x0, wanted.y0 - area.y0, wanted.w(), wanted.h());
    }
  }
  return layer;
}

// The straightforward drawing the fast paths are checked against: the content in one layer,
// the iris and the mask each blended through another, at the mask picture's resolution.
void drawReferenceLayer(DrawContext& ctx, DrawContext::State& s, const DisplayObject& obj,
                        bool isGroup, const Rect& bounds) {
  cairo_t* cr = s.cr;
  if (bounds.empty()) return;
  clipToDeviceBox(cr, bounds, 4);
  cairo_push_group(cr);
  s.alpha = 1;
  s.iris = nullptr;
  obj.draw(ctx);
  cairo_pattern_t* content = cairo_pop_group(cr);
  const EffectKind fx = obj.effect();
  if (fx == EffectKind::Desaturate) desaturate(content);
  if (fx == EffectKind::Iris) {
    cairo_pattern_t* iris = irisPattern(obj.iris(), bounds);
    content = throughMask(cr, content, iris);
    cairo_pattern_destroy(iris);
  }
  if (const auto& mask = obj.mask()) {
    cairo_surface_t* ms = s.assets->mask(mask->file, mask->folder);
    if (ms != nullptr) {
      const double ox = isGroup ? 0 : obj.anchorX() * obj.width();
      const double oy = isGroup ? 0 : obj.anchorY() * obj.height();
      const double mw = cairo_image_surface_get_width(ms), mh = cairo_image_surface_get_height(ms);
      cairo_pattern_t* mp = cairo_pattern_create_for_surface(ms);
      if (std::abs(mask->xScale) > 1e-9 && std::abs(mask->yScale) > 1e-9) {
        cairo_matrix_t pm;
        cairo_matrix_init(&pm, 1 / mask->xScale, 0, 0, 1 / mask->yScale,
                          mw / 2 - (ox + mask->x) / mask->xScale,
                          mh / 2 - (oy + mask->y) / mask->yScale);
        cairo_pattern_set_matrix(mp, &pm);
        cairo_pattern_set_filter(mp, CAIRO_FILTER_BILINEAR);
        content = throughMask(cr, content, mp);
      } else {
        cairo_pattern_destroy(content);
        content = nullptr;
      }
      cairo_pattern_destroy(mp);
    }
  }
  if (content != nullptr) {
    cairo_set_source(cr, content);
    cairo_paint_with_alpha(cr, obj.alpha());
    cairo_pattern_destroy(content);
  }
}

}  // namespace

namespace {
// The part of a layered object's bounds that can show: nothing outside its mask does (a glow
// turning inside a window only costs the window).
Rect layerBounds(const DisplayObject& obj, const Rect& bounds, Assets::Impl& assets) {
  const std::optional<Rect> cut = maskExtent(obj, assets);
  if (!cut || bounds.empty()) return bounds;
  const double x0 = std::max(bounds.x, cut->x), y0 = std::max(bounds.y, cut->y);
  const double x1 = std::min(bounds.x + bounds.w, cut->x + cut->w);
  const double y1 = std::min(bounds.y + bounds.h, cut->y + cut->h);
  if (!(x1 > x0 && y1 > y0)) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}
}  // namespace

namespace {
bool edgeIsClear(const Assets::Impl::Picture& pic);
bool blendTurnedPicture(cairo_t* cr, const Assets::Impl::Picture& pic, const Rect& dst,
                        double alpha, const MaskCoverage* cov, bool pad = false);

// Whether a masked group is a single turned picture with a clear edge seen through the mask
// alone (the solved dialog's glow turning in its window), drawn at m onto the current target:
// then the picture is sampled, multiplied by the mask's coverage and blended in one pass, with
// no layer between.
bool turnedPictureThroughMask(DrawContext::State& s, const DisplayObject& obj,
                              const cairo_matrix_t& m) {
  const auto* g = dynamic_cast<const Group*>(&obj);
  if (g == nullptr || !obj.mask() || obj.effect() != EffectKind::None || g->numChildren() != 1)
    return false;
  const auto* img = dynamic_cast<const Image*>(g->child(0).get());
  if (img == nullptr || !img->isVisible() || img->alpha() <= 0 || img->isRemoved() || img->mask() ||
      img->effect() != EffectKind::None || !img->loaded() || img->width() <= 0 ||
      img->height() <= 0)
    return false;
  const Color& tint = img->tint();
  if (!(tint.r == 1 && tint.g == 1 && tint.b == 1 && tint.a == 1)) return false;
  const Affine t = img->localTransform();
  const double det = t.determinant();
  if (!std::isfinite(det) || std::abs(det) < 1e-12) return false;
  const cairo_matrix_t local = toCairo(t);
  cairo_matrix_t at;
  cairo_matrix_multiply(&at, &local, &m);
  if (at.xy == 0 && at.yx == 0) return false;  // unturned: drawn (and kept) as a picture
  const MaskSpec& mask = *obj.mask();
  if (!(std::abs(mask.xScale) > 1e-9 && std::abs(mask.yScale) > 1e-9) ||
      s.assets->mask(mask.file, mask.folder) == nullptr)
    return false;
  cairo_surface_t* target = cairo_get_target(s.cr);
  if (cairo_get_group_target(s.cr) != target || !targetAtOrigin(s.cr) ||
      cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32 ||
      cairo_get_operator(s.cr) != CAIRO_OPERATOR_OVER)
    return false;
  const auto& pic = s.assets->picture(img->file(), img->folder());
  return pic.surface && edgeIsClear(pic);
}
}  // namespace

namespace {
// d * a / 255 for each channel of d, rounded as Pixman rounds it.
inline uint32_t mulChannels(uint32_t d, uint32_t a) {
  uint32_t rb = (d & 0xff00ffu) * a + 0x800080u;
  rb = ((rb + ((rb >> 8) & 0xff00ffu)) >> 8) & 0xff00ffu;
  uint32_t ag = ((d >> 8) & 0xff00ffu) * a + 0x800080u;
  ag = (ag + ((ag >> 8) & 0xff00ffu)) & 0xff00ff00u;
  return rb | ag;
}

// One premultiplied pixel over another, as Pixman's OVER gives it.
inline uint32_t overPixel(uint32_t s, uint32_t d) {
  const uint32_t sa = s >> 24;
  if (sa == 255) return s;
  if (s == 0) return d;
  const uint32_t m = mulChannels(d, 255 - sa);
  // Premultiplied colours never exceed their alpha, so no channel overflows.
  return s + m;
}

// n pixels of src over dst, OVER.
void overRow(uint32_t* dst, const uint32_t* src, int n) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i alphaBytes = _mm_set1_epi32(static_cast<int>(0xff000000u));
  const __m128i zero = _mm_setzero_si128();
  const __m128i half = _mm_set1_epi16(0x80), k257 = _mm_set1_epi16(0x0101);
  const __m128i ff = _mm_set1_epi16(0xff);
  for (; i + 4 <= n; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const int opaque = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(s, alphaBytes), alphaBytes));
    if ((opaque & 0x8888) == 0x8888) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), s);
      continue;
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(s, zero)) == 0xffff) continue;
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    auto blend = [&](__m128i s16, __m128i d16) {
      __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, _MM_SHUFFLE(3, 3, 3, 3)),
                                      _MM_SHUFFLE(3, 3, 3, 3));
      a = _mm_xor_si128(a, ff);  // 255 - alpha
      __m128i t = _mm_adds_epu16(_mm_mullo_epi16(d16, a), half);
      return _mm_mulhi_epu16(t, k257);
    };
    const __m128i lo = blend(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
    const __m128i hi = blend(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                     _mm_adds_epu8(s, _mm_packus_epi16(lo, hi)));
  }
#endif
  for (; i < n; ++i) dst[i] = overPixel(src[i], dst[i]);
}

// What a row of a kept layer holds, in pixels from its left: [lo, hi) is all but the
// transparent pixels at both ends, [from, to) the longest run of opaque pixels within it.
struct RowRuns {
  int32_t lo, from, to, hi;
};
constexpr size_t kRunInts = 4;

RowRuns rowRuns(const uint32_t* row, int w) {
  int lo = 0, hi = w;
  while (lo < w && row[lo] == 0) ++lo;
  while (hi > lo && row[hi - 1] == 0) --hi;
  int best0 = lo, best1 = lo, start = -1;
  int x = lo;
  while (x < hi) {
#if defined(__SSE2__)
    // Whole groups of four inside a run move on at once.
    if (start >= 0) {
      const __m128i alphaBytes = _mm_set1_epi32(static_cast<int>(0xff000000u));
      while (x + 4 <= hi) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
        if ((_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(p, alphaBytes), alphaBytes)) &
             0x8888) != 0x8888)
          break;
        x += 4;
      }
      if (x >= hi) break;
    }
#endif
    if ((row[x] >> 24) == 255) {
      if (start < 0) start = x;
    } else if (start >= 0) {
      if (x - start > best1 - best0) best0 = start, best1 = x;
      start = -1;
    }
    ++x;
  }
  if (start >= 0 && hi - start > best1 - best0) best0 = start, best1 = hi;
  return {lo, best0, best1, hi};
}

// The rows [y0, y1) of a kept layer's runs brought up to date (all of them the first time).
// When only the columns [x0, x1) of those rows were drawn (a strip of a layer drawn in part),
// only they are looked at: a run found there joins the row's run when the two meet, else the
// longer stays. (Any opaque run serves: its pixels are copied, the rest blended.)
void noteOpaqueRuns(CachedLayer& e, int y0, int y1, int x0 = 0, int x1 = INT_MAX) {
  cairo_surface_t* s = e.surface.get();
  const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  const int stride = cairo_image_surface_get_stride(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  if (data == nullptr) return;
  if (e.opaqueRuns.size() != static_cast<size_t>(h) * kRunInts) {
    e.opaqueRuns.assign(static_cast<size_t>(h) * kRunInts, 0);
    y0 = 0;
    y1 = h;
    x0 = 0;
    x1 = w;
  }
  x0 = std::max(x0, 0);
  x1 = std::min(x1, w);
  const bool wholeRows = x0 == 0 && x1 == w;
  for (int y = std::max(0, y0); y < std::min(h, y1); ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    int32_t* out = &e.opaqueRuns[static_cast<size_t>(y) * kRunInts];
    if (wholeRows) {
      const RowRuns r = rowRuns(row, w);
      out[0] = r.lo, out[1] = r.from, out[2] = r.to, out[3] = r.hi;
      continue;
    }
    if (x1 <= x0) continue;
    RowRuns r = rowRuns(row + x0, x1 - x0);
    if (r.hi <= r.lo) continue;  // nothing there
    r = {r.lo + x0, r.from + x0, r.to + x0, r.hi + x0};
    const bool had = out[3] > out[0];
    const int lo = had ? std::min(out[0], r.lo) : r.lo, hi = had ? std::max(out[3], r.hi) : r.hi;
    int from = out[1], to = out[2];
    if (!had || to <= from) {
      from = r.from, to = r.to;
    } else if (r.to > r.from && r.to >= from && r.from <= to) {
      from = std::min(from, r.from), to = std::max(to, r.to);
    } else if (r.to - r.from > to - from) {
      from = r.from, to = r.to;
    }
    out[0] = lo, out[1] = from, out[2] = to, out[3] = hi;
  }
  // The opaque rectangle: the middle row's run, as far up and down as the rows' runs hold it.
  const int32_t* mid = &e.opaqueRuns[static_cast<size_t>(h / 2) * kRunInts];
  const int ox0 = mid[1], ox1 = mid[2];
  int top = h / 2, bottom = h / 2;
  auto holds = [&](int y) {
    const int32_t* r = &e.opaqueRuns[static_cast<size_t>(y) * kRunInts];
    return r[1] <= ox0 && r[2] >= ox1;
  };
  if (ox1 > ox0) {
    while (top > 0 && holds(top - 1)) --top;
    while (bottom + 1 < h && holds(bottom + 1)) ++bottom;
    e.opaque[0] = ox0, e.opaque[1] = top, e.opaque[2] = ox1, e.opaque[3] = bottom + 1;
  } else {
    e.opaque[0] = e.opaque[1] = e.opaque[2] = e.opaque[3] = 0;
  }
}

const RowRuns& runsOf(const CachedLayer& e, int y) {
  static_assert(sizeof(RowRuns) == kRunInts * sizeof(int32_t));
  return *reinterpret_cast<const RowRuns*>(&e.opaqueRuns[static_cast<size_t>(y) * kRunInts]);
}

// Whether the current target takes pixels written straight into it: an ARGB32 image drawn on
// directly (no group pushed) with OVER.
bool writableTarget(cairo_t* cr) {
  cairo_surface_t* target = cairo_get_target(cr);
  return cairo_get_group_target(cr) == target && targetAtOrigin(cr) &&
         cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE &&
         cairo_image_surface_get_format(target) == CAIRO_FORMAT_ARGB32 &&
         cairo_get_operator(cr) == CAIRO_OPERATOR_OVER &&
         cairo_image_surface_get_data(target) != nullptr;
}

// A kept layer whose surface's first pixel goes to device pixel (x, y), composited OVER onto
// the target within `part` and the clip: its opaque runs copied, the rest blended. Pixman's
// OVER to the bit, several times faster, as the layer of a panned picture is mostly opaque.
// False when the target or the alpha is not one this handles (Cairo composites then).
bool compositeKept(DrawContext::State& st, cairo_t* cr, CachedLayer& e, int x, int y,
                   const IBox& part, double alpha) {
  if (alpha < 1 || !writableTarget(cr)) return false;
  // Over the kept backdrop, it goes back first (unless the caller left out what this covers).
  st.flushBackdrop();
  cairo_surface_t* target = cairo_get_target(cr);
  cairo_surface_t* src = e.surface.get();
  cairo_surface_flush(src);
  const int sw = cairo_image_surface_get_width(src), sh = cairo_image_surface_get_height(src);
  const int ss = cairo_image_surface_get_stride(src);
  const unsigned char* sd = cairo_image_surface_get_data(src);
  if (sd == nullptr) return false;
  if (e.opaqueRuns.size() != static_cast<size_t>(sh) * kRunInts) noteOpaqueRuns(e, 0, sh);
  const IBox layerBox{x, y, x + sw, y + sh};
  const IBox targetBox{0, 0, cairo_image_surface_get_width(target),
                       cairo_image_surface_get_height(target)};
  const std::vector<IBox> parts = clipParts(cr, intersect(intersect(part, layerBox), targetBox));
  cairo_surface_flush(target);
  unsigned char* td = cairo_image_surface_get_data(target);
  const int ts = cairo_image_surface_get_stride(target);
  for (const IBox& r : parts) {
    for (int row = r.y0; row < r.y1; ++row) {
      const int sy = row - y;
      const auto* s = reinterpret_cast<const uint32_t*>(sd + static_cast<ptrdiff_t>(sy) * ss);
      auto* d = reinterpret_cast<uint32_t*>(td + static_cast<ptrdiff_t>(row) * ts);
      const RowRuns& run = runsOf(e, sy);
      const int lo = std::clamp(run.lo + x, r.x0, r.x1);
      const int hi = std::clamp(run.hi + x, lo, r.x1);
      const int a = std::clamp(run.from + x, lo, hi);
      const int b = std::clamp(run.to + x, a, hi);
      overRow(d + lo, s + (lo - x), a - lo);
      if (b > a) std::memcpy(d + a, s + (a - x), static_cast<size_t>(b - a) * 4);
      overRow(d + b, s + (b - x), hi - b);
    }
    cairo_surface_mark_dirty_rectangle(target, r.x0, r.y0, r.w(), r.h());
  }
  return true;
}

// A kept layer shown rescaled for a frame, at the nearest pixel: device pixel (dx, dy) shows
// the layer's pixel (floor(ax * (dx + 0.5) + bx), floor(ay * (dy + 0.5) + by)), composited
// OVER within `part` and the clip; beyond the layer nothing. False when the target is not one
// this handles.
bool nearestOnto(DrawContext::State& st, cairo_t* cr, CachedLayer& e, double ax, double bx,
                 double ay, double by, const IBox& part) {
  if (!writableTarget(cr) || !(ax > 0) || !(ay > 0)) return false;
  st.flushBackdrop();
  cairo_surface_t* target = cairo_get_target(cr);
  cairo_surface_t* src = e.surface.get();
  cairo_surface_flush(src);
  const int sw = cairo_image_surface_get_width(src), sh = cairo_image_surface_get_height(src);
  const int ss = cairo_image_surface_get_stride(src);
  const unsigned char* sd = cairo_image_surface_get_data(src);
  if (sd == nullptr) return false;
  if (e.opaqueRuns.size() != static_cast<size_t>(sh) * kRunInts) noteOpaqueRuns(e, 0, sh);
  const IBox targetBox{0, 0, cairo_image_surface_get_width(target),
                       cairo_image_surface_get_height(target)};
  // Only device pixels whose source lies inside the layer.
  auto firstInside = [](double a, double b, int n) {
    // The smallest d with a * (d + 0.5) + b >= 0, and the first with it >= n.
    const double lo = std::ceil(-b / a - 0.5), hi = std::ceil((n - b) / a - 0.5);
    return std::pair<int, int>{static_cast<int>(std::clamp(lo, -1e9, 1e9)),
                               static_cast<int>(std::clamp(hi, -1e9, 1e9))};
  };
  const auto [cx0, cx1] = firstInside(ax, bx, sw);
  const auto [cy0, cy1] = firstInside(ay, by, sh);
  const IBox reach = intersect(intersect(part, targetBox), {cx0, cy0, cx1, cy1});
  if (reach.empty()) return true;
  const std::vector<IBox> parts = clipParts(cr, reach);
  cairo_surface_flush(target);
  unsigned char* td = cairo_image_surface_get_data(target);
  const int ts = cairo_image_surface_get_stride(target);
  std::vector<int32_t> cols;
  const SimdLevel wide = turnedRunLevel();
  for (const IBox& r : parts) {
    cols.resize(static_cast<size_t>(r.w()));
    for (int c = r.x0; c < r.x1; ++c)
      cols[static_cast<size_t>(c - r.x0)] =
          std::clamp(static_cast<int>(std::floor(ax * (c + 0.5) + bx)), 0, sw - 1);
    const int n = r.w();
    const int32_t* cx = cols.data();
    // The first column whose source is at or past a layer column (the columns are in order).
    auto at = [&](int32_t c) { return static_cast<int>(std::lower_bound(cx, cx + n, c) - cx); };
    int lastSy = -1, lastFrom = 0, lastTo = 0;
    for (int row = r.y0; row < r.y1; ++row) {
      const int sy = std::clamp(static_cast<int>(std::floor(ay * (row + 0.5) + by)), 0, sh - 1);
      const auto* s = reinterpret_cast<const uint32_t*>(sd + static_cast<ptrdiff_t>(sy) * ss);
      auto* d = reinterpret_cast<uint32_t*>(td + static_cast<ptrdiff_t>(row) * ts) + r.x0;
      const RowRuns& run = runsOf(e, sy);
      const int lo = at(run.lo), from = at(run.from), to = at(run.to), hi = at(run.hi);
      for (int i = lo; i < from; ++i) d[i] = overPixel(s[cx[i]], d[i]);
      if (sy == lastSy && from == lastFrom && to == lastTo) {
        // The same layer row as the row above (a layer shown larger): its copied pixels too.
        std::memcpy(d + from, d - ts / 4 + from, static_cast<size_t>(to - from) * 4);
      } else {
        copyNearestRun(d + from, s, sw, cx + from, to - from, wide);
      }
      for (int i = to; i < hi; ++i) d[i] = overPixel(s[cx[i]], d[i]);
      lastSy = sy, lastFrom = from, lastTo = to;
    }
    cairo_surface_mark_dirty_rectangle(target, r.x0, r.y0, r.w(), r.h());
  }
  return true;
}
}  // namespace

namespace {

// One layer deeper: the renderer's buffer for layers drawn and let go at this depth of layers
// inside layers (null beyond the depths it keeps, where the caller draws over memory of its
// own). The caller steps the depth back up when its layer is done.
std::vector<uint32_t>* enterScratch(DrawContext::State& s) {
  std::vector<uint32_t>* scratch = nullptr;
  if (s.scratch != nullptr && s.scratchDepth < DrawContext::State::kScratchDepth) {
    if (s.scratch->size() <= s.scratchDepth) s.scratch->resize(s.scratchDepth + 1);
    scratch = &(*s.scratch)[s.scratchDepth];
    if (s.scratchFrame != nullptr) *s.scratchFrame = s.frame;
  }
  ++s.scratchDepth;
  return scratch;
}
// How far beyond the target a kept layer drawn at a new scale is drawn at once (device
// pixels): the first frames of a pan then draw nothing more.
constexpr int kKeptMargin = 64;

// Draws the parts of a kept layer not drawn yet within `wanted` (pixels of its surface), at
// the transform it was drawn at, each as the whole layer would draw it (rows from the layer's
// left edge, the whole layer's mask): they come out as if it had been drawn whole at once.
void drawUndrawn(DrawContext& ctx, DrawContext::State& s, const DisplayObject& obj, bool isGroup,
                 CachedLayer& e, const IBox& wanted, bool later = true) {
  if (e.undrawn.empty()) return;
  const int sw = cairo_image_surface_get_width(e.surface.get());
  const int sh = cairo_image_surface_get_height(e.surface.get());
  const IBox want = intersect(wanted, {0, 0, sw, sh});
  if (want.empty()) return;
  std::vector<IBox> todo;
  for (const CachedLayer::Part& p : e.undrawn) {
    const IBox c = intersect({p.x0, p.y0, p.x1, p.y1}, want);
    if (!c.empty()) todo.push_back(c);
  }
  if (todo.empty()) return;
  if (later && s.keptPartsDrawnLater != nullptr) *s.keptPartsDrawnLater += todo.size();
  const IBox whole{e.box.x0, e.box.y0, e.box.x0 + sw, e.box.y0 + sh};
  cairo_matrix_t at;
  cairo_matrix_init(&at, e.m[0], e.m[1], e.m[2], e.m[3], e.x0, e.y0);
  // What is drawn goes into the layer alone: the kept backdrop is not brought back for it.
  auto* pendingBackdrop = s.restoreBackdrop;
  s.restoreBackdrop = nullptr;
  const bool wasDrawingUndrawn = s.drawingUndrawn;
  s.drawingUndrawn = true;
  std::vector<uint32_t>* scratch = enterScratch(s);
  cairo_surface_flush(e.surface.get());
  unsigned char* kept = cairo_image_surface_get_data(e.surface.get());
  const int keptStride = cairo_image_surface_get_stride(e.surface.get());
  // Undrawn pixels are clear, and a mask or an iris changes only the pixels drawn: those are
  // drawn straight into the kept layer (an effect over the whole band would not be).
  const EffectKind fx = obj.effect();
  const bool straight = fx == EffectKind::None || fx == EffectKind::Iris;
  for (const IBox& c : todo) {
    const IBox part{c.x0 + whole.x0, c.y0 + whole.y0, c.x1 + whole.x0, c.y1 + whole.y0};
    const IBox rows{whole.x0, part.y0, part.x1, part.y1};
    if (straight) {
      // The rows of the layer itself, from its left edge: drawn where they stay.
      SurfacePtr band(
          cairo_image_surface_create_for_data(kept + static_cast<ptrdiff_t>(c.y0) * keptStride,
                                              CAIRO_FORMAT_ARGB32, rows.w(), rows.h(), keptStride));
      drawLayer(ctx, s, obj, isGroup, at, rows, false, nullptr, &whole, &part, std::move(band));
      cutOut(e.undrawn, c);
      continue;
    }
    SurfacePtr layer = drawLayer(ctx, s, obj, isGroup, at, rows, false, scratch, &whole, &part);
    if (!layer) continue;
    cairo_surface_flush(layer.get());
    const unsigned char* fresh = cairo_image_surface_get_data(layer.get());
    const int freshStride = cairo_image_surface_get_stride(layer.get());
    for (int y = part.y0; y < part.y1; ++y) {
      std::memcpy(kept + static_cast<ptrdiff_t>(y - whole.y0) * keptStride +
                      static_cast<ptrdiff_t>(c.x0) * 4,
                  fresh + static_cast<ptrdiff_t>(y - rows.y0) * freshStride +
                      static_cast<ptrdiff_t>(part.x0 - rows.x0) * 4,
                  static_cast<size_t>(c.w()) * 4);
    }
    cutOut(e.undrawn, c);
  }
  --s.scratchDepth;
  cairo_surface_mark_dirty(e.surface.get());
  s.restoreBackdrop = pendingBackdrop;
  s.drawingUndrawn = wasDrawingUndrawn;
  if (!e.opaqueRuns.empty()) {
    for (const IBox& c : todo) noteOpaqueRuns(e, c.y0, c.y1, c.x0, c.x1);
  }
}

// The surface of the copy a layer kept anew replaces, cleared, when it has the new copy's size
// (its content changed while it held still: the question picture under a solved dialog's veil,
// drawn again as the dialog's title comes in): drawn over again, it touches no fresh pages, which
// cost that frame more than drawing the layer did. Its pixels, when it owned them, go to `e`.
// Null when there is none to take.
SurfacePtr reusedLayerSurface(std::unordered_map<const void*, CachedLayer>::iterator found,
                              std::unordered_map<const void*, CachedLayer>& layers,
                              const IBox& full, CachedLayer& e) {
  if (found == layers.end() || !found->second.surface || found->second.before) return nullptr;
  cairo_surface_t* old = found->second.surface.get();
  if (cairo_surface_get_type(old) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(old) != CAIRO_FORMAT_ARGB32 ||
      cairo_image_surface_get_width(old) != full.w() ||
      cairo_image_surface_get_height(old) != full.h())
    return nullptr;
  double ox = 0, oy = 0;
  cairo_surface_get_device_offset(old, &ox, &oy);
  if (ox != 0 || oy != 0) return nullptr;
  SurfacePtr taken(cairo_surface_reference(old));
  // The pixels stay where they are when the vector holding them moves.
  e.memory = std::move(found->second.memory);
  found->second.surface.reset();
  cairo_surface_flush(taken.get());
  unsigned char* data = cairo_image_surface_get_data(taken.get());
  const int stride = cairo_image_surface_get_stride(taken.get());
  for (int y = 0; y < full.h(); ++y)
    std::memset(data + static_cast<ptrdiff_t>(y) * stride, 0, static_cast<size_t>(full.w()) * 4);
  cairo_surface_mark_dirty(taken.get());
  return taken;
}

// The pixels of a kept layer whose first pixel goes to device pixel (x, y) that lie on the
// target.
IBox onTarget(cairo_t* cr, int x, int y) {
  const IBox t = targetPixels(cr);
  return {t.x0 - x, t.y0 - y, t.x1 - x, t.y1 - y};
}
}  // namespace

namespace {
// Whether nothing in the group would draw: every child hidden, clear or removed, or a group
// like it.
bool drawsNothing(const Group& g) {
  for (size_t i = 0; i < g.numChildren(); ++i) {
    const DisplayObject& c = *g.child(i);
    if (!c.isVisible() || c.alpha() <= 0 || c.isRemoved()) continue;
    const auto* inner = dynamic_cast<const Group*>(&c);
    if (inner == nullptr || !drawsNothing(*inner)) return false;
  }
  return true;
}

// Where an object can draw, in its own frame: its bounds, less the children that draw nothing
// and what masks leave of the others (a dialog growing in holds a glow much wider than the
// window it turns in, and clear while the dialog grows).
Rect shownBounds(const DisplayObject& o, Assets::Impl& assets) {
  Rect r;
  if (const auto* g = dynamic_cast<const Group*>(&o)) {
    for (size_t i = 0; i < g->numChildren(); ++i) {
      const DisplayObject& c = *g->child(i);
      if (!c.isVisible() || c.alpha() <= 0 || c.isRemoved()) continue;
      const Rect cb = shownBounds(c, assets);
      if (cb.empty()) continue;
      r = r.united(c.localTransform().map(cb));
    }
  } else {
    r = o.localBounds();
  }
  if (const std::optional<Rect> cut = maskExtent(o, assets); cut && !r.empty()) {
    const double x0 = std::max(r.x, cut->x), y0 = std::max(r.y, cut->y);
    const double x1 = std::min(r.x + r.w, cut->x + cut->w);
    const double y1 = std::min(r.y + r.h, cut->y + cut->h);
    r = x1 > x0 && y1 > y0 ? Rect{x0, y0, x1 - x0, y1 - y0} : Rect{};
  }
  return r;
}
}  // namespace

namespace {
// A fading group drawn through a layer over the renderer's memory for this depth of layers (a
// group pushed anew mapped a layer of fresh pages each frame: the solved dialog growing in
// under its fading veil), then blended with the group's alpha. The layer covers the clip's
// rectangles on the target, its device offset putting it where they are, so everything drawn
// inside sees the same device pixels, clip and transform as a pushed group would; only those
// rectangles are cleared and composited. False when the clip is not a list of rectangles, it
// shows nothing, there is no buffer for this depth, or for the reference drawing (a group is
// pushed then).
bool drawFadingLayer(DrawContext& ctx, DrawContext::State& s, const DisplayObject& obj) {
  cairo_t* cr = s.cr;
  // (The reference drawing keeps Cairo's pushed group, which this is checked against.)
  if (s.reference || s.scratch == nullptr || s.scratchDepth >= DrawContext::State::kScratchDepth)
    return false;
  cairo_surface_t* t = cairo_get_group_target(cr);
  if (t == nullptr || cairo_surface_get_type(t) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(t) != CAIRO_FORMAT_ARGB32 ||
      cairo_get_operator(cr) != CAIRO_OPERATOR_OVER)
    return false;
  double tx = 0, ty = 0, sx = 1, sy = 1;
  cairo_surface_get_device_offset(t, &tx, &ty);
  cairo_surface_get_device_scale(t, &sx, &sy);
  if (sx != 1 || sy != 1 || tx != std::round(tx) || ty != std::round(ty) || std::abs(tx) > 1e6 ||
      std::abs(ty) > 1e6)
    return false;
  const IBox held{static_cast<int>(-tx), static_cast<int>(-ty),
                  cairo_image_surface_get_width(t) - static_cast<int>(tx),
                  cairo_image_surface_get_height(t) - static_cast<int>(ty)};
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  cairo_identity_matrix(cr);
  cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr);
  cairo_set_matrix(cr, &m);
  std::vector<cairo_rectangle_t> rects;
  std::vector<IBox> parts;
  IBox box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  if (list->status == CAIRO_STATUS_SUCCESS) {
    for (int i = 0; i < list->num_rectangles; ++i) {
      const cairo_rectangle_t& r = list->rectangles[i];
      const IBox part = intersect(wholePixels({r.x, r.y, r.x + r.width, r.y + r.height}, 0), held);
      if (part.empty()) continue;
      rects.push_back(r);
      parts.push_back(part);
      box = {std::min(box.x0, part.x0), std::min(box.y0, part.y0), std::max(box.x1, part.x1),
             std::max(box.y1, part.y1)};
    }
  }
  const bool listed = list->status == CAIRO_STATUS_SUCCESS;
  cairo_rectangle_list_destroy(list);
  if (!listed || parts.empty()) return false;
  std::vector<uint32_t>* scratch = enterScratch(s);
  SurfacePtr layer = surfaceOver(*scratch, box.w(), box.h(), false);
  for (const IBox& p : parts) {
    for (int y = p.y0; y < p.y1; ++y)
      std::fill_n(scratch->data() + static_cast<size_t>(y - box.y0) * box.w() + (p.x0 - box.x0),
                  p.w(), 0u);
  }
  cairo_surface_set_device_offset(layer.get(), -box.x0, -box.y0);
  auto* under = new IBox(targetPixels(cr));
  if (cairo_surface_set_user_data(layer.get(), &heldKey, under, [](void* p) {
        delete static_cast<IBox*>(p);
      }) != CAIRO_STATUS_SUCCESS) {
    delete under;
    --s.scratchDepth;
    return false;
  }
  {
    CairoPtr c(cairo_create(layer.get()));
    for (const cairo_rectangle_t& r : rects) cairo_rectangle(c.get(), r.x, r.y, r.width, r.height);
    cairo_clip(c.get());
    cairo_set_matrix(c.get(), &m);
    cairo_t* saved = s.cr;
    s.cr = c.get();
    s.alpha = 1;
    s.iris = nullptr;
    obj.draw(ctx);
    s.cr = saved;
  }
  --s.scratchDepth;
  cairo_surface_flush(layer.get());
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_set_source_surface(cr, layer.get(), 0, 0);
  cairo_paint_with_alpha(cr, obj.alpha());
  cairo_restore(cr);
  return true;
}
}  // namespace

void DrawContext::drawObject(const DisplayObject& obj) {
  if (!obj.isVisible() || obj.alpha() <= 0 || obj.isRemoved()) return;
  if (s_.stopped) return;
  if (&obj == s_.stopAt) {
    s_.stopped = true;
    return;
  }
  if (s_.resumeAt != nullptr && !s_.resumed) {
    if (&obj == s_.resumeAt) {
      s_.resumed = true;
      if (s_.skipResumeAt) return;
    } else if (s_.resumePath == nullptr || std::find(s_.resumePath->begin(), s_.resumePath->end(),
                                                     &obj) == s_.resumePath->end()) {
      return;
    }
  }
  const Affine t = obj.localTransform();
  // Scaled to nothing, or a scale or rotation that is not a number: Cairo would refuse the
  // matrix and stop drawing the rest of the frame.
  const double det = t.determinant();
  if (!std::isfinite(det) || std::abs(det) < 1e-12) return;
  cairo_t* cr = s_.cr;
  cairo_save(cr);
  const cairo_matrix_t local = toCairo(t);
  cairo_transform(cr, &local);

  const bool isGroup = dynamic_cast<const Group*>(&obj) != nullptr;
  const auto& mask = obj.mask();
  const EffectKind fx = obj.effect();
  const double savedAlpha = s_.alpha;
  const void* savedCurrent = s_.current;
  const IrisEffect* savedIris = s_.iris;
  s_.current = &obj;

  // A group's bounds walk its whole subtree: wanted only when it is drawn through a layer (a
  // mask, an effect or an alpha), never for a plain group, which each frame goes through often.
  const bool wantsBounds = !isGroup || mask || fx != EffectKind::None || obj.alpha() < 1;
  const Rect bounds = wantsBounds ? obj.localBounds() : Rect{};
  // A plain rectangle with an iris (the tutorial's spotlight, the radar's shade) is filled
  // through the iris directly, without a layer.
  const bool directIris = fx == EffectKind::Iris && !mask && !isGroup &&
                          std::string_view(obj.typeName()) == "rect" && !bounds.empty();
  // A group with nothing to show (the solved dialog's glow before it fades in) takes no layer:
  // its mask or effect would only be resampled and blended over nothing.
  const bool showsNothing = isGroup && (mask || fx != EffectKind::None || obj.alpha() < 1) &&
                            drawsNothing(static_cast<const Group&>(obj));
  const bool effectLayer = !directIris && !showsNothing && (mask || fx != EffectKind::None);
  const bool alphaLayer = !effectLayer && !showsNothing && isGroup && obj.alpha() < 1;
  // What a masked or filtered object draws may be kept in its layer as drawn.
  struct InLayer {
    int& depth;
    bool on;
    ~InLayer() {
      if (on) --depth;
    }
  } inLayer{s_.layerDepth, effectLayer};
  if (effectLayer) ++s_.layerDepth;
  // Over the kept backdrop, it goes back before anything else is drawn; a kept layer drawn
  // first may leave out what it covers opaque (below).
  if (s_.restoreBackdrop != nullptr && ((s_.resumed && &obj != s_.resumeAt) ||
                                        (&obj == s_.resumeAt && !(effectLayer && !s_.reference))))
    s_.flushBackdrop();

  if (!effectLayer && !alphaLayer) {
    s_.alpha = isGroup ? 1.0 : obj.alpha();
    s_.iris = directIris ? &obj.iris() : nullptr;
    obj.draw(*this);
  } else if (alphaLayer) {
    // The layer covers only what its children can draw.
    if (const Rect shown = shownBounds(obj, *s_.assets); !shown.empty()) {
      clipToDeviceBox(cr, shown, 4);
    } else if (!bounds.empty()) {
      clipToDeviceBox(cr, bounds, 4);
    }
    if (!drawFadingLayer(*this, s_, obj)) {
      cairo_push_group(cr);
      s_.alpha = 1;
      s_.iris = nullptr;
      obj.draw(*this);
      cairo_pop_group_to_source(cr);
      cairo_paint_with_alpha(cr, obj.alpha());
    }
  } else if (s_.reference) {
    // Never kept: the reference draws every layer anew.
    drawReferenceLayer(*this, s_, obj, isGroup, bounds);
  } else if (Rect shape = layerBounds(obj, bounds, *s_.assets); !shape.empty()) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    const IBox full = wholePixels(deviceBox(cr, shape), 4);
    const IBox targetBox = targetPixels(cr);
    const IBox shown = intersect(intersect(full, clipPixels(cr)), targetBox);
    if (!shown.empty()) {
      auto composite = [&](cairo_surface_t* layer, int x, int y, const IBox& part) {
        s_.flushBackdrop();
        cairo_save(cr);
        cairo_identity_matrix(cr);
        cairo_set_source_surface(cr, layer, x, y);
        cairo_rectangle(cr, part.x0, part.y0, part.w(), part.h());
        cairo_clip(cr);
        cairo_paint_with_alpha(cr, obj.alpha());
        cairo_restore(cr);
      };
      bool drawn = false;
      struct Held {
        bool& held;
        bool was;
        ~Held() { held = was; }
      } held{s_.layerHeld, s_.layerHeld};
      if (s_.caching && s_.layers != nullptr && s_.layerSeen != nullptr) {
        double q[4] = {std::round(m.xx * 4096) / 4096, std::round(m.yx * 4096) / 4096,
                       std::round(m.xy * 4096) / 4096, std::round(m.yy * 4096) / 4096};
        const uint64_t key = mixKey(lookKey(obj, isGroup), s_.assets->generation);
        auto& seen = (*s_.layerSeen)[&obj];
        const std::string keyText = std::to_string(key);
        // Seen for the first time, it is kept at once: its next frames (a pinch, a pan) start
        // from that copy.
        const bool firstSight = seen.frame == 0;
        const bool sameLooks = !firstSight && seen.key == keyText;
        const bool steady = firstSight || (sameLooks && std::equal(q, q + 4, seen.m));
        // Its scale changed, its looks did not: a pinch (or a zoom) under way, shown rescaled
        // from the first frame on and drawn properly by the frame it owes once the scale holds.
        const bool pinching = !steady && sameLooks;
        const bool scaleHeld = seen.frame != 0 && std::equal(q, q + 4, seen.m);
        // The frame it owes after it was shown rescaled (a pinch or a one-off zoom that then
        // holds): what it is drawn with now is kept as drawn, so the pictures inside are drawn
        // properly, not resampled as moving ones because their scale changed since they were
        // drawn last, before it was rescaled.
        // (Drawn again in the same frame, in another part: as decided the first time.)
        const bool again = seen.frame == s_.frame;
        if (!again) {
          seen.held = scaleHeld && seen.rescaled;
          seen.rescaled = false;
        }
        if (seen.held) s_.layerHeld = true;
        std::copy(q, q + 4, seen.m);
        seen.key = keyText;
        seen.frame = s_.frame;
        seen.moving = !steady;
        auto found = s_.layers->find(&obj);
        const bool hit = found != s_.layers->end() && found->second.key == key &&
                         std::equal(q, q + 4, found->second.q);
        // Same looks at another scale: kept a while, for a pinch to rescale.
        if (!hit && found != s_.layers->end() && found->second.key == key)
          found->second.lastFrame = s_.frame;
        // Kept at this very transform, under the same mask and effect, with only some of its
        // content changed: those areas are drawn anew into the kept layer, the rest stays.
        const std::vector<Rect>* changed = nullptr;
        if (!hit && found != s_.layers->end() && s_.layerDamage != nullptr && isGroup) {
          const CachedLayer& e = found->second;
          auto d = s_.layerDamage->find(&obj);
          if (d != s_.layerDamage->end() && e.x0 == m.x0 && e.y0 == m.y0 &&
              std::equal(q, q + 4, e.q) &&
              e.shape == mixKey(shapeKey(obj), s_.assets->generation) && e.box.x0 == full.x0 &&
              e.box.y0 == full.y0 && e.box.x1 == full.x1 && e.box.y1 == full.y1) {
            changed = &d->second;
          }
        }
        if (turnedPictureThroughMask(s_, obj, m)) {
          s_.flushBackdrop();
          // Kept as no layer, turning or not (so a frame drawn in part matches a full one): the
          // mask is resampled for the pixels of the target it covers (kept while the group
          // holds still), and the picture blended through it.
          const IBox area = intersect(full, targetBox);
          ScaledMask fresh;
          ScaledMask* scaled = scaledMask(s_, obj, true, s_.assets->mask(mask->file, mask->folder),
                                          m, area, true, fresh);
          MaskCoverage cov{
              scaled->pixels.data(), area.x0, area.y0, area.w(), area.h(), obj.alpha()};
          cairo_save(cr);
          cairo_identity_matrix(cr);
          cairo_rectangle(cr, shown.x0, shown.y0, shown.w(), shown.h());
          cairo_clip(cr);
          cairo_set_matrix(cr, &m);
          s_.alpha = 1;
          s_.iris = nullptr;
          s_.coverage = &cov;
          obj.draw(*this);
          s_.coverage = nullptr;
          cairo_restore(cr);
          drawn = !cov.refused;
          if (drawn) {
            // A copy kept of it from before is stale from now on.
            s_.layers->erase(&obj);
            if (s_.layersCurrent != nullptr) s_.layersCurrent->insert(&obj);
          }
        }
        // A shade drawn last (the radar's over the question picture): what lies under it is kept
        // through the mask beside the layer, so a frame that changes the shade alone lays it
        // anew over the pixels it changed in one pass. Kept from the first frame on (the shade
        // changes every frame), unless the layer's scale is moving (a pinch: rescaled below).
        std::optional<ShadeLook> shade;
        cairo_surface_t* shadeMask = nullptr;
        const uint64_t shapeNow = mixKey(shapeKey(obj), s_.assets->generation);
        const bool sameGeometry =
            found != s_.layers->end() && found->second.surface && found->second.x0 == m.x0 &&
            found->second.y0 == m.y0 && std::equal(q, q + 4, found->second.q) &&
            found->second.shape == shapeNow && found->second.box.x0 == full.x0 &&
            found->second.box.y0 == full.y0 && found->second.box.x1 == full.x1 &&
            found->second.box.y1 == full.y1;
        if (!drawn && !hit && isGroup && mask &&
            double(full.w()) * full.h() <= s_.layerLimitPixels && (sameGeometry || scaleHeld) &&
            std::abs(mask->xScale) > 1e-9 && std::abs(mask->yScale) > 1e-9) {
          shadeMask = s_.assets->mask(mask->file, mask->folder);
          if (shadeMask != nullptr) shade = groupShade(obj, m);
        }
        if (drawn) {
          // Blended straight through the mask above.
        } else if (hit) {
          CachedLayer& e = found->second;
          e.lastFrame = s_.frame;
          if (s_.layersCurrent != nullptr) s_.layersCurrent->insert(&obj);
          const int x = static_cast<int>(std::round(m.x0 - e.fx)) + e.ox;
          const int y = static_cast<int>(std::round(m.y0 - e.fy)) + e.oy;
          // Moved by whole pixels since it was drawn, the copy is what drawing it here gives:
          // it counts as drawn here, so a change inside it is redrawn in part.
          const double dx = m.x0 - e.x0, dy = m.y0 - e.y0;
          if ((dx != 0 || dy != 0) && dx == std::round(dx) && dy == std::round(dy) &&
              std::abs(dx) < 1e6 && std::abs(dy) < 1e6) {
            const int ix = static_cast<int>(dx), iy = static_cast<int>(dy);
            e.x0 = m.x0;
            e.y0 = m.y0;
            e.box = {e.box.x0 + ix, e.box.y0 + iy, e.box.x1 + ix, e.box.y1 + iy};
          }
          // What a pan brings into view that was not drawn yet, drawn now.
          drawUndrawn(*this, s_, obj, isGroup, e, onTarget(cr, x, y));
          if (s_.restoreBackdrop != nullptr && obj.alpha() >= 1 && writableTarget(cr)) {
            // Copied over the backdrop: what it covers opaque is not brought back first.
            const int sh = cairo_image_surface_get_height(e.surface.get());
            if (e.opaqueRuns.size() != static_cast<size_t>(sh) * kRunInts) noteOpaqueRuns(e, 0, sh);
            const IBox o = intersect(
                {x + e.opaque[0], y + e.opaque[1], x + e.opaque[2], y + e.opaque[3]}, shown);
            const Rect except{double(o.x0), double(o.y0), double(o.w()), double(o.h())};
            s_.flushBackdrop(o.empty() ? nullptr : &except);
          }
          if (!compositeKept(s_, cr, e, x, y, shown, obj.alpha()))
            composite(e.surface.get(), x, y, shown);
          drawn = true;
        } else if (shade) {
          CachedLayer* e = sameGeometry ? &found->second : nullptr;
          bool fresh = false;
          if (e == nullptr) {
            CachedLayer n;
            n.surface.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, full.w(), full.h()));
            n.shape = shapeNow;
            n.box = {full.x0, full.y0, full.x1, full.y1};
            n.x0 = m.x0;
            n.y0 = m.y0;
            std::copy(q, q + 4, n.q);
            n.m[0] = m.xx, n.m[1] = m.yx, n.m[2] = m.xy, n.m[3] = m.yy;
            n.fx = m.x0 - std::floor(m.x0);
            n.fy = m.y0 - std::floor(m.y0);
            n.ox = full.x0 - static_cast<int>(std::floor(m.x0));
            n.oy = full.y0 - static_cast<int>(std::floor(m.y0));
            e = &((*s_.layers)[&obj] = std::move(n));
            fresh = true;
          }
          e->before.reset();  // (a copy kept before a pinch shows it without the shade)
          const int stride = full.w();
          ScaledMask freshMask;
          ScaledMask* scaled = scaledMask(s_, obj, true, shadeMask, m, full, true, freshMask);
          const PixelsAt maskPx{scaled->pixels.data(), full.x0, full.y0, stride};
          // What lies under the shade (through the mask) and over it: anew where anything but
          // the shade changed since they were kept (all of it when that cannot be told).
          const auto& g = static_cast<const Group&>(obj);
          uint64_t othersKey = mixKey(uint64_t{0x5ade}, static_cast<uint64_t>(shade->index));
          for (size_t i = 0; i < g.numChildren(); ++i)
            if (i != shade->index) othersKey = mixKey(othersKey, subtreeKeyOf(*g.child(i), false));
          std::vector<IBox> redrawn;
          const size_t pixels = static_cast<size_t>(full.w()) * full.h();
          if (shade->after != !e->over.empty()) e->over.clear();
          // Parts not drawn yet: all of it is laid anew below.
          if (!e->undrawn.empty()) e->under.clear(), e->undrawn.clear();
          const bool underAnew =
              e->under.size() != pixels || (shade->after && e->over.size() != pixels);
          if (underAnew) {
            e->under.assign(pixels, 0);
            if (shade->after) e->over.assign(pixels, 0);
            e->overBox = {};
            redrawn = {full};
          } else if (e->underKey != othersKey) {
            const UnderDamage* d = nullptr;
            if (s_.underDamage != nullptr) {
              auto it = s_.underDamage->find(&obj);
              if (it != s_.underDamage->end()) d = &it->second;
            }
            redrawn =
                d == nullptr || d->whole ? std::vector<IBox>{full} : mergedParts(d->boxes, full);
          }
          std::vector<uint32_t>* scratch = enterScratch(s_);
          std::vector<uint32_t> own;
          std::vector<uint32_t>& memory = scratch != nullptr ? *scratch : own;
          const PixelsAt underPx{e->under.data(), full.x0, full.y0, stride};
          const PixelsAt overPx{e->over.data(), full.x0, full.y0, stride};
          // Children [from, to) drawn over the part's pixels as the whole layer draws them (see
          // drawLayer); `put` takes each row of the part.
          auto drawPart = [&](const IBox& part, size_t from, size_t to, auto&& put) {
            const IBox rows{full.x0, part.y0, part.x1, part.y1};
            SurfacePtr band = surfaceOver(memory, rows.w(), rows.h(), false);
            for (int y = part.y0; y < part.y1; ++y)
              std::fill_n(
                  memory.data() + static_cast<size_t>(y - rows.y0) * rows.w() + (part.x0 - rows.x0),
                  part.w(), 0u);
            drawOffsetInto(s_, band.get(), m, rows.x0, rows.y0, &part,
                           [&] { drawChildren(*this, obj, from, to); });
            cairo_surface_flush(band.get());
            const PixelsAt drawnPx{memory.data(), rows.x0, rows.y0, rows.w()};
            for (int y = part.y0; y < part.y1; ++y) put(drawnPx.at(part.x0, y), part.x0, y);
          };
          for (const IBox& part : redrawn) {
            drawPart(part, 0, shade->index, [&](const uint32_t* row, int x, int y) {
              throughMaskSpan(row, maskPx.at(x, y), underPx.at(x, y), part.w());
            });
            if (!shade->after) continue;
            drawPart(part, shade->index + 1, SIZE_MAX, [&](const uint32_t* row, int x, int y) {
              std::memcpy(overPx.at(x, y), row, static_cast<size_t>(part.w()) * 4);
            });
            // Kept from the layer's corner, as the pixels are (the copy may move by whole pixels).
            IBox painted = paintedBox(overPx, part);
            if (painted.empty()) continue;
            painted = {painted.x0 - full.x0, painted.y0 - full.y0, painted.x1 - full.x0,
                       painted.y1 - full.y0};
            auto& ob = e->overBox;
            if (ob.empty()) {
              ob = {painted.x0, painted.y0, painted.x1, painted.y1};
            } else {
              ob = {std::min(ob.x0, painted.x0), std::min(ob.y0, painted.y0),
                    std::max(ob.x1, painted.x1), std::max(ob.y1, painted.y1)};
            }
          }
          --s_.scratchDepth;
          e->underKey = othersKey;
          if (s_.undersCurrent != nullptr) s_.undersCurrent->insert(&obj);
          // The shade laid anew where anything in the layer changed since it was kept.
          std::vector<IBox> parts;
          const std::vector<Rect>* d = nullptr;
          if (s_.layerDamage != nullptr) {
            auto it = s_.layerDamage->find(&obj);
            if (it != s_.layerDamage->end()) d = &it->second;
          }
          if (fresh || d == nullptr) {
            parts = {full};
          } else {
            std::vector<Rect> boxes = *d;
            for (const IBox& u : redrawn)
              boxes.push_back({double(u.x0), double(u.y0), double(u.w()), double(u.h())});
            parts = mergedParts(boxes, full);
          }
          cairo_surface_flush(e->surface.get());
          const PixelsAt keptPx = pixelsOf(e->surface.get(), full.x0, full.y0);
          const IBox overBox{e->overBox.x0 + full.x0, e->overBox.y0 + full.y0,
                             e->overBox.x1 + full.x0, e->overBox.y1 + full.y0};
          const std::optional<std::pair<float, float>> ring =
              fresh || d == nullptr || underAnew ? std::nullopt : shadeRing(*shade, *e);
          std::vector<IBox> ringSpans;
          if (ring) {
            // Only the iris's radii moved where the shade's own changes lie: the ring between
            // the two looks laid there, and all of what changed under or over it.
            for (const IBox& part : mergedParts(*d, full))
              shadeRingBox(*shade, ring->first, ring->second, part, underPx, maskPx, keptPx,
                           shade->after ? &overPx : nullptr, &overBox, ringSpans);
            for (const IBox& part : redrawn)
              shadeBox(*shade, part, underPx, maskPx, keptPx, true,
                       shade->after ? &overPx : nullptr, &overBox);
          } else {
            for (const IBox& part : parts)
              shadeBox(*shade, part, underPx, maskPx, keptPx, true,
                       shade->after ? &overPx : nullptr, &overBox);
          }
          noteShadeLaid(*shade, *e);
          cairo_surface_mark_dirty(e->surface.get());
          if (ring && e->opaqueRuns.size() == static_cast<size_t>(full.h()) * kRunInts) {
            // A row's runs are found anew where what was laid there leaves them wrong (a pixel
            // beyond its ends no longer clear, or one in its opaque run no longer opaque) and
            // over the rows redrawn under or over the shade; any opaque run serves.
            const int h = full.h();
            std::vector<char> anew(static_cast<size_t>(h), 0);
            for (const IBox& part : redrawn)
              std::fill(anew.begin() + (part.y0 - full.y0), anew.begin() + (part.y1 - full.y0), 1);
            for (const IBox& sp : ringSpans) {
              const int y = sp.y0 - full.y0;
              if (anew[static_cast<size_t>(y)] != 0) continue;
              const RowRuns& r = runsOf(*e, y);
              const uint32_t* row = keptPx.at(full.x0, sp.y0);
              for (int x = sp.x0 - full.x0; x < sp.x1 - full.x0; ++x) {
                const uint32_t p = row[x];
                if ((x < r.lo || x >= r.hi) ? p != 0
                                            : (x >= r.from && x < r.to && p >> 24 != 255)) {
                  anew[static_cast<size_t>(y)] = 1;
                  break;
                }
              }
            }
            for (int y = 0; y < h;) {
              if (anew[static_cast<size_t>(y)] == 0) {
                ++y;
                continue;
              }
              int y1 = y;
              while (y1 < h && anew[static_cast<size_t>(y1)] != 0) ++y1;
              noteOpaqueRuns(*e, y, y1);
              y = y1;
            }
          } else if (!e->opaqueRuns.empty()) {
            for (const IBox& part : parts) noteOpaqueRuns(*e, part.y0 - full.y0, part.y1 - full.y0);
          }
          if (s_.layersRedrawnInPart != nullptr && !fresh) ++*s_.layersRedrawnInPart;
          e->key = key;
          e->lastFrame = s_.frame;
          e->bytes =
              static_cast<size_t>(cairo_image_surface_get_stride(e->surface.get())) * full.h() +
              (e->under.size() + e->over.size()) * sizeof(uint32_t);
          if (s_.layersCurrent != nullptr) s_.layersCurrent->insert(&obj);
          if (!compositeKept(s_, cr, *e, full.x0, full.y0, shown, obj.alpha()))
            composite(e->surface.get(), full.x0, full.y0, shown);
          drawn = true;
        } else if (changed != nullptr) {
          CachedLayer& e = found->second;
          std::vector<uint32_t>* scratch = enterScratch(s_);
          cairo_surface_flush(e.surface.get());
          unsigned char* kept = cairo_image_surface_get_data(e.surface.get());
          const int keptStride = cairo_image_surface_get_stride(e.surface.get());
          // Boxes that overlap or touch are drawn as one.
          const std::vector<IBox> parts = mergedParts(*changed, full);
          // What it kept under and over a shade is not kept up to date here: let go (and the
          // copy kept before a pinch, which shows the old content).
          e.before.reset();
          e.shadeLaid.known = false;
          std::vector<uint32_t>().swap(e.under);
          std::vector<uint32_t>().swap(e.over);
          for (const IBox& part : parts) {
            // Rows from the layer's left edge, as the whole layer was drawn, but only the part's
            // pixels drawn there.
            const IBox rows{full.x0, part.y0, part.x1, part.y1};
            SurfacePtr layer =
                drawLayer(*this, s_, obj, isGroup, m, rows, false, scratch, &full, &part);
            if (!layer) continue;
            cairo_surface_flush(layer.get());
            const unsigned char* fresh = cairo_image_surface_get_data(layer.get());
            const int freshStride = cairo_image_surface_get_stride(layer.get());
            for (int y = part.y0; y < part.y1; ++y) {
              std::memcpy(kept + static_cast<ptrdiff_t>(y - full.y0) * keptStride +
                              static_cast<ptrdiff_t>(part.x0 - full.x0) * 4,
                          fresh + static_cast<ptrdiff_t>(y - rows.y0) * freshStride +
                              static_cast<ptrdiff_t>(part.x0 - rows.x0) * 4,
                          static_cast<size_t>(part.w()) * 4);
            }
          }
          --s_.scratchDepth;
          cairo_surface_mark_dirty(e.surface.get());
          // The opaque runs of the rows redrawn follow them (all of them are found anew when
          // not known yet).
          if (!e.opaqueRuns.empty()) {
            for (const IBox& part : parts) noteOpaqueRuns(e, part.y0 - full.y0, part.y1 - full.y0);
          }
          drawUndrawn(*this, s_, obj, isGroup, e, onTarget(cr, full.x0, full.y0));
          if (s_.layersRedrawnInPart != nullptr) ++*s_.layersRedrawnInPart;
          e.key = key;
          e.lastFrame = s_.frame;
          e.bytes = std::max(static_cast<size_t>(keptStride) * full.h(), e.memory.capacity() * 4);
          if (s_.layersCurrent != nullptr) s_.layersCurrent->insert(&obj);
          if (!compositeKept(s_, cr, e, full.x0, full.y0, shown, obj.alpha()))
            composite(e.surface.get(), full.x0, full.y0, shown);
          drawn = true;
        } else {
          const bool fits = double(full.w()) * full.h() <= s_.layerLimitPixels;
          // Kept whole at the current transform, so the next frames only copy it.
          auto keep = [&]() -> CachedLayer* {
            // Back at the scale of the copy kept before a pinch, and at its place but for whole
            // pixels: that copy is what drawing it anew gives, taken back whole.
            if (found != s_.layers->end() && found->second.before &&
                found->second.before->key == key && std::equal(q, q + 4, found->second.before->q)) {
              CachedLayer& b = *found->second.before;
              const double dx = m.x0 - b.x0, dy = m.y0 - b.y0;
              if (dx == std::round(dx) && dy == std::round(dy) && std::abs(dx) < 1e6 &&
                  std::abs(dy) < 1e6 && b.box.x0 + static_cast<int>(dx) == full.x0 &&
                  b.box.y0 + static_cast<int>(dy) == full.y0 &&
                  b.box.x1 + static_cast<int>(dx) == full.x1 &&
                  b.box.y1 + static_cast<int>(dy) == full.y1) {
                CachedLayer back = std::move(b);
                back.x0 = m.x0;
                back.y0 = m.y0;
                back.box = {full.x0, full.y0, full.x1, full.y1};
                back.lastFrame = s_.frame;
                if (s_.layersCurrent != nullptr) s_.layersCurrent->insert(&obj);
                if (s_.layersTakenBack != nullptr) ++*s_.layersTakenBack;
                return &((*s_.layers)[&obj] = std::move(back));
              }
            }
            CachedLayer e;
            // Much larger than the target (zoomed in), it is drawn at once only where it
            // shows and around it; the rest as it comes into view.
            const IBox nearby =
                intersect(full, {targetBox.x0 - kKeptMargin, targetBox.y0 - kKeptMargin,
                                 targetBox.x1 + kKeptMargin, targetBox.y1 + kKeptMargin});
            const bool inPart =
                double(nearby.w()) * nearby.h() * 1.25 < double(full.w()) * full.h() &&
                !nearby.empty() && mask && std::abs(mask->xScale) > 1e-9 &&
                std::abs(mask->yScale) > 1e-9;
            // Kept in part, the copy it replaces at another scale (drawn all over) is kept
            // beside it for a pinch back (the one kept before that, when there is one: the
            // scale a pinch started from). A layer drawn whole keeps none (memory for nothing
            // most of the time).
            if (inPart && found != s_.layers->end() && found->second.key == key &&
                found->second.surface) {
              CachedLayer& old = found->second;
              if (old.before && old.before->key == key) {
                e.before = std::move(old.before);
              } else if (old.undrawn.empty() && old.q[1] == 0 && old.q[2] == 0 && old.q[0] > 0 &&
                         old.q[3] > 0 && old.under.empty() && old.over.empty()) {
                old.before.reset();
                e.before = std::make_unique<CachedLayer>(std::move(old));
              }
            }
            if (inPart) {
              // Over the pixels of the copy it replaces, when it kept its own.
              if (found != s_.layers->end() && !found->second.memory.empty()) {
                found->second.surface.reset();
                e.memory = std::move(found->second.memory);
              }
              e.surface = surfaceOver(e.memory, full.w(), full.h(), true);
              if (cairo_surface_status(e.surface.get()) != CAIRO_STATUS_SUCCESS) {
                // (The copy whose pixels it took goes too.)
                s_.layers->erase(&obj);
                return nullptr;
              }
              e.undrawn = {{0, 0, full.w(), full.h()}};
              // Every row clear: their runs are found as their parts are drawn.
              e.opaqueRuns.assign(static_cast<size_t>(full.h()) * kRunInts, 0);
            } else if (SurfacePtr reused = reusedLayerSurface(found, *s_.layers, full, e)) {
              // Its mask resampled over the pixels of the one kept for it, when there is one.
              const bool maskKept = s_.masks != nullptr && s_.masks->count(&obj) > 0;
              e.surface = drawLayer(*this, s_, obj, isGroup, m, full, maskKept, nullptr, nullptr,
                                    nullptr, std::move(reused));
              if (!e.surface) {
                s_.layers->erase(&obj);
                return nullptr;
              }
            } else {
              // Its mask resampled over the memory of the one kept for it at another scale when
              // that is large enough (resident already: a zoom settling back from twice the size
              // resampled a screen's worth into fresh pages), else into memory let go at once.
              bool maskResident = false;
              if (s_.masks != nullptr) {
                auto kept = s_.masks->find(&obj);
                maskResident =
                    kept != s_.masks->end() &&
                    kept->second.pixels.size() >= static_cast<size_t>(full.w()) * full.h();
              }
              e.surface = drawLayer(*this, s_, obj, isGroup, m, full, maskResident);
            }
            if (!e.surface) return nullptr;
            e.m[0] = m.xx, e.m[1] = m.yx, e.m[2] = m.xy, e.m[3] = m.yy;
            e.key = key;
            e.shape = mixKey(shapeKey(obj), s_.assets->generation);
            e.box = {full.x0, full.y0, full.x1, full.y1};
            e.x0 = m.x0;
            e.y0 = m.y0;
            std::copy(q, q + 4, e.q);
            e.fx = m.x0 - std::floor(m.x0);
            e.fy = m.y0 - std::floor(m.y0);
            e.ox = full.x0 - static_cast<int>(std::floor(m.x0));
            e.oy = full.y0 - static_cast<int>(std::floor(m.y0));
            e.lastFrame = s_.frame;
            if (s_.layersCurrent != nullptr) s_.layersCurrent->insert(&obj);
            e.bytes =
                std::max(
                    static_cast<size_t>(cairo_image_surface_get_stride(e.surface.get())) * full.h(),
                    e.memory.capacity() * sizeof(uint32_t)) +
                (e.before ? e.before->bytes : 0);
            CachedLayer& kept = (*s_.layers)[&obj] = std::move(e);
            if (inPart)
              drawUndrawn(*this, s_, obj, isGroup, kept,
                          {nearby.x0 - full.x0, nearby.y0 - full.y0, nearby.x1 - full.x0,
                           nearby.y1 - full.y0},
                          false);
            return &kept;
          };
          // While the scale moves (a pinch), the kept layer is shown rescaled with a fast
          // filter, within a factor of two of the scale it was drawn at (else kept anew at
          // this one); the first frame the scale holds draws it properly.
          const bool axisAligned = q[1] == 0 && q[2] == 0;
          const bool rescale = pinching && axisAligned && s_.provisional &&
                               s_.provisionalBoxes != nullptr && obj.alpha() >= 1;
          CachedLayer* base = nullptr;
          auto within2 = [&](const CachedLayer& e) {
            const double ax = e.q[0] / q[0], ay = e.q[3] / q[3];
            return e.q[1] == 0 && e.q[2] == 0 && ax >= 0.5 && ax <= 2 && ay >= 0.5 && ay <= 2;
          };
          if (rescale && found != s_.layers->end() && found->second.key == key &&
              within2(found->second)) {
            base = &found->second;
            // Not drawn all over yet (zoomed in far, a pinch back revealing what was not), the
            // copy kept before the pinch shows instead, whole, as it did on the way in: what is
            // not drawn yet is not drawn for a moving frame, and a copy at the smaller scale
            // costs fewer pixels read.
            CachedLayer* b = base->before.get();
            if (!base->undrawn.empty() && b != nullptr && b->key == key && b->surface &&
                within2(*b)) {
              base->lastFrame = s_.frame;
              base = b;
            }
          }
          if (steady && fits) {
            if (CachedLayer* e = keep()) {
              if (!compositeKept(s_, cr, *e, full.x0, full.y0, shown, obj.alpha()))
                composite(e->surface.get(), full.x0, full.y0, shown);
            }
            drawn = true;
          } else if (base != nullptr) {
            CachedLayer& e = *base;
            e.lastFrame = s_.frame;
            const double ax = e.q[0] / q[0], ay = e.q[3] / q[3];
            // Device point d shows the layer's point a * (d - origin) + sub-pixel - offset.
            const double bx = e.fx - e.ox - m.x0 * ax, by = e.fy - e.oy - m.y0 * ay;
            if (!e.undrawn.empty()) {
              // The layer's pixels shown, drawn first where they were not yet.
              auto lim = [](double v) { return static_cast<int>(std::clamp(v, -1e9, 1e9)); };
              drawUndrawn(*this, s_, obj, isGroup, e,
                          {lim(std::floor(ax * (shown.x0 + 0.5) + bx)) - 1,
                           lim(std::floor(ay * (shown.y0 + 0.5) + by)) - 1,
                           lim(std::floor(ax * (shown.x1 - 0.5) + bx)) + 2,
                           lim(std::floor(ay * (shown.y1 - 0.5) + by)) + 2});
            }
            if (s_.restoreBackdrop != nullptr && writableTarget(cr) && ax > 0 && ay > 0) {
              // What it covers opaque (a pixel in from each side, for rounding) is not
              // brought back first.
              const int sh = cairo_image_surface_get_height(e.surface.get());
              if (e.opaqueRuns.size() != static_cast<size_t>(sh) * kRunInts)
                noteOpaqueRuns(e, 0, sh);
              auto lim = [](double v) { return static_cast<int>(std::clamp(v, -1e9, 1e9)); };
              const IBox o = intersect({lim(std::ceil((e.opaque[0] - bx) / ax - 0.5)) + 1,
                                        lim(std::ceil((e.opaque[1] - by) / ay - 0.5)) + 1,
                                        lim(std::ceil((e.opaque[2] - bx) / ax - 0.5)) - 1,
                                        lim(std::ceil((e.opaque[3] - by) / ay - 0.5)) - 1},
                                       shown);
              const Rect except{double(o.x0), double(o.y0), double(o.w()), double(o.h())};
              s_.flushBackdrop(o.empty() ? nullptr : &except);
            }
            drawn = nearestOnto(s_, cr, e, ax, bx, ay, by, shown);
            if (drawn) {
              s_.provisionalBoxes->push_back(
                  {double(shown.x0), double(shown.y0), double(shown.w()), double(shown.h())});
              if (s_.provisionalOwners != nullptr) s_.provisionalOwners->push_back(&obj);
              seen.rescaled = true;
            }
          }
          if (!drawn && base != nullptr) {
            // Onto a target the copy above cannot write to: Cairo's nearest filter.
            s_.flushBackdrop();
            CachedLayer& e = *base;
            const double ax = e.q[0] / q[0], ay = e.q[3] / q[3];
            cairo_save(cr);
            cairo_identity_matrix(cr);
            cairo_pattern_t* p = cairo_pattern_create_for_surface(e.surface.get());
            // Device point d shows the layer's point a * (d - origin) + sub-pixel - offset.
            cairo_matrix_t pm;
            cairo_matrix_init(&pm, ax, 0, 0, ay, e.fx - e.ox - m.x0 * ax, e.fy - e.oy - m.y0 * ay);
            cairo_pattern_set_matrix(p, &pm);
            // The nearest pixel: shown for a frame while the fingers move, it is redrawn
            // properly the moment they stop.
            cairo_pattern_set_filter(p, CAIRO_FILTER_NEAREST);
            cairo_set_source(cr, p);
            cairo_rectangle(cr, shown.x0, shown.y0, shown.w(), shown.h());
            cairo_fill(cr);
            cairo_pattern_destroy(p);
            cairo_restore(cr);
            seen.rescaled = true;
            s_.provisionalBoxes->push_back(
                {double(shown.x0), double(shown.y0), double(shown.w()), double(shown.h())});
            if (s_.provisionalOwners != nullptr) s_.provisionalOwners->push_back(&obj);
            drawn = true;
          } else if (!drawn && base == nullptr && rescale && fits) {
            if (CachedLayer* e = keep()) {
              if (!compositeKept(s_, cr, *e, full.x0, full.y0, shown, obj.alpha()))
                composite(e->surface.get(), full.x0, full.y0, shown);
              drawn = true;
            }
          }
        }
      }
      if (!drawn) {
        // Changing: drawn anew for the pixels repainted only, each damaged rectangle apart
        // (pins flashing at both ends of a picture cost their own areas, not all between).
        std::vector<IBox> parts = clipParts(cr, shown);
        // The layers of this object take the next scratch buffer; layers inside it the ones
        // after.
        std::vector<uint32_t>* scratch = enterScratch(s_);
        for (const IBox& part : parts) {
          // Each row drawn from the layer's left edge on screen, as a full repaint draws it: a
          // turned picture is then resampled the same, pixel for pixel, however little is
          // repainted.
          const IBox rows{std::max(full.x0, targetBox.x0), part.y0, part.x1, part.y1};
          SurfacePtr layer =
              drawLayer(*this, s_, obj, isGroup, m, rows, s_.caching && parts.size() == 1, scratch);
          if (layer) composite(layer.get(), rows.x0, rows.y0, part);
        }
        --s_.scratchDepth;
      }
    }
  }
  // The object drawn first over the backdrop drew nothing there: the backdrop goes back.
  if (&obj == s_.resumeAt) s_.flushBackdrop();
  s_.alpha = savedAlpha;
  s_.current = savedCurrent;
  s_.iris = savedIris;
  cairo_restore(cr);
}

namespace {
// Fills what the clip lets through with a colour seen through the iris, the coverage computed
// for those pixels only.
void maskedByIris(cairo_t* cr, const IrisEffect& iris, const Rect& b, const Color& fill,
                  double alpha, bool reference) {
  if (reference) {
    setColor(cr, fill, alpha);
    cairo_pattern_t* p = irisPattern(iris, b);
    cairo_mask(cr, p);
    cairo_pattern_destroy(p);
    return;
  }
  const IBox shown = intersect(clipPixels(cr), targetPixels(cr));
  if (shown.empty()) return;
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  SurfacePtr cov = irisCoverage(iris, b, m, shown.x0, shown.y0, shown.w(), shown.h());
  cairo_identity_matrix(cr);
  setColor(cr, fill, alpha);
  cairo_mask_surface(cr, cov.get(), shown.x0, shown.y0);
  cairo_set_matrix(cr, &m);
}

// Fills and strokes the current path (a zero stroke width strokes nothing), then clears it.
void fillAndStroke(cairo_t* c, const Color& fill, const Color& stroke, double strokeWidth,
                   double alpha) {
  if (fill.a > 0) {
    setColor(c, fill, alpha);
    cairo_fill_preserve(c);
  }
  if (strokeWidth > 0) {
    cairo_set_line_width(c, strokeWidth);
    setColor(c, stroke, alpha);
    cairo_stroke_preserve(c);
  }
  cairo_new_path(c);
}
}  // namespace

void DrawContext::rect(double w, double h, double radius, const Color& fill, const Color& stroke,
                       double strokeWidth) {
  if (w <= 0 || h <= 0) return;
  cairo_t* cr = s_.cr;
  const bool stroked = strokeWidth > 0 && stroke.a > 0;
  const double alpha = s_.alpha;
  if (s_.iris != nullptr) {
    const Rect b{0, 0, w, h};
    const Rect d = irisBox(*s_.iris, b);
    cairo_save(cr);
    roundedRectPath(cr, 0, 0, w, h, radius);
    cairo_clip(cr);
    // Away from the disc the rectangle is a plain fill; only the disc's box goes through
    // the gradient.
    // The box's edge is drawn without smoothing on both sides, so every pixel along it is
    // covered by exactly one of the two fills: no lighter seam frames the disc.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_rectangle(cr, d.x, d.y, d.w, d.h);
    setColor(cr, fill, alpha);
    cairo_fill(cr);
    cairo_rectangle(cr, d.x, d.y, d.w, d.h);
    cairo_clip(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    maskedByIris(cr, *s_.iris, b, fill, alpha, s_.reference);
    cairo_restore(cr);
    return;
  }
  if (radius <= 0 && !stroked) {
    if (fill.a <= 0) return;
    cairo_rectangle(cr, 0, 0, w, h);
    setColor(cr, fill, alpha);
    cairo_fill(cr);
    return;
  }
  const std::string key = cat("rect|", number(w), "|", number(h), "|", number(radius), "|",
                              colorKey(fill), "|", colorKey(stroke), "|", number(strokeWidth));
  const double grow = stroked ? strokeWidth / 2 + 1 : 1;
  drawCached(s_, key, {-grow, -grow, w + 2 * grow, h + 2 * grow}, [&](cairo_t* c, bool, double a) {
    roundedRectPath(c, 0, 0, w, h, radius);
    fillAndStroke(c, fill, stroke, stroked ? strokeWidth : 0, a);
  });
}

void DrawContext::circle(double r, const Color& fill, const Color& stroke, double strokeWidth) {
  if (r <= 0) return;
  const bool stroked = strokeWidth > 0 && stroke.a > 0;
  cairo_t* cr = s_.cr;
  if (s_.iris != nullptr) {
    cairo_save(cr);
    cairo_arc(cr, r, r, r, 0, 2 * M_PI);
    cairo_clip(cr);
    maskedByIris(cr, *s_.iris, {0, 0, 2 * r, 2 * r}, fill, s_.alpha, s_.reference);
    cairo_restore(cr);
    return;
  }
  const std::string key = cat("circle|", number(r), "|", colorKey(fill), "|", colorKey(stroke), "|",
                              number(strokeWidth));
  const double grow = stroked ? strokeWidth / 2 + 1 : 1;
  drawCached(s_, key, {-grow, -grow, 2 * r + 2 * grow, 2 * r + 2 * grow},
             [&](cairo_t* c, bool, double a) {
               cairo_arc(c, r, r, r, 0, 2 * M_PI);
               fillAndStroke(c, fill, stroke, stroked ? strokeWidth : 0, a);
             });
}

namespace {
// True when every pixel on the picture's outer edge is transparent.
bool edgeIsClear(const Assets::Impl::Picture& pic) {
  if (pic.clearEdge < 0) {
    cairo_surface_t* s = pic.surface.get();
    cairo_surface_flush(s);
    const unsigned char* d = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s), w = pic.w, h = pic.h;
    auto px = [&](int x, int y) {
      return reinterpret_cast<const uint32_t*>(d + static_cast<ptrdiff_t>(y) * stride)[x];
    };
    bool clear = d != nullptr && w > 2 && h > 2;
    for (int x = 0; clear && x < w; ++x) clear = (px(x, 0) >> 24) == 0 && (px(x, h - 1) >> 24) == 0;
    for (int y = 0; clear && y < h; ++y) clear = (px(0, y) >> 24) == 0 && (px(w - 1, y) >> 24) == 0;
    pic.clearEdge = clear ? 1 : 0;
  }
  return pic.clearEdge == 1;
}

// The pixels the samplers below write: the surface drawn on now (a group pushed for a fading
// group, a pin inside it, is drawn on as the screen is), an ARGB32 image whose device offset
// is whole pixels. `base` is device pixel (0, 0), `box` the device pixels it holds.
struct SampledTarget {
  cairo_surface_t* surface = nullptr;
  unsigned char* base = nullptr;
  int stride = 0;
  IBox box;
};

std::optional<SampledTarget> sampledTarget(cairo_t* cr) {
  cairo_surface_t* t = cairo_get_group_target(cr);
  if (t == nullptr || cairo_surface_get_type(t) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(t) != CAIRO_FORMAT_ARGB32 ||
      cairo_get_operator(cr) != CAIRO_OPERATOR_OVER)
    return std::nullopt;
  double ox = 0, oy = 0, sx = 1, sy = 1;
  cairo_surface_get_device_offset(t, &ox, &oy);
  cairo_surface_get_device_scale(t, &sx, &sy);
  if (sx != 1 || sy != 1 || ox != std::round(ox) || oy != std::round(oy) || std::abs(ox) > 1e6 ||
      std::abs(oy) > 1e6)
    return std::nullopt;
  cairo_surface_flush(t);
  unsigned char* data = cairo_image_surface_get_data(t);
  if (data == nullptr) return std::nullopt;
  const int x = static_cast<int>(ox), y = static_cast<int>(oy);
  const int stride = cairo_image_surface_get_stride(t);
  // Device pixel (dx, dy) is the surface's pixel (dx + x, dy + y).
  return SampledTarget{
      t,
      data + static_cast<ptrdiff_t>(y) * stride + static_cast<ptrdiff_t>(x) * 4,
      stride,
      {-x, -y, cairo_image_surface_get_width(t) - x, cairo_image_surface_get_height(t) - y}};
}

// A turned picture whose edge is transparent, composited (OVER, with `alpha`) straight onto an
// ARGB32 image target by bilinear sampling at each device pixel's centre. Pixman resamples a
// turned picture on its general path, three or four times slower; this is the solved dialog's
// turning glow. False when the target or the clip is not one this handles (Cairo draws then).
// `pad`: the taps beyond the picture are held to its edge pixels, as Cairo's padded source
// holds them, and its edge need not be clear (`cov` then cuts it to its rectangle).
bool blendTurnedPicture(cairo_t* cr, const Assets::Impl::Picture& pic, const Rect& dst,
                        double alpha, const MaskCoverage* cov, bool pad) {
  const std::optional<SampledTarget> into = sampledTarget(cr);
  if (!into || (!pad && !edgeIsClear(pic))) return false;
  cairo_surface_t* target = into->surface;
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  // Picture pixel -> device, then its inverse.
  cairo_matrix_t toDevice;
  cairo_matrix_init(&toDevice, dst.w / pic.w, 0, 0, dst.h / pic.h, dst.x, dst.y);
  cairo_matrix_multiply(&toDevice, &toDevice, &m);
  cairo_matrix_t inv = toDevice;
  if (cairo_matrix_invert(&inv) != CAIRO_STATUS_SUCCESS) return false;
  cairo_identity_matrix(cr);
  cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr);
  cairo_set_matrix(cr, &m);
  if (list->status != CAIRO_STATUS_SUCCESS) {
    cairo_rectangle_list_destroy(list);
    return false;
  }
  const Box d = [&] {
    cairo_save(cr);
    cairo_set_matrix(cr, &toDevice);
    Box b = deviceBox(cr, {0, 0, double(pic.w), double(pic.h)});
    cairo_restore(cr);
    return b;
  }();
  IBox reach = intersect(wholePixels(d, 1), into->box);
  // Through a mask, nothing shows beyond it.
  if (cov != nullptr)
    reach = intersect(reach, {cov->x0, cov->y0, cov->x0 + cov->w, cov->y0 + cov->h});
  cairo_surface_t* src = pic.surface.get();
  cairo_surface_flush(src);
  const unsigned char* sd = cairo_image_surface_get_data(src);
  const int ss = cairo_image_surface_get_stride(src), sw = pic.w, sh = pic.h;
  unsigned char* td = into->base;
  const int ts = into->stride;
  const double total = alpha * (cov != nullptr ? cov->alpha : 1.0);
  const uint32_t a8 = static_cast<uint32_t>(std::lround(std::clamp(total, 0.0, 1.0) * 256));
  auto tap = [&](int x, int y) -> uint32_t {
    if (pad) {
      x = std::clamp(x, 0, sw - 1);
      y = std::clamp(y, 0, sh - 1);
    } else if (x < 0 || y < 0 || x >= sw || y >= sh) {
      return 0;
    }
    return reinterpret_cast<const uint32_t*>(sd + static_cast<ptrdiff_t>(y) * ss)[x];
  };
  // Two channels at a time (0x00ff00ff lanes), weights in 1/256.
  auto lerp = [](uint32_t p, uint32_t q, uint32_t w) {
    const uint32_t rb = ((p & 0xff00ffu) * (256 - w) + (q & 0xff00ffu) * w) >> 8 & 0xff00ffu;
    const uint32_t ag =
        (((p >> 8) & 0xff00ffu) * (256 - w) + ((q >> 8) & 0xff00ffu) * w) & 0xff00ff00u;
    return rb | ag;
  };
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
#endif
  // Tiles twice as wide as high: as many of the picture's pixels a tile as square ones of 64,
  // half as many rows handed to the sampler.
  constexpr int kTileW = 128, kTileH = 32;
  const int anchor = wholePixels(d, 1).x0;
  const SimdLevel level = turnedRunFitsWide(sw, sh, ss) ? turnedRunLevel() : SimdLevel::Sse2;
  // Where the picture is clear (the gaps between a glow's rays), found once.
  if (pic.clearBlocks.empty()) {
    const std::vector<uint8_t> blocks = clearBlocks(sd, ss, sw, sh, pic.clearBlocksWide);
    pic.clearBlocks = clearDistances(blocks, pic.clearBlocksWide);
  }
  for (int i = 0; i < list->num_rectangles; ++i) {
    const cairo_rectangle_t& r = list->rectangles[i];
    const IBox box = intersect(wholePixels({r.x, r.y, r.x + r.width, r.y + r.height}, 0), reach);
    // In square tiles, so that the picture's pixels a tile reads stay in the nearest cache
    // (a turned picture is read across its rows). Each row's start and inside are found once
    // for the whole box, then cut to the tiles.
    const int64_t du = std::llround(inv.xx * 65536), dv = std::llround(inv.yx * 65536);
    const int64_t uMax = int64_t{sw} << 16, vMax = int64_t{sh} << 16;
    struct RowStart {
      bool drawn = false;
      int64_t uf = 0, vf = 0;  // the sample point at the box's left edge
      int inFrom = 0, inTo = 0;
    };
    RowStart rows[kTileH];
    // A tile's runs inside the picture, blended together once its rows' edges are.
    TurnedRun runs[kTileH];
    for (int ty = box.y0; ty < box.y1; ty += kTileH) {
      const int yEnd = std::min(ty + kTileH, box.y1);
      for (int y = ty; y < yEnd; ++y) {
        RowStart& row = rows[y - ty];
        // The sample point in 16.16 fixed point, stepped along the row from the picture's own
        // left edge, so a pixel's sample does not depend on what else is drawn with it.
        const double u = inv.xx * (anchor + 0.5) + inv.xy * (y + 0.5) + inv.x0 - 0.5;
        const double v = inv.yx * (anchor + 0.5) + inv.yy * (y + 0.5) + inv.y0 - 0.5;
        row.drawn = std::abs(u) < 1e6 && std::abs(v) < 1e6;
        if (!row.drawn) continue;
        row.uf = std::llround(u * 65536) + du * (box.x0 - anchor);
        row.vf = std::llround(v * 65536) + dv * (box.x0 - anchor);
        // Where all four taps lie inside the picture (0 <= u < w - 1, likewise v): there the
        // pixel is sampled without a check of its taps.
        row.inFrom = box.x0;
        row.inTo = box.x1;
        auto narrow = [&](int64_t start, int64_t step, int64_t limit) {
          auto inside = [&](int x) {
            const int64_t at = start + step * (x - box.x0);
            return at >= 0 && at < limit;
          };
          if (step == 0) {
            if (!inside(box.x0)) row.inTo = row.inFrom;
            return;
          }
          // The bounds in doubles, then made exact by stepping.
          double a = -double(start) / double(step), b = double(limit - start) / double(step);
          if (step < 0) std::swap(a, b);
          const double span = box.x1 - box.x0;
          int lo = static_cast<int>(std::clamp(std::floor(a), -1.0, span)) + box.x0;
          int hi = static_cast<int>(std::clamp(std::ceil(b), -1.0, span)) + box.x0;
          lo = std::max(lo, box.x0);
          hi = std::min(hi, box.x1);
          while (lo < hi && !inside(lo)) ++lo;
          while (hi > lo && !inside(hi - 1)) --hi;
          row.inFrom = std::max(row.inFrom, lo);
          row.inTo = std::min(row.inTo, hi);
          if (row.inTo < row.inFrom) row.inTo = row.inFrom;
        };
        narrow(row.uf, du, int64_t{sw - 1} << 16);
        narrow(row.vf, dv, int64_t{sh - 1} << 16);
      }
      for (int tx = box.x0; tx < box.x1; tx += kTileW) {
        int runCount = 0;
        for (int y = ty; y < yEnd; ++y) {
          const RowStart& row = rows[y - ty];
          if (!row.drawn) continue;
          auto* line = reinterpret_cast<uint32_t*>(td + static_cast<ptrdiff_t>(y) * ts);
          int64_t uf = row.uf + du * (tx - box.x0);
          int64_t vf = row.vf + dv * (tx - box.x0);
          // The mask's coverage along this row (null: no mask).
          const uint32_t* covRow =
              cov != nullptr ? cov->pixels + static_cast<ptrdiff_t>(y - cov->y0) * cov->w - cov->x0
                             : nullptr;
          const int xEnd = std::min(tx + kTileW, box.x1);
          const int inFrom = std::max(row.inFrom, tx);
          const int inTo = std::max(inFrom, std::min(row.inTo, xEnd));
          for (int x = tx; x < xEnd; ++x, uf += du, vf += dv) {
            if (x == inFrom && inTo > inFrom) {
              // The inside of the picture, in SIMD lanes, as wide as the machine runs.
              runs[runCount++] = {.pixels = sd,
                                  .stride = ss,
                                  .line = line,
                                  .coverage = covRow,
                                  .from = inFrom,
                                  .to = inTo,
                                  .u = uf,
                                  .v = vf,
                                  .du = du,
                                  .dv = dv,
                                  .alpha = a8,
                                  .clear = pic.clearBlocks.data(),
                                  .blocksWide = pic.clearBlocksWide};
              uf += du * (inTo - inFrom);
              vf += dv * (inTo - inFrom);
              x = inTo;
              if (x >= xEnd) break;
            }
            // Padded, a pixel the rectangle covers in part samples the edge (its coverage
            // decides).
            if (!pad && (uf <= -65536 || vf <= -65536 || uf >= uMax || vf >= vMax)) continue;
            // The weight of the sample, 0..256: the alpha, times the mask's coverage here.
            uint32_t k = a8;
            if (covRow != nullptr) {
              const uint32_t c = covRow[x] & 0xffu;
              if (c == 0) continue;
              k = (c * a8 * 257 + 32768) >> 16;
            }
            const int x0 = static_cast<int>(uf >> 16), y0 = static_cast<int>(vf >> 16);
            const auto wx = static_cast<uint32_t>((uf & 0xffff) >> 8);
            const auto wy = static_cast<uint32_t>((vf & 0xffff) >> 8);
            uint32_t p;
            if (x0 >= 0 && y0 >= 0 && x0 + 1 < sw && y0 + 1 < sh) {
              const auto* r0 =
                  reinterpret_cast<const uint32_t*>(sd + static_cast<ptrdiff_t>(y0) * ss);
              const auto* r1 =
                  reinterpret_cast<const uint32_t*>(sd + static_cast<ptrdiff_t>(y0 + 1) * ss);
#if defined(__SSE2__)
              // The two pixel pairs as 16-bit lanes, blended down the column, then across.
              const __m128i top = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r0 + x0));
              const __m128i bottom = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r1 + x0));
              if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_or_si128(top, bottom), zero)) == 0xffff)
                continue;
              const __m128i down = _mm_srli_epi16(
                  _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(top, zero),
                                                _mm_set1_epi16(static_cast<int16_t>(256 - wy))),
                                _mm_mullo_epi16(_mm_unpacklo_epi8(bottom, zero),
                                                _mm_set1_epi16(static_cast<int16_t>(wy)))),
                  8);
              const __m128i t = _mm_mullo_epi16(
                  down, _mm_unpacklo_epi64(_mm_set1_epi16(static_cast<int16_t>(256 - wx)),
                                           _mm_set1_epi16(static_cast<int16_t>(wx))));
              const __m128i h = _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_si128(t, 8)), 8);
              p = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(h, h)));
#else
              const uint32_t p00 = r0[x0], p10 = r0[x0 + 1], p01 = r1[x0], p11 = r1[x0 + 1];
              if ((p00 | p10 | p01 | p11) == 0) continue;
              p = lerp(lerp(p00, p10, wx), lerp(p01, p11, wx), wy);
#endif
            } else {
              const uint32_t p00 = tap(x0, y0), p10 = tap(x0 + 1, y0), p01 = tap(x0, y0 + 1),
                             p11 = tap(x0 + 1, y0 + 1);
              if ((p00 | p10 | p01 | p11) == 0) continue;
              p = lerp(lerp(p00, p10, wx), lerp(p01, p11, wx), wy);
            }
            if (k < 256) {
              p = (((p & 0xff00ffu) * k >> 8) & 0xff00ffu) |
                  ((((p >> 8) & 0xff00ffu) * k) & 0xff00ff00u);
            }
            const uint32_t sa = p >> 24;
            if (sa == 0) continue;
            const uint32_t q = line[x];
            if (q == 0) {  // over nothing (a layer of its own): the pixel itself
              line[x] = p;
              continue;
            }
            const uint32_t rest = 255 - sa;
            const uint32_t rb = (((q & 0xff00ffu) * rest + 0x800080u) >> 8) & 0xff00ffu;
            const uint32_t ag = ((((q >> 8) & 0xff00ffu) * rest + 0x800080u)) & 0xff00ff00u;
            line[x] = p + (rb | ag);
          }
        }
        blendTurnedRuns(runs, runCount, level);
      }
    }
  }
  cairo_rectangle_list_destroy(list);
  cairo_surface_mark_dirty(target);
  return true;
}

// The scales a picture not turned is drawn at by blendPaddedPicture: further, the 8-bit
// weights of its sampler part from Pixman's 7-bit ones by more than a level or so.
constexpr double kPaddedScaleMin = 0.5, kPaddedScaleMax = 1.25;
// The most pixels a resampled picture not turned covers on the device for blendPaddedPicture
// to draw it (larger, Pixman's fast path resamples its long rows faster; turned, Pixman takes
// its general path whatever the size, so a turned one is drawn here at any size).
constexpr double kPaddedPixels = 256.0 * 256.0;

// A context drawing into `pixels` (ARGB32, reach's size) with the device matrix `m` moved to
// reach's corner; the context holds its own reference to the surface.
CairoPtr contextOverPixels(std::vector<uint32_t>& pixels, const IBox& reach,
                           const cairo_matrix_t& m) {
  SurfacePtr surface(cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(pixels.data()), CAIRO_FORMAT_ARGB32, reach.w(), reach.h(),
      reach.w() * 4));
  CairoPtr c(cairo_create(surface.get()));
  cairo_matrix_t at = m;
  at.x0 -= reach.x0;
  at.y0 -= reach.y0;
  cairo_set_matrix(c.get(), &at);
  return c;
}

// A small picture resampled whole (a pin dropping, leaning as it wobbles), composited OVER an
// ARGB32 image target as Cairo fills its rectangle with it (the picture padded at its edges,
// the pixels the rectangle's edges cross weighted by the coverage Cairo's own rasteriser gives
// them, found by filling the rectangle alone), but sampled by the renderer's bilinear pass:
// Cairo fills a rectangle between pixels, or turned, row by row, each row's pieces on Pixman's
// general path (about 20 us for a 70 x 110 pin). `memory`: the coverage's pixels, kept by the
// caller. False when the picture, the target or the clip is not one this handles.
bool blendPaddedPicture(cairo_t* cr, const Assets::Impl::Picture& pic, const Rect& sr,
                        const Rect& dst, double alpha, std::vector<uint32_t>& memory,
                        const Color* tint = nullptr, std::vector<uint32_t>* tintMemory = nullptr) {
  const std::optional<SampledTarget> into = sampledTarget(cr);
  if (!into || pic.w < 2 || pic.h < 2) return false;
  cairo_surface_t* target = into->surface;
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  // The rectangle filled, on the device.
  cairo_matrix_t toDevice;
  cairo_matrix_init(&toDevice, dst.w / sr.w, 0, 0, dst.h / sr.h, dst.x, dst.y);
  cairo_matrix_multiply(&toDevice, &toDevice, &m);
  const Box d = [&] {
    cairo_save(cr);
    cairo_set_matrix(cr, &toDevice);
    Box b = deviceBox(cr, {0, 0, sr.w, sr.h});
    cairo_restore(cr);
    return b;
  }();
  const bool turned = toDevice.xy != 0 || toDevice.yx != 0;
  if (!(std::isfinite(d.x0) && std::isfinite(d.y0) && std::isfinite(d.x1) && std::isfinite(d.y1)) ||
      (!turned && (d.x1 - d.x0) * (d.y1 - d.y0) > kPaddedPixels))
    return false;
  double cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_clip_extents(cr, &cx0, &cy0, &cx1, &cy1);
  cairo_restore(cr);
  const IBox reach =
      intersect(intersect(wholePixels(d, 1), wholePixels({cx0, cy0, cx1, cy1}, 0)), into->box);
  if (reach.empty()) return true;
  // The rectangle's coverage, as Cairo's fill of it with the picture would weigh each pixel
  // (white: every channel the coverage).
  memory.assign(static_cast<size_t>(reach.w()) * reach.h(), 0u);
  {
    CairoPtr c = contextOverPixels(memory, reach, m);
    cairo_translate(c.get(), dst.x, dst.y);
    cairo_scale(c.get(), dst.w / sr.w, dst.h / sr.h);
    cairo_rectangle(c.get(), 0, 0, sr.w, sr.h);
    cairo_set_source_rgba(c.get(), 1, 1, 1, 1);
    cairo_fill(c.get());
    cairo_surface_flush(cairo_get_target(c.get()));
  }
  if (tint == nullptr || tintMemory == nullptr) {
    const MaskCoverage cov{memory.data(), reach.x0, reach.y0, reach.w(), reach.h(), 1.0};
    return blendTurnedPicture(cr, pic, dst, alpha, &cov, true);
  }
  // Tinted: sampled through the coverage onto clear pixels first, then each colour multiplied
  // by the tint over what the picture leaves of white and the result kept to the picture's
  // shape, as the tinted drawing below does, and laid over the target.
  // The clip's rectangles (a frame repainted in a few areas), on the device.
  std::vector<IBox> clipBoxes;
  {
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr);
    cairo_restore(cr);
    const bool listed = list->status == CAIRO_STATUS_SUCCESS;
    for (int i = 0; listed && i < list->num_rectangles; ++i) {
      const cairo_rectangle_t& r = list->rectangles[i];
      const IBox b = intersect(wholePixels({r.x, r.y, r.x + r.width, r.y + r.height}, 0), reach);
      if (!b.empty()) clipBoxes.push_back(b);
    }
    cairo_rectangle_list_destroy(list);
    if (!listed) return false;
  }
  std::vector<uint32_t>& sampled = *tintMemory;
  sampled.assign(memory.size(), 0u);
  {
    CairoPtr c = contextOverPixels(sampled, reach, m);
    const MaskCoverage cov{memory.data(), 0, 0, reach.w(), reach.h(), 1.0};
    if (!blendTurnedPicture(c.get(), pic, dst, 1.0, &cov, true)) return false;
    cairo_surface_flush(cairo_get_target(c.get()));
  }
  uint32_t t8[3];
  const double tc[3] = {tint->r, tint->g, tint->b};
  for (int i = 0; i < 3; ++i)
    t8[i] = static_cast<uint32_t>(std::lround(std::clamp(tc[i], 0.0, 1.0) * 255));
  const uint32_t b8 = static_cast<uint32_t>(
      std::lround(std::clamp(alpha * std::clamp(tint->a, 0.0, 1.0), 0.0, 1.0) * 255));
  cairo_surface_flush(target);
  unsigned char* td = into->base;
  const int ts = into->stride;
  for (const IBox& box : clipBoxes)
    for (int y = box.y0 - reach.y0; y < box.y1 - reach.y0; ++y) {
      const uint32_t* q = sampled.data() + static_cast<size_t>(y) * reach.w();
      const uint32_t* covRow = memory.data() + static_cast<size_t>(y) * reach.w();
      auto* line =
          reinterpret_cast<uint32_t*>(td + static_cast<ptrdiff_t>(y + reach.y0) * ts) + reach.x0;
      for (int x = box.x0 - reach.x0; x < box.x1 - reach.x0; ++x) {
        const uint32_t s0 = q[x];
        const uint32_t qa = s0 >> 24;
        const uint32_t c8 = covRow[x] & 0xffu;
        if (qa == 0 || c8 == 0) continue;
        // As the tinted drawing composes it: the sample g (the picture's times the coverage c)
        // multiplied by the tint where the rectangle covers the pixel, kept where it does not,
        // m = c T (g + 1 - g.alpha) + (1 - c) g; then faded and kept to the picture's shape
        // through the rectangle again: g.alpha m, times beta c when faded.
        auto div255 = [](uint32_t v) { return (v + 127) / 255; };
        const uint32_t mA = div255(c8 * 255 + (255 - c8) * qa);
        // A fade is laid through the rectangle too (its coverage weighs the fade's alpha).
        const uint32_t k = b8 < 255 ? div255(div255(qa * b8) * c8) : qa;
        const uint32_t outA = div255(k * mA);
        if (outA == 0) continue;
        uint32_t p = outA << 24;
        for (int i = 0; i < 3; ++i) {
          const int shift = 16 - 8 * i;
          const uint32_t g = std::min((s0 >> shift) & 0xffu, qa);
          const uint32_t mc = div255(c8 * div255(t8[i] * (g + 255 - qa)) + (255 - c8) * g);
          p |= std::min(div255(k * mc), outA) << shift;
        }
        const uint32_t under = line[x];
        if (under == 0 || outA == 255) {
          line[x] = p;
          continue;
        }
        // What shows through, divided by 255 and rounded as Pixman's OVER rounds.
        const uint32_t rest = 255 - outA;
        const uint32_t trb = (under & 0xff00ffu) * rest + 0x800080u;
        const uint32_t tag = ((under >> 8) & 0xff00ffu) * rest + 0x800080u;
        const uint32_t rb = ((trb + ((trb >> 8) & 0xff00ffu)) >> 8) & 0xff00ffu;
        const uint32_t ag = (tag + ((tag >> 8) & 0xff00ffu)) & 0xff00ff00u;
        line[x] = p + (rb | ag);
      }
    }
  cairo_surface_mark_dirty(target);
  return true;
}

bool rowsAreSame(const Assets::Impl::Picture& pic) {
  if (pic.sameRows < 0) {
    cairo_surface_t* s = pic.surface.get();
    cairo_surface_flush(s);
    const unsigned char* d = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    bool same = d != nullptr && pic.w > 0 && pic.h > 1;
    for (int y = 1; same && y < pic.h; ++y)
      same = std::memcmp(d, d + static_cast<ptrdiff_t>(y) * stride,
                         static_cast<size_t>(pic.w) * 4) == 0;
    pic.sameRows = same ? 1 : 0;
  }
  return pic.sameRows == 1;
}

// A picture whose rows are all the same (a dialog's middle slice), resampled unturned at any
// scale, composited OVER an ARGB32 image target as Cairo fills its rectangle with it (bilinear,
// padded at its edges): down a column every sample is the same, so one row is resampled
// across and then laid over each row of the rectangle, weighted by how much of the pixel the
// rectangle covers (Cairo's rasteriser gives an unturned rectangle's edge pixels the part of
// them covered). Pixman resampled every pixel of it from four taps. False when the picture,
// the transform, the target or the clip is not one this handles.
bool blendSameRowsPicture(cairo_t* cr, const Assets::Impl::Picture& pic, const Rect& sr,
                          const Rect& dst, double alpha, std::vector<uint32_t>& memory) {
  if (pic.w < 1 || sr.x != 0 || sr.w != pic.w || !rowsAreSame(pic)) return false;
  const std::optional<SampledTarget> into = sampledTarget(cr);
  if (!into) return false;
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  cairo_matrix_t toDevice;
  cairo_matrix_init(&toDevice, dst.w / sr.w, 0, 0, dst.h / sr.h, dst.x, dst.y);
  cairo_matrix_multiply(&toDevice, &toDevice, &m);
  if (toDevice.xy != 0 || toDevice.yx != 0 || toDevice.xx == 0 || toDevice.yy == 0) return false;
  // The rectangle on the device.
  const double ax = toDevice.x0, bx = toDevice.x0 + toDevice.xx * sr.w;
  const double ay = toDevice.y0, by = toDevice.y0 + toDevice.yy * sr.h;
  const Box d{std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)};
  if (!(std::isfinite(d.x0) && std::isfinite(d.y0) && std::isfinite(d.x1) && std::isfinite(d.y1)) ||
      std::abs(d.x0) > 1e6 || std::abs(d.y0) > 1e6 || std::abs(d.x1) > 1e6 || std::abs(d.y1) > 1e6)
    return false;
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr);
  cairo_restore(cr);
  if (list->status != CAIRO_STATUS_SUCCESS) {
    cairo_rectangle_list_destroy(list);
    return false;
  }
  const IBox reach = intersect(wholePixels(d, 1), into->box);
  std::vector<IBox> boxes;
  for (int i = 0; i < list->num_rectangles; ++i) {
    const cairo_rectangle_t& r = list->rectangles[i];
    const IBox b = intersect(wholePixels({r.x, r.y, r.x + r.width, r.y + r.height}, 0), reach);
    if (!b.empty()) boxes.push_back(b);
  }
  cairo_rectangle_list_destroy(list);
  if (boxes.empty()) return true;
  // The part of a pixel [p, p + 1) the span [lo, hi) covers, in 1/256.
  auto covered = [](int p, double lo, double hi) {
    const double c = std::clamp(std::min(p + 1.0, hi) - std::max(double(p), lo), 0.0, 1.0);
    return static_cast<uint32_t>(std::lround(c * 256));
  };
  // Weights in 1/256, two channels at a time (0x00ff00ff lanes), as the turned sampler's.
  auto lerp = [](uint32_t p, uint32_t q, uint32_t w) {
    const uint32_t rb = ((p & 0xff00ffu) * (256 - w) + (q & 0xff00ffu) * w) >> 8 & 0xff00ffu;
    const uint32_t ag =
        (((p >> 8) & 0xff00ffu) * (256 - w) + ((q >> 8) & 0xff00ffu) * w) & 0xff00ff00u;
    return rb | ag;
  };
  auto scale = [](uint32_t p, uint32_t k) {  // k in 1/256
    return (((p & 0xff00ffu) * k >> 8) & 0xff00ffu) | ((((p >> 8) & 0xff00ffu) * k) & 0xff00ff00u);
  };
  cairo_surface_t* src = pic.surface.get();
  cairo_surface_flush(src);
  const auto* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(src));
  const uint32_t a8 = static_cast<uint32_t>(std::lround(std::clamp(alpha, 0.0, 1.0) * 256));
  // The row as every line of the rectangle shows it, across the columns reached, each sample
  // at the pixel's centre, weighted by the column's coverage and the alpha.
  memory.assign(static_cast<size_t>(reach.w()) * 2, 0u);
  uint32_t* across = memory.data();
  uint32_t* line = across + reach.w();
  const double iu = 1.0 / toDevice.xx;
  for (int x = reach.x0; x < reach.x1; ++x) {
    const uint32_t cx = covered(x, d.x0, d.x1);
    if (cx == 0) continue;
    // The sample point in 16.16 fixed point, from the pixel's own centre, so it does not
    // depend on what else is drawn with it.
    const double u = (x + 0.5 - toDevice.x0) * iu - 0.5;
    const int64_t uf = std::llround(std::clamp(u, -1e6, 1e6) * 65536);
    const int x0 = static_cast<int>(uf >> 16);
    const auto wx = static_cast<uint32_t>((uf & 0xffff) >> 8);
    const uint32_t p =
        lerp(row[std::clamp(x0, 0, pic.w - 1)], row[std::clamp(x0 + 1, 0, pic.w - 1)], wx);
    const uint32_t k = (cx * a8 + 128) >> 8;
    across[x - reach.x0] = k >= 256 ? p : scale(p, k);
  }
  unsigned char* td = into->base;
  const int ts = into->stride;
  for (const IBox& b : boxes)
    for (int y = b.y0; y < b.y1; ++y) {
      const uint32_t cy = covered(y, d.y0, d.y1);
      if (cy == 0) continue;
      const uint32_t* from = across + (b.x0 - reach.x0);
      if (cy < 256) {
        for (int x = b.x0; x < b.x1; ++x) line[x - b.x0] = scale(across[x - reach.x0], cy);
        from = line;
      }
      overRow(reinterpret_cast<uint32_t*>(td + static_cast<ptrdiff_t>(y) * ts) + b.x0, from, b.w());
    }
  cairo_surface_mark_dirty(into->surface);
  return true;
}
}  // namespace

namespace {
// A picture multiplied by a tint at its own size (its alpha kept), kept with the resampled
// copies while it is drawn; null when no copy may be kept.
cairo_surface_t* tintedCopyOf(DrawContext::State& s, std::string_view file, Folder folder,
                              const Assets::Impl::Picture& pic, const Color& tint) {
  if (!s.caching || s.cache == nullptr || double(pic.w) * pic.h * 4 > s.pictureLimitBytes)
    return nullptr;
  const std::string key = cat("tinted|", folderKey(file, folder), "|", colorKey(tint), "#",
                              std::to_string(s.assets->generation));
  if (auto found = s.cache->find(key); found != s.cache->end()) {
    found->second.lastFrame = s.frame;
    return found->second.surface.get();
  }
  CachedPicture e;
  e.surface.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pic.w, pic.h));
  if (cairo_surface_status(e.surface.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  {
    CairoPtr c(cairo_create(e.surface.get()));
    cairo_rectangle(c.get(), 0, 0, pic.w, pic.h);
    cairo_clip(c.get());
    cairo_push_group(c.get());
    cairo_set_source_surface(c.get(), pic.surface.get(), 0, 0);
    cairo_paint(c.get());
    cairo_set_operator(c.get(), CAIRO_OPERATOR_MULTIPLY);
    cairo_set_source_rgb(c.get(), tint.r, tint.g, tint.b);
    cairo_paint(c.get());
    if (tint.a < 1) {
      cairo_set_operator(c.get(), CAIRO_OPERATOR_DEST_IN);
      cairo_set_source_rgba(c.get(), 0, 0, 0, tint.a);
      cairo_paint(c.get());
    }
    cairo_pop_group_to_source(c.get());
    cairo_mask_surface(c.get(), pic.surface.get(), 0, 0);
  }
  cairo_surface_flush(e.surface.get());
  e.bytes = static_cast<size_t>(cairo_image_surface_get_stride(e.surface.get())) * pic.h;
  e.lastFrame = s.frame;
  auto& stored = (*s.cache)[key] = std::move(e);
  return stored.surface.get();
}
}  // namespace

void DrawContext::picture(std::string_view file, Folder folder, Rect src, Rect dst,
                          const Color& tint) {
  auto tintedCopy = [this](std::string_view f, Folder fo, const Assets::Impl::Picture& p,
                           const Color& t) { return tintedCopyOf(s_, f, fo, p, t); };
  const auto& pic = s_.assets->picture(file, folder);
  if (!pic.surface || dst.empty()) return;
  Rect sr = src.empty() ? Rect{0, 0, double(pic.w), double(pic.h)} : src;
  sr.x = std::clamp(sr.x, 0.0, double(pic.w));
  sr.y = std::clamp(sr.y, 0.0, double(pic.h));
  sr.w = std::min(sr.w, pic.w - sr.x);
  sr.h = std::min(sr.h, pic.h - sr.y);
  if (sr.empty()) return;
  cairo_surface_t* surface = pic.surface.get();
  const bool tinted = !(tint.r == 1 && tint.g == 1 && tint.b == 1 && tint.a == 1);
  if (tint.a <= 0) return;
  const bool whole = sr.x == 0 && sr.y == 0 && sr.w == pic.w && sr.h == pic.h;
  if (s_.coverage != nullptr) {
    // Blended through its group's mask straight onto the target, or not at all (the group
    // is then drawn through a layer).
    if (!whole || tinted || !blendTurnedPicture(s_.cr, pic, dst, s_.alpha, s_.coverage))
      s_.coverage->refused = true;
    return;
  }
  auto paint = [&](cairo_t* c, bool fine, double a) {
    if (!fine && whole && !tinted) {
      cairo_matrix_t now;
      cairo_get_matrix(c, &now);
      const bool turned = now.xy != 0 || now.yx != 0;
      // Turned, or resampled at another size (the solved dialog's game name shrinking in): a
      // picture with a clear edge is sampled by our own loop, faster than Pixman's.
      const bool resized =
          std::abs(now.xx * dst.w / sr.w - 1) > 1e-9 || std::abs(now.yy * dst.h / sr.h - 1) > 1e-9;
      if ((turned || resized) && blendTurnedPicture(c, pic, dst, a, nullptr)) return;
      // A picture whose rows are all alike (a dialog's middle slice stretched as it grows in).
      if (!turned && resized && blendSameRowsPicture(c, pic, sr, dst, a, s_.paddedCoverage)) return;
      // Turned with an edge that shows, or near its own size but not at it (a pin as it drops
      // or wobbles); at its own size it is copied, or kept at its offset.
      const double sx = std::abs(now.xx * dst.w / sr.w), sy = std::abs(now.yy * dst.h / sr.h);
      const bool nearOwnSize = !turned && resized && sx >= kPaddedScaleMin &&
                               sx <= kPaddedScaleMax && sy >= kPaddedScaleMin &&
                               sy <= kPaddedScaleMax;
      if ((turned || nearOwnSize) && blendPaddedPicture(c, pic, sr, dst, a, s_.paddedCoverage))
        return;
    }
    if (!fine && whole && tinted) {
      // Tinted (a gauge's fill changing colour): at any transform near its own size.
      cairo_matrix_t now;
      cairo_get_matrix(c, &now);
      const double sx = std::hypot(now.xx, now.yx) * dst.w / sr.w;
      const double sy = std::hypot(now.xy, now.yy) * dst.h / sr.h;
      if (sx >= kPaddedScaleMin && sx <= kPaddedScaleMax && sy >= kPaddedScaleMin &&
          sy <= kPaddedScaleMax &&
          blendPaddedPicture(c, pic, sr, dst, a, s_.paddedCoverage, &tint, &s_.paddedTinted))
        return;
    }
    // Moving, a tinted picture is resampled from a tinted copy kept of it at its own size
    // (tinting and resampling are both linear: they come out alike either order, but for
    // rounding), rather than tinted through a layer and two blends each frame (a gauge in a
    // dialog growing in).
    if (!fine && whole && tinted) {
      if (cairo_surface_t* copy = tintedCopy(file, folder, pic, tint)) {
        cairo_save(c);
        cairo_translate(c, dst.x, dst.y);
        cairo_scale(c, dst.w / sr.w, dst.h / sr.h);
        cairo_set_source_surface(c, copy, 0, 0);
        cairo_pattern_t* p = cairo_get_source(c);
        cairo_pattern_set_filter(p, CAIRO_FILTER_BILINEAR);
        cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
        cairo_rectangle(c, 0, 0, sr.w, sr.h);
        if (a >= 1) {
          cairo_fill(c);
        } else {
          cairo_clip(c);
          cairo_paint_with_alpha(c, a);
        }
        cairo_restore(c);
        return;
      }
    }
    cairo_save(c);
    cairo_translate(c, dst.x, dst.y);
    cairo_scale(c, dst.w / sr.w, dst.h / sr.h);
    SurfacePtr part;
    if (!whole) part.reset(cairo_surface_create_for_rectangle(surface, sr.x, sr.y, sr.w, sr.h));
    cairo_set_source_surface(c, whole ? surface : part.get(), 0, 0);
    cairo_pattern_t* p = cairo_get_source(c);
    cairo_pattern_set_filter(p, fine ? CAIRO_FILTER_GOOD : CAIRO_FILTER_BILINEAR);
    cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
    cairo_rectangle(c, 0, 0, sr.w, sr.h);
    if (tinted) {
      // Multiply the colours, then take the picture's own alpha back: a tinted picture keeps
      // its shape.
      // The shape comes back as a mask rather than inside the group: along a turned picture's
      // soft clip edge an in-group cut would only partly apply and leave a faint frame of the
      // tint colour.
      cairo_clip(c);
      cairo_push_group(c);
      cairo_paint(c);
      cairo_set_operator(c, CAIRO_OPERATOR_MULTIPLY);
      cairo_set_source_rgb(c, tint.r, tint.g, tint.b);
      cairo_paint(c);
      if (a * tint.a < 1) {
        cairo_set_operator(c, CAIRO_OPERATOR_DEST_IN);
        cairo_set_source_rgba(c, 0, 0, 0, a * tint.a);
        cairo_paint(c);
      }
      cairo_pop_group_to_source(c);
      cairo_pattern_t* shape = cairo_pattern_create_for_surface(whole ? surface : part.get());
      cairo_pattern_set_filter(shape, fine ? CAIRO_FILTER_GOOD : CAIRO_FILTER_BILINEAR);
      cairo_pattern_set_extend(shape, CAIRO_EXTEND_PAD);
      cairo_mask(c, shape);
      cairo_pattern_destroy(shape);
    } else if (a >= 1) {
      cairo_fill(c);
    } else {
      cairo_clip(c);
      cairo_paint_with_alpha(c, a);
    }
    cairo_restore(c);
  };
  cairo_matrix_t m;
  cairo_get_matrix(s_.cr, &m);
  // Drawn at its own pixel size, unrotated, on whole pixels: a copy is as fast as a cached copy
  // would be. (Between pixels, every pixel would be resampled: the cached copy is kept at that
  // offset instead.)
  const double ox = m.xx * dst.x + m.x0, oy = m.yy * dst.y + m.y0;
  const bool oneToOne = m.yx == 0 && m.xy == 0 && std::abs(m.xx * dst.w / sr.w - 1) < 1e-9 &&
                        std::abs(m.yy * dst.h / sr.h - 1) < 1e-9;
  // (A tinted one is copied from a tinted copy kept of it: tinting takes a layer and two
  // blends each time it is drawn, a pins gauge filling frame after frame.)
  if (oneToOne && !tinted && std::abs(ox - std::round(ox)) < 1e-6 &&
      std::abs(oy - std::round(oy)) < 1e-6) {
    paint(s_.cr, false, s_.alpha);
    return;
  }
  const std::string key =
      cat("pic|", folderKey(file, folder), "|", number(sr.x), ",", number(sr.y), ",", number(sr.w),
          ",", number(sr.h), "|", number(dst.x), ",", number(dst.y), ",", number(dst.w), ",",
          number(dst.h), "|", colorKey(tint));
  drawCached(s_, key, dst, paint, !oneToOne, true);
}

void DrawContext::text(const TextStyle& style) {
  if (style.text.empty() || style.color.a <= 0) return;
  const auto& laid = s_.assets->layout(style);
  PangoLayout* layout = laid.layout.get();
  PangoRectangle ink;
  pango_layout_get_extents(layout, &ink, nullptr);
  Rect box{ink.x / double(PANGO_SCALE) + laid.dx, ink.y / double(PANGO_SCALE) + laid.dy,
           ink.width / double(PANGO_SCALE), ink.height / double(PANGO_SCALE)};
  box = box.united({0, 0, laid.w, laid.h});
  const std::string key =
      cat("text|", style.font, "|", number(style.size), "|", number(style.wrapWidth), "|",
          number(style.lineHeight), "|", std::to_string(static_cast<int>(style.align)), "|",
          colorKey(style.color), "|", style.text);
  const double dx = laid.dx, dy = laid.dy;
  const Color color = style.color;
  drawCached(s_, key, box, [&](cairo_t* c, bool, double a) {
    cairo_save(c);
    setColor(c, color, a);
    cairo_move_to(c, dx, dy);
    pango_cairo_show_layout(c, layout);
    cairo_restore(c);
  });
}

}  // namespace tarvok::engine
