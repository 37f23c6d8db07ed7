#include "engine/render/Renderer.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/core/Log.h"
#include "engine/display/Image.h"
#include "engine/display/Shapes.h"
#include "engine/display/Stage.h"
#include "engine/render/OpaqueCover.h"
#include "engine/render/PixelMemory.h"
#include "engine/render/RenderInternal.h"
#include "engine/render/VeilRow.h"

namespace tarvok::engine {
namespace {

constexpr const char* kTag = "render";
// A rasterised picture unused for this many drawn frames is dropped.
constexpr uint64_t kKeepFrames = 90;
// Upper bound on the rasterised pictures kept.
constexpr size_t kCacheBudget = 48u << 20;

PixelImage imageOf(cairo_surface_t* s) {
  PixelImage img;
  cairo_surface_flush(s);
  img.width = cairo_image_surface_get_width(s);
  img.height = cairo_image_surface_get_height(s);
  img.argb.resize(static_cast<size_t>(img.width) * img.height);
  const unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < img.height; ++y) {
    std::memcpy(&img.argb[static_cast<size_t>(y) * img.width],
                data + static_cast<ptrdiff_t>(y) * stride, static_cast<size_t>(img.width) * 4);
  }
  return img;
}

}  // namespace

std::optional<PixelImage> readPng(const std::filesystem::path& path) {
  SurfacePtr s(cairo_image_surface_create_from_png(path.c_str()));
  if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;
  if (cairo_image_surface_get_format(s.get()) != CAIRO_FORMAT_ARGB32) {
    SurfacePtr conv(cairo_image_surface_create(CAIRO_FORMAT_ARGB32,
                                               cairo_image_surface_get_width(s.get()),
                                               cairo_image_surface_get_height(s.get())));
    CairoPtr cr(cairo_create(conv.get()));
    cairo_set_source_surface(cr.get(), s.get(), 0, 0);
    cairo_paint(cr.get());
    return imageOf(conv.get());
  }
  return imageOf(s.get());
}

bool writePng(const PixelImage& image, const std::filesystem::path& path) {
  if (image.width <= 0 || image.height <= 0) return false;
  SurfacePtr s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height));
  unsigned char* data = cairo_image_surface_get_data(s.get());
  const int stride = cairo_image_surface_get_stride(s.get());
  for (int y = 0; y < image.height; ++y) {
    std::memcpy(data + static_cast<ptrdiff_t>(y) * stride,
                &image.argb[static_cast<size_t>(y) * image.width],
                static_cast<size_t>(image.width) * 4);
  }
  cairo_surface_mark_dirty(s.get());
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  if (cairo_surface_write_to_png(s.get(), path.c_str()) != CAIRO_STATUS_SUCCESS) {
    logLine(kTag, "cannot write " + path.string());
    return false;
  }
  return true;
}

namespace {

// What the last frame drew of one object: where, and a signature of how.
struct Drawn {
  std::weak_ptr<const DisplayObject> weak;
  Rect box;  // output pixels
  uint64_t sig = 0;
  // A rectangle seen through an iris (the radar's shade): how it looks but for the iris, and
  // the iris disc's box on the output. When only the iris changes, only the discs' boxes do.
  uint64_t lookSig = 0;
  std::optional<Rect> spot;
  // Its place in drawing order, and the object a frame may be split at to start drawing from
  // it: the outermost layer holding it (a layer is drawn whole into one surface), else itself.
  size_t order = 0;
  const DisplayObject* split = nullptr;
  // The shade of its layer (see shadeIndex: what the layer keeps under and over it does not
  // change with it), and for a layer, where it lies on the output.
  bool shade = false;
  uint64_t geometry = 0;
};
using DrawnMap = std::unordered_map<const void*, Drawn>;

// Walks the tree as the drawing does and notes, for every leaf and every masked or filtered
// object, its box on the output and what it looks like there.
// Inside a masked object nothing shows beyond the mask: `clip` is the device box its masks
// leave (an empty optional: no mask above).
std::optional<Rect> meet(const std::optional<Rect>& a, const Rect& b) {
  if (!a) return b;
  const double x0 = std::max(a->x, b.x), y0 = std::max(a->y, b.y);
  const double x1 = std::min(a->x + a->w, b.x + b.w), y1 = std::min(a->y + a->h, b.y + b.h);
  return Rect{x0, y0, std::max(0.0, x1 - x0), std::max(0.0, y1 - y0)};
}

void survey(const DisplayObject& o, const Affine& parent, double alpha, uint64_t place,
            DrawnMap& out, Assets::Impl& assets, std::optional<Rect> clip,
            const DisplayObject* layerTop, size_t& order, bool shade = false) {
  if (!o.isVisible() || o.alpha() <= 0 || o.isRemoved()) return;
  const Affine t = o.localTransform();
  const double det = t.determinant();
  if (!std::isfinite(det) || std::abs(det) < 1e-12) return;
  const Affine m = parent * t;
  const double a = alpha * o.alpha();
  const auto* g = dynamic_cast<const Group*>(&o);
  const bool layered = o.mask() || o.effect() != EffectKind::None;
  // A group seen through an alpha is drawn into a layer too.
  if (layerTop == nullptr && (layered || (g != nullptr && o.alpha() < 1))) layerTop = &o;
  if (o.mask()) {
    if (const std::optional<Rect> cut = maskExtent(o, assets)) {
      const Rect d = m.map(*cut);
      clip = meet(clip, {d.x - 5, d.y - 5, d.w + 10, d.h + 10});
    }
  }
  auto note = [&](const Rect& local, double margin, uint64_t shape = 0) {
    if (local.empty()) return;
    Rect b = m.map(local);
    if (!std::isfinite(b.x) || !std::isfinite(b.y) || !std::isfinite(b.w) || !std::isfinite(b.h))
      return;
    b = {b.x - margin, b.y - margin, b.w + 2 * margin, b.h + 2 * margin};
    if (clip) b = *meet(clip, b);
    uint64_t sig = mixKey(uint64_t{0xd1a}, o.revision());
    for (double v : {m.a, m.b, m.c, m.d, m.tx, m.ty, a}) sig = mixKey(sig, v);
    // Its place among its parent's children: moved in the order, what lies under it may differ.
    // (Something added over it, or removed from over it, is damage of its own.)
    sig = mixKey(mixKey(sig, place), shape);
    Drawn d{o.weak_from_this(), b, sig};
    d.order = order++;
    d.split = layerTop != nullptr ? layerTop : &o;
    const auto* r = dynamic_cast<const Rectangle*>(&o);
    if (r != nullptr && o.effect() == EffectKind::Iris && !o.mask()) {
      uint64_t look = mixKey(uint64_t{0x1415}, place);
      for (double v : {m.a, m.b, m.c, m.d, m.tx, m.ty, a, r->width(), r->height(),
                       r->cornerRadius(), r->strokeWidth(), o.anchorX(), o.anchorY()})
        look = mixKey(look, v);
      for (const Color& c : {r->fill(), r->stroke()})
        for (double v : {c.r, c.g, c.b, c.a}) look = mixKey(look, v);
      d.lookSig = look;
      Rect s = m.map(irisBox(o.iris(), {0, 0, r->width(), r->height()}));
      s = {s.x - 2, s.y - 2, s.w + 4, s.h + 4};
      if (std::isfinite(s.x) && std::isfinite(s.y) && std::isfinite(s.w) && std::isfinite(s.h))
        d.spot = *meet(b, s);
      d.shade = shade && o.parent() == layerTop;
    }
    if (layered) {
      d.geometry = uint64_t{0x6e0};
      for (double v : {m.a, m.b, m.c, m.d, m.tx, m.ty}) d.geometry = mixKey(d.geometry, v);
    }
    out[&o] = std::move(d);
  };
  if (g == nullptr) {
    note(o.paintBounds(), layered ? 5 : 2);
    return;
  }
  if (layered) {
    // An iris over a group is laid over the group's bounds: a child widening them changes it
    // all. (Otherwise a child added or removed is damage of its own, not the whole layer's.)
    const Rect local = o.localBounds();
    uint64_t shape = 0;
    if (o.effect() == EffectKind::Iris)
      for (double v : {local.x, local.y, local.w, local.h}) shape = mixKey(shape, v);
    // A masked group holding a single picture may be blended through its mask with no layer
    // between: a second child changes how all of it is drawn.
    if (o.mask()) shape = mixKey(shape, uint64_t{g->numChildren() == 1});
    note(local, 5, shape);
  }
  // The outermost layer's shade, whose changes leave what lies under and over it as kept.
  const std::optional<size_t> shadeAt = &o == layerTop ? shadeIndex(*g) : std::nullopt;
  for (size_t i = 0; i < g->numChildren(); ++i)
    survey(*g->child(i), m, a,
           mixKey(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&o)), static_cast<uint64_t>(i)),
           out, assets, clip, layerTop, order, shadeAt == i);
}

