#pragma once
// Drives timers and transitions the way the loop does: the virtual clock moves one frame
// (33 ms) at a time, then the due timers fire and the transitions step, then whatever else the
// test hooks in (the scene manager).
#include <cstdint>
#include <functional>

#include "engine/core/Clock.h"
#include "engine/core/Timers.h"
#include "engine/tween/Transitions.h"

namespace tarvok::engine::testing {

struct FrameDriver {
  static constexpr int64_t kFrameMs = 33;

  VirtualClock clock{1'700'000'000'000, 3'600'000};
  Timers timers{clock};
  Transitions transitions{clock};
  std::function<void(int64_t)> afterStep;

  int64_t now() const { return clock.loopMs(); }

  void frame() {
    clock.advance(kFrameMs);
    timers.fire(now());
    transitions.step(now());
    if (afterStep) afterStep(now());
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  // Frames until at least ms have passed.
  void run(int64_t ms) {
    const int64_t until = now() + ms;
    while (now() < until) frame();
  }
};

}  // namespace tarvok::engine::testing
