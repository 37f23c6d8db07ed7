/*
 * Builds the table that maps a picture's output path to the function that draws it, together with
 * those drawing functions. A drawing function receives a Canvas, works out positions from its
 * width and height or from fixed pixel values, and paints through cairo in back to front order, so
 * what comes later covers what came before. Small builders such as pill, discButton, dialogFrame,
 * cardBack and sheet make the common shapes, and the larger pictures put them together.
 * pictureTable draws nothing itself: it stores functions that run later, so the lambdas it keeps
 * hold copies of what they need. The cairo context is the state that steps share, so clips, shifts
 * and scales are wrapped in save and restore. Scattered detail comes from generators with fixed
 * seeds.
 */
#include "Pictures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "Avatar.h"
#include "common/QuestionFade.h"

namespace tarvok::tools::art {
namespace {

constexpr double kPi = 3.14159265358979323846;
const char* const kTitleFont = "Noto Kufi Arabic Bold";
// Computed by a call to hex() while the program's static data is being set up, so drawing
// functions can rely on it once main has begun, but another static initialiser in a different
// source could not.
const Rgb kOutline = hex("#0d3a41");

// The order matters in two ways: wheel slots and confetti take colours by index modulo the size,
// and the milestone cards index it directly with 0 to 5, so it must keep at least six entries.
const std::array<Rgb, 6> kCycle = {pal::kBlue,   pal::kCyan,  pal::kHeat3,
                                   pal::kOrange, pal::kHeat1, pal::kPink};

// The size is cut to a whole number, so 25.6 gives "25px". The "px" ending makes Pango read it as
// pixels rather than points, which keeps text the same size whatever resolution the surface
// reports.
std::string font(double size) {
  return std::string(kTitleFont) + " " + std::to_string(static_cast<int>(size)) + "px";
}

// ---------------------------------------------------------------- shared shapes

// A pill or rounded bar filling the canvas with room for its shadow.
void pill(const Canvas& c, Rgb base, double radius = -1) {
  // With c.h = 100 the margin is 6: the body starts at 3.6 and is 86.8 high, so it ends at 90.4
  // and leaves 9.6 below for the shadow. The floor of 3 keeps some room on very low bars.
  const double m = std::max(3.0, c.h * 0.06);
  // A negative radius asks for full round ends, half of the height inside the margins: 44 for c.h
  // = 100. A caller that wants flatter corners passes its own value, as buyRow does with 30.
  const double r = radius < 0 ? (c.h - 2 * m) / 2 : radius;
  // cairo_fill and cairo_stroke clear the current path, so a shape is kept as a function that can
  // lay it down again for another layer. The same pattern is used throughout these pictures.
  auto path = [&](cairo_t* cr) { roundRect(cr, m, m * 0.6, c.w - 2 * m, c.h - 2.2 * m, r); };
  // The two heights are the top and bottom of the path above, so they must change with it or the
  // gradient no longer spans the body.
  bubble(c.cr, path, base, m * 0.6, c.h - 1.6 * m, std::max(2.0, c.h * 0.035));
}

// A round button: disc in `base` with a white rim and a glyph.
void discButton(const Canvas& c, Rgb base, Glyph g, double glyphScale = 0.5,
                Rgb glyphColor = pal::kWhite) {
  // The disc sits 2 % of the height above the middle to leave more room for the shadow. On a 100
  // by 100 canvas the centre is (50, 48) and the radius 43, so the disc runs from y = 5 to y = 91.
  const double cx = c.w / 2, cy = c.h / 2 - c.h * 0.02;
  const double r = std::min(c.w, c.h) / 2 * 0.86;
  auto path = [&](cairo_t* cr) { circle(cr, cx, cy, r); };
  softShadow(c.cr, path, r * 0.06, r * 0.06);
  setColor(c.cr, pal::kWhite);
  circle(c.cr, cx, cy, r);
  cairo_fill(c.cr);
  // The coloured disc has 86 % of the white one's radius, and the part left uncovered is the rim:
  // about 6 pixels for a radius of 43.
  auto inner = [&](cairo_t* cr) { circle(cr, cx, cy, r * 0.86); };
  fillShape(c.cr, inner, lighter(base, 0.15), darker(base, 0.15), cy - r, cy + r);
  gloss(c.cr, inner, cy - r, cy, 0.3);
  // glyphScale is a share of the white disc's diameter, not of the canvas: 0.5 with a radius of 43
  // gives a glyph 43 pixels across.
  glyph(c.cr, g, cx, cy, r * 2 * glyphScale, glyphColor);
}

// The white gauge pin: head circle on top, tip at the bottom edge; the head's
// top sits at a tenth of the height so the gauge's fill range covers it.
void gaugePinPath(cairo_t* cr, double w, double h) {
  // The smaller limit wins, so the head fits both narrow and low canvases. For 100 by 150 the
  // limits are 44 and 49.5, so r is 44, the head spans y = 15 to 103 and the tip is at 149.
  // gaugeBorder repeats this formula to place the hole, so change both together.
  const double r = std::min(w * 0.44, h * 0.33);
  pinPath(cr, w / 2, h * 0.1 + r, r, h - 1);
}

void gaugeFill(const Canvas& c) {
  auto path = [&](cairo_t* cr) { gaugePinPath(cr, c.w, c.h); };
  // White with a little shading, so the game's tint gives a rounded look.
  fillShape(c.cr, path, pal::kWhite, hex("#dcdcdc"), 0, c.h);
  // The highlight circle is clipped to the pin, so none of it can spill over the silhouette that
  // the border picture traces. The restore afterwards lifts the clip again.
  cairo_save(c.cr);
  path(c.cr);
  cairo_clip(c.cr);
  setColor(c.cr, pal::kWhite, 0.5);
  circle(c.cr, c.w * 0.38, c.h * 0.3, c.w * 0.14);
  cairo_fill(c.cr);
  cairo_restore(c.cr);
}

// Draws the rim that lies over gaugeFill. Both trace gaugePinPath, so the edges coincide when the
// two pictures have the same size.
void gaugeBorder(const Canvas& c, double weight) {
  auto path = [&](cairo_t* cr) { gaugePinPath(cr, c.w, c.h); };
  cairo_save(c.cr);
  path(c.cr);
  cairo_clip(c.cr);
  // A stroke is centred on its path and the clip removes the outer half, so twice the weight is
  // asked for: a weight of 7 strokes 14 and leaves 7 inside the silhouette. Without the clip the
  // border would grow past the fill.
  outline(c.cr, path, kOutline, weight * 2);
  cairo_restore(c.cr);
  // the hole in the head, as on a real map pin
  const double r = std::min(c.w * 0.44, c.h * 0.33);
  // Must give the same head centre as gaugePinPath, or the hole drifts off the middle of the head.
  const double cy = c.h * 0.1 + r;
  circle(c.cr, c.w / 2, cy, r * 0.34);
  setColor(c.cr, pal::kWhite);
  // The path is kept after the fill so that the stroke below can ring the same circle.
  cairo_fill_preserve(c.cr);
  setColor(c.cr, kOutline);
  cairo_set_line_width(c.cr, weight * 0.7);
  cairo_stroke(c.cr);
}

// Mask for the gauge: twice the fill's height; white from a quarter of its
// height down, so the fill shows below the mask's centre minus half a fill
// height. Black border because nothing outside the mask picture shows anyway,
// and the engine samples the edge.
void gaugeMask(const Canvas& c) {
  setColor(c.cr, {0, 0, 0});
  cairo_paint(c.cr);
  const double edge = c.h * 0.25;
  // A ramp 3 pixels high softens the edge. For a mask 400 high the edge is at 100, which is the
  // centre at 200 minus half of a 200 high fill, and the ramp runs from 98.5 to 101.5.
  cairo_pattern_t* g = cairo_pattern_create_linear(0, edge - 1.5, 0, edge + 1.5);
  cairo_pattern_add_color_stop_rgb(g, 0, 0, 0, 0);
  cairo_pattern_add_color_stop_rgb(g, 1, 1, 1, 1);
  cairo_set_source(c.cr, g);
  // The rectangle keeps 4 black pixels at the left, right and bottom. Its height works out so that
  // it ends at c.h - 4 wherever the edge lies.
  cairo_rectangle(c.cr, 4, edge - 1.5, c.w - 8, c.h - 4 - (edge - 1.5));
  cairo_fill(c.cr);
  // cairo_set_source took its own reference to the pattern, so ours must be given up here or the
  // pattern leaks. The other gradients below follow the same rule.
  cairo_pattern_destroy(g);
}

// Soft-edged mask: white rounded rectangle fading to black over `feather`.
void softMask(const Canvas& c, double inset, double feather, double radius) {
  setColor(c.cr, {0, 0, 0});
  cairo_paint(c.cr);
  // The fade is made by stacking 24 thin white rectangles, each a little further in than the last.
  // A pixel gets lighter the more of them cover it, so the edge steps up from black without a
  // gradient that follows rounded corners.
  const int steps = 24;
  for (int i = 0; i < steps; ++i) {
    const double t = (i + 1.0) / steps;
    const double in = inset + feather * t;
    // The radius shrinks by as much as the rectangle moves in, which keeps the corners concentric;
    // it stops at 2 when the feather is larger than the radius.
    roundRect(c.cr, in, in, c.w - 2 * in, c.h - 2 * in, std::max(2.0, radius - feather * t));
    // One layer has an opacity of about 0.067. They build up as 1 - 0.933^n, so the 23 layers
    // outside the core reach about 80 % white.
    cairo_set_source_rgba(c.cr, 1, 1, 1, 1.0 / steps * 1.6);
    cairo_fill(c.cr);
  }
  // The layers never add up to full white, so the core, from inset + feather inwards, is painted
  // solid.
  roundRect(c.cr, inset + feather, inset + feather, c.w - 2 * (inset + feather),
            c.h - 2 * (inset + feather), std::max(2.0, radius - feather));
  setColor(c.cr, pal::kWhite);
  cairo_fill(c.cr);
}

// The question picture's fade, pixel by pixel (see QuestionFade.h), grey as the masks are.
void questionFade(const Canvas& c) {
  // This picture sets pixels directly instead of drawing shapes, so the target must be an image
  // surface with 32-bit pixels. Size and stride are read from the surface itself, not from the
  // Canvas.
  cairo_surface_t* target = cairo_get_target(c.cr);
  // Cairo needs a flush before its pixels are touched from outside, so that pending drawing is
  // finished first.
  cairo_surface_flush(target);
  unsigned char* data = cairo_image_surface_get_data(target);
  const int stride = cairo_image_surface_get_stride(target);
  const int w = cairo_image_surface_get_width(target), h = cairo_image_surface_get_height(target);
  for (int y = 0; y < h; ++y) {
    // The stride is in bytes and may be more than w * 4, so the row is found on the byte pointer
    // before it is cast to pixels.
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < w; ++x) {
      const double v =
          fade::showing((x + 0.5) * fade::kMaskPixels / w, (y + 0.5) * fade::kMaskPixels / h);
      // The value has to lie between 0 and 1: anything above would carry past eight bits and spill
      // into the next colour channel. The half added to x and y above samples pixel centres,
      // rescaled from this picture's size to the fade's own grid of kMaskPixels.
      const auto g = static_cast<uint32_t>(std::lround(v * 255));
      // Full alpha with equal red, green and blue gives an opaque grey. With full alpha, cairo's
      // premultiplied colours equal the plain ones, so no further scaling is needed.
      row[x] = 0xff000000u | (g << 16) | (g << 8) | g;
    }
  }
  // Tells cairo that the pixels changed behind its back, so later reads do not use stale cached
  // data.
  cairo_surface_mark_dirty(target);
}

// ---------------------------------------------------------------- dialogs

struct DialogStyle {
  // body fills the inner panel, rim colours the frame around it, and band is the tint that fades
  // out below the top edge.
  Rgb body, rim, band;
};

// One dialog frame of total height `total`, drawn so that slices cut from it at
// the same width join without a seam: the middle part has straight sides.
void dialogFrame(cairo_t* cr, double w, double total, const DialogStyle& st, double topPad) {
  const double m = 10, r = 44;
  auto outer = [&](cairo_t* c) {
    // The frame runs from topPad + 4 to total - 16, which leaves room at the bottom for the
    // shadow. Corners take up the first 48 pixels below topPad and the last 60 of the total, and
    // between them the sides are straight.
    roundRect(c, m, topPad + 4, w - 2 * m, total - topPad - 4 - 16, r);
  };
  auto inner = [&](cairo_t* c) {
    // Inset by 9 on all four sides: the bottom is at total - 25 against total - 16 for the outer
    // shape. The radius is smaller by the same 9, so the rim keeps its width around the corners.
    roundRect(c, m + 9, topPad + 13, w - 2 * m - 18, total - topPad - 22 - 16, r - 9);
  };
  softShadow(cr, outer, 6, 6, 0.3);
  fillShape(cr, outer, lighter(st.rim, 0.2), st.rim, topPad, total);
  // Both colours are the same, so the body is flat and the 0 to 1 range has no effect. A flat body
  // is what lets a stretched middle slice match its neighbours.
  fillShape(cr, inner, st.body, st.body, 0, 1);
  // a lighter band under the top edge for the title
  cairo_save(cr);
  inner(cr);
  cairo_clip(cr);
  // The tint is gone 80 pixels below topPad, inside a 90 high top slice, so it does not reach the
  // edge where the middle slice joins.
  cairo_pattern_t* g = cairo_pattern_create_linear(0, topPad + 13, 0, topPad + 80);
  cairo_pattern_add_color_stop_rgba(g, 0, st.band.r, st.band.g, st.band.b, 0.9);
  cairo_pattern_add_color_stop_rgba(g, 1, st.band.r, st.band.g, st.band.b, 0.0);
  cairo_set_source(cr, g);
  cairo_paint(cr);
  cairo_pattern_destroy(g);
  cairo_restore(cr);
  outline(cr, outer, kOutline, 3);
  outline(cr, inner, darker(st.body, 0.3), 2, 0.8);
}

// Style 'a' has no case of its own and takes the default, which has the same colours as 'b' and
// 'n'. Only 'c' differs, with a slightly darker body and band; the rim is shared by all.
DialogStyle dialogStyle(char s) {
  switch (s) {
    case 'b':
      return {pal::kHeader, hex("#f7f3e8"), hex("#2a8a96")};
    case 'c':
      return {hex("#175560"), hex("#f7f3e8"), hex("#237a85")};
    case 'n':
      return {pal::kHeader, hex("#f7f3e8"), hex("#2a8a96")};
    default:
      return {pal::kHeader, hex("#f7f3e8"), hex("#2a8a96")};
  }
}

// Slices: top = [0, 90), mid = [90, 130), bottom = [130, 220) of a 220-high frame.
void dialogSlice(const Canvas& c, char style, int part) {
  // Part 0 shows the frame from y = 0, part 1 from y = 1000 and part 2 its last c.h rows, so a 90
  // high bottom slice starts at 1910. The frame is long enough that the middle slice is far from
  // both sets of corners.
  const double total = 2000;  // long frame; the bottom slice takes its last 90
  cairo_save(c.cr);
  if (part == 1) cairo_translate(c.cr, 0, -1000);
  if (part == 2) cairo_translate(c.cr, 0, -(total - c.h));
  dialogFrame(c.cr, c.w, total, dialogStyle(style), 0);
  cairo_restore(c.cr);
}

// Pushes the frame down by c.h - 90, so its lowest 90 rows hold the same corners and walls as a 90
// high style-b top and the usual middle slice fits below. The decoration uses the space above: the
// middle star reaches 82 pixels above that frame's start, so a canvas lower than about 172 would
// cut it.
void congratsTop(const Canvas& c) {
  // The style-b top with a ribbon and stars above its edge; same side walls.
  const double pad = c.h - 90;
  cairo_save(c.cr);
  dialogFrame(c.cr, c.w, 2000, dialogStyle('b'), pad);
  cairo_restore(c.cr);
  cairo_t* cr = c.cr;
  const double cx = c.w / 2, y = pad + 20;
  auto ribbon = [&](cairo_t* k) {
    cairo_move_to(k, cx - 230, y - 30);
    cairo_curve_to(k, cx - 80, y - 60, cx + 80, y - 60, cx + 230, y - 30);
    cairo_line_to(k, cx + 220, y + 30);
    cairo_curve_to(k, cx + 80, y + 4, cx - 80, y + 4, cx - 220, y + 30);
    cairo_close_path(k);
  };
  // The two tails mirror each other through s and are drawn before the ribbon. They start 200 from
  // the centre while the ribbon reaches 230, so it hides their inner ends and they seem to come
  // from behind it.
  for (double s : {-1.0, 1.0}) {
    auto tail = [&](cairo_t* k) {
      cairo_move_to(k, cx + s * 200, y - 10);
      cairo_line_to(k, cx + s * 290, y - 14);
      cairo_line_to(k, cx + s * 262, y + 14);
      cairo_line_to(k, cx + s * 292, y + 44);
      cairo_line_to(k, cx + s * 210, y + 40);
      cairo_close_path(k);
    };
    bubble(cr, tail, darker(pal::kHeat1, 0.15), y - 14, y + 44, 3);
  }
  bubble(cr, ribbon, pal::kHeat1, y - 60, y + 30, 3);
  for (int i = -2; i <= 2; ++i) {
    // The five stars form an arch: the middle one sits 16 higher than the outermost and the pair
    // between them 8 higher. With radii 28 and 21 and a spacing of 52 the bodies do not touch.
    const double sx = cx + i * 52, sy = y - 58 - (2 - std::abs(i)) * 8;
    const double r = i == 0 ? 28 : 21;
    auto st = [&](cairo_t* k) { star(k, sx, sy, r, r * 0.45, 5); };
    bubble(cr, st, pal::kYellow, sy - r, sy + r, 3);
  }
}

// ---------------------------------------------------------------- titles and logo

// The game's name in outlined yellow with a soft drop shadow, its ink centred on (cx, cy).
void titleText(const Canvas& c, const std::string& words, double size, double cx, double cy) {
  // The shadow is drawn in solid black into a group and then painted once at 35 %. Drawn directly
  // with a transparent colour, the places where stroke and fill overlap would come out darker than
  // the rest.
  cairo_push_group(c.cr);
  text(c.cr, words, font(size), cx + 3, cy + 6, {0, 0, 0}, size * 0.22, {0, 0, 0});
  cairo_pop_group_to_source(c.cr);
  cairo_paint_with_alpha(c.cr, 0.35);
  text(c.cr, words, font(size), cx, cy, pal::kYellow, size * 0.2, kOutline);
  text(c.cr, words, font(size), cx, cy, pal::kYellow, 0);
}

void titleText(const Canvas& c, const std::string& words, double size) {
  titleText(c, words, size, c.w / 2, c.h / 2);
}

// The home screen and the share cards show the name in two pictures that meet edge to edge, "طر"
// on the right and "فوك" on the left. Each picture is a window onto the whole word as it is
// written, so side by side they read as one word: the tail of ر runs on under ف as it does in
// "طرفوك", and both halves keep one baseline. The seam lies just past the outline of فوك, so
// the left picture carries all of فوك and only the tip of that tail, and the right picture none
// of فوك but its shadow's edge.
void titleHalf(const Canvas& c, bool right, double size) {
  // The letter ر does not join to the one after it, so فوك has the same shapes when laid out alone
  // as inside the word; that is why measuring it separately gives its place in the word. The two
  // pictures match only if they are drawn with the same size and have the same height.
  const std::string word = "طرفوك", left = "فوك";
  const InkBox whole = textInk(c.cr, word, font(size));
  // Right to left, the last letters of the word start its line, so فوك keeps its own layout's
  // place inside the word's.
  const InkBox part = textInk(c.cr, left, font(size));
  // Half of the outline's width lies outside the letters, so size * 0.1 is just enough to put the
  // seam past it.
  const double seam = part.x + part.w + size * 0.1;  // the outline is size * 0.2 wide
  const double at = right ? 0 : c.w;                 // where the seam lies in this picture
  // titleText wants the centre of the ink, so the seam is turned into one. With ink from 2 to 198
  // and the seam at 120, the right picture centres at 0 - 120 + 100 = -20 and a left picture 130
  // wide at 110. In both the seam falls exactly on the shared edge. Part of the word lies off the
  // canvas on purpose and is cut there.
  titleText(c, word, size, at - seam + whole.x + whole.w / 2, c.h / 2);
}

const Rgb kBoard = hex("#f7f3e8");

// Draws the same board with or without cracks, so the game can swap one picture for the other
// without the board moving. Its radius of 200 and the 40 pixel drop need a canvas at least 480
// high, plus room for the shadow.
void logoBoard(const Canvas& c, bool cracks) {
  cairo_t* cr = c.cr;
  const double cx = c.w / 2, cy = c.h / 2 + 40, r = 200;
  auto disc = [&](cairo_t* k) { circle(k, cx, cy, r); };
  softShadow(cr, disc, 10, 10, 0.35);
  fillShape(cr, disc, lighter(pal::kHeader, 0.2), pal::kHeader, cy - r, cy + r);
  // target rings in the palette
  const Rgb rings[] = {kBoard, pal::kHeat5, kBoard, pal::kHeat3, kBoard, pal::kHeat1};
  // Discs are painted from large to small with radii 180, 152, 124, 96, 68 and 40, so each covers
  // the middle of the one before and leaves a ring 28 wide.
  for (int i = 0; i < 6; ++i) {
    circle(cr, cx, cy, r * (0.9 - i * 0.14));
    setColor(cr, rings[i]);
    cairo_fill(cr);
  }
  outline(cr, disc, kOutline, 8);
  gloss(cr, disc, cy - r, cy, 0.25);
  if (!cracks) return;
  // cracks spread from where the pin lands (80 below the centre of the piece)
  const double hx = c.w / 2, hy = c.h / 2 + 80;
  // The fixed seed gives the same cracks on every run. Adding, removing or reordering calls to rng
  // changes all cracks drawn after that point.
  Rng rng(752);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  for (int i = 0; i < 9; ++i) {
    // Nine cracks start 40 degrees apart, each turned by up to 0.2 radians so they do not look
    // like spokes.
    double a = i * 2 * kPi / 9 + rng.uniform(-0.2, 0.2);
    double x = hx, y = hy, len = rng.uniform(110, 190);
    cairo_move_to(cr, x, y);
    for (int k = 0; k < 5; ++k) {
      // The turns add up along the five segments, so a crack bends further as it goes. Each
      // segment is a fifth of the crack's length.
      a += rng.uniform(-0.35, 0.35);
      x += std::cos(a) * len / 5;
      y += std::sin(a) * len / 5;
      cairo_line_to(cr, x, y);
    }
    setColor(cr, kOutline);
    // Widths cycle through 7, 6 and 5.
    cairo_set_line_width(cr, 7 - i % 3);
    cairo_stroke(cr);
  }
  // The dot covers the place where all the cracks begin.
  circle(cr, hx, hy, 16);
  setColor(cr, kOutline);
  cairo_fill(cr);
}

void logoFire(const Canvas& c) {
  // Rounded flame tongues in three layers, red outside to yellow inside,
  // rising behind the board.
  cairo_t* cr = c.cr;
  const double cx = c.w / 2, base = c.h / 2 + 170;
  Rng rng(2300);
  const Rgb layers[] = {pal::kHeat1, pal::kHeat2, pal::kHeat3};
  // The widest layer comes first and the narrower, lighter ones are painted over it. The half
  // width goes 225, 180, 135 and the number of tongues 7, 6, 5.
  for (int layer = 0; layer < 3; ++layer) {
    const double spread = 225 - layer * 45;
    const int tongues = 7 - layer;
    for (int i = 0; i < tongues; ++i) {
      // u runs from 0 at the left tongue to 1 at the right one. The test for a single tongue
      // avoids dividing by zero; the counts used here do not get that low.
      const double u = tongues == 1 ? 0.5 : double(i) / (tongues - 1);
      const double x = cx - spread + 2 * spread * u;
      // The sine makes the middle tallest: in the first layer 250 at the ends and 430 in the
      // middle, and 84 % and 68 % of that in the next two, with up to 20 pixels of random change
      // either way.
      const double tall =
          (250 + 180 * std::sin(kPi * u)) * (1 - layer * 0.16) + rng.uniform(-20, 20);
      const double w = 140 - layer * 20;
      // Tongues left of the middle lean left and those right of it lean right, by up to 30 pixels
      // at the ends before the random part.
      const double lean = (u - 0.5) * 60 + rng.uniform(-10, 10);
      auto tongue = [&](cairo_t* k) {
        cairo_move_to(k, x - w / 2, base);
        cairo_curve_to(k, x - w * 0.75, base - tall * 0.45, x - w * 0.05 + lean * 0.3,
                       base - tall * 0.6, x + lean, base - tall);
        cairo_curve_to(k, x + w * 0.15 + lean * 0.3, base - tall * 0.6, x + w * 0.75,
                       base - tall * 0.45, x + w / 2, base);
        // a rounded foot, so the outer tongues do not end on a cut line beside the board
        cairo_curve_to(k, x + w / 2, base + w * 0.4, x - w / 2, base + w * 0.4, x - w / 2, base);
        cairo_close_path(k);
      };
      // The gradient ends at base + w * 0.3 because that is the lowest point of the foot: a cubic
      // curve reaches three quarters of the way to control points set at w * 0.4.
      fillShape(cr, tongue, lighter(layers[layer], 0.15), layers[layer], base - tall,
                base + w * 0.3);
      outline(cr, tongue, darker(layers[layer], 0.25), 3);
    }
  }
}

void logoLight(const Canvas& c) {
  // The last stop is fully transparent at half the width, and cairo extends it outwards, so
  // painting the whole canvas leaves the corners empty.
  cairo_pattern_t* g = cairo_pattern_create_radial(c.w / 2, c.h / 2, 0, c.w / 2, c.h / 2, c.w / 2);
  cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 0.85, 0.9);
  cairo_pattern_add_color_stop_rgba(g, 0.45, 1, 0.95, 0.6, 0.35);
  cairo_pattern_add_color_stop_rgba(g, 1, 1, 0.9, 0.5, 0);
  cairo_set_source(c.cr, g);
  cairo_paint(c.cr);
  cairo_pattern_destroy(g);
}

