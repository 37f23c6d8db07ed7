// Drawn puzzles of a second kind: symmetry axes, angles to tell apart, clocks to read, shapes
// with one side too many, and boards of tools and sports equipment to name.
#include <algorithm>
#include <stdexcept>

#include "Scene.h"

namespace tarvok::tools::puzzlegen {

namespace {

constexpr const char* kInk = "#264653";

struct Box {
  double x, y, w, h;
  Pt mid() const { return {x + w / 2, y + h / 2}; }
};

// Splits the picture inside the margin into equal cells, listed row by row, so cell i is column i
// % cols of row i / cols. For a width of 720, margin 40, gap 24 and 2 columns, each cell is (720 -
// 80 - 24) / 2 = 308 wide.
std::vector<Box> grid(const Scene& s, int cols, int rows, double margin, double gap) {
  const double cw = (s.w - 2 * margin - (cols - 1) * gap) / cols;
  const double ch = (s.h - 2 * margin - (rows - 1) * gap) / rows;
  std::vector<Box> out;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c)
      out.push_back(
          {s.left() + margin + c * (cw + gap), s.top() + margin + r * (ch + gap), cw, ch});
  return out;
}

// Gives an index from 0 to n - 1 for one draw of the generator; n must be above zero. The number
// and order of draws decide the picture of a seed, so an added or moved call changes everything
// drawn after it.
int pick(Rng& rng, int n) {
  return static_cast<int>(rng.next() % static_cast<std::uint64_t>(n));
}

// The answer is one cell; the cells next to it (in reading order) are the first decoys, so
// that one of three still makes the player look.
void answerAndDecoys(Scene& s, const std::vector<Box>& g, int at, double inset) {
  const Box& a = g[at];
  // The inset pulls the answer area in from all four sides of the cell, which widens the gap to
  // its neighbours.
  s.answerBox(a.x + inset, a.y + inset, a.x + a.w - inset, a.y + a.h - inset);
  std::vector<int> order;
  for (int i = 0; i < int(g.size()); ++i)
    if (i != at) order.push_back(i);
  // Sorted by the distance between cell middles. In a 3 by 3 board of square cells with the answer
  // in the centre, the four side cells come before the four corners. The stable sort leaves exact
  // ties in reading order, so the result does not depend on the library's sort.
  std::stable_sort(order.begin(), order.end(), [&](int l, int r) {
    const Pt c = a.mid(), pl = g[l].mid(), pr = g[r].mid();
    return std::hypot(pl.x - c.x, pl.y - c.y) < std::hypot(pr.x - c.x, pr.y - c.y);
  });
  for (int i : order) s.decoy(g[i].mid());
}

// The dash pattern, 22 on and 14 off, is state of the cairo context. It is cleared after the line,
// or later strokes would come out dashed too.
void dashed(Scene& s, Pt a, Pt b, double width, const std::string& c) {
  const double dash[] = {22, 14};
  cairo_set_dash(s.cr, dash, 2, 0);
  s.line(a.x, a.y, b.x, b.y, width, c);
  cairo_set_dash(s.cr, nullptr, 0, 0);
}

// A band of half-width hw along the ray from the centre at angle a, from r0 to r1.
std::vector<Pt> band(double a, double r0, double r1, double hw) {
  // (cx, cy) points along the ray and (nx, ny) across it, both of length 1. The corners run round
  // the outline in order: angle 0 from 75 to 290 with hw 24 gives (75, 24), (290, 24), (290, -24),
  // (75, -24).
  const double cx = std::cos(a), cy = std::sin(a), nx = -cy, ny = cx;
  return {{r0 * cx + hw * nx, r0 * cy + hw * ny},
          {r1 * cx + hw * nx, r1 * cy + hw * ny},
          {r1 * cx - hw * nx, r1 * cy - hw * ny},
          {r0 * cx - hw * nx, r0 * cy - hw * ny}};
}

}  // namespace

