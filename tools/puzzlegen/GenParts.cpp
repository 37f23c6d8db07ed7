// Things made of named parts: plants, animals, a face, vehicles and devices. Each drawing lists
// its parts' areas; the question names one, and the other parts are the decoys.
#include <stdexcept>

#include "Scene.h"

namespace tarvok::tools::puzzlegen {

namespace {

// One answerable thing in a drawing. The name is matched against the "part" parameter, and the
// areas stay in the drawing's own coordinates until the generator scales them to match what cairo
// drew.
struct Part {
  std::string name;
  std::vector<Area> areas;  // any of them is right (both ears, every leaf)
};

// Stores the box as its four corners in order around it, so the generator can scale or mirror it
// corner by corner like any other polygon. The centre and radius are unused zeros.
Area box(double x0, double y0, double x1, double y1) {
  return {false, {}, 0, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}};
}
Area circle(double x, double y, double r) {
  return {true, {x, y}, r, {}};
}

// Gives the point that stands for an area as a decoy: a circle's centre, or the centre of a
// polygon's bounding box. Taking the minimum and maximum makes it independent of corner order,
// which mirroring reverses.
Pt middle(const Area& a) {
  if (a.circle) return a.c;
  // The limits start inverted and far outside any drawing, so the first corner sets all four. A
  // polygon with no corners would give (0, 0).
  double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
  for (const Pt& v : a.poly) {
    x0 = std::min(x0, v.x);
    x1 = std::max(x1, v.x);
    y0 = std::min(y0, v.y);
    y1 = std::max(y1, v.y);
  }
  return {(x0 + x1) / 2, (y0 + y1) / 2};
}

// Fills the whole picture, whatever the drawing's scale.
void paint(Scene& s, const std::string& c) {
  s.color(c);
  // cairo_paint fills the clip region and ignores the current scale, so no size is needed. The
  // ground rectangles in the drawings do follow the scale, which is why they run far past the
  // edges.
  cairo_paint(s.cr);
}

// Draws a unit disc under a scale of rx by ry. The save and restore keep that scale from reaching
// later shapes. Neither radius may be zero, since cairo rejects a transform it cannot invert.
void ellipse(Scene& s, double x, double y, double rx, double ry, const std::string& c) {
  cairo_save(s.cr);
  cairo_translate(s.cr, x, y);
  cairo_scale(s.cr, rx, ry);
  s.disc(0, 0, 1, c);
  cairo_restore(s.cr);
}

// Strokes a chain of cubic curves. The list holds a start point and then groups of three: two
// control points and an end point. Four points make one curve and seven make two; an incomplete
// last group is ignored. The list must not be empty, as the first point is read unconditionally.
void curve(Scene& s, std::vector<Pt> v, double width, const std::string& c) {
  // Drops any path left on the context, which the stroke below would otherwise draw as well.
  cairo_new_path(s.cr);
  cairo_move_to(s.cr, v[0].x, v[0].y);
  for (std::size_t i = 1; i + 2 < v.size(); i += 3)
    cairo_curve_to(s.cr, v[i].x, v[i].y, v[i + 1].x, v[i + 1].y, v[i + 2].x, v[i + 2].y);
  s.color(c);
  cairo_set_line_width(s.cr, width);
  cairo_stroke(s.cr);
}

void leafShape(Scene& s, Pt base, double angle, double len, const std::string& c) {
  cairo_save(s.cr);
  cairo_translate(s.cr, base.x, base.y);
  cairo_rotate(s.cr, angle);
  cairo_new_path(s.cr);
  cairo_move_to(s.cr, 0, 0);
  // One curve runs out to the tip and the next returns along the other side. Each bulges by about
  // a quarter of the length, so a leaf of 150 is roughly 73 across.
  cairo_curve_to(s.cr, len * 0.3, -len * 0.35, len * 0.75, -len * 0.3, len, 0);
  cairo_curve_to(s.cr, len * 0.75, len * 0.3, len * 0.3, len * 0.35, 0, 0);
  s.color(c);
  cairo_fill(s.cr);
  // Drawn before the restore, so the vein follows the leaf's rotation; it stops at nine tenths of
  // the length to stay clear of the tip.
  s.line(0, 0, len * 0.9, 0, 2, "#ffffff");
  cairo_restore(s.cr);
}

// --- living things -------------------------------------------------------------------------

std::vector<Part> plant(Scene& s) {
  const double ground = 170;
  s.rect(-2000, ground, 4000, 2000, "#9c6644");
  // Negating left and top gives the right and bottom edges, which relies on the origin being the
  // middle of the picture. The pebbles come before the roots so that they never cover one.
  for (int k = 0; k < 40; ++k)
    s.disc(s.rng.uniform(s.left(), -s.left()), s.rng.uniform(ground + 20, -s.top() - 10),
           s.rng.uniform(3, 7), "#7f5539");
  const std::string root = "#e6ccb2";
  // Each root swings out and then back in: for k = 3 the second control point is at x 135 but the
  // tip at 114. All seven tips end at y 360, inside the root box, which reaches 370.
  for (int k = -3; k <= 3; ++k)
    curve(
        s,
        {{0, ground}, {k * 20.0, ground + 60}, {k * 45.0, ground + 110}, {k * 38.0, ground + 190}},
        k == 0 ? 8 : 5, root);
  s.line(0, ground + 5, 0, -200, 14, "#588157");
  leafShape(s, {0, 40}, -0.5, 150, "#3a5a40");
  leafShape(s, {0, -50}, kPi + 0.5, 140, "#3a5a40");
  leafShape(s, {0, -130}, -0.6, 110, "#3a5a40");
  // The modulus has to equal the number of colours in the list: a larger one could index past the
  // end, a smaller one would leave a colour unused. The same holds for the other drawings that
  // pick a colour this way.
  const std::string petal =
      std::vector<std::string>{"#ef476f", "#ffd166", "#c77dff"}[s.rng.next() % 3];
  // Eight petals sit 45 degrees apart, 52 from the flower's centre. Neighbouring centres are about
  // 40 apart and each radius is 34, so the petals overlap into a closed ring, and the heart drawn
  // next covers the middle.
  for (int k = 0; k < 8; ++k)
    s.disc(52 * std::cos(k * kPi / 4), -250 + 52 * std::sin(k * kPi / 4), 34, petal);
  s.disc(0, -250, 36, "#f4a261");
  // The areas are a little larger than the shapes but kept apart. The petals reach 52 + 34 = 86,
  // inside the flower's 92; that circle ends at y -158 and the stem box starts at -150. The stem
  // box stops at x 22 and the leaf boxes start at 25.
  return {{"flower", {circle(0, -250, 92)}},
          {"stem", {box(-22, -150, 22, 150)}},
          {"leaf", {box(25, -30, 140, 40), box(-138, -120, -25, -40), box(25, -185, 105, -125)}},
          {"root", {box(-150, ground + 30, 150, ground + 200)}}};
}

std::vector<Part> tree(Scene& s) {
  const double ground = 230;
  paint(s, "#caf0f8");
  s.rect(-2000, ground, 4000, 2000, "#7f5539");
  // The roots go in before the trunk, whose foot then hides the point where they all meet.
  for (int k = -2; k <= 2; ++k)
    curve(s,
          {{0, ground}, {k * 30.0, ground + 50}, {k * 70.0, ground + 80}, {k * 85.0, ground + 170}},
          k == 0 ? 14 : 9, "#582f0e");
  s.polygon({{-40, ground + 5}, {40, ground + 5}, {28, -60}, {-28, -60}}, "#6f4518");
  s.line(10, -40, 190, -170, 18, "#6f4518");  // a bare branch on the right
  s.line(-10, -50, -120, -120, 16, "#6f4518");
  for (const Pt& c :
       std::vector<Pt>{{-60, -200}, {40, -250}, {-150, -160}, {-20, -300}, {-100, -270}})
    s.disc(c.x, c.y, 95, "#52b788");
  // This list feeds both the drawing and the areas below, so an apple added here can be clicked
  // without further changes. The areas use radius 26 around a drawn 20.
  const std::vector<Pt> apples{{-150, -150}, {-40, -230}, {-100, -300}};
  for (const Pt& a : apples) {
    s.disc(a.x, a.y, 20, "#d00000");
    s.line(a.x, a.y - 20, a.x + 4, a.y - 30, 3, "#582f0e");
  }
  std::vector<Area> fruit;
  for (const Pt& a : apples) fruit.push_back(circle(a.x, a.y, 26));
  // The branch box covers just the outer stretch of the bare branch, from x 90, well clear of the
  // trunk box, which ends at 38.
  return {{"trunk", {box(-38, 0, 38, ground)}},
          {"branch", {box(90, -175, 200, -90)}},
          {"fruit", fruit},
          {"root", {box(-170, ground + 40, 170, ground + 180)}}};
}

std::vector<Part> fish(Scene& s) {
  paint(s, "#90e0ef");
  // The bubbles stay above y -236 even at their largest, so their random places never touch the
  // fish, whose back fin tops out at -190.
  for (int k = 0; k < 12; ++k)
    s.ring(s.rng.uniform(-300, 300), s.rng.uniform(-400, -250), s.rng.uniform(6, 14), 3, "#caf0f8");
  const std::string body =
      std::vector<std::string>{"#fb8500", "#ffb703", "#e76f51"}[s.rng.next() % 3];
  // Tail and fins are drawn before the body so that the ellipse covers their inner ends and they
  // seem to grow out of it.
  s.polygon({{140, 0}, {290, -120}, {260, 0}, {290, 120}}, "#e85d04");       // tail
  s.polygon({{-60, -100}, {20, -190}, {110, -150}, {100, -80}}, "#e85d04");  // back fin
  s.polygon({{-10, 80}, {60, 160}, {80, 80}}, "#e85d04");                    // belly fin
  ellipse(s, -20, 0, 190, 110, body);
  curve(s, {{-120, -60}, {-95, -20}, {-95, 20}, {-120, 60}}, 6, "#9d0208");  // gills
  s.disc(-150, -30, 20, "#ffffff");
  s.disc(-155, -30, 10, "#000000");
  // At y 25 the body's left edge is at x -205, so the mouth begins right on the outline. Moving or
  // resizing the body means moving this line and its box too.
  s.line(-205, 25, -175, 30, 5, "#9d0208");  // mouth
  return {{"tail", {box(160, -110, 285, 110)}},
          {"fin", {box(-40, -185, 105, -95)}},
          {"eye", {circle(-150, -30, 24)}},
          {"gills", {box(-130, -60, -80, 60)}},
          {"mouth", {box(-212, 8, -168, 46)}}};
}

std::vector<Part> bird(Scene& s) {
  paint(s, "#e0fbfc");
  s.line(-330, 210, 330, 180, 22, "#7f5539");  // branch
  const std::string body =
      std::vector<std::string>{"#3a86ff", "#e63946", "#2a9d8f"}[s.rng.next() % 3];
  // The tail goes under the body and the wing over it, so the order of these shapes matters.
  s.polygon({{90, 60}, {290, 170}, {250, 200}, {70, 110}}, "#1d3557");  // tail
  ellipse(s, 0, 40, 140, 100, body);
  s.disc(-110, -80, 70, body);                                         // head
  s.polygon({{-175, -100}, {-260, -70}, {-172, -55}}, "#ffb703");      // beak
  s.polygon({{-40, 10}, {120, -10}, {150, 60}, {10, 90}}, "#1d3557");  // wing
  s.disc(-120, -95, 14, "#ffffff");
  s.disc(-124, -95, 7, "#000000");
  // The legs start at y 135, just inside the body's lower edge, which leaves no gap, and end on
  // the branch. One foot box spans both.
  for (double x : {-30.0, 30.0}) {
    s.line(x, 135, x, 190, 6, "#ffb703");
    s.line(x, 190, x - 18, 205, 5, "#ffb703");
    s.line(x, 190, x + 18, 203, 5, "#ffb703");
  }
  return {{"beak", {box(-260, -105, -172, -50)}},
          {"wing", {box(-30, -10, 145, 85)}},
          {"tail", {box(160, 110, 290, 205)}},
          {"foot", {box(-55, 150, 55, 210)}},
          {"eye", {circle(-121, -95, 22)}}};
}

std::vector<Part> butterfly(Scene& s) {
  paint(s, "#f1faee");
  const std::string wing =
      std::vector<std::string>{"#ff006e", "#8338ec", "#fb5607"}[s.rng.next() % 3];
  // Draws each side from the same numbers with the sign of x flipped, so the halves stay
  // symmetrical; the areas below list both sides by hand and must be kept in step.
  for (double sx : {-1.0, 1.0}) {
    ellipse(s, sx * 140, -90, 135, 120, wing);
    ellipse(s, sx * 110, 120, 95, 90, wing);
    s.disc(sx * 150, -100, 35, "#ffbe0b");
    s.disc(sx * 110, 130, 25, "#ffbe0b");
    curve(s, {{0, -200}, {sx * 15, -260}, {sx * 50, -300}, {sx * 90, -320}}, 5, "#222222");
    s.disc(sx * 90, -320, 10, "#222222");
  }
  // Comes last to cover the inner edges of the wings, which reach to x 5 and 15, and the roots of
  // the antennae at y -200.
  ellipse(s, 0, 0, 24, 210, "#222222");
  return {{"antenna", {box(-100, -335, -30, -250), box(30, -335, 100, -250)}},
          {"wing",
           {box(-260, -190, -60, 0), box(60, -190, 260, 0), box(-195, 50, -40, 195),
            box(40, 50, 195, 195)}},
          {"body", {box(-26, -150, 26, 190)}}};
}

std::vector<Part> face(Scene& s) {
  paint(s, "#f8edeb");
  const std::string skin =
      std::vector<std::string>{"#f1c7a5", "#d4a373", "#8d5524"}[s.rng.next() % 3];
  // The ears are drawn first, and the head, 230 wide to each side, hides their inner halves.
  s.disc(-235, 0, 50, skin);  // ears
  s.disc(235, 0, 50, skin);
  ellipse(s, 0, 0, 230, 300, skin);
  ellipse(s, 0, -250, 200, 80, "#3d2b1f");  // hair
  for (double sx : {-1.0, 1.0}) {
    s.line(sx * 60, -85, sx * 140, -95, 12, "#3d2b1f");  // eyebrows
    ellipse(s, sx * 100, -30, 45, 25, "#ffffff");
    s.disc(sx * 100, -30, 16, "#2b2d42");
  }
  s.polygon({{0, -10}, {-30, 70}, {30, 70}}, "#c9a27e");                    // nose
  curve(s, {{-80, 140}, {-30, 185}, {30, 185}, {80, 140}}, 12, "#9d0208");  // mouth
  // Chin and forehead have no shape of their own; their boxes mark plain skin between the drawn
  // features. The chin box runs from y 225 to 290, between the mouth box, which ends at 195, and
  // the bottom of the head at 300.
  return {{"eye", {circle(-100, -30, 45), circle(100, -30, 45)}},
          {"nose", {box(-36, -15, 36, 78)}},
          {"mouth", {box(-90, 125, 90, 195)}},
          {"ear", {circle(-240, 0, 48), circle(240, 0, 48)}},
          {"eyebrow", {box(-150, -112, -50, -70), box(50, -112, 150, -70)}},
          {"chin", {box(-80, 225, 80, 290)}},
          {"forehead", {box(-110, -190, 110, -125)}}};
}

// --- vehicles ------------------------------------------------------------------------------

std::vector<Part> car(Scene& s) {
  paint(s, "#edf6f9");
  s.rect(-2000, 130, 4000, 2000, "#adb5bd");  // road
  // From here on this name is the body colour and hides the paint function, so the background has
  // to be filled before this line.
  const std::string paint =
      std::vector<std::string>{"#e63946", "#1d3557", "#2a9d8f"}[s.rng.next() % 3];
  // Facing right: the front is on the right.
  s.roundRect(-300, -30, 600, 130, 30, paint);
  s.polygon({{-190, -30}, {-120, -150}, {110, -150}, {190, -30}}, paint);
  s.polygon({{-170, -40}, {-112, -135}, {-10, -135}, {-10, -40}}, "#bde0fe");
  s.polygon({{10, -40}, {10, -135}, {100, -135}, {165, -40}}, "#bde0fe");
  s.line(0, -30, 0, 95, 3, "#343a40");
  s.roundRect(-70, 5, 40, 12, 6, "#dee2e6");  // door handle
  s.roundRect(170, -60, 40, 30, 8, paint);    // mirror
  s.rect(195, -50, 10, 20, "#212529");
  s.roundRect(270, 0, 30, 36, 8, "#ffd60a");   // headlight
  s.roundRect(-300, 5, 16, 30, 5, "#d00000");  // tail light
  s.rect(-330, 80, 40, 14, "#495057");         // exhaust
  // The wheels come after the body because their centres lie on its lower edge and they must cover
  // it.
  for (double x : {-180.0, 180.0}) {
    s.disc(x, 100, 62, "#212529");
    s.disc(x, 100, 28, "#ced4da");
  }
  // Only the front wheel has an area; the rear one is neither an answer nor a decoy. Mirroring
  // needs no special case, since the area at x 180 moves to the left along with the picture.
  return {{"frontWheel", {circle(180, 100, 64)}},
          {"headlight", {box(265, -5, 305, 41)}},
          {"mirror", {box(165, -68, 215, -25)}},
          {"handle", {box(-78, -5, -22, 27)}},
          {"exhaust", {box(-338, 66, -282, 106)}}};
}

std::vector<Part> bicycle(Scene& s) {
  paint(s, "#fefae0");
  const std::string frame =
      std::vector<std::string>{"#d62828", "#003049", "#2a9d8f"}[s.rng.next() % 3];
  for (double x : {-190.0, 190.0}) {
    s.ring(x, 120, 120, 14, "#212529");
    for (int k = 0; k < 8; ++k)
      s.line(x, 120, x + 110 * std::cos(k * kPi / 4), 120 + 110 * std::sin(k * kPi / 4), 2,
             "#6c757d");
  }
  // Frame, saddle, handlebar, crank and their boxes are placed from these three points, so moving
  // a point moves most of both together. The wheel centres and the chain's left end are separate
  // literals.
  const Pt crank{0, 130}, seat{-60, -100}, head{140, -110};
  s.line(-190, 120, crank.x, crank.y, 12, frame);
  s.line(-190, 120, seat.x, seat.y, 12, frame);
  s.line(seat.x, seat.y, crank.x, crank.y, 12, frame);
  s.line(seat.x, seat.y, head.x, head.y, 12, frame);
  s.line(crank.x, crank.y, head.x, head.y, 12, frame);
  s.line(head.x, head.y, 190, 120, 12, frame);
  s.line(seat.x, seat.y, seat.x - 15, seat.y - 50, 10, "#495057");
  s.roundRect(seat.x - 70, seat.y - 68, 110, 26, 12, "#212529");  // saddle
  s.line(head.x, head.y, head.x + 10, head.y - 70, 10, "#495057");
  s.line(head.x - 20, head.y - 70, head.x + 70, head.y - 80, 12, "#212529");  // handlebar
  s.ring(crank.x, crank.y, 34, 6, "#495057");                                 // chainring
  // The two runs of the chain go from the top and bottom of the chainring, y 96 and 164, to 12
  // above and below the rear hub at y 120.
  s.line(crank.x, crank.y - 34, -190, 108, 4, "#495057");
  s.line(crank.x, crank.y + 34, -190, 132, 4, "#495057");
  s.line(crank.x, crank.y, crank.x + 40, crank.y + 60, 8, "#495057");
  s.roundRect(crank.x + 20, crank.y + 55, 50, 18, 4, "#212529");  // pedal
  // The chain box also takes in the chainring and ends at y 170, while the pedal box starts at
  // 178, so a click cannot fit both.
  return {{"saddle", {box(seat.x - 78, seat.y - 75, seat.x + 48, seat.y - 35)}},
          {"handlebar", {box(head.x - 30, head.y - 98, head.x + 80, head.y - 58)}},
          {"pedal", {box(crank.x + 14, crank.y + 48, crank.x + 76, crank.y + 80)}},
          {"chain", {box(-200, crank.y - 45, 40, crank.y + 40)}},
          {"frontWheel", {circle(190, 120, 127)}}};
}

// --- devices -------------------------------------------------------------------------------

std::vector<Part> phone(Scene& s) {
  paint(s, "#e9ecef");
  const std::string shell =
      std::vector<std::string>{"#212529", "#495057", "#6d597a"}[s.rng.next() % 3];
  s.rect(-190, -200, 10, 70, "#868e96");  // volume keys on the left
  s.rect(-190, -110, 10, 70, "#868e96");
  s.rect(180, -160, 10, 100, "#868e96");  // power key on the right
  s.roundRect(-180, -380, 360, 760, 50, shell);
  s.roundRect(-160, -330, 320, 640, 16, "#a2d2ff");
  // Adding row and column shifts the colours by one on each row, so icons that touch sideways or
  // downwards always differ.
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 4; ++c)
      s.roundRect(
          -135 + c * 75, -290 + r * 95, 50, 50, 12,
          std::vector<std::string>{"#ffafcc", "#cdb4db", "#bde0fe", "#ffc8dd"}[(r + c) % 4]);
  s.disc(75, -355, 9, "#111111");               // front camera
  s.roundRect(-40, -360, 80, 9, 4, "#6c757d");  // earpiece
  s.roundRect(-25, 366, 50, 12, 5, "#111111");  // charging port on the bottom edge
  // The side keys are just 10 wide, so their boxes are about three times as wide to be easy to
  // hit. Both volume keys share one box that includes the gap between them.
  return {
      {"volume", {box(-200, -205, -170, -35)}}, {"power", {box(172, -165, 200, -55)}},
      {"camera", {circle(75, -355, 18)}},       {"speaker", {box(-48, -370, 48, -342)}},
      {"port", {box(-35, 356, 35, 384)}},
  };
}