// The big logo pin. Its needle ends just above y = 382, where the separate
// tip piece sits until the pin has landed.
void logoPin(const Canvas& c) {
  cairo_t* cr = c.cr;
  const double cx = c.w / 2 - 1.5;
  // The needle is drawn before the head. The foot of the head reaches down to about y = 248 in the
  // middle, which hides the needle's flat top at 240. The lower end is 12 wide, the width at which
  // logoTip begins.
  auto needle = [&](cairo_t* k) {
    cairo_move_to(k, cx - 9, 240);
    cairo_line_to(k, cx + 9, 240);
    cairo_line_to(k, cx + 6, 377);
    cairo_line_to(k, cx - 6, 377);
    cairo_close_path(k);
  };
  fillShape(cr, needle, hex("#e6e6e6"), hex("#9a9a9a"), 240, 377);
  outline(cr, needle, kOutline, 3);
  // The head is symmetric about cx. Its heights 30 and 256 are control points, so the curves stay
  // inside them, between about 47 and 249.
  auto headPath = [&](cairo_t* k) {
    cairo_move_to(k, cx - 70, 100);
    cairo_curve_to(k, cx - 70, 30, cx + 70, 30, cx + 70, 100);
    cairo_curve_to(k, cx + 70, 150, cx + 40, 160, cx + 56, 220);
    cairo_line_to(k, cx + 80, 226);
    cairo_curve_to(k, cx + 80, 256, cx - 80, 256, cx - 80, 226);
    cairo_line_to(k, cx - 56, 220);
    cairo_curve_to(k, cx - 40, 160, cx - 70, 150, cx - 70, 100);
    cairo_close_path(k);
  };
  bubble(cr, headPath, pal::kHeat1, 30, 256, 6);
}