// A figure with one mirror axis and three dashed lines through its middle; the answer is the
// axis, away from the middle where every line meets.
TARVOK_PUZZLE_GENERATOR(gen_symmetry) {
  s.background(param<std::string>(p, "bg", "#f6f1e9"));
  const double axis = param(p, "deg", 90.0) * kPi / 180;  // 90: an upright axis
  const int points = param(p, "points", 5);
  const double size = param(p, "size", 210.0);
  // One half of the outline, from one end of the axis round to the other; the other half is
  // its mirror image. Radii vary enough that no other line is an axis too.
  std::vector<double> radii;
  for (int k = 0; k < points; ++k) radii.push_back(s.rng.uniform(0.45, 1.0) * size);
  // The first corner beside the long end of the axis is kept at 0.8 of the size or more. This
  // reads radii[0], so points must be at least 1.
  radii[0] = std::max(radii[0], 0.8 * size);
  std::vector<Pt> outline;
  // Angles are measured from the axis, so the mirror image of a corner is the same radius with off
  // negated.
  auto at = [&](double off, double r) {
    return Pt{r * std::cos(axis + off), r * std::sin(axis + off)};
  };
  // Steps of 180 / (points + 1) degrees, 30 for five points. The first and last corner lie on the
  // axis itself, at 0.95 and 0.55 of the size; being unequal, they rule out a second mirror line
  // square to the axis.
  for (int k = 0; k <= points + 1; ++k) {
    const double off = kPi * k / (points + 1);
    const double r = k == 0 ? size * 0.95 : k == points + 1 ? size * 0.55 : radii[k - 1];
    outline.push_back(at(off, r));
  }
  // Goes back along the other side with negated angles, skipping both ends because they are their
  // own mirror images. Five points make 7 + 5 = 12 corners.
  for (int k = points; k >= 1; --k) outline.push_back(at(-kPi * k / (points + 1), radii[k - 1]));
  s.polygon(outline, param<std::string>(p, "color", "#e9c46a"));
  // The outline is laid as a path again for the 4 pixel border stroked below.
  s.polygonPath(outline);
  s.color("#9c6644");
  cairo_set_line_width(s.cr, 4);
  cairo_stroke(s.cr);
  // The eye sits on the axis, so it leaves the symmetry intact.
  if (param(p, "eye", false)) s.disc(at(0, size * 0.55).x, at(0, size * 0.55).y, 16, kInk);

  // Three lines 60 degrees apart, turned as a whole so the axis is not always the upright one.
  const int slot = pick(s.rng, 3);
  // Half the length of a dashed line: it stops 70 pixels short of the nearer picture edge, at 290
  // on a picture 720 wide and 960 high.
  const double L = std::min(s.w, s.h) / 2.0 - 70;
  for (int k = 0; k < 3; ++k) {
    // At k == slot the angle is the axis itself; the other two lines lie 60 and 120 degrees from
    // it.
    const double a = axis + (k - slot) * kPi / 3;
    dashed(s, {-L * std::cos(a), -L * std::sin(a)}, {L * std::cos(a), L * std::sin(a)}, 7, kInk);
  }
  // Lines 60 degrees apart are more than 2 x (22 + 8) apart beyond 70 px from the middle.
  for (double end : {0.0, kPi}) s.answerPoly(band(axis + end, 75, L, 24));
  // Both arms of each wrong line get a decoy, four in all. With L at 290 they sit 203 from the
  // middle and 203 x sin 60 = 176 from the axis, so 152 outside the answer band of half-width 24.
  for (int k = 0; k < 3; ++k)
    if (k != slot)
      for (double end : {0.0, kPi}) {
        const double a = axis + (k - slot) * kPi / 3 + end;
        s.decoy({0.7 * L * std::cos(a), 0.7 * L * std::sin(a)});
      }
  s.radarShift = 40;
}

