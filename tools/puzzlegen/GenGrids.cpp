// Grids of look-alikes: the odd letter or shape, hidden items, flags, invented logos, device
// icons, keyboards and answer cards.
#include <stdexcept>

#include "Scene.h"

namespace tarvok::tools::puzzlegen {

namespace {

// One rectangle of a board, top-left corner and size in scene coordinates. The generators below
// lay their boards out in these, and drawFlag takes one as the frame of a flag.
struct Cell {
  double x, y, w, h;
};

// Returns the cells row by row, so index i is column i % cols of row i / cols. The margin is kept
// on all four sides, the gap only between cells, and topSpace is taken off the height before it is
// shared out. Both cols and rows must be at least 1, since they divide.
std::vector<Cell> cells(Scene& s, int cols, int rows, double margin, double gap,
                        double topSpace = 0) {
  const double cw = (s.w - 2 * margin - (cols - 1) * gap) / cols;
  const double ch = (s.h - 2 * margin - topSpace - (rows - 1) * gap) / rows;
  std::vector<Cell> out;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c)
      out.push_back({s.left() + margin + c * (cw + gap),
                     s.top() + margin + topSpace + r * (ch + gap), cw, ch});
  return out;
}

// Builds 2n corners alternating between the tips and 0.4 of their radius. The first tip points
// along rot: the default is straight up, while the Turkish, Tunisian, Algerian and Libyan flags
// pass kPi to point it left.
void star(Scene& s, double x, double y, double r, const std::string& c, double rot = -kPi / 2,
          int n = 5) {
  std::vector<Pt> v;
  for (int k = 0; k < 2 * n; ++k) {
    const double rr = k % 2 ? r * 0.4 : r;
    v.push_back({x + rr * std::cos(rot + k * kPi / n), y + rr * std::sin(rot + k * kPi / n)});
  }
  s.polygon(v, c);
}

// Paints a full disc and bites into it with a disc of 0.82 of its radius, shifted right by dx
// radii. Above a dx of 0.18 the bite reaches outside the disc, so bg must match what lies around
// it.
void crescent(Scene& s, double x, double y, double r, const std::string& c, const std::string& bg,
              double dx = 0.3) {
  s.disc(x, y, r, c);
  s.disc(x + r * dx, y, r * 0.82, bg);
}

// Makes the whole cell the answer, pulled in by inset on every side so that neighbouring cells
// stay clear of it.
void answerCell(Scene& s, const Cell& c, double inset = 0) {
  s.answerBox(c.x + inset, c.y + inset, c.x + c.w - inset, c.y + c.h - inset);
}

}  // namespace

// A grid of one letter, digit or word with a single different one.
TARVOK_PUZZLE_GENERATOR(gen_odd_text) {
  s.background(param<std::string>(p, "bg", "#fffaf0"));
  const int cols = param(p, "cols", 7), rows = param(p, "rows", 9);
  const std::string same = param<std::string>(p, "same", "ب"),
                    odd = param<std::string>(p, "odd", "ت");
  const double size = param(p, "size", 48.0);
  auto g = cells(s, cols, rows, 20, 6);
  // Picks the odd cell up front, so the loop can place the odd text, the answer and the decoys in
  // one pass.
  const int at = s.rng.between(0, int(g.size()) - 1);
  for (int i = 0; i < int(g.size()); ++i) {
    const Cell& c = g[i];
    s.text(i == at ? odd : same, c.x + c.w / 2, c.y + c.h / 2, size, "#3d405b");
    // The answer is tested first, so it cannot become a decoy too. Otherwise cells 3, 10, 17 and
    // so on are taken, up to nine on the default board of 63.
    if (i == at)
      answerCell(s, c, 2);
    else if (i % 7 == 3)
      s.decoy({c.x + c.w / 2, c.y + c.h / 2});
  }
  // The decoys were collected in reading order; shuffling removes that order.
  s.rng.shuffle(s.decoys);
  // The default 7 by 9 board has 63 cells and so falls under this setting.
  if (cols * rows > 50) s.maxScale = 3;
}

// A grid of one drawn shape where a single one is rotated, recoloured or flipped.
TARVOK_PUZZLE_GENERATOR(gen_odd_shape) {
  // The moon shape below bites with this same colour, so the two have to be changed together.
  s.background("#f1faee");
  const int cols = param(p, "cols", 6), rows = param(p, "rows", 7);
  const std::string shape = param<std::string>(p, "shape", "arrow");
  const std::string change = param<std::string>(p, "change", "rotate");
  const std::string col = param<std::string>(p, "color", "#e76f51"),
                    col2 = param<std::string>(p, "color2", "#e98a6f");
  auto g = cells(s, cols, rows, 20, 8);
  const int at = s.rng.between(0, int(g.size()) - 1);
  for (int i = 0; i < int(g.size()); ++i) {
    const Cell& c = g[i];
    // The longest reach from the centre is the flag's corner, about 1.22 r. That is 0.46 of the
    // shorter side, so a shape stays in its cell at any rotation.
    const double cx = c.x + c.w / 2, cy = c.y + c.h / 2, r = std::min(c.w, c.h) * 0.38;
    const bool odd = i == at;
    const std::string k = odd && change == "color" ? col2 : col;
    // Each kind of change sets one value for the odd cell and leaves the others neutral, so the
    // odd shape differs in a single respect. The change has to suit the shape: a star is the same
    // flipped, and circle_dot looks the same flipped or rotated.
    const double rot = odd && change == "rotate" ? param(p, "deg", 20.0) * kPi / 180 : 0;
    const double flip = odd && change == "flip" ? -1 : 1;
    cairo_save(s.cr);
    // The shapes are drawn around the origin, so they turn and flip about the middle of their
    // cell. Cairo applies the scale first to the drawn points, then the rotation, then the shift.
    cairo_translate(s.cr, cx, cy);
    cairo_rotate(s.cr, rot);
    cairo_scale(s.cr, flip, 1);
    if (shape == "arrow")
      s.polygon({{-r, -r * 0.25},
                 {r * 0.2, -r * 0.25},
                 {r * 0.2, -r * 0.6},
                 {r, 0},
                 {r * 0.2, r * 0.6},
                 {r * 0.2, r * 0.25},
                 {-r, r * 0.25}},
                k);
    else if (shape == "star")
      star(s, 0, 0, r, k);
    else if (shape == "moon")
      crescent(s, 0, 0, r, k, "#f1faee");
    else if (shape == "flag") {
      s.line(-r * 0.7, -r, -r * 0.7, r, 4, "#333333");
      s.polygon({{-r * 0.7, -r}, {r, -r * 0.55}, {-r * 0.7, -r * 0.1}}, k);
    } else if (shape == "key") {
      s.ring(-r * 0.5, 0, r * 0.35, r * 0.15, k);
      s.rect(-r * 0.2, -r * 0.08, r * 1.1, r * 0.16, k);
      s.rect(r * 0.6, 0, r * 0.12, r * 0.3, k);
      s.rect(r * 0.3, 0, r * 0.12, r * 0.22, k);
    } else if (shape == "circle_dot") {
      s.disc(0, 0, r, k);
      // The change "move" has an effect only here, pushing the white dot of the odd cell to the
      // right.
      s.disc(odd && change == "move" ? r * 0.35 : 0, 0, r * 0.25, "#ffffff");
    }
    // Undoes the shift, turn and flip, which would otherwise carry over into the next cell.
    cairo_restore(s.cr);
    if (odd)
      answerCell(s, c, 2);
    else if (i % 5 == 2)
      s.decoy({cx, cy});
  }
  s.rng.shuffle(s.decoys);
}

