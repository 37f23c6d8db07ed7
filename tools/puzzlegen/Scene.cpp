/*
 * Draws the shapes and text that the generators build pictures from, on a cairo image whose origin
 * is moved to the middle. Colours arrive as hex strings, pass through hex and become the cairo
 * source just before a shape is filled or stroked. Each helper leaves its colour, and often its
 * line width, set on the shared context, so code calling cairo directly must set its own.
 */
#include "Scene.h"

#include <pango/pangocairo.h>

namespace tarvok::tools::puzzlegen {

// Bytes are read as unsigned so that those above 127 hash alike whether or not plain char is
// signed. The multiplication wraps modulo 2^64.
std::uint64_t hashName(const std::string& s) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// Digits outside 0-9, a-f and A-F count as 0, fewer than six give a default Rgb, and extra ones
// are ignored. For example, "#ff8000" gives 1, about 0.502 and 0.
Rgb hex(const std::string& h) {
  auto nib = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
  };
  const std::string s = (!h.empty() && h[0] == '#') ? h.substr(1) : h;
  if (s.size() < 6) return {};
  auto byte = [&](int i) { return (nib(s[i]) * 16 + nib(s[i + 1])) / 255.0; };
  return {byte(0), byte(2), byte(4)};
}

Scene::Scene(int width, int height, std::uint64_t seed, const Context& context)
    : w(width),
      h(height),
      surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height)),
      cr(cairo_create(surface)),
      rng(seed),
      ctx(context) {
  cairo_translate(cr, width / 2.0, height / 2.0);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  background("#ffffff");
}

Scene::~Scene() {
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

void Scene::color(const std::string& c, double alpha) {
  const Rgb k = hex(c);
  cairo_set_source_rgba(cr, k.r, k.g, k.b, alpha);
}

void Scene::background(const std::string& c) {
  rect(left(), top(), w, h, c);
}

void Scene::rect(double x, double y, double rw, double rh, const std::string& c) {
  color(c);
  cairo_rectangle(cr, x, y, rw, rh);
  cairo_fill(cr);
}

void Scene::roundRect(double x, double y, double rw, double rh, double r, const std::string& c) {
  // Starts afresh so that no line runs in from an earlier point. Each cairo_arc then joins itself
  // to the last by a straight line, which forms the sides; r should not exceed half the shorter
  // side.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + rw - r, y + r, r, -kPi / 2, 0);
  cairo_arc(cr, x + rw - r, y + rh - r, r, 0, kPi / 2);
  cairo_arc(cr, x + r, y + rh - r, r, kPi / 2, kPi);
  cairo_arc(cr, x + r, y + r, r, kPi, 1.5 * kPi);
  cairo_close_path(cr);
  color(c);
  cairo_fill(cr);
}

void Scene::disc(double x, double y, double r, const std::string& c) {
  color(c);
  cairo_new_path(cr);
  cairo_arc(cr, x, y, r, 0, 2 * kPi);
  cairo_fill(cr);
}

void Scene::ring(double x, double y, double r, double width, const std::string& c) {
  color(c);
  cairo_new_path(cr);
  cairo_arc(cr, x, y, r, 0, 2 * kPi);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}

void Scene::line(double x0, double y0, double x1, double y1, double width, const std::string& c) {
  color(c);
  cairo_new_path(cr);
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}

// Leaves the path unpainted so the caller can fill it, as polygon does, or clip to it, as
// gen_street does.
void Scene::polygonPath(const std::vector<Pt>& v) {
  cairo_new_path(cr);
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (i == 0)
      cairo_move_to(cr, v[i].x, v[i].y);
    else
      cairo_line_to(cr, v[i].x, v[i].y);
  }
  cairo_close_path(cr);
}

void Scene::polygon(const std::vector<Pt>& v, const std::string& c) {
  polygonPath(v);
  color(c);
  cairo_fill(cr);
}

void Scene::text(const std::string& s, double x, double y, double size, const std::string& c,
                 bool bold, const std::string& family, double maxWidth) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* fd = pango_font_description_new();
  pango_font_description_set_family(fd, family.c_str());
  pango_font_description_set_weight(fd, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_absolute_size(fd, size * PANGO_SCALE);
  pango_layout_set_font_description(layout, fd);
  pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
  pango_layout_set_text(layout, s.c_str(), -1);
  int lw = 0, lh = 0;
  pango_layout_get_pixel_size(layout, &lw, &lh);
  // Long answers shrink until they fit their card.
  while (maxWidth > 0 && lw > maxWidth && size > 12) {
    // A start of 26 goes down through 24 and 22 to 12 at the lowest, where text may still be too
    // wide. The layout keeps its own copy of the font, so it must be set again before measuring.
    size -= 2;
    pango_font_description_set_absolute_size(fd, size * PANGO_SCALE);
    pango_layout_set_font_description(layout, fd);
    pango_layout_get_pixel_size(layout, &lw, &lh);
  }
  color(c);
  // Uses the final measured size, so shrunken text is still centred on (x, y).
  cairo_move_to(cr, x - lw / 2.0, y - lh / 2.0);
  pango_cairo_show_layout(cr, layout);
  pango_font_description_free(fd);
  g_object_unref(layout);
}

}  // namespace tarvok::tools::puzzlegen
