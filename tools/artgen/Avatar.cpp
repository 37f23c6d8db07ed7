/*
 * Draws the host character and the tutorial's tapping hand as cairo vector shapes, in absolute
 * frame coordinates with y pointing down. A pose is first translated into a Look, a bundle of
 * face, arm and accessory choices, and the head and arm routines then draw from that bundle
 * without knowing the pose. Parts are painted back to front, so later ones cover the joints of
 * earlier ones. The routines share the context's current path: one step builds it, and a fill or
 * stroke then consumes it, so a shape must be painted before the next begins.
 */
#include "Avatar.h"

#include <cmath>

namespace tarvok::tools::art {
namespace {

constexpr double kPi = 3.14159265358979323846;
// These are computed at start-up by hex(), which reads no other global, so initialisation order
// between source files does not affect them.
const Rgb kSkin = hex("#f5c48f");
const Rgb kSkinDark = hex("#d99a62");
const Rgb kShirt = hex("#1abcbd");
const Rgb kCap = hex("#1a5e68");
const Rgb kLine = hex("#3b2a20");

// Happy, Closed and Stars replace the whole eye with one shape. The others share the
// white-and-pupil drawing in eye() and vary its size, gaze or lid.
enum class Eyes { Open, Happy, Wide, HalfLid, Sad, Stars, Closed, Side };
enum class Brows { Neutral, Up, Angry, Sad, Raised };
enum class Mouth { Smile, Grin, Frown, O, Flat, Wavy, Smirk, BigO };
enum class Arms { Down, ThumbUp, BothUp, Point, Shrug, Crossed, Fist, Knock, KnockHit, KnockLow };

// The defaults describe a plain smiling host, so lookFor() sets just the fields in which a pose
// differs. Blush starts as true and has to be switched off explicitly.
struct Look {
  Eyes eyes = Eyes::Open;
  Brows brows = Brows::Neutral;
  Mouth mouth = Mouth::Smile;
  Arms arms = Arms::Down;
  bool sweat = false, tear = false, sparkles = false, crown = false, blush = true;
  double tilt = 0;  // head tilt in radians
  // Pupil shift in frame units, negative meaning left and up. It has no effect on eyes drawn
  // without a pupil (Happy, Closed, Stars).
  double lookX = 0, lookY = 0;
};

// There is no default label, so a compiler with switch warnings on can report a Pose that lacks a
// case. At run time such a value would get the plain default Look.
Look lookFor(Pose p) {
  Look l;
  switch (p) {
    case Pose::ColdWellDone:
      l.eyes = Eyes::HalfLid;
      l.mouth = Mouth::Smirk;
      l.arms = Arms::ThumbUp;
      l.blush = false;
      break;
    case Pose::Disappointed:
      l.eyes = Eyes::Sad;
      l.brows = Brows::Sad;
      l.mouth = Mouth::Frown;
      l.arms = Arms::Down;
      l.tear = true;
      // Negative turns anti-clockwise on screen because y points down; 0.08 radians is about 4.6
      // degrees.
      l.tilt = -0.08;
      break;
    case Pose::Excited:
      l.eyes = Eyes::Wide;
      l.brows = Brows::Up;
      l.mouth = Mouth::BigO;
      l.arms = Arms::BothUp;
      l.sparkles = true;
      break;
    case Pose::Finally:
      l.eyes = Eyes::Closed;
      l.brows = Brows::Sad;
      l.mouth = Mouth::Wavy;
      l.arms = Arms::Fist;
      l.sweat = true;
      l.tilt = 0.06;
      break;
    case Pose::NoPins:
      l.eyes = Eyes::Sad;
      l.brows = Brows::Sad;
      l.mouth = Mouth::O;
      l.arms = Arms::Shrug;
      l.sweat = true;
      break;
    case Pose::SuperDone:
      l.eyes = Eyes::Stars;
      l.brows = Brows::Up;
      l.mouth = Mouth::Grin;
      l.arms = Arms::BothUp;
      l.sparkles = true;
      break;
    case Pose::WellDone:
      l.eyes = Eyes::Happy;
      l.mouth = Mouth::Grin;
      l.arms = Arms::ThumbUp;
      break;
    case Pose::Telling:
      l.eyes = Eyes::Open;
      l.brows = Brows::Raised;
      l.mouth = Mouth::Smile;
      l.arms = Arms::Point;
      // The gaze goes to the left of the frame, the side on which Arms::Point raises its hand.
      l.lookX = -8;
      l.lookY = -6;
      break;
    case Pose::Master:
      l.eyes = Eyes::Happy;
      l.brows = Brows::Up;
      l.mouth = Mouth::Grin;
      l.arms = Arms::Crossed;
      l.crown = true;
      l.sparkles = true;
      break;
    case Pose::Knock1:
      l.eyes = Eyes::Open;
      l.brows = Brows::Angry;
      l.mouth = Mouth::Flat;
      l.arms = Arms::Knock;
      l.lookX = -6;
      break;
    case Pose::Knock2:
      l.eyes = Eyes::Wide;
      l.brows = Brows::Angry;
      l.mouth = Mouth::O;
      l.arms = Arms::KnockHit;
      l.lookX = -10;
      break;
    case Pose::Knock3:
      // No lookX is needed here: eye() itself moves the pupil 12 units left for Side.
      l.eyes = Eyes::Side;
      l.brows = Brows::Raised;
      l.mouth = Mouth::Smirk;
      l.arms = Arms::Down;
      break;
    case Pose::Knock4:
      l.eyes = Eyes::Open;
      l.brows = Brows::Angry;
      l.mouth = Mouth::Flat;
      l.arms = Arms::KnockLow;
      l.lookX = -6;
      break;
    case Pose::Knock5:
      l.eyes = Eyes::Open;
      l.brows = Brows::Angry;
      l.mouth = Mouth::Wavy;
      l.arms = Arms::Knock;
      l.lookX = -6;
      l.lookY = 4;
      break;
  }
  return l;
}

// Sets the pen but strokes nothing, so it can be called after the path is built. The settings stay
// on the context until something else changes them.
void ink(cairo_t* cr, double w) {
  setColor(cr, kLine);
  cairo_set_line_width(cr, w);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
}

// Paints the current path and uses it up. The stroke is centred on the edge, so half of w lies
// outside the shape and half covers the rim of the fill.
void filledInk(cairo_t* cr, Rgb c, double w = 7) {
  setColor(cr, c);
  // The path has to survive the fill, or the stroke below would have nothing to draw.
  cairo_fill_preserve(cr);
  ink(cr, w);
  cairo_stroke(cr);
}

// A round cartoon hand at (x, y); `thumb` draws a raised thumb.
void hand(cairo_t* cr, double x, double y, double r, bool thumb, double turn = 0) {
  // From here the palm centre is the origin, so turn swings thumb and finger lines together around
  // it.
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_rotate(cr, turn);
  if (thumb) {
    // The thumb goes first so that the palm hides its root. With r = 38 it runs from y = -66.5 to
    // -17.1, while the palm's top edge is at -38. Its corner radius is half its width, which gives
    // fully round ends.
    roundRect(cr, -r * 0.28, -r * 1.75, r * 0.56, r * 1.3, r * 0.28);
    filledInk(cr, kSkin, 6);
  }
  circle(cr, 0, 0, r);
  filledInk(cr, kSkin, 6);
  ink(cr, 4);
  // Three finger creases at -0.38r, 0 and 0.38r, gathered in one path and stroked together after
  // the loop.
  for (int i = -1; i <= 1; ++i) {
    cairo_move_to(cr, -r * 0.55, i * r * 0.38);
    cairo_line_to(cr, r * 0.2, i * r * 0.38);
  }
  cairo_stroke(cr);
  cairo_restore(cr);
}

// A sleeve is one line stroked twice: 62 wide in the line colour, then 50 wide in the shirt
// colour. What remains of the first stroke is an outline of 6 units on each side, and the round
// caps shape the shoulder and the wrist end.
void arm(cairo_t* cr, double x0, double y0, double x1, double y1) {
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  setColor(cr, kLine);
  cairo_set_line_width(cr, 62);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke_preserve(cr);
  setColor(cr, kShirt);
  cairo_set_line_width(cr, 50);
  cairo_stroke(cr);
}

void body(cairo_t* cr) {
  // Shoulders and shirt; the frame cuts the figure at the waist.
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 440, 0, 649);
  const Rgb a = lighter(kShirt, 0.1), b = darker(kShirt, 0.2);
  cairo_pattern_add_color_stop_rgb(g, 0, a.r, a.g, a.b);
  cairo_pattern_add_color_stop_rgb(g, 1, b.r, b.g, b.b);
  // The shirt ends at y = 660, below the 649 frame height. Its bottom outline, 8 wide, covers 656
  // to 664 and so stays out of the picture, which makes the figure look cut off rather than
  // closed.
  cairo_move_to(cr, 70, 660);
  cairo_curve_to(cr, 70, 500, 140, 440, 243, 440);
  cairo_curve_to(cr, 346, 440, 416, 500, 416, 660);
  cairo_close_path(cr);
  cairo_set_source(cr, g);
  cairo_fill_preserve(cr);
  // The context holds its own reference to the pattern, so this gives up just the one from
  // creation.
  cairo_pattern_destroy(g);
  ink(cr, 8);
  cairo_stroke(cr);
  // neck, collar and the game's pin badge on the chest
  cairo_move_to(cr, 200, 446);
  cairo_line_to(cr, 243, 500);
  cairo_line_to(cr, 286, 446);
  ink(cr, 7);
  cairo_stroke(cr);
  pinPath(cr, 330, 540, 16, 582);
  filledInk(cr, pal::kHeat1, 5);
  circle(cr, 330, 540, 6);
  setColor(cr, pal::kWhite);
  cairo_fill(cr);
}

// The parameter left means left on screen; it matters for the slant of the Sad lid alone. The path
// must be empty on entry, because cairo_arc_negative would draw a line from an existing current
// point.
void eye(cairo_t* cr, double x, double y, const Look& l, bool left) {
  const double rx = 30, ry = 38;
  switch (l.eyes) {
    case Eyes::Happy:
      // Running backwards from -18 to -162 degrees passes through the top, giving an upward arch.
      // cairo_arc with the same angles would take the long way round underneath.
      cairo_arc_negative(cr, x, y + 10, 26, -0.1 * kPi, -0.9 * kPi);
      ink(cr, 9);
      cairo_stroke(cr);
      return;
    case Eyes::Closed:
      cairo_move_to(cr, x - 26, y + 2);
      cairo_curve_to(cr, x - 10, y + 14, x + 10, y + 14, x + 26, y + 2);
      ink(cr, 9);
      cairo_stroke(cr);
      return;
    case Eyes::Stars:
      star(cr, x, y, 36, 15, 5);
      filledInk(cr, pal::kYellow, 6);
      return;
    default:
      break;
  }
  // Wide eyes get a white 15% larger and, further down, a pupil of 13 instead of 16, so more white
  // shows around it.
  const double wide = l.eyes == Eyes::Wide ? 1.15 : 1.0;
  // A unit circle under a scale becomes an ellipse. The scale is undone before inking, because the
  // pen would otherwise be stretched with it; the path itself survives the restore.
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, rx * wide, ry * wide);
  circle(cr, 0, 0, 1);
  cairo_restore(cr);
  filledInk(cr, pal::kWhite, 6);
  // Both eyes get the same shift, so the gaze stays parallel. For Telling, the left eye at (185,
  // 278) puts its pupil at (177, 278): 8 to the left, while the 6 up cancels the built-in 6 down.
  double px = x + l.lookX + (l.eyes == Eyes::Side ? -12 : 0);
  double py = y + 6 + l.lookY;
  circle(cr, px, py, l.eyes == Eyes::Wide ? 13 : 16);
  setColor(cr, kLine);
  cairo_fill(cr);
  circle(cr, px + 5, py - 6, 5);
  setColor(cr, pal::kWhite);
  cairo_fill(cr);
  if (l.eyes == Eyes::HalfLid || l.eyes == Eyes::Sad || l.eyes == Eyes::Side) {
    // the upper lid, in skin colour, drawn over the eye
    cairo_save(cr);
    // The lid's clip is 3 units larger than the eye, which is half of the 6-wide outline, so the
    // lid covers the upper outline as well as the white.
    cairo_translate(cr, x, y);
    cairo_scale(cr, rx + 3, ry + 3);
    circle(cr, 0, 0, 1);
    cairo_restore(cr);
    cairo_clip(cr);
    // Height of the lid's edge. The pupil's top is at y - 10 when looking straight ahead, so
    // HalfLid at y - 2 hides its upper 8 units, while y - 14 just clears it.
    const double cut = l.eyes == Eyes::HalfLid ? y - 2 : y - 14;
    // Tilts the lid down towards the outer side of the face. For the left eye with cut = y - 14,
    // the edge runs from y - 4 at the outer end to y - 24 at the inner end; the right eye mirrors
    // this.
    const double slant = l.eyes == Eyes::Sad ? (left ? 10 : -10) : 0;
    cairo_move_to(cr, x - 40, cut - 50);
    cairo_line_to(cr, x + 40, cut - 50);
    cairo_line_to(cr, x + 40, cut - slant);
    cairo_line_to(cr, x - 40, cut + slant);
    cairo_close_path(cr);
    // the lid takes the face's own shading, so it does not show as a patch
    cairo_pattern_t* face = cairo_pattern_create_radial(243 - 40, 270 - 50, 20, 243, 270, 150);
    const Rgb hi = lighter(kSkin, 0.25);
    cairo_pattern_add_color_stop_rgb(face, 0, hi.r, hi.g, hi.b);
    cairo_pattern_add_color_stop_rgb(face, 1, kSkin.r, kSkin.g, kSkin.b);
    cairo_set_source(cr, face);
    cairo_fill(cr);
    cairo_pattern_destroy(face);
    cairo_move_to(cr, x - 40, cut + slant);
    cairo_line_to(cr, x + 40, cut - slant);
    ink(cr, 6);
    cairo_stroke(cr);
    cairo_reset_clip(cr);
  }
}