std::vector<Part> laptop(Scene& s) {
  paint(s, "#f1f3f5");
  s.roundRect(-300, -330, 600, 400, 20, "#343a40");
  s.rect(-270, -300, 540, 340, "#90e0ef");
  s.disc(0, -315, 7, "#111111");  // webcam
  s.polygon({{-300, 80}, {300, 80}, {350, 330}, {-350, 330}}, "#adb5bd");
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 12; ++c) {
      // t is the row's middle as a fraction of the keyboard's depth, 0.125 for the first row and
      // 0.875 for the last. Rows widen with t to follow the sloping sides of the base.
      const double t = (r + 0.5) / 4, y = 114 + r * 32;
      // The left end is minus half the row's width, which keeps every row centred: the first is
      // 590 wide and starts at -295, the last is 650 wide and starts at -325.
      const double xl = -290 - 10 * t * 4 + c * ((580 + 80 * t) / 12.0);
      s.roundRect(xl + 3, y, (580 + 80 * t) / 12.0 - 6, 26, 4, "#f8f9fa");
    }
  s.roundRect(-90, 250, 180, 65, 8, "#ced4da");  // touchpad
  s.roundRect(-345, 280, 14, 24, 3, "#495057");  // port on the side
  s.roundRect(262, 84, 40, 24, 6, "#f8f9fa");    // power key above the keys
  s.ring(282, 96, 7, 3, "#2b9348");
  s.line(282, 87, 282, 94, 3, "#2b9348");
  // The boxes are stacked without overlap: power ends at y 111, the keyboard runs from 112 to 242
  // and the touchpad starts at 250.
  return {{"webcam", {circle(0, -315, 18)}},
          {"touchpad", {box(-90, 250, 90, 315)}},
          {"keyboard", {box(-280, 112, 280, 242)}},
          {"port", {box(-358, 268, -320, 314)}},
          {"power", {box(256, 80, 308, 111)}}};
}