struct PixelBox {
  double x0, y0, x1, y1;
  double area() const { return (x1 - x0) * (y1 - y0); }
  PixelBox joined(const PixelBox& o) const {
    return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
  }
};

// At most this many rectangles are repainted; more are merged (the pair that grows least).
constexpr size_t kMaxDamageRects = 4;
// Damage over this share of the output repaints all of it.
constexpr double kFullRepaintShare = 0.6;
// A changed object covering this share of the output may split the frame after the first
// change (what lies under it kept and brought up to date in part), when what changed under it
// is at most this share of the frame's damage.
constexpr double kLargeShare = 0.25;
constexpr double kUnderShare = 0.25;
// What is drawn anew under such a split (the changes under it, and where the frame reaches
// beyond the kept pixels) at most this share of the frame's damage.
constexpr double kRedrawShare = 0.5;

// Boxes merged with one another while the box around two takes at most this many pixels more
// than the two.
constexpr double kClusterSlack = 64 * 64;

// Areas drawn anew under a split, merged where they overlap or lie close (pins changing side by
// side, each noted before and after): they are drawn through one clip, and a layer changing
// under it is drawn for each band of that clip apart, so a few slightly larger rectangles draw
// far faster than many small ones that overlap.
std::vector<PixelBox> clustered(std::vector<PixelBox> boxes) {
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t i = 0; i < boxes.size() && !merged; ++i) {
      for (size_t j = i + 1; j < boxes.size(); ++j) {
        const PixelBox u = boxes[i].joined(boxes[j]);
        if (u.area() <= boxes[i].area() + boxes[j].area() + kClusterSlack) {
          boxes[i] = u;
          boxes.erase(boxes.begin() + static_cast<long>(j));
          merged = true;
          break;
        }
      }
    }
  }
  return boxes;
}

// The parts of a box that none of `areas` covers (the box itself when they come to too many).
std::vector<PixelBox> outside(const PixelBox& box, const std::vector<PixelBox>& areas) {
  std::vector<PixelBox> parts{box}, next;
  for (const PixelBox& k : areas) {
    next.clear();
    for (const PixelBox& p : parts) {
      if (k.x0 >= p.x1 || k.x1 <= p.x0 || k.y0 >= p.y1 || k.y1 <= p.y0) {
        next.push_back(p);
        continue;
      }
      // Above and below the cover, then beside it.
      const double y0 = std::max(p.y0, k.y0), y1 = std::min(p.y1, k.y1);
      if (p.y0 < y0) next.push_back({p.x0, p.y0, p.x1, y0});
      if (y1 < p.y1) next.push_back({p.x0, y1, p.x1, p.y1});
      if (p.x0 < k.x0) next.push_back({p.x0, y0, k.x0, y1});
      if (k.x1 < p.x1) next.push_back({k.x1, y0, p.x1, y1});
    }
    parts.swap(next);
    if (parts.empty()) break;
    if (parts.size() > 32) return {box};
  }
  return parts;
}

// Rectangles of damage in bands one above another are used instead of the merged few when they
// cover at most this share of those, and at most this share of the output (beyond it, all).
constexpr double kBandGain = 0.9;
constexpr double kBandShare = 0.8;

// The damage as at most `most` rectangles one above another, each as wide as the boxes across
// its rows: boxes that overlap without lining up (an avatar sliding in over the top of a panel
// sliding up) are covered by the panel's rows and the strip the avatar adds above them, not by
// the box around both. (No two share a row: Cairo rounds a soft edge crossing two clip
// rectangles side by side on a row otherwise than over the whole row, and the frame must equal
// a full repaint to the bit.) Bands next to each other are joined while that adds nothing, then
// the pair that grows least until few are left.
std::vector<PixelBox> rowBands(const std::vector<PixelBox>& boxes, size_t most) {
  std::vector<double> edges;
  for (const PixelBox& b : boxes) edges.push_back(b.y0), edges.push_back(b.y1);
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  std::vector<PixelBox> bands;
  for (size_t i = 0; i + 1 < edges.size(); ++i) {
    PixelBox band{1e300, edges[i], -1e300, edges[i + 1]};
    for (const PixelBox& b : boxes)
      if (b.y0 < band.y1 && band.y0 < b.y1)
        band.x0 = std::min(band.x0, b.x0), band.x1 = std::max(band.x1, b.x1);
    if (band.x0 < band.x1) bands.push_back(band);
  }
  for (;;) {
    size_t best = SIZE_MAX;
    double bestGrowth = 1e300;
    for (size_t i = 0; i + 1 < bands.size(); ++i) {
      const double growth =
          bands[i].joined(bands[i + 1]).area() - bands[i].area() - bands[i + 1].area();
      if (growth < bestGrowth) bestGrowth = growth, best = i;
    }
    if (best == SIZE_MAX || (bestGrowth > 0 && bands.size() <= most)) break;
    bands[best] = bands[best].joined(bands[best + 1]);
    bands.erase(bands.begin() + static_cast<long>(best) + 1);
  }
  return bands;
}

// Notes an area as kept: one already inside it adds nothing; a few at most are listed, the
// smallest let go first.
void keepArea(std::vector<PixelBox>& kept, const PixelBox& b) {
  for (const PixelBox& k : kept)
    if (b.x0 >= k.x0 && b.y0 >= k.y0 && b.x1 <= k.x1 && b.y1 <= k.y1) return;
  std::erase_if(kept, [&](const PixelBox& k) {
    return k.x0 >= b.x0 && k.y0 >= b.y0 && k.x1 <= b.x1 && k.y1 <= b.y1;
  });
  kept.push_back(b);
  if (kept.size() > 24) {
    auto smallest = std::min_element(
        kept.begin(), kept.end(), [](const auto& x, const auto& y) { return x.area() < y.area(); });
    kept.erase(smallest);
  }
}

// A plain translucent rectangle over all of the areas (a backdrop fading over the scene), as
// drawn on the output: the premultiplied pixel it lays over what lies under it. None for
// anything else (turned, rounded, stroked, with an effect, or short of an area).
std::optional<uint32_t> veilOver(const DisplayObject& o, const Affine& base,
                                 const std::vector<PixelBox>& areas) {
  const auto* r = dynamic_cast<const Rectangle*>(&o);
  if (r == nullptr || std::string_view(o.typeName()) != "rect" || o.mask() ||
      o.effect() != EffectKind::None || r->cornerRadius() > 0 ||
      (r->strokeWidth() > 0 && r->stroke().a > 0) || r->width() <= 0 || r->height() <= 0)
    return std::nullopt;
  const Affine m = base * o.worldTransform();
  if (m.b != 0 || m.c != 0 || !(m.a > 0) || !(m.d > 0)) return std::nullopt;
  const double x0 = m.tx, y0 = m.ty, x1 = m.tx + m.a * r->width(), y1 = m.ty + m.d * r->height();
  for (const PixelBox& b : areas)
    if (!(x0 <= b.x0 && y0 <= b.y0 && x1 >= b.x1 && y1 >= b.y1)) return std::nullopt;
  // The pixel Cairo lays for that colour, taken from Cairo itself.
  uint32_t px = 0;
  SurfacePtr one(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(&px),
                                                     CAIRO_FORMAT_ARGB32, 1, 1, 4));
  {
    CairoPtr c(cairo_create(one.get()));
    const Color& f = r->fill();
    cairo_set_source_rgba(c.get(), f.r, f.g, f.b, f.a * o.alpha());
    cairo_rectangle(c.get(), 0, 0, 1, 1);
    cairo_fill(c.get());
  }
  cairo_surface_flush(one.get());
  return px;
}

// A picture covering less than this share of the output is not worth leaving out of the copy
// back of the kept backdrop.
constexpr double kCoverShare = 1.0 / 16;

// The pixels of `r` within the boxes.
double coverArea(const Rect& r, const std::vector<PixelBox>& boxes) {
  double area = 0;
  for (const PixelBox& b : boxes) {
    const double w = std::min(b.x1, r.x + r.w) - std::max(b.x0, r.x);
    const double h = std::min(b.y1, r.y + r.h) - std::max(b.y0, r.y);
    if (w > 0 && h > 0) area += w * h;
  }
  return area;
}

// A backdrop built for damage over this share of the output is built for all of it.
constexpr double kWholeBackdropShare = 0.5;