void brow(cairo_t* cr, double x, double y, const Look& l, bool left) {
  const double s = left ? 1 : -1;  // mirror for the right brow
  // Vertical offsets of the nose-side and temple-side ends, negative being up. With s flipping x,
  // the same pair of numbers serves both brows.
  double inner = 0, outer = 0;
  switch (l.brows) {
    case Brows::Neutral:
      inner = 0;
      outer = 0;
      break;
    case Brows::Up:
      inner = -14;
      outer = -10;
      break;
    case Brows::Angry:
      // The inner end drops 14 and the outer end rises 8, so the two brows form a V.
      inner = 14;
      outer = -8;
      break;
    case Brows::Sad:
      inner = -12;
      outer = 10;
      break;
    case Brows::Raised:
      // The one uneven setting: the left brow goes up by 16 to 18 while the right one sinks by 4.
      inner = left ? -16 : 4;
      outer = left ? -18 : 4;
      break;
  }
  cairo_move_to(cr, x - s * 28, y + outer);
  // The control points lie above the line between the ends, so even Neutral has a slight arch. For
  // Angry they come to y - 5 and y + 8, which follows the slope of the ends.
  cairo_curve_to(cr, x - s * 10, y - 8 + (inner + outer) / 2, x + s * 10, y - 6 + inner, x + s * 26,
                 y + inner);
  ink(cr, 11);
  cairo_stroke(cr);
}