// Six angles; one is of a different sort (right among sharp and wide ones, and so on).
TARVOK_PUZZLE_GENERATOR(gen_angle_pick) {
  s.background("#f1faee");
  const std::string want = param<std::string>(p, "odd", "right");  // right, acute, obtuse
  const int cols = param(p, "cols", 2), rows = param(p, "rows", 3);
  auto g = grid(s, cols, rows, 40, 24);
  const int at = pick(s.rng, int(g.size()));
  // The ranges stop at 62 and start at 118, so a sharp or wide angle is at least 28 degrees away
  // from a right one. A word that is not matched is treated as obtuse.
  auto degrees = [&](const std::string& kind) {
    if (kind == "right") return 90.0;
    if (kind == "acute") return s.rng.uniform(25, 62);
    if (kind == "straight") return 180.0;
    return s.rng.uniform(118, 160);
  };
  // The other cards draw from the sorts that were not asked for, so the wanted sort appears once.
  // When "straight" is asked for, all three sorts remain.
  std::vector<std::string> others;
  for (const char* k : {"right", "acute", "obtuse"})
    if (want != k) others.push_back(k);
  for (int i = 0; i < int(g.size()); ++i) {
    const Box& b = g[i];
    s.roundRect(b.x, b.y, b.w, b.h, 22, "#ffffff");
    // Draws run in the order sort, opening, turn. A right or straight angle takes no draw for its
    // opening.
    const std::string kind = i == at ? want : others[pick(s.rng, int(others.size()))];
    const double open = degrees(kind) * kPi / 180;
    const double len = std::min(b.w, b.h) * 0.62;
    // A free turn keeps the right angle from standing upright as a giveaway. The vertex is then
    // moved back from the card's middle by half the mean of both arms: about 0.35 of len for a
    // right angle, nothing for a straight one.
    const double turn = s.rng.uniform(0, 2 * kPi);
    // The vertex sits so that both arms stay inside the card.
    const Pt o{b.x + b.w / 2 - len * 0.5 * (std::cos(turn) + std::cos(turn + open)) / 2,
               b.y + b.h / 2 - len * 0.5 * (std::sin(turn) + std::sin(turn + open)) / 2};
    for (double a : {turn, turn + open})
      s.line(o.x, o.y, o.x + len * std::cos(a), o.y + len * std::sin(a), 8, kInk);
    // Without a new path, cairo_arc would join any leftover current point to the arc with a
    // straight line. The arc runs from the first arm to the second in rising angle, so it marks
    // the opening itself and not the rest of the turn.
    cairo_new_path(s.cr);
    cairo_arc(s.cr, o.x, o.y, len * 0.28, turn, turn + open);
    s.color("#e76f51");
    cairo_set_line_width(s.cr, 5);
    cairo_stroke(s.cr);
    // Drawn last, so the dot covers the joint of the two arms.
    s.disc(o.x, o.y, 9, kInk);
  }
  answerAndDecoys(s, g, at, 4);
  s.radarShift = 12;
}