// A cluttered table of small drawn things; the asked-for one appears exactly once.
TARVOK_PUZZLE_GENERATOR(gen_find_item) {
  s.background(param<std::string>(p, "bg", "#fefae0"));
  const std::string target = param<std::string>(p, "target", "key");
  const int count = param(p, "count", 40);
  const std::vector<std::string> kinds{"star", "heart", "key",  "moon",
                                       "fish", "cup",   "leaf", "bell"};
  const std::vector<std::string> colors{"#e63946", "#457b9d", "#2a9d8f", "#f4a261",
                                        "#8338ec", "#fb8500", "#6a994e"};
  // Centres of the items so far. freeSpot only reads this list, so each new centre must be added
  // before the next spot is asked for.
  std::vector<Pt> placed;
  // Draws one item around (x, y) with radius r. Each call takes a random tilt of up to 0.6 radians
  // from the generator's sequence, so adding or reordering calls changes everything placed later.
  auto draw = [&](const std::string& k, double x, double y, double r, const std::string& c) {
    cairo_save(s.cr);
    cairo_translate(s.cr, x, y);
    cairo_rotate(s.cr, s.rng.uniform(-0.6, 0.6));
    if (k == "star")
      star(s, 0, 0, r, c);
    else if (k == "heart") {
      s.disc(-r * 0.45, -r * 0.2, r * 0.5, c);
      s.disc(r * 0.45, -r * 0.2, r * 0.5, c);
      // The triangle's upper corners, 0.92 r out, end just inside the two discs, which reach 0.95
      // r, so the outline runs on without a step.
      s.polygon({{-r * 0.92, 0}, {r * 0.92, 0}, {0, r * 0.95}}, c);
    } else if (k == "key") {
      s.ring(-r * 0.5, 0, r * 0.35, r * 0.18, c);
      s.rect(-r * 0.15, -r * 0.1, r * 1.1, r * 0.2, c);
      s.rect(r * 0.65, 0, r * 0.14, r * 0.35, c);
      s.rect(r * 0.35, 0, r * 0.14, r * 0.25, c);
    } else if (k == "moon")
      crescent(s, 0, 0, r * 0.8, c, param<std::string>(p, "bg", "#fefae0"));
    else if (k == "fish") {
      // The inner save and restore confine the squashing to the body disc; the tail and the eye
      // keep their proportions.
      cairo_save(s.cr);
      cairo_scale(s.cr, 1, 0.55);
      s.disc(0, 0, r * 0.7, c);
      cairo_restore(s.cr);
      s.polygon({{r * 0.55, 0}, {r, -r * 0.4}, {r, r * 0.4}}, c);
      s.disc(-r * 0.35, -r * 0.08, r * 0.08, "#ffffff");
    } else if (k == "cup") {
      s.polygon(
          {{-r * 0.6, -r * 0.6}, {r * 0.5, -r * 0.6}, {r * 0.4, r * 0.6}, {-r * 0.5, r * 0.6}}, c);
      s.ring(r * 0.6, -r * 0.05, r * 0.25, r * 0.12, c);
    } else if (k == "leaf") {
      // Pointed at both ends with a stalk and a midrib, so it cannot pass for a fish or a bean.
      s.line(-r * 0.85, 0, -r * 1.2, r * 0.22, std::max(2.0, r * 0.1), c);
      // Two curves, one over the top to the tip and one back underneath, enclose the leaf. The
      // path is started afresh so that nothing left from earlier drawing joins the fill.
      cairo_new_path(s.cr);
      cairo_move_to(s.cr, -r * 0.85, 0);
      cairo_curve_to(s.cr, -r * 0.35, -r * 0.62, r * 0.45, -r * 0.55, r * 0.95, 0);
      cairo_curve_to(s.cr, r * 0.45, r * 0.55, -r * 0.35, r * 0.62, -r * 0.85, 0);
      cairo_close_path(s.cr);
      s.color(c);
      cairo_fill(s.cr);
      s.line(-r * 0.7, 0, r * 0.75, 0, 2, "#ffffff");
    } else if (k == "bell") {
      s.polygon({{-r * 0.7, r * 0.5},
                 {-r * 0.45, -r * 0.4},
                 {0, -r * 0.7},
                 {r * 0.45, -r * 0.4},
                 {r * 0.7, r * 0.5}},
                c);
      s.disc(0, r * 0.62, r * 0.16, c);
    }
    cairo_restore(s.cr);
  };
  const double r = param(p, "size", 30.0);
  // Tries random points at least r + 10 from the edges and takes the first whose distance to every
  // placed centre is more than 2.3 r, which is 69 for the default size. After 400 misses it
  // returns the origin, so count and size should leave enough room.
  auto freeSpot = [&]() {
    for (int tries = 0; tries < 400; ++tries) {
      Pt q{s.rng.uniform(s.left() + r + 10, -s.left() - r - 10),
           s.rng.uniform(s.top() + r + 10, -s.top() - r - 10)};
      bool ok = true;
      for (Pt o : placed) ok = ok && std::hypot(o.x - q.x, o.y - q.y) > 2.3 * r;
      if (ok) return q;
    }
    return Pt{0, 0};
  };
  // The target gets its place first. The list is still empty, so the first try succeeds and the
  // target has its free choice of the board.
  const Pt at = freeSpot();
  placed.push_back(at);
  draw(target, at.x, at.y, r, colors[s.rng.between(0, int(colors.size()) - 1)]);
  s.answerCircle(at, r * 1.1);
  for (int i = 0; i < count; ++i) {
    std::string k;
    // Rolls again until the kind differs from the target, which is what keeps the target unique on
    // the board.
    do k = kinds[s.rng.between(0, int(kinds.size()) - 1)];
    while (k == target);
    const Pt q = freeSpot();
    placed.push_back(q);
    draw(k, q.x, q.y, r, colors[s.rng.between(0, int(colors.size()) - 1)]);
    // The first four pieces of clutter double as decoys, so every decoy is a real item of the
    // wrong kind.
    if (i < 4) s.decoy(q);
  }
  if (r < 28) s.maxScale = 3;
}

