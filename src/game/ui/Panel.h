#pragma once
// A panel that slides in from an edge of the screen (the main menu's settings, say). It either
// slides over the content itself or stays put while the group that holds it moves, pushing
// everything aside by the panel's size. It can be dragged and let go; it then finishes the
// motion towards the nearer end.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Scope.h"
#include "engine/display/DisplayObject.h"
#include "engine/tween/Easing.h"
#include "engine/tween/Transitions.h"

namespace tarvok::engine {
class Rectangle;
class Stage;
}  // namespace tarvok::engine

namespace tarvok::game {

struct PanelEvent {
  std::string completeState;  // "shown" or "hidden"
};

struct PanelSettings {
  // The edge it enters from: "top", "bottom", "left" or "right".
  std::string location = "top";
  // True: the panel slides over the content. False: the group that holds it moves instead.
  bool onTop = true;
  // Empty: a third of the screen across the edge, the whole screen along it.
  std::optional<double> width, height;
  int64_t speed = 500;                 // ms of the open and close motions
  engine::Easing inEasing, outEasing;  // empty: linear
  std::function<void(const PanelEvent&)> onComplete;
  // The group the panel goes into; none: the scenes layer, which is then what a pushing
  // panel moves.
  engine::Group* parent = nullptr;
};

class Panel {
 public:
  static constexpr const char* kShown = "shown";
  static constexpr const char* kHidden = "hidden";
  static constexpr double kDefaultShare = 0.33;  // of the screen, across the edge
  static constexpr int64_t kFastHideMs = 200;
  // Let go past this share of its size, a dragged panel opens; short of it, it closes.
  static constexpr double kSettleShare = 0.6;

  // Made closed. Nothing for an unknown edge (logged).
  static std::shared_ptr<Panel> newPanel(engine::Stage& stage, engine::Transitions& transitions,
                                         PanelSettings settings = {});
  Panel(const Panel&) = delete;
  Panel& operator=(const Panel&) = delete;
  ~Panel();

  void show();
  // In `speed` ms, or 200 ms when fast.
  void hide(bool fast = false);
  // Drags the moving object by d along the panel's axis (right or down is positive), kept
  // between the closed and open positions.
  void moveBy(double d);
  // After a drag: on to the nearer end.
  void settle();

  // The panel itself: a box of the panel's size whose origin is the panel's centre, into
  // which the owner puts the panel's content. Anything outside the box is the owner's to keep
  // out, since the engine draws no clip.
  engine::Group& view() { return *view_; }
  std::shared_ptr<engine::Group> viewPtr() { return view_; }
  // The panel's own transparent box, the size of the panel: it takes the touches and taps
  // that land on the panel, so nothing below is tapped through it. A drag handler goes here.
  engine::Rectangle& box() { return *box_; }
  // What slides: the panel's frame when it lies on top, its holder when it pushes.
  engine::DisplayObject* movingObject() const;
  // Set as a motion starts, or as a drag reaches an end.
  const std::string& completeState() const { return completeState_; }
  double width() const { return width_; }
  double height() const { return height_; }
  // The moving object's position along the axis, closed and open.
  double closedAt() const { return closed_; }
  double openAt() const { return open_; }
  double position() const;

 private:
  Panel(engine::Transitions& transitions, PanelSettings settings);
  bool horizontal() const { return settings_.location == "left" || settings_.location == "right"; }
  void setPosition(double v);
  void moveTo(double target, int64_t ms, const engine::Easing& easing, const char* state);
  void tell(const char* state);

  engine::Transitions& transitions_;
  PanelSettings settings_;
  double width_ = 0, height_ = 0;
  std::shared_ptr<engine::Group> frame_;  // placed on the edge; holds view_
  std::shared_ptr<engine::Group> view_;
  std::shared_ptr<engine::Rectangle> box_;
  engine::DisplayWeak mover_;
  double closed_ = 0, open_ = 0;
  std::string completeState_ = kHidden;
  engine::TransitionHandle motion_;
  engine::Scope scope_;
};

}  // namespace tarvok::game
