/*
 * A small drawing kit on top of cairo and Pango: colour arithmetic, path builders, painters,
 * centred text and a set of icons. The builders add a self-contained sub-path and paint nothing,
 * so several can be combined in one fill. The painters take a callback instead of a ready path,
 * because cairo drops the path once it is painted and layered effects need it again. bubble()
 * stacks these painters into a finished button-like shape, and glyph() draws icons from the
 * builders in its own scaled coordinate system.
 */
#include "Draw.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tarvok::tools::art {
namespace {
constexpr double kPi = 3.14159265358979323846;
}

// Expects seven characters in the form #rrggbb; the first is skipped unchecked and the pairs at
// offsets 1, 3 and 5 are read as hexadecimal. For #f5c48f that gives 245, 196 and 143, or about
// 0.96, 0.77 and 0.56.
Rgb hex(const char* t) {
  auto h = [&](int i) { return std::strtol(std::string(t + i, 2).c_str(), nullptr, 16) / 255.0; };
  return {h(1), h(3), h(5)};
}

// Linear blend per channel: t = 0 gives a, t = 1 gives b. t is not clamped, so values outside 0 to
// 1 overshoot the two colours.
Rgb mix(Rgb a, Rgb b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
// Multiplies the channels by 1 - k, so 0.2 keeps 80% of the brightness.
Rgb darker(Rgb c, double k) {
  return mix(c, {0, 0, 0}, k);
}
Rgb lighter(Rgb c, double k) {
  return mix(c, {1, 1, 1}, k);
}

void setColor(cairo_t* cr, Rgb c, double alpha) {
  cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

void roundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  // Limits the radius so that opposite corners cannot overlap. A 22 by 60 box asked for 20 gets
  // 11, which makes it a pill.
  r = std::min({r, w / 2, h / 2});
  // Without a new sub-path the first arc would be joined by a line to whatever shape came before
  // it in the same path.
  cairo_new_sub_path(cr);
  // Four quarter circles, clockwise from the top right. cairo_arc draws a line from the current
  // point to its own start, and that supplies the straight sides.
  cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
  cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
  cairo_arc(cr, x + r, y + r, r, kPi, 1.5 * kPi);
  cairo_close_path(cr);
}

// The radius is in user units, so under an uneven scale this yields an ellipse, which callers use
// for eyes and mouths.
void circle(cairo_t* cr, double cx, double cy, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
  cairo_close_path(cr);
}

void star(cairo_t* cr, double cx, double cy, double ro, double ri, int n, double turn) {
  cairo_new_sub_path(cr);
  for (int i = 0; i < 2 * n; ++i) {
    // The 2n corners are pi / n apart, starting straight up. With n = 5 that is ten corners, 36
    // degrees apart, alternating between ro and ri.
    const double a = -kPi / 2 + turn + i * kPi / n;
    const double r = (i % 2) ? ri : ro;
    cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
  }
  cairo_close_path(cr);
}

void pinPath(cairo_t* cr, double cx, double cy, double r, double tipY) {
  // The sides leave the head along tangents towards the tip.
  const double d = tipY - cy;
  // The limit keeps asin within its domain when the tip is close to the head or inside it; a ratio
  // above 1 would give NaN and spoil the path.
  const double a = std::asin(std::min(0.999, r / d));
  cairo_new_sub_path(cr);
  cairo_move_to(cr, cx, tipY);
  // Goes from the left of the tip over the top of the head to its right. The arc joins itself to
  // the tip at the start, and closing the path draws the other side.
  cairo_arc(cr, cx, cy, r, kPi / 2 + a, kPi / 2 - a + 2 * kPi);
  cairo_close_path(cr);
}

// Imitates a blur with four stacked passes, from widest to narrowest. They overlap more towards
// the shape, so the shadow darkens inwards and fades at its rim.
void softShadow(cairo_t* cr, const PathFn& path, double spread, double dy, double alpha) {
  cairo_save(cr);
  // The callback builds its path under this shift, so it needs no knowledge of the shadow's
  // offset.
  cairo_translate(cr, 0, dy);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  const int steps = 4;
  for (int i = steps; i >= 1; --i) {
    cairo_new_path(cr);
    path(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, alpha / steps);
    // Half of a stroke lies outside the edge. A spread of 5 gives widths 10, 7.5, 5 and 2.5,
    // reaching 5, 3.75, 2.5 and 1.25 units out.
    cairo_set_line_width(cr, spread * 2.0 * i / steps);
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
  }
  cairo_restore(cr);
  cairo_new_path(cr);
}

// Paints a vertical gradient; above y0 and below y1 the end colours simply continue. It discards
// whatever path the caller had begun, and leaves the gradient as the current source.
void fillShape(cairo_t* cr, const PathFn& path, Rgb top, Rgb bottom, double y0, double y1) {
  cairo_new_path(cr);
  path(cr);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y1);
  cairo_pattern_add_color_stop_rgb(g, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(g, 1, bottom.r, bottom.g, bottom.b);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
}

// Works without a save, so colour, width and join stay set afterwards. Call it after the fill,
// since the inner half of the line lies on top of the shape.
void outline(cairo_t* cr, const PathFn& path, Rgb c, double width, double alpha) {
  cairo_new_path(cr);
  path(cr);
  setColor(cr, c, alpha);
  cairo_set_line_width(cr, width);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
}

void gloss(cairo_t* cr, const PathFn& path, double y0, double y1, double alpha) {
  cairo_save(cr);
  cairo_new_path(cr);
  path(cr);
  // Clipping uses up the path and stays in force until the restore, which is why this function
  // needs its own save.
  cairo_clip(cr);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y1);
  cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, alpha);
  cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0);
  cairo_set_source(cr, g);
  // Wide enough to span the shape whatever its x range, but limited to y0 to y1. Above y0 the
  // gradient would continue at full alpha instead of fading.
  cairo_rectangle(cr, -1e4, y0, 2e4, y1 - y0);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  cairo_restore(cr);
}