// A frame drawn in parts: up to an object (left out), or from it on.
struct Pass {
  const void* stopAt = nullptr;
  const void* resumeAt = nullptr;
  const std::vector<const void*>* resumePath = nullptr;
  bool sameFrame = false;     // a further pass of the frame just begun
  bool skipResumeAt = false;  // the object resumed at is drawn already
  // Brings the backdrop back before the pass draws anything (see State::restoreBackdrop).
  std::function<void(const Rect* except)>* restoreBackdrop = nullptr;
};

}  // namespace

struct Renderer::Impl {
  Assets::Impl& assets;
  SurfacePtr frame;
  int width = 0, height = 0;
  double scale = 1;
  Point offset;
  double lastContentW = -1, lastContentH = -1;
  bool forced = true;
  bool caching = true;
  bool damageTracking = true;
  bool reference = false;
  size_t budget = kCacheBudget;
  uint64_t frameNo = 0;
  size_t drawn = 0;
  // Declared before the copies: what they give back on going is let go after them.
  std::shared_ptr<CopyMemory> copyMemory = std::make_shared<CopyMemory>();
  std::unordered_map<std::string, CachedPicture> cache;
  std::unordered_map<const void*, DrawContext::State::Seen> seen;
  std::unordered_map<const void*, CachedLayer> layers;
  std::unordered_map<const void*, DrawContext::State::Seen> layerSeen;
  std::unordered_map<const void*, ScaledMask> masks;
  std::vector<std::vector<uint32_t>> scratch;
  uint64_t scratchFrame = 0;
  // What changed inside each outermost layer (device boxes, before and after) since its kept
  // copy was last brought up to date.
  std::unordered_map<const void*, std::vector<Rect>> layerDamage;
  std::unordered_set<const void*> layersCurrent;
  // For layers kept with what lies under their shade: what changed there since.
  std::unordered_map<const void*, UnderDamage> underDamage;
  std::unordered_set<const void*> undersCurrent;
  size_t layersRedrawnInPart = 0;
  size_t keptPartsDrawnLater = 0;
  size_t layersTakenBack = 0;
  // The objects covering a large part of the output that changed at the last frame (compared
  // as addresses alone: a later split is only considered among them).
  std::vector<const DisplayObject*> largeChanged;
  DrawnMap lastDrawn;
  std::vector<Rect> damage;
  // Layers drawn rescaled from a kept copy while their scale moved (device boxes), drawn
  // properly at the next frame; none while a screenshot redraws everything.
  std::vector<Rect> provisional;
  std::vector<const void*> provisionalOwners;  // the layer shown in each box
  bool allowProvisional = true;
  std::vector<double> frameMs;
  std::vector<double> framePixels;  // beside frameMs
  double repainted = 0, lastRepainted = 0;
  // What lies under the object the last frames changed first in drawing order (a glow turning
  // in a dialog, a panel sliding over the scene), kept as drawn: while nothing under it
  // changes, a frame copies it back and draws only from that object on.
  struct Backdrop {
    DrawnPixels pixels;  // the output's size, valid within `boxes`
    std::vector<PixelBox> boxes;
    std::weak_ptr<const DisplayObject> split;
    uint64_t key = 0;  // everything drawn before the split, and the output's geometry
    uint64_t lastFrame = 0;
    // The count of frames drawn when it was last true to the tree (under the same split): the
    // next frame may bring it up to date by redrawing only what changed under the split.
    size_t currentAt = SIZE_MAX;
  } backdrop;
  size_t backdropFrames = 0;  // frames drawn from the backdrop (for checks)
  // Pixels left out of the copy back as a picture drawn later covers them opaque (for checks).
  double coveredPixels = 0;

  explicit Impl(Assets::Impl& a) : assets(a) {}

  // After a frame that repainted everything, what it did not draw is nowhere on screen.
  void evict(bool wholeFrameDrawn = false) {
    // Unused for a while (or not on screen at all): dropped. Then the least recently used
    // until the budget holds.
    auto stale = [this, wholeFrameDrawn](uint64_t last) {
      return wholeFrameDrawn ? last < frameNo : last + kKeepFrames < frameNo;
    };
    // The memory of passing layers goes once no frame draws over it.
    if (!scratch.empty() && stale(scratchFrame)) scratch = {};
    // The pixels of copies that went are kept a while for the next copies, then let go.
    copyMemory->setFrame(frameNo);
    if (frameNo > kKeepFrames) copyMemory->trim(frameNo - kKeepFrames);
    std::erase_if(cache, [&](const auto& kv) { return stale(kv.second.lastFrame); });
    std::erase_if(layers, [&](const auto& kv) { return stale(kv.second.lastFrame); });
    std::erase_if(masks, [&](const auto& kv) { return stale(kv.second.lastFrame); });
    size_t total = 0;
    for (const auto& [k, e] : cache) total += e.bytes;
    for (const auto& [k, e] : layers) total += e.bytes;
    for (const auto& [k, e] : masks) total += e.bytes;
    while (total > budget) {
      // The oldest of the three kinds goes first.
      uint64_t oldest = UINT64_MAX;
      int kind = -1;
      const void* which = nullptr;
      std::string pictureKey;
      for (const auto& [k, e] : cache) {
        if (e.lastFrame < oldest) oldest = e.lastFrame, kind = 0, pictureKey = k;
      }
      for (const auto& [k, e] : layers) {
        if (e.lastFrame < oldest) oldest = e.lastFrame, kind = 1, which = k;
      }
      for (const auto& [k, e] : masks) {
        if (e.lastFrame < oldest) oldest = e.lastFrame, kind = 2, which = k;
      }
      if (kind == 0) {
        total -= cache[pictureKey].bytes;
        cache.erase(pictureKey);
      } else if (kind == 1) {
        total -= layers[which].bytes;
        layers.erase(which);
      } else if (kind == 2) {
        total -= masks[which].bytes;
        masks.erase(which);
      } else {
        break;
      }
    }
    // What was seen of each object (to tell a steady one from a moving one) is kept a while
    // either way, so a frame drawn in part decides as a full repaint would.
    auto old = [this](uint64_t last) { return last + kKeepFrames < frameNo; };
    std::erase_if(seen, [&](const auto& kv) { return old(kv.second.frame); });
    std::erase_if(layerSeen, [&](const auto& kv) { return old(kv.second.frame); });
  }

  // Draws `obj` with the given base transform onto a fresh cairo context. False when a pass
  // that stops at an object never came to it.
  bool drawInto(cairo_t* cr, const DisplayObject& obj, const cairo_matrix_t& base, bool useCache,
                const Pass& pass = {}) {
    cairo_set_matrix(cr, &base);
    DrawContext::State st;
    st.cr = cr;
    st.assets = &assets;
    st.frame = pass.sameFrame ? frameNo : ++frameNo;
    st.stopAt = pass.stopAt;
    st.resumeAt = pass.resumeAt;
    st.resumePath = pass.resumePath;
    st.skipResumeAt = pass.skipResumeAt;
    st.restoreBackdrop = pass.restoreBackdrop;
    st.caching = useCache && caching;
    st.reference = reference;
    st.cache = &cache;
    st.copyMemory = copyMemory.get();
    st.seen = &seen;
    st.layers = &layers;
    st.layerSeen = &layerSeen;
    st.masks = &masks;
    st.layerDamage = &layerDamage;
    st.layersCurrent = &layersCurrent;
    st.underDamage = &underDamage;
    st.undersCurrent = &undersCurrent;
    st.layersRedrawnInPart = &layersRedrawnInPart;
    st.keptPartsDrawnLater = &keptPartsDrawnLater;
    st.layersTakenBack = &layersTakenBack;
    // Room for every depth at once: a buffer in use is never moved by a deeper layer's.
    scratch.reserve(DrawContext::State::kScratchDepth);
    st.scratch = &scratch;
    st.scratchFrame = &scratchFrame;
    st.provisional = allowProvisional;
    st.provisionalBoxes = &provisional;
    st.provisionalOwners = &provisionalOwners;
    st.pictureLimitBytes = double(budget);
    st.outputPixels = double(std::max(1, width)) * std::max(1, height);
    // A layer takes at most a quarter of the budget and four frames' worth of pixels.
    st.layerLimitPixels =
        std::min(double(budget) / 4 / 4, 4.0 * std::max(1, width) * std::max(1, height));
    DrawContext ctx(st);
    ctx.drawObject(obj);
    st.flushBackdrop();
    return pass.stopAt == nullptr || st.stopped;
  }