// Flags drawn from their public designs.
namespace {
// Equal stripes, left to right or top to bottom in the order of the colours. As the stripes are
// painted in turn, the extra 0.5 of each one is covered by the next and closes the seam.
void stripes(Scene& s, const Cell& c, const std::vector<std::string>& cols, bool vertical) {
  const int n = int(cols.size());
  for (int i = 0; i < n; ++i) {
    if (vertical)
      s.rect(c.x + c.w * i / n, c.y, c.w / n + 0.5, c.h, cols[i]);
    else
      s.rect(c.x, c.y + c.h * i / n, c.w, c.h / n + 0.5, cols[i]);
  }
}
// The upright stands at 36% of the width. The inner cross is optional: Norway passes a colour for
// it, and it is laid at half the thickness over the finished outer cross.
void nordic(Scene& s, const Cell& c, const std::string& bg, const std::string& cross,
            const std::string& inner = "") {
  s.rect(c.x, c.y, c.w, c.h, bg);
  const double t = c.h * 0.2, cx = c.x + c.w * 0.36;
  s.rect(cx - t / 2, c.y, t, c.h, cross);
  s.rect(c.x, c.y + c.h / 2 - t / 2, c.w, t, cross);
  if (!inner.empty()) {
    s.rect(cx - t / 4, c.y, t / 2, c.h, inner);
    s.rect(c.x, c.y + c.h / 2 - t / 4, c.w, t / 2, inner);
  }
}
// Runs from both left corners to a point at depth times the width, halfway down. It has to follow
// the stripes, because it covers part of them.
void hoistTriangle(Scene& s, const Cell& c, const std::string& col, double depth) {
  s.polygon({{c.x, c.y}, {c.x + c.w * depth, c.y + c.h / 2}, {c.x, c.y + c.h}}, col);
}
}  // namespace

// The flags of GenFlags.cpp.
bool drawMoreFlag(Scene& s, const std::string& name, double x, double y, double w, double h);

