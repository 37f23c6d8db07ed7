// Drawn geometry: centres, midpoints and thirds, angles, number lines, timelines and clocks.
#include "Scene.h"

namespace tarvok::tools::puzzlegen {

namespace {
const char* kInk = "#2b3a55";
const char* kPaper = "#f7f3e8";

// Fills the background, so it has to run before a generator draws anything. The origin is the
// centre of the picture, which is why -s.left() and -s.top() serve as the right and bottom edges.
void grid(Scene& s) {
  s.background(kPaper);
  for (double x = s.left(); x < -s.left(); x += 40) s.line(x, s.top(), x, -s.top(), 1, "#e4ddc8");
  for (double y = s.top(); y < -s.top(); y += 40) s.line(s.left(), y, -s.left(), y, 1, "#e4ddc8");
}
}  // namespace

// Level 1: a ring with a red disc in the middle; the red disc is the answer.
TARVOK_PUZZLE_GENERATOR(gen_first_circle) {
  (void)p;
  grid(s);
  s.disc(0, 0, 250, "#dfe9f5");
  s.ring(0, 0, 250, 10, "#3a6ea5");
  s.disc(0, 0, 80, "#e53935");
  // The accepted circle has the radius of the red disc, so its whole area counts. The decoys lie
  // 200 to 227 units out, on the pale disc inside the ring.
  s.answerCircle({0, 0}, 80);
  s.decoy({0, -200});
  s.decoy({170, 150});
  s.decoy({-190, 120});
}

// A shape drawn off-centre; the answer is its centre (centroid for the triangle).
TARVOK_PUZZLE_GENERATOR(gen_shape_centre) {
  grid(s);
  const std::string shape = param<std::string>(p, "shape", "circle");
  const double size = param(p, "size", 220.0);
  const double tol = param(p, "tol", 24.0);
  const std::string fill = param<std::string>(p, "color", "#8ecae6");
  const Pt c{s.rng.uniform(-60, 60), s.rng.uniform(-60, 60)};
  // The default is an argument, so the random angle is drawn even when rot is given, and the
  // random sequence stays the same either way.
  const double rot = param(p, "rot", s.rng.uniform(0, kPi));
  std::vector<Pt> v;
  // Holds for shapes built symmetrically around c; the triangle replaces it below.
  Pt answer = c;
  // Appends n corners at distance r from c, turned by rot. The size is therefore the distance from
  // centre to corner, not a side: a square of size 220 has sides of about 311.
  auto regular = [&](int n, double r) {
    for (int k = 0; k < n; ++k)
      v.push_back(
          {c.x + r * std::cos(rot + 2 * kPi * k / n), c.y + r * std::sin(rot + 2 * kPi * k / n)});
  };
  if (shape == "circle") {
    s.disc(c.x, c.y, size, fill);
    s.ring(c.x, c.y, size, 5, kInk);
    // Steps of 2.1 radians are close to a third of a turn, so the three decoys spread around the
    // centre at 0.55 of the radius.
    for (int k = 0; k < 3; ++k)
      s.decoy({c.x + size * 0.55 * std::cos(rot + 2.1 * k),
               c.y + size * 0.55 * std::sin(rot + 2.1 * k)});
  } else if (shape == "ring") {
    s.ring(c.x, c.y, size, 14, fill);
    s.ring(c.x, c.y, size * 0.8, 4, kInk);
    for (int k = 0; k < 3; ++k)
      s.decoy(
          {c.x + size * 0.9 * std::cos(rot + 2.1 * k), c.y + size * 0.9 * std::sin(rot + 2.1 * k)});
  } else {
    if (shape == "square")
      regular(4, size);
    else if (shape == "hexagon")
      regular(6, size);
    else if (shape == "pentagon")
      regular(5, size);
    else if (shape == "triangle") {
      // A scalene triangle: the centroid is not where the eye first looks.
      v = {{c.x - size, c.y + size * 0.7},
           {c.x + size * 1.05, c.y + size * 0.55},
           {c.x + size * param(p, "apex", -0.3), c.y - size}};
      // The mean of the corners. With size 220 and apex -0.3 the x offsets are -220, 231 and -66,
      // the y offsets 154, 121 and -220, so the answer lies about 18.3 left of c and 18.3 below
      // it.
      answer = {(v[0].x + v[1].x + v[2].x) / 3, (v[0].y + v[1].y + v[2].y) / 3};
    } else if (shape == "rect") {
      v = {{c.x - size * 1.3, c.y - size * 0.7},
           {c.x + size * 1.3, c.y - size * 0.7},
           {c.x + size * 1.3, c.y + size * 0.7},
           {c.x - size * 1.3, c.y + size * 0.7}};
    }
    s.polygon(v, fill);
    // The outline is laid as a path once more because the stroke below needs a current path to
    // follow.
    s.polygonPath(v);
    s.color(kInk);
    cairo_set_line_width(s.cr, 5);
    cairo_stroke(s.cr);
    // Each decoy sits two thirds of the way from the answer to one of the first three corners.
    for (std::size_t k = 0; k < v.size() && k < 3; ++k)
      s.decoy({(v[k].x * 2 + answer.x) / 3, (v[k].y * 2 + answer.y) / 3});
  }
  s.answerCircle(answer, tol);
}

// Two marked points; the answer lies at a fraction of the way from the first (red) to the second.
TARVOK_PUZZLE_GENERATOR(gen_midpoint) {
  grid(s);
  const double frac = param(p, "frac", 0.5);
  // The line is tilted by at most 0.6 radians from either the horizontal or the vertical, with
  // even odds.
  const double ang = s.rng.uniform(-0.6, 0.6) + (s.rng.chance(0.5) ? 0 : kPi / 2);
  const double len = param(p, "len", 520.0);
  // Only the red end is jittered. That moves the midpoint by up to 15 units on each axis, so the
  // answer is not simply the centre of the picture.
  const Pt a{-len / 2 * std::cos(ang) + s.rng.uniform(-30, 30),
             -len / 2 * std::sin(ang) + s.rng.uniform(-30, 30)};
  const Pt b{len / 2 * std::cos(ang), len / 2 * std::sin(ang)};
  if (param(p, "line", true)) s.line(a.x, a.y, b.x, b.y, 6, kInk);
  s.disc(a.x, a.y, 16, "#e63946");
  s.disc(b.x, b.y, 16, "#1f6fd1");  // the questions call it the blue dot
  const Pt m{a.x + (b.x - a.x) * frac, a.y + (b.y - a.y) * frac};
  s.answerCircle(m, param(p, "tol", 26.0));
  // Decoys stay on the same line: for a fraction of 0.5 they fall at 0.3, 0.7 and 0.85.
  for (double d : {-0.2, 0.2, 0.35})
    s.decoy({a.x + (b.x - a.x) * (frac + d), a.y + (b.y - a.y) * (frac + d)});
}

// An angle with an arc; the answer is where the bisector meets the arc.
TARVOK_PUZZLE_GENERATOR(gen_angle) {
  grid(s);
  const double open = param(p, "deg", 70.0) * kPi / 180;
  // Taking off half the opening leaves the bisector at the random tilt itself, within 0.5 radians
  // of horizontal however wide the angle is.
  const double base = s.rng.uniform(-0.5, 0.5) - open / 2;
  const Pt o{-200 + s.rng.uniform(-20, 20), 150 + s.rng.uniform(-20, 20)};
  const double len = 420, arc = param(p, "arc", 260.0);
  const double a0 = base - open * 0.0, a1 = base + open;
  // Angles are negated because y grows downwards; a larger angle then turns upwards on the
  // picture.
  const Pt e0{o.x + len * std::cos(-a0), o.y + len * std::sin(-a0)},
      e1{o.x + len * std::cos(-a1), o.y + len * std::sin(-a1)};
  s.line(o.x, o.y, e0.x, e0.y, 6, kInk);
  s.line(o.x, o.y, e1.x, e1.y, 6, kInk);
  s.color("#f4a261");
  cairo_new_path(s.cr);
  // The end angle -a1 is smaller than -a0, so the arc has to run in the negative direction. A
  // plain cairo_arc would go the long way round, outside the opening.
  cairo_arc_negative(s.cr, o.x, o.y, arc, -a0, -a1);
  cairo_set_line_width(s.cr, 5);
  cairo_stroke(s.cr);
  const double mid = (a0 + a1) / 2;
  s.answerCircle({o.x + arc * std::cos(-mid), o.y + arc * std::sin(-mid)}, param(p, "tol", 26.0));
  // Two decoys are on the arc near the arms, at 15% and 85% of the opening, and the third is on
  // the bisector at half the radius.
  for (double f : {0.15, 0.85})
    s.decoy({o.x + arc * std::cos(-(a0 + open * f)), o.y + arc * std::sin(-(a0 + open * f))});
  s.decoy({o.x + arc * 0.5 * std::cos(-mid), o.y + arc * 0.5 * std::sin(-mid)});
}

// A ruler with unlabelled minor ticks; the answer is the tick of a value.
TARVOK_PUZZLE_GENERATOR(gen_numberline) {
  grid(s);
  const double from = param(p, "from", 0.0), to = param(p, "to", 100.0),
               step = param(p, "step", 10.0);
  const double value = param(p, "value", 70.0);
  const double x0 = -310, x1 = 310, y = param(p, "y", 40.0);
  // Maps a value to its x position, so from and to must differ. On a scale of 0 to 100, the value
  // 70 lands at -310 + 0.7 * 620 = 124.
  auto X = [&](double v) { return x0 + (v - from) / (to - from) * (x1 - x0); };
  s.rect(x0 - 20, y - 60, x1 - x0 + 40, 90, "#ffe8a3");
  s.line(x0, y, x1, y, 5, kInk);
  // The small slack keeps the last tick when repeated addition overshoots slightly, as with a step
  // of 0.1. The step must be positive or the loop does not end.
  for (double v = from; v <= to + 1e-9; v += step) s.line(X(v), y - 22, X(v), y + 22, 3, kInk);
  const double minor = param(p, "minor", 0.0);
  if (minor > 0)
    for (double v = from; v <= to + 1e-9; v += minor) s.line(X(v), y - 10, X(v), y + 10, 2, kInk);
  // std::to_string prints six decimals, so 70.000000 is cut to "70." and then "70", and 2.500000
  // to "2.5". The decimal point stops the trimming, which is why 100 keeps its own zeros.
  auto label = [](double v) {
    std::string t = std::to_string(v);
    t.erase(t.find_last_not_of('0') + 1);
    if (!t.empty() && t.back() == '.') t.pop_back();
    return t;
  };
  s.text(label(from), X(from), y + 50, 30, kInk);
  s.text(label(to), X(to), y + 50, 30, kInk);
  if (p.contains("mark"))
    s.text(label(p["mark"].get<double>()), X(p["mark"].get<double>()), y + 50, 30, kInk);
  const double tickGap = X(from + (minor > 0 ? minor : step)) - X(from);
  // With the default step the ticks are 62 apart and the radius is 27.9, short of the neighbouring
  // ticks.
  s.answerCircle({X(value), y}, std::max(12.0, tickGap * 0.45));
  for (double d : {-2.0, 2.0, 3.0}) s.decoy({X(value) + d * std::max(tickGap, 45.0), y});
}

// A timeline of years; the answer is the year of a well-known event.
TARVOK_PUZZLE_GENERATOR(gen_timeline) {
  s.background("#fdf6e3");
  const int from = param(p, "from", 1900), to = param(p, "to", 2000), major = param(p, "major", 50),
            minor = param(p, "minor", 10);
  const int year = param(p, "year", 1969);
  const double x0 = -320, x1 = 320, y = 0;
  auto X = [&](double v) { return x0 + (v - from) / double(to - from) * (x1 - x0); };
  s.rect(x0 - 30, y - 14, x1 - x0 + 60, 28, "#b08968");
  // Thick ticks are multiples of major, while labels count from the first year, so from should
  // itself be a multiple of major, as 1900 is of 50.
  for (int v = from; v <= to; v += minor)
    s.line(X(v), y - 30, X(v), y + 30, v % major == 0 ? 5 : 2, "#5c4033");
  for (int v = from; v <= to; v += major) s.text(std::to_string(v), X(v), y + 62, 28, "#5c4033");
  const double perYear = (x1 - x0) / double(to - from);
  // The tolerance is given in years: by default 4 years at 6.4 units each make 25.6, and 14 is the
  // floor for long spans.
  s.answerCircle({X(year), y}, std::max(14.0, perYear * param(p, "years", 4.0)));
  for (int d : {-3, 3, 5}) s.decoy({X(year + d * minor), y});
}

// A clock face; the answer is the numeral a hand points to.
TARVOK_PUZZLE_GENERATOR(gen_clock) {
  s.background("#e9f1f7");
  const double R = 280;
  s.disc(0, 0, R, "#ffffff");
  s.ring(0, 0, R, 14, "#264653");
  for (int n = 1; n <= 12; ++n) {
    // An hour is 30 degrees, and the quarter turn taken off puts 12 at the top: 3 comes out at 0
    // degrees, to the right.
    const double a = n * kPi / 6 - kPi / 2;
    s.text(std::to_string(n), (R - 55) * std::cos(a), (R - 55) * std::sin(a), 40, "#264653");
  }
  for (int m = 0; m < 60; ++m) {
    const double a = m * kPi / 30;
    const double r0 = m % 5 == 0 ? R - 22 : R - 14;
    s.line(r0 * std::cos(a), r0 * std::sin(a), (R - 7) * std::cos(a), (R - 7) * std::sin(a),
           m % 5 == 0 ? 4 : 2, "#264653");
  }
  if (p.contains("hour")) {
    // The minutes move the hour hand as well: at 3:30 it points to 3.5, halfway between two
    // numerals.
    const double hh = p["hour"].get<double>() + param(p, "minute", 0.0) / 60;
    const double a = hh * kPi / 6 - kPi / 2;
    s.line(0, 0, 140 * std::cos(a), 140 * std::sin(a), 14, "#2a9d8f");
    const double am = param(p, "minute", 0.0) * kPi / 30 - kPi / 2;
    s.line(0, 0, 200 * std::cos(am), 200 * std::sin(am), 8, "#e76f51");
  }
  // Drawn after the hands so that it covers the joint where they start.
  s.disc(0, 0, 14, "#264653");
  const int target = param(p, "target", 3);
  const double a = target * kPi / 6 - kPi / 2;
  s.answerCircle({(R - 55) * std::cos(a), (R - 55) * std::sin(a)}, 42);
  // Lies 15 units further out than the numeral, still inside the answer circle of radius 42.
  s.hint = Pt{(R - 40) * std::cos(a), (R - 40) * std::sin(a)};
  for (int d : {3, 6, 9}) {
    // The sum may pass 12, which needs no wrapping because sine and cosine repeat after a full
    // turn.
    const double b = (target + d) * kPi / 6 - kPi / 2;
    s.decoy({(R - 55) * std::cos(b), (R - 55) * std::sin(b)});
  }
}

}  // namespace tarvok::tools::puzzlegen