void mouth(cairo_t* cr, double x, double y, const Look& l) {
  switch (l.mouth) {
    case Mouth::Smile:
      cairo_move_to(cr, x - 44, y - 6);
      // The corners are at y - 6 and the middle of the curve falls to y + 18, lower on screen,
      // hence a smile. Frown reverses this with corners at y + 18 and a middle at y - 1.5.
      cairo_curve_to(cr, x - 20, y + 26, x + 20, y + 26, x + 44, y - 6);
      ink(cr, 9);
      cairo_stroke(cr);
      break;
    case Mouth::Grin:
      cairo_move_to(cr, x - 58, y - 12);
      cairo_curve_to(cr, x - 40, y + 66, x + 40, y + 66, x + 58, y - 12);
      cairo_close_path(cr);
      filledInk(cr, hex("#7a1f2b"), 8);
      // filledInk() has used up the mouth's path, so it is built again as a clip that keeps teeth
      // and tongue inside the lips.
      cairo_save(cr);
      cairo_move_to(cr, x - 58, y - 12);
      cairo_curve_to(cr, x - 40, y + 66, x + 40, y + 66, x + 58, y - 12);
      cairo_close_path(cr);
      cairo_clip(cr);
      cairo_rectangle(cr, x - 60, y - 14, 120, 18);
      setColor(cr, pal::kWhite);
      cairo_fill(cr);
      // The mouth's lowest point is y + 46.5, above this circle's centre at y + 52, so just the
      // top of the tongue shows through the clip.
      circle(cr, x, y + 52, 24);
      setColor(cr, hex("#e86a6a"));
      cairo_fill(cr);
      cairo_restore(cr);
      break;
    case Mouth::Frown:
      cairo_move_to(cr, x - 38, y + 18);
      cairo_curve_to(cr, x - 16, y - 8, x + 16, y - 8, x + 38, y + 18);
      ink(cr, 9);
      cairo_stroke(cr);
      break;
    case Mouth::O:
      cairo_save(cr);
      cairo_translate(cr, x, y + 6);
      cairo_scale(cr, 16, 20);
      circle(cr, 0, 0, 1);
      cairo_restore(cr);
      filledInk(cr, hex("#7a1f2b"), 7);
      break;
    case Mouth::BigO:
      cairo_save(cr);
      cairo_translate(cr, x, y + 12);
      cairo_scale(cr, 34, 36);
      circle(cr, 0, 0, 1);
      cairo_restore(cr);
      filledInk(cr, hex("#7a1f2b"), 8);
      // This tongue needs no clip: it ends at y + 46, and the mouth ellipse reaches y + 48.
      circle(cr, x, y + 30, 16);
      setColor(cr, hex("#e86a6a"));
      cairo_fill(cr);
      break;
    case Mouth::Flat:
      cairo_move_to(cr, x - 30, y + 6);
      cairo_line_to(cr, x + 30, y + 2);
      ink(cr, 9);
      cairo_stroke(cr);
      break;
    case Mouth::Wavy:
      cairo_move_to(cr, x - 40, y + 6);
      cairo_curve_to(cr, x - 26, y - 8, x - 14, y - 8, x, y + 6);
      // The control points on both sides of the middle lie on one straight line, so the two waves
      // join without a kink.
      cairo_curve_to(cr, x + 14, y + 20, x + 26, y + 20, x + 40, y + 6);
      ink(cr, 9);
      cairo_stroke(cr);
      break;
    case Mouth::Smirk:
      cairo_move_to(cr, x - 34, y + 8);
      cairo_curve_to(cr, x - 6, y + 16, x + 20, y + 10, x + 38, y - 8);
      ink(cr, 9);
      cairo_stroke(cr);
      break;
  }
}

