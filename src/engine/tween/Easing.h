#pragma once
// Easing curves with the classic signature (t, d, b, c): t time elapsed, d duration, b start
// value, c change. A curve returns b at t = 0 and b + c at t = d; in between it shapes the
// motion. The table is pure (no state), so any code may look a curve up by name.
#include <functional>
#include <span>
#include <string_view>

namespace tarvok::engine {

using EasingCurve = double (*)(double t, double d, double b, double c);
// A custom curve (the game's own) has the same signature.
using Easing = std::function<double(double t, double d, double b, double c)>;

namespace easing {

double linear(double t, double d, double b, double c);

double inQuad(double t, double d, double b, double c);
double outQuad(double t, double d, double b, double c);
double inOutQuad(double t, double d, double b, double c);
double outInQuad(double t, double d, double b, double c);

double inCubic(double t, double d, double b, double c);
double outCubic(double t, double d, double b, double c);
double inOutCubic(double t, double d, double b, double c);
double outInCubic(double t, double d, double b, double c);

double inQuart(double t, double d, double b, double c);
double outQuart(double t, double d, double b, double c);
double inOutQuart(double t, double d, double b, double c);
double outInQuart(double t, double d, double b, double c);

double inQuint(double t, double d, double b, double c);
double outQuint(double t, double d, double b, double c);
double inOutQuint(double t, double d, double b, double c);
double outInQuint(double t, double d, double b, double c);

double inSine(double t, double d, double b, double c);
double outSine(double t, double d, double b, double c);
double inOutSine(double t, double d, double b, double c);
double outInSine(double t, double d, double b, double c);

double inExpo(double t, double d, double b, double c);
double outExpo(double t, double d, double b, double c);
double inOutExpo(double t, double d, double b, double c);
double outInExpo(double t, double d, double b, double c);

double inCirc(double t, double d, double b, double c);
double outCirc(double t, double d, double b, double c);
double inOutCirc(double t, double d, double b, double c);
double outInCirc(double t, double d, double b, double c);

double inBack(double t, double d, double b, double c);
double outBack(double t, double d, double b, double c);
double inOutBack(double t, double d, double b, double c);
double outInBack(double t, double d, double b, double c);

double inElastic(double t, double d, double b, double c);
double outElastic(double t, double d, double b, double c);
double inOutElastic(double t, double d, double b, double c);
double outInElastic(double t, double d, double b, double c);

double inBounce(double t, double d, double b, double c);
double outBounce(double t, double d, double b, double c);
double inOutBounce(double t, double d, double b, double c);
double outInBounce(double t, double d, double b, double c);

struct Named {
  std::string_view name;  // "linear", "inQuad", "outInBounce", ...
  EasingCurve curve;
};

// Every curve above, once, under its lowerCamel name.
std::span<const Named> table();

// The curve of that name, or nullptr when there is none.
EasingCurve find(std::string_view name);

}  // namespace easing
}  // namespace tarvok::engine