  // Lays the veil's pixel over the backdrop within the boxes, onto the frame; `except` (whole
  // device pixels) is left out.
  void veilBoxes(const std::vector<PixelBox>& boxes, uint32_t src, const Rect* except = nullptr) {
    const SimdLevel level = turnedRunLevel();
    cairo_surface_flush(frame.get());
    unsigned char* data = cairo_image_surface_get_data(frame.get());
    const int stride = cairo_image_surface_get_stride(frame.get());
    for (const PixelBox& b : boxes) {
      const int x0 = static_cast<int>(b.x0), y0 = static_cast<int>(b.y0);
      const int x1 = static_cast<int>(b.x1), y1 = static_cast<int>(b.y1);
      for (int y = y0; y < y1; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        const uint32_t* kept = backdrop.pixels.data() + static_cast<size_t>(y) * width;
        if (except != nullptr && y >= except->y && y < except->y + except->h) {
          const int e0 = std::clamp(static_cast<int>(except->x), x0, x1);
          const int e1 = std::clamp(static_cast<int>(except->x + except->w), e0, x1);
          blendVeilRow(row + x0, kept + x0, e0 - x0, src, level);
          blendVeilRow(row + e1, kept + e1, x1 - e1, src, level);
        } else {
          blendVeilRow(row + x0, kept + x0, x1 - x0, src, level);
        }
      }
    }
    cairo_surface_mark_dirty(frame.get());
  }

  // The whole device pixels a picture drawn from the split object on (in this frame's second
  // pass, over what is copied back) covers opaque: the copy back may leave them out, as they
  // are painted over whatever lies there. Only a picture drawn straight onto the frame counts
  // (not inside a layer, a faded group or a mask); the largest such cover within the boxes.
  std::optional<Rect> opaqueCoverFrom(const DisplayObject* split, bool splitSkipped,
                                      const Affine& base, const std::vector<PixelBox>& boxes) {
    const size_t from = startOf(lastDrawn, split);
    if (from == SIZE_MAX) return std::nullopt;
    std::optional<Rect> best;
    double bestArea = 0;
    for (const auto& [key, d] : lastDrawn) {
      if (d.order < from || d.split != key || (d.order == from && splitSkipped)) continue;
      // A small picture would spare little of the copy: not looked at.
      if (d.box.w * d.box.h < kCoverShare * double(width) * height) continue;
      const std::shared_ptr<const DisplayObject> o = d.weak.lock();
      const auto* image = dynamic_cast<const Image*>(o.get());
      if (image == nullptr) continue;
      const std::optional<Rect> c = opaqueCoverOf(*image, base * image->worldTransform(), assets);
      if (!c) continue;
      if (const double area = coverArea(*c, boxes); area > bestArea) bestArea = area, best = c;
    }
    return best;
  }

