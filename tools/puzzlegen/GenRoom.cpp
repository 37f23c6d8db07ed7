// Everyday rooms: a living room drawn from the picture's seed, with small things left about
// (find the one the question names), or drawn twice with one thing changed (spot it).
#include <algorithm>
#include <stdexcept>

#include "Scene.h"

namespace tarvok::tools::puzzlegen {

namespace {

// One thing in the room, in the frame of one room 720 x 440 about its own centre.
struct Thing {
  // Selects the branch in drawThing. A kind that has no branch there is silently not drawn.
  std::string kind;
  double x, y, w, h;  // box: top-left and size
  std::string color;
  // Set by furnish on things gen_diff_room may recolour or remove. Walls, window, sofa and other
  // large pieces keep the default, so they stay the same in both copies.
  bool changeable = false;
};

// The remainder gives an index from 0 to n - 1, so n must be at least 1.
int pick(Rng& rng, int n) {
  return static_cast<int>(rng.next() % static_cast<std::uint64_t>(n));
}

// Returns a reference into v, so v must not be empty and must outlive the use of the result. The
// temporary lists passed in furnish live until the end of their statement, by which time the
// colour has been copied into the Thing.
template <class T>
const T& oneOf(Rng& rng, const std::vector<T>& v) {
  return v[pick(rng, int(v.size()))];
}

constexpr double kRoomW = 720, kRoomH = 440;

// Places where a small thing can lie: on the sill, the sofa, the rug, the table, beside the pot,
// on the floor by the shelf, and in gaps left on the shelves.
const std::vector<Pt> kSpots{{-230, -45}, {-215, 28}, {-75, 28},  {10, 176},
                             {-185, 128}, {135, 180}, {300, 180}, {-300, 178},
                             {242, -35},  {300, 55},  {245, 140}, {-30, 176}};

// The room's furniture; "flip" puts the window on the right and the shelf on the left (each
// thing keeps its own drawing, so clocks and cups are not mirrored).
std::vector<Thing> furnish(Rng& rng, bool flip) {
  const std::vector<std::string> walls{"#f1e3d3", "#e3f2fd", "#f0efeb", "#fde2e4", "#e9f5db"};
  const std::vector<std::string> fabric{"#457b9d", "#e76f51", "#6d597a", "#2a9d8f", "#bc6c25"};
  const std::vector<std::string> bright{"#e63946", "#f4a261", "#2a9d8f", "#8338ec",
                                        "#ffb703", "#3a86ff", "#6a994e", "#ff006e"};
  // The order of entries is the painting order, back to front: the books must follow the shelf,
  // and the cup and vase the table, or they would be hidden. Each oneOf call also advances the
  // generator, so moving an entry changes the rooms that existing seeds give.
  std::vector<Thing> t;
  t.push_back({"wall", -360, -220, kRoomW, 310, oneOf(rng, walls)});
  t.push_back({"floor", -360, 90, kRoomW, 130,
               oneOf(rng, std::vector<std::string>{"#b08968", "#ddb892", "#9c6644"})});
  t.push_back({"window", -320, -190, 180, 150, "#bde0fe"});
  t.push_back({"picture", -95, -195, 130, 90, oneOf(rng, bright), true});
  t.push_back({"clock", 58, -196, 72, 72, "#ffffff", true});
  t.push_back({"shelf", 160, -200, 170, 320, "#7f5539"});
  // Books on the three upper shelves, with a gap left on two of them for small things.
  const double shelfTops[] = {-190, -100, -10};
  for (int r = 0; r < 3; ++r) {
    // Books stand between x = 170 and 320, just inside the compartment that drawThing paints from
    // 168 to 322. Heights stay under the compartment's 80, and each book's top is worked out from
    // its height so that all stand on the same board.
    double x = 170;
    while (x < 318) {
      const double bw = rng.uniform(12, 22), bh = rng.uniform(52, 78);
      if (x + bw > 320) break;
      // The holes lie around the spots (242, -35) and (300, 55) in kSpots, so the two must be
      // moved together. On the middle row, with books 15 wide, x = 210 is skipped and steps by 33
      // to 243, which is skipped too, and the next book starts at 276.
      const bool gap = (r == 1 && x > 205 && x < 255) || (r == 2 && x > 270);
      if (!gap) t.push_back({"book", x, shelfTops[r] + 80 - bh, bw, bh, oneOf(rng, bright), true});
      x += bw + (gap ? 18 : 1);
    }
  }
  t.push_back({"rug", -330, 140, 440, 70, oneOf(rng, fabric)});
  t.push_back({"sofa", -300, -20, 340, 130, oneOf(rng, fabric)});
  t.push_back({"cushion", -270, -5, 70, 55, oneOf(rng, bright), true});
  t.push_back({"cushion", -30, -5, 60, 55, oneOf(rng, bright), true});
  t.push_back({"table", -235, 140, 230, 62, "#6f4518"});
  t.push_back({"cup", -160, 112, 28, 28, oneOf(rng, bright), true});
  t.push_back({"vase", -75, 88, 30, 52, oneOf(rng, bright), true});
  t.push_back({"plant", 60, 60, 64, 150,
               oneOf(rng, std::vector<std::string>{"#bc4749", "#f2cc8f", "#e07a5f"}), true});
  t.push_back({"ball", 228, 172, 36, 36, oneOf(rng, bright), true});
  // Mirrors each box about x = 0, using its right edge as the new left one. The window at -320,
  // 180 wide, moves to 140 and so covers 140 to 320.
  if (flip)
    for (Thing& one : t) one.x = -(one.x + one.w);
  return t;
}

// Draws in the room's own frame and leaves placement to the caller's cairo transform, which lets
// gen_diff_room use it for both copies. Parts may reach outside the box, such as curtains, sofa
// arms and leaves.
void drawThing(Scene& s, const Thing& t) {
  const double cx = t.x + t.w / 2, cy = t.y + t.h / 2;
  if (t.kind == "wall" || t.kind == "floor") {
    s.rect(t.x, t.y, t.w, t.h, t.color);
    if (t.kind == "floor")  // boards
      for (double x = -330; x < 360; x += 90) s.line(x, t.y, x - 40, t.y + t.h, 2, "#7f5539");
  } else if (t.kind == "window") {
    s.rect(t.x, t.y, t.w, t.h, t.color);
    s.disc(t.x + 40, t.y + 40, 20, "#fff3b0");
    s.line(cx, t.y, cx, t.y + t.h, 8, "#ffffff");
    s.line(t.x, cy, t.x + t.w, cy, 8, "#ffffff");
    cairo_set_line_width(s.cr, 10);
    s.color("#ffffff");
    cairo_rectangle(s.cr, t.x, t.y, t.w, t.h);
    cairo_stroke(s.cr);
    s.rect(t.x - 12, t.y + t.h, t.w + 24, 12, "#e9ecef");  // sill
    s.polygon(
        {{t.x - 20, t.y - 10}, {t.x + 30, t.y - 10}, {t.x + 8, t.y + t.h}, {t.x - 20, t.y + t.h}},
        "#c9184a");
    s.polygon({{t.x + t.w + 20, t.y - 10},
               {t.x + t.w - 30, t.y - 10},
               {t.x + t.w - 8, t.y + t.h},
               {t.x + t.w + 20, t.y + t.h}},
              "#c9184a");
  } else if (t.kind == "picture") {
    s.rect(t.x, t.y, t.w, t.h, "#6c584c");
    s.rect(t.x + 8, t.y + 8, t.w - 16, t.h - 16, "#caf0f8");
    // Only the front hill takes the thing's colour, so recolouring a picture leaves its frame, sky
    // and second hill alone.
    s.polygon({{t.x + 8, t.y + t.h - 8}, {t.x + 50, t.y + 30}, {t.x + 80, t.y + t.h - 8}}, t.color);
    s.polygon({{t.x + 55, t.y + t.h - 8}, {t.x + 90, t.y + 42}, {t.x + t.w - 8, t.y + t.h - 8}},
              "#588157");
  } else if (t.kind == "clock") {
    s.disc(cx, cy, t.w / 2, "#343a40");
    s.disc(cx, cy, t.w / 2 - 6, t.color);
    s.line(cx, cy, cx, cy - 22, 4, "#343a40");
    s.line(cx, cy, cx + 15, cy + 6, 4, "#343a40");
  } else if (t.kind == "shelf") {
    s.rect(t.x, t.y, t.w, t.h, t.color);
    // Compartments repeat every 90 units from 10 below the top, which puts the first three at
    // -190, -100 and -10, the values in furnish's shelfTops. Change both together or the books
    // will float.
    for (int r = 0; r < 4; ++r) s.rect(t.x + 8, t.y + 10 + r * 90, t.w - 16, 80, "#b08968");
  } else if (t.kind == "book") {
    s.rect(t.x, t.y, t.w, t.h, t.color);
    s.rect(t.x, t.y + 10, t.w, 4, "#ffffff");
  } else if (t.kind == "rug") {
    // A unit disc stretched by half the width and height becomes an ellipse: a rug of 440 by 70
    // gets radii 220 and 35. The restore keeps the stretch from affecting whatever is drawn next.
    cairo_save(s.cr);
    cairo_translate(s.cr, cx, cy);
    cairo_scale(s.cr, t.w / 2, t.h / 2);
    s.disc(0, 0, 1, t.color);
    cairo_restore(s.cr);
  } else if (t.kind == "sofa") {
    s.roundRect(t.x, t.y, t.w, 80, 20, t.color);            // back
    s.roundRect(t.x, t.y + 55, t.w, 60, 14, t.color);       // seat
    s.roundRect(t.x - 20, t.y + 20, 40, 100, 16, t.color);  // arms
    s.roundRect(t.x + t.w - 20, t.y + 20, 40, 100, 16, t.color);
    s.rect(t.x + 10, t.y + 115, 14, 15, "#3d2b1f");  // legs
    s.rect(t.x + t.w - 24, t.y + 115, 14, 15, "#3d2b1f");
  } else if (t.kind == "cushion") {
    s.roundRect(t.x, t.y, t.w, t.h, 14, t.color);
  } else if (t.kind == "table") {
    s.rect(t.x, t.y, t.w, 12, t.color);
    s.rect(t.x + 12, t.y + 12, 10, t.h - 12, t.color);
    s.rect(t.x + t.w - 22, t.y + 12, 10, t.h - 12, t.color);
  } else if (t.kind == "cup") {
    s.rect(t.x, t.y, t.w - 6, t.h, t.color);
    s.ring(t.x + t.w - 6, cy, 7, 4, t.color);
  } else if (t.kind == "vase") {
    s.polygon(
        {{t.x + 8, t.y + 14}, {t.x + t.w - 8, t.y + 14}, {t.x + t.w, t.y + t.h}, {t.x, t.y + t.h}},
        t.color);
    s.disc(cx - 6, t.y + 6, 8, "#ff8fab");
    s.disc(cx + 7, t.y + 4, 8, "#ffd6a5");
  } else if (t.kind == "plant") {
    for (int k = 0; k < 5; ++k) {
      // With y pointing down, -kPi / 2 is straight up, and the five leaves fan out 0.45 radians
      // apart, up to 0.9 to either side.
      const double a = -kPi / 2 + (k - 2) * 0.45;
      cairo_save(s.cr);
      cairo_translate(s.cr, cx, t.y + 100);
      cairo_rotate(s.cr, a);
      cairo_scale(s.cr, 50, 12);
      // Centred at 1 with radius 1, the disc touches the origin, so each leaf starts at the pot's
      // rim and reaches 100 units out. The pot is painted afterwards and covers the leaf bases.
      s.disc(1, 0, 1, "#40916c");
      cairo_restore(s.cr);
    }
    s.polygon({{t.x + 6, t.y + 100},
               {t.x + t.w - 6, t.y + 100},
               {t.x + t.w - 14, t.y + t.h},
               {t.x + 14, t.y + t.h}},
              t.color);
  } else if (t.kind == "ball") {
    s.disc(cx, cy, t.w / 2, t.color);
    s.line(cx - t.w / 2, cy, cx + t.w / 2, cy, 3, "#ffffff");
  }
}

// Small things left about: each drawn about (0, 0) within a radius of about 18.
const std::vector<std::string> kSmall{"key",    "coin", "glasses", "ring",
                                      "pencil", "sock", "phone",   "spoon"};

// Moves to the spot first and then turns, so the thing rotates about its own centre; turn is in
// radians. Every name in kSmall needs a branch here, because a name without one draws nothing yet
// could still be chosen as the target.
void drawSmall(Scene& s, const std::string& k, Pt at, double turn) {
  cairo_save(s.cr);
  cairo_translate(s.cr, at.x, at.y);
  cairo_rotate(s.cr, turn);
  if (k == "key") {
    s.ring(-10, 0, 6, 3.5, "#adb5bd");
    s.rect(-4, -2, 20, 4, "#adb5bd");
    s.rect(10, 0, 3, 6, "#adb5bd");
    s.rect(5, 0, 3, 5, "#adb5bd");
  } else if (k == "coin") {
    s.disc(0, 0, 10, "#e9c46a");
    s.ring(0, 0, 7, 1.5, "#b08900");
  } else if (k == "glasses") {
    s.ring(-8, 0, 6.5, 2.5, "#212529");
    s.ring(8, 0, 6.5, 2.5, "#212529");
    s.line(-2, -1, 2, -1, 2, "#212529");
    s.line(-14, -2, -19, -5, 2, "#212529");
    s.line(14, -2, 19, -5, 2, "#212529");
  } else if (k == "ring") {
    s.ring(0, 2, 7, 3, "#ffb703");
    s.disc(0, -6, 4, "#90e0ef");
  } else if (k == "pencil") {
    s.rect(-15, -3, 24, 6, "#ffb703");
    s.polygon({{9, -3}, {16, 0}, {9, 3}}, "#f1c7a5");
    s.rect(-18, -3, 4, 6, "#ff8fab");
  } else if (k == "sock") {
    s.polygon({{-5, -14}, {4, -14}, {4, 4}, {12, 6}, {12, 13}, {-5, 13}}, "#9d4edd");
    s.rect(-5, -14, 9, 4, "#ffffff");
  } else if (k == "phone") {
    s.roundRect(-7, -12, 14, 24, 3, "#212529");
    s.rect(-5, -9, 10, 16, "#4cc9f0");
  } else if (k == "spoon") {
    // The inner save limits the flattening to the bowl; the handle is drawn after it is undone and
    // keeps its full thickness.
    cairo_save(s.cr);
    cairo_scale(s.cr, 1, 0.65);
    s.disc(-9, 0, 6, "#ced4da");
    cairo_restore(s.cr);
    s.line(-3, 0, 15, 0, 3, "#ced4da");
  }
  cairo_restore(s.cr);
}

// The cairo transform does not reach stored areas, so the copy's offset is added by hand. The pad
// of 10 used by gen_diff_room takes in small overhangs such as the cup's handle, 3 units past its
// box.
Area padded(const Thing& t, double pad, Pt offset) {
  const double x0 = t.x - pad + offset.x, y0 = t.y - pad + offset.y;
  const double x1 = t.x + t.w + pad + offset.x, y1 = t.y + t.h + pad + offset.y;
  return {false, {}, 0, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}};
}

}  // namespace