// Small clocks; the answer is the one that shows the time asked for. The others show the
// times a hurried reader confuses with it: hands swapped, an hour off, half an hour off.
TARVOK_PUZZLE_GENERATOR(gen_clock_read) {
  s.background("#e9f1f7");
  // The hour is required and p.at throws without it; the minute defaults to the full hour.
  const int hour = p.at("hour").get<int>(), minute = param(p, "minute", 0);
  const int cols = 2, rows = param(p, "rows", 3);
  auto g = grid(s, cols, rows, 36, 22);
  struct Time {
    int h, m;
  };
  // Entry 0 is the time asked for and must stay first, because the answer cell is found through
  // order[0].
  std::vector<Time> times{{hour, minute}};
  // Wraps both numbers into range before comparing. The extra addition is needed because % keeps
  // the sign: hour -1 becomes 11. Minutes wrap without moving the hour, so 45 + 30 gives 15. A
  // time already in the list is dropped, since a second copy of the answer would make the puzzle
  // ambiguous.
  auto add = [&](int h, int m) {
    h = ((h % 12) + 12) % 12;
    m = ((m % 60) + 60) % 60;
    for (const Time& t : times)
      if (t.h % 12 == h && t.m == m) return;
    times.push_back({h, m});
  };
  // The swap needs the minute hand on an hour mark. 3:00 becomes 0:15, while 12:00 becomes itself
  // and is dropped.
  if (minute % 5 == 0) add(minute / 5, hour * 5);  // hands swapped
  // Order is priority, because the list is cut to the number of cells. For 3:00 on six cells the
  // board shows 3:00, 0:15, 4:00, 3:30, 2:00 and 9:00, and leaves out 3:15 and 5:30.
  add(hour + 1, minute);
  add(hour, minute + 30);
  add(hour - 1, minute);
  add(hour + 6, minute);
  add(hour, minute + 15);
  add(hour + 2, minute + 30);
  // This test must come before the resize, which would otherwise fill a short list with clocks
  // showing 0:00.
  if (int(times.size()) < int(g.size())) throw std::runtime_error("too few confusable times");
  times.resize(g.size());
  // order[i] is the cell that shows times[i]; shuffling it moves the clocks while the list of
  // times keeps its order.
  std::vector<int> order(g.size());
  for (int i = 0; i < int(order.size()); ++i) order[i] = i;
  s.rng.shuffle(order);
  for (int i = 0; i < int(g.size()); ++i) {
    const Box& b = g[order[i]];
    const Pt c = b.mid();
    const double R = std::min(b.w, b.h) * 0.44;
    s.disc(c.x, c.y, R, "#ffffff");
    s.ring(c.x, c.y, R, 7, kInk);
    for (int n = 1; n <= 12; ++n) {
      // Each number is 30 degrees on from the last, less 90 to start at the top: 12 lands at 270
      // degrees, straight up, and 3 at 0, to the right.
      const double a = n * kPi / 6 - kPi / 2;
      s.text(std::to_string(n), c.x + (R - 24) * std::cos(a), c.y + (R - 24) * std::sin(a), 19,
             kInk, true, "Noto Sans");
    }
    // The hour hand moves on with the minutes, as on a real clock: 3:30 gives 3.5 x 30 - 90 = 15
    // degrees, halfway between 3 and 4.
    const double hh = times[i].h + times[i].m / 60.0;
    const double ah = hh * kPi / 6 - kPi / 2, am = times[i].m * kPi / 30 - kPi / 2;
    s.line(c.x, c.y, c.x + R * 0.5 * std::cos(ah), c.y + R * 0.5 * std::sin(ah), 10, "#2a9d8f");
    s.line(c.x, c.y, c.x + R * 0.78 * std::cos(am), c.y + R * 0.78 * std::sin(am), 6, "#e76f51");
    s.disc(c.x, c.y, 8, kInk);
  }
  // Cell order[0] holds the time asked for, wherever the shuffle put it.
  answerAndDecoys(s, g, order[0], 4);
  s.radarShift = 12;
}

// Regular shapes turned every way; one has a side more (or fewer) than the rest.
TARVOK_PUZZLE_GENERATOR(gen_odd_sides) {
  s.background(param<std::string>(p, "bg", "#fdf0d5"));
  const int n = param(p, "sides", 5), odd = param(p, "odd", n + 1);
  const int cols = param(p, "cols", 5), rows = param(p, "rows", 6);
  // Fewer than three corners enclose no area, and equal counts would leave no odd shape to find.
  if (n < 3 || odd < 3 || odd == n) throw std::runtime_error("sides must differ and be 3 or more");
  const std::vector<std::string> colors =
      param(p, "colors", std::vector<std::string>{"#c1121f", "#669bbc", "#003049", "#780000"});
  auto g = grid(s, cols, rows, 30, 10);
  const int at = pick(s.rng, int(g.size()));
  for (int i = 0; i < int(g.size()); ++i) {
    const Box& b = g[i];
    // The side count is the one thing that depends on being the answer; size, turn and colour are
    // drawn alike for all cells.
    const int k = i == at ? odd : n;
    // The radius stays below half the shorter side, so a shape cannot leave its cell at any turn.
    // Half a turn covers every distinct position, as a triangle already repeats after 120 degrees.
    const double r = std::min(b.w, b.h) * s.rng.uniform(0.36, 0.44), turn = s.rng.uniform(0, kPi);
    std::vector<Pt> v;
    for (int j = 0; j < k; ++j)
      v.push_back({b.mid().x + r * std::cos(turn + 2 * kPi * j / k),
                   b.mid().y + r * std::sin(turn + 2 * kPi * j / k)});
    s.polygon(v, colors[pick(s.rng, int(colors.size()))]);
  }
  answerAndDecoys(s, g, at, 2);
  s.radarShift = 16;
}

