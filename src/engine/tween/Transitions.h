#pragma once
// Transitions: numeric properties of display objects (or any value, through a setter) moved
// over loop time with an easing curve. The engine owns one Transitions and steps it once a
// frame with the loop time.
//
// Lifetimes: a transition holds its object weakly. When the object is destroyed or removed
// from the tree, or the optional owner (a scene's or dialog's Scope) ends, the transition ends
// quietly, without its callback. Two verbs end one on purpose: cancel (stops where it is, no
// callback) and complete (jumps to the end values, the callback runs).
//
// Callbacks may do anything: remove their own object or a sibling, start, cancel or complete
// transitions. A step works on the transitions that existed when it began and looks each one up
// again before touching it, so nothing it walks can vanish under it; a transition started
// inside a callback moves from the next step on.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Scope.h"
#include "engine/display/DisplayObject.h"
#include "engine/tween/Easing.h"

namespace tarvok::engine {

struct TransitionHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const TransitionHandle&) const = default;
};

struct TransitionOptions {
  int64_t time = 500;  // ms from start to end
  int64_t delay = 0;   // ms before it starts moving
  // A curve from the easing table by name ("outQuad", "inOutBack", ...). An unknown name is
  // logged and the motion is linear.
  std::string easing = "linear";
  // A custom curve; when set it is used instead of the name.
  Easing easingFn;
  // Runs once the end values are set: on natural completion or on complete().
  std::function<void()> onComplete;
  std::string tag;
  // Besides the object: the transition also ends quietly when this owner ends.
  Owner owner;
};

// Property name and its target (for to) or start value (for from): {{"x", 100}, {"alpha", 0}}.
using TransitionProps = std::vector<std::pair<std::string, double>>;

class Transitions {
 public:
  explicit Transitions(const Clock& clock) : clock_(clock) {}
  Transitions(const Transitions&) = delete;
  Transitions& operator=(const Transitions&) = delete;

  // Moves the named properties from their values when the motion starts (after the delay) to
  // the given ones. Unknown property names are logged and left out. The object must be held by
  // a shared_ptr (every object in the tree is); otherwise nothing starts and the handle is empty.
  TransitionHandle to(DisplayObject& object, const TransitionProps& props,
                      TransitionOptions options = {});
  // Sets the named properties to the given values now and moves them back to the values they
  // had before the call.
  TransitionHandle from(DisplayObject& object, const TransitionProps& props,
                        TransitionOptions options = {});
  // Any value (an effect parameter, a counter on a label): the setter gets the eased value
  // every step and exactly `end` at the end. Lives as long as options.owner (forever without).
  TransitionHandle value(double start, double end, std::function<void(double)> setter,
                         TransitionOptions options = {});
  // A call after delayMs with no property. It dies with its owner, untouched by pause of others.
  TransitionHandle delayedCall(int64_t delayMs, std::function<void()> fn, Owner owner = {},
                               std::string tag = {});
  // The same, belonging to a display object: removing the object drops the call.
  TransitionHandle delayedCall(DisplayObject& object, int64_t delayMs, std::function<void()> fn,
                               std::string tag = {});

  // Stop without the callback. The counts say how many were stopped.
  bool cancel(TransitionHandle h);
  size_t cancelObject(const DisplayObject& object);
  size_t cancelTag(std::string_view tag);
  size_t cancelAll();

  // Jump to the end values, then run the callback.
  bool complete(TransitionHandle h);
  size_t completeObject(const DisplayObject& object);
  size_t completeTag(std::string_view tag);
  size_t completeAll();

  // A paused transition keeps its place; resumed, it goes on from there (its delay too).
  bool pause(TransitionHandle h);
  size_t pauseObject(const DisplayObject& object);
  size_t pauseTag(std::string_view tag);
  size_t pauseAll();
  bool resume(TransitionHandle h);
  size_t resumeObject(const DisplayObject& object);
  size_t resumeTag(std::string_view tag);
  size_t resumeAll();

  // Known and not finished (paused ones included).
  bool isActive(TransitionHandle h) const;
  bool isPaused(TransitionHandle h) const;
  size_t size() const { return tweens_.size(); }
  // The next moment a running transition begins or ends (a callback may run then); nothing
  // when none is running. Between these moments a transition's value depends on time alone.
  std::optional<int64_t> nextEventMs() const;

  // Moves every running transition to nowMs (loop time); ends the finished ones.
  void step(int64_t nowMs);

 private:
  struct Prop {
    std::string name;
    double start = 0, end = 0;
  };
  struct Tween {
    bool hasObject = false;
    DisplayWeak object;
    bool hasOwner = false;
    Owner owner;
    std::vector<Prop> props;
    bool readStartOnBegin = false;  // to(): start values are read when the motion begins
    std::function<void(double)> setter;
    double valueStart = 0, valueEnd = 0;
    int64_t startAt = 0;
    int64_t time = 0;
    bool begun = false;
    bool paused = false;
    int64_t pausedAt = 0;
    Easing easing;
    EasingCurve curve = nullptr;
    std::function<void()> onComplete;
    std::string tag;
  };
  using Map = std::map<uint64_t, Tween>;
  using Pred = std::function<bool(const Tween&)>;

  TransitionHandle add(Tween t, const TransitionOptions& options);
  bool objectTween(DisplayObject& object, const TransitionProps& props, bool from, Tween& t);
  // Ended without a word: its object or owner is gone.
  static bool isOrphan(const Tween& t);
  void apply(Tween& t, double elapsed);
  void applyEnd(Tween& t);
  void begin(Tween& t);
  std::vector<uint64_t> matching(const Pred& pred) const;
  bool finish(uint64_t id);  // end values, erase, callback
  size_t cancelWhere(const Pred& pred);
  size_t completeWhere(const Pred& pred);
  size_t pauseWhere(const Pred& pred, bool pause);
  bool setPaused(Map::iterator it, bool pause);

  const Clock& clock_;
  uint64_t nextId_ = 1;
  Map tweens_;
};

}  // namespace tarvok::engine