// A living room with a few small things left about; the answer is the one the question names.
TARVOK_PUZZLE_GENERATOR(gen_find_room) {
  const std::string target = p.at("target");
  bool known = false;
  for (const auto& k : kSmall) known = known || k == target;
  if (!known) throw std::runtime_error("unknown thing " + target);
  const int others = param(p, "others", 4);
  // There are 12 spots and the target takes one, which leaves at most 11 for the others.
  if (others < 2 || others + 1 > int(kSpots.size()))
    throw std::runtime_error("others must leave the target a spot of its own (2 to 11)");
  const bool flip = s.rng.chance(0.5);
  for (const Thing& t : furnish(s.rng, flip)) drawThing(s, t);
  // Has to use the same flip as furnish, or things would miss the sill, the table and the shelf
  // gaps.
  auto spotAt = [&](int i) { return Pt{flip ? -kSpots[i].x : kSpots[i].x, kSpots[i].y}; };
  // Shuffling indices gives each thing a different spot: the target takes the first, and the
  // others take those after it.
  std::vector<int> spots(kSpots.size());
  for (int i = 0; i < int(spots.size()); ++i) spots[i] = i;
  s.rng.shuffle(spots);
  std::vector<std::string> pool;
  for (const auto& k : kSmall)
    if (k != target) pool.push_back(k);
  s.rng.shuffle(pool);
  const Pt at = spotAt(spots[0]);
  drawSmall(s, target, at, s.rng.uniform(-0.8, 0.8));
  s.answerCircle(at, 26);
  for (int i = 0; i < others; ++i) {
    const Pt q = spotAt(spots[i + 1]);
    // The pool holds the seven other names, so an eighth thing repeats the first. The target is
    // never in it, which keeps the answer unique.
    drawSmall(s, pool[i % pool.size()], q, s.rng.uniform(-0.8, 0.8));
    s.decoy(q);
  }
  s.radarShift = 40;
}