std::vector<Part> camera(Scene& s) {
  paint(s, "#fff8e8");
  s.roundRect(-300, -170, 600, 360, 40, "#343a40");
  s.roundRect(-250, -220, 150, 60, 16, "#343a40");  // top plate on the left
  s.roundRect(120, -205, 70, 40, 10, "#c1121f");    // shutter button on the right
  s.roundRect(-60, -140, 110, 60, 10, "#212529");   // viewfinder window
  s.roundRect(-45, -130, 80, 40, 8, "#6c757d");
  s.roundRect(170, -130, 100, 50, 8, "#fefae0");  // flash
  // The lens is built from the outside in, each smaller disc covering the middle of the one
  // before.
  s.disc(0, 40, 140, "#212529");
  s.ring(0, 40, 125, 10, "#868e96");
  s.disc(0, 40, 80, "#1d3557");
  s.disc(-25, 15, 20, "#a8dadc");
  return {{"lens", {circle(0, 40, 142)}},
          {"shutter", {box(112, -212, 198, -160)}},
          {"flash", {box(165, -135, 275, -75)}},
          {"viewfinder", {box(-65, -145, 55, -75)}}};
}

std::vector<Part> washer(Scene& s) {
  paint(s, "#e7ecef");
  s.roundRect(-260, -370, 520, 740, 24, "#f8f9fa");
  s.rect(-260, -230, 520, 6, "#ced4da");
  s.roundRect(-230, -340, 150, 70, 8, "#dee2e6");  // detergent drawer
  s.rect(-190, -315, 70, 10, "#adb5bd");
  s.roundRect(-20, -335, 120, 56, 8, "#212529");  // display
  // The text position (40, -307) is the centre of the display rectangle, so the two have to move
  // together.
  s.text("0:45", 40, -307, 30, "#80ed99", true, "Noto Sans");
  s.disc(185, -305, 40, "#adb5bd");  // dial
  s.line(185, -305, 185, -338, 6, "#495057");
  s.disc(0, 70, 190, "#ced4da");
  s.disc(0, 70, 150, "#4a6fa5");
  s.disc(-50, 30, 35, "#bde0fe");
  return {{"drawer", {box(-235, -345, -75, -265)}},
          {"display", {box(-25, -340, 105, -274)}},
          {"dial", {circle(185, -305, 44)}},
          {"door", {circle(0, 70, 192)}}};
}