// Order matters here: the face covers the inner halves of the ears, the cap covers the forehead,
// and the features, drops and crown go on top.
void head(cairo_t* cr, const Look& l) {
  const double cx = 243, cy = 270, r = 150;
  cairo_save(cr);
  // The tilt pivots at (243, 390), just above the chin, so the head nods from the neck instead of
  // spinning about its centre. At -0.08 radians the face centre moves about 10 units left while
  // the chin barely shifts.
  cairo_translate(cr, cx, cy + 120);
  cairo_rotate(cr, l.tilt);
  cairo_translate(cr, -cx, -(cy + 120));
  // ears
  for (double ex : {cx - r + 4, cx + r - 4}) {
    circle(cr, ex, cy + 20, 30);
    filledInk(cr, kSkin, 7);
  }
  circle(cr, cx, cy, r);
  cairo_pattern_t* g = cairo_pattern_create_radial(cx - 40, cy - 50, 20, cx, cy, r);
  cairo_pattern_add_color_stop_rgb(g, 0, lighter(kSkin, 0.25).r, lighter(kSkin, 0.25).g,
                                   lighter(kSkin, 0.25).b);
  cairo_pattern_add_color_stop_rgb(g, 1, kSkin.r, kSkin.g, kSkin.b);
  cairo_set_source(cr, g);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(g);
  ink(cr, 8);
  cairo_stroke(cr);
  // cap in the header colour, brim to the left (the host faces into the screen)
  cairo_new_sub_path(cr);
  // With y down, 1.05 to 1.95 pi runs over the top of the head. The radius is 6 more than the face
  // and the centre 10 higher, so the cap stands clear of the skull.
  cairo_arc(cr, cx, cy - 10, r + 6, 1.05 * kPi, 1.95 * kPi);
  cairo_curve_to(cr, cx + r, cy - 50, cx - r, cy - 50, cx - r - 4, cy - 40);
  cairo_close_path(cr);
  filledInk(cr, kCap, 8);
  cairo_move_to(cr, cx - r - 4, cy - 40);
  cairo_curve_to(cr, cx - r - 60, cy - 36, cx - r - 70, cy - 14, cx - r - 40, cy - 10);
  cairo_curve_to(cr, cx - r + 10, cy - 16, cx - 40, cy - 36, cx - 20, cy - 46);
  cairo_close_path(cr);
  filledInk(cr, darker(kCap, 0.25), 7);
  // the cap's pin emblem
  pinPath(cr, cx + 20, cy - 112, 20, cy - 64);
  filledInk(cr, pal::kHeat1, 5);
  circle(cr, cx + 20, cy - 112, 7);
  setColor(cr, pal::kWhite);
  cairo_fill(cr);
  if (l.blush) {
    for (double bx : {cx - 92, cx + 92}) {
      circle(cr, bx, cy + 52, 22);
      // Partly transparent and without an outline, so the shading of the face shows through.
      setColor(cr, hex("#f08a7a"), 0.45);
      cairo_fill(cr);
    }
  }
  eye(cr, cx - 58, cy + 8, l, true);
  eye(cr, cx + 58, cy + 8, l, false);
  brow(cr, cx - 58, cy - 52, l, true);
  brow(cr, cx + 58, cy - 52, l, false);
  // nose
  cairo_move_to(cr, cx - 4, cy + 34);
  cairo_curve_to(cr, cx - 22, cy + 62, cx + 2, cy + 70, cx + 12, cy + 62);
  ink(cr, 7);
  cairo_stroke(cr);
  mouth(cr, cx, cy + 92, l);
  if (l.sweat) {
    // The drop starts and ends on the same tip, so no close is needed; the round pen caps finish
    // the point.
    cairo_move_to(cr, cx + 118, cy - 60);
    cairo_curve_to(cr, cx + 100, cy - 26, cx + 112, cy - 10, cx + 124, cy - 10);
    cairo_curve_to(cr, cx + 136, cy - 10, cx + 146, cy - 26, cx + 118, cy - 60);
    filledInk(cr, hex("#9fdcf5"), 5);
  }
  if (l.tear) {
    cairo_move_to(cr, cx - 70, cy + 40);
    cairo_curve_to(cr, cx - 84, cy + 70, cx - 76, cy + 84, cx - 66, cy + 84);
    cairo_curve_to(cr, cx - 56, cy + 84, cx - 50, cy + 70, cx - 70, cy + 40);
    filledInk(cr, hex("#9fdcf5"), 5);
  }
  if (l.crown) {
    // The base lies over the cap, which peaks at cy - 166. The middle spike reaches y = 24, so a
    // taller crown soon runs out of frame.
    cairo_move_to(cr, cx - 70, cy - 150);
    cairo_line_to(cr, cx - 84, cy - 230);
    cairo_line_to(cr, cx - 38, cy - 186);
    cairo_line_to(cr, cx, cy - 246);
    cairo_line_to(cr, cx + 38, cy - 186);
    cairo_line_to(cr, cx + 84, cy - 230);
    cairo_line_to(cr, cx + 70, cy - 150);
    cairo_close_path(cr);
    filledInk(cr, pal::kYellow, 7);
    for (int i = -1; i <= 1; ++i) {
      circle(cr, cx + i * 40, cy - 170, 8);
      setColor(cr, i == 0 ? pal::kHeat1 : pal::kHeat4);
      cairo_fill(cr);
    }
  }
  cairo_restore(cr);
}