// Draws the named flag into c and then a thin frame. Names without a branch here go to
// drawMoreFlag, and if that fails too the result is false with no frame drawn. A name present in
// both places is drawn by the branch here.
bool drawFlag(Scene& s, const std::string& name, const Cell& c) {
  const double mx = c.x + c.w / 2, my = c.y + c.h / 2;
  if (name == "france")
    stripes(s, c, {"#0055a4", "#ffffff", "#ef4135"}, true);
  else if (name == "italy")
    stripes(s, c, {"#009246", "#ffffff", "#ce2b37"}, true);
  else if (name == "ireland")
    stripes(s, c, {"#169b62", "#ffffff", "#ff883e"}, true);
  else if (name == "belgium")
    stripes(s, c, {"#000000", "#fdda24", "#ef3340"}, true);
  else if (name == "mali")
    stripes(s, c, {"#14b53a", "#fcd116", "#ce1126"}, true);
  else if (name == "guinea")
    stripes(s, c, {"#ce1126", "#fcd116", "#009460"}, true);
  else if (name == "chad")
    stripes(s, c, {"#002664", "#fecb00", "#c60c30"}, true);
  else if (name == "nigeria")
    stripes(s, c, {"#008751", "#ffffff", "#008751"}, true);
  else if (name == "ivorycoast")
    stripes(s, c, {"#f77f00", "#ffffff", "#009e60"}, true);
  else if (name == "romania")
    stripes(s, c, {"#002b7f", "#fcd116", "#ce1126"}, true);
  else if (name == "germany")
    stripes(s, c, {"#000000", "#dd0000", "#ffce00"}, false);
  else if (name == "netherlands")
    stripes(s, c, {"#ae1c28", "#ffffff", "#21468b"}, false);
  else if (name == "russia")
    stripes(s, c, {"#ffffff", "#0039a6", "#d52b1e"}, false);
  else if (name == "austria")
    stripes(s, c, {"#ed2939", "#ffffff", "#ed2939"}, false);
  else if (name == "hungary")
    stripes(s, c, {"#ce2939", "#ffffff", "#477050"}, false);
  else if (name == "bulgaria")
    stripes(s, c, {"#ffffff", "#00966e", "#d62612"}, false);
  else if (name == "estonia")
    stripes(s, c, {"#0072ce", "#000000", "#ffffff"}, false);
  else if (name == "lithuania")
    stripes(s, c, {"#fdb913", "#006a44", "#c1272d"}, false);
  else if (name == "yemen")
    stripes(s, c, {"#ce1126", "#ffffff", "#000000"}, false);
  else if (name == "gabon")
    stripes(s, c, {"#009e60", "#fcd116", "#3a75c4"}, false);
  else if (name == "sierraleone")
    stripes(s, c, {"#1eb53a", "#ffffff", "#0072c6"}, false);
  else if (name == "poland")
    stripes(s, c, {"#ffffff", "#dc143c"}, false);
  else if (name == "indonesia")
    stripes(s, c, {"#ff0000", "#ffffff"}, false);
  else if (name == "ukraine")
    stripes(s, c, {"#0057b7", "#ffd700"}, false);
  else if (name == "japan") {
    s.rect(c.x, c.y, c.w, c.h, "#ffffff");
    s.disc(mx, my, c.h * 0.3, "#bc002d");
  } else if (name == "bangladesh") {
    s.rect(c.x, c.y, c.w, c.h, "#006a4e");
    s.disc(c.x + c.w * 0.45, my, c.h * 0.33, "#f42a41");
  } else if (name == "palau") {
    s.rect(c.x, c.y, c.w, c.h, "#4aadd6");
    s.disc(c.x + c.w * 0.45, my, c.h * 0.3, "#ffde00");
  } else if (name == "switzerland") {
    // The field is a square as high as the cell and centred in its width, so the board shows on
    // both sides. This expects a cell wider than it is high, which gen_flags provides.
    s.rect(c.x + (c.w - c.h) / 2, c.y, c.h, c.h, "#da291c");
    s.rect(mx - c.h * 0.1, my - c.h * 0.31, c.h * 0.2, c.h * 0.62, "#ffffff");
    s.rect(mx - c.h * 0.31, my - c.h * 0.1, c.h * 0.62, c.h * 0.2, "#ffffff");
  } else if (name == "denmark")
    nordic(s, c, "#c8102e", "#ffffff");
  else if (name == "sweden")
    nordic(s, c, "#006aa7", "#fecc00");
  else if (name == "finland")
    nordic(s, c, "#ffffff", "#002f6c");
  else if (name == "norway")
    nordic(s, c, "#ba0c2f", "#ffffff", "#00205b");
  else if (name == "turkey") {
    s.rect(c.x, c.y, c.w, c.h, "#e30a17");
    crescent(s, c.x + c.w * 0.37, my, c.h * 0.25, "#ffffff", "#e30a17", 0.25);
    star(s, c.x + c.w * 0.54, my, c.h * 0.12, "#ffffff", kPi);
  } else if (name == "tunisia") {
    s.rect(c.x, c.y, c.w, c.h, "#e70013");
    s.disc(mx, my, c.h * 0.25, "#ffffff");
    // The bite reaches 1.07 of the crescent's radius, about 0.2 of the height, and so stays within
    // the white disc of 0.25 beneath it.
    crescent(s, mx, my, c.h * 0.19, "#e70013", "#ffffff", 0.25);
    star(s, mx + c.h * 0.06, my, c.h * 0.09, "#e70013", kPi);
  } else if (name == "algeria") {
    stripes(s, c, {"#006633", "#ffffff"}, true);
    crescent(s, mx, my, c.h * 0.25, "#d21034", "#ffffff", 0.25);
    star(s, mx + c.h * 0.12, my, c.h * 0.1, "#d21034", kPi);
  } else if (name == "libya") {
    // The whole field is painted black first; the two strips of a quarter each then leave the
    // middle half black.
    s.rect(c.x, c.y, c.w, c.h, "#000000");
    s.rect(c.x, c.y, c.w, c.h / 4, "#e70013");
    s.rect(c.x, c.y + c.h * 0.75, c.w, c.h / 4, "#239e46");
    crescent(s, mx - c.h * 0.03, my, c.h * 0.12, "#ffffff", "#000000", 0.25);
    star(s, mx + c.h * 0.1, my, c.h * 0.06, "#ffffff", kPi);
  } else if (name == "mauritania") {
    s.rect(c.x, c.y, c.w, c.h, "#d01c1f");
    s.rect(c.x, c.y + c.h * 0.2, c.w, c.h * 0.6, "#00a95c");
    // With a shift of 0 the bite is concentric and leaves a ring. The green disc of the next line,
    // set higher, cuts the top of that ring away, so what remains opens upwards.
    crescent(s, mx, my - c.h * 0.05, c.h * 0.2, "#ffd700", "#00a95c", 0.0);
    s.disc(mx, my - c.h * 0.12, c.h * 0.2, "#00a95c");
    star(s, mx, my - c.h * 0.12, c.h * 0.08, "#ffd700");
  } else if (name == "kuwait") {
    stripes(s, c, {"#007a3d", "#ffffff", "#ce1126"}, false);
    // The short side of the black shape runs from 1/3 to 2/3 of the height, so its slanting edges
    // end exactly where the white stripe begins and ends.
    s.polygon({{c.x, c.y},
               {c.x + c.w * 0.25, c.y + c.h / 3},
               {c.x + c.w * 0.25, c.y + c.h * 2 / 3},
               {c.x, c.y + c.h}},
              "#000000");
  } else if (name == "uae") {
    stripes(s, c, {"#00732f", "#ffffff", "#000000"}, false);
    s.rect(c.x, c.y, c.w * 0.25, c.h, "#ff0000");
  } else if (name == "sudan") {
    stripes(s, c, {"#d21034", "#ffffff", "#000000"}, false);
    hoistTriangle(s, c, "#007229", 0.33);
  } else if (name == "palestine") {
    stripes(s, c, {"#000000", "#ffffff", "#009736"}, false);
    hoistTriangle(s, c, "#ee2a35", 0.4);
  } else if (name == "jordan") {
    stripes(s, c, {"#000000", "#ffffff", "#007a3d"}, false);
    hoistTriangle(s, c, "#ce1126", 0.5);
    star(s, c.x + c.w * 0.16, my, c.h * 0.08, "#ffffff", -kPi / 2, 7);
  } else if (name == "syria") {
    stripes(s, c, {"#ce1126", "#ffffff", "#000000"}, false);
    star(s, mx - c.w * 0.15, my, c.h * 0.1, "#007a3d");
    star(s, mx + c.w * 0.15, my, c.h * 0.1, "#007a3d");
  } else if (name == "somalia") {
    s.rect(c.x, c.y, c.w, c.h, "#4189dd");
    star(s, mx, my, c.h * 0.28, "#ffffff");
  } else if (name == "vietnam") {
    s.rect(c.x, c.y, c.w, c.h, "#da251d");
    star(s, mx, my, c.h * 0.3, "#ffff00");
  } else if (name == "morocco") {
    s.rect(c.x, c.y, c.w, c.h, "#c1272d");
    std::vector<Pt> v;
    // Each corner is two fifths of a turn after the last, so the closed line crosses itself as a
    // five-pointed star. It is stroked rather than filled, which keeps the red field visible
    // inside.
    for (int k = 0; k < 5; ++k)
      v.push_back({mx + c.h * 0.25 * std::cos(-kPi / 2 + k * 4 * kPi / 5),
                   my + c.h * 0.25 * std::sin(-kPi / 2 + k * 4 * kPi / 5)});
    s.polygonPath(v);
    s.color("#006233");
    cairo_set_line_width(s.cr, c.h * 0.04);
    cairo_stroke(s.cr);
  } else if (name == "qatar" || name == "bahrain") {
    const bool q = name == "qatar";
    s.rect(c.x, c.y, c.w, c.h, q ? "#8a1538" : "#ce1126");
    // Both flags share one outline and differ in colour, width of the white part and number of
    // points.
    const int teeth = q ? 9 : 5;
    const double band = c.w * (q ? 0.3 : 0.25);
    std::vector<Pt> v{{c.x, c.y}};
    // Each round adds a notch at the edge of the band and a point 0.08 of the width further out,
    // half a step lower. The corners added after the loop close the white area along the left
    // side.
    for (int k = 0; k < teeth; ++k) {
      v.push_back({c.x + band, c.y + c.h * k / teeth});
      v.push_back({c.x + band + c.w * 0.08, c.y + c.h * (k + 0.5) / teeth});
    }
    v.push_back({c.x + band, c.y + c.h});
    v.push_back({c.x, c.y + c.h});
    s.polygon(v, "#ffffff");
  } else if (!drawMoreFlag(s, name, c.x, c.y, c.w, c.h))
    return false;
  // The frame comes last, over the design, and marks the edge of flags with white areas against
  // the pale board.
  s.rect(c.x, c.y, c.w, 1, "#999999");
  s.rect(c.x, c.y + c.h - 1, c.w, 1, "#999999");
  s.rect(c.x, c.y, 1, c.h, "#999999");
  s.rect(c.x + c.w - 1, c.y, 1, c.h, "#999999");
  return true;
}

