/*
 * Checks the easing curves that are looked up by name or walked through a table. Reference values
 * pin each curve's shape at five points on the unit interval, and a second test shows that any
 * duration, start and change is only a stretch and shift of that shape. The remaining tests fix
 * the exact end values, the zero-duration case and the set of accepted names. The reference list
 * also serves as the expected list of names, so a new curve needs a row there.
 */
#include "engine/tween/Easing.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>

namespace tarvok::engine {
namespace {

// One row pairs a lookup name with the curve's expected values at five evenly spaced times. Values
// below 0 or above 1 are legitimate, since the back and elastic curves overshoot their ends.
struct Reference {
  const char* name;
  std::array<double, 5> at;  // t = 0, 0.25, 0.5, 0.75, 1 with d = 1, b = 0, c = 1
};

// Worked out separately from the closed forms of each curve on [0, 1], not from this code.
// outIn curves: first half the out curve squeezed into [0, 0.5], second half the in curve.
constexpr Reference kReference[] = {
    {"linear", {0, 0.25, 0.5, 0.75, 1}},
    {"inQuad", {0, 0.0625, 0.25, 0.5625, 1}},
    {"outQuad", {0, 0.4375, 0.75, 0.9375, 1}},
    {"inOutQuad", {0, 0.125, 0.5, 0.875, 1}},
    {"outInQuad", {0, 0.375, 0.5, 0.625, 1}},
    {"inCubic", {0, 0.015625, 0.125, 0.421875, 1}},
    {"outCubic", {0, 0.578125, 0.875, 0.984375, 1}},
    {"inOutCubic", {0, 0.0625, 0.5, 0.9375, 1}},
    {"outInCubic", {0, 0.4375, 0.5, 0.5625, 1}},
    {"inQuart", {0, 0.00390625, 0.0625, 0.31640625, 1}},
    {"outQuart", {0, 0.68359375, 0.9375, 0.99609375, 1}},
    {"inOutQuart", {0, 0.03125, 0.5, 0.96875, 1}},
    {"outInQuart", {0, 0.46875, 0.5, 0.53125, 1}},
    {"inQuint", {0, 0.0009765625, 0.03125, 0.2373046875, 1}},
    {"outQuint", {0, 0.7626953125, 0.96875, 0.9990234375, 1}},
    {"inOutQuint", {0, 0.015625, 0.5, 0.984375, 1}},
    {"outInQuint", {0, 0.484375, 0.5, 0.515625, 1}},
    {"inSine", {0, 0.0761204674887, 0.292893218813, 0.617316567635, 1}},
    {"outSine", {0, 0.382683432365, 0.707106781187, 0.923879532511, 1}},
    {"inOutSine", {0, 0.146446609407, 0.5, 0.853553390593, 1}},
    {"outInSine", {0, 0.353553390593, 0.5, 0.646446609407, 1}},
    {"inExpo", {0, 0.00552427172802, 0.03125, 0.176776695297, 1}},
    {"outExpo", {0, 0.823223304703, 0.96875, 0.994475728272, 1}},
    {"inOutExpo", {0, 0.015625, 0.5, 0.984375, 1}},
    {"outInExpo", {0, 0.484375, 0.5, 0.515625, 1}},
    {"inCirc", {0, 0.0317541634481, 0.133974596216, 0.338562172234, 1}},
    {"outCirc", {0, 0.661437827766, 0.866025403784, 0.968245836552, 1}},
    {"inOutCirc", {0, 0.0669872981078, 0.5, 0.933012701892, 1}},
    {"outInCirc", {0, 0.433012701892, 0.5, 0.566987298108, 1}},
    {"inBack", {0, -0.0641365625, -0.0876975, 0.1825903125, 1}},
    {"outBack", {0, 0.8174096875, 1.0876975, 1.0641365625, 1}},
    {"inOutBack", {0, -0.09968184375, 0.5, 1.09968184375, 1}},
    {"outInBack", {0, 0.54384875, 0.5, 0.45615125, 1}},
    {"inElastic", {0, -0.00552427172802, -0.015625, 0.0883883476483, 1}},
    {"outElastic", {0, 0.911611652352, 1.015625, 1.00552427173, 1}},
    {"inOutElastic", {0, 0.0119694444237, 0.5, 0.988030555576, 1}},
    {"outInElastic", {0, 0.5078125, 0.5, 0.4921875, 1}},
    {"inBounce", {0, 0.02734375, 0.234375, 0.52734375, 1}},
    {"outBounce", {0, 0.47265625, 0.765625, 0.97265625, 1}},
    {"inOutBounce", {0, 0.1171875, 0.5, 0.8828125, 1}},
    {"outInBounce", {0, 0.3828125, 0.5, 0.6171875, 1}},
};

TEST(Easing, EveryCurveMatchesItsReferenceAtFivePoints) {
  constexpr double kT[] = {0, 0.25, 0.5, 0.75, 1};
  for (const auto& ref : kReference) {
    EasingCurve f = easing::find(ref.name);
    // The assertion has to come before the loop, because an unknown name gives a null pointer and
    // the loop calls through it.
    ASSERT_NE(f, nullptr) << ref.name;
    for (size_t i = 0; i < 5; ++i) {
      // Arguments are time, duration, start and change. The tolerance is needed because irrational
      // values, such as those of the sine curves, are listed to about twelve digits.
      EXPECT_NEAR(f(kT[i], 1, 0, 1), ref.at[i], 1e-9) << ref.name << " at t=" << kT[i];
    }
  }
}

TEST(Easing, TableHoldsExactlyTheStandardNamesOnce) {
  std::set<std::string> expected;
  for (const auto& ref : kReference) expected.insert(ref.name);
  // A multiset keeps repeated names, which a set would silently merge, so comparing sizes below
  // can reveal a duplicate.
  std::multiset<std::string> got;
  for (const auto& n : easing::table()) got.insert(std::string(n.name));
  // Linear plus ten families with four variants each (in, out, inOut, outIn) makes 41.
  EXPECT_EQ(got.size(), 41u);
  EXPECT_EQ(std::set<std::string>(got.begin(), got.end()), expected);
  EXPECT_EQ(got.size(), expected.size()) << "a name appears twice";
}

TEST(Easing, CurvesScaleWithDurationStartAndChange) {
  // A 250 ms move from 10 down to -30 is the unit curve stretched and shifted.
  constexpr double d = 250, b = 10, c = -40;
  for (const auto& n : easing::table()) {
    // Steps of 25 are exact in a double, so the loop reaches t = 250 and includes the end point.
    // For linear at t = 125, both sides give 10 - 40 * 0.5 = -10.
    for (double t = 0; t <= d; t += 25) {
      EXPECT_NEAR(n.curve(t, d, b, c), b + c * n.curve(t / d, 1, 0, 1), 1e-9)
          << n.name << " at t=" << t;
    }
  }
}

TEST(Easing, CurvesLandExactlyOnTheirEnds) {
  // Exact, not near: a transition relies on reaching its end value bit for bit.
  for (const auto& n : easing::table()) {
    EXPECT_EQ(n.curve(0, 300, 7.25, 100.5), 7.25) << n.name;
    // The end is start plus change, 7.25 + 100.5 = 107.75. All three numbers are exact in binary,
    // so strict equality is a fair demand.
    EXPECT_EQ(n.curve(300, 300, 7.25, 100.5), 107.75) << n.name;
  }
}

TEST(Easing, ZeroDurationIsAlreadyAtTheEnd) {
  // With a duration of 0, dividing t by d would be 0 / 0, which is NaN. The curve must give start
  // plus change instead, here 1 + 2 = 3.
  for (const auto& n : easing::table()) EXPECT_EQ(n.curve(0, 0, 1, 2), 3) << n.name;
}

TEST(Easing, UnknownNamesFindNothing) {
  // Lookup is case-sensitive and matches the whole name, so even a trailing space fails. Linear
  // has no outIn variant.
  for (const char* name : {"", "InQuad", "inquad", "easeInQuad", "outInLinear", "inOutQuad "}) {
    EXPECT_EQ(easing::find(name), nullptr) << '"' << name << '"';
  }
}

}  // namespace
}  // namespace tarvok::engine