std::vector<Part> desk(Scene& s) {
  paint(s, "#f8f9fa");
  s.rect(-2000, 200, 4000, 2000, "#b08968");         // desk
  s.roundRect(-220, -300, 400, 270, 14, "#212529");  // monitor
  s.rect(-200, -280, 360, 230, "#a9def9");
  s.rect(-40, -30, 40, 120, "#495057");
  s.rect(-110, 90, 180, 16, "#495057");
  s.roundRect(230, -250, 110, 420, 12, "#343a40");  // tower
  s.disc(285, -200, 12, "#80ed99");
  s.roundRect(-300, 130, 380, 60, 10, "#dee2e6");  // keyboard
  for (int c = 0; c < 12; ++c) s.rect(-290 + c * 31, 142, 24, 16, "#adb5bd");
  s.roundRect(130, 130, 50, 70, 25, "#dee2e6");  // mouse
  s.line(155, 132, 155, 150, 3, "#adb5bd");
  s.roundRect(-335, -180, 70, 150, 14, "#6c757d");  // speaker
  s.disc(-300, -140, 22, "#343a40");
  s.disc(-300, -70, 16, "#343a40");
  // The monitor box covers the screen and its frame but not the stand, which belongs to no part.
  return {{"monitor", {box(-220, -300, 180, -30)}},
          {"tower", {box(230, -250, 340, 170)}},
          {"keyboard", {box(-300, 130, 80, 190)}},
          {"mouse", {box(125, 125, 185, 205)}},
          {"speaker", {box(-338, -183, -262, -27)}}};
}