// The tip starts 12 wide in the grey that the needle's gradient ends on, so the two pieces look
// like one when they are set end to end. It fills the canvas height down to its point.
void logoTip(const Canvas& c) {
  cairo_move_to(c.cr, c.w / 2 - 6, 0);
  cairo_line_to(c.cr, c.w / 2 + 6, 0);
  cairo_line_to(c.cr, c.w / 2, c.h);
  cairo_close_path(c.cr);
  setColor(c.cr, hex("#9a9a9a"));
  cairo_fill_preserve(c.cr);
  setColor(c.cr, kOutline);
  cairo_set_line_width(c.cr, 1.5);
  cairo_stroke(c.cr);
}

void logoShadow(const Canvas& c) {
  cairo_save(c.cr);
  cairo_translate(c.cr, c.w / 2, c.h / 2);
  // The canvas is mapped to a unit circle, so the round gradient becomes an ellipse that touches
  // all four edges whatever the proportions. Width and height must not be zero, since cairo
  // rejects such a scale.
  cairo_scale(c.cr, c.w / 2, c.h / 2);
  cairo_pattern_t* g = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
  cairo_pattern_add_color_stop_rgba(g, 0, 0, 0, 0, 0.55);
  cairo_pattern_add_color_stop_rgba(g, 0.6, 0, 0, 0, 0.3);
  cairo_pattern_add_color_stop_rgba(g, 1, 0, 0, 0, 0);
  cairo_set_source(c.cr, g);
  circle(c.cr, 0, 0, 1);
  cairo_fill(c.cr);
  cairo_pattern_destroy(g);
  cairo_restore(c.cr);
}

// The small emblem: target board with the pin in it.
void emblem(cairo_t* cr, double cx, double cy, double size) {
  // All sizes are shares of `size`. For 100 the board has a radius of 36 and sits 8 below cy, and
  // the pin's head is 20 above cy with its tip at 10 below, close to the board's centre.
  const double r = size * 0.36;
  auto disc = [&](cairo_t* k) { circle(k, cx, cy + size * 0.08, r); };
  softShadow(cr, disc, size * 0.02, size * 0.02);
  const Rgb rings[] = {kBoard, pal::kHeat5, kBoard, pal::kHeat1};
  fillShape(cr, disc, lighter(pal::kHeader, 0.2), pal::kHeader, cy - r, cy + r);
  for (int i = 0; i < 4; ++i) {
    circle(cr, cx, cy + size * 0.08, r * (0.85 - i * 0.2));
    setColor(cr, rings[i]);
    cairo_fill(cr);
  }
  outline(cr, disc, kOutline, size * 0.02);
  auto pinP = [&](cairo_t* k) {
    pinPath(k, cx + size * 0.04, cy - size * 0.2, size * 0.15, cy + size * 0.1);
  };
  bubble(cr, pinP, pal::kHeat1, cy - size * 0.35, cy + size * 0.1, size * 0.015);
  circle(cr, cx + size * 0.04, cy - size * 0.2, size * 0.05);
  setColor(cr, pal::kWhite);
  cairo_fill(cr);
}

// ---------------------------------------------------------------- wheel

void wheel(const Canvas& c, int n, bool gray) {
  cairo_t* cr = c.cr;
  const double cx = c.w / 2, cy = c.h / 2;
  // Leaves 1 % of the shorter side free around the rim. The other wheel sizes hang on R, so the
  // wheel scales with its canvas.
  const double R = std::min(c.w, c.h) / 2 - std::min(c.w, c.h) * 0.01;
  auto rim = [&](cairo_t* k) { circle(k, cx, cy, R * 0.985); };
  softShadow(cr, rim, R * 0.01, R * 0.012);
  fillShape(cr, rim, lighter(pal::kHeader, 0.15), pal::kHeaderDark, cy - R, cy + R);
  const double rs = R * 0.86;
  // The angle of one slot; n must be above zero. For 8 slots it is 45 degrees, so the first covers
  // 67.5 to 112.5 degrees, and since y grows downwards in cairo, rising angles go clockwise.
  const double w = 2 * kPi / n;
  for (int i = 0; i < n; ++i) {
    // slot 1 is centred straight down (under the pointer), the rest clockwise
    const double mid = kPi / 2 + i * w;
    cairo_move_to(cr, cx, cy);
    cairo_arc(cr, cx, cy, rs, mid - w / 2, mid + w / 2);
    cairo_close_path(cr);
    Rgb col = kCycle[static_cast<size_t>(i) % kCycle.size()];
    // With 7 slots the last would wrap round to the first colour and sit beside slot 1 in the same
    // blue, so it turns green. With 6 nothing repeats, and with 8 the last is the second colour,
    // which already differs from its neighbours.
    if (n % 6 == 1 && i == n - 1) col = pal::kGreen;  // no two neighbours alike
    // Keeps 15 % of the slot's colour, so the grey wheel still shows which slots differ.
    if (gray) col = mix(col, {0.6, 0.6, 0.6}, 0.85);
    cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy, rs * 0.2, cx, cy, rs);
    cairo_pattern_add_color_stop_rgb(g, 0, lighter(col, 0.25).r, lighter(col, 0.25).g,
                                     lighter(col, 0.25).b);
    cairo_pattern_add_color_stop_rgb(g, 1, col.r, col.g, col.b);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
  }
  // separators
  setColor(cr, pal::kWhite);
  cairo_set_line_width(cr, R * 0.014);
  // Lines lie on the slot boundaries, half a slot before each centre. They are gathered into one
  // path and stroked together, after the slots so that no slot covers them.
  for (int i = 0; i < n; ++i) {
    const double a = kPi / 2 + i * w - w / 2;
    cairo_move_to(cr, cx, cy);
    cairo_line_to(cr, cx + rs * std::cos(a), cy + rs * std::sin(a));
  }
  cairo_stroke(cr);
  circle(cr, cx, cy, rs);
  setColor(cr, kOutline);
  cairo_set_line_width(cr, R * 0.012);
  cairo_stroke(cr);
  // bulbs on the rim
  const int bulbs = 24;
  // Bulbs sit at 0.925 of R, about midway between the slots' edge at 0.86 and the rim at 0.985.
  // The count must be even for the two colours to alternate all the way round.
  for (int i = 0; i < bulbs; ++i) {
    const double a = i * 2 * kPi / bulbs;
    circle(cr, cx + R * 0.925 * std::cos(a), cy + R * 0.925 * std::sin(a), R * 0.025);
    setColor(cr, gray ? Rgb{0.8, 0.8, 0.8} : (i % 2 ? pal::kYellow : pal::kWhite));
    cairo_fill(cr);
  }
  auto hub = [&](cairo_t* k) { circle(k, cx, cy, R * 0.13); };
  bubble(cr, hub, gray ? Rgb{0.7, 0.7, 0.7} : pal::kYellow, cy - R * 0.13, cy + R * 0.13,
         R * 0.012);
  if (c.w < 400) {
    // the small menu button shows a pin on the hub
    glyph(cr, Glyph::Pin, cx, cy, R * 0.2, gray ? Rgb{0.5, 0.5, 0.5} : pal::kHeat1);
  }
}

void wheelPointer(const Canvas& c) {
  cairo_t* cr = c.cr;
  const double cx = c.w / 2;
  // a stand across the wheel's bottom with the arrow pointing up into it
  auto stand = [&](cairo_t* k) {
    // The curve's ends are at c.h - 20 and its control points at 70, so the top of the arch lies
    // three quarters of the way between: for a height of 200 at y = 97.5. The arrow is drawn
    // afterwards and stands in front of it.
    cairo_move_to(k, 20, c.h - 20);
    cairo_curve_to(k, 120, 70, c.w - 120, 70, c.w - 20, c.h - 20);
    cairo_close_path(k);
  };
  bubble(cr, stand, pal::kHeader, 70, c.h - 20, 5);
  auto arrow = [&](cairo_t* k) {
    cairo_move_to(k, cx, 8);
    cairo_curve_to(k, cx + 20, 40, cx + 56, 90, cx + 56, 118);
    cairo_curve_to(k, cx + 56, 160, cx - 56, 160, cx - 56, 118);
    cairo_curve_to(k, cx - 56, 90, cx - 20, 40, cx, 8);
    cairo_close_path(k);
  };
  bubble(cr, arrow, pal::kHeat1, 8, 160, 5);
  circle(cr, cx, 118, 20);
  setColor(cr, pal::kYellow);
  cairo_fill_preserve(cr);
  setColor(cr, kOutline);
  cairo_set_line_width(cr, 4);
  cairo_stroke(cr);
}

// ---------------------------------------------------------------- cards

void cardBack(const Canvas& c, Rgb base) {
  // The round base of the achievement pictures. It must be drawn first, since medals, ribbons and
  // topic drawings are painted on top of it.
  cairo_t* cr = c.cr;
  const double cx = c.w / 2, cy = c.h / 2;
  auto disc = [&](cairo_t* k) { circle(k, cx, cy, c.w * 0.46); };
  softShadow(cr, disc, 6, 6);
  setColor(cr, pal::kWhite);
  disc(cr);
  cairo_fill(cr);
  auto inner = [&](cairo_t* k) { circle(k, cx, cy, c.w * 0.41); };
  fillShape(cr, inner, lighter(base, 0.2), darker(base, 0.1), cy - c.w * 0.41, cy + c.w * 0.41);
  // sun rays
  cairo_save(cr);
  inner(cr);
  cairo_clip(cr);
  // Sixteen wedges of 11.25 degrees with gaps of the same size. They share one path and one fill,
  // so the thin white stays even where wedges meet; their radius c.w is longer than needed and the
  // clip trims them to the disc.
  for (int i = 0; i < 16; ++i) {
    const double a = i * kPi / 8;
    cairo_move_to(cr, cx, cy);
    cairo_arc(cr, cx, cy, c.w, a, a + kPi / 16);
    cairo_close_path(cr);
  }
  setColor(cr, pal::kWhite, 0.12);
  cairo_fill(cr);
  cairo_restore(cr);
  outline(cr, disc, kOutline, 4);
}

void ribbonNumber(const Canvas& c, const std::string& label, Rgb color) {
  cairo_t* cr = c.cr;
  const double y = c.h * 0.8;
  // The band is placed by the canvas size but is 60 high with 40 pixel text whatever that size, so
  // a small card would need other numbers.
  auto band = [&](cairo_t* k) { roundRect(k, c.w * 0.16, y - 30, c.w * 0.68, 60, 14); };
  bubble(cr, band, color, y - 30, y + 30, 3);
  text(cr, label, font(40), c.w / 2, y, pal::kWhite, 6, kOutline);
}

