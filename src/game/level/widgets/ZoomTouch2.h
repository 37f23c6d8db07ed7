#pragma once
// Pinch zoom and drag of the level's picture. The handler listens to fingers going down on
// the picture group, follows each finger with an invisible touch dot that takes the finger's
// focus, and turns the dots' movement into a new scale (reported to the listener, which
// applies it) and a new position (applied here, within limits, then reported).
//
// A finger's first six moves do not drag, so a slightly shaky tap stays a tap; `inZoom` tells
// the scene's tap handler whether the gesture that just ended zoomed or dragged.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/display/DisplayObject.h"

namespace tarvok::engine {
class TouchDispatcher;
class Transitions;
}  // namespace tarvok::engine

namespace tarvok::game {

// The ready switch every zoom handler of a scene reads: off while a question animates in.
// It starts off.
class ZoomTouchReady {
 public:
  void setReady(bool ready) { ready_ = ready; }
  bool isReady() const { return ready_; }

 private:
  bool ready_ = false;
};

struct ZoomOptions {
  double maxScale = 2;
  double minScale = 0.9;
  // The band, in content coordinates, that a zoomed picture must keep covering.
  double leftLimit = 0, rightLimit = 800, topLimit = 0, bottomLimit = 1422;
};

struct ZoomListener {
  std::function<void(double x, double y)> onMoved;
  std::function<void(double scaleX, double scaleY, bool animated)> onScaled;
};

class ZoomTouch2 {
 public:
  static constexpr double kDotRadius = 50;
  static constexpr int kTapMoves = 6;        // moves of a lone finger that do not drag
  static constexpr double kOvershoot = 1.1;  // how far a pinch may pass the zoom bounds
  static constexpr double kSlack = 20;       // how far a zoomed picture may leave its band
  static constexpr int64_t kResetMs = 500;

  // Attaches to the group (which must be held by a shared_ptr, as every object in the tree
  // is). The group's scale and position now are the starting view. `ready` must outlive the
  // handler.
  ZoomTouch2(engine::Group& group, engine::TouchDispatcher& input, engine::Transitions& transitions,
             const ZoomTouchReady& ready, ZoomListener listener, ZoomOptions options);
  ~ZoomTouch2();
  ZoomTouch2(const ZoomTouch2&) = delete;
  ZoomTouch2& operator=(const ZoomTouch2&) = delete;

  // The last gesture (since the last finger went down) zoomed or dragged.
  bool inZoom() const;
  // Back to the starting scale (reported as animated) and position (animated here).
  void reset();

  double scaleChange() const;
  const ZoomOptions& options() const;
  size_t fingers() const;  // touch dots alive

  // What the level scene's listener does with a reported scale: at once, or (for a reset)
  // animated over the reset time with ease in-circ.
  static void scaleGroup(engine::Group& group, engine::Transitions& transitions, double s,
                         bool animated);

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace tarvok::game
