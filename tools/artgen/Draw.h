// Drawing helpers shared by all of the game's pictures: the palette, rounded
// shapes with the house soft shadow, and the small glyphs that icons are made of.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <string>

#include "common/SeededRandom.h"

namespace tarvok::tools::art {

struct Rgb {
  double r = 0, g = 0, b = 0;
};

Rgb hex(const char* text);        // "#rrggbb"
Rgb mix(Rgb a, Rgb b, double t);  // t = 0 gives a
Rgb darker(Rgb c, double k = 0.25);
Rgb lighter(Rgb c, double k = 0.3);

namespace pal {
inline const Rgb kHeader = {0x1a / 255.0, 0x5e / 255.0, 0x68 / 255.0};
inline const Rgb kHeaderDark = {0x10 / 255.0, 0x3e / 255.0, 0x46 / 255.0};
inline const Rgb kTeal = {0x1a / 255.0, 0xbc / 255.0, 0xbd / 255.0};  // background colour
inline const Rgb kYellow = {0xf7 / 255.0, 0xb6 / 255.0, 0x00 / 255.0};
inline const Rgb kGreen = {0x4c / 255.0, 0xaf / 255.0, 0x50 / 255.0};
inline const Rgb kRed = {0xcb / 255.0, 0x00 / 255.0, 0x00 / 255.0};
inline const Rgb kInk = {0x28 / 255.0, 0x28 / 255.0, 0x28 / 255.0};
inline const Rgb kWhite = {1, 1, 1};
inline const Rgb kCream = {1.0, 0.97, 0.90};
// heat bands, hottest first
inline const Rgb kHeat1 = {0xf3 / 255.0, 0x3f / 255.0, 0x3f / 255.0};
inline const Rgb kHeat2 = {0xf6 / 255.0, 0x66 / 255.0, 0x1f / 255.0};
inline const Rgb kHeat3 = {0xf6 / 255.0, 0xca / 255.0, 0x43 / 255.0};
inline const Rgb kHeat4 = {0x18 / 255.0, 0xae / 255.0, 0xed / 255.0};
inline const Rgb kHeat5 = {0x49 / 255.0, 0xe4 / 255.0, 0xd0 / 255.0};
// offer discs and the settings colour cycle
inline const Rgb kBlue = {0x1d / 255.0, 0xa0 / 255.0, 0xd0 / 255.0};
inline const Rgb kCyan = {0x08 / 255.0, 0xc7 / 255.0, 0xd8 / 255.0};
inline const Rgb kOrange = {0xfe / 255.0, 0x97 / 255.0, 0x3c / 255.0};
inline const Rgb kPink = {0xdf / 255.0, 0x47 / 255.0, 0xc8 / 255.0};
}  // namespace pal

// Drawing state passed to every picture function.
struct Canvas {
  cairo_t* cr = nullptr;
  double w = 0;
  double h = 0;
};

using PathFn = std::function<void(cairo_t*)>;

void setColor(cairo_t* cr, Rgb c, double alpha = 1.0);
void roundRect(cairo_t* cr, double x, double y, double w, double h, double r);
void circle(cairo_t* cr, double cx, double cy, double r);
void star(cairo_t* cr, double cx, double cy, double rOuter, double rInner, int points,
          double turn = 0);
// Teardrop pin: round head of radius r centred at (cx, cy), tip at (cx, tipY).
void pinPath(cairo_t* cr, double cx, double cy, double r, double tipY);

// The house look: a soft shadow under the shape, the shape filled with a
// top-to-bottom gradient from `top` to `bottom`, and a darker outline.
void softShadow(cairo_t* cr, const PathFn& path, double spread, double dy, double alpha = 0.28);
void fillShape(cairo_t* cr, const PathFn& path, Rgb top, Rgb bottom, double y0, double y1);
void outline(cairo_t* cr, const PathFn& path, Rgb c, double width, double alpha = 1.0);
// A glossy highlight band across the upper part of the shape.
void gloss(cairo_t* cr, const PathFn& path, double y0, double y1, double alpha = 0.35);
// Full house button: shadow, gradient body, outline, gloss.
void bubble(cairo_t* cr, const PathFn& path, Rgb base, double y0, double y1, double outlineWidth);

// Text laid out with Pango, centred on (cx, cy). `font` is a Pango description
// such as "Noto Kufi Arabic Bold 40". With `stroke` > 0 an outline is drawn first.
void text(cairo_t* cr, const std::string& utf8, const std::string& font, double cx, double cy,
          Rgb fill, double stroke = 0, Rgb strokeColor = {0, 0, 0});
// The text's ink box in its layout's own frame (origin at the start of its line, x to the
// right), in pixels: a part of a line keeps its place when its box is read in the same frame.
struct InkBox {
  double x = 0, y = 0, w = 0, h = 0;
};
InkBox textInk(cairo_t* cr, const std::string& utf8, const std::string& font);

// Icon glyphs, drawn in the given colour inside a square of side s centred on
// (cx, cy). They share one stroke weight so icons read as one family.
enum class Glyph {
  Play,
  Video,
  Star,
  Share,
  Follow,
  Download,
  Cart,
  Gear,
  Trophy,
  Podium,
  Home,
  Close,
  Plus,
  Check,
  Cross,
  ArrowLeft,
  ArrowUp,
  Ticket,
  Gift,
  Grid,
  Question,
  Restore,
  Compass,
  Radar,
  OneOfThree,
  Pin,
  ZoomOut,
  Sound,
  Heart,
  Hash,
  Wheel,
  NoAds,
  Camera,
  Chat,
  Letter,
  Hourglass
};
void glyph(cairo_t* cr, Glyph g, double cx, double cy, double s, Rgb color);

using Rng = SeededRandom;

}  // namespace tarvok::tools::art