void medal(const Canvas& c, int stars, Rgb color) {
  cairo_t* cr = c.cr;
  const double cx = c.w / 2, cy = c.h * 0.44;
  auto m = [&](cairo_t* k) { star(k, cx, cy, c.w * 0.26, c.w * 0.2, 12); };
  bubble(cr, m, pal::kYellow, cy - c.w * 0.26, cy + c.w * 0.26, 4);
  auto core = [&](cairo_t* k) { circle(k, cx, cy, c.w * 0.15); };
  bubble(cr, core, color, cy - c.w * 0.15, cy + c.w * 0.15, 3);
  // Zero stars draws none.
  for (int i = 0; i < stars; ++i) {
    // Stars fan out around straight up, 0.42 radians apart. Three stand at -0.42, 0 and 0.42 from
    // the top, two at -0.21 and 0.21, so the group stays centred for odd and even counts.
    const double a = -kPi / 2 + (i - (stars - 1) / 2.0) * 0.42;
    const double sx = cx + c.w * 0.36 * std::cos(a), sy = cy + c.w * 0.36 * std::sin(a);
    auto st = [&](cairo_t* k) { star(k, sx, sy, 16, 7, 5); };
    bubble(cr, st, pal::kYellow, sy - 16, sy + 16, 2.5);
  }
}

// Paints a card in the topic's colour and then one drawing on top, chosen by comparing the key. A
// new topic needs an entry in the colour list, a branch below and its key in the loop in
// pictureTable.
void topicPicture(const Canvas& c, const std::string& topic) {
  cairo_t* cr = c.cr;
  const double cx = c.w / 2, cy = c.h * 0.46;
  struct T {
    const char* name;
    Rgb color;
  };
  const T topics[] = {{"gen", pal::kBlue},    {"part", pal::kPink},   {"sport", pal::kOrange},
                      {"map", pal::kGreen},   {"find", pal::kCyan},   {"logo", pal::kHeat1},
                      {"quiz", pal::kPink},   {"tech", pal::kBlue},   {"flag", pal::kHeat2},
                      {"islam", pal::kGreen}, {"maze", pal::kOrange}, {"diff", pal::kCyan},
                      {"ball", pal::kHeat4}};
  // A key that is not in the list keeps this colour and matches no branch below, so it yields a
  // bare card rather than an error. The same colour is reused for details such as the question
  // marks, which then look cut out of the white.
  Rgb base = pal::kHeader;
  for (const auto& t : topics)
    if (topic == t.name) base = t.color;
  cardBack(c, base);
  // Set after cardBack and left on in the context, so all the lines below get round ends and
  // joins.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  auto white = [&](cairo_t* k) { setColor(k, pal::kWhite); };
  // Strokes whatever path is current and so uses it up. That is why shapes are filled with
  // cairo_fill_preserve first and why the next shape starts from an empty path.
  auto inkStroke = [&](double w) {
    setColor(cr, kOutline);
    cairo_set_line_width(cr, w);
    cairo_stroke(cr);
  };
  if (topic == "gen") {  // an open book with a light bulb
    for (double sgn : {-1.0, 1.0}) {
      cairo_move_to(cr, cx, cy + 40);
      cairo_curve_to(cr, cx + sgn * 40, cy + 20, cx + sgn * 80, cy + 20, cx + sgn * 100, cy + 40);
      cairo_line_to(cr, cx + sgn * 100, cy - 40);
      cairo_curve_to(cr, cx + sgn * 80, cy - 60, cx + sgn * 40, cy - 60, cx, cy - 40);
      cairo_close_path(cr);
      white(cr);
      cairo_fill_preserve(cr);
      inkStroke(5);
    }
    glyph(cr, Glyph::Star, cx, cy - 90, 60, pal::kYellow);
  } else if (topic == "part") {  // a jigsaw piece
    cairo_move_to(cr, cx - 70, cy - 70);
    cairo_line_to(cr, cx - 20, cy - 70);
    // Centred a little above the edge and run over the top, this arc makes the upper knob; the
    // second arc does the same to the right. cairo_arc draws the straight joins from the last
    // point to the arc's start by itself.
    cairo_arc(cr, cx, cy - 78, 22, kPi * 0.8, kPi * 2.2);
    cairo_line_to(cr, cx + 70, cy - 70);
    cairo_line_to(cr, cx + 70, cy - 20);
    cairo_arc(cr, cx + 78, cy, 22, -kPi * 0.7, kPi * 0.7);
    cairo_line_to(cr, cx + 70, cy + 70);
    cairo_line_to(cr, cx - 70, cy + 70);
    cairo_close_path(cr);
    white(cr);
    cairo_fill_preserve(cr);
    inkStroke(5);
  } else if (topic == "sport") {  // a trophy
    glyph(cr, Glyph::Trophy, cx, cy, 190, pal::kYellow);
  } else if (topic == "map") {  // a folded map with a pin
    cairo_move_to(cr, cx - 100, cy - 60);
    cairo_line_to(cr, cx - 34, cy - 80);
    cairo_line_to(cr, cx + 34, cy - 60);
    cairo_line_to(cr, cx + 100, cy - 80);
    cairo_line_to(cr, cx + 100, cy + 60);
    cairo_line_to(cr, cx + 34, cy + 80);
    cairo_line_to(cr, cx - 34, cy + 60);
    cairo_line_to(cr, cx - 100, cy + 80);
    cairo_close_path(cr);
    white(cr);
    cairo_fill_preserve(cr);
    inkStroke(5);
    cairo_move_to(cr, cx - 34, cy - 80);
    cairo_line_to(cr, cx - 34, cy + 60);
    cairo_move_to(cr, cx + 34, cy - 60);
    cairo_line_to(cr, cx + 34, cy + 80);
    inkStroke(3);
    glyph(cr, Glyph::Pin, cx + 4, cy - 10, 90, pal::kHeat1);
  } else if (topic == "find") {  // magnifier
    circle(cr, cx - 14, cy - 14, 56);
    setColor(cr, pal::kWhite, 0.8);
    cairo_fill_preserve(cr);
    inkStroke(14);
    // The lens edge on this diagonal is about 26 from the centre, so the handle starts just
    // outside it.
    cairo_move_to(cr, cx + 28, cy + 28);
    cairo_line_to(cr, cx + 80, cy + 80);
    inkStroke(26);
  } else if (topic == "logo") {  // a blank badge shape with a question mark
    star(cr, cx, cy, 90, 72, 10);
    white(cr);
    cairo_fill_preserve(cr);
    inkStroke(5);
    glyph(cr, Glyph::Question, cx, cy, 100, base);
  } else if (topic == "quiz") {
    circle(cr, cx, cy, 84);
    white(cr);
    cairo_fill_preserve(cr);
    inkStroke(5);
    glyph(cr, Glyph::Question, cx, cy, 130, base);
  } else if (topic == "tech") {  // a chip
    roundRect(cr, cx - 60, cy - 60, 120, 120, 14);
    white(cr);
    cairo_fill_preserve(cr);
    inkStroke(5);
    // Each pass adds one leg on each of the four sides, twelve in all, from the chip's edge at 60
    // out to 88. They are stroked together after the loop.
    for (int i = -1; i <= 1; ++i) {
      for (double sgn : {-1.0, 1.0}) {
        cairo_move_to(cr, cx + i * 34, cy + sgn * 60);
        cairo_line_to(cr, cx + i * 34, cy + sgn * 88);
        cairo_move_to(cr, cx + sgn * 60, cy + i * 34);
        cairo_line_to(cr, cx + sgn * 88, cy + i * 34);
      }
    }
    inkStroke(9);
    roundRect(cr, cx - 30, cy - 30, 60, 60, 8);
    setColor(cr, base);
    cairo_fill(cr);
  } else if (topic == "flag") {  // a plain waving flag in three bands
    cairo_move_to(cr, cx - 80, cy - 90);
    cairo_line_to(cr, cx - 80, cy + 100);
    inkStroke(10);
    const Rgb bands[] = {pal::kBlue, pal::kHeat3, pal::kPink};  // a made-up flag, no country's
    // Bands are 34 high, and a band's lower curve is its upper curve moved down by 34, so it meets
    // the next one without a gap. The last ends at cy + 16, which is where the outline's lower
    // edge runs; change the band height and the outline must follow.
    for (int b = 0; b < 3; ++b) {
      const double y0 = cy - 86 + b * 34;
      cairo_move_to(cr, cx - 76, y0);
      cairo_curve_to(cr, cx - 20, y0 - 20, cx + 30, y0 + 20, cx + 90, y0);
      cairo_line_to(cr, cx + 90, y0 + 34);
      cairo_curve_to(cr, cx + 30, y0 + 54, cx - 20, y0 + 14, cx - 76, y0 + 34);
      cairo_close_path(cr);
      setColor(cr, bands[b]);
      cairo_fill(cr);
    }
    cairo_move_to(cr, cx - 76, cy - 86);
    cairo_curve_to(cr, cx - 20, cy - 106, cx + 30, cy - 66, cx + 90, cy - 86);
    cairo_line_to(cr, cx + 90, cy + 16);
    cairo_curve_to(cr, cx + 30, cy + 36, cx - 20, cy - 4, cx - 76, cy + 16);
    cairo_close_path(cr);
    inkStroke(5);
  } else if (topic == "islam") {  // a domed building with a crescent on top
    cairo_move_to(cr, cx - 80, cy + 80);
    cairo_line_to(cr, cx - 80, cy + 10);
    cairo_curve_to(cr, cx - 80, cy - 60, cx, cy - 60, cx, cy - 90);
    cairo_curve_to(cr, cx, cy - 60, cx + 80, cy - 60, cx + 80, cy + 10);
    cairo_line_to(cr, cx + 80, cy + 80);
    cairo_close_path(cr);
    white(cr);
    cairo_fill_preserve(cr);
    inkStroke(5);
    roundRect(cr, cx - 20, cy + 20, 40, 60, 20);
    setColor(cr, base);
    cairo_fill(cr);
    for (double sgn : {-1.0, 1.0}) {
      roundRect(cr, cx + sgn * 110 - 12, cy - 60, 24, 140, 8);
      white(cr);
      cairo_fill_preserve(cr);
      inkStroke(4);
    }
    // A new sub-path is needed before each arc, or cairo would draw a line from the current point
    // to the arc's start.
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy - 112, 16, 0, 2 * kPi);
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx + 7, cy - 116, 14, 0, 2 * kPi);
    // With the even-odd rule the area covered by both circles stays empty, which hollows the first
    // circle into a crescent.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    setColor(cr, pal::kYellow);
    cairo_fill(cr);
    // The fill rule stays in the context until changed, so it goes back to cairo's default for
    // later fills.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  } else if (topic == "maze") {
    roundRect(cr, cx - 90, cy - 90, 180, 180, 16);
    white(cr);
    cairo_fill_preserve(cr);
    inkStroke(5);
    // Start and end points relative to the card's centre. The outer walls are open at the lower
    // right corner and the inner ones at the bottom between x = 0 and 30, so a way leads from the
    // red dot to the outside. Keep those gaps clear of the 10 pixel wall width.
    const double walls[][4] = {{-60, -60, 60, -60}, {60, -60, 60, 30},   {-60, -60, -60, 60},
                               {-60, 60, 30, 60},   {-30, -30, 30, -30}, {30, -30, 30, 30},
                               {-30, -30, -30, 30}, {-30, 30, 0, 30}};
    for (auto& wl : walls) {
      cairo_move_to(cr, cx + wl[0], cy + wl[1]);
      cairo_line_to(cr, cx + wl[2], cy + wl[3]);
    }
    inkStroke(10);
    circle(cr, cx, cy, 10);
    setColor(cr, pal::kHeat1);
    cairo_fill(cr);
  } else if (topic == "diff") {  // two frames, one detail differs
    for (double sgn : {-1.0, 1.0}) {
      roundRect(cr, cx + sgn * 54 - 46, cy - 60, 92, 120, 10);
      white(cr);
      cairo_fill_preserve(cr);
      inkStroke(5);
      circle(cr, cx + sgn * 54, cy - 10, 20);
      setColor(cr, pal::kYellow);
      cairo_fill(cr);
      // Only the right frame gets the extra dot, the detail that differs.
      if (sgn > 0) {
        circle(cr, cx + sgn * 54 + 20, cy + 34, 10);
        setColor(cr, pal::kHeat1);
        cairo_fill(cr);
      }
    }
  } else if (topic == "ball") {  // a football
    circle(cr, cx, cy, 84);
    white(cr);
    cairo_fill_preserve(cr);
    inkStroke(6);
    star(cr, cx, cy, 30, 30, 5);  // a pentagon
    setColor(cr, kOutline);
    cairo_fill(cr);
    for (int i = 0; i < 5; ++i) {
      const double a = -kPi / 2 + i * 2 * kPi / 5;
      cairo_move_to(cr, cx + 30 * std::cos(a), cy + 30 * std::sin(a));
      cairo_line_to(cr, cx + 84 * std::cos(a), cy + 84 * std::sin(a));
    }
    inkStroke(5);
  }
}

