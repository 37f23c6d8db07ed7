/*
 * Turns finger phases into touch events and taps. Each phase goes either to the finger's focus
 * object or through hitTest to the objects under the point, topmost first. State per finger lasts
 * from its first phase to Ended or Cancelled, while the last tap is shared by all fingers so that
 * multi-taps can be counted.
 */
#include "engine/input/TouchDispatcher.h"

#include <algorithm>
#include <cmath>

#include "engine/display/Stage.h"

namespace tarvok::engine {
namespace {

// Appends what is hit under `obj`, topmost first. True when obj or a descendant was hit.
bool collect(const DisplayPtr& obj, Point pos, std::vector<DisplayPtr>& out) {
  if (obj->isRemoved()) return false;
  // A hidden group returns here before its children are looked at, so it hides them from touches
  // too.
  if ((!obj->isVisible() || obj->alpha() <= 0) && !obj->isHitTestable()) return false;
  if (auto* group = dynamic_cast<Group*>(obj.get())) {
    bool any = false;
    auto kids = group->children();
    // collect stands before || any on purpose: the other way round, the first hit would
    // short-circuit and the siblings beneath would be missing from the list.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) any = collect(*it, pos, out) || any;
    if (any) out.push_back(obj);
    return any;
  }
  auto local = obj->contentToLocal(pos);
  if (local && obj->hitsLocal(*local)) {
    out.push_back(obj);
    return true;
  }
  return false;
}

}  // namespace

TouchDispatcher::TouchDispatcher(Stage& stage) : stage_(stage) {}

std::vector<DisplayPtr> TouchDispatcher::hitTest(Point pos) const {
  std::vector<DisplayPtr> out;
  Group& root = stage_.root();
  auto kids = root.children();
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) collect(*it, pos, out);
  return out;
}

void TouchDispatcher::setFocus(DisplayObject* obj, int64_t fingerId) {
  auto it = fingers_.find(fingerId);
  if (it == fingers_.end()) {
    if (obj == nullptr) return;
    it = fingers_.emplace(fingerId, Finger{}).first;
  }
  if (obj == nullptr) {
    it->second.focus.reset();
    it->second.hasFocus = false;
    return;
  }
  it->second.focus = obj->weak_from_this();
  // Kept apart from the weak pointer so that a focus whose object has died still differs from no
  // focus; touch then drops the phase instead of hit testing.
  it->second.hasFocus = true;
}

DisplayObject* TouchDispatcher::focus(int64_t fingerId) const {
  auto it = fingers_.find(fingerId);
  if (it == fingers_.end() || !it->second.hasFocus) return nullptr;
  auto obj = it->second.focus.lock();
  return obj && !obj->isRemoved() ? obj.get() : nullptr;
}

bool TouchDispatcher::deliver(const std::vector<DisplayPtr>& targets, const TouchEvent& ev) {
  for (const auto& obj : targets) {
    if (obj->isRemoved() || !obj->hasTouchListeners()) continue;
    if (obj->dispatchTouch(ev)) return true;
  }
  return false;
}

bool TouchDispatcher::touch(TouchPhase phase, int64_t fingerId, Point pos, int64_t timeMs) {
  if (phase == TouchPhase::Began) {
    Finger f;
    f.start = pos;
    f.downMs = timeMs;
    // Replaces any leftover record for this id, its focus included.
    fingers_[fingerId] = f;
  }
  auto fit = fingers_.find(fingerId);
  // The record is made with moved already true, so such a finger can't end as a tap.
  if (fit == fingers_.end()) {
    // A finger we never saw go down (it began before a scene change, say): track it from here.
    fit = fingers_.emplace(fingerId, Finger{pos, timeMs, true, {}, false}).first;
  }
  Finger& finger = fit->second;
  const double dx = pos.x - finger.start.x, dy = pos.y - finger.start.y;
  // Once set it stays set: a finger that wanders off and comes back is no tap.
  if (std::sqrt(dx * dx + dy * dy) > slop_) finger.moved = true;
  // Copied out because a listener may change fingers_ and leave the reference dangling.
  const Point start = finger.start;
  const int64_t downMs = finger.downMs;
  const bool moved = finger.moved;

  TouchEvent ev;
  ev.phase = phase;
  ev.id = fingerId;
  ev.pos = pos;
  ev.start = start;
  ev.timeMs = timeMs;

  bool consumed = false;
  if (finger.hasFocus) {
    // The focus owner asked for the whole gesture; if it is gone, the rest is dropped.
    auto obj = finger.focus.lock();
    if (obj && !obj->isRemoved()) consumed = obj->dispatchTouch(ev);
  } else {
    consumed = deliver(hitTest(pos), ev);
  }

  if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
    fingers_.erase(fingerId);  // listeners may have changed the map: look the finger up again
    if (phase == TouchPhase::Ended && !moved && timeMs - downMs <= tapMs_) {
      // tap comes first in the expression so that it runs even when the touch was consumed.
      consumed = tap(pos, timeMs) || consumed;
    }
  }
  return consumed;
}

bool TouchDispatcher::tap(Point pos, int64_t timeMs) {
  const double dx = pos.x - lastTapPos_.x, dy = pos.y - lastTapPos_.y;
  // Each tap is compared with the one before, not the first: with the default 300 ms, taps at
  // 1000, 1250 and 1500 in one place count 1, 2, 3. A negative lastTapMs_ means no tap yet.
  if (lastTapMs_ >= 0 && timeMs - lastTapMs_ <= multiTapMs_ &&
      std::sqrt(dx * dx + dy * dy) <= slop_) {
    ++lastTapCount_;
  } else {
    lastTapCount_ = 1;
  }
  lastTapMs_ = timeMs;
  lastTapPos_ = pos;
  TapEvent ev;
  ev.pos = pos;
  ev.numTaps = lastTapCount_;
  // Hit tested afresh, since touch listeners may have changed the tree.
  for (const auto& obj : hitTest(pos)) {
    if (obj->isRemoved() || !obj->hasTapListeners()) continue;
    if (obj->dispatchTap(ev)) return true;
  }
  return false;
}

}  // namespace tarvok::engine
