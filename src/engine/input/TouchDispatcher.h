#pragma once
// Delivers touches to the display tree: hit testing through nested transforms, listeners
// that consume a touch or let it pass to the objects below, per-finger focus, and taps.
// Every object hit is held alive while its listeners run, so a listener may remove any object
// (itself included) during dispatch.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/InputEvents.h"
#include "engine/display/DisplayObject.h"

namespace tarvok::engine {

class Stage;

class TouchDispatcher {
 public:
  explicit TouchDispatcher(Stage& stage);
  TouchDispatcher(const TouchDispatcher&) = delete;
  TouchDispatcher& operator=(const TouchDispatcher&) = delete;

  // One touch phase of one finger, position in content units, time in loop ms. A finger
  // with focus sends the phase to its focus object only; otherwise the objects under the
  // point hear it, topmost first, until a listener consumes it. A finger that went down and
  // up close to where it started, quickly enough, is then a tap. True: a touch listener
  // consumed the touch (or a tap listener the tap).
  bool touch(TouchPhase phase, int64_t fingerId, Point pos, int64_t timeMs);

  // Sends every later phase of the finger to obj (nullptr: clears the focus).
  void setFocus(DisplayObject* obj, int64_t fingerId);
  DisplayObject* focus(int64_t fingerId) const;

  // Objects under a content point, topmost first: each hit object, and after a group's
  // children the group itself when one of them was hit. Invisible or fully transparent
  // objects (and what they hold) are skipped unless hit-testable.
  std::vector<DisplayPtr> hitTest(Point pos) const;

  // Tap rules: how far a finger may move (content units) and how long it may stay down.
  void setTapSlop(double units) { slop_ = units; }
  void setTapMaxMs(int64_t ms) { tapMs_ = ms; }
  // Two taps this close in time and place count as one double tap (numTaps = 2).
  void setMultiTapMs(int64_t ms) { multiTapMs_ = ms; }

 private:
  struct Finger {
    Point start;
    int64_t downMs = 0;
    bool moved = false;
    DisplayWeak focus;
    bool hasFocus = false;
  };
  bool deliver(const std::vector<DisplayPtr>& targets, const TouchEvent& ev);
  bool tap(Point pos, int64_t timeMs);

  Stage& stage_;
  std::unordered_map<int64_t, Finger> fingers_;
  double slop_ = 10;
  int64_t tapMs_ = 500;
  int64_t multiTapMs_ = 300;
  Point lastTapPos_;
  int64_t lastTapMs_ = -1;
  int lastTapCount_ = 0;
};

}  // namespace tarvok::engine
