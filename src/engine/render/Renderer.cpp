#include "engine/render/Renderer.h"

#include <cmath>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/display/Stage.h"
#include "engine/render/RenderInternal.h"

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

struct Renderer::Impl {
  Assets::Impl& assets;
  SurfacePtr frame;
  int width = 0, height = 0;
  double scale = 1;
  Point offset;
  double lastContentW = -1, lastContentH = -1;
  bool forced = true;
  bool caching = true;
  uint64_t frameNo = 0;
  size_t drawn = 0;
  std::unordered_map<std::string, CachedPicture> cache;
  std::unordered_map<const void*, DrawContext::State::Seen> seen;

  explicit Impl(Assets::Impl& a) : assets(a) {}

  void evict() {
    size_t total = 0;
    for (auto it = cache.begin(); it != cache.end();) {
      if (it->second.lastFrame + kKeepFrames < frameNo) {
        it = cache.erase(it);
      } else {
        total += it->second.bytes;
        ++it;
      }
    }
    while (total > kCacheBudget && !cache.empty()) {
      auto oldest = cache.begin();
      for (auto it = cache.begin(); it != cache.end(); ++it) {
        if (it->second.lastFrame < oldest->second.lastFrame) oldest = it;
      }
      total -= oldest->second.bytes;
      cache.erase(oldest);
    }
    std::erase_if(seen, [this](const auto& kv) { return kv.second.frame + kKeepFrames < frameNo; });
  }

  // Draws `obj` with the given base transform onto a fresh cairo context.
  void drawInto(cairo_t* cr, const DisplayObject& obj, const cairo_matrix_t& base, bool useCache) {
    cairo_set_matrix(cr, &base);
    DrawContext::State st;
    st.cr = cr;
    st.assets = &assets;
    st.frame = ++frameNo;
    st.caching = useCache && caching;
    st.cache = &cache;
    st.seen = &seen;
    DrawContext ctx(st);
    ctx.drawObject(obj);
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
  if (!m.forced && !resized && !stage.root().isDirty()) return false;
  m.lastContentW = cw;
  m.lastContentH = ch;
  m.scale = cw > 0 && ch > 0 ? std::min(m.width / cw, m.height / ch) : 1;
  m.offset = {(m.width - cw * m.scale) / 2, (m.height - ch * m.scale) / 2};
  CairoPtr cr(cairo_create(m.frame.get()));
  cairo_set_source_rgb(cr.get(), 0, 0, 0);
  cairo_paint(cr.get());
  cairo_matrix_t base;
  cairo_matrix_init(&base, m.scale, 0, 0, m.scale, m.offset.x, m.offset.y);
  m.drawInto(cr.get(), stage.root(), base, true);
  cr.reset();
  cairo_surface_flush(m.frame.get());
  stage.root().clearDirty();
  m.forced = false;
  ++m.drawn;
  m.evict();
  return true;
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
  return img && engine::writePng(*img, path);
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
  if (!on) impl_->cache.clear();
}

size_t Renderer::cachedBytes() const {
  size_t total = 0;
  for (const auto& [k, e] : impl_->cache) total += e.bytes;
  return total;
}

size_t Renderer::framesDrawn() const {
  return impl_->drawn;
}

}  // namespace tarvok::engine
