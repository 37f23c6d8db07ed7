/*
 * Moves object properties and plain values along a curve as loop time advances, and runs delayed
 * calls through the same machinery. The starting methods fill a Tween, and add gives it timing, a
 * curve and an id before putting it in tweens_, the one table the other methods work on. From then
 * on step drives it: orphans are dropped, begin fixes the start values, apply writes eased values,
 * and finish writes the end values and runs the callback. The calls by handle, object or tag
 * reduce to a map lookup or a predicate over that table.
 */
#include "engine/tween/Transitions.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace tarvok::engine {
namespace {
constexpr std::string_view kTag = "transition";
}

// Fills the object part of a Tween and returns false, leaving nothing to add, when the object has
// no shared owner. Names the object does not know are skipped, so the transition may go on with
// fewer properties, or with none, and still run its callback.
bool Transitions::objectTween(DisplayObject& object, const TransitionProps& props, bool from,
                              Tween& t) {
  // weak_from_this is empty for an object on the stack or held by a plain pointer. Without this
  // check such a transition would look like one whose object is already gone.
  DisplayWeak weak = object.weak_from_this();
  if (weak.expired()) {
    logLine(kTag, "an object outside any shared ownership cannot be animated");
    return false;
  }
  t.hasObject = true;
  t.object = std::move(weak);
  for (const auto& [name, value] : props) {
    auto current = object.getProperty(name);
    if (!current) {
      logLine(kTag, std::string("unknown property '") + name + "' on a " + object.typeName() +
                        ", left out");
      continue;
    }
    if (from) {
      t.props.push_back({name, value, *current});
    } else {
      t.props.push_back({name, *current, value});
    }
  }
  // All current values were read in the loop above before any is written here, so setting one
  // property cannot disturb the value recorded for another. The write happens at once, even with a
  // delay, so the object waits at its start values.
  if (from) {
    for (const auto& p : t.props) object.setProperty(p.name, p.start);
  } else {
    t.readStartOnBegin = true;
  }
  return true;
}

// Negative time and delay count as zero. Both are in milliseconds, and the start moment is fixed
// against the clock's loop time, the same scale step receives.
TransitionHandle Transitions::add(Tween t, const TransitionOptions& options) {
  t.time = std::max<int64_t>(0, options.time);
  t.startAt = clock_.loopMs() + std::max<int64_t>(0, options.delay);
  // Remembered apart from the owner itself, so that isOrphan can tell an owner that ended from one
  // that was never given.
  t.hasOwner = hasOwner(options.owner);
  t.owner = options.owner;
  t.onComplete = options.onComplete;
  t.tag = options.tag;
  if (options.easingFn) {
    t.easing = options.easingFn;
  } else {
    t.curve = easing::find(options.easing);
    if (t.curve == nullptr) {
      logLine(kTag, "unknown easing '" + options.easing + "', moving linearly");
      // apply calls curve without a null check whenever no custom easing is set, so one of the two
      // must be usable by now.
      t.curve = easing::linear;
    }
  }
  // Ids start at 1 and grow, which keeps 0 for the empty handle and makes the map's order the
  // order of creation.
  uint64_t id = nextId_++;
  tweens_.emplace(id, std::move(t));
  return TransitionHandle{id};
}

TransitionHandle Transitions::to(DisplayObject& object, const TransitionProps& props,
                                 TransitionOptions options) {
  Tween t;
  if (!objectTween(object, props, false, t)) return {};
  return add(std::move(t), options);
}

TransitionHandle Transitions::from(DisplayObject& object, const TransitionProps& props,
                                   TransitionOptions options) {
  Tween t;
  if (!objectTween(object, props, true, t)) return {};
  return add(std::move(t), options);
}

TransitionHandle Transitions::value(double start, double end, std::function<void(double)> setter,
                                    TransitionOptions options) {
  Tween t;
  t.setter = std::move(setter);
  t.valueStart = start;
  t.valueEnd = end;
  return add(std::move(t), options);
}

TransitionHandle Transitions::delayedCall(int64_t delayMs, std::function<void()> fn, Owner owner,
                                          std::string tag) {
  TransitionOptions o;
  // With zero time the first step at or past the start moment goes straight to finish, so the
  // curve is never evaluated and the callback runs once.
  o.time = 0;
  o.delay = delayMs;
  o.onComplete = std::move(fn);
  o.owner = std::move(owner);
  o.tag = std::move(tag);
  return add(Tween{}, o);
}