// ---------------------------------------------------------------- avatar pieces

void avatarImage(const Canvas& c, Pose p) {
  // The host is drawn in his own units of kAvatarW by kAvatarH and scaled to the canvas,
  // separately in each direction, so a canvas with other proportions would stretch him.
  cairo_save(c.cr);
  cairo_scale(c.cr, c.w / kAvatarW, c.h / kAvatarH);
  drawAvatar(c.cr, p);
  cairo_restore(c.cr);
}

// x, y, w and h give the frame's place in the sheet; ox and oy are the point of the source picture
// that lands on its top left corner.
struct Frame {
  double x, y, w, h, ox, oy;
};

// Draws trimmed frames of a source picture into a sheet: each frame shows the
// part of its source from (ox, oy) of size (w, h) at (x, y) in the sheet.
template <typename DrawSource>
void sheet(const Canvas& c, const std::vector<Frame>& frames, DrawSource draw) {
  for (size_t i = 0; i < frames.size(); ++i) {
    const Frame& f = frames[i];
    cairo_save(c.cr);
    // The clip is set before the shift, so it is in sheet coordinates and keeps a frame from
    // painting over its neighbours.
    cairo_rectangle(c.cr, f.x, f.y, f.w, f.h);
    cairo_clip(c.cr);
    // Moves source point (ox, oy) onto (x, y). For the first ticking frame the shift is 449 - 57 =
    // 392 across and 653 - 37 = 616 down. `draw` then works in source coordinates, and any scaling
    // it adds ends with the restore.
    cairo_translate(c.cr, f.x - f.ox, f.y - f.oy);
    draw(static_cast<int>(i));
    cairo_restore(c.cr);
  }
}

void quote(const Canvas& c) {
  cairo_t* cr = c.cr;
  // speech bubble; the tail points down to the right, towards the host
  const double m = 8, tail = c.h * 0.22;
  // The body stops 20 pixels short of the right margin so that the tail's tip, at c.w - 8, can
  // stand out beyond it.
  auto path = [&](cairo_t* k) {
    const double x = m, y = m, w = c.w - 2 * m - 20, h = c.h - 2 * m - tail;
    // Half the height is the limit, so that the corner arcs of a low bubble do not run into each
    // other.
    const double r = std::min(h / 2, 50.0);
    cairo_new_sub_path(k);
    cairo_arc(k, x + r, y + r, r, kPi, 1.5 * kPi);
    cairo_arc(k, x + w - r, y + r, r, 1.5 * kPi, 2 * kPi);
    // The lower right corner stops at 45 degrees. From there the path goes out to the tail's tip
    // and back to the bottom edge, 1.6 radii in from the right side, and then on to the lower left
    // corner.
    cairo_arc(k, x + w - r, y + h - r, r, 0, 0.25 * kPi);
    cairo_line_to(k, c.w - m, c.h - m);
    cairo_line_to(k, x + w - r * 1.6, y + h);
    cairo_arc(k, x + r, y + h - r, r, 0.5 * kPi, kPi);
    cairo_close_path(k);
  };
  softShadow(cr, path, 5, 5, 0.25);
  fillShape(cr, path, pal::kWhite, hex("#eef6f6"), 0, c.h);
  outline(cr, path, kOutline, 5);
}

void tipFrame(const Canvas& c) {
  cairo_t* cr = c.cr;
  auto path = [&](cairo_t* k) { roundRect(k, 8, 8, c.w - 16, c.h - 20, 30); };
  softShadow(cr, path, 5, 5);
  fillShape(cr, path, hex("#fdfbf4"), hex("#ece6d6"), 8, c.h);
  outline(cr, path, kOutline, 4);
}

void phone(cairo_t* cr, double cx, double cy, double w, double h) {
  auto body = [&](cairo_t* k) { roundRect(k, cx - w / 2, cy - h / 2, w, h, w * 0.12); };
  bubble(cr, body, hex("#3d4c55"), cy - h / 2, cy + h / 2, 4);
  // The screen lies 10 in from the sides and 24 in from top and bottom. pinchZoom clips its
  // picture to the same rectangle, so a change here must be made there too.
  roundRect(cr, cx - w / 2 + 10, cy - h / 2 + 24, w - 20, h - 48, 6);
  setColor(cr, pal::kTeal);
  cairo_fill(cr);
}

void pinchZoom(const Canvas& c) {
  tipFrame(c);
  cairo_t* cr = c.cr;
  const double cx = c.w / 2, cy = c.h / 2 - 6;
  phone(cr, cx, cy, 170, 290);
  // a picture on the screen: hills and sun
  cairo_save(cr);
  // Equals the screen that phone draws for 170 by 290: 150 wide and 242 high, starting 121 above
  // the centre. The clip cuts the hill and sun off at the screen's edge.
  roundRect(cr, cx - 75, cy - 121, 150, 242, 6);
  cairo_clip(cr);
  circle(cr, cx + 30, cy - 50, 26);
  setColor(cr, pal::kYellow);
  cairo_fill(cr);
  cairo_move_to(cr, cx - 90, cy + 130);
  cairo_curve_to(cr, cx - 50, cy - 20, cx + 10, cy + 10, cx + 90, cy + 130);
  setColor(cr, pal::kGreen);
  cairo_fill(cr);
  cairo_restore(cr);
  // two fingertips moving apart along the diagonal
  for (double sgn : {-1.0, 1.0}) {
    const double fx = cx + sgn * 40, fy = cy + sgn * 40;
    circle(cr, fx, fy, 22);
    setColor(cr, hex("#f5c48f"));
    cairo_fill_preserve(cr);
    setColor(cr, kOutline);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    cairo_save(cr);
    // The arrow sits 52 further out than its fingertip along the same diagonal.
    cairo_translate(cr, fx + sgn * 52, fy + sgn * 52);
    // The glyph points up before turning, and positive angles turn clockwise: 135 degrees makes it
    // point down to the right, -45 degrees up to the left.
    cairo_rotate(cr, sgn > 0 ? kPi * 0.75 : -kPi * 0.25);  // pointing away from each other
    glyph(cr, Glyph::ArrowUp, 0, 0, 40, pal::kHeat1);
    cairo_restore(cr);
  }
}

void hintsTip(const Canvas& c) {
  tipFrame(c);
  const Rgb cols[] = {pal::kHeat4, pal::kOrange, pal::kPink};
  const Glyph gl[] = {Glyph::Radar, Glyph::Compass, Glyph::OneOfThree};
  for (int i = 0; i < 3; ++i) {
    // A copy with its own size lets discButton draw a 120 pixel button as if it had a canvas to
    // itself. The context is shared, so the shift below decides where it lands: centres 140 apart,
    // the middle one 30 higher.
    Canvas sub = c;
    cairo_save(c.cr);
    cairo_translate(c.cr, c.w / 2 + (i - 1) * 140 - 60, c.h / 2 - 70 + (i == 1 ? -20 : 10));
    sub.w = sub.h = 120;
    discButton(sub, cols[i], gl[i], 0.55);
    cairo_restore(c.cr);
  }
  glyph(c.cr, Glyph::ArrowUp, c.w / 2, c.h * 0.8, 60, pal::kGreen);
}

void colorsTip(const Canvas& c) {
  tipFrame(c);
  cairo_t* cr = c.cr;
  const Rgb heat[] = {pal::kHeat5, pal::kHeat4, pal::kHeat3, pal::kHeat2, pal::kHeat1};
  // pins from cold (far) to hot (close) leading to a target
  for (int i = 0; i < 5; ++i) {
    // Pins are 72 apart and rise by 10 each, from x = 60 to 348 whatever the width, while the
    // target hangs on the right edge. The last pin reaches x = 374 and the target begins at c.w -
    // 114, so they are clear of each other on canvases wider than 488.
    const double x = 60 + i * 72, y = c.h * 0.62 - i * 10;
    auto p = [&](cairo_t* k) { pinPath(k, x, y - 50, 26, y + 10); };
    bubble(cr, p, heat[i], y - 76, y + 10, 3);
    circle(cr, x, y - 50, 9);
    setColor(cr, pal::kWhite);
    cairo_fill(cr);
  }
  const double tx = c.w - 70, ty = c.h * 0.55;
  const Rgb rings[] = {pal::kHeat1, pal::kWhite, pal::kHeat1};
  for (int i = 0; i < 3; ++i) {
    circle(cr, tx, ty, 44 - i * 14);
    setColor(cr, rings[i]);
    cairo_fill(cr);
  }
  circle(cr, tx, ty, 44);
  setColor(cr, kOutline);
  cairo_set_line_width(cr, 4);
  cairo_stroke(cr);
  // a temperature bar under them
  cairo_pattern_t* g = cairo_pattern_create_linear(50, 0, c.w - 50, 0);
  // Five stops at 0, 0.25, 0.5, 0.75 and 1 repeat the pins' colours in the same cold to hot order.
  for (int i = 0; i < 5; ++i)
    cairo_pattern_add_color_stop_rgb(g, i / 4.0, heat[i].r, heat[i].g, heat[i].b);
  roundRect(cr, 50, c.h * 0.78, c.w - 100, 26, 13);
  cairo_set_source(cr, g);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(g);
  setColor(cr, kOutline);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
}

// ---------------------------------------------------------------- backgrounds

void background(const Canvas& c) {
  cairo_t* cr = c.cr;
  cairo_pattern_t* g =
      cairo_pattern_create_radial(c.w / 2, c.h * 0.35, 50, c.w / 2, c.h * 0.45, c.h * 0.75);
  const Rgb a = lighter(pal::kTeal, 0.2), b = darker(pal::kHeader, 0.1);
  cairo_pattern_add_color_stop_rgb(g, 0, a.r, a.g, a.b);
  cairo_pattern_add_color_stop_rgb(g, 1, b.r, b.g, b.b);
  cairo_set_source(cr, g);
  cairo_paint(cr);
  cairo_pattern_destroy(g);
  // faint rays from the logo's place
  cairo_save(cr);
  // 24 wedges of 7.5 degrees with equal gaps, in one path and filled once, so the faint white does
  // not add up where they meet.
  for (int i = 0; i < 24; ++i) {
    const double ang = i * kPi / 12;
    cairo_move_to(cr, c.w / 2, c.h * 0.33);
    cairo_arc(cr, c.w / 2, c.h * 0.33, c.h * 1.5, ang, ang + kPi / 24);
    cairo_close_path(cr);
  }
  setColor(cr, pal::kWhite, 0.04);
  cairo_fill(cr);
  cairo_restore(cr);
  // scattered pins and question marks, always at the same spots
  Rng rng(1422);
  // The order of random calls is part of the picture: x, y and size are drawn in turn and then the
  // angle, so one extra call would move all later marks. One mark in three is a question mark, 16
  // of the 46.
  for (int i = 0; i < 46; ++i) {
    const double x = rng.uniform(0, c.w), y = rng.uniform(0, c.h), s = rng.uniform(30, 70);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, rng.uniform(-0.5, 0.5));
    glyph(cr, i % 3 == 0 ? Glyph::Question : Glyph::Pin, 0, 0, s, pal::kWhite);
    cairo_restore(cr);
  }
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  // The glyphs above are full white; fade them into the background.
  g = cairo_pattern_create_radial(c.w / 2, c.h * 0.35, 50, c.w / 2, c.h * 0.45, c.h * 0.75);
  // Paints the first gradient again at 90 %, with the same colours and circles. Plain areas keep
  // their colour, while the white marks keep a tenth of their strength. It has to come after them,
  // and the two gradients must stay alike.
  cairo_pattern_add_color_stop_rgba(g, 0, a.r, a.g, a.b, 0.9);
  cairo_pattern_add_color_stop_rgba(g, 1, b.r, b.g, b.b, 0.9);
  cairo_set_source(cr, g);
  cairo_paint(cr);
  cairo_pattern_destroy(g);
}

void footer(const Canvas& c) {
  cairo_t* cr = c.cr;
  auto path = [&](cairo_t* k) {
    // The sides start at y = 40 and the curve's middle rises to y = 10, since it goes three
    // quarters of the way to the control points at 0.
    cairo_move_to(k, 0, 40);
    cairo_curve_to(k, c.w * 0.3, 0, c.w * 0.7, 0, c.w, 40);
    cairo_line_to(k, c.w, c.h);
    cairo_line_to(k, 0, c.h);
    cairo_close_path(k);
  };
  // The same shape in thin white, 4 pixels higher. The body then covers all of it except a strip
  // along the top, which reads as a lit edge.
  cairo_save(cr);
  cairo_translate(cr, 0, -4);
  path(cr);
  setColor(cr, pal::kWhite, 0.25);
  cairo_fill(cr);
  cairo_restore(cr);
  fillShape(cr, path, pal::kHeader, pal::kHeaderDark, 0, c.h);
}