namespace {

// Workshop tools and sports equipment, each drawn in a box of half-size r about (0, 0).
void drawTool(Scene& s, const std::string& k, double r) {
  // Sizes are fractions of r, and negative y is up. Later parts paint over earlier ones, so the
  // order of calls within an item matters. A name with no branch draws nothing.
  const std::string steel = "#8d99ae", wood = "#bc6c25", grip = "#d62828";
  if (k == "hammer") {
    s.rect(-r * 0.08, -r * 0.5, r * 0.16, r * 1.4, wood);
    s.roundRect(-r * 0.55, -r * 0.8, r * 1.1, r * 0.34, 6, steel);
  } else if (k == "screwdriver") {
    s.roundRect(-r * 0.15, -r * 0.95, r * 0.3, r * 0.8, 10, grip);
    s.rect(-r * 0.05, -r * 0.15, r * 0.1, r * 0.95, steel);
    s.polygon({{-r * 0.05, r * 0.8}, {r * 0.05, r * 0.8}, {0, r * 0.95}}, steel);
  } else if (k == "wrench") {
    s.line(0, -r * 0.55, 0, r * 0.7, r * 0.2, steel);
    s.disc(0, -r * 0.7, r * 0.3, steel);
    // The jaw opening and the hole in the saw's handle are painted in the card's white rather than
    // cut out, so they rely on a white card behind the item.
    s.rect(-r * 0.1, -r * 1.0, r * 0.2, r * 0.32, "#ffffff");
    s.ring(0, r * 0.8, r * 0.16, r * 0.09, steel);
  } else if (k == "saw") {
    std::vector<Pt> blade{{-r * 0.5, -r * 0.55}, {r * 0.2, -r * 0.55}, {r * 0.2, r * 0.95}};
    // Eight points climb the left edge from 0.85 r to -0.48 r, alternating between -0.6 r and -0.5
    // r to form the teeth.
    for (int t = 0; t < 8; ++t) {
      const double y = r * 0.95 - t * r * 0.19;
      blade.push_back({-r * 0.5 + (t % 2 ? 0 : -r * 0.1), y - r * 0.1});
    }
    s.polygon(blade, steel);
    s.roundRect(-r * 0.65, -r * 0.98, r * 1.0, r * 0.45, 12, wood);
    s.disc(-r * 0.15, -r * 0.76, r * 0.1, "#ffffff");
  } else if (k == "pliers") {
    s.line(-r * 0.05, -r * 0.9, -r * 0.35, r * 0.9, r * 0.16, grip);
    s.line(r * 0.05, -r * 0.9, r * 0.35, r * 0.9, r * 0.16, grip);
    s.polygon({{-r * 0.14, -r * 0.95},
               {r * 0.14, -r * 0.95},
               {r * 0.18, -r * 0.2},
               {-r * 0.18, -r * 0.2}},
              steel);
    s.disc(0, -r * 0.2, r * 0.12, "#495057");
  } else if (k == "ruler") {
    // Turned by 45 degrees, the bar of 2.1 r reaches (1.05 + 0.2) x 0.707 = 0.88 r each way and so
    // fits the box. The restore undoes the turn for whatever is drawn next.
    cairo_save(s.cr);
    cairo_rotate(s.cr, kPi / 4);
    s.rect(-r * 1.05, -r * 0.2, r * 2.1, r * 0.4, "#ffd166");
    // Eleven marks, 0.19 r apart; those at 0, 5 and 10 are longer.
    for (int t = 0; t <= 10; ++t)
      s.line(-r * 0.95 + t * r * 0.19, -r * 0.2, -r * 0.95 + t * r * 0.19,
             -r * 0.2 + (t % 5 ? r * 0.12 : r * 0.22), 2, "#333333");
    cairo_restore(s.cr);
  } else if (k == "brush") {
    s.rect(-r * 0.08, -r * 0.95, r * 0.16, r * 0.95, wood);
    s.rect(-r * 0.3, 0, r * 0.6, r * 0.2, steel);
    s.polygon(
        {{-r * 0.3, r * 0.2}, {r * 0.3, r * 0.2}, {r * 0.25, r * 0.95}, {-r * 0.25, r * 0.95}},
        "#457b9d");
  } else if (k == "axe") {
    s.rect(-r * 0.07, -r * 0.9, r * 0.14, r * 1.85, wood);
    s.polygon(
        {{r * 0.07, -r * 0.85}, {r * 0.6, -r * 1.0}, {r * 0.7, -r * 0.35}, {r * 0.07, -r * 0.5}},
        steel);
  } else if (k == "scissors") {
    s.ring(-r * 0.3, r * 0.6, r * 0.22, r * 0.1, grip);
    s.ring(r * 0.3, r * 0.6, r * 0.22, r * 0.1, grip);
    s.line(-r * 0.2, r * 0.4, r * 0.25, -r * 0.95, r * 0.12, steel);
    s.line(r * 0.2, r * 0.4, -r * 0.25, -r * 0.95, r * 0.12, steel);
    s.disc(0, -r * 0.15, r * 0.06, "#333333");
  } else if (k == "football") {
    s.disc(0, 0, r * 0.8, "#ffffff");
    s.ring(0, 0, r * 0.8, 3, "#222222");
    std::vector<Pt> pent;
    for (int j = 0; j < 5; ++j)
      pent.push_back({r * 0.28 * std::cos(-kPi / 2 + j * 2 * kPi / 5),
                      r * 0.28 * std::sin(-kPi / 2 + j * 2 * kPi / 5)});
    s.polygon(pent, "#222222");
    // Patches round the rim, cut by the ball's outline, joined to the middle one by seams.
    cairo_save(s.cr);
    cairo_new_path(s.cr);
    cairo_arc(s.cr, 0, 0, r * 0.8, 0, 2 * kPi);
    // The clip can be lifted only by the restore below, so the two must stay paired.
    cairo_clip(s.cr);
    for (int j = 0; j < 5; ++j) {
      const double a = -kPi / 2 + j * 2 * kPi / 5;
      s.line(r * 0.28 * std::cos(a), r * 0.28 * std::sin(a), r * 0.62 * std::cos(a),
             r * 0.62 * std::sin(a), 3, "#222222");
      // The patch centre lies outside the rim at 0.8 r, so the clip cuts the patch. Its first
      // corner points inward and reaches 0.86 - 0.26 = 0.6 r, just short of the seam's end at 0.62
      // r, which closes the joint.
      const Pt c{r * 0.86 * std::cos(a), r * 0.86 * std::sin(a)};
      std::vector<Pt> patch;
      for (int q = 0; q < 5; ++q)
        patch.push_back({c.x + r * 0.26 * std::cos(a + kPi + q * 2 * kPi / 5),
                         c.y + r * 0.26 * std::sin(a + kPi + q * 2 * kPi / 5)});
      s.polygon(patch, "#222222");
    }
    cairo_restore(s.cr);
  } else if (k == "basketball") {
    s.disc(0, 0, r * 0.8, "#f77f00");
    s.line(-r * 0.8, 0, r * 0.8, 0, 3, "#222222");
    s.line(0, -r * 0.8, 0, r * 0.8, 3, "#222222");
    cairo_new_path(s.cr);
    // Both side seams belong to circles centred outside the ball and come within 1.05 - 0.62 =
    // 0.43 r of its middle.
    cairo_arc(s.cr, -r * 1.05, 0, r * 0.62, -1.0, 1.0);
    s.color("#222222");
    cairo_set_line_width(s.cr, 3);
    cairo_stroke(s.cr);
    cairo_new_path(s.cr);
    cairo_arc(s.cr, r * 1.05, 0, r * 0.62, kPi - 1.0, kPi + 1.0);
    cairo_stroke(s.cr);
  } else if (k == "racket") {
    cairo_save(s.cr);
    // Squeezing the x axis turns the ring into an oval about 0.4 r to each side. The restore comes
    // before the strings, so their spacing and width are not squeezed.
    cairo_scale(s.cr, 0.72, 1);
    s.ring(0, -r * 0.35, r * 0.55, r * 0.1, "#2b9348");
    cairo_restore(s.cr);
    for (int t = -3; t <= 3; ++t) {
      s.line(t * r * 0.1, -r * 0.82, t * r * 0.1, r * 0.12, 1.5, "#555555");
      s.line(-r * 0.36, -r * 0.35 + t * r * 0.12, r * 0.36, -r * 0.35 + t * r * 0.12, 1.5,
             "#555555");
    }
    s.rect(-r * 0.06, r * 0.2, r * 0.12, r * 0.75, "#333333");
  } else if (k == "pingpong") {
    s.disc(0, -r * 0.25, r * 0.55, "#c1121f");
    s.roundRect(-r * 0.1, r * 0.25, r * 0.2, r * 0.65, 6, wood);
    s.disc(r * 0.6, r * 0.55, r * 0.14, "#ffffff");
    s.ring(r * 0.6, r * 0.55, r * 0.14, 2, "#999999");
  } else if (k == "shuttlecock") {
    s.polygon(
        {{-r * 0.6, -r * 0.8}, {r * 0.6, -r * 0.8}, {r * 0.2, r * 0.45}, {-r * 0.2, r * 0.45}},
        "#f8f9fa");
    for (int t = -2; t <= 2; ++t)
      s.line(t * r * 0.1, r * 0.45, t * r * 0.28, -r * 0.8, 2, "#adb5bd");
    s.disc(0, r * 0.6, r * 0.25, "#e63946");
  } else if (k == "dumbbell") {
    s.rect(-r * 0.7, -r * 0.06, r * 1.4, r * 0.12, steel);
    for (double x : {-0.75, -0.55, 0.45, 0.65})
      s.roundRect(x * r, -r * 0.35, r * 0.12, r * 0.7, 4, "#212529");
  } else if (k == "whistle") {
    s.roundRect(-r * 0.6, -r * 0.2, r * 0.8, r * 0.55, 14, "#adb5bd");
    s.disc(-r * 0.25, r * 0.08, r * 0.35, "#adb5bd");
    s.rect(r * 0.1, -r * 0.2, r * 0.55, r * 0.22, "#adb5bd");
    s.disc(-r * 0.25, r * 0.08, r * 0.1, "#495057");
    s.ring(-r * 0.5, -r * 0.45, r * 0.14, 3, "#c1121f");
  } else if (k == "trophy") {
    s.polygon(
        {{-r * 0.5, -r * 0.85}, {r * 0.5, -r * 0.85}, {r * 0.3, -r * 0.1}, {-r * 0.3, -r * 0.1}},
        "#ffb703");
    s.ring(-r * 0.5, -r * 0.55, r * 0.2, 5, "#ffb703");
    s.ring(r * 0.5, -r * 0.55, r * 0.2, 5, "#ffb703");
    s.rect(-r * 0.08, -r * 0.1, r * 0.16, r * 0.55, "#fb8500");
    s.rect(-r * 0.4, r * 0.45, r * 0.8, r * 0.3, "#6c584c");
  } else if (k == "medal") {
    s.polygon({{-r * 0.45, -r * 0.95},
               {-r * 0.15, -r * 0.95},
               {r * 0.1, -r * 0.1},
               {-r * 0.15, -r * 0.1}},
              "#3a86ff");
    s.polygon(
        {{r * 0.45, -r * 0.95}, {r * 0.15, -r * 0.95}, {-r * 0.1, -r * 0.1}, {r * 0.15, -r * 0.1}},
        "#d62828");
    s.disc(0, r * 0.35, r * 0.45, "#ffb703");
    s.ring(0, r * 0.35, r * 0.32, 3, "#fb8500");
  } else if (k == "glove") {
    s.roundRect(-r * 0.5, -r * 0.7, r * 0.95, r * 1.05, r * 0.4, "#c1121f");
    s.disc(-r * 0.5, -r * 0.05, r * 0.22, "#c1121f");
    s.rect(-r * 0.4, r * 0.35, r * 0.75, r * 0.45, "#ffffff");
    s.line(-r * 0.3, -r * 0.2, r * 0.1, -r * 0.2, 3, "#780000");
  } else if (k == "cone") {
    s.polygon(
        {{-r * 0.15, -r * 0.85}, {r * 0.15, -r * 0.85}, {r * 0.5, r * 0.7}, {-r * 0.5, r * 0.7}},
        "#fb8500");
    s.rect(-r * 0.33, -r * 0.1, r * 0.66, r * 0.2, "#ffffff");
    s.rect(-r * 0.7, r * 0.7, r * 1.4, r * 0.16, "#fb8500");
  } else if (k == "stopwatch") {
    s.disc(0, r * 0.12, r * 0.7, "#495057");
    s.disc(0, r * 0.12, r * 0.58, "#ffffff");
    s.rect(-r * 0.1, -r * 0.85, r * 0.2, r * 0.2, "#495057");
    s.line(0, r * 0.12, r * 0.3, -r * 0.2, 4, "#c1121f");
  }
}

// Any name but "sport" gives the tools. The lists are static, so the returned reference stays
// valid. Each entry needs a branch in drawTool, and a set needs at least nine entries to fill the
// board; the tools have exactly nine.
const std::vector<std::string>& toolSet(const std::string& set) {
  static const std::vector<std::string> tools{
      "hammer", "screwdriver", "wrench", "saw", "pliers", "ruler", "brush", "axe", "scissors"};
  static const std::vector<std::string> sport{"football",    "basketball", "racket",  "pingpong",
                                              "shuttlecock", "dumbbell",   "whistle", "trophy",
                                              "medal",       "glove",      "cone",    "stopwatch"};
  return set == "sport" ? sport : tools;
}

}  // namespace

