#pragma once
// Timers on loop time. A timer fires at its due time, or, when several are due in one step,
// in order of due time (ties in order of creation). A callback may cancel any timer, its own
// included, or start new ones; a timer started during a step fires at the earliest in the next.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>

#include "engine/core/Clock.h"
#include "engine/core/Scope.h"

namespace tarvok::engine {

struct TimerHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const TimerHandle&) const = default;
};

struct TimerEvent {
  TimerHandle handle;
  int count = 0;  // 1 on the first firing
};

class Timers {
 public:
  using Callback = std::function<void(const TimerEvent&)>;

  explicit Timers(const Clock& clock) : clock_(clock) {}
  Timers(const Timers&) = delete;
  Timers& operator=(const Timers&) = delete;

  // Fires after delayMs, `iterations` times (0 or less: until cancelled), every delayMs.
  // With an owner, the timer ends quietly when the owner ends.
  TimerHandle performWithDelay(int64_t delayMs, Callback fn, int iterations = 1, Owner owner = {});
  TimerHandle after(int64_t delayMs, std::function<void()> fn, Owner owner = {});

  bool cancel(TimerHandle h);  // false when unknown or already finished
  bool pause(TimerHandle h);   // keeps the time left
  bool resume(TimerHandle h);
  bool isActive(TimerHandle h) const;

  std::optional<int64_t> nextDueMs() const;
  // Fires every timer due at or before nowMs that existed when the call began.
  void fire(int64_t nowMs);
  size_t size() const { return timers_.size(); }

 private:
  struct Timer {
    int64_t due = 0;
    int64_t period = 0;
    int remaining = 1;  // <= 0: forever
    int count = 0;
    bool paused = false;
    int64_t leftWhenPaused = 0;
    bool hasOwner = false;
    Owner owner;
    Callback fn;
  };
  const Clock& clock_;
  uint64_t nextId_ = 1;
  std::map<uint64_t, Timer> timers_;
};

}  // namespace tarvok::engine