using Drawing = std::vector<Part> (*)(Scene&);

// Looks a subject up by its exact name. An unknown name gives a null pointer, which the caller
// must test before calling.
Drawing findDrawing(const std::string& name) {
  // Built once, on the first call. A new drawing can be asked for only after it is entered here.
  static const std::vector<std::pair<std::string, Drawing>> all{
      {"plant", plant},   {"tree", tree},           {"fish", fish},
      {"bird", bird},     {"butterfly", butterfly}, {"face", face},
      {"car", car},       {"bicycle", bicycle},     {"phone", phone},
      {"laptop", laptop}, {"camera", camera},       {"washer", washer},
      {"desk", desk}};
  for (const auto& [n, d] : all)
    if (n == name) return d;
  return nullptr;
}

}  // namespace

// A drawing of a plant, animal, face, vehicle or device; the answer is the part asked for.
// "mirror" flips the drawing left to right, so the same subject does not always face one way.
TARVOK_PUZZLE_GENERATOR(gen_parts) {
  // Both values are required, as at() throws when a key is missing; mirror and scale have
  // defaults.
  const std::string subject = p.at("subject"), want = p.at("part");
  const Drawing draw = findDrawing(subject);
  if (!draw) throw std::runtime_error("unknown subject " + subject);
  const bool mirror = param(p, "mirror", false);
  // Wide subjects are drawn a little smaller, clear of the picture's faded edge.
  const double k = param(p, "scale", subject == "car" ? 0.86 : subject == "laptop" ? 0.9 : 1.0);
  cairo_save(s.cr);
  // A negative x scale flips the drawing about x = 0, which works because the drawings are laid
  // out around the origin.
  cairo_scale(s.cr, mirror ? -k : k, k);
  // The scale acts only on what cairo draws. The returned areas are still unscaled, so the loop
  // below has to apply the same factors.
  std::vector<Part> parts = draw(s);
  cairo_restore(s.cr);
  for (Part& part : parts)
    for (Area& a : part.areas) {
      // For a mirrored car at scale 0.86 the front wheel's centre (180, 100) becomes (-154.8, 86).
      a.c = {a.c.x * (mirror ? -k : k), a.c.y * k};
      // The radius takes the scale without the mirror's sign, or it would turn negative.
      a.r *= k;
      for (Pt& v : a.poly) v = {v.x * (mirror ? -k : k), v.y * k};
    }
  bool found = false;
  // Runs after the areas are scaled and goes through the whole list, adding every area of the
  // wanted part as a right answer.
  for (const Part& part : parts)
    if (part.name == want) {
      found = true;
      for (const Area& a : part.areas) s.areas.push_back(a);
    }
  // A misspelt part stops the generator here instead of giving a puzzle with no answer.
  if (!found) throw std::runtime_error(subject + " has no part " + want);
  // Each area of the other parts gives its own decoy, not each part: asking for the nose of the
  // face yields nine, as eyes, ears and eyebrows count twice.
  for (const Part& part : parts)
    if (part.name != want)
      for (const Area& a : part.areas) s.decoy(middle(a));
  s.radarShift = 30;
}

}  // namespace tarvok::tools::puzzlegen