void sparkles(cairo_t* cr) {
  // Entries are x, y and outer radius. The inner radius is 0.3 of the outer, which gives thin
  // four-pointed stars.
  const double pts[][3] = {
      {60, 120, 22}, {420, 90, 18}, {440, 330, 14}, {40, 360, 12}, {110, 40, 10}};
  for (auto& p : pts) {
    star(cr, p[0], p[1], p[2], p[2] * 0.3, 4);
    filledInk(cr, pal::kYellow, 4);
  }
}

void arms(cairo_t* cr, const Look& l) {
  switch (l.arms) {
    case Arms::Down:
      arm(cr, 110, 520, 80, 640);
      arm(cr, 376, 520, 406, 640);
      break;
    case Arms::ThumbUp:
      arm(cr, 376, 520, 420, 640);
      arm(cr, 110, 520, 80, 430);
      hand(cr, 80, 400, 38, true, -0.15);
      break;
    case Arms::BothUp:
      arm(cr, 110, 520, 50, 340);
      arm(cr, 376, 520, 436, 340);
      hand(cr, 48, 306, 36, false);
      hand(cr, 438, 306, 36, false);
      break;
    case Arms::Point:
      arm(cr, 376, 520, 420, 640);
      arm(cr, 110, 520, 66, 400);
      cairo_save(cr);
      cairo_translate(cr, 60, 368);
      // The finger uses the same centre and angle as the hand drawn after it, so the palm covers
      // the finger's base and both turn as one.
      cairo_rotate(cr, -0.5);
      roundRect(cr, -10, -70, 22, 60, 11);
      filledInk(cr, kSkin, 6);
      cairo_restore(cr);
      hand(cr, 60, 368, 34, false, -0.5);
      break;
    case Arms::Shrug:
      arm(cr, 110, 520, 36, 470);
      arm(cr, 376, 520, 450, 470);
      for (double hx : {30.0, 456.0}) {
        cairo_save(cr);
        cairo_translate(cr, hx, 440);
        cairo_scale(cr, 1.3, 0.7);
        circle(cr, 0, 0, 32);
        cairo_restore(cr);
        filledInk(cr, kSkin, 6);
      }
      break;
    case Arms::Crossed:
      // The second arm is painted over the first, which makes the crossing; the hands come after
      // both arms so that neither is buried under a sleeve.
      arm(cr, 120, 520, 330, 590);
      arm(cr, 366, 520, 156, 590);
      hand(cr, 350, 590, 30, false);
      hand(cr, 136, 590, 30, false);
      break;
    case Arms::Fist:
      arm(cr, 376, 520, 420, 640);
      arm(cr, 110, 520, 90, 400);
      hand(cr, 90, 380, 38, false);
      break;
    case Arms::Knock:
      arm(cr, 376, 520, 420, 640);
      arm(cr, 110, 520, 100, 330);
      hand(cr, 100, 300, 44, false, 0.3);
      break;
    case Arms::KnockHit:
      // the fist comes right up to the glass: bigger, and at the frame's left edge
      arm(cr, 376, 520, 420, 640);
      arm(cr, 110, 520, 40, 260);
      hand(cr, 52, 232, 62, false, 0.2);
      // Width and colour are enough here: the round line cap set by arm() is still active, because
      // hand() restores the state it found.
      cairo_set_line_width(cr, 6);
      setColor(cr, pal::kWhite, 0.9);
      for (int i = 0; i < 5; ++i) {
        // Five rays from -0.9 to 0.9 radians, fanned around 0, which points right, away from the
        // frame's edge. They start at 74, clear of the fist's radius of 62.
        const double a = -0.9 + i * 0.45;
        cairo_move_to(cr, 52 + 74 * std::cos(a), 232 + 74 * std::sin(a));
        cairo_line_to(cr, 52 + 100 * std::cos(a), 232 + 100 * std::sin(a));
      }
      cairo_stroke(cr);
      break;
    case Arms::KnockLow:
      arm(cr, 376, 520, 420, 640);
      // Same fist size as Knock but 36 units lower, so switching between the two poses moves the
      // fist up and down.
      arm(cr, 110, 520, 96, 360);
      hand(cr, 96, 336, 44, false, 0.1);
      break;
  }
}

}  // namespace

