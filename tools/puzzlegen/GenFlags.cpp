// More national flags, drawn from their public designs (proportions and colours of the
// official descriptions, emblems left out where a flag has a plain civil form). The board
// generator in GenGrids.cpp asks here for every name it does not draw itself.
#include "Scene.h"

namespace tarvok::tools::puzzlegen {

namespace {

// The rectangle a flag has to fill, top-left corner and size. GenGrids.cpp keeps its Cell in its
// own unnamed namespace, so the frame crosses over as four plain numbers and is packed again here.
struct Box {
  double x, y, w, h;
};

// Splits the box in proportion to the weights, which need one entry per colour and a sum above
// zero. Thailand's 1, 1, 2, 1, 1 add up to 6, so its third band runs from 2/6 to 4/6 of the
// height.
void bands(Scene& s, const Box& b, const std::vector<std::string>& cols,
           const std::vector<double>& weights, bool vertical) {
  double total = 0;
  for (double w : weights) total += w;
  double at = 0;
  for (std::size_t i = 0; i < cols.size(); ++i) {
    const double from = at / total, to = (at + weights[i]) / total;
    // The extra 0.5 lets a band run under the next one, which is painted later, so no hairline of
    // background shows at the seam.
    if (vertical)
      s.rect(b.x + b.w * from, b.y, b.w * (to - from) + 0.5, b.h, cols[i]);
    else
      s.rect(b.x, b.y + b.h * from, b.w, b.h * (to - from) + 0.5, cols[i]);
    at += weights[i];
  }
}

void fivePointStar(Scene& s, double x, double y, double r, const std::string& c) {
  std::vector<Pt> v;
  for (int k = 0; k < 10; ++k) {
    // Ten corners alternate between the tip radius and 0.4 of it. With y growing downwards, the
    // starting angle of -90 degrees puts the first tip straight up.
    const double rr = k % 2 ? r * 0.4 : r;
    const double a = -kPi / 2 + k * kPi / 5;
    v.push_back({x + rr * std::cos(a), y + rr * std::sin(a)});
  }
  s.polygon(v, c);
}

// A crescent whose opening faces the direction (dx, dy) (a unit vector).
void tiltedCrescent(Scene& s, double x, double y, double r, double dx, double dy,
                    const std::string& c, const std::string& bg) {
  s.disc(x, y, r, c);
  // The second disc reaches 0.3 + 0.82 = 1.12 radii from the centre, past the first one, so bg
  // must be the colour already lying around the crescent.
  s.disc(x + dx * r * 0.3, y + dy * r * 0.3, r * 0.82, bg);
}

void nordicCross(Scene& s, const Box& b, const std::string& bg, const std::string& cross,
                 const std::string& inner) {
  s.rect(b.x, b.y, b.w, b.h, bg);
  // The upright is centred at 36% of the width, nearer the hoist.
  const double t = b.h * 0.22, cx = b.x + b.w * 0.36;
  s.rect(cx - t / 2, b.y, t, b.h, cross);
  s.rect(b.x, b.y + b.h / 2 - t / 2, b.w, t, cross);
  // The inner cross is half as thick and comes after both outer bars; painted earlier it would be
  // cut where they meet.
  s.rect(cx - t / 4, b.y, t / 2, b.h, inner);
  s.rect(b.x, b.y + b.h / 2 - t / 4, b.w, t / 2, inner);
}

}  // namespace

// Returns false, with nothing drawn, for a name it does not know; drawFlag passes that on and
// gen_flags turns it into an exception.
bool drawMoreFlag(Scene& s, const std::string& name, double x, double y, double w, double h) {
  const Box b{x, y, w, h};
  const double mx = x + w / 2, my = y + h / 2;
  if (name == "pakistan") {
    s.rect(x, y, w, h, "#01411c");
    s.rect(x, y, w * 0.25, h, "#ffffff");
    // The white strip takes the first quarter, so the middle of the green is 0.25 + 0.75 / 2 =
    // 0.625 of the width.
    const double cx = x + w * 0.625;
    tiltedCrescent(s, cx, my, h * 0.3, 0.6, -0.8, "#ffffff", "#01411c");
    fivePointStar(s, cx + h * 0.16, my - h * 0.13, h * 0.1, "#ffffff");
  } else if (name == "greece") {
    for (int i = 0; i < 9; ++i)
      s.rect(x, y + h * i / 9, w, h / 9 + 0.5, i % 2 ? "#ffffff" : "#0d5eaf");
    // The canton is five of the nine stripes high, which makes each arm of its cross, c / 5,
    // exactly one stripe thick.
    const double c = h * 5 / 9;
    s.rect(x, y, c, c, "#0d5eaf");
    s.rect(x + c * 2 / 5, y, c / 5, c, "#ffffff");
    s.rect(x, y + c * 2 / 5, c, c / 5, "#ffffff");
  } else if (name == "thailand")
    bands(s, b, {"#a51931", "#f4f5f8", "#2d2a4a", "#f4f5f8", "#a51931"}, {1, 1, 2, 1, 1}, false);
  else if (name == "colombia")
    bands(s, b, {"#fcd116", "#003893", "#ce1126"}, {2, 1, 1}, false);
  else if (name == "bolivia")
    bands(s, b, {"#d52b1e", "#f9e300", "#007934"}, {1, 1, 1}, false);
  else if (name == "peru")
    bands(s, b, {"#d91023", "#ffffff", "#d91023"}, {1, 1, 1}, true);
  else if (name == "senegal") {
    bands(s, b, {"#00853f", "#fdef42", "#e31b23"}, {1, 1, 1}, true);
    fivePointStar(s, mx, my, h * 0.17, "#00853f");
  } else if (name == "cameroon") {
    bands(s, b, {"#007a5e", "#ce1126", "#fcd116"}, {1, 1, 1}, true);
    fivePointStar(s, mx, my, h * 0.17, "#fcd116");
  } else if (name == "ghana") {
    bands(s, b, {"#ce1126", "#fcd116", "#006b3f"}, {1, 1, 1}, false);
    fivePointStar(s, mx, my, h * 0.17, "#000000");
  } else if (name == "iceland")
    nordicCross(s, b, "#02529c", "#ffffff", "#dc1e35");
  else if (name == "lebanon") {
    bands(s, b, {"#ed1c24", "#ffffff", "#ed1c24"}, {1, 2, 1}, false);
    // The cedar: a trunk under three widening tiers, inside the white band.
    s.rect(mx - h * 0.03, my + h * 0.1, h * 0.06, h * 0.1, "#00a651");
    for (int k = 0; k < 3; ++k) {
      // Tier tops lie 0.2, 0.11 and 0.02 of the height above the middle, and the lowest tier ends
      // 0.11 below it, overlapping the trunk that starts at 0.1.
      const double top = my - h * 0.2 + k * h * 0.09, half = h * (0.08 + k * 0.05);
      s.polygon({{mx, top}, {mx + half, top + h * 0.13}, {mx - half, top + h * 0.13}}, "#00a651");
    }
  } else if (name == "djibouti") {
    bands(s, b, {"#6ab2e7", "#12ad2b"}, {1, 1}, false);
    s.polygon({{x, y}, {x + w * 0.43, my}, {x, y + h}}, "#ffffff");
    fivePointStar(s, x + w * 0.15, my, h * 0.12, "#d7141a");
  } else if (name == "czechia") {
    bands(s, b, {"#ffffff", "#d7141a"}, {1, 1}, false);
    s.polygon({{x, y}, {x + w / 2, my}, {x, y + h}}, "#11457e");
  } else
    return false;
  return true;
}

}  // namespace tarvok::tools::puzzlegen