// The layers go from back to front: shadow, body, shine on the upper half, outline. The shadow
// grows with the outline width: ow = 5 gives a spread of 8 and a drop of 6. The outline comes last
// so that it covers the edge of the shine.
void bubble(cairo_t* cr, const PathFn& path, Rgb base, double y0, double y1, double ow) {
  softShadow(cr, path, ow * 1.6, ow * 1.2);
  fillShape(cr, path, lighter(base, 0.12), darker(base, 0.12), y0, y1);
  gloss(cr, path, y0, y0 + (y1 - y0) * 0.5, 0.30);
  outline(cr, path, darker(base, 0.35), ow);
}

// Centres the visible ink on (cx, cy), not the line box, so text without descenders does not
// appear to sit too high.
void text(cairo_t* cr, const std::string& utf8, const std::string& font, double cx, double cy,
          Rgb fill, double stroke, Rgb strokeColor) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* desc = pango_font_description_from_string(font.c_str());
  pango_layout_set_font_description(layout, desc);
  // The layout keeps a copy of the description, so it can be freed right away.
  pango_font_description_free(desc);
  pango_layout_set_text(layout, utf8.c_str(), -1);
  pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
  PangoRectangle ink, logical;
  pango_layout_get_pixel_extents(layout, &ink, &logical);
  cairo_save(cr);
  // The ink box is measured from the layout's origin, so its offset is subtracted too. With ink.x
  // = 2, width 40 and cx = 100 the origin is 78 and the ink covers 80 to 120.
  cairo_move_to(cr, cx - ink.x - ink.width / 2.0, cy - ink.y - ink.height / 2.0);
  if (stroke > 0) {
    // The stroke goes under the fill, which then hides its inner half. The visible rim is thus
    // about half of stroke.
    pango_cairo_layout_path(cr, layout);
    setColor(cr, strokeColor);
    cairo_set_line_width(cr, stroke);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    // Stroking cleared the path and with it the current point, so the position has to be set again
    // for the fill.
    cairo_move_to(cr, cx - ink.x - ink.width / 2.0, cy - ink.y - ink.height / 2.0);
  }
  setColor(cr, fill);
  pango_cairo_show_layout(cr, layout);
  cairo_restore(cr);
  g_object_unref(layout);
}

