/*
 * Turns the font files of one folder into named faces and builds Pango descriptions from them. The
 * constructor does the loading: it fills a private Fontconfig configuration, records one face per
 * file stem, picks the default name and then creates the font map. Later calls read those results;
 * describing a font changes only the set of names already warned about.
 */
#include "engine/render/FontRegistry.h"

#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/render/RenderInternal.h"

namespace tarvok::engine {
namespace {

constexpr const char* kTag = "fonts";

std::string stringOf(FcPattern* p, const char* object) {
  FcChar8* s = nullptr;
  if (FcPatternGetString(p, object, 0, &s) != FcResultMatch || s == nullptr) return {};
  return reinterpret_cast<const char*>(s);
}

}  // namespace

// The caller owns the returned description and must free it, as the public describe does after
// turning it into a string.
PangoFontDescription* FontRegistry::Impl::describe(std::string_view name, double size) {
  auto it = faces.find(name);
  if (it == faces.end()) {
    // An empty name asks for the default font; any other name not found is worth a line.
    if (!name.empty() && !warned.contains(name)) {
      warned.emplace(name);
      logLine(kTag, "unknown font \"" + std::string(name) + "\", using " +
                        (defaultName.empty() ? std::string("the system default") : defaultName));
    }
    // With no faces loaded the default name is empty and this lookup misses too, which leads to
    // the "Sans" branch below.
    it = faces.find(defaultName);
  }
  PangoFontDescription* d = pango_font_description_new();
  if (it != faces.end()) {
    pango_font_description_set_family(d, it->second.family.c_str());
    pango_font_description_set_weight(d, it->second.weight);
    pango_font_description_set_style(d, it->second.style);
  } else {
    pango_font_description_set_family(d, "Sans");
  }
  // An absolute size is in device units rather than points, counted in 1/1024ths: 24 becomes
  // 24576. The floor of 0.1 keeps a zero or negative size positive.
  pango_font_description_set_absolute_size(d, std::max(size, 0.1) * PANGO_SCALE);
  return d;
}

FontRegistry::FontRegistry(const std::filesystem::path& fontsDir, std::string_view defaultFont)
    : impl_(std::make_unique<Impl>()) {
  Impl& m = *impl_;
  m.config = FcConfigCreate();
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  // Errors go to ec instead of throwing, so a missing folder simply leaves the list empty.
  for (auto it = std::filesystem::directory_iterator(fontsDir, ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    auto ext = it->path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char ch) { return std::tolower(ch); });
    if (ext == ".ttf" || ext == ".otf") files.push_back(it->path());
  }
  if (files.empty())
    logLine(kTag, "no fonts in " + fontsDir.string() + "; texts use the default font");
  // Directory order is unspecified. Sorting settles which file wins a shared stem: title.otf comes
  // before title.ttf, so the latter overwrites its entry.
  std::sort(files.begin(), files.end());
  for (const auto& f : files) {
    const auto* file = reinterpret_cast<const FcChar8*>(f.c_str());
    if (!FcConfigAppFontAddFile(m.config, file)) {
      logLine(kTag, "cannot read font " + f.string());
      continue;
    }
    FcFontSet* set = FcConfigGetFonts(m.config, FcSetApplication);
    for (int i = 0; set != nullptr && i < set->nfont; ++i) {
      // The set holds the fonts of earlier files as well, so the pattern is matched by path; the
      // first match supplies the face.
      if (stringOf(set->fonts[i], FC_FILE) != f.string()) continue;
      Impl::Face face;
      face.family = stringOf(set->fonts[i], FC_FAMILY);
      int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
      FcPatternGetInteger(set->fonts[i], FC_WEIGHT, 0, &weight);
      FcPatternGetInteger(set->fonts[i], FC_SLANT, 0, &slant);
      // Fontconfig has its own weight scale, while Pango uses the OpenType one: bold is 200 in the
      // first and 700 in the second.
      face.weight = static_cast<PangoWeight>(FcWeightToOpenType(weight));
      face.style = slant == FC_SLANT_ROMAN ? PANGO_STYLE_NORMAL : PANGO_STYLE_ITALIC;
      m.faces[f.stem().string()] = face;
      break;
    }
  }
  if (auto it = m.faces.find(defaultFont); it != m.faces.end()) {
    m.defaultName = it->first;
  } else if (!m.faces.empty()) {
    m.defaultName = m.faces.begin()->first;
  }
  m.fontMap = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
  // Without faces the map keeps its usual configuration, so that "Sans" can still find an
  // installed font.
  if (m.fontMap != nullptr && !m.faces.empty()) {
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(m.fontMap), m.config);
  }
}

FontRegistry::~FontRegistry() {
  if (impl_->fontMap != nullptr) g_object_unref(impl_->fontMap);
  if (impl_->config != nullptr) FcConfigDestroy(impl_->config);
}

std::vector<std::string> FontRegistry::names() const {
  std::vector<std::string> out;
  for (const auto& [name, face] : impl_->faces) out.push_back(name);
  return out;
}

bool FontRegistry::has(std::string_view name) const {
  return impl_->faces.contains(name);
}

const std::string& FontRegistry::defaultName() const {
  return impl_->defaultName;
}

std::string FontRegistry::describe(std::string_view name, double size) {
  PangoFontDescription* d = impl_->describe(name, size);
  char* s = pango_font_description_to_string(d);
  std::string out = s;
  g_free(s);
  pango_font_description_free(d);
  return out;
}

}  // namespace tarvok::engine