// Sparkles go behind the figure and the arms in front, so raised hands can overlap the face. The
// save and restore keep pen and transform changes from reaching the caller.
void drawAvatar(cairo_t* cr, Pose pose) {
  const Look l = lookFor(pose);
  cairo_save(cr);
  if (l.sparkles) sparkles(cr);
  body(cr);
  head(cr, l);
  arms(cr, l);
  cairo_restore(cr);
}

void drawHand(cairo_t* cr, int frame) {
  // A pointing hand seen from above, finger up; the press moves it down and
  // squashes it a little.
  const double dy = frame == 0 ? 0 : frame == 1 ? 8 : 16;
  const double squash = frame == 2 ? 0.96 : 1.0;
  cairo_save(cr);
  if (frame == 2) {
    // Two rings of radius 18 and 30, the outer one fainter (0.8, then 0.45). They are drawn before
    // the shift below, so they stay put under the hand.
    for (int i = 0; i < 2; ++i) {
      circle(cr, 62, 50, 18.0 + i * 12);  // kept inside the trimmed frame
      setColor(cr, pal::kWhite, 0.8 - i * 0.35);
      cairo_set_line_width(cr, 5);
      cairo_stroke(cr);
    }
  }
  // Points are squashed about y = 0 first and then moved down. In frame 2 the fingertip at y = 25
  // lands at 0.96 * 25 + 16 = 40.
  cairo_translate(cr, 0, dy);
  cairo_scale(cr, 1, squash);
  // Adds the outline without painting it, because the shadow, fill and outline calls below each
  // need to build it afresh.
  auto path = [](cairo_t* c) {
    cairo_move_to(c, 48, 40);
    cairo_curve_to(c, 48, 20, 76, 20, 76, 40);
    cairo_line_to(c, 76, 104);
    cairo_curve_to(c, 80, 92, 104, 92, 106, 110);
    cairo_curve_to(c, 110, 100, 132, 102, 134, 120);
    cairo_curve_to(c, 140, 112, 160, 116, 160, 134);
    cairo_line_to(c, 160, 170);
    cairo_curve_to(c, 160, 200, 140, 214, 116, 214);
    cairo_line_to(c, 84, 214);
    cairo_curve_to(c, 60, 214, 40, 196, 30, 170);
    cairo_line_to(c, 12, 126);
    cairo_curve_to(c, 8, 110, 28, 104, 38, 116);
    cairo_line_to(c, 48, 132);
    cairo_close_path(c);
  };
  softShadow(cr, path, 5, 4, 0.25);
  fillShape(cr, path, lighter(kSkin, 0.15), kSkin, 20, 214);
  outline(cr, path, kLine, 6);
  // the shirt cuff in the host's colour
  auto cuff = [](cairo_t* c) { roundRect(c, 70, 206, 96, 26, 10); };
  fillShape(cr, cuff, kShirt, darker(kShirt, 0.2), 206, 232);
  outline(cr, cuff, kLine, 5);
  cairo_restore(cr);
}

}  // namespace tarvok::tools::art
