#include "engine/tween/Easing.h"

#include <array>
#include <cmath>

namespace tarvok::engine::easing {
namespace {

// Each family is written once as its "in" curve on the unit square; out, inOut and outIn are
// the usual reflections of it, which is exactly how the classic formulas relate. The ends are
// pinned so that a transition lands on its end value without a rounding residue (the expo and
// elastic formulas do not reach 0 and 1 by themselves).
using Unit = double (*)(double p);

constexpr double kBack = 1.70158;
constexpr double kHalfPi = M_PI / 2;

double uQuad(double p) {
  return p * p;
}
double uCubic(double p) {
  return p * p * p;
}
double uQuart(double p) {
  return p * p * p * p;
}
double uQuint(double p) {
  return p * p * p * p * p;
}
double uSine(double p) {
  return 1 - std::cos(p * kHalfPi);
}
double uExpo(double p) {
  return std::pow(2.0, 10 * (p - 1));
}
double uCirc(double p) {
  return 1 - std::sqrt(1 - p * p);
}
double uBackWith(double p, double s) {
  return p * p * ((s + 1) * p - s);
}
double uBack(double p) {
  return uBackWith(p, kBack);
}
// The in-out back overshoots less on each half and the in-out elastic swings slower, as in
// the classic set; out-in keeps the plain curves, each half being a whole out or in.
double uBackInOut(double p) {
  return uBackWith(p, kBack * 1.525);
}
double uElasticWith(double p, double period) {
  const double s = period / 4;
  const double q = p - 1;
  return -(std::pow(2.0, 10 * q) * std::sin((q - s) * 2 * M_PI / period));
}
double uElastic(double p) {
  return uElasticWith(p, 0.3);
}
double uElasticInOut(double p) {
  return uElasticWith(p, 0.3 * 1.5);
}
double uOutBounce(double p) {
  constexpr double n = 7.5625, w = 2.75;
  if (p < 1 / w) return n * p * p;
  if (p < 2 / w) {
    p -= 1.5 / w;
    return n * p * p + 0.75;
  }
  if (p < 2.5 / w) {
    p -= 2.25 / w;
    return n * p * p + 0.9375;
  }
  p -= 2.625 / w;
  return n * p * p + 0.984375;
}
double uBounce(double p) {
  return 1 - uOutBounce(1 - p);
}

template <Unit In>
double unitIn(double p) {
  if (p <= 0) return 0;
  if (p >= 1) return 1;
  return In(p);
}
template <Unit In>
double unitOut(double p) {
  return 1 - unitIn<In>(1 - p);
}
template <Unit In>
double unitInOut(double p) {
  return p < 0.5 ? unitIn<In>(2 * p) / 2 : 1 - unitIn<In>(2 - 2 * p) / 2;
}
// First half out, second half in.
template <Unit In>
double unitOutIn(double p) {
  return p < 0.5 ? unitOut<In>(2 * p) / 2 : 0.5 + unitIn<In>(2 * p - 1) / 2;
}

using UnitCurve = double (*)(double p);

template <UnitCurve F>
double scaled(double t, double d, double b, double c) {
  if (d <= 0) return b + c;  // no time to move: already there
  double p = t / d;
  if (p <= 0) return b;
  if (p >= 1) return b + c;
  return b + c * F(p);
}

}  // namespace

double linear(double t, double d, double b, double c) {
  if (d <= 0 || t >= d) return b + c;
  if (t <= 0) return b;
  return b + c * t / d;
}

#define TARVOK_EASING_FAMILY(Name, InUnit, InOutUnit)          \
  double in##Name(double t, double d, double b, double c) {    \
    return scaled<unitIn<InUnit>>(t, d, b, c);                 \
  }                                                            \
  double out##Name(double t, double d, double b, double c) {   \
    return scaled<unitOut<InUnit>>(t, d, b, c);                \
  }                                                            \
  double inOut##Name(double t, double d, double b, double c) { \
    return scaled<unitInOut<InOutUnit>>(t, d, b, c);           \
  }                                                            \
  double outIn##Name(double t, double d, double b, double c) { \
    return scaled<unitOutIn<InUnit>>(t, d, b, c);              \
  }

TARVOK_EASING_FAMILY(Quad, uQuad, uQuad)
TARVOK_EASING_FAMILY(Cubic, uCubic, uCubic)
TARVOK_EASING_FAMILY(Quart, uQuart, uQuart)
TARVOK_EASING_FAMILY(Quint, uQuint, uQuint)
TARVOK_EASING_FAMILY(Sine, uSine, uSine)
TARVOK_EASING_FAMILY(Expo, uExpo, uExpo)
TARVOK_EASING_FAMILY(Circ, uCirc, uCirc)
TARVOK_EASING_FAMILY(Back, uBack, uBackInOut)
TARVOK_EASING_FAMILY(Elastic, uElastic, uElasticInOut)
TARVOK_EASING_FAMILY(Bounce, uBounce, uBounce)

#undef TARVOK_EASING_FAMILY

namespace {
#define TARVOK_EASING_ROW(Name)                                                                  \
  Named{"in" #Name, in##Name}, Named{"out" #Name, out##Name}, Named{"inOut" #Name, inOut##Name}, \
      Named {                                                                                    \
    "outIn" #Name, outIn##Name                                                                   \
  }
constexpr std::array kTable{
    Named{"linear", linear},    TARVOK_EASING_ROW(Quad),   TARVOK_EASING_ROW(Cubic),
    TARVOK_EASING_ROW(Quart),   TARVOK_EASING_ROW(Quint),  TARVOK_EASING_ROW(Sine),
    TARVOK_EASING_ROW(Expo),    TARVOK_EASING_ROW(Circ),   TARVOK_EASING_ROW(Back),
    TARVOK_EASING_ROW(Elastic), TARVOK_EASING_ROW(Bounce),
};
#undef TARVOK_EASING_ROW
}  // namespace

std::span<const Named> table() {
  return kTable;
}

EasingCurve find(std::string_view name) {
  for (const auto& n : kTable) {
    if (n.name == name) return n.curve;
  }
  return nullptr;
}

}  // namespace tarvok::engine::easing
