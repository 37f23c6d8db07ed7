#pragma once
// A ticking countdown: ⌈totalTime / tickTime⌉ ticks, each lowering the count and announcing
// pinGenTick with the ticks still to go; at 0 the elapsed listener runs and it stops.
#include <cstdint>
#include <functional>

#include "engine/core/Scope.h"
#include "engine/core/Timers.h"

namespace tarvok::engine {
class EventBus;
}

namespace tarvok::game {

// Once a second while a pin is being built; `remain` is in ticks (seconds).
struct pinGenTick {
  int64_t remain = 0;
};

class CountDown {
 public:
  CountDown(engine::Timers& timers, engine::EventBus& events, int64_t tickTime, int64_t totalTime,
            std::function<void()> elapsedListener);
  ~CountDown();
  CountDown(const CountDown&) = delete;
  CountDown& operator=(const CountDown&) = delete;

  // Stops without calling the listener.
  void cancel();
  void pause();
  void resume();

  int64_t remain() const { return remain_; }
  bool running() const { return running_; }

 private:
  void tick();

  engine::Timers& timers_;
  engine::EventBus& events_;
  std::function<void()> elapsed_;
  int64_t remain_ = 0;
  bool running_ = false;
  engine::TimerHandle timer_;
  engine::Scope scope_;
};

}  // namespace tarvok::game