// A board of tools (or sports equipment); the answer is the one the question names.
TARVOK_PUZZLE_GENERATOR(gen_toolboard) {
  s.background(param<std::string>(p, "bg", "#edede9"));
  const std::string set = param<std::string>(p, "set", "tools");
  const std::string target = p.at("target");
  std::vector<std::string> pool;
  for (const auto& k : toolSet(set))
    if (k != target) pool.push_back(k);
  // If nothing was filtered out, the target is not in the set and could not be drawn.
  if (pool.size() == toolSet(set).size()) throw std::runtime_error("unknown item " + target);
  // Shuffled before the cut to eight, so a seed also decides which sports items are left out.
  s.rng.shuffle(pool);
  auto g = grid(s, 3, 3, 34, 20);
  pool.resize(g.size() - 1);
  const int at = pick(s.rng, int(g.size()));
  // After the insert, the index in pool is the index of the cell. The last cell works too: at 8
  // appends to the eight others.
  pool.insert(pool.begin() + at, target);
  for (int i = 0; i < int(g.size()); ++i) {
    const Box& b = g[i];
    s.roundRect(b.x, b.y, b.w, b.h, 20, "#ffffff");
    // Each card gets its own origin and tilt, up to 0.35 radians or 20 degrees either way. Without
    // the restore, the moves would add up from card to card.
    cairo_save(s.cr);
    cairo_translate(s.cr, b.mid().x, b.mid().y);
    cairo_rotate(s.cr, s.rng.uniform(-0.35, 0.35));
    drawTool(s, pool[i], std::min(b.w, b.h) * 0.4);
    cairo_restore(s.cr);
  }
  answerAndDecoys(s, g, at, 4);
  s.radarShift = 12;
}

}  // namespace tarvok::tools::puzzlegen
