/*
 * Turns picture files and text styles into decoded surfaces, masks and laid-out text, each cached
 * under a string key so that measuring and drawing share one result. A miss fills the cache, and
 * pictures and layouts are stamped from one shared use counter. One byte total covers pictures and
 * masks; trimming compares it with the budget and drops the least recently used pictures that the
 * display tree does not name. What the lookups return points into the caches: forgetting or
 * trimming a picture ends it, and a later layout miss may evict a layout.
 */
#include "engine/display/Assets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_set>

#include "engine/core/Log.h"
#include "engine/render/RenderInternal.h"

namespace tarvok::engine {
namespace {

constexpr const char* kTag = "render";
// Layouts beyond this many are dropped, least recently used first.
constexpr size_t kMaxLayouts = 2000;

const char* folderName(Folder f) {
  switch (f) {
    case Folder::Resource:
      return "res";
    case Folder::Documents:
      return "doc";
    case Folder::Temporary:
      return "tmp";
  }
  return "?";
}

// Three decimals decide whether two layouts are the same: 12.0004 and 12 both give 12.000 and
// share one.
std::string number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", v);
  return buf;
}

}  // namespace

// Pictures, masks, the used set in trim and the drawing code's keys must all agree on this form:
// a.png among the resources is "res:a.png".
std::string folderKey(std::string_view file, Folder folder) {
  return std::string(folderName(folder)) + ":" + std::string(file);
}

Assets::Impl::Impl(PathResolver r, const std::filesystem::path& fontsDir,
                   std::string_view defaultFont)
    : resolve(std::move(r)), fonts(fontsDir, defaultFont) {
  pango = pango_font_map_create_context(fonts.impl().fontMap);
  // Metrics without hinting: a text has the same size at every scale it is drawn at.
  cairo_font_options_t* opts = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_antialias(opts, CAIRO_ANTIALIAS_GRAY);
  pango_cairo_context_set_font_options(pango, opts);
  // Pango copied the options, so they can go at once.
  cairo_font_options_destroy(opts);
}

Assets::Impl::~Impl() {
  layouts.clear();
  // Runs before the members are destroyed, so the context goes while `fonts`, whose map it was
  // made from, still exists.
  if (pango != nullptr) g_object_unref(pango);
}

// A file that is missing or unreadable is cached too, with a null surface, so it is looked up and
// logged once until it is dropped.
const Assets::Impl::Picture& Assets::Impl::picture(std::string_view file, Folder folder) {
  std::string key = folderKey(file, folder);
  auto it = pictures.find(key);
  if (it != pictures.end()) {
    it->second.lastUse = ++useCounter;
    return it->second;
  }
  Picture pic;
  pic.lastUse = ++useCounter;
  std::optional<std::filesystem::path> path = resolve ? resolve(folder, file) : std::nullopt;
  if (!path) {
    logLine(kTag, "no such picture: " + key);
  } else {
    pic.surface = decodePicture(*path);
    if (pic.surface) {
      pic.w = cairo_image_surface_get_width(pic.surface.get());
      pic.h = cairo_image_surface_get_height(pic.surface.get());
      // Counted by stride, the bytes really held: a 100 x 50 ARGB32 picture has rows of 400 bytes
      // and counts 20000.
      pic.bytes = static_cast<size_t>(cairo_image_surface_get_stride(pic.surface.get())) * pic.h;
      pictureBytes += pic.bytes;
    } else {
      logLine(kTag, "cannot read picture " + path->string());
    }
  }
  return pictures.emplace(std::move(key), std::move(pic)).first->second;
}

