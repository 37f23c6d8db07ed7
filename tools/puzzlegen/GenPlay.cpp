// Mazes, spot-the-difference pairs, sports fields and the hidden ball.
#include <algorithm>
#include <set>
#include <stdexcept>

#include "Scene.h"

namespace tarvok::tools::puzzlegen {

// A maze with one entrance and three doors; walls cut every door but one off the entrance.
TARVOK_PUZZLE_GENERATOR(gen_maze) {
  s.background("#fdfcdc");
  // Cells are numbered row by row, c = y * C + x, so with 10 columns cell 23 is column 3 of row 2.
  // The door columns below are distinct only from C = 5 up; the default 10 gives 1, 5 and 8.
  const int C = param(p, "cols", 10), R = param(p, "rows", 12);
  const double margin = 40, bottomSpace = 110;
  // The tighter of the two fits is taken, so cells stay square and the maze stays inside the
  // margins. bottomSpace leaves room for the doors, which reach 77 px below the last row.
  const double cell = std::min((s.w - 2 * margin) / C, (s.h - 2 * margin - bottomSpace) / R);
  const double x0 = -C * cell / 2, y0 = s.top() + margin + 20;
  // A door on the good path cannot be cut off; such a maze is drawn again.
  std::set<std::pair<int, int>> open;  // passages between neighbouring cells (low, high)
  const std::vector<int> doors{1, C / 2, C - 2};
  int entrance = 1, answerDoor = 0;
  for (int attempt = 0;; ++attempt) {
    if (attempt == 50) throw std::runtime_error("no fair maze in 50 attempts");
    // Each attempt starts from a solid grid; passages left from a rejected maze would join into
    // loops, and one cut per door would no longer be enough.
    open.clear();
    bool fair = true;
    // Tree of passages: randomized depth-first search.
    std::vector<bool> seen(C * R, false);
    std::vector<int> stack{0};
    seen[0] = true;
    while (!stack.empty()) {
      // The top of the stack is the current cell. It moves to a random unseen neighbour, or is
      // popped at a dead end. Each cell is entered once, so the passages form a tree with exactly
      // one path between two cells, which the door cutting below relies on.
      const int c = stack.back();
      std::vector<int> nb;
      const int x = c % C, y = c / C;
      if (x > 0 && !seen[c - 1]) nb.push_back(c - 1);
      if (x < C - 1 && !seen[c + 1]) nb.push_back(c + 1);
      if (y > 0 && !seen[c - C]) nb.push_back(c - C);
      if (y < R - 1 && !seen[c + C]) nb.push_back(c + C);
      if (nb.empty()) {
        stack.pop_back();
        continue;
      }
      const int n = nb[s.rng.between(0, int(nb.size()) - 1)];
      seen[n] = true;
      open.insert({std::min(c, n), std::max(c, n)});
      stack.push_back(n);
    }
    entrance = s.rng.between(1, C - 2);
    answerDoor = s.rng.between(0, 2);
    // Paths from the entrance through the tree.
    auto pathTo = [&](int goal) {
      // Breadth-first search, where prev holds -2 for an unvisited cell, -1 for the entrance, and
      // otherwise the cell it was reached from.
      std::vector<int> prev(C * R, -2);
      std::vector<int> q{entrance};
      prev[entrance] = -1;
      // The queue grows while it is read, so it is walked by index; push_back could invalidate an
      // iterator.
      for (std::size_t i = 0; i < q.size(); ++i) {
        const int c = q[i];
        for (int n : {c - 1, c + 1, c - C, c + C}) {
          if (n < 0 || n >= C * R || prev[n] != -2) continue;
          // Consecutive numbers are not always neighbours: with 10 columns, cells 9 and 10 lie at
          // opposite ends of different rows.
          if ((n == c - 1 || n == c + 1) && n / C != c / C) continue;
          if (!open.count({std::min(c, n), std::max(c, n)})) continue;
          prev[n] = c;
          q.push_back(n);
        }
      }
      std::vector<std::pair<int, int>> edges;
      // Walks back from the goal, so the passages are listed door first. An unreached goal (prev
      // -2) gives an empty list, and so does a goal that is the entrance itself (prev -1).
      for (int c = goal; prev[c] >= 0; c = prev[c])
        edges.push_back({std::min(c, prev[c]), std::max(c, prev[c])});
      return edges;
    };
    const int goalCell = (R - 1) * C + doors[answerDoor];
    const auto good = pathTo(goalCell);
    std::set<std::pair<int, int>> keep(good.begin(), good.end());
    for (int d = 0; d < 3; ++d) {
      if (d == answerDoor) continue;
      // The path is searched again for each door because an earlier cut may already have severed
      // this one; the list is then empty and nothing more is closed. In a tree, one closed passage
      // is enough to cut a door off.
      const auto path = pathTo((R - 1) * C + doors[d]);
      // Close the passage nearest the door that the good path does not need.
      for (const auto& e : path)
        if (!keep.count(e)) {
          open.erase(e);
          break;
        }
    }
    // The puzzle is only fair if exactly one door is reachable: check it.
    for (int d = 0; d < 3; ++d) {
      const bool reachable =
          (R - 1) * C + doors[d] == entrance || !pathTo((R - 1) * C + doors[d]).empty();
      // This fails when a wrong door lies on the good path itself: all its passages are in keep,
      // none was closed, and the door is still reachable.
      if (reachable != (d == answerDoor)) fair = false;
    }
    if (fair) break;
  }
  // Walls.
  const std::string ink = "#3d405b";
  for (int y = 0; y < R; ++y)
    for (int x = 0; x < C; ++x) {
      const int c = y * C + x;
      const double cx = x0 + x * cell, cy = y0 + y * cell;
      // Each cell draws its right and bottom walls; left and top walls are drawn only along the
      // outer edge, so a shared wall is not drawn twice. The last column is tested first because
      // there c + 1 is already a cell of the next row.
      if (x == C - 1 || !open.count({c, c + 1}))
        s.line(cx + cell, cy, cx + cell, cy + cell, 5, ink);
      if (x == 0) s.line(cx, cy, cx, cy + cell, 5, ink);
      if (y == 0 && x != entrance) s.line(cx, cy, cx + cell, cy, 5, ink);
      const bool door = y == R - 1 && std::find(doors.begin(), doors.end(), x) != doors.end();
      if ((y == R - 1 && !door) || (y < R - 1 && !open.count({c, c + C})))
        s.line(cx, cy + cell, cx + cell, cy + cell, 5, ink);
    }
  // Entrance arrow and the three doors.
  const double ex = x0 + (entrance + 0.5) * cell;
  s.polygon({{ex - 14, y0 - 34}, {ex + 14, y0 - 34}, {ex, y0 - 8}}, "#2a9d8f");
  const std::vector<std::string> doorColors{"#e63946", "#457b9d", "#f4a261"};
  const bool covered = param(p, "covers", false);
  for (int d = 0; d < 3; ++d) {
    const Pt at{x0 + (doors[d] + 0.5) * cell, y0 + R * cell + 45};
    s.roundRect(at.x - 26, at.y - 32, 52, 64, 10, doorColors[d]);
    s.disc(at.x + 12, at.y, 4, "#ffffff");
    // The answer door gets a cover like the others, so the covers do not give it away.
    if (covered) s.covers.push_back({34, at});
    if (d == answerDoor)
      s.answerBox(at.x - 30, at.y - 36, at.x + 30, at.y + 36);
    else
      s.decoy(at);
  }
}

namespace {

// kind selects the shape in drawThing and r is its nominal size, which parts may exceed: a
// balloon's string ends 1.5 r below its centre. The position is in upper-panel coordinates. The
// sun ignores color.
struct Thing {
  int kind;
  double x, y, r;
  std::string color;
};

// The palette colour farthest from c, so a recoloured thing is plain to see (pink to red was not).
std::string contrasting(const std::string& c) {
  const Rgb a = hex(c);
  std::string best = "#457b9d";
  // Starts below any squared distance, so the first candidate is always accepted; on a tie the
  // earlier one stays. Squares are enough for ranking. A white cloud becomes #1d3557, whose
  // channels differ by 226, 202 and 168, more in total than any other candidate's.
  double far = -1;
  for (const char* cand : {"#e63946", "#457b9d", "#2a9d8f", "#e9c46a", "#8338ec", "#fb8500",
                           "#6a994e", "#ff006e", "#1d3557"}) {
    const Rgb b = hex(cand);
    const double d =
        (a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b);
    if (d > far) {
      far = d;
      best = cand;
    }
  }
  return best;
}

// dy moves the drawing to the other panel without touching the thing's own position. Within each
// shape the later parts cover the earlier ones.
void drawThing(Scene& s, const Thing& t, double dy) {
  const double x = t.x, y = t.y + dy, r = t.r;
  switch (t.kind) {
    case 0:  // house
      s.rect(x - r, y - r * 0.2, 2 * r, r * 1.2, t.color);
      s.polygon({{x - r * 1.15, y - r * 0.2}, {x, y - r * 1.1}, {x + r * 1.15, y - r * 0.2}},
                "#9b2226");
      s.rect(x - r * 0.25, y + r * 0.35, r * 0.5, r * 0.65, "#5e3023");
      break;
    case 1:  // tree
      s.rect(x - r * 0.15, y, r * 0.3, r, "#7f5539");
      s.disc(x, y - r * 0.2, r * 0.7, t.color);
      break;
    case 2:  // flower
      // 1.2566 is a fifth of a full turn in radians, so the five petals are evenly spaced.
      for (int k = 0; k < 5; ++k)
        s.disc(x + r * 0.4 * std::cos(k * 1.2566), y + r * 0.4 * std::sin(k * 1.2566), r * 0.32,
               t.color);
      s.disc(x, y, r * 0.25, "#ffd60a");
      break;
    case 3:  // balloon
      s.line(x, y + r * 0.6, x, y + r * 1.5, 2, "#555555");
      s.disc(x, y, r * 0.6, t.color);
      break;
    case 4:  // cloud
      s.disc(x - r * 0.45, y, r * 0.4, t.color);
      s.disc(x, y - r * 0.2, r * 0.5, t.color);
      s.disc(x + r * 0.45, y, r * 0.4, t.color);
      break;
    case 5:  // sun
      // The rays start at the centre; the disc drawn next hides their inner part.
      for (int k = 0; k < 8; ++k)
        s.line(x, y, x + r * std::cos(k * kPi / 4), y + r * std::sin(k * kPi / 4), 4, "#ffb703");
      s.disc(x, y, r * 0.6, "#ffd60a");
      break;
    default:  // bird
      s.line(x - r * 0.6, y - r * 0.3, x, y, 4, t.color);
      s.line(x, y, x + r * 0.6, y - r * 0.3, 4, t.color);
  }
}

}  // namespace

// Two panels of the same scene with exactly one difference; either panel's copy counts.
TARVOK_PUZZLE_GENERATOR(gen_diff) {
  s.background("#ffffff");
  // Two panels and the gap fill the height exactly. botY - topY is the shift that takes a point of
  // the upper panel to its twin in the lower one.
  const double ph = (s.h - 30) / 2.0, gap = 30;
  const double topY = s.top(), botY = topY + ph + gap;
  const std::vector<std::string> colors{"#e63946", "#457b9d", "#2a9d8f", "#e9c46a",
                                        "#8338ec", "#fb8500", "#6a994e", "#ff006e"};
  std::vector<Thing> things;
  auto spot = [&](double r, double yLo, double yHi) {
    // Draws random points until one keeps its distance from the things already placed: a cloud of
    // 40 must be over 106.25 px from the sun of 45. After 300 misses the middle of the band is
    // used without that check.
    for (int tries = 0; tries < 300; ++tries) {
      const Pt q{s.rng.uniform(s.left() + r * 1.3 + 6, -s.left() - r * 1.3 - 6),
                 s.rng.uniform(yLo, yHi)};
      bool ok = true;
      for (const Thing& t : things) ok = ok && std::hypot(t.x - q.x, t.y - q.y) > (t.r + r) * 1.25;
      if (ok) return q;
    }
    return Pt{0, (yLo + yHi) / 2};
  };
  const double horizon = topY + ph * 0.55;
  auto add = [&](int kind, double r, double yLo, double yHi) {
    const Pt q = spot(r, yLo, yHi);
    things.push_back({kind, q.x, q.y, r,
                      kind == 4 ? "#ffffff" : colors[s.rng.between(0, int(colors.size()) - 1)]});
  };
  // The sun must be added first: index 0 is never picked as the difference, and a recoloured sun
  // would look the same. The order of these calls is also the painting order.
  add(5, 45, topY + 55, topY + 90);
  for (int i = 0; i < 2; ++i) add(4, 40, topY + 60, horizon - 70);
  for (int i = 0; i < 3; ++i) add(6, 22, topY + 40, horizon - 40);
  for (int i = 0; i < 3; ++i) add(3, 30, topY + 70, horizon - 30);
  for (int i = 0; i < 2; ++i) add(0, 48, horizon + 30, topY + ph - 60);
  for (int i = 0; i < 3; ++i) add(1, 42, horizon + 20, topY + ph - 50);
  for (int i = 0; i < 4; ++i) add(2, 20, topY + ph - 60, topY + ph - 24);
  int which = s.rng.between(1, int(things.size()) - 1);
  // Early pictures change something large: a bird or a flower is a hard find on a phone.
  const double minSize = param(p, "minSize", 0.0);
  while (things[which].r < minSize) which = which % (int(things.size()) - 1) + 1;
  const std::string change = param<std::string>(p, "change", "color");
  const bool lowerChanged = s.rng.chance(0.5);
  for (int panel = 0; panel < 2; ++panel) {
    const double oy = panel == 0 ? 0 : botY - topY;
    s.rect(s.left(), topY + oy, s.w, horizon - topY, "#bde0fe");
    s.rect(s.left(), horizon + oy, s.w, topY + ph - horizon, "#95d5b2");
    // True for exactly one of the two panels, whichever way lowerChanged fell.
    const bool changed = (panel == 1) == lowerChanged;
    for (int i = 0; i < int(things.size()); ++i) {
      // Works on a copy, so the other panel and the answer boxes below still see the original
      // thing.
      Thing t = things[i];
      if (changed && i == which) {
        // change must be one of these four words; with another value both panels come out alike.
        if (change == "remove") continue;
        if (change == "color") t.color = contrasting(t.color);
        if (change == "size") t.r *= 0.6;
        // Moves towards the vertical middle line, so the thing does not leave the panel: a tree of
        // 42 at x = 100 goes to 49.6.
        if (change == "move") t.x += t.x > 0 ? -t.r * 1.2 : t.r * 1.2;
      }
      drawThing(s, t, oy);
    }
  }
  s.rect(s.left(), topY + ph, s.w, gap, "#ffffff");
  s.line(s.left(), topY + ph + gap / 2, -s.left(), topY + ph + gap / 2, 3, "#adb5bd");
  const Thing& t = things[which];
  // A moved thing shifts by 1.2 r and a house roof reaches 1.15 r, 2.35 r together, so 2.4 r
  // covers both the old and the new place.
  const double pad = change == "move" ? t.r * 2.4 : t.r * 1.25;
  // Trees and balloons get extra room below, as a balloon's string hangs past the normal box.
  const double extraBelow = t.kind == 1 || t.kind == 3 ? t.r * 0.5 : 0;
  for (double oy : {0.0, botY - topY})
    s.answerBox(std::max(s.left() + 2, t.x - pad), t.y + oy - pad,
                std::min(-s.left() - 2, t.x + pad), t.y + oy + pad + extraBelow);
  // Only things more than 3 r from the answer serve as decoys, odd indices in the lower panel and
  // even ones in the upper.
  for (int i = 0; i < int(things.size()); ++i)
    if (i != which && std::hypot(things[i].x - t.x, things[i].y - t.y) > t.r * 3)
      s.decoy({things[i].x, things[i].y + (i % 2 ? botY - topY : 0)});
  s.rng.shuffle(s.decoys);
}

namespace {
// Paints the whole background, so it must run before anything else is drawn. The origin is the
// centre spot. The goals stick out 14 px beyond W by H, so callers must leave a margin. gen_field
// and gen_ball repeat these proportions for their answers and decoys; change them together.
void pitch(Scene& s, double W, double H) {
  // A football pitch, top-down, goals at the top and bottom.
  s.background("#2d6a4f");
  for (int i = 0; i < 8; ++i)
    s.rect(-W / 2, -H / 2 + H * i / 8, W, H / 8, i % 2 ? "#40916c" : "#52b788");
  cairo_new_path(s.cr);
  cairo_rectangle(s.cr, -W / 2, -H / 2, W, H);
  cairo_move_to(s.cr, -W / 2, 0);
  cairo_line_to(s.cr, W / 2, 0);
  // Without a new sub-path cairo would join the end of the halfway line to the start of the
  // circle.
  cairo_new_sub_path(s.cr);
  cairo_arc(s.cr, 0, 0, W * 0.14, 0, 2 * kPi);
  for (double sgn : {-1.0, 1.0}) {
    const double gy = sgn * H / 2;
    // y grows downwards and a rectangle starts at its upper edge, so at the bottom end the start
    // is moved up by the depth of the box.
    cairo_rectangle(s.cr, -W * 0.3, sgn > 0 ? gy - H * 0.16 : gy, W * 0.6, H * 0.16);
    cairo_rectangle(s.cr, -W * 0.14, sgn > 0 ? gy - H * 0.055 : gy, W * 0.28, H * 0.055);
  }
  s.color("#ffffff");
  cairo_set_line_width(s.cr, 4);
  cairo_stroke(s.cr);
  s.disc(0, 0, 5, "#ffffff");
  for (double sgn : {-1.0, 1.0}) {
    s.disc(0, sgn * (H / 2 - H * 0.11), 5, "#ffffff");
    s.rect(-W * 0.06, sgn > 0 ? H / 2 : -H / 2 - 14, W * 0.12, 14, "#f8f9fa");
  }
}
}  // namespace

// Sports grounds; the answer is a named mark of the ground.
TARVOK_PUZZLE_GENERATOR(gen_field) {
  const std::string sport = param<std::string>(p, "sport", "football");
  // Unlike sport, target has no default. Which names are valid depends on the sport; a name the
  // chosen ground does not test for adds no answer.
  const std::string target = p.at("target");
  if (sport == "football") {
    const double W = s.w - 80, H = s.h - 80;
    pitch(s, W, H);
    // Marks that come in pairs (or fours) are all answers: both ends of the pitch look alike.
    if (target == "centre")
      s.answerCircle({0, 0}, 22);
    else if (target == "halfway")
      s.answerBox(-W / 2, -12, W / 2, 12);
    else
      for (double sgn : {-1.0, 1.0}) {
        if (target == "penalty")
          s.answerCircle({0, sgn * (H / 2 - H * 0.11)}, 22);
        else if (target == "goal")
          s.answerBox(-W * 0.06 - 4, sgn > 0 ? H / 2 - 6 : -H / 2 - 16, W * 0.06 + 4,
                      sgn > 0 ? H / 2 + 16 : -H / 2 + 6);
        else if (target == "corner") {
          // 22 px about the corner: a wider disc would reach into the picture's faded edge.
          s.answerCircle({W / 2, sgn * H / 2}, 22);
          s.answerCircle({-W / 2, sgn * H / 2}, 22);
        } else if (target == "box")
          s.answerBox(-W * 0.3, sgn > 0 ? H / 2 - H * 0.16 : -H / 2, W * 0.3,
                      sgn > 0 ? H / 2 : -H / 2 + H * 0.16);
      }
    // These points stay clear of the answer areas above: the penalty box begins 0.34 H from the
    // middle, and the farthest decoy lies at 0.3 H.
    for (Pt d :
         std::vector<Pt>{{0, -H * 0.25}, {W * 0.3, H * 0.3}, {-W * 0.35, -H * 0.1}, {0, H * 0.2}})
      s.decoy(d);
  } else if (sport == "basketball") {
    s.background("#e09f3e");
    const double W = s.w - 80, H = s.h - 80;
    cairo_new_path(s.cr);
    cairo_rectangle(s.cr, -W / 2, -H / 2, W, H);
    cairo_move_to(s.cr, -W / 2, 0);
    cairo_line_to(s.cr, W / 2, 0);
    cairo_new_sub_path(s.cr);
    cairo_arc(s.cr, 0, 0, 60, 0, 2 * kPi);
    for (double sgn : {-1.0, 1.0}) {
      const double by = sgn * H / 2;
      cairo_rectangle(s.cr, -80, sgn > 0 ? by - 190 : by, 160, 190);
      cairo_new_sub_path(s.cr);
      // With y downwards, angles 0 to pi trace the lower half of a circle, so both arcs bulge from
      // the free-throw line towards the middle of the court.
      if (sgn < 0)
        cairo_arc(s.cr, 0, by + 190, 60, 0, kPi);
      else
        cairo_arc(s.cr, 0, by - 190, 60, kPi, 2 * kPi);
    }
    s.color("#ffffff");
    cairo_set_line_width(s.cr, 4);
    cairo_stroke(s.cr);
    for (double sgn : {-1.0, 1.0}) {
      s.line(-30, sgn * (H / 2 - 40), 30, sgn * (H / 2 - 40), 6, "#343a40");
      // The hoop answer below uses this same centre, 55 px in from the end line; its radius of 22
      // takes in the whole ring.
      s.ring(0, sgn * (H / 2 - 55), 14, 4, "#e85d04");
    }
    if (target == "centre")
      s.answerCircle({0, 0}, 60);
    else
      for (double sgn : {-1.0, 1.0}) {
        if (target == "hoop")
          s.answerCircle({0, sgn * (H / 2 - 55)}, 22);
        else if (target == "freethrow")
          s.answerBox(-80, sgn * (H / 2 - 190) - 10, 80, sgn * (H / 2 - 190) + 10);
      }
    for (Pt d : std::vector<Pt>{{-150, 0}, {150, -200}, {-200, 250}, {200, 100}}) s.decoy(d);
  } else {
    // Tennis court with the net across the middle.
    s.background("#2a6f97");
    // The court has a fixed size and does not follow the picture's, unlike the other two grounds;
    // the net reaches 230 px to either side of the middle.
    const double W = 420, H = 780;
    s.rect(-W / 2, -H / 2, W, H, "#468faf");
    cairo_new_path(s.cr);
    cairo_rectangle(s.cr, -W / 2, -H / 2, W, H);
    cairo_rectangle(s.cr, -W * 0.38, -H / 2, W * 0.76, H);
    cairo_move_to(s.cr, -W * 0.38, -H * 0.23);
    cairo_line_to(s.cr, W * 0.38, -H * 0.23);
    cairo_move_to(s.cr, -W * 0.38, H * 0.23);
    cairo_line_to(s.cr, W * 0.38, H * 0.23);
    cairo_move_to(s.cr, 0, -H * 0.23);
    cairo_line_to(s.cr, 0, H * 0.23);
    s.color("#ffffff");
    cairo_set_line_width(s.cr, 4);
    cairo_stroke(s.cr);
    // Drawn after the white lines so that the net lies over the centre line. Its answer box
    // reaches 4 px past each end.
    s.line(-W / 2 - 20, 0, W / 2 + 20, 0, 8, "#e9ecef");
    if (target == "net")
      s.answerBox(-W / 2 - 24, -10, W / 2 + 24, 10);
    else if (target == "servicebox")
      s.answerBox(0, 0, W * 0.38, H * 0.23);
    else if (target == "baseline")
      s.answerBox(-W / 2, H / 2 - 10, W / 2, H / 2 + 10);
    for (Pt d : std::vector<Pt>{{-W * 0.2, -H * 0.12},
                                {W * 0.2, -H * 0.35},
                                {-W * 0.44, H * 0.3},
                                {W * 0.2, H * 0.35}})
      s.decoy(d);
  }
}

// A match seen from above with the ball small among the players.
TARVOK_PUZZLE_GENERATOR(gen_ball) {
  const double W = s.w - 60, H = s.h - 60;
  pitch(s, W, H);
  const std::string home = param<std::string>(p, "home", "#d00000"),
                    away = param<std::string>(p, "away", "#ffba08");
  std::vector<Pt> players;
  const int n = param(p, "players", 22);
  for (int i = 0; i < n; ++i) {
    Pt q;
    // If all 200 tries land too close to someone, the last point is kept, so the number of players
    // is always n.
    for (int tries = 0; tries < 200; ++tries) {
      q = {s.rng.uniform(-W / 2 + 20, W / 2 - 20), s.rng.uniform(-H / 2 + 20, H / 2 - 20)};
      bool ok = true;
      for (Pt o : players) ok = ok && std::hypot(o.x - q.x, o.y - q.y) > 55;
      if (ok) break;
    }
    players.push_back(q);
  }
  // The ball near one player's feet.
  const Pt by = players[s.rng.between(0, n - 1)];
  const double ang = s.rng.uniform(0, 2 * kPi);
  // At 26 px a ball of radius 7 clears its player's disc of 16 by 3 px, and the spacing of 55
  // keeps it off the neighbours. Near the edge the clamp can pull it back over the player.
  const Pt ball{std::clamp(by.x + 26 * std::cos(ang), -W / 2 + 10, W / 2 - 10),
                std::clamp(by.y + 26 * std::sin(ang), -H / 2 + 10, H / 2 - 10)};
  const double br = param(p, "ball", 7.0);
  for (int i = 0; i < n; ++i) {
    s.disc(players[i].x + 3, players[i].y + 3, 16, "#1b4332");
    s.disc(players[i].x, players[i].y, 16, i % 2 ? away : home);
    s.disc(players[i].x, players[i].y, 8, "#3a2a1a");
  }
  // The ball is drawn after all the players so that none of them can hide it.
  s.disc(ball.x, ball.y, br, "#ffffff");
  s.ring(ball.x, ball.y, br, 1.5, "#111111");
  s.disc(ball.x, ball.y, br * 0.35, "#111111");
  s.answerCircle(ball, br + 4);
  // Decoys on the white marks of the pitch, which a hurried eye takes for the ball.
  s.decoy({0, 0});
  // Same formula as the penalty spots in pitch; if one changes, the other must follow.
  s.decoy({0, H / 2 - H * 0.11});
  s.decoy({0, -(H / 2 - H * 0.11)});
  s.maxScale = 3;
}

}  // namespace tarvok::tools::puzzlegen