  // Copies the boxes between the frame and the backdrop; back to the frame, `except` (whole
  // device pixels) is left out.
  void copyBoxes(const std::vector<PixelBox>& boxes, bool toBackdrop,
                 const Rect* except = nullptr) {
    cairo_surface_flush(frame.get());
    unsigned char* data = cairo_image_surface_get_data(frame.get());
    const int stride = cairo_image_surface_get_stride(frame.get());
    for (const PixelBox& b : boxes) {
      const int x0 = static_cast<int>(b.x0), y0 = static_cast<int>(b.y0);
      const int x1 = static_cast<int>(b.x1), y1 = static_cast<int>(b.y1);
      for (int y = y0; y < y1; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride) + x0;
        uint32_t* kept = backdrop.pixels.data() + static_cast<size_t>(y) * width + x0;
        if (toBackdrop) {
          std::memcpy(kept, row, static_cast<size_t>(x1 - x0) * 4);
        } else if (except != nullptr && y >= except->y && y < except->y + except->h) {
          const int e0 = std::clamp(static_cast<int>(except->x), x0, x1);
          const int e1 = std::clamp(static_cast<int>(except->x + except->w), e0, x1);
          std::memcpy(row, kept, static_cast<size_t>(e0 - x0) * 4);
          std::memcpy(row + (e1 - x0), kept + (e1 - x0), static_cast<size_t>(x1 - e1) * 4);
        } else {
          std::memcpy(row, kept, static_cast<size_t>(x1 - x0) * 4);
        }
      }
    }
    if (!toBackdrop) cairo_surface_mark_dirty(frame.get());
  }

  // What changed of an object drawn at both frames: the boxes before and after, or when only
  // the iris of a shade moved, the discs' boxes (the shade beyond both is the same).
  template <class Add>
  static void changedAreas(const Drawn& old, const Drawn& d, Add&& add) {
    if (d.spot && old.spot && d.lookSig == old.lookSig && d.box.x == old.box.x &&
        d.box.y == old.box.y && d.box.w == old.box.w && d.box.h == old.box.h) {
      add(*old.spot);
      add(*d.spot);
    } else {
      add(old.box);
      add(d.box);
    }
  }

  // Notes, for each outermost layer, the boxes of what changed inside it.
  void noteLayerDamage(const DrawnMap& now) {
    auto merge = [](std::vector<Rect>& v, const Rect& box) {
      v.push_back(box);
      if (v.size() > 32) {
        // Many small changes: their bounding box.
        Rect u = v[0];
        for (const Rect& r : v) u = u.united(r);
        v = {u};
      }
    };
    // Under a layer's shade, what a change of anything but that shade touches; a layer that
    // moved since its pixels under the shade were kept takes them anew whole.
    for (auto it = underDamage.begin(); it != underDamage.end();) {
      auto layer = now.find(it->first);
      if (layer == now.end()) {
        it = underDamage.erase(it);
        continue;
      }
      if (layer->second.geometry != it->second.geometry) it->second.whole = true;
      ++it;
    }
    auto add = [&](const Drawn& d, const Rect& box) {
      merge(layerDamage[d.split], box);
      if (d.shade) return;
      auto u = underDamage.find(d.split);
      if (u != underDamage.end() && !u->second.whole) merge(u->second.boxes, box);
    };
    for (const auto& [key, d] : now) {
      if (static_cast<const void*>(d.split) == key) continue;
      auto old = lastDrawn.find(key);
      const bool same = old != lastDrawn.end() && !old->second.weak.owner_before(d.weak) &&
                        !d.weak.owner_before(old->second.weak);
      if (same && old->second.sig == d.sig) continue;
      if (!same) {
        add(d, d.box);
        if (old != lastDrawn.end()) add(old->second, old->second.box);
      } else if (old->second.split != d.split || old->second.shade != d.shade) {
        add(d, d.box);
        add(old->second, old->second.box);
      } else {
        // (The binding is named again for the lambda: clang 14 cannot capture it.)
        changedAreas(old->second, d, [&, &drawn = d](const Rect& r) { add(drawn, r); });
      }
    }
    for (const auto& [key, d] : lastDrawn) {
      if (static_cast<const void*>(d.split) != key && now.find(key) == now.end()) add(d, d.box);
    }
    // A layer no longer drawn at all: its kept copy goes with what changed in it.
    std::erase_if(layerDamage, [&](const auto& kv) {
      if (now.find(kv.first) != now.end()) return false;
      layers.erase(kv.first);
      return true;
    });
  }

  // The whole pixels of the output a box touches; none when it lies outside.
  std::optional<PixelBox> pixelBox(const Rect& r) const {
    PixelBox b{std::max(0.0, std::floor(r.x)), std::max(0.0, std::floor(r.y)),
               std::min(double(width), std::ceil(r.x + r.w)),
               std::min(double(height), std::ceil(r.y + r.h))};
    if (!(b.x1 > b.x0 && b.y1 > b.y0)) return std::nullopt;
    return b;
  }

  static bool sameObject(const Drawn& a, const Drawn& b) {
    return !a.weak.owner_before(b.weak) && !b.weak.owner_before(a.weak);
  }

  // Where the objects a split object starts (the first in drawing order it holds) in a survey;
  // SIZE_MAX when it is not there.
  static size_t startOf(const DrawnMap& map, const DisplayObject* split) {
    size_t from = SIZE_MAX;
    for (const auto& [key, d] : map)
      if (d.split == split) from = std::min(from, d.order);
    return from;
  }

  // One number for all that is drawn before an object (the split of a frame) and the output's
  // geometry; none when the object is not drawn.
  std::optional<uint64_t> keyBefore(const DrawnMap& now, const DisplayObject* split) const {
    const size_t from = startOf(now, split);
    if (from == SIZE_MAX) return std::nullopt;
    return keyFrom(now, from);
  }

  // One number for all that is drawn before `from` and the output's geometry.
  uint64_t keyFrom(const DrawnMap& now, size_t from) const {
    // Order-free sum of what each earlier object looks like and where it comes.
    uint64_t sum = 0;
    size_t count = 0;
    for (const auto& [key, d] : now) {
      if (d.order >= from) continue;
      uint64_t h = mixKey(uint64_t{0xbac}, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key)));
      h = mixKey(mixKey(h, d.sig), static_cast<uint64_t>(d.order));
      sum += h;
      ++count;
    }
    uint64_t key = mixKey(mixKey(sum, static_cast<uint64_t>(count)), assets.generation);
    for (double v : {scale, offset.x, offset.y, double(width), double(height)})
      key = mixKey(key, v);
    return key;
  }

  // The object changed first in drawing order (the outermost layer holding it), and one number
  // for all that is drawn before it and the output's geometry; none when nothing drawn changed.
  std::pair<const DisplayObject*, uint64_t> firstChange(const DrawnMap& now) const {
    const Drawn* first = nullptr;
    for (const auto& [key, d] : now) {
      auto old = lastDrawn.find(key);
      const bool changed =
          old == lastDrawn.end() || !sameObject(old->second, d) || old->second.sig != d.sig;
      if (changed && (first == nullptr || d.order < first->order)) first = &d;
    }
    if (first == nullptr) return {nullptr, 0};
    const DisplayObject* split = first->split;
    return {split, keyFrom(now, std::min(first->order, startOf(now, split)))};
  }

  // Whether every object drawn at both frames lies on the same side of `split` (before it, or
  // from it on) at both: then what is kept under it stays true but where things under it
  // changed.
  bool sameSides(const DrawnMap& now, const DisplayObject* split) const {
    const size_t from = startOf(now, split), was = startOf(lastDrawn, split);
    if (from == SIZE_MAX || was == SIZE_MAX) return false;
    for (const auto& [key, d] : now) {
      auto old = lastDrawn.find(key);
      if (old != lastDrawn.end() && sameObject(old->second, d) &&
          (d.order < from) != (old->second.order < was))
        return false;
    }
    return true;
  }

  // What changed under a split object: the areas of the objects before it that appeared, went
  // or changed, and of the layers drawn rescaled at the last frame (`extra`).
  std::vector<PixelBox> changedUnder(const DrawnMap& now, const DisplayObject* split,
                                     const std::vector<Rect>& extra) const {
    const size_t from = startOf(now, split), was = startOf(lastDrawn, split);
    std::vector<PixelBox> out;
    auto add = [&](const Rect& r) {
      if (auto b = pixelBox(r)) out.push_back(*b);
    };
    for (const auto& [key, d] : now) {
      if (d.order >= from) continue;
      auto old = lastDrawn.find(key);
      if (old == lastDrawn.end() || !sameObject(old->second, d)) {
        if (old != lastDrawn.end()) add(old->second.box);
        add(d.box);
      } else if (old->second.sig != d.sig) {
        changedAreas(old->second, d, add);
      }
    }
    for (const auto& [key, d] : lastDrawn) {
      if (d.order < was && now.find(key) == now.end()) add(d.box);
    }
    for (size_t i = 0; i < extra.size(); ++i) {
      // A layer shown rescaled at or over the split (the picture a pinch moves, split at) is
      // drawn anew over the kept pixels: it changed nothing under them.
      if (&extra == &provisional && i < provisionalOwners.size()) {
        auto it = now.find(provisionalOwners[i]);
        if (it != now.end() && it->second.order >= from) continue;
      }
      add(extra[i]);
    }
    return out;
  }

  // A later object to split the frame at than the first changed (which starts at `first`):
  // the last in drawing order of those covering a large part of the output (a backdrop
  // fading, a panel sliding in) under which little changed next to the frame's damage, and
  // which either changed at this frame and the last (moving on: a single change is drawn as
  // before, keeping what lies under it would cost more than it saves) or is the split the kept
  // pixels are true to (`current`: a backdrop faded in, still over the scene). What lies under
  // it is kept and brought up to date where it changed; then the frame copies it and draws
  // from there on. None when no such object is found.
  std::optional<std::pair<const DisplayObject*, std::vector<PixelBox>>> laterSplit(
      const DrawnMap& now, const std::vector<PixelBox>& frameDamage, const std::vector<Rect>& extra,
      size_t first, const DisplayObject* current) {
    double damageArea = 0;
    for (const PixelBox& b : frameDamage) damageArea += b.area();
    std::vector<std::pair<const Drawn*, bool>> large;  // and whether it changed
    std::vector<const DisplayObject*> appeared;        // coming in (from nothing, as it moves on)
    for (const auto& [key, d] : now) {
      const auto b = pixelBox(d.box);
      if (!b || b->area() < kLargeShare * double(width) * height) continue;
      auto old = lastDrawn.find(key);
      const bool fresh = old == lastDrawn.end() || !sameObject(old->second, d);
      const bool changed = fresh || old->second.sig != d.sig;
      if (changed || d.split == current) large.emplace_back(&d, changed);
      if (fresh && startOf(lastDrawn, d.split) == SIZE_MAX) appeared.push_back(d.split);
    }
    std::sort(large.begin(), large.end(),
              [](const auto& a, const auto& b) { return a.first->order > b.first->order; });
    std::vector<const DisplayObject*> before = std::move(largeChanged);
    largeChanged.clear();
    for (const auto& [d, changed] : large)
      if (changed) largeChanged.push_back(d->split);
    auto fits = [&](const DisplayObject* split) -> std::optional<std::vector<PixelBox>> {
      if (startOf(now, split) <= first) return std::nullopt;
      // (Nothing is kept under one just come: the frame keeps it.)
      const bool isNew = std::find(appeared.begin(), appeared.end(), split) != appeared.end();
      if (!isNew && !sameSides(now, split)) return std::nullopt;
      std::vector<PixelBox> under = changedUnder(now, split, extra);
      double area = 0;
      for (const PixelBox& b : under) area += b.area();
      if (area > kUnderShare * damageArea) return std::nullopt;
      return under;
    };
    // The split kept at the last frame first: moving to another costs a frame drawn in full.
    if (current != nullptr && std::any_of(large.begin(), large.end(),
                                          [&](const auto& l) { return l.first->split == current; }))
      if (auto under = fits(current)) return std::make_pair(current, std::move(*under));
    const DisplayObject* tried = current;
    for (const auto& [d, changed] : large) {
      if (d->split == tried || !changed ||
          (std::find(before.begin(), before.end(), d->split) == before.end() &&
           std::find(appeared.begin(), appeared.end(), d->split) == appeared.end()))
        continue;
      tried = d->split;
      if (auto under = fits(d->split)) return std::make_pair(d->split, std::move(*under));
    }
    return std::nullopt;
  }

  // Whether `b` comes after `a` in drawing order (both drawn at this frame).
  static bool drawnAfter(const DrawnMap& now, const DisplayObject* a, const DisplayObject* b) {
    size_t fromA = SIZE_MAX, fromB = SIZE_MAX;
    for (const auto& [key, d] : now) {
      if (d.split == a) fromA = std::min(fromA, d.order);
      if (d.split == b) fromB = std::min(fromB, d.order);
    }
    return fromA != SIZE_MAX && fromB != SIZE_MAX && fromA < fromB;
  }

  // The areas to repaint: the boxes of what changed, before and after, merged into a few
  // rectangles of whole pixels. Empty: nothing changed. One box the size of the output: all.
  std::vector<PixelBox> damaged(const DrawnMap& now, bool all, const std::vector<Rect>& extra) {
    const PixelBox whole{0, 0, double(width), double(height)};
    if (all) return {whole};
    std::vector<PixelBox> boxes;
    auto add = [&](const Rect& r) {
      if (auto b = pixelBox(r)) boxes.push_back(*b);
    };
    for (const auto& [key, d] : now) {
      auto old = lastDrawn.find(key);
      if (old == lastDrawn.end() || old->second.weak.owner_before(d.weak) ||
          d.weak.owner_before(old->second.weak)) {
        if (old != lastDrawn.end()) add(old->second.box);
        add(d.box);
      } else if (old->second.sig != d.sig) {
        changedAreas(old->second, d, add);
      }
    }
    for (const auto& [key, d] : lastDrawn) {
      if (now.find(key) == now.end()) add(d.box);
    }
    for (const Rect& r : extra) add(r);
    if (boxes.empty()) return {};
    double sum = 0;
    for (const auto& b : boxes) sum += b.area();
    if (boxes.size() > 64) {
      PixelBox u = boxes[0];
      for (const auto& b : boxes) u = u.joined(b);
      boxes = {u};
    }
    // Boxes that overlap without lining up (a panel and an avatar sliding past its corner) may
    // be covered by far fewer pixels in bands than by the few rectangles merged around them.
    const std::vector<PixelBox> bands = rowBands(boxes, kMaxDamageRects);
    // Overlapping boxes are one; then the pair that grows least is merged until few are left.
    for (;;) {
      size_t bi = 0, bj = 0;
      double bestGrowth = 1e300;
      bool overlap = false;
      for (size_t i = 0; i < boxes.size() && !overlap; ++i) {
        for (size_t j = i + 1; j < boxes.size(); ++j) {
          const PixelBox u = boxes[i].joined(boxes[j]);
          const bool touch = boxes[i].x0 <= boxes[j].x1 && boxes[j].x0 <= boxes[i].x1 &&
                             boxes[i].y0 <= boxes[j].y1 && boxes[j].y0 <= boxes[i].y1;
          const double growth = u.area() - boxes[i].area() - boxes[j].area();
          if (touch) {
            bi = i, bj = j, overlap = true;
            break;
          }
          if (growth < bestGrowth) bestGrowth = growth, bi = i, bj = j;
        }
      }
      if (!overlap && boxes.size() <= kMaxDamageRects) break;
      boxes[bi] = boxes[bi].joined(boxes[bj]);
      boxes.erase(boxes.begin() + static_cast<long>(bj));
    }
    sum = 0;
    for (const auto& b : boxes) sum += b.area();
    double bandSum = 0;
    for (const auto& b : bands) bandSum += b.area();
    if (bandSum <= kBandGain * sum && bandSum <= kBandShare * whole.area()) return bands;
    if (sum > kFullRepaintShare * whole.area()) return {whole};
    return boxes;
  }
};