void panel(const Canvas& c) {
  cairo_t* cr = c.cr;
  // The shape runs 72 pixels past the bottom of the canvas, so its lower corners are cut off and
  // the panel seems to rise from the screen's edge. That is also why its shadow is shifted
  // upwards.
  auto path = [&](cairo_t* k) { roundRect(k, 0, 12, c.w, c.h + 60, 50); };
  softShadow(cr, path, 6, -4, 0.3);
  fillShape(cr, path, lighter(pal::kHeader, 0.1), pal::kHeaderDark, 12, c.h);
  auto band = [&](cairo_t* k) { roundRect(k, 0, 12, c.w, 130, 50); };
  gloss(cr, band, 12, 142, 0.18);
  outline(cr, path, pal::kWhite, 6, 0.8);
}

void settingsBg(const Canvas& c) {
  cairo_t* cr = c.cr;
  // 476 of panel and a 23-wide lit edge on the right
  fillShape(
      cr, [&](cairo_t* k) { cairo_rectangle(k, 0, 0, 476, c.h); }, pal::kHeader, pal::kHeaderDark,
      0, c.h);
  fillShape(
      cr, [&](cairo_t* k) { cairo_rectangle(k, 476, 0, 23, c.h); }, pal::kTeal,
      darker(pal::kTeal, 0.2), 0, c.h);
  cairo_rectangle(cr, 473, 0, 3, c.h);
  setColor(cr, kOutline);
  cairo_fill(cr);
}

void questionArea(const Canvas& c) {
  auto path = [&](cairo_t* k) { roundRect(k, 8, 6, c.w - 16, c.h - 18, 30); };
  softShadow(c.cr, path, 5, 5);
  fillShape(c.cr, path, lighter(pal::kHeader, 0.15), pal::kHeader, 6, c.h);
  outline(c.cr, path, pal::kWhite, 4, 0.9);
}

void spinnerDots(const Canvas& c) {
  const double cx = c.w / 2, cy = c.h / 2, r = c.w * 0.36;
  // Twelve dots go clockwise from the top, growing from 3 % to 7.4 % of the width and from 25 % to
  // full opacity. The last is the largest and brightest, so it leads when the picture is turned
  // clockwise.
  for (int i = 0; i < 12; ++i) {
    const double a = -kPi / 2 + i * kPi / 6;
    circle(c.cr, cx + r * std::cos(a), cy + r * std::sin(a), c.w * (0.03 + 0.004 * i));
    setColor(c.cr, i % 2 ? pal::kYellow : pal::kWhite, 0.25 + 0.75 * i / 11.0);
    cairo_fill(c.cr);
  }
}

void spinnerArc(const Canvas& c) {
  const double cx = c.w / 2, cy = c.h / 2, r = c.w * 0.36;
  cairo_set_line_cap(c.cr, CAIRO_LINE_CAP_ROUND);
  circle(c.cr, cx, cy, r);
  setColor(c.cr, pal::kWhite, 0.25);
  cairo_set_line_width(c.cr, c.w * 0.08);
  cairo_stroke(c.cr);
  cairo_new_path(c.cr);
  // From the top clockwise through 225 degrees, over the faint full ring. The line width and round
  // ends set above still apply.
  cairo_arc(c.cr, cx, cy, r, -kPi / 2, kPi * 0.75);
  setColor(c.cr, pal::kWhite);
  cairo_stroke(c.cr);
}

void shareIcon(const Canvas& c, Rgb color, Glyph g, bool round) {
  cairo_t* cr = c.cr;
  // The round form takes its radius from the width alone, so it expects a square canvas. Its
  // centre is lifted by a third of the margin, and the glyph follows.
  const double m = c.w * 0.07;
  auto path = [&](cairo_t* k) {
    if (round)
      circle(k, c.w / 2, c.h / 2 - m / 3, c.w / 2 - m);
    else
      roundRect(k, m, m * 0.6, c.w - 2 * m, c.h - 2 * m, c.w * 0.22);
  };
  bubble(cr, path, color, m, c.h - m, c.w * 0.025);
  glyph(cr, g, c.w / 2, c.h / 2 - m / 3, c.w * 0.52, pal::kWhite);
}

// A buy row: the pale pill with a disc icon at each given centre (a fraction of the width).
// The game writes the counts just left of the icons and the price on the right, so the icons
// stand beside their counts and leave the price's place free.
void buyRow(const Canvas& c, Rgb base, std::vector<std::pair<Glyph, Rgb>> icons,
            std::vector<double> at) {
  // `at` runs parallel to `icons` and must have at least as many entries, because it is read by
  // the same index without a check.
  pill(c, base, 30);
  const double y = c.h / 2 - 4;
  for (size_t i = 0; i < icons.size(); ++i) {
    Canvas d = c;
    d.w = d.h = 74;
    cairo_save(c.cr);
    // 37 is half of the 74 pixel button, so at[i] marks its centre. With a width of 500 and 0.27
    // the button's square starts at 98.
    cairo_translate(c.cr, at[i] * c.w - 37, y - 37);
    discButton(d, icons[i].second, icons[i].first, 0.55);
    cairo_restore(c.cr);
  }
}

// What a row without counts does, in words just left of its icon (at `iconAt` of the width): a
// player reads the icon and its words together, right to left, as the counts of the other rows.
// Returns the words' left edge.
double rowWords(const Canvas& c, const std::string& words, double iconAt) {
  // `icon` is half the width of buyRow's 74 pixel buttons. restoreRow repeats the font size, gap
  // and button width, so these numbers have to change together.
  const double size = 38, gap = 14, icon = 37;
  const InkBox ink = textInk(c.cr, words, font(size));
  // For a width of 500 and an icon at 0.53, the words end at 265 - 37 - 14 = 214. If their ink is
  // 150 wide, they are centred at 139 and 64 is returned.
  const double right = iconAt * c.w - icon - gap;
  text(c.cr, words, font(size), right - ink.w / 2, c.h / 2 - 4, kOutline);
  return right - ink.w;
}

// The no-ads row: the price stands right of the middle, so its icon and words keep to the left
// half, where the other rows show their counts.
void noAdsRow(const Canvas& c) {
  // The same 0.53 goes to both calls, since rowWords measures from the icon that buyRow has
  // placed.
  buyRow(c, hex("#f7f3e8"), {{Glyph::NoAds, pal::kRed}}, {0.53});
  rowWords(c, "إزالة الإعلانات", 0.53);
}

// The restore row has no price: its icon and words stand together in the middle.
void restoreRow(const Canvas& c, const std::string& words) {
  const double wordsW = textInk(c.cr, words, font(38)).w;
  // Treats words, gap and icon as one block centred on the canvas, with the icon at its right end.
  // With a width of 600 and words 212 wide the block is 300 long, from 150 to 450; the icon's
  // centre is at 413 and rowWords then ends the words at 362.
  const double iconAt = (c.w / 2 + (wordsW + 14 + 74) / 2 - 37) / c.w;
  buyRow(c, hex("#d9eef0"), {{Glyph::Restore, pal::kHeader}}, {iconAt});
  rowWords(c, words, iconAt);
}

}  // namespace