// A board of flags; the answer is the one named in the question.
TARVOK_PUZZLE_GENERATOR(gen_flags) {
  s.background("#e9ecef");
  const std::vector<std::string> names =
      p.at("flags").get<std::vector<std::string>>();  // first is the answer
  const int cols = param(p, "cols", 2);
  // Rounds up so that a part-filled last row still gets its cells: 7 flags in 2 columns give (7 +
  // 1) / 2 = 4 rows.
  const int rows = (int(names.size()) + cols - 1) / cols;
  auto g = cells(s, cols, rows, 30, 30);
  std::vector<int> order(names.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = int(i);
  // order[i] is the cell of flag i. Being a shuffled list of distinct numbers, it gives every flag
  // its own cell and puts the answer, flag 0, anywhere on the board.
  s.rng.shuffle(order);
  for (std::size_t i = 0; i < names.size(); ++i) {
    Cell c = g[order[i]];
    // Limits the height to two thirds of the width and centres the flag in its cell. A cell of 300
    // by 260 gives a flag of 300 by 200, set 30 lower.
    const double fh = std::min(c.h, c.w * 2 / 3);
    c = {c.x, c.y + (c.h - fh) / 2, c.w, fh};
    // An unknown name stops the generator instead of leaving an empty place on the board.
    if (!drawFlag(s, names[i], c)) throw std::runtime_error("no design for the flag " + names[i]);
    if (i == 0)
      answerCell(s, c);
    else
      s.decoy({c.x + c.w / 2, c.y + c.h / 2});
  }
}

// Invented marks of our own: a badge shape, an inner glyph and colours, all from a seed. The
// glyph sits off-centre so that a mirrored copy is a real difference.
namespace {
// Everything that defines one mark: badge shape 0 to 3, glyph 0 to 4, the badge colour c1 and the
// glyph colour c2. The copies on a board share one Mark and differ only in the arguments given to
// drawMark.
struct Mark {
  int badge, glyph;
  std::string c1, c2;
};
// The braces evaluate the draws from left to right, so the same state of the random generator
// yields the same mark.
Mark makeMark(Rng& r) {
  const std::vector<std::string> cols{"#0a9396", "#ee9b00", "#ae2012", "#3a86ff",
                                      "#8338ec", "#2b9348", "#ff006e", "#264653"};
  Mark m{r.between(0, 3), r.between(0, 4), cols[r.between(0, 7)], ""};
  // Rolls until the glyph's colour differs from the badge's; otherwise the glyph would vanish into
  // it.
  do m.c2 = cols[r.between(0, 7)];
  while (m.c2 == m.c1);
  return m;
}
// Draws a mark of radius R around (x, y). The last four arguments are the possible differences:
// mirrored, turned, glyph colour replaced when c2 is not null, and corner dot left out.
void drawMark(Scene& s, const Mark& m, double x, double y, double R, bool mirror, double rot,
              const std::string* c2 = nullptr, bool dropDot = false) {
  cairo_save(s.cr);
  cairo_translate(s.cr, x, y);
  cairo_rotate(s.cr, rot);
  // Set after the rotation, so the mark is mirrored along its own left-right axis before it is
  // turned.
  cairo_scale(s.cr, mirror ? -1 : 1, 1);
  const std::string& b = m.c1;
  const std::string& g = c2 ? *c2 : m.c2;
  if (m.badge == 0)
    s.disc(0, 0, R, b);
  else if (m.badge == 1)
    s.roundRect(-R, -R, 2 * R, 2 * R, R * 0.3, b);
  else if (m.badge == 2) {
    std::vector<Pt> v;
    // The first corner is at angle 0, so the hexagon has points at the left and right and flat
    // edges at the top and bottom.
    for (int k = 0; k < 6; ++k) v.push_back({R * std::cos(k * kPi / 3), R * std::sin(k * kPi / 3)});
    s.polygon(v, b);
  } else
    s.polygon({{0, -R}, {R, 0}, {0, R}, {-R, 0}}, b);
  if (m.glyph == 0)
    s.polygon({{-R * 0.5, R * 0.45}, {R * 0.1, -R * 0.55}, {R * 0.5, R * 0.45}}, g);
  else if (m.glyph == 1) {
    s.rect(-R * 0.5, -R * 0.1, R * 0.25, R * 0.5, g);
    s.rect(-R * 0.15, -R * 0.35, R * 0.25, R * 0.75, g);
    s.rect(R * 0.2, -R * 0.55, R * 0.25, R * 0.95, g);
  } else if (m.glyph == 2) {
    s.ring(-R * 0.1, 0, R * 0.45, R * 0.16, g);
    s.rect(R * 0.1, -R * 0.1, R * 0.5, R * 0.2, g);
  } else if (m.glyph == 3) {
    // The crescent's bite is painted in the badge colour. It stays within 0.6 R to the right of
    // the centre, inside all four badge shapes, so it never shows on the background.
    crescent(s, -R * 0.05, 0, R * 0.55, g, b, 0.35);
  } else {
    s.polygon({{-R * 0.55, -R * 0.2},
               {R * 0.2, -R * 0.2},
               {R * 0.2, -R * 0.5},
               {R * 0.6, 0},
               {R * 0.2, R * 0.5},
               {R * 0.2, R * 0.2},
               {-R * 0.55, R * 0.2}},
              g);
  }
  // The dot shares the glyph's colour and changes with it. Its place towards the upper right makes
  // mirrored and turned copies differ even on a symmetric badge.
  if (!dropDot) s.disc(R * 0.55, -R * 0.6, R * 0.12, g);
  cairo_restore(s.cr);
}
}  // namespace

// Logos: either one mark of a grid differs, or one of the choices matches the model on top.
TARVOK_PUZZLE_GENERATOR(gen_logo) {
  s.background("#fbfbfb");
  const std::string mode = param<std::string>(p, "mode", "odd");
  const std::string change = param<std::string>(p, "change", "mirror");
  const Mark m = makeMark(s.rng);
  const std::string other = m.c1 == "#ee9b00" ? "#ffb703" : "#ee9b00";
  // Draws the mark in a cell with one named change. A word it does not know, "same" among them,
  // gives the unchanged mark, so a misspelt change would leave a board without an odd one.
  auto variant = [&](const Cell& c, const std::string& how) {
    const double R = std::min(c.w, c.h) * 0.4, x = c.x + c.w / 2, y = c.y + c.h / 2;
    if (how == "mirror")
      drawMark(s, m, x, y, R, true, 0);
    else if (how == "rotate")
      drawMark(s, m, x, y, R, false, kPi / 2);
    else if (how == "color")
      drawMark(s, m, x, y, R, false, 0, &other);
    else if (how == "dot")
      drawMark(s, m, x, y, R, false, 0, nullptr, true);
    else
      drawMark(s, m, x, y, R, false, 0);
  };
  // Twelve copies, one of them changed. Cells 1, 5 and 9 become decoys unless one of them holds
  // the answer.
  if (mode == "odd") {
    auto g = cells(s, 3, 4, 30, 20);
    const int at = s.rng.between(0, int(g.size()) - 1);
    for (int i = 0; i < int(g.size()); ++i) {
      variant(g[i], i == at ? change : "same");
      if (i == at)
        answerCell(s, g[i], 4);
      else if (i % 4 == 1)
        s.decoy({g[i].x + g[i].w / 2, g[i].y + g[i].h / 2});
    }
  } else {
    // The model sits on a grey band at the top; below, six choices, one identical.
    s.rect(s.left(), s.top(), s.w, 250, "#e0e1dd");
    // Centred in the band of 250; with a radius of 90 it keeps 35 units free above and below.
    drawMark(s, m, 0, s.top() + 125, 90, false, 0);
    // The last argument reserves the height of the band, so the choices start one margin below it.
    auto g = cells(s, 3, 2, 30, 25, 250);
    // The first entry is the right choice. Five wrong ones are needed and there are four kinds of
    // change, so "mirror" appears twice.
    std::vector<std::string> hows{"same", "mirror", "rotate", "color", "dot", "mirror"};
    std::vector<int> order{0, 1, 2, 3, 4, 5};
    s.rng.shuffle(order);
    for (int i = 0; i < 6; ++i) {
      // hows[i] goes to the shuffled cell order[i]; the answer and the decoys below must use the
      // same index, or they would mark other cells than those drawn.
      variant(g[order[i]], hows[i]);
      if (i == 0)
        answerCell(s, g[order[i]], 4);
      else
        s.decoy({g[order[i]].x + g[order[i]].w / 2, g[order[i]].y + g[order[i]].h / 2});
    }
  }
}

// Device icons; the answer is the icon the question names.
namespace {
// Draws one icon around (x, y) at scale R. The names must match the list in gen_icons; an unknown
// one draws nothing at all.
void drawIcon(Scene& s, const std::string& k, double x, double y, double R) {
  const std::string ink = "#1d3557";
  cairo_save(s.cr);
  cairo_translate(s.cr, x, y);
  // Strokes the current path in ink. cairo_stroke also clears the path, so a path has to be built
  // anew before each call.
  auto stroke = [&](double w) {
    s.color(ink);
    cairo_set_line_width(s.cr, w);
    cairo_stroke(s.cr);
  };
  if (k == "wifi") {
    // Three quarter circles around the dot, from -135 to -45 degrees, which is upwards here, with
    // radii of 0.32, 0.64 and 0.96 R.
    for (int i = 1; i <= 3; ++i) {
      cairo_new_path(s.cr);
      cairo_arc(s.cr, 0, R * 0.5, R * 0.32 * i, -kPi * 0.75, -kPi * 0.25);
      stroke(R * 0.12);
    }
    s.disc(0, R * 0.5, R * 0.1, ink);
  } else if (k == "bluetooth") {
    cairo_new_path(s.cr);
    // The rune is one unbroken line: from the upper left across to the lower right, to the foot,
    // up the spine, out to the upper right and back across to the lower left.
    cairo_move_to(s.cr, -R * 0.4, -R * 0.35);
    cairo_line_to(s.cr, R * 0.4, R * 0.3);
    cairo_line_to(s.cr, 0, R * 0.7);
    cairo_line_to(s.cr, 0, -R * 0.7);
    cairo_line_to(s.cr, R * 0.4, -R * 0.3);
    cairo_line_to(s.cr, -R * 0.4, R * 0.35);
    stroke(R * 0.11);
  } else if (k == "battery") {
    cairo_new_path(s.cr);
    cairo_rectangle(s.cr, -R * 0.7, -R * 0.35, R * 1.3, R * 0.7);
    stroke(R * 0.1);
    s.rect(R * 0.6, -R * 0.15, R * 0.15, R * 0.3, ink);
    // The charge is 0.7 R long in a case of 1.3 R, so the battery appears a little over half full.
    s.rect(-R * 0.58, -R * 0.23, R * 0.7, R * 0.46, "#2a9d8f");
  } else if (k == "power") {
    cairo_new_path(s.cr);
    // Runs from -54 to 234 degrees through the bottom, leaving a gap of 72 degrees centred on the
    // top, where the upright bar goes.
    cairo_arc(s.cr, 0, R * 0.05, R * 0.55, -kPi * 0.3, kPi * 1.3);
    stroke(R * 0.12);
    s.line(0, -R * 0.7, 0, -R * 0.05, R * 0.12, ink);
  } else if (k == "home") {
    s.polygon({{-R * 0.7, 0}, {0, -R * 0.7}, {R * 0.7, 0}}, ink);
    s.rect(-R * 0.5, 0, R, R * 0.6, ink);
    s.rect(-R * 0.12, R * 0.2, R * 0.24, R * 0.4, "#ffffff");
  } else if (k == "search") {
    s.ring(-R * 0.12, -R * 0.12, R * 0.4, R * 0.12, ink);
    s.line(R * 0.18, R * 0.18, R * 0.6, R * 0.6, R * 0.16, ink);
  } else if (k == "settings") {
    for (int i = 0; i < 8; ++i) {
      const double a = i * kPi / 4;
      // Eight spokes start at the centre; the disc painted next covers them up to 0.5 R, so only
      // the ends up to 0.68 R remain as teeth.
      s.line(0, 0, R * 0.68 * std::cos(a), R * 0.68 * std::sin(a), R * 0.22, ink);
    }
    s.disc(0, 0, R * 0.5, ink);
    s.disc(0, 0, R * 0.2, "#ffffff");
  } else if (k == "trash") {
    s.polygon(
        {{-R * 0.45, -R * 0.35}, {R * 0.45, -R * 0.35}, {R * 0.35, R * 0.7}, {-R * 0.35, R * 0.7}},
        ink);
    s.rect(-R * 0.6, -R * 0.55, R * 1.2, R * 0.12, ink);
    s.rect(-R * 0.15, -R * 0.7, R * 0.3, R * 0.15, ink);
  } else if (k == "lock") {
    cairo_new_path(s.cr);
    // The half circle from kPi to 2 kPi passes over the top, and its ends meet the upper edge of
    // the body at -0.1 R.
    cairo_arc(s.cr, 0, -R * 0.1, R * 0.35, kPi, 2 * kPi);
    stroke(R * 0.13);
    s.roundRect(-R * 0.55, -R * 0.1, R * 1.1, R * 0.8, R * 0.1, ink);
  } else if (k == "mail") {
    s.rect(-R * 0.7, -R * 0.45, R * 1.4, R * 0.9, ink);
    cairo_new_path(s.cr);
    cairo_move_to(s.cr, -R * 0.7, -R * 0.45);
    cairo_line_to(s.cr, 0, R * 0.1);
    cairo_line_to(s.cr, R * 0.7, -R * 0.45);
    // The flap is white on the dark envelope, so it cannot go through the stroke helper, which
    // sets the ink colour.
    s.color("#ffffff");
    cairo_set_line_width(s.cr, R * 0.08);
    cairo_stroke(s.cr);
  } else if (k == "camera") {
    s.roundRect(-R * 0.7, -R * 0.35, R * 1.4, R * 0.9, R * 0.12, ink);
    s.rect(-R * 0.25, -R * 0.5, R * 0.5, R * 0.2, ink);
    s.disc(0, R * 0.1, R * 0.3, "#ffffff");
    s.disc(0, R * 0.1, R * 0.18, ink);
  } else if (k == "play") {
    s.polygon({{-R * 0.4, -R * 0.55}, {R * 0.6, 0}, {-R * 0.4, R * 0.55}}, ink);
  } else if (k == "volume") {
    s.polygon({{-R * 0.7, -R * 0.2},
               {-R * 0.35, -R * 0.2},
               {0, -R * 0.55},
               {0, R * 0.55},
               {-R * 0.35, R * 0.2},
               {-R * 0.7, R * 0.2}},
              ink);
    for (int i = 1; i <= 2; ++i) {
      cairo_new_path(s.cr);
      cairo_arc(s.cr, 0, 0, R * 0.3 * i, -kPi / 4, kPi / 4);
      stroke(R * 0.1);
    }
  } else if (k == "download") {
    s.rect(-R * 0.12, -R * 0.65, R * 0.24, R * 0.6, ink);
    s.polygon({{-R * 0.4, -R * 0.1}, {R * 0.4, -R * 0.1}, {0, R * 0.35}}, ink);
    s.rect(-R * 0.6, R * 0.5, R * 1.2, R * 0.14, ink);
  } else if (k == "pause") {
    s.rect(-R * 0.4, -R * 0.55, R * 0.27, R * 1.1, ink);
    s.rect(R * 0.13, -R * 0.55, R * 0.27, R * 1.1, ink);
  } else if (k == "cloud") {
    s.disc(-R * 0.3, R * 0.1, R * 0.32, ink);
    s.disc(R * 0.1, -R * 0.1, R * 0.42, ink);
    s.disc(R * 0.45, R * 0.15, R * 0.28, ink);
    // Fills the hollow under the discs and gives the cloud its flat base.
    s.rect(-R * 0.3, R * 0.1, R * 0.75, R * 0.33, ink);
  }
  cairo_restore(s.cr);
}
}  // namespace

// Twelve cells show the target once and eleven different other icons.
TARVOK_PUZZLE_GENERATOR(gen_icons) {
  s.background("#f8f9fa");
  const std::vector<std::string> all{
      "wifi", "bluetooth", "battery", "power", "home",   "search",   "settings", "trash",
      "lock", "mail",      "camera",  "play",  "volume", "download", "pause",    "cloud"};
  // at() throws when the parameter is missing, so a board without a question is not drawn.
  const std::string target = p.at("target");
  std::vector<std::string> pool;
  for (const auto& k : all)
    if (k != target) pool.push_back(k);
  s.rng.shuffle(pool);
  auto g = cells(s, 3, 4, 30, 24);
  const int at = s.rng.between(0, int(g.size()) - 1);
  // j moves on only in cells that take from the pool, so no icon is repeated.
  for (int i = 0, j = 0; i < int(g.size()); ++i) {
    const Cell& c = g[i];
    s.roundRect(c.x, c.y, c.w, c.h, 24, "#dee2e6");
    const std::string k = i == at ? target : pool[j++];
    drawIcon(s, k, c.x + c.w / 2, c.y + c.h / 2, std::min(c.w, c.h) * 0.38);
    if (i == at)
      answerCell(s, c);
    else if (i % 3 == 1)
      s.decoy({c.x + c.w / 2, c.y + c.h / 2});
  }
}

// A computer keyboard; the answer is the named key.
TARVOK_PUZZLE_GENERATOR(gen_keyboard) {
  s.background("#adb5bd");
  const std::vector<std::string> rows{"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  const std::string target = p.at("key");
  // Laid out in key units so that the widest row (Caps, nine letters, Enter: 12 units) fits
  // the picture with a margin; every key, Esc and Enter included, lies wholly inside it.
  const double u = 60, gap = 8, kh = 66, x0 = -6 * u + gap / 2;
  double y = -100;
  // Draws a key at a position and width counted in units and, if it is the one asked for, records
  // the answer from the same numbers. A one-unit key is 52 wide, leaving 8 free before the next.
  auto key = [&](const std::string& label, double at, double yy, double units) {
    const double x = x0 + at * u, w = units * u - gap;
    s.roundRect(x, yy, w, kh, 8, "#f8f9fa");
    s.text(label, x + w / 2, yy + kh / 2, label.size() > 2 ? 20 : 28, "#212529", true, "Noto Sans");
    // The comparison is exact, so the named key has to be spelt as its label, "Esc" or "Space" for
    // example. Decoys are the letters next to the target's first letter in the alphabet, plus M:
    // for G they are F, H and M.
    if (label == target)
      s.answerBox(x, yy, x + w, yy + kh);
    else if (label.size() == 1 &&
             (label[0] == target[0] + 1 || label[0] == target[0] - 1 || label == "M"))
      s.decoy({x + w / 2, yy + kh / 2});
  };
  key("Esc", 0, y - kh - 24, 1.5);
  // The starts of the second and third row equal the widths of Caps and Shift, so the letters
  // follow directly after those keys.
  const double offset[] = {1.0, 1.5, 2.0};
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (r == 1) key("Caps", 0, y, 1.5);
    if (r == 2) key("Shift", 0, y, 2.0);
    double at = offset[r];
    for (char ch : rows[r]) {
      key(std::string(1, ch), at, y, 1);
      at += 1;
    }
    // After nine letters from 1.5, at is 10.5, so Enter takes the remaining 1.5 units and the row
    // ends at 12.
    if (r == 1) key("Enter", at, y, 12 - at);
    y += kh + gap;
  }
  // y has already moved past the third row, so the space bar forms a row of its own.
  key("Space", 3, y, 5);
}

// Answer cards: a board of choices with the right one among them.
TARVOK_PUZZLE_GENERATOR(gen_cards) {
  s.background(param<std::string>(p, "bg", "#edf2f4"));
  const std::vector<std::string> opts =
      p.at("options").get<std::vector<std::string>>();  // first is right
  const int cols = param(p, "cols", 2);
  // Rounds up: 5 options in 2 columns need 3 rows.
  const int rows = (int(opts.size()) + cols - 1) / cols;
  auto g = cells(s, cols, rows, 40, 36);
  std::vector<int> order(opts.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = int(i);
  // Option i goes to cell order[i], so the right option, always first in the list, can land on any
  // card.
  s.rng.shuffle(order);
  const std::vector<std::string> tints{"#8ecae6", "#ffb703", "#90be6d",
                                       "#f28482", "#cdb4db", "#a3c4f3"};
  for (std::size_t i = 0; i < opts.size(); ++i) {
    const Cell& c = g[order[i]];
    // The tint follows the cell and not the option, so a card's colour says nothing about which
    // one is right.
    s.roundRect(c.x, c.y, c.w, c.h, 26, tints[order[i] % tints.size()]);
    s.text(opts[i], c.x + c.w / 2, c.y + c.h / 2, param(p, "size", 40.0), "#1d3557", true,
           "Noto Kufi Arabic", c.w * 0.88);
    if (i == 0)
      answerCell(s, c, 2);
    else
      s.decoy({c.x + c.w / 2, c.y + c.h / 2});
  }
  // A card fills a quarter of the board: a disc near its centre lights that card and only the
  // rims of its neighbours, where a shifted one would light two or three cards.
  s.radarShift = 12;
}

}  // namespace tarvok::tools::puzzlegen
