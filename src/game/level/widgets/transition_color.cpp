/*
 * Parses "#RRGGBB" colours, writes them to display objects and tweens between two of them. A tween
 * parses both ends once, then runs a 0 to 1 value whose callback mixes the channels and writes
 * them through the same apply that sets a colour at once.
 */
#include "game/level/widgets/transition_color.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "engine/core/Log.h"

namespace tarvok::game {
namespace {

constexpr const char* kTag = "transition_color";

int hexDigit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

}  // namespace

// Each pair of digits becomes one channel from 0 to 1: in "#f33f3f" the pair f3 is 15 * 16 + 3 =
// 243, so red is 243 / 255, about 0.953.
std::optional<engine::Color> TransitionColor::parse(std::string_view hex) {
  if (hex.size() != 7 || hex[0] != '#') return std::nullopt;
  double ch[3];
  for (int i = 0; i < 3; ++i) {
    const int hi = hexDigit(hex[1 + 2 * i]), lo = hexDigit(hex[2 + 2 * i]);
    if (hi < 0 || lo < 0) return std::nullopt;
    ch[i] = (hi * 16 + lo) / 255.0;
  }
  return engine::Color{ch[0], ch[1], ch[2], 1};
}

// The fourth channel of c is not written, so a colour change leaves the object's own alpha alone.
void TransitionColor::apply(engine::DisplayObject& object, const engine::Color& c) {
  // Texts, shapes and pictures all name their colour "fill".
  object.setProperty("fill.r", c.r);
  object.setProperty("fill.g", c.g);
  object.setProperty("fill.b", c.b);
}

bool TransitionColor::apply(engine::DisplayObject& object, std::string_view hex) {
  auto c = parse(hex);
  if (!c) {
    engine::logLine(kTag, "not a colour: " + std::string(hex));
    return false;
  }
  apply(object, *c);
  return true;
}

engine::TransitionHandle TransitionColor::fromtocolor(engine::Transitions& transitions,
                                                      engine::DisplayObject& object,
                                                      std::string_view from, std::string_view to,
                                                      int64_t time, int64_t delay,
                                                      engine::Easing easing) {
  auto a = parse(from), b = parse(to);
  if (!a || !b) {
    engine::logLine(kTag, "fromtocolor needs two #RRGGBB colours, got " + std::string(from) +
                              " and " + std::string(to));
    return {};
  }
  // The callback holds only a weak reference, so a running tween does not keep the object alive.
  // An object that no shared_ptr owns has nothing to lock, and no tween starts for it.
  std::weak_ptr<engine::DisplayObject> target = object.weak_from_this();
  if (target.expired()) return {};
  engine::TransitionOptions o;
  o.time = std::max<int64_t>(time, 0);
  o.delay = std::max<int64_t>(delay, 0);
  o.easingFn = std::move(easing);
  o.owner = target;
  const engine::Color start = *a, end = *b;
  return transitions.value(
      0, 1,
      [target, start, end](double step) {
        // The object can be gone, or alive but already removed, by the time a step arrives.
        auto obj = target.lock();
        if (!obj || obj->isRemoved()) return;
        apply(*obj,
              engine::Color{start.r + step * (end.r - start.r), start.g + step * (end.g - start.g),
                            start.b + step * (end.b - start.b), 1});
      },
      std::move(o));
}

}  // namespace tarvok::game