// Measures as text() does, but draws nothing. The returned x and y are offsets from the layout's
// origin and are often not zero, so a caller placing text has to subtract them.
InkBox textInk(cairo_t* cr, const std::string& utf8, const std::string& font) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* desc = pango_font_description_from_string(font.c_str());
  pango_layout_set_font_description(layout, desc);
  pango_font_description_free(desc);
  pango_layout_set_text(layout, utf8.c_str(), -1);
  PangoRectangle ink, logical;
  pango_layout_get_pixel_extents(layout, &ink, &logical);
  g_object_unref(layout);
  return {double(ink.x), double(ink.y), double(ink.width), double(ink.height)};
}

// Draws one icon of size s centred on (cx, cy). Pen widths are in icon units and scale along: the
// default 11 becomes 5.5 at s = 50. Cases may change colour, width or fill rule freely, because
// the final restore undoes it, but they must use up their path before starting an unrelated piece.
void glyph(cairo_t* cr, Glyph g, double cx, double cy, double s, Rgb color) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, s / 100.0, s / 100.0);  // glyphs are drawn in a 100-unit box centred on 0
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_width(cr, 11);
  setColor(cr, color);
  auto strokeIt = [&] { cairo_stroke(cr); };
  auto fillIt = [&] { cairo_fill(cr); };
  switch (g) {
    case Glyph::Play:
      cairo_move_to(cr, -26, -38);
      cairo_line_to(cr, 40, 0);
      cairo_line_to(cr, -26, 38);
      cairo_close_path(cr);
      // Stroking the triangle as well as filling it rounds the corners and adds 7 units all round.
      cairo_set_line_width(cr, 14);
      cairo_stroke_preserve(cr);
      fillIt();
      break;
    case Glyph::Video:
      roundRect(cr, -44, -28, 62, 56, 12);
      fillIt();
      cairo_move_to(cr, 22, -6);
      cairo_line_to(cr, 46, -24);
      cairo_line_to(cr, 46, 24);
      cairo_line_to(cr, 22, 6);
      cairo_close_path(cr);
      fillIt();
      break;
    case Glyph::Star:
      // Shifted down by 4 because a five-pointed star reaches less far below its centre than
      // above: this one spans about -44 to 43.
      star(cr, 0, 4, 48, 21, 5);
      cairo_set_line_width(cr, 8);
      cairo_stroke_preserve(cr);
      fillIt();
      break;
    case Glyph::Share:
      circle(cr, -26, 0, 13);
      circle(cr, 26, -28, 13);
      circle(cr, 26, 28, 13);
      fillIt();
      cairo_move_to(cr, -26, 0);
      cairo_line_to(cr, 26, -28);
      cairo_move_to(cr, -26, 0);
      cairo_line_to(cr, 26, 28);
      strokeIt();
      break;
    case Glyph::Follow:  // a person with a plus
      circle(cr, -10, -20, 18);
      fillIt();
      cairo_move_to(cr, -44, 40);
      cairo_curve_to(cr, -44, 6, 24, 6, 24, 40);
      cairo_close_path(cr);
      fillIt();
      cairo_move_to(cr, 34, -24);
      cairo_line_to(cr, 34, 6);
      cairo_move_to(cr, 19, -9);
      cairo_line_to(cr, 49, -9);
      strokeIt();
      break;
    case Glyph::Download:
      cairo_move_to(cr, 0, -42);
      cairo_line_to(cr, 0, 14);
      cairo_move_to(cr, -24, -8);
      cairo_line_to(cr, 0, 16);
      cairo_line_to(cr, 24, -8);
      cairo_move_to(cr, -40, 24);
      cairo_line_to(cr, -40, 40);
      cairo_line_to(cr, 40, 40);
      cairo_line_to(cr, 40, 24);
      strokeIt();
      break;
    case Glyph::Cart:
      cairo_move_to(cr, -46, -34);
      cairo_line_to(cr, -32, -34);
      cairo_line_to(cr, -20, 16);
      cairo_line_to(cr, 32, 16);
      cairo_line_to(cr, 42, -18);
      cairo_line_to(cr, -26, -18);
      strokeIt();
      circle(cr, -14, 34, 8);
      circle(cr, 26, 34, 8);
      fillIt();
      break;
    case Glyph::Gear: {
      cairo_new_sub_path(cr);
      for (int i = 0; i < 16; ++i) {
        // Sixteen arcs of pi / 8 alternate between radius 44 and 30, making eight teeth. cairo_arc
        // links neighbours with a line, and those lines form the flanks.
        const double a0 = i * kPi / 8;
        const double r = (i % 2) ? 30 : 44;
        cairo_arc(cr, 0, 0, r, a0 - kPi / 16, a0 + kPi / 16);
      }
      cairo_close_path(cr);
      circle(cr, 0, 0, 14);
      // Outline and hub circle run in the same direction, so the default winding rule would fill
      // the hole; even-odd leaves it open.
      cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
      fillIt();
      break;
    }
    case Glyph::Trophy:
      cairo_move_to(cr, -28, -40);
      cairo_line_to(cr, 28, -40);
      cairo_curve_to(cr, 28, 0, 14, 10, 0, 12);
      cairo_curve_to(cr, -14, 10, -28, 0, -28, -40);
      fillIt();
      cairo_set_line_width(cr, 8);
      cairo_arc(cr, -28, -22, 14, 0.5 * kPi, 1.5 * kPi);
      strokeIt();
      // The mirrored handle has to run the other way, from bottom to top through angle 0, in order
      // to bulge to the right.
      cairo_arc_negative(cr, 28, -22, 14, 0.5 * kPi, -0.5 * kPi);
      strokeIt();
      cairo_rectangle(cr, -6, 10, 12, 20);
      roundRect(cr, -26, 28, 52, 14, 4);
      fillIt();
      break;
    case Glyph::Podium:
      // The three blocks differ in height but all end at y = 42, so they stand on one floor.
      roundRect(cr, -14, -30, 28, 72, 4);
      roundRect(cr, -46, -4, 28, 46, 4);
      roundRect(cr, 18, 10, 28, 32, 4);
      fillIt();
      star(cr, 0, -44, 10, 4.5, 5);
      fillIt();
      break;
    case Glyph::Home:
      cairo_move_to(cr, -44, -2);
      cairo_line_to(cr, 0, -42);
      cairo_line_to(cr, 44, -2);
      strokeIt();
      cairo_move_to(cr, -30, -8);
      cairo_line_to(cr, -30, 40);
      // The outline steps in here to leave the doorway, 16 wide and 24 high, out of the fill.
      cairo_line_to(cr, -8, 40);
      cairo_line_to(cr, -8, 16);
      cairo_line_to(cr, 8, 16);
      cairo_line_to(cr, 8, 40);
      cairo_line_to(cr, 30, 40);
      cairo_line_to(cr, 30, -8);
      cairo_line_to(cr, 0, -32);
      cairo_close_path(cr);
      fillIt();
      break;
    case Glyph::Close:
    case Glyph::Cross:
      cairo_set_line_width(cr, 15);
      cairo_move_to(cr, -28, -28);
      cairo_line_to(cr, 28, 28);
      cairo_move_to(cr, 28, -28);
      cairo_line_to(cr, -28, 28);
      strokeIt();
      break;
    case Glyph::Plus:
      cairo_set_line_width(cr, 18);
      cairo_move_to(cr, 0, -36);
      cairo_line_to(cr, 0, 36);
      cairo_move_to(cr, -36, 0);
      cairo_line_to(cr, 36, 0);
      strokeIt();
      break;
    case Glyph::Check:
      cairo_set_line_width(cr, 16);
      cairo_move_to(cr, -34, 2);
      cairo_line_to(cr, -10, 26);
      cairo_line_to(cr, 36, -26);
      strokeIt();
      break;
    case Glyph::ArrowLeft:
      cairo_set_line_width(cr, 14);
      cairo_move_to(cr, 36, 0);
      cairo_line_to(cr, -30, 0);
      cairo_move_to(cr, -4, -28);
      cairo_line_to(cr, -32, 0);
      cairo_line_to(cr, -4, 28);
      strokeIt();
      break;
    case Glyph::ArrowUp:
      cairo_move_to(cr, 0, -44);
      cairo_line_to(cr, 40, 0);
      cairo_line_to(cr, 16, 0);
      cairo_line_to(cr, 16, 42);
      cairo_line_to(cr, -16, 42);
      cairo_line_to(cr, -16, 0);
      cairo_line_to(cr, -40, 0);
      cairo_close_path(cr);
      cairo_set_line_width(cr, 8);
      cairo_stroke_preserve(cr);
      fillIt();
      break;
    case Glyph::Ticket:
      cairo_move_to(cr, -46, -26);
      cairo_line_to(cr, 46, -26);
      cairo_line_to(cr, 46, -10);
      // The negative direction bends the arc into the ticket and cuts a notch; the arc on the left
      // side does the same.
      cairo_arc_negative(cr, 46, 0, 10, -kPi / 2, kPi / 2);
      cairo_line_to(cr, 46, 26);
      cairo_line_to(cr, -46, 26);
      cairo_line_to(cr, -46, 10);
      cairo_arc_negative(cr, -46, 0, 10, kPi / 2, -kPi / 2);
      cairo_close_path(cr);
      fillIt();
      cairo_set_source_rgba(cr, 0, 0, 0, 0.25);
      cairo_set_line_width(cr, 4);
      // The marks share a single stroke. Their round caps overlap slightly, and separate
      // translucent strokes would darken those spots twice.
      for (int i = -2; i <= 2; ++i) {
        cairo_move_to(cr, 16, i * 9 - 3);
        cairo_line_to(cr, 16, i * 9 + 3);
      }
      strokeIt();
      break;
    case Glyph::Gift:
      roundRect(cr, -38, -10, 76, 50, 6);
      roundRect(cr, -44, -26, 88, 20, 5);
      fillIt();
      cairo_set_source_rgba(cr, 0, 0, 0, 0.22);
      cairo_rectangle(cr, -7, -26, 14, 66);
      fillIt();
      // The ribbon was painted in translucent black, so the icon's own colour has to be set again
      // for the bow.
      setColor(cr, color);
      cairo_set_line_width(cr, 8);
      cairo_move_to(cr, 0, -26);
      cairo_curve_to(cr, -30, -54, -40, -30, 0, -26);
      cairo_move_to(cr, 0, -26);
      cairo_curve_to(cr, 30, -54, 40, -30, 0, -26);
      strokeIt();
      break;
    case Glyph::Grid:
      // i % 2 picks the column and i / 2 the row. Tiles cover -40 to -4 and 4 to 40, leaving a gap
      // of 8.
      for (int i = 0; i < 4; ++i) roundRect(cr, (i % 2) ? 4 : -40, (i / 2) ? 4 : -40, 36, 36, 9);
      fillIt();
      break;
    case Glyph::Question:
      cairo_set_line_width(cr, 15);
      cairo_arc(cr, 0, -16, 22, -kPi, 0.25 * kPi);
      cairo_curve_to(cr, 8, 2, 0, 4, 0, 18);
      strokeIt();
      circle(cr, 0, 38, 9);
      fillIt();
      break;
    case Glyph::Restore:
      // Covers 324 degrees and leaves a gap at the upper left, where the arrowhead goes.
      cairo_arc(cr, 0, 0, 34, -0.6 * kPi, 1.2 * kPi);
      strokeIt();
      cairo_move_to(cr, -38, -46);
      cairo_line_to(cr, -8, -36);
      cairo_line_to(cr, -34, -14);
      cairo_close_path(cr);
      fillIt();
      cairo_move_to(cr, 0, -16);
      cairo_line_to(cr, 0, 0);
      cairo_line_to(cr, 14, 10);
      strokeIt();
      break;
    case Glyph::Compass:
      cairo_set_line_width(cr, 8);
      circle(cr, 0, 0, 42);
      strokeIt();
      cairo_move_to(cr, 0, -34);
      cairo_line_to(cr, 11, 0);
      cairo_line_to(cr, -11, 0);
      cairo_close_path(cr);
      fillIt();
      cairo_move_to(cr, 0, 34);
      cairo_line_to(cr, 11, 0);
      cairo_line_to(cr, -11, 0);
      cairo_close_path(cr);
      // The second half of the needle is fainter, so the two directions can be told apart in one
      // colour.
      cairo_set_source_rgba(cr, color.r, color.g, color.b, 0.45);
      fillIt();
      break;
    case Glyph::Radar:
      cairo_set_line_width(cr, 7);
      for (double r : {14.0, 28.0, 42.0}) {
        circle(cr, 0, 0, r);
        strokeIt();
      }
      cairo_move_to(cr, 0, 0);
      // The swept wedge lies at the upper right, and the dot at (16, -22) falls inside it. Full
      // colour is restored first so that the dot stands out.
      cairo_arc(cr, 0, 0, 42, -0.5 * kPi, -0.18 * kPi);
      cairo_close_path(cr);
      cairo_set_source_rgba(cr, color.r, color.g, color.b, 0.55);
      fillIt();
      setColor(cr, color);
      circle(cr, 16, -22, 6);
      fillIt();
      break;
    case Glyph::OneOfThree:
      for (int i = 0; i < 3; ++i) {
        // Saved for each pin, because the fainter colour of the first would otherwise carry over
        // to the middle one, which is meant to stand out.
        cairo_save(cr);
        const double x = (i - 1) * 32.0;
        const double y = i == 1 ? -8.0 : 8.0;
        if (i != 1) cairo_set_source_rgba(cr, color.r, color.g, color.b, 0.55);
        pinPath(cr, x, y - 14, 14, y + 28);
        fillIt();
        cairo_restore(cr);
      }
      break;
    case Glyph::Pin:
      pinPath(cr, 0, -14, 30, 46);
      fillIt();
      cairo_set_source_rgba(cr, 0, 0, 0, 0.25);
      circle(cr, 0, -14, 11);
      fillIt();
      break;
    case Glyph::ZoomOut:
      cairo_set_line_width(cr, 10);
      circle(cr, -8, -8, 30);
      strokeIt();
      cairo_set_line_width(cr, 15);
      cairo_move_to(cr, 16, 16);
      cairo_line_to(cr, 40, 40);
      cairo_move_to(cr, -22, -8);
      cairo_line_to(cr, 6, -8);
      strokeIt();
      break;
    case Glyph::Sound:
      cairo_move_to(cr, -44, -14);
      cairo_line_to(cr, -24, -14);
      cairo_line_to(cr, 2, -38);
      cairo_line_to(cr, 2, 38);
      cairo_line_to(cr, -24, 14);
      cairo_line_to(cr, -44, 14);
      cairo_close_path(cr);
      fillIt();
      cairo_set_line_width(cr, 8);
      cairo_arc(cr, 6, 0, 20, -0.3 * kPi, 0.3 * kPi);
      // Stroked before the next arc begins; in a shared path a line would connect the two waves.
      strokeIt();
      cairo_arc(cr, 6, 0, 36, -0.3 * kPi, 0.3 * kPi);
      strokeIt();
      break;
    case Glyph::Heart:
      cairo_move_to(cr, 0, 40);
      cairo_curve_to(cr, -60, 0, -34, -50, 0, -20);
      cairo_curve_to(cr, 34, -50, 60, 0, 0, 40);
      fillIt();
      break;
    case Glyph::Camera:  // a plain box camera: body, top plate, lens
      roundRect(cr, -46, -24, 92, 64, 10);
      roundRect(cr, -18, -38, 36, 20, 6);
      fillIt();
      cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
      circle(cr, 0, 8, 22);
      fillIt();
      setColor(cr, color);
      circle(cr, 0, 8, 13);
      fillIt();
      break;
    case Glyph::Chat:  // a round speech bubble with three dots
      cairo_new_sub_path(cr);
      // The arc leaves a gap at the bottom. The line to (-20, 46) and the close turn that gap into
      // the bubble's tail.
      cairo_arc(cr, 0, -6, 42, 0.62 * kPi, 0.38 * kPi + 2 * kPi);
      cairo_line_to(cr, -20, 46);
      cairo_close_path(cr);
      fillIt();
      cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
      for (int i = -1; i <= 1; ++i) circle(cr, i * 20, -6, 7);
      fillIt();
      break;
    case Glyph::Wheel:
      cairo_set_line_width(cr, 9);
      circle(cr, 0, 0, 40);
      strokeIt();
      for (int i = 0; i < 8; ++i) {
        const double a = i * kPi / 4;
        cairo_move_to(cr, 0, 0);
        cairo_line_to(cr, 40 * std::cos(a), 40 * std::sin(a));
      }
      // Width is read when stroking, not while the path is built, so the spokes come out thinner
      // than the rim.
      cairo_set_line_width(cr, 6);
      strokeIt();
      circle(cr, 0, 0, 11);
      fillIt();
      cairo_move_to(cr, -10, -50);
      cairo_line_to(cr, 10, -50);
      cairo_line_to(cr, 0, -34);
      cairo_close_path(cr);
      fillIt();
      break;
    case Glyph::NoAds:  // a video frame struck through
      roundRect(cr, -40, -26, 56, 52, 10);
      fillIt();
      cairo_move_to(cr, 20, -6);
      cairo_line_to(cr, 42, -22);
      cairo_line_to(cr, 42, 22);
      cairo_line_to(cr, 20, 6);
      cairo_close_path(cr);
      fillIt();
      cairo_set_line_width(cr, 12);
      cairo_move_to(cr, -42, -42);
      cairo_line_to(cr, 42, 42);
      // A wider dark line goes under the coloured one, leaving 2 units on each side, so the strike
      // stays visible where it crosses the same-coloured frame.
      cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
      cairo_stroke(cr);
      cairo_set_line_width(cr, 8);
      setColor(cr, color);
      cairo_move_to(cr, -42, -42);
      cairo_line_to(cr, 42, 42);
      strokeIt();
      break;
    case Glyph::Hash:
      cairo_set_line_width(cr, 12);
      cairo_move_to(cr, -12, -42);
      cairo_line_to(cr, -20, 42);
      cairo_move_to(cr, 18, -42);
      cairo_line_to(cr, 10, 42);
      cairo_move_to(cr, -38, -14);
      cairo_line_to(cr, 40, -14);
      cairo_move_to(cr, -42, 16);
      cairo_line_to(cr, 36, 16);
      strokeIt();
      break;
    case Glyph::Letter:
      roundRect(cr, -44, -30, 88, 60, 8);
      fillIt();
      cairo_set_source_rgba(cr, 0, 0, 0, 0.28);
      cairo_set_line_width(cr, 7);
      cairo_move_to(cr, -40, -26);
      cairo_line_to(cr, 0, 6);
      cairo_line_to(cr, 40, -26);
      strokeIt();
      break;
    case Glyph::Hourglass:
      cairo_move_to(cr, -30, -44);
      cairo_line_to(cr, 30, -44);
      cairo_line_to(cr, 4, 0);
      cairo_line_to(cr, 30, 44);
      cairo_line_to(cr, -30, 44);
      cairo_line_to(cr, -4, 0);
      cairo_close_path(cr);
      cairo_set_line_width(cr, 8);
      strokeIt();
      // The sand is two triangles in one path, filled after the glass outline has been stroked.
      cairo_move_to(cr, -18, -30);
      cairo_line_to(cr, 18, -30);
      cairo_line_to(cr, 0, -6);
      cairo_close_path(cr);
      cairo_move_to(cr, 0, 18);
      cairo_line_to(cr, 22, 40);
      cairo_line_to(cr, -22, 40);
      cairo_close_path(cr);
      fillIt();
      break;
  }
  cairo_restore(cr);
}

}  // namespace tarvok::tools::art
