// Scenes in perspective (streets, railways, corridors), the body, simple machines, and the
// mosque and night-sky scenes of the religious puzzles.
#include <algorithm>

#include "Scene.h"

namespace tarvok::tools::puzzlegen {

namespace {

// A camera 1.6 m above the ground looking level: depth z maps to screen row y = horizon + F·1.6/z.
struct View {
  double horizon = -300, F = 1500;
  double y(double z) const { return horizon + F * 1.6 / z; }
  double x(double X, double z) const { return X * F / z; }
};

}  // namespace

// A straight street (or railway, or corridor) from the viewer to a far wall; the answer is the
// band across it at a fraction of its length, which perspective pushes towards the horizon.
TARVOK_PUZZLE_GENERATOR(gen_street) {
  const std::string style = param<std::string>(p, "style", "street");
  const double z0 = param(p, "near", 4.0), z1 = param(p, "far", 26.0);
  const double frac = param(p, "frac", 0.5), band = param(p, "band", 0.1);
  const double half = style == "rail" ? 0.9 : (style == "corridor" ? 1.6 : 3.0);
  View v;
  v.horizon = param(p, "horizon", -330.0);
  const double bottom = s.h / 2.0;
  const double zb = v.F * 1.6 / (bottom - v.horizon);  // depth seen at the picture's bottom row
  const double zs = std::max(z0, zb);
  if (style == "corridor") {
    s.background("#d8c7a8");
    s.polygon({{s.left(), v.horizon},
               {-s.left(), v.horizon},
               {-s.left(), -s.top()},
               {s.left(), -s.top()}},
              "#9c7b55");
    // Ceiling.
    s.polygon({{s.left(), s.top()},
               {-s.left(), s.top()},
               {v.x(half, z1), v.y(z1) - 2 * (v.y(z1) - v.horizon) - v.x(half, z1) * 1.2},
               {v.x(-half, z1), v.y(z1) - 2 * (v.y(z1) - v.horizon) - v.x(half, z1) * 1.2}},
              "#efe6d2");
  } else {
    s.rect(s.left(), s.top(), s.w, v.horizon - s.top() + 1, "#9fd3f0");
    s.rect(s.left(), v.horizon, s.w, -s.top() - v.horizon, style == "rail" ? "#a7b58a" : "#8fbf6a");
    // The sun, unless the far wall would hide most of it.
    const double wallTop = v.y(z1) - 2.5 * v.F / z1, wallHalf = v.x(half * 1.6, z1);
    if (wallHalf < 180 || wallTop > -340) s.disc(220, -380, 40, "#ffd166");
  }
  // Road surface from the bottom row to the far end.
  const std::vector<Pt> road{{v.x(-half, zs), v.y(zs)},
                             {v.x(half, zs), v.y(zs)},
                             {v.x(half, z1), v.y(z1)},
                             {v.x(-half, z1), v.y(z1)}};
  s.polygon(road, style == "rail" ? "#b5a48c" : (style == "corridor" ? "#c9a46b" : "#5b5f66"));
  // Far end: a wall across the road.
  const double wallH = style == "corridor" ? 2.6 : 2.5;
  const double fy = v.y(z1), fx = v.x(half * 1.6, z1), top = fy - wallH * v.F / z1;
  s.rect(-fx, top, 2 * fx, fy - top, style == "corridor" ? "#7d5a3c" : "#c97b63");
  // Even markings: lamps, sleepers or doors, so the player can count along the way.
  const int marks = param(p, "marks", 8);
  for (int i = 0; i <= marks; ++i) {
    const double z = z0 + (z1 - z0) * i / marks;
    if (z < zs) continue;
    const double y = v.y(z);
    if (style == "rail") {
      s.line(v.x(-half * 1.3, z), y, v.x(half * 1.3, z), y, std::max(2.0, 0.18 * v.F / z),
             "#6b4f35");
    } else if (style == "corridor") {
      const double dw = 0.45 * v.F / z, dh = 2.0 * v.F / z;
      s.rect(v.x(-half, z) - dw, y - dh, dw, dh, "#6d4c33");
      s.rect(v.x(half, z), y - dh, dw, dh, "#6d4c33");
    } else {
      const double ph = 3.2 * v.F / z, pw = std::max(1.5, 0.08 * v.F / z);
      for (double side : {-1.0, 1.0}) {
        const double x = v.x(side * (half + 0.5), z);
        s.line(x, y, x, y - ph, pw, "#3d405b");
        s.disc(x, y - ph, pw * 2.2, "#f2cc8f");
      }
      // Centre-line dashes, kept on the road: the nearest one's round cap would spill onto
      // the verge and blur where the street begins.
      cairo_save(s.cr);
      s.polygonPath(road);
      cairo_clip(s.cr);
      s.line(v.x(0, z), y, v.x(0, z + (z1 - z0) / marks * 0.45), v.y(z + (z1 - z0) / marks * 0.45),
             std::max(1.0, 0.12 * v.F / z), "#f1faee");
      cairo_restore(s.cr);
    }
  }
  if (style == "rail")
    for (double side : {-0.6, 0.6})
      s.line(v.x(side, zs), v.y(zs), v.x(side, z1), v.y(z1), 5, "#4a4e69");
  const double zm = z0 + (z1 - z0) * frac, d = (z1 - z0) * band;
  const double za = std::max(zs, zm - d), zc = zm + d;
  s.answerPoly({{v.x(-half, za), v.y(za)},
                {v.x(half, za), v.y(za)},
                {v.x(half, zc), v.y(zc)},
                {v.x(-half, zc), v.y(zc)}});
  // The tempting mistakes: the middle of the picture's road, and a point near the far end.
  s.decoy({0, (v.y(zs) + v.y(z1)) / 2});
  s.decoy({0, v.y(z0 + (z1 - z0) * 0.15)});
  s.decoy({0, v.y(z0 + (z1 - z0) * std::min(0.95, frac + 0.35))});
}

// A standing figure facing the viewer; the answer is a named part of the body.
TARVOK_PUZZLE_GENERATOR(gen_body) {
  s.background("#eef6f3");
  const std::string skin = "#f1c7a5", shirt = param<std::string>(p, "shirt", "#4d908e");
  s.disc(0, -330, 70, skin);                     // head
  s.rect(-25, -265, 50, 30, skin);               // neck
  s.roundRect(-120, -240, 240, 300, 40, shirt);  // trunk
  s.roundRect(-175, -230, 55, 260, 25, shirt);   // arms (viewer's left = figure's right)
  s.roundRect(120, -230, 55, 260, 25, shirt);
  s.disc(-148, 50, 32, skin);  // hands
  s.disc(148, 50, 32, skin);
  s.roundRect(-110, 60, 100, 330, 30, "#22577a");  // legs
  s.roundRect(10, 60, 100, 330, 30, "#22577a");
  for (double x : {-60.0, 60.0}) s.line(x - 32, 225, x + 32, 225, 3, "#1b4965");  // knees
  s.roundRect(-125, 380, 120, 40, 15, "#333333");                                 // shoes
  s.roundRect(5, 380, 120, 40, 15, "#333333");
  s.disc(-25, -340, 8, "#333333");
  s.disc(25, -340, 8, "#333333");
  s.line(-20, -300, 20, -300, 5, "#a23b3b");
  const std::string part = param<std::string>(p, "part", "heart");
  // Parts on the figure's left appear on the viewer's right.
  if (part == "heart")
    s.answerCircle({45, -150}, 42);
  else if (part == "stomach")
    s.answerCircle({10, -40}, 48);
  else if (part == "knee") {  // either knee is right
    s.answerBox(-110, 185, -10, 265);
    s.answerBox(10, 185, 110, 265);
  } else if (part == "leftElbow")
    s.answerCircle({148, -100}, 40);
  else if (part == "rightHand")
    s.answerCircle({-148, 50}, 40);
  else if (part == "liver")
    s.answerCircle({-50, -80}, 45);
  else if (part == "lungs")
    s.answerPoly({{-100, -220}, {100, -220}, {100, -110}, {-100, -110}});
  else if (part == "neck")
    s.answerBox(-30, -270, 30, -230);
  for (Pt d : std::vector<Pt>{{0, -330}, {-60, 300}, {60, 300}, {-148, -180}, {148, 30}})
    s.decoy(d);
}

// Simple machines: a lever to balance, gears that turn, a pulley.
TARVOK_PUZZLE_GENERATOR(gen_machine) {
  s.background("#f4f1de");
  const std::string kind = param<std::string>(p, "kind", "balance");
  if (kind == "balance") {
    // Weights a and b at the ends of a plank: it balances where a·da = b·db.
    const double a = param(p, "a", 2.0), b = param(p, "b", 1.0);
    const double x0 = -300, x1 = 300, y = 60;
    s.rect(x0, y - 10, x1 - x0, 20, "#8d6e63");
    auto box = [&](double x, double kg) {
      const double side = 50 + 18 * kg;
      s.rect(x - side / 2, y - 10 - side, side, side, "#3d5a80");
      s.text(std::to_string(int(kg)) + " كغ", x, y - 10 - side / 2, 26, "#ffffff");
    };
    box(x0 + 40, a);
    box(x1 - 40, b);
    const double fx = (x0 + 40) + (x1 - x0 - 80) * b / (a + b);
    s.line(x0, y + 30, x1, y + 30, 2, "#bbbbbb");
    s.polygon({{-300, 330}, {300, 330}, {300, 360}, {-300, 360}}, "#6b705c");
    s.answerPoly({{fx - 30, y + 12}, {fx + 30, y + 12}, {fx + 30, y + 60}, {fx - 30, y + 60}});
    s.hint = Pt{fx, y + 40};
    for (double d : {0.0, -150.0, 150.0}) s.decoy({d == 0 ? 0 : fx + d, y + 36});
  } else if (kind == "gears") {
    // A chain of touching gears alternates direction; the answer is every gear turning like the red
    // one.
    const int n = param(p, "n", 5);
    std::vector<Pt> c;
    std::vector<double> r;
    Pt at{-260, s.rng.uniform(-80, 80)};
    double rr = 60;
    for (int i = 0; i < n; ++i) {
      c.push_back(at);
      r.push_back(rr);
      const double nr = s.rng.uniform(45, 75);
      const double ang = s.rng.uniform(-0.7, 0.7);
      at = {at.x + (rr + nr + 6) * std::cos(ang), at.y + (rr + nr + 6) * std::sin(ang)};
      rr = nr;
    }
    // Centre the chain on its bounding box and shrink it when it would leave the picture.
    double bx0 = 1e9, bx1 = -1e9, by0 = 1e9, by1 = -1e9;
    for (int i = 0; i < n; ++i) {
      bx0 = std::min(bx0, c[i].x - r[i] - 12);
      bx1 = std::max(bx1, c[i].x + r[i] + 12);
      by0 = std::min(by0, c[i].y - r[i] - 40);
      by1 = std::max(by1, c[i].y + r[i] + 12);
    }
    const double fit = std::min({1.0, (s.w - 40) / (bx1 - bx0), (s.h - 40) / (by1 - by0)});
    const double mx0 = (bx0 + bx1) / 2, my0 = (by0 + by1) / 2;
    for (int i = 0; i < n; ++i) {
      c[i] = {(c[i].x - mx0) * fit, (c[i].y - my0) * fit};
      r[i] *= fit;
    }
    const double mx = 0, my = 0;
    for (int i = 0; i < n; ++i) {
      Pt q{c[i].x - mx, c[i].y - my};
      const int teeth = int(r[i] / 7);
      for (int k = 0; k < teeth; ++k) {
        const double a = 2 * kPi * k / teeth;
        s.line(q.x + r[i] * std::cos(a), q.y + r[i] * std::sin(a), q.x + (r[i] + 10) * std::cos(a),
               q.y + (r[i] + 10) * std::sin(a), 9, "#5f6b73");
      }
      s.disc(q.x, q.y, r[i], i == 0 ? "#e63946" : "#8a9ba8");
      s.disc(q.x, q.y, 10, "#2b2d42");
      if (i > 0 && i % 2 == 0)
        s.answerCircle(q, r[i] + 4);
      else if (i > 0)
        s.decoy(q);
    }
    // The arrow on the red gear shows its direction (clockwise).
    Pt q0{c[0].x - mx, c[0].y - my};
    s.color("#1d3557");
    cairo_new_path(s.cr);
    cairo_arc(s.cr, q0.x, q0.y, r[0] + 30, -2.2, -0.9);
    cairo_set_line_width(s.cr, 6);
    cairo_stroke(s.cr);
    const Pt tip{q0.x + (r[0] + 30) * std::cos(-0.9), q0.y + (r[0] + 30) * std::sin(-0.9)};
    s.polygon({{tip.x + 14, tip.y - 4}, {tip.x - 6, tip.y - 16}, {tip.x - 4, tip.y + 12}},
              "#1d3557");
  } else if (kind == "pulley") {
    // A load hangs from a rope over a wheel; the answer is the wheel's axle.
    s.rect(-320, -380, 640, 30, "#6d597a");
    s.line(0, -350, 0, -230, 8, "#6d597a");
    s.disc(0, -180, 70, "#b56576");
    s.disc(0, -180, 14, "#355070");
    s.line(-70, -180, -70, 200, 5, "#3d3d3d");
    s.line(70, -180, 70, 60, 5, "#3d3d3d");
    s.rect(20, 60, 100, 100, "#355070");
    s.disc(-70, 230, 26, "#e56b6f");
    s.answerCircle({0, -180}, 26);
    s.decoy({70, 110});
    s.decoy({-70, 230});
    s.decoy({0, -365});
  } else if (kind == "scissors") {
    // Two blades crossing at a pivot; the answer is the pivot. The pivot sits right of the
    // middle so that the finger rings fit in the picture.
    const Pt pv{50, 0};
    const double a = 0.33;
    for (double sgn : {1.0, -1.0}) {
      const Pt d{std::cos(a), sgn * std::sin(a)}, n{-d.y, d.x};
      auto at = [&](double t, double off) {
        return Pt{pv.x + d.x * t + n.x * off, pv.y + d.y * t + n.y * off};
      };
      // Blade: wide at the pivot, narrowing to the tip.
      s.polygon(
          {at(-20, -14), at(0, -14), at(270, -3), at(275, 0), at(270, 3), at(0, 14), at(-20, 14)},
          sgn > 0 ? "#adb5bd" : "#ced4da");
      // Shank to the finger ring.
      const Pt rc = at(-215, 0);
      s.line(pv.x, pv.y, at(-170, 0).x, at(-170, 0).y, 16, "#d62828");
      s.ring(rc.x, rc.y, 46, 15, "#d62828");
    }
    s.disc(pv.x, pv.y, 12, "#495057");
    s.disc(pv.x, pv.y, 4, "#dee2e6");
    s.answerCircle(pv, 22);
    s.decoy({pv.x + 210 * std::cos(a), pv.y + 210 * std::sin(a)});
    s.decoy({pv.x - 215 * std::cos(a), pv.y - 215 * std::sin(a)});
    s.decoy({pv.x - 110, 0});
  }
}

// A mosque in a drawn scene: dome, minaret, door, crescent on the dome.
TARVOK_PUZZLE_GENERATOR(gen_mosque) {
  const bool night = param(p, "night", false);
  s.background(night ? "#14213d" : "#a9d6e5");
  if (night)
    for (int i = 0; i < 50; ++i)
      s.disc(s.rng.uniform(s.left(), -s.left()), s.rng.uniform(s.top(), -100), s.rng.uniform(1, 3),
             "#ffffff");
  s.rect(s.left(), 250, s.w, -s.top() - 250, night ? "#2b2d42" : "#d4a373");
  const double mx = param(p, "x", 0.0);
  const std::string wall = "#f1e3c8", trim = "#2a9d8f";
  s.rect(mx - 220, -20, 440, 270, wall);
  // Dome.
  s.color(trim);
  cairo_new_path(s.cr);
  cairo_arc(s.cr, mx, -20, 150, kPi, 2 * kPi);
  cairo_fill(s.cr);
  s.line(mx, -170, mx, -215, 5, "#e9c46a");
  // Crescent on the finial.
  s.disc(mx, -235, 18, "#e9c46a");
  s.disc(mx + 8, -240, 15, night ? "#14213d" : "#a9d6e5");
  // Minaret.
  const double nx = mx + param(p, "minaret", 290.0);
  s.rect(nx - 28, -300, 56, 550, wall);
  s.rect(nx - 40, -200, 80, 22, trim);
  s.polygon({{nx - 30, -300}, {nx + 30, -300}, {nx, -380}}, trim);
  // Door and windows.
  s.color("#6d4c41");
  cairo_new_path(s.cr);
  cairo_move_to(s.cr, mx - 45, 250);
  cairo_line_to(s.cr, mx - 45, 150);
  cairo_arc(s.cr, mx, 150, 45, kPi, 2 * kPi);
  cairo_line_to(s.cr, mx + 45, 250);
  cairo_close_path(s.cr);
  cairo_fill(s.cr);
  for (double wx : {-150.0, 150.0}) s.roundRect(mx + wx - 25, 40, 50, 80, 22, "#264653");
  if (night) {
    // The new moon, low in the sky.
    const Pt m{param(p, "moonX", -250.0), param(p, "moonY", -330.0)};
    s.disc(m.x, m.y, 34, "#fefae0");
    s.disc(m.x + 14, m.y - 8, 30, "#14213d");
  }
  const std::string part = param<std::string>(p, "part", "dome");
  if (part == "dome")
    s.answerPoly(
        {{mx - 150, -20}, {mx - 106, -126}, {mx, -170}, {mx + 106, -126}, {mx + 150, -20}});
  else if (part == "minaret")
    s.answerBox(nx - 40, -380, nx + 40, 250);
  else if (part == "door")
    s.answerBox(mx - 45, 105, mx + 45, 250);
  else if (part == "crescent") {
    s.answerCircle({mx, -235}, 24);
    s.maxScale = 3;
  } else if (part == "moon")
    s.answerCircle({param(p, "moonX", -250.0), param(p, "moonY", -330.0)}, 40);
  for (Pt d : std::vector<Pt>{{mx, 200}, {nx, -330}, {mx - 150, 80}, {mx, -100}, {-250, 300}})
    s.decoy(d);
}

}  // namespace tarvok::tools::puzzlegen