// Null when the picture has no surface; that answer is cached as well. The cache keeps ownership
// of the surface.
cairo_surface_t* Assets::Impl::mask(std::string_view file, Folder folder) {
  std::string key = folderKey(file, folder);
  auto it = maskSurfaces.find(key);
  if (it != maskSurfaces.end()) return it->second.get();
  const Picture& pic = picture(file, folder);
  SurfacePtr out;
  if (pic.surface) {
    cairo_surface_t* src = pic.surface.get();
    cairo_surface_flush(src);
    // Kept as ARGB32 with every channel the coverage (a grey of that alpha, premultiplied):
    // Pixman resamples that format on its fast paths, an A8 one on its slow general path.
    out.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pic.w, pic.h));
    const unsigned char* sp = cairo_image_surface_get_data(src);
    unsigned char* dp = cairo_image_surface_get_data(out.get());
    const int ss = cairo_image_surface_get_stride(src),
              ds = cairo_image_surface_get_stride(out.get());
    for (int y = 0; y < pic.h; ++y) {
      // Strides are in bytes, so the row is found through the byte pointer before it is read as
      // pixels.
      const auto* row = reinterpret_cast<const uint32_t*>(sp + static_cast<ptrdiff_t>(y) * ss);
      auto* drow = reinterpret_cast<uint32_t*>(dp + static_cast<ptrdiff_t>(y) * ds);
      for (int x = 0; x < pic.w; ++x) {
        uint32_t p = row[x];
        // Premultiplied channels: their luminance already carries the alpha.
        uint32_t r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
        // The weights add up to 256, so white stays 255; pure red gives (255 * 77 + 128) >> 8 =
        // 77.
        const uint32_t l = (r * 77 + g * 150 + b * 29 + 128) >> 8;
        // Copies the coverage into all four bytes: 0x80 becomes 0x80808080.
        drow[x] = l * 0x01010101u;
      }
    }
    cairo_surface_mark_dirty(out.get());
    pictureBytes += static_cast<size_t>(ds) * pic.h;
  }
  return maskSurfaces.emplace(std::move(key), std::move(out)).first->second.get();
}

// The key holds whatever shapes the layout and leaves the colour out, so one text in two colours
// shares an entry. The text comes last, so a bar inside it cannot be taken for the end of an
// earlier field.
const Assets::Impl::Laid& Assets::Impl::layout(const TextStyle& st) {
  std::string key;
  for (const std::string& part :
       {st.font, number(st.size), number(st.wrapWidth), number(st.lineHeight),
        std::to_string(static_cast<int>(st.align)), st.text}) {
    key.append(part).append("|");
  }
  auto it = layouts.find(key);
  if (it != layouts.end()) {
    it->second.lastUse = ++useCounter;
    return it->second;
  }
  // Makes room before the insertion, so the cache never exceeds the limit. The scan is linear but
  // runs only on a miss with a full cache.
  if (layouts.size() >= kMaxLayouts) {
    auto oldest = layouts.begin();
    for (auto j = layouts.begin(); j != layouts.end(); ++j) {
      if (j->second.lastUse < oldest->second.lastUse) oldest = j;
    }
    layouts.erase(oldest);
  }
  Laid laid;
  laid.layout.reset(pango_layout_new(pango));
  PangoLayout* l = laid.layout.get();
  PangoFontDescription* desc = fonts.impl().describe(st.font, st.size);
  pango_layout_set_font_description(l, desc);
  pango_font_description_free(desc);
  pango_layout_set_text(l, st.text.c_str(), -1);
  if (st.wrapWidth > 0) {
    // Pango measures in 1/1024 units: a width of 200 becomes 204800. Words too long for a line are
    // broken between characters.
    pango_layout_set_width(l, static_cast<int>(std::lround(st.wrapWidth * PANGO_SCALE)));
    pango_layout_set_wrap(l, PANGO_WRAP_WORD_CHAR);
  }
  // Pango mirrors left and right for a right-to-left paragraph; the game means the screen's.
  PangoAlignment align = st.align == TextAlign::Left    ? PANGO_ALIGN_LEFT
                         : st.align == TextAlign::Right ? PANGO_ALIGN_RIGHT
                                                        : PANGO_ALIGN_CENTER;
  // The direction is resolved from the text, so this must follow setting it. The first line
  // decides for the whole layout.
  PangoLayoutLine* first = pango_layout_get_line_readonly(l, 0);
  if (first != nullptr && first->resolved_dir == PANGO_DIRECTION_RTL &&
      align != PANGO_ALIGN_CENTER) {
    align = align == PANGO_ALIGN_LEFT ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_LEFT;
  }
  pango_layout_set_alignment(l, align);
  // The lines after the first are drawn closer: a one-line text keeps its box.
  PangoLayoutLine* top = pango_layout_get_line_readonly(l, 0);
  if (st.lineHeight > 0 && top != nullptr && pango_layout_get_line_count(l) > 1) {
    PangoRectangle line;
    pango_layout_line_get_extents(top, nullptr, &line);
    const double want = st.lineHeight * st.size * PANGO_SCALE;
    // The spacing is the wanted line step less the first line's natural height, often negative:
    // size 20 at line height 1.2 wants 24, so a 27 high line gives -3, and two such lines measure
    // 51.
    pango_layout_set_spacing(l, static_cast<int>(std::lround(want - line.height)));
  }
  PangoRectangle ink, logical;
  pango_layout_get_extents(l, &ink, &logical);
  const double lx = logical.x / double(PANGO_SCALE), ly = logical.y / double(PANGO_SCALE);
  // A wrapped text reports its full wrap width even when its lines are shorter.
  laid.w = st.wrapWidth > 0 ? st.wrapWidth : logical.width / double(PANGO_SCALE);
  laid.h = logical.height / double(PANGO_SCALE);
  // Unwrapped, the text is moved so that its logical box starts at 0. Wrapped, Pango's own x is
  // kept, since it carries the alignment within the width.
  laid.dx = st.wrapWidth > 0 ? 0 : -lx;
  laid.dy = -ly;
  laid.ink = {ink.x / double(PANGO_SCALE) + laid.dx, ink.y / double(PANGO_SCALE) + laid.dy,
              ink.width / double(PANGO_SCALE), ink.height / double(PANGO_SCALE)};
  laid.lastUse = ++useCounter;
  return layouts.emplace(std::move(key), std::move(laid)).first->second;
}