TransitionHandle Transitions::delayedCall(DisplayObject& object, int64_t delayMs,
                                          std::function<void()> fn, std::string tag) {
  Tween t;
  // The empty property list makes objectTween record just the weak reference, which is what lets
  // isOrphan drop the call with its object.
  if (!objectTween(object, {}, false, t)) return {};
  TransitionOptions o;
  o.time = 0;
  o.delay = delayMs;
  o.onComplete = std::move(fn);
  o.tag = std::move(tag);
  return add(std::move(t), o);
}

bool Transitions::isOrphan(const Tween& t) {
  if (t.hasOwner && t.owner.expired()) return true;
  if (t.hasObject) {
    auto obj = t.object.lock();
    if (!obj || obj->isRemoved()) return true;
  }
  return false;
}

// Runs once per transition, when its delay is over. Transitions made by from or value already have
// their start values and only get the begun mark, which nextEventMs relies on.
void Transitions::begin(Tween& t) {
  if (t.begun) return;
  t.begun = true;
  if (!t.readStartOnBegin) return;
  auto obj = t.object.lock();
  if (!obj) return;
  // Read now, not when the transition was made, so that a delayed transition chained after
  // another starts from where the first one left the object.
  std::erase_if(t.props, [&](Prop& p) {
    auto v = obj->getProperty(p.name);
    if (!v) return true;  // e.g. the mask went away meanwhile
    p.start = *v;
    return false;
  });
}

// Curves take a change, not an end value, hence e - b. Going from 100 to 40 over 500 ms, a linear
// curve at 250 ms gets b = 100 and c = -60 and gives 70. step calls this only while elapsed is
// below time, so the duration passed as d is above zero.
void Transitions::apply(Tween& t, double elapsed) {
  const double d = static_cast<double>(t.time);
  auto ease = [&](double b, double e) {
    return t.easing ? t.easing(elapsed, d, b, e - b) : t.curve(elapsed, d, b, e - b);
  };
  if (t.hasObject) {
    if (auto obj = t.object.lock()) {
      for (const auto& p : t.props) obj->setProperty(p.name, ease(p.start, p.end));
    }
  }
  if (t.setter) t.setter(ease(t.valueStart, t.valueEnd));
}

// Writes the stored ends instead of asking the curve, so the result carries no rounding and
// complete can jump here from any moment, even before the delay is over.
void Transitions::applyEnd(Tween& t) {
  if (t.hasObject) {
    if (auto obj = t.object.lock()) {
      for (const auto& p : t.props) obj->setProperty(p.name, p.end);
    }
  }
  if (t.setter) t.setter(t.valueEnd);
}

bool Transitions::finish(uint64_t id) {
  auto it = tweens_.find(id);
  if (it == tweens_.end()) return false;
  // complete can reach an orphan before step has swept it; its callback must not run then either,
  // and the caller gets false.
  if (isOrphan(it->second)) {
    tweens_.erase(it);
    return false;
  }
  // Out of the table before anything runs, so the setter or callback may start, cancel or
  // complete transitions (this one included) freely.
  Tween t = std::move(it->second);
  tweens_.erase(it);
  // End values go first, so the callback sees the final state and can chain another transition
  // from it.
  applyEnd(t);
  if (t.onComplete) t.onComplete();
  return true;
}

std::optional<int64_t> Transitions::nextEventMs() const {
  std::optional<int64_t> best;
  for (const auto& [id, t] : tweens_) {
    if (t.paused) continue;
    // A transition with startAt 1000 and time 500 answers 1000 until it has begun and 1500
    // afterwards. Paused ones have no fixed moment and are skipped.
    const int64_t at = t.begun ? t.startAt + t.time : t.startAt;
    if (!best || at < *best) best = at;
  }
  return best;
}

void Transitions::step(int64_t nowMs) {
  // Ids are walked in creation order, so when two transitions write the same property in one step,
  // the later one wins.
  std::vector<uint64_t> ids;
  ids.reserve(tweens_.size());
  for (const auto& [id, t] : tweens_) ids.push_back(id);
  for (uint64_t id : ids) {
    auto it = tweens_.find(id);
    if (it == tweens_.end()) continue;  // ended by an earlier callback in this step
    Tween& t = it->second;
    // Checked before the pause test, so a paused transition whose object or owner is gone is still
    // removed.
    if (isOrphan(t)) {
      tweens_.erase(it);
      continue;
    }
    if (t.paused || nowMs < t.startAt) continue;
    // Needed even if this same step also ends the transition: a late step can pass both moments,
    // and begin drops properties the object no longer has.
    begin(t);
    const int64_t elapsed = nowMs - t.startAt;
    if (elapsed >= t.time) {
      finish(id);
      continue;
    }
    // A setter may change the table; copy what the call needs so the entry may go.
    if (t.setter) {
      Tween copy = t;
      apply(copy, static_cast<double>(elapsed));
    } else {
      apply(t, static_cast<double>(elapsed));
    }
  }
}