Renderer::Renderer(Assets& assets) : impl_(std::make_unique<Impl>(assets.impl())) {}
Renderer::~Renderer() = default;

void Renderer::setOutputSize(int w, int h) {
  w = std::max(w, 0);
  h = std::max(h, 0);
  if (w == impl_->width && h == impl_->height && impl_->frame) return;
  impl_->width = w;
  impl_->height = h;
  impl_->frame.reset(w > 0 && h > 0 ? cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)
                                    : nullptr);
  impl_->forced = true;
}

int Renderer::outputWidth() const {
  return impl_->width;
}
int Renderer::outputHeight() const {
  return impl_->height;
}
double Renderer::scale() const {
  return impl_->scale;
}
Point Renderer::offset() const {
  return impl_->offset;
}

Point Renderer::pixelToContent(Point px) const {
  return {(px.x - impl_->offset.x) / impl_->scale, (px.y - impl_->offset.y) / impl_->scale};
}

void Renderer::invalidate() {
  impl_->forced = true;
}

bool Renderer::render(Stage& stage) {
  Impl& m = *impl_;
  if (!m.frame) return false;
  const double cw = stage.contentWidth(), ch = stage.contentHeight();
  const bool resized = cw != m.lastContentW || ch != m.lastContentH;
  if (!m.forced && !resized && !stage.root().isDirty() && m.provisional.empty()) return false;
  const auto t0 = std::chrono::steady_clock::now();
  m.lastContentW = cw;
  m.lastContentH = ch;
  m.scale = cw > 0 && ch > 0 ? std::min(m.width / cw, m.height / ch) : 1;
  m.offset = {(m.width - cw * m.scale) / 2, (m.height - ch * m.scale) / 2};
  const Affine base{m.scale, 0, 0, m.scale, m.offset.x, m.offset.y};
  DrawnMap now;
  size_t order = 0;
  survey(stage.root(), base, 1, 0, now, m.assets, std::nullopt, nullptr, order);
  const bool all = m.forced || resized || !m.damageTracking;
  const std::vector<PixelBox> boxes = m.damaged(now, all, m.provisional);
  // Where to split the frame: only while drawing in part is allowed, never for the reference
  // drawing. (A layer drawn rescaled for a moment is never kept in the backdrop.)
  std::pair<const DisplayObject*, uint64_t> split{nullptr, 0};
  // Under a later split, what changed under it (redrawn and kept anew before the frame copies
  // the kept pixels), when those kept stayed true to the tree since the last frame.
  std::optional<std::vector<PixelBox>> changedBelow;
  Impl::Backdrop& bd = m.backdrop;
  const bool backdropCurrent = bd.currentAt == m.drawn && !bd.split.expired();
  if (!all && !m.reference && m.caching && !boxes.empty()) {
    split = m.firstChange(now);
    const size_t first = split.first != nullptr ? Impl::startOf(now, split.first) : 0;
    if (auto later = m.laterSplit(now, boxes, m.provisional, first,
                                  backdropCurrent ? bd.split.lock().get() : nullptr);
        later && later->first != split.first) {
      split = {later->first, m.keyFrom(now, Impl::startOf(now, later->first))};
      if (backdropCurrent && bd.split.lock().get() == later->first)
        changedBelow = std::move(later->second);
    }
  } else {
    m.largeChanged.clear();
  }
  // A large kept layer split at that moved since the last frame (a pinch or a pan under way):
  // the next frames' damage grows past this one's, so what lies under it is kept whole at once.
  bool splitLayerMoved = false;
  if (split.first != nullptr && m.layers.count(split.first) != 0) {
    auto n = now.find(split.first);
    auto o = m.lastDrawn.find(split.first);
    if (n != now.end() && o != m.lastDrawn.end() && n->second.geometry != 0 &&
        n->second.geometry != o->second.geometry) {
      const auto b = m.pixelBox(n->second.box);
      splitLayerMoved = b && b->area() >= kLargeShare * double(m.width) * m.height;
    }
  }
  // Nothing drawn, the kept pixels stay true unless something crossed the split in the order.
  if (boxes.empty() && backdropCurrent && !m.sameSides(now, bd.split.lock().get()))
    bd.currentAt = SIZE_MAX;
  m.provisional.clear();
  m.provisionalOwners.clear();
  if (m.caching && !m.reference) {
    m.noteLayerDamage(now);
  } else {
    m.layerDamage.clear();
    m.underDamage.clear();
  }
  // The split of the frames before, when this frame's comes later in drawing order and nothing
  // drawn before the old one changed (a title that slid away and stopped): the backdrop kept
  // under the old split is good, and only what lies between the two is drawn into it.
  const DisplayObject* extendFrom = nullptr;
  if (split.first != nullptr && !m.backdrop.split.expired() && !m.backdrop.boxes.empty()) {
    const DisplayObject* old = m.backdrop.split.lock().get();
    if (old != split.first && Impl::drawnAfter(now, old, split.first)) {
      const std::optional<uint64_t> k = m.keyBefore(now, old);
      if (k && *k == m.backdrop.key) extendFrom = old;
    }
  }
  // The other way: this frame's split comes earlier (a title starts to slide), nothing before
  // it changed since the last frame, and the backdrop was good for the last frame. The backdrop
  // then differs from the one wanted only where the objects between the two splits were drawn
  // at the last frame: only those areas are drawn anew into it.
  std::vector<PixelBox> narrowIn;
  if (split.first != nullptr && extendFrom == nullptr && !m.backdrop.split.expired() &&
      !m.backdrop.boxes.empty() && m.backdrop.lastFrame == m.frameNo) {
    const DisplayObject* old = m.backdrop.split.lock().get();
    if (old != split.first && Impl::drawnAfter(m.lastDrawn, split.first, old)) {
      const std::optional<uint64_t> under = m.keyBefore(m.lastDrawn, old);
      const std::optional<uint64_t> before = m.keyBefore(m.lastDrawn, split.first);
      if (under && *under == m.backdrop.key && before && *before == split.second) {
        size_t from = SIZE_MAX, to = SIZE_MAX;
        for (const auto& [key, d] : m.lastDrawn) {
          if (d.split == split.first) from = std::min(from, d.order);
          if (d.split == old) to = std::min(to, d.order);
        }
        for (const auto& [key, d] : m.lastDrawn) {
          if (d.order < from || d.order >= to) continue;
          const PixelBox b{std::max(0.0, std::floor(d.box.x)), std::max(0.0, std::floor(d.box.y)),
                           std::min(double(m.width), std::ceil(d.box.x + d.box.w)),
                           std::min(double(m.height), std::ceil(d.box.y + d.box.h))};
          if (b.x1 > b.x0 && b.y1 > b.y0) narrowIn.push_back(b);
        }
        // A few areas at most: their bounding box beyond that.
        if (narrowIn.size() > 8) {
          PixelBox u = narrowIn[0];
          for (const auto& b : narrowIn) u = u.joined(b);
          narrowIn = {u};
        }
        if (narrowIn.empty()) narrowIn.push_back({0, 0, 0, 0});
      }
    }
  }
  m.lastDrawn = std::move(now);
  stage.root().clearDirty();
  m.forced = false;
  m.damage.clear();
  if (boxes.empty()) return false;  // changes that show nowhere (a property set to its value)
  CairoPtr cr(cairo_create(m.frame.get()));
  double area = 0;
  for (const auto& b : boxes) {
    cairo_rectangle(cr.get(), b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
    m.damage.push_back({b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0});
    area += b.area();
  }
  cairo_clip(cr.get());
  auto clear = [&] {
    cairo_set_source_rgb(cr.get(), 0, 0, 0);
    cairo_paint(cr.get());
  };
  cairo_matrix_t cbase;
  cairo_matrix_init(&cbase, m.scale, 0, 0, m.scale, m.offset.x, m.offset.y);
  bool fromBackdrop = false;
  std::optional<uint32_t> veil;  // the split object laid over the backdrop already
  bool kept = false;             // the backdrop is true to this frame's tree under the split
  if (split.first != nullptr) {
    // The split object's parents, which the second pass walks through to reach it.
    std::vector<const void*> path;
    for (const DisplayObject* p = split.first->parent(); p != nullptr; p = p->parent())
      path.push_back(p);
    bool same =
        bd.key == split.second && !bd.split.expired() && bd.split.lock().get() == split.first;
    auto inside = [&](const PixelBox& b) {
      return std::any_of(bd.boxes.begin(), bd.boxes.end(), [&](const PixelBox& k) {
        return b.x0 >= k.x0 && b.y0 >= k.y0 && b.x1 <= k.x1 && b.y1 <= k.y1;
      });
    };
    // Brought back as the second pass begins: a kept layer drawn first leaves out what it
    // covers opaque; a backdrop fading over it all is laid over the kept pixels in the same
    // pass.
    std::function<void(const Rect*)> restore = [&](const Rect* except) {
      // What a picture drawn later covers opaque (a panel's background) is not copied back.
      std::optional<Rect> cover;
      if (except == nullptr) {
        cover = m.opaqueCoverFrom(split.first, veil.has_value(), base, boxes);
        if (cover) {
          except = &*cover;
          m.coveredPixels += coverArea(*cover, boxes);
        }
      }
      if (veil) {
        m.veilBoxes(boxes, *veil, except);
      } else {
        m.copyBoxes(boxes, false, except);
      }
    };
    // Draws what lies under the split object straight into the kept backdrop, clipped to
    // `clip` (none: all of it), cleared there first when asked; true when the pass reached the
    // split with nothing shown provisionally, so the backdrop now holds what lies under it.
    auto drawUnderSplit = [&](const std::vector<PixelBox>* clip, bool clearFirst,
                              const Pass& pass) {
      SurfacePtr under(
          cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(bd.pixels.data()),
                                              CAIRO_FORMAT_ARGB32, m.width, m.height, m.width * 4));
      CairoPtr c(cairo_create(under.get()));
      if (clip != nullptr) {
        for (const auto& b : *clip) cairo_rectangle(c.get(), b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
        cairo_clip(c.get());
      }
      if (clearFirst) {
        cairo_set_source_rgb(c.get(), 0, 0, 0);
        cairo_paint(c.get());
      }
      const size_t provisional = m.provisional.size();
      const bool stopped = m.drawInto(c.get(), stage.root(), cbase, true, pass);
      c.reset();
      cairo_surface_flush(under.get());
      return stopped && m.provisional.size() == provisional;
    };
    // After drawing under the split into the backdrop: kept under this split, or nothing of it
    // kept when the pass could not reach it.
    auto keepUnderSplit = [&](bool reached) {
      if (reached) {
        bd.key = split.second;
        bd.split = split.first->weak_from_this();
        kept = true;
      } else {
        bd.boxes.clear();
      }
    };
    std::function<void(const Rect*)>* pending = nullptr;
    bool begun = false;  // a pass of this frame drew already
    // Under the same split and the same things under it, only where the frame reaches beyond
    // the kept areas (a dialog shaking over the faded scene) is drawn anew under it.
    const bool reachesBeyond = same && !bd.boxes.empty() &&
                               std::any_of(boxes.begin(), boxes.end(), [&](const PixelBox& b) {
                                 return !outside(b, bd.boxes).empty();
                               });
    if ((!same && changedBelow && !bd.boxes.empty()) || reachesBeyond) {
      // Drawn anew under the split: what changed under it, and where the frame reaches beyond
      // what is kept (a panel sliding on over the scene); worth it while that is much less than
      // the frame's damage.
      std::vector<PixelBox> redraw = same ? std::vector<PixelBox>{} : *changedBelow;
      for (const PixelBox& b : boxes) {
        const std::vector<PixelBox> beyond = outside(b, bd.boxes);
        redraw.insert(redraw.end(), beyond.begin(), beyond.end());
      }
      redraw = clustered(std::move(redraw));
      double redrawArea = 0;
      for (const PixelBox& b : redraw) redrawArea += b.area();
      if (redrawArea <= kRedrawShare * area) {
        same = true;
        if (!redraw.empty()) {
          cr.reset(cairo_create(m.frame.get()));
          for (const auto& b : redraw)
            cairo_rectangle(cr.get(), b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
          cairo_clip(cr.get());
          clear();
          const size_t provisional = m.provisional.size();
          const bool stopped =
              m.drawInto(cr.get(), stage.root(), cbase, true, {.stopAt = split.first});
          begun = true;
          cr.reset();
          if (stopped && m.provisional.size() == provisional) {
            m.copyBoxes(redraw, true);
            for (const PixelBox& b : redraw) keepArea(bd.boxes, b);
          } else {
            same = false;
            bd.boxes.clear();
          }
          cr.reset(cairo_create(m.frame.get()));
          for (const auto& b : boxes)
            cairo_rectangle(cr.get(), b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
          cairo_clip(cr.get());
        }
        bd.key = split.second;
      }
    }
    if (same && std::all_of(boxes.begin(), boxes.end(),
                            [&](const PixelBox& b) { return outside(b, bd.boxes).empty(); })) {
      veil = veilOver(*split.first, base, boxes);
      pending = &restore;
      if (!begun) ++m.frameNo;
      fromBackdrop = true;
      kept = true;
      ++m.backdropFrames;
    } else if (extendFrom != nullptr && std::all_of(boxes.begin(), boxes.end(), inside)) {
      std::vector<const void*> oldPath;
      for (const DisplayObject* p = extendFrom->parent(); p != nullptr; p = p->parent())
        oldPath.push_back(p);
      keepUnderSplit(
          drawUnderSplit(&bd.boxes, false,
                         {.stopAt = split.first, .resumeAt = extendFrom, .resumePath = &oldPath}));
      // (Counted as a backdrop built anew, not as a frame drawn over the kept one; what lies
      // under the old split was not drawn, so no copy of it goes for being unused.)
      pending = &restore;
      fromBackdrop = true;
    } else if (!narrowIn.empty() && std::all_of(boxes.begin(), boxes.end(), inside)) {
      keepUnderSplit(drawUnderSplit(&narrowIn, true, {.stopAt = split.first}));
      // Counted as a backdrop built anew (in part); what lies under the split was not drawn.
      pending = &restore;
      fromBackdrop = true;
    } else if (area >= kWholeBackdropShare * double(m.width) * m.height || splitLayerMoved) {
      // Most of the screen changes (a pinch under way): what lies under the split object is
      // drawn for all of it, into the backdrop, so the next frames take it from there however
      // their damage grows; this frame takes its areas from there too.
      bd.pixels.resize(static_cast<size_t>(m.width) * m.height);
      const bool drawn = drawUnderSplit(nullptr, true, {.stopAt = split.first});
      if (drawn) bd.boxes = {{0, 0, double(m.width), double(m.height)}};
      keepUnderSplit(drawn);
      pending = &restore;
    } else {
      clear();
      const size_t provisional = m.provisional.size();
      const bool stopped = m.drawInto(cr.get(), stage.root(), cbase, true,
                                      {.stopAt = split.first, .sameFrame = begun});
      if (stopped && m.provisional.size() == provisional) {
        // What lies under the split object, kept for the next frames.
        cairo_surface_flush(m.frame.get());
        bd.pixels.resize(static_cast<size_t>(m.width) * m.height);
        m.copyBoxes(boxes, true);
        // Under the same things, the areas kept before stay good.
        if (!same) bd.boxes.clear();
        for (const PixelBox& b : boxes) keepArea(bd.boxes, b);
        bd.key = split.second;
        bd.split = split.first->weak_from_this();
        kept = true;
      } else {
        bd.boxes.clear();
      }
    }
    bd.lastFrame = m.frameNo;
    m.drawInto(cr.get(), stage.root(), cbase, true,
               {.resumeAt = split.first,
                .resumePath = &path,
                .sameFrame = true,
                .skipResumeAt = veil.has_value(),
                .restoreBackdrop = pending});
  } else {
    clear();
    m.drawInto(cr.get(), stage.root(), cbase, true);
  }
  cr.reset();
  cairo_surface_flush(m.frame.get());
  ++m.drawn;
  bd.currentAt = kept ? m.drawn : SIZE_MAX;
  // Kept a few seconds after the last frame that used it.
  if (!bd.pixels.empty() && bd.lastFrame + kKeepFrames < m.frameNo) bd = {};
  // A frame drawn from the backdrop did not draw what lies under it: that stays kept.
  for (const void* layer : m.layersCurrent) m.layerDamage.erase(layer);
  m.layersCurrent.clear();
  // Pixels under a shade brought up to date: changes are counted from here, at this place.
  for (const void* layer : m.undersCurrent) {
    auto d = m.lastDrawn.find(layer);
    if (d == m.lastDrawn.end()) continue;
    m.underDamage[layer] = UnderDamage{{}, d->second.geometry, false};
  }
  m.undersCurrent.clear();
  m.evict(!fromBackdrop && boxes.size() == 1 && area >= double(m.width) * m.height);
  m.frameMs.push_back(
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  // Kept bounded however long nobody asks.
  if (m.frameMs.size() > 1'000'000) m.frameMs.erase(m.frameMs.begin(), m.frameMs.begin() + 500'000);
  m.repainted += area;
  m.lastRepainted = area;
  m.framePixels.push_back(area);
  if (m.framePixels.size() > m.frameMs.size())
    m.framePixels.erase(m.framePixels.begin(), m.framePixels.end() - m.frameMs.size());
  return true;
}

void Renderer::redrawAll(Stage& stage) {
  Impl& m = *impl_;
  const size_t counted = m.frameMs.size();
  const double repainted = m.repainted, last = m.lastRepainted;
  const size_t drawn = m.drawn;
  m.forced = true;
  m.allowProvisional = false;
  render(stage);
  m.allowProvisional = true;
  m.frameMs.resize(counted);
  m.framePixels.resize(counted);
  m.repainted = repainted;
  m.lastRepainted = last;
  m.drawn = drawn;
}

bool Renderer::owesFrame() const {
  return !impl_->provisional.empty();
}

const std::vector<Rect>& Renderer::lastDamage() const {
  return impl_->damage;
}

void Renderer::setDamageTracking(bool on) {
  impl_->damageTracking = on;
  impl_->forced = true;
}

void Renderer::setReferenceDrawing(bool on) {
  impl_->reference = on;
  impl_->forced = true;
}

void Renderer::setCacheBudget(size_t bytes) {
  impl_->budget = std::max<size_t>(bytes, 1);
  impl_->evict();
}

FrameStats Renderer::takeStats() {
  Impl& m = *impl_;
  FrameStats st;
  st.width = m.width;
  st.height = m.height;
  st.frames = m.frameMs.size();
  for (size_t i = 0; i < m.frameMs.size(); ++i)
    st.each.emplace_back(m.frameMs[i], i < m.framePixels.size() ? m.framePixels[i] : 0);
  m.framePixels.clear();
  if (!m.frameMs.empty()) {
    std::vector<double> v = std::move(m.frameMs);
    std::sort(v.begin(), v.end());
    auto at = [&v](double p) {
      return v[std::min(v.size() - 1, static_cast<size_t>(p * double(v.size())))];
    };
    st.p50Ms = at(0.5);
    st.p95Ms = at(0.95);
    st.maxMs = v.back();
  }
  m.frameMs.clear();
  st.repaintedPixels = m.repainted;
  st.lastRepaintedPixels = m.lastRepainted;
  m.repainted = 0;
  return st;
}

FrameView Renderer::pixels() const {
  if (!impl_->frame) return {};
  cairo_surface_t* s = impl_->frame.get();
  return {cairo_image_surface_get_data(s), impl_->width, impl_->height,
          cairo_image_surface_get_stride(s)};
}

PixelImage Renderer::frameImage() const {
  if (!impl_->frame) return {};
  return imageOf(impl_->frame.get());
}

bool Renderer::writePng(const std::filesystem::path& path) const {
  if (!impl_->frame) {
    logLine(kTag, "no frame to write to " + path.string());
    return false;
  }
  return engine::writePng(frameImage(), path);
}

std::optional<PixelImage> Renderer::captureImage(const DisplayObject& obj, double scale) {
  Rect b = obj.contentBounds();
  if (b.empty() || scale <= 0) {
    logLine(kTag, "nothing to capture: the object has no size");
    return std::nullopt;
  }
  // Checked before converting: an int would wrap for a huge object.
  const double fw = std::max(1.0, std::ceil(b.w * scale - 1e-6));
  const double fh = std::max(1.0, std::ceil(b.h * scale - 1e-6));
  if (!(fw * fh <= 64e6)) {
    logLine(kTag, "capture too large");
    return std::nullopt;
  }
  const int w = static_cast<int>(fw), h = static_cast<int>(fh);
  SurfacePtr s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
  CairoPtr cr(cairo_create(s.get()));
  // The parents' transforms place the object; the stage's own root does not count.
  Affine parentT;
  const DisplayObject* p = obj.parent();
  if (p != nullptr && p->parent() != nullptr) parentT = p->worldTransform();
  Affine t = Affine::scale(scale, scale) * Affine::translate(-b.x, -b.y) * parentT;
  cairo_matrix_t base{t.a, t.b, t.c, t.d, t.tx, t.ty};
  impl_->drawInto(cr.get(), obj, base, false);
  cr.reset();
  return imageOf(s.get());
}

bool Renderer::capture(const DisplayObject& obj, double scale, const std::filesystem::path& path) {
  auto img = captureImage(obj, scale);
  if (!img) return false;
  // A ".jpg" or ".jpeg" file is written as JPEG, anything else as PNG.
  std::string ext = path.extension().string();
  for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == ".jpg" || ext == ".jpeg") return engine::writeJpeg(*img, path);
  return engine::writePng(*img, path);
}

std::optional<PixelImage> Renderer::captureStageImage(Stage& stage, double scale) {
  const int w = static_cast<int>(std::lround(stage.contentWidth() * scale));
  const int h = static_cast<int>(std::lround(stage.contentHeight() * scale));
  if (w <= 0 || h <= 0 || double(w) * h > 64e6) {
    logLine(kTag, "bad screen capture size");
    return std::nullopt;
  }
  SurfacePtr s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
  CairoPtr cr(cairo_create(s.get()));
  cairo_set_source_rgb(cr.get(), 0, 0, 0);
  cairo_paint(cr.get());
  cairo_matrix_t base;
  cairo_matrix_init_scale(&base, scale, scale);
  impl_->drawInto(cr.get(), stage.root(), base, false);
  cr.reset();
  return imageOf(s.get());
}

bool Renderer::captureStage(Stage& stage, double scale, const std::filesystem::path& path) {
  auto img = captureStageImage(stage, scale);
  return img && engine::writePng(*img, path);
}

void Renderer::setCaching(bool on) {
  impl_->caching = on;
  impl_->forced = true;
  if (!on) {
    impl_->cache.clear();
    impl_->layers.clear();
    impl_->masks.clear();
    impl_->copyMemory->clear();
  }
}

size_t Renderer::cachedBytes() const {
  size_t total = 0;
  for (const auto& [k, e] : impl_->cache) total += e.bytes;
  for (const auto& [k, e] : impl_->layers) total += e.bytes;
  for (const auto& [k, e] : impl_->masks) total += e.bytes;
  return total;
}

size_t Renderer::copiesOverKeptPixels() const {
  return impl_->copyMemory->reused();
}

size_t Renderer::framesDrawn() const {
  return impl_->drawn;
}

double Renderer::pixelsCoveredOpaque() const {
  return impl_->coveredPixels;
}

size_t Renderer::framesFromBackdrop() const {
  return impl_->backdropFrames;
}

size_t Renderer::layersRedrawnInPart() const {
  return impl_->layersRedrawnInPart;
}

size_t Renderer::keptPartsDrawnLater() const {
  return impl_->keptPartsDrawnLater;
}

size_t Renderer::layersTakenBack() const {
  return impl_->layersTakenBack;
}

}  // namespace tarvok::engine