// The same room twice, one above the other; one thing differs (its colour, or it is gone).
// Either copy of it is the answer.
TARVOK_PUZZLE_GENERATOR(gen_diff_room) {
  const std::string change = param<std::string>(p, "change", "color");
  if (change != "color" && change != "remove")
    throw std::runtime_error("change must be color or remove");
  const bool flip = s.rng.chance(0.5);
  // Furnished once and drawn twice: a second call would take new random values and give a
  // different room.
  std::vector<Thing> room = furnish(s.rng, flip);
  // The plant is left out; its leaves reach over 40 units past the sides of its box, far beyond
  // the padded answer area. The smallest possible book, 12 by 52, has an area of 624 and still
  // passes.
  std::vector<int> candidates;
  for (int i = 0; i < int(room.size()); ++i)
    if (room[i].changeable && room[i].w * room[i].h >= 600 && room[i].kind != "plant")
      candidates.push_back(i);
  // A kind first, then one of its kind, so the many books do not take most of the changes.
  std::vector<std::string> kinds;
  for (int i : candidates)
    if (std::find(kinds.begin(), kinds.end(), room[i].kind) == kinds.end())
      kinds.push_back(room[i].kind);
  const std::string kind = oneOf(s.rng, kinds);
  std::vector<int> ofKind;
  for (int i : candidates)
    if (room[i].kind == kind) ofKind.push_back(i);
  const int k = oneOf(s.rng, ofKind);
  Thing changed = room[k];
  const std::vector<std::string> swaps{"#e63946", "#3a86ff", "#ffb703", "#2a9d8f", "#8338ec"};
  // Ends because the swaps are all different, so at most one equals the old colour. It also runs
  // for "remove", where the colour goes unused, so both modes take the same random steps.
  do changed.color = oneOf(s.rng, swaps);
  while (changed.color == room[k].color);
  const bool lowerChanged = s.rng.chance(0.5);
  // Half the spare height goes between the copies and a quarter to each outer edge. With s.h = 920
  // the gap is 20 and the rooms span -450 to -10 and 10 to 450; a height under 880 would make them
  // overlap.
  const double gap = (s.h - 2 * kRoomH) / 2;
  for (int copy = 0; copy < 2; ++copy) {
    const Pt offset{0, copy == 0 ? -kRoomH / 2 - gap / 2 : kRoomH / 2 + gap / 2};
    cairo_save(s.cr);
    cairo_translate(s.cr, offset.x, offset.y);
    // True for exactly one copy: the lower when lowerChanged is set, otherwise the upper.
    const bool alter = (copy == 1) == lowerChanged;
    for (int i = 0; i < int(room.size()); ++i) {
      // The recoloured thing is drawn at its old place in the order, so whatever overlapped it
      // still does. For "remove" nothing is drawn.
      if (i == k && alter) {
        if (change == "color") drawThing(s, changed);
        continue;
      }
      drawThing(s, room[i]);
    }
    cairo_restore(s.cr);
    s.areas.push_back(padded(room[k], 10, offset));
  }
  // Painted after both rooms, so it covers the rounded ends of the floorboard lines that stick out
  // below the upper room.
  s.rect(s.left(), -gap / 2, s.w, gap, "#ffffff");
  // Decoys: other changeable things in the upper copy, nearest first.
  for (int i = 0; i < int(room.size()); ++i)
    if (i != k && room[i].changeable)
      s.decoy({room[i].x + room[i].w / 2, room[i].y + room[i].h / 2 - kRoomH / 2 - gap / 2});
  s.radarShift = 30;
}

}  // namespace tarvok::tools::puzzlegen