std::vector<uint64_t> Transitions::matching(const Pred& pred) const {
  std::vector<uint64_t> ids;
  for (const auto& [id, t] : tweens_) {
    if (pred(t)) ids.push_back(id);
  }
  return ids;
}

size_t Transitions::cancelWhere(const Pred& pred) {
  return std::erase_if(tweens_, [&](const auto& kv) { return pred(kv.second); });
}

// The ids are gathered first because finish erases entries and runs callbacks. One that an earlier
// callback already ended makes finish return false and is not counted.
size_t Transitions::completeWhere(const Pred& pred) {
  size_t n = 0;
  for (uint64_t id : matching(pred)) n += finish(id) ? 1 : 0;
  return n;
}

// Returns whether the state changed. A second pause must not move pausedAt, or the time between
// the two pauses would count as running.
bool Transitions::setPaused(Map::iterator it, bool pause) {
  Tween& t = it->second;
  if (t.paused == pause) return false;
  const int64_t now = clock_.loopMs();
  if (pause) {
    t.paused = true;
    t.pausedAt = now;
  } else {
    t.paused = false;
    // With startAt 1000, paused at 1200 and resumed at 1700, startAt becomes 1500 and elapsed is
    // 200 again. A pause during the delay shifts the start the same way.
    t.startAt += now - t.pausedAt;  // the time spent paused does not count
  }
  return true;
}

size_t Transitions::pauseWhere(const Pred& pred, bool pause) {
  size_t n = 0;
  for (auto it = tweens_.begin(); it != tweens_.end(); ++it) {
    if (pred(it->second) && setPaused(it, pause)) ++n;
  }
  return n;
}

namespace {
auto byObject(const DisplayObject& object) {
  return [&object](const auto& t) { return t.hasObject && t.object.lock().get() == &object; };
}
auto byTag(std::string_view tag) {
  // An empty tag matches nothing; otherwise it would hit each transition that was given no tag.
  return [tag](const auto& t) { return !tag.empty() && t.tag == tag; };
}
auto any() {
  return [](const auto&) { return true; };
}
}  // namespace

bool Transitions::cancel(TransitionHandle h) {
  return tweens_.erase(h.id) > 0;
}
size_t Transitions::cancelObject(const DisplayObject& object) {
  return cancelWhere(byObject(object));
}
size_t Transitions::cancelTag(std::string_view tag) {
  return cancelWhere(byTag(tag));
}
size_t Transitions::cancelAll() {
  size_t n = tweens_.size();
  tweens_.clear();
  return n;
}

bool Transitions::complete(TransitionHandle h) {
  return finish(h.id);
}
size_t Transitions::completeObject(const DisplayObject& object) {
  return completeWhere(byObject(object));
}
size_t Transitions::completeTag(std::string_view tag) {
  return completeWhere(byTag(tag));
}
size_t Transitions::completeAll() {
  return completeWhere(any());
}

bool Transitions::pause(TransitionHandle h) {
  auto it = tweens_.find(h.id);
  return it != tweens_.end() && setPaused(it, true);
}
size_t Transitions::pauseObject(const DisplayObject& object) {
  return pauseWhere(byObject(object), true);
}
size_t Transitions::pauseTag(std::string_view tag) {
  return pauseWhere(byTag(tag), true);
}
size_t Transitions::pauseAll() {
  return pauseWhere(any(), true);
}

bool Transitions::resume(TransitionHandle h) {
  auto it = tweens_.find(h.id);
  return it != tweens_.end() && setPaused(it, false);
}
size_t Transitions::resumeObject(const DisplayObject& object) {
  return pauseWhere(byObject(object), false);
}
size_t Transitions::resumeTag(std::string_view tag) {
  return pauseWhere(byTag(tag), false);
}
size_t Transitions::resumeAll() {
  return pauseWhere(any(), false);
}

// An orphan that step has not swept yet is reported as inactive, though size still counts it.
bool Transitions::isActive(TransitionHandle h) const {
  auto it = tweens_.find(h.id);
  return it != tweens_.end() && !isOrphan(it->second);
}

bool Transitions::isPaused(TransitionHandle h) const {
  auto it = tweens_.find(h.id);
  return it != tweens_.end() && it->second.paused;
}

}  // namespace tarvok::engine