// Fills the map from output path to drawing function. The functions run after this one has
// returned, so lambdas stored here capture by value; a reference to a loop variable would dangle.
// The [&] lambdas inside them are used up during the drawing call itself.
std::map<std::string, DrawFn> pictureTable() {
  std::map<std::string, DrawFn> t;
  // Adds the usual folder and ending. Assigning through the map means that a name given twice
  // keeps its last function, without a warning.
  auto add = [&](const std::string& name, DrawFn fn) {
    t["res/ui/" + name + ".png"] = std::move(fn);
  };

  // Written to the map directly because `add` would give it a .png ending.
  t["res/ui/background.jpg"] = background;
  add("footer_dark", footer);
  add("wheel_footer_dark", footer);
  add("nopins_dialog", panel);
  add("sett_bg", settingsBg);
  add("question_area2", questionArea);
  add("question_area2a", questionArea);
  add("cover", [](const Canvas& c) {
    // A lid over part of the puzzle picture: opaque, with a question mark.
    auto d = [&](cairo_t* k) { circle(k, c.w / 2, c.h / 2, c.w / 2 - 2); };
    fillShape(c.cr, d, lighter(pal::kHeader, 0.2), pal::kHeader, 0, c.h);
    outline(c.cr, d, pal::kWhite, 4);
    glyph(c.cr, Glyph::Question, c.w / 2, c.h / 2, c.w * 0.5, pal::kWhite);
  });

  for (char s : {'a', 'b', 'c', 'n'}) {
    // Only 'n' gets a word in its file names; the others use their letter. The loop makes a top,
    // middle and bottom for each style, such as dialog_a_top and dialog_narrow_mid.
    const std::string style = s == 'n' ? "narrow" : std::string(1, s);
    add("dialog_" + style + "_top", [s](const Canvas& c) { dialogSlice(c, s, 0); });
    add("dialog_" + style + "_mid", [s](const Canvas& c) { dialogSlice(c, s, 1); });
    add("dialog_" + style + "_bottom", [s](const Canvas& c) { dialogSlice(c, s, 2); });
  }
  add("dialog_congrats_topb", congratsTop);
  add("dialog_button_next", [](const Canvas& c) { pill(c, pal::kGreen); });
  add("dialog_button_yes", [](const Canvas& c) { pill(c, pal::kGreen); });
  add("dialog_button_no", [](const Canvas& c) { pill(c, pal::kHeat1); });
  add("dialog_gamename", [](const Canvas& c) { titleText(c, "طرفوك", 64); });
  add("dialog_glow", [](const Canvas& c) {
    cairo_t* cr = c.cr;
    const double cx = c.w / 2, cy = c.h / 2;
    cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy, 0, cx, cy, c.w / 2);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 0.8, 0.9);
    cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 0.8, 0);
    // Eighteen rays of 10 degrees every 20 degrees, filled in one go with the gradient, so all
    // fade to nothing at half the width.
    for (int i = 0; i < 18; ++i) {
      const double a = i * kPi / 9;
      cairo_move_to(cr, cx, cy);
      cairo_arc(cr, cx, cy, c.w / 2, a, a + kPi / 18);
      cairo_close_path(cr);
    }
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
  });
  // Fades over 10 pixels starting 6 in from the edge, so it is fully white from 16 inwards. The
  // corner radius of 44 is the one dialogFrame uses.
  add("dialog_narrow_mask", [](const Canvas& c) { softMask(c, 6, 10, 44); });
  add("button_close", [](const Canvas& c) { discButton(c, pal::kHeat1, Glyph::Close, 0.45); });

  add("logo_piece_fire", logoFire);
  add("logo_piece_board", [](const Canvas& c) { logoBoard(c, false); });
  add("logo_piece_boardwithcracks", [](const Canvas& c) { logoBoard(c, true); });
  add("logo_piece_light", logoLight);
  add("logo_piece_pin", logoPin);
  add("logo_piece_pinshadow", logoShadow);
  add("logo_piece_pin_low", logoTip);
  add("circlemask", [](const Canvas& c) {
    setColor(c.cr, {0, 0, 0});
    cairo_paint(c.cr);
    circle(c.cr, c.w / 2, c.h / 2, c.w / 2 - 6);
    setColor(c.cr, pal::kWhite);
    cairo_fill(c.cr);
  });
  add("game_title", [](const Canvas& c) { titleText(c, "طرفوك", 88); });
  // Both halves must be given the same size, or their letters and baselines no longer meet at the
  // seam.
  add("game_title_1", [](const Canvas& c) { titleHalf(c, true, 84); });
  add("game_title_2", [](const Canvas& c) { titleHalf(c, false, 84); });
  add("small_logo", [](const Canvas& c) { emblem(c.cr, c.w / 2, c.h / 2, c.w); });
  add("tag_quorvel", [](const Canvas& c) {
    auto p = [&](cairo_t* k) { roundRect(k, 8, 6, c.w - 16, c.h - 16, 28); };
    bubble(c.cr, p, pal::kHeader, 6, c.h - 10, 3);
    text(c.cr, "قورفيل", font(26), c.w / 2, c.h * 0.7, pal::kWhite, 0);
    glyph(c.cr, Glyph::Star, c.w / 2, c.h * 0.36, 46, pal::kYellow);
  });
  // The maker's other apps: rounded app icons, each its own colour and glyph.
  auto appIcon = [](const Canvas& c, Rgb base, Glyph g) {
    auto p = [&](cairo_t* k) { roundRect(k, 8, 6, c.w - 16, c.h - 16, c.w * 0.22); };
    bubble(c.cr, p, base, 6, c.h - 10, 4);
    glyph(c.cr, g, c.w / 2, c.h / 2 - 2, c.w * 0.5, pal::kWhite);
  };
  // The helper lambda is copied into the stored functions, because the local one is gone by the
  // time they run.
  add("promo_app_1", [appIcon](const Canvas& c) { appIcon(c, pal::kOrange, Glyph::Question); });
  add("promo_app_2", [appIcon](const Canvas& c) { appIcon(c, pal::kBlue, Glyph::Letter); });
  add("promo_app_3", [appIcon](const Canvas& c) { appIcon(c, pal::kPink, Glyph::Pin); });
  add("promo_app_quorvel", [](const Canvas& c) {
    auto p = [&](cairo_t* k) { roundRect(k, 8, 6, c.w - 16, c.h - 16, c.w * 0.22); };
    bubble(c.cr, p, pal::kHeader, 6, c.h - 10, 4);
    glyph(c.cr, Glyph::Star, c.w / 2, c.h * 0.38, c.w * 0.38, pal::kYellow);
    text(c.cr, "قورفيل", font(c.w * 0.2), c.w / 2, c.h * 0.72, pal::kWhite, 0);
  });
  // Stored under its own key because neither the folder nor the ending fits what `add` builds.
  t["share_icon.png.txt"] = [](const Canvas& c) {
    auto p = [&](cairo_t* k) { roundRect(k, 0, 0, c.w, c.h, c.w * 0.2); };
    fillShape(c.cr, p, lighter(pal::kTeal, 0.1), pal::kHeader, 0, c.h);
    emblem(c.cr, c.w / 2, c.h * 0.42, c.w * 0.8);
    text(c.cr, "طرفوك", font(c.w * 0.13), c.w / 2, c.h * 0.84, pal::kYellow, c.w * 0.02, kOutline);
  };

  add("button_play",
      [](const Canvas& c) { discButton(c, pal::kYellow, Glyph::Play, 0.45, pal::kWhite); });
  add("play_glow", [](const Canvas& c) {
    // Inside a fifth of the width the glow is even at 85 %; from there it fades to nothing at half
    // the width.
    cairo_pattern_t* g =
        cairo_pattern_create_radial(c.w / 2, c.h / 2, c.w * 0.2, c.w / 2, c.h / 2, c.w / 2);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 0.9, 0.4, 0.85);
    cairo_pattern_add_color_stop_rgba(g, 1, 1, 0.9, 0.4, 0);
    cairo_set_source(c.cr, g);
    cairo_paint(c.cr);
    cairo_pattern_destroy(g);
  });
  add("button_achievements",
      [](const Canvas& c) { discButton(c, pal::kOrange, Glyph::Trophy, 0.5); });
  add("button_leaderboards",
      [](const Canvas& c) { discButton(c, pal::kBlue, Glyph::Podium, 0.5); });
  add("button_settings", [](const Canvas& c) { discButton(c, pal::kHeader, Glyph::Gear, 0.55); });
  add("button_sharegame", [](const Canvas& c) { discButton(c, pal::kPink, Glyph::Share, 0.5); });
  add("button_home", [](const Canvas& c) { discButton(c, pal::kTeal, Glyph::Home, 0.55); });
  add("button_share", [](const Canvas& c) { discButton(c, pal::kTeal, Glyph::Share, 0.5); });
  add("button_zoom_out",
      [](const Canvas& c) { discButton(c, pal::kHeader, Glyph::ZoomOut, 0.55); });
  add("button_add_pin", [](const Canvas& c) { discButton(c, pal::kGreen, Glyph::Plus, 0.45); });
  add("button_hint_overlay", [](const Canvas& c) {
    circle(c.cr, c.w / 2, c.h / 2, c.w / 2 - 2);
    setColor(c.cr, {0.15, 0.15, 0.15}, 0.6);
    cairo_fill(c.cr);
  });
  add("button_nopins_continue",
      [](const Canvas& c) { discButton(c, pal::kGreen, Glyph::Play, 0.42); });
  add("nopins_button_market", [](const Canvas& c) { pill(c, pal::kOrange); });
  // The coloured and grey wheels share one function and slot count, so swapping them changes only
  // the colours.
  add("mainmenu_wheel", [](const Canvas& c) { wheel(c, 8, false); });
  add("mainmenu_wheel_gray", [](const Canvas& c) { wheel(c, 8, true); });
  add("up-arrow", [](const Canvas& c) { discButton(c, pal::kGreen, Glyph::ArrowUp, 0.5); });
  add("coupon_button_get", [](const Canvas& c) { pill(c, pal::kPink); });

  add("geometry752", spinnerDots);
  add("loading", spinnerArc);
  add("wait", [](const Canvas& c) { discButton(c, pal::kHeader, Glyph::Hourglass, 0.5); });

  // Three gauges share one fill, one border function and one mask, so each set lines up as long as
  // the fill and border are the same size and the mask is twice as high.
  add("pin_fill", gaugeFill);
  add("icon_pin_fill", gaugeFill);
  add("nopins_pin_fill", gaugeFill);
  // The border weight is a share of the width and differs between the three gauges.
  add("pin_border_wide", [](const Canvas& c) { gaugeBorder(c, c.w * 0.07); });
  add("icon_pin_border", [](const Canvas& c) { gaugeBorder(c, c.w * 0.08); });
  add("nopins_pin_border", [](const Canvas& c) { gaugeBorder(c, c.w * 0.05); });
  add("pinPlaced_mask", gaugeMask);
  add("pinGen_mask", gaugeMask);
  add("pinNoPins_mask", gaugeMask);
  add("pin_confirm_mark", [](const Canvas& c) {
    circle(c.cr, c.w / 2, c.h / 2, c.w * 0.4);
    setColor(c.cr, {0, 0, 0}, 0.25);
    cairo_fill(c.cr);
    circle(c.cr, c.w / 2, c.h / 2, c.w * 0.3);
    setColor(c.cr, pal::kWhite);
    cairo_set_line_width(c.cr, c.w * 0.08);
    cairo_stroke(c.cr);
    circle(c.cr, c.w / 2, c.h / 2, c.w * 0.1);
    setColor(c.cr, pal::kHeat1);
    cairo_fill(c.cr);
  });
  add("pin_confirm_nosign", [](const Canvas& c) {
    // The head is placed by the width and only the tip by the height, so a taller canvas gives a
    // longer point rather than a larger head. The white hole uses the same centre.
    auto p = [&](cairo_t* k) { pinPath(k, c.w / 2, c.w * 0.48, c.w * 0.42, c.h - 2); };
    bubble(c.cr, p, pal::kHeat1, 0, c.h, 3);
    circle(c.cr, c.w / 2, c.w * 0.48, c.w * 0.15);
    setColor(c.cr, pal::kWhite);
    cairo_fill(c.cr);
  });
  add("pin_confirm_sign", [](const Canvas& c) { discButton(c, pal::kGreen, Glyph::Check, 0.5); });
  add("pin_dismiss", [](const Canvas& c) { discButton(c, hex("#7d8a8c"), Glyph::Cross, 0.45); });
  add("questionMask250_2", questionFade);
  add("plus", [](const Canvas& c) {
    auto p = [&](cairo_t* k) {
      // Two bars in one path, both centred at 0.48 of the height. As a single shape they get one
      // shadow and one gradient, with no visible seam where they cross.
      roundRect(k, c.w * 0.36, c.h * 0.1, c.w * 0.28, c.h * 0.76, 14);
      roundRect(k, c.w * 0.1, c.h * 0.34, c.w * 0.8, c.h * 0.28, 14);
    };
    softShadow(c.cr, p, 3, 4);
    // Winding counts the crossing as inside, while even-odd would punch a hole in the middle of
    // the plus.
    cairo_set_fill_rule(c.cr, CAIRO_FILL_RULE_WINDING);
    fillShape(c.cr, p, lighter(pal::kYellow, 0.2), pal::kYellow, 0, c.h);
    cairo_new_path(c.cr);
  });

  add("hint_number_tag", [](const Canvas& c) {
    // The white disc is 3 pixels larger in radius than the coloured one over it, which leaves the
    // rim.
    circle(c.cr, c.w / 2, c.h / 2, c.w / 2 - 2);
    setColor(c.cr, pal::kWhite);
    cairo_fill(c.cr);
    circle(c.cr, c.w / 2, c.h / 2, c.w / 2 - 5);
    setColor(c.cr, hex("#a30c50"));
    cairo_fill(c.cr);
  });
  add("hint_number_tag_plus", [](const Canvas& c) {
    circle(c.cr, c.w / 2, c.h / 2, c.w / 2 - 2);
    setColor(c.cr, pal::kWhite);
    cairo_fill(c.cr);
    circle(c.cr, c.w / 2, c.h / 2, c.w / 2 - 5);
    setColor(c.cr, pal::kGreen);
    cairo_fill(c.cr);
    glyph(c.cr, Glyph::Plus, c.w / 2, c.h / 2, c.w * 0.55, pal::kWhite);
  });
  add("getpins_button_gen", [](const Canvas& c) { pill(c, hex("#f7f3e8")); });
  add("getpins_icon_bg", [](const Canvas& c) {
    // white, tinted by the game with the offer's colour
    auto d = [&](cairo_t* k) { circle(k, c.w / 2, c.h / 2, c.w / 2 - 4); };
    softShadow(c.cr, d, 2, 2);
    fillShape(c.cr, d, pal::kWhite, hex("#d8d8d8"), 0, c.h);
  });
  const std::pair<const char*, Glyph> offers[] = {
      {"vid", Glyph::Video},     {"rate", Glyph::Star},      {"share", Glyph::Share},
      {"follow", Glyph::Follow}, {"DLapp", Glyph::Download}, {"buy", Glyph::Cart}};
  for (const auto& [name, g] : offers) {
    // Copied to a plain variable because C++17 does not let a lambda capture a structured binding.
    const Glyph gl = g;
    add(std::string("getpins_") + name + "_icon",
        [gl](const Canvas& c) { glyph(c.cr, gl, c.w / 2, c.h / 2, c.w * 0.9, pal::kWhite); });
  }
  // Rows 1 and 2: pins then hints (their counts at 0.15 and 0.42 of the width, the price at
  // 0.8); rows 3 and 4, half as wide: the count at 0.18, the price at 0.75; rows 5 and 6: the
  // icon on the right, the price (row 5) beside it.
  add("button_buy_pins_1", [](const Canvas& c) {
    buyRow(c, hex("#f7f3e8"), {{Glyph::Pin, pal::kHeat1}, {Glyph::Radar, pal::kHeat4}},
           {0.27, 0.54});
  });
  add("button_buy_pins_2", [](const Canvas& c) {
    buyRow(c, hex("#f7f3e8"), {{Glyph::Pin, pal::kHeat2}, {Glyph::Compass, pal::kOrange}},
           {0.27, 0.54});
  });
  add("button_buy_pins_3", [](const Canvas& c) {
    buyRow(c, hex("#f7f3e8"), {{Glyph::Radar, pal::kHeat4}}, {0.43});
  });
  add("button_buy_pins_4", [](const Canvas& c) {
    buyRow(c, hex("#f7f3e8"), {{Glyph::Wheel, pal::kPink}}, {0.43});
  });
  add("button_buy_pins_5", noAdsRow);
  add("button_buy_pins_6", [](const Canvas& c) { restoreRow(c, "استعادة المشتريات"); });
  add("rate_star_empty", [](const Canvas& c) {
    // The same star as in rate_star_full, so the full one lies exactly over the empty one. Change
    // both or neither.
    auto s = [&](cairo_t* k) { star(k, c.w / 2, c.h / 2 + 3, c.w * 0.46, c.w * 0.2, 5); };
    fillShape(c.cr, s, hex("#e6e6e6"), hex("#bdbdbd"), 0, c.h);
    outline(c.cr, s, hex("#8a8a8a"), 3);
  });
  add("rate_star_full", [](const Canvas& c) {
    auto s = [&](cairo_t* k) { star(k, c.w / 2, c.h / 2 + 3, c.w * 0.46, c.w * 0.2, 5); };
    bubble(c.cr, s, pal::kYellow, 0, c.h, 3);
  });

  add("sett_whiteborder_top", [](const Canvas& c) {
    roundRect(c.cr, 0, 4, c.w, c.h - 4, 10);
    setColor(c.cr, pal::kWhite);
    cairo_fill(c.cr);
  });
  add("sett_whiteborder_bottom", [](const Canvas& c) {
    roundRect(c.cr, 0, 0, c.w, c.h - 4, 10);
    setColor(c.cr, pal::kWhite);
    cairo_fill(c.cr);
  });
  add("sett_white_button", [](const Canvas& c) {
    // tinted by the game with the colour cycle
    roundRect(c.cr, 2, 2, c.w - 4, c.h - 4, 10);
    setColor(c.cr, pal::kWhite);
    cairo_fill(c.cr);
  });
  add("sett_green_button", [](const Canvas& c) {
    auto p = [&](cairo_t* k) { roundRect(k, 0, 2, c.w - 2, c.h - 4, 10); };
    fillShape(c.cr, p, lighter(pal::kGreen, 0.1), darker(pal::kGreen, 0.1), 0, c.h);
    gloss(c.cr, p, 2, c.h / 2, 0.25);
  });
  add("sett_arrow_rtl", [](const Canvas& c) {
    glyph(c.cr, Glyph::ArrowLeft, c.w / 2, c.h / 2, c.w * 0.9, pal::kWhite);
  });
  add("sett_switch_on", [](const Canvas& c) {
    auto p = [&](cairo_t* k) { roundRect(k, 3, 3, c.w - 6, c.h - 6, c.h / 2 - 3); };
    bubble(c.cr, p, pal::kGreen, 3, c.h - 3, 2);
    // The knob's centre is half a height from the right end when on and from the left end when
    // off. Its radius is 5 smaller than the track's, which leaves an even gap.
    circle(c.cr, c.w - c.h / 2, c.h / 2, c.h / 2 - 8);
    setColor(c.cr, pal::kWhite);
    cairo_fill(c.cr);
  });
  add("sett_switch_off", [](const Canvas& c) {
    auto p = [&](cairo_t* k) { roundRect(k, 3, 3, c.w - 6, c.h - 6, c.h / 2 - 3); };
    bubble(c.cr, p, hex("#8a9799"), 3, c.h - 3, 2);
    circle(c.cr, c.h / 2, c.h / 2, c.h / 2 - 8);
    setColor(c.cr, pal::kWhite);
    cairo_fill(c.cr);
  });
  const std::pair<const char*, Glyph> settings[] = {
      {"sharegame", Glyph::Share}, {"followus", Glyph::Follow}, {"coupon", Glyph::Ticket},
      {"getpins", Glyph::Gift},    {"othergames", Glyph::Grid}, {"sendq", Glyph::Question},
      {"restore", Glyph::Restore}};
  for (const auto& [name, g] : settings) {
    const Glyph gl = g;
    add(std::string("sett_icon_") + name,
        [gl](const Canvas& c) { glyph(c.cr, gl, c.w / 2, c.h / 2, c.w * 0.85, pal::kWhite); });
  }

  // One entry yields two pictures with the same colour and glyph: a rounded square named share_
  // and a disc named button_circle_.
  struct Net {
    const char* name;
    Rgb color;
    Glyph glyph;
  };
  const Net nets[] = {{"facebook", hex("#3b5998"), Glyph::Follow},
                      {"twitter", hex("#1da1f2"), Glyph::Hash},
                      {"instagram", hex("#c13584"), Glyph::Camera},
                      {"whatsapp", hex("#25d366"), Glyph::Chat}};
  for (const auto& n : nets) {
    // The stored lambdas need their own copy, since `nets` is gone when they run. The name is a
    // string literal and outlives it.
    const Net net = n;
    add(std::string("share_") + n.name,
        [net](const Canvas& c) { shareIcon(c, net.color, net.glyph, false); });
    add(std::string("button_circle_") + n.name,
        [net](const Canvas& c) { shareIcon(c, net.color, net.glyph, true); });
  }

  for (int n : {6, 7, 8})
    add("wheel_" + std::to_string(n), [n](const Canvas& c) { wheel(c, n, false); });
  add("wheel_pointer", wheelPointer);
  add("wheel_button_spin", [](const Canvas& c) { pill(c, pal::kGreen); });
  add("wheel_button_spinagain", [](const Canvas& c) {
    // The pill goes first, then a glyph near its left end, lifted by 4 as the pill's body sits a
    // little above the middle.
    pill(c, pal::kOrange);
    glyph(c.cr, Glyph::Video, c.w * 0.14, c.h / 2 - 4, c.h * 0.5, pal::kWhite);
  });
  add("wheel_button_spinbuy", [](const Canvas& c) {
    pill(c, pal::kPink);
    glyph(c.cr, Glyph::Cart, c.w * 0.14, c.h / 2 - 4, c.h * 0.5, pal::kWhite);
  });
  add("wheel_icon_hint_radar",
      [](const Canvas& c) { discButton(c, pal::kHeat4, Glyph::Radar, 0.6); });
  add("wheel_icon_hint_compass",
      [](const Canvas& c) { discButton(c, pal::kOrange, Glyph::Compass, 0.6); });
  add("wheel_icon_hint_1of3",
      [](const Canvas& c) { discButton(c, pal::kPink, Glyph::OneOfThree, 0.6); });
  add("wheel_icon_hint_pin", [](const Canvas& c) { discButton(c, pal::kHeat1, Glyph::Pin, 0.6); });
  add("wheel_icon_pin", [](const Canvas& c) { discButton(c, pal::kHeat1, Glyph::Pin, 0.6); });
  add("wheel_prize_pin", [](const Canvas& c) {
    auto p = [&](cairo_t* k) { pinPath(k, c.w / 2, c.w * 0.5, c.w * 0.44, c.h - 3); };
    bubble(c.cr, p, pal::kHeat1, 0, c.h, 4);
    circle(c.cr, c.w / 2, c.w * 0.5, c.w * 0.16);
    setColor(c.cr, pal::kWhite);
    cairo_fill(c.cr);
  });
  add("wheel_prize_gift", [](const Canvas& c) {
    cairo_save(c.cr);
    // A black copy shifted by 3 and 5 serves as a hard shadow; the coloured gift must be drawn
    // after it.
    glyph(c.cr, Glyph::Gift, c.w / 2 + 3, c.h / 2 + 5, c.w * 0.9, {0, 0, 0});
    cairo_restore(c.cr);
    glyph(c.cr, Glyph::Gift, c.w / 2, c.h / 2, c.w * 0.9, pal::kHeat1);
  });
  add("wheel_prize_hint_radar",
      [](const Canvas& c) { discButton(c, pal::kHeat4, Glyph::Radar, 0.6); });
  add("wheel_prize_hint_compass",
      [](const Canvas& c) { discButton(c, pal::kOrange, Glyph::Compass, 0.6); });
  add("wheel_prize_hint_1of3",
      [](const Canvas& c) { discButton(c, pal::kPink, Glyph::OneOfThree, 0.6); });

  // Combo m gets m stars and the label "x" with the number, from "x1" to "x5".
  for (int m = 1; m <= 5; ++m) {
    add("aches_combo" + std::to_string(m), [m](const Canvas& c) {
      cardBack(c, pal::kHeat2);
      medal(c, m, pal::kHeat1);
      std::string label = "x";
      label += std::to_string(m);
      ribbonNumber(c, label, pal::kHeat1);
    });
  }
  const int milestones[] = {30, 100, 200, 400, 600, 800};
  // The index i - 2 runs from 0 to 5 for both the milestones and the colours, so aches_p2 stands
  // for 30 and aches_p7 for 800. Raising the upper limit needs another entry in both arrays, or
  // they are read past the end.
  for (int i = 2; i <= 7; ++i) {
    const int levels = milestones[i - 2];
    add("aches_p" + std::to_string(i), [i, levels](const Canvas& c) {
      cardBack(c, kCycle[static_cast<size_t>(i - 2)]);
      // Stars go from 1 for aches_p2 to 5 for aches_p6. The cap holds aches_p7 at 5 too, where the
      // count would be 6.
      medal(c, std::min(i - 1, 5), pal::kHeader);
      ribbonNumber(c, std::to_string(levels), pal::kHeader);
    });
  }
  add("aches_done", [](const Canvas& c) {
    cardBack(c, pal::kYellow);
    glyph(c.cr, Glyph::Trophy, c.w / 2, c.h * 0.45, c.w * 0.5, pal::kWhite);
    Rng rng(800);
    for (int i = 0; i < 30; ++i) {
      // Confetti falls in a ring 60 to 150 pixels from the trophy's centre, the same on each run
      // because of the fixed seed. Angle and distance are drawn in this order.
      const double a = rng.uniform(0, 2 * kPi), r = rng.uniform(60, 150);
      roundRect(c.cr, c.w / 2 + r * std::cos(a), c.h * 0.45 + r * std::sin(a), 10, 6, 2);
      setColor(c.cr, kCycle[static_cast<size_t>(i) % kCycle.size()]);
      cairo_fill(c.cr);
    }
  });
  // The keys must match those compared in topicPicture, which draws a bare card for one it does
  // not know.
  for (const char* topic : {"gen", "part", "sport", "map", "find", "logo", "quiz", "tech", "flag",
                            "islam", "maze", "diff", "ball"}) {
    const std::string tp = topic;
    add("aches_topic_" + tp, [tp](const Canvas& c) { topicPicture(c, tp); });
  }

  const std::pair<const char*, Pose> faces[] = {{"coldwelldone", Pose::ColdWellDone},
                                                {"disappointed", Pose::Disappointed},
                                                {"excited", Pose::Excited},
                                                {"finally", Pose::Finally},
                                                {"nopins", Pose::NoPins},
                                                {"superdone", Pose::SuperDone},
                                                {"welldone", Pose::WellDone},
                                                {"telling", Pose::Telling},
                                                {"master", Pose::Master}};
  for (const auto& [stem, pose] : faces) {
    const Pose p = pose;
    t[std::string("res/avatar/") + stem + ".png"] = [p](const Canvas& c) { avatarImage(c, p); };
  }
  t["res/avatar/ticking.png"] = [](const Canvas& c) {
    // The order of frames goes with the order of `poses`, since sheet passes the index. The
    // rectangles do not overlap and need a sheet of at least 876 by 1879.
    const std::vector<Frame> frames = {{449, 653, 419, 612, 57, 37},
                                       {2, 2, 476, 649, 0, 0},
                                       {2, 1267, 437, 612, 39, 37},
                                       {2, 653, 445, 612, 41, 37},
                                       {441, 1267, 435, 612, 41, 37}};
    const Pose poses[] = {Pose::Knock1, Pose::Knock2, Pose::Knock3, Pose::Knock4, Pose::Knock5};
    sheet(c, frames, [&](int i) {
      // Frame 2 is the fist at the glass, full size; the others are trimmed to
      // (57, 37)-(476, 649) of the source, so the host stands a little back,
      // scaled about the bottom right corner to fit inside that box.
      if (i != 1) {
        // The smaller ratio fits the whole host into a 419 by 612 box without stretching him. The
        // shift that follows puts his bottom right corner at (476, 649), whatever the ratio comes
        // to.
        const double k = std::min(419.0 / kAvatarW, 612.0 / kAvatarH);
        cairo_translate(c.cr, 476 - kAvatarW * k, 649 - kAvatarH * k);
        cairo_scale(c.cr, k, k);
      }
      drawAvatar(c.cr, poses[i]);
    });
  };
  t["res/avatar/hand_tap.png"] = [](const Canvas& c) {
    const std::vector<Frame> frames = {
        {174, 2, 172, 232, 0, 0}, {2, 2, 170, 235, 1, 1}, {348, 2, 169, 229, 1, 7}};
    // The frame index is passed straight on to drawHand as the hand to draw.
    sheet(c, frames, [&](int i) { drawHand(c.cr, i); });
  };
  add("avatar_nopins", [](const Canvas& c) {
    // The host peeking in from the right, cut at the chest.
    cairo_save(c.cr);
    // The canvas height shows the top 560 units of the host's drawing, and the rest falls off the
    // bottom. For a height of 280 the scale is 0.5.
    const double s = c.h / 560.0;
    cairo_scale(c.cr, s, s);
    // c.w / s is the canvas width in the host's units. The extra 60 pushes his right side past the
    // edge: at half scale a 300 pixel canvas is 600 units wide and his drawing ends at 660.
    cairo_translate(c.cr, c.w / s - kAvatarW + 60, 0);
    drawAvatar(c.cr, Pose::NoPins);
    cairo_restore(c.cr);
  });
  // These bubbles share one function and differ only by the canvas they are given. The keys are
  // the names the pictures are stored under, including the spelling of the next one, so they
  // cannot be tidied here alone.
  for (int q : {2, 3, 4, 6, 7}) t["res/avatar/quote" + std::to_string(q) + ".png"] = quote;
  t["res/avatar/qoute_cont.png"] = [](const Canvas& c) {
    for (int i = 0; i < 3; ++i) {
      // Three dots at 0.2, 0.5 and 0.8 of the width, sized by the height.
      circle(c.cr, c.w * (0.2 + 0.3 * i), c.h / 2, c.h * 0.28);
      setColor(c.cr, pal::kHeader);
      cairo_fill(c.cr);
    }
  };
  t["res/avatar/pinch_zoom.png"] = pinchZoom;
  t["res/avatar/hints.png"] = hintsTip;
  t["res/avatar/colors.png"] = colorsTip;
  return t;
}

}  // namespace tarvok::tools::art
