#include "engine/core/Timers.h"

#include <algorithm>

namespace tarvok::engine {

TimerHandle Timers::performWithDelay(int64_t delayMs, Callback fn, int iterations, Owner owner) {
  Timer t;
  t.period = std::max<int64_t>(0, delayMs);
  t.due = clock_.loopMs() + t.period;
  t.remaining = iterations;
  t.hasOwner = hasOwner(owner);
  t.owner = std::move(owner);
  t.fn = std::move(fn);
  uint64_t id = nextId_++;
  timers_.emplace(id, std::move(t));
  return TimerHandle{id};
}

TimerHandle Timers::after(int64_t delayMs, std::function<void()> fn, Owner owner) {
  return performWithDelay(
      delayMs, [f = std::move(fn)](const TimerEvent&) { f(); }, 1, std::move(owner));
}

bool Timers::cancel(TimerHandle h) {
  return timers_.erase(h.id) > 0;
}

bool Timers::pause(TimerHandle h) {
  auto it = timers_.find(h.id);
  if (it == timers_.end() || it->second.paused) return false;
  it->second.paused = true;
  it->second.leftWhenPaused = std::max<int64_t>(0, it->second.due - clock_.loopMs());
  return true;
}

bool Timers::resume(TimerHandle h) {
  auto it = timers_.find(h.id);
  if (it == timers_.end() || !it->second.paused) return false;
  it->second.paused = false;
  it->second.due = clock_.loopMs() + it->second.leftWhenPaused;
  return true;
}

bool Timers::isActive(TimerHandle h) const {
  auto it = timers_.find(h.id);
  return it != timers_.end() && !it->second.paused;
}

std::optional<int64_t> Timers::nextDueMs() const {
  std::optional<int64_t> best;
  for (const auto& [id, t] : timers_) {
    if (t.paused || (t.hasOwner && t.owner.expired())) continue;
    if (!best || t.due < *best) best = t.due;
  }
  return best;
}

void Timers::fire(int64_t nowMs) {
  const uint64_t limit = nextId_;
  for (;;) {
    // Pick the earliest due timer; scanning anew after each callback survives any change
    // the callback made to the set.
    auto pick = timers_.end();
    for (auto it = timers_.begin(); it != timers_.end();) {
      if (it->second.hasOwner && it->second.owner.expired()) {
        it = timers_.erase(it);  // its owner ended: the timer ends quietly
        continue;
      }
      const Timer& t = it->second;
      if (it->first < limit && !t.paused && t.due <= nowMs &&
          (pick == timers_.end() || t.due < pick->second.due)) {
        pick = it;
      }
      ++it;
    }
    if (pick == timers_.end()) return;

    const uint64_t id = pick->first;
    Timer& t = pick->second;
    t.count++;
    TimerEvent ev{TimerHandle{id}, t.count};
    Callback fn;
    if (t.remaining > 0 && t.count >= t.remaining) {
      fn = std::move(t.fn);
      timers_.erase(pick);
    } else {
      // Repeat from the due time, not from now, so a late step does not drift the series;
      // a zero period repeats on the next step.
      t.due = t.period > 0 ? t.due + t.period : nowMs + 1;
      fn = t.fn;
    }
    fn(ev);
  }
}

}  // namespace tarvok::engine