Assets::Assets(PathResolver resolve, const std::filesystem::path& fontsDir,
               std::string_view defaultFont)
    : impl_(std::make_unique<Impl>(std::move(resolve), fontsDir, defaultFont)) {}

Assets::~Assets() = default;

// Decodes the picture on first use, so asking for a size also fills the cache and adds to the byte
// total.
std::optional<Size> Assets::imageSize(std::string_view file, Folder folder) {
  const auto& pic = impl_->picture(file, folder);
  if (!pic.surface) return std::nullopt;
  return Size{double(pic.w), double(pic.h)};
}

Size Assets::measureText(const TextStyle& style) {
  const auto& laid = impl_->layout(style);
  return {laid.w, laid.h};
}

Rect Assets::measureInk(const TextStyle& style) {
  return impl_->layout(style).ink;
}

// Drops the picture and the mask made from it together, so no mask outlives its source. The
// subtractions are capped because the total is unsigned and would wrap below zero.
void Assets::Impl::drop(const std::string& key) {
  if (auto it = pictures.find(key); it != pictures.end()) {
    pictureBytes -= std::min(pictureBytes, it->second.bytes);
    pictures.erase(it);
  }
  if (auto it = maskSurfaces.find(key); it != maskSurfaces.end()) {
    if (it->second) {
      const size_t b = static_cast<size_t>(cairo_image_surface_get_stride(it->second.get())) *
                       cairo_image_surface_get_height(it->second.get());
      pictureBytes -= std::min(pictureBytes, b);
    }
    maskSurfaces.erase(it);
  }
}

void Assets::forget(std::string_view file, Folder folder) {
  impl_->drop(folderKey(file, folder));
  // Copies kept by the drawing code carry this number in their keys, so raising it makes every one
  // of them miss, not just those of this file.
  ++impl_->generation;
}

void Assets::setBudget(size_t bytes) {
  // Takes effect at the next trim; nothing is dropped here.
  impl_->budget = std::max<size_t>(bytes, 1);
}

size_t Assets::budget() const {
  return impl_->budget;
}

size_t Assets::decodedBytes() const {
  return impl_->pictureBytes;
}

namespace {
void collectPictures(const DisplayObject& o, std::unordered_set<std::string>& out,
                     std::vector<std::pair<std::string, Folder>>& scratch) {
  // One scratch list serves the whole walk: each object is done with it before its children reuse
  // it. Hidden objects count as users too.
  scratch.clear();
  o.picturesUsed(scratch);
  for (const auto& [file, folder] : scratch) out.insert(folderKey(file, folder));
  if (auto* g = dynamic_cast<const Group*>(&o)) {
    for (size_t i = 0; i < g->numChildren(); ++i) collectPictures(*g->child(i), out, scratch);
  }
}
}  // namespace

void Assets::trim(const DisplayObject& root, bool everyUnused) {
  Impl& m = *impl_;
  if (!everyUnused && m.pictureBytes <= m.budget) return;
  std::unordered_set<std::string> used;
  std::vector<std::pair<std::string, Folder>> scratch;
  collectPictures(root, used, scratch);
  // The keys are copied out first, because drop erases from the map being walked here.
  std::vector<std::pair<uint64_t, std::string>> unused;
  for (const auto& [key, pic] : m.pictures) {
    // Files that were never found cost nothing and keep their one log line.
    if (pic.surface && !used.count(key)) unused.emplace_back(pic.lastUse, key);
  }
  std::sort(unused.begin(), unused.end());
  for (const auto& [use, key] : unused) {
    // Stops as soon as the total fits. Pictures in use are never dropped, so it can still end
    // above the budget.
    if (!everyUnused && m.pictureBytes <= m.budget) break;
    m.drop(key);
  }
}

FontRegistry& Assets::fonts() {
  return impl_->fonts;
}

}  // namespace tarvok::engine
