/*
 * Slides a box in from one edge of the screen, either over the content or by pushing the content's
 * holder along with it. Creation works out two resting places on a single axis, closed and open,
 * and all later movement runs between them on whichever object was chosen to move. Showing and
 * hiding are timed motions, dragging sets the place directly, and settling after a drag picks one
 * of the two ends. The listener is told when an end is reached. The moving object is held weakly,
 * so the panel does nothing once it is gone.
 */
#include "game/ui/Panel.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/display/Shapes.h"
#include "engine/display/Stage.h"

namespace tarvok::game {

namespace {
constexpr const char* kTag = "Panel";
}

std::shared_ptr<Panel> Panel::newPanel(engine::Stage& stage, engine::Transitions& transitions,
                                       PanelSettings settings) {
  // A copy, because settings is moved into the panel before the edge is compared again.
  const std::string where = settings.location;
  if (where != "left" && where != "right" && where != "top" && where != "bottom") {
    engine::logLine(kTag, "unknown edge \"" + where + "\"");
    return nullptr;
  }
  std::shared_ptr<Panel> panel(new Panel(transitions, std::move(settings)));
  PanelSettings& s = panel->settings_;
  const double sw = stage.contentWidth(), sh = stage.contentHeight();
  const bool across = panel->horizontal();
  panel->width_ = s.width.value_or(across ? kDefaultShare * sw : sw);
  panel->height_ = s.height.value_or(across ? sh : kDefaultShare * sh);
  const double w = panel->width_, h = panel->height_;

  engine::Group& holder = s.parent != nullptr ? *s.parent : stage.scenes();
  s.parent = &holder;
  panel->frame_ = holder.add<engine::Group>();
  panel->frame_->setName("panel");
  panel->view_ = panel->frame_->add<engine::Group>();
  panel->box_ = panel->view_->add<engine::Rectangle>(w, h);
  panel->box_->setName("panelBox");
  // Invisible but still hit-testable: with listeners that return true, touches and taps on the
  // panel stop here instead of reaching what lies beneath.
  panel->box_->setFill({0, 0, 0, 0});
  panel->box_->setHitTestable(true);
  panel->box_->addTouchListener([](const engine::TouchEvent&) { return true; });
  panel->box_->addTapListener([](const engine::TapEvent&) { return true; });

  // The frame sits on the closed edge, in the holder's frame (which may itself be offset);
  // the panel's box hangs off it on the outside, so moving the frame by the panel's size
  // brings the whole box in.
  const double left = -holder.x(), top = -holder.y();
  // For a right panel 300 wide on a screen of 800, with the holder at 0, the frame sits at 800 and
  // the box's middle at 150 beyond it. Opening takes the frame to 500, and the box then covers 500
  // to 800.
  double fx = left + sw / 2, fy = top + sh / 2, vx = 0, vy = 0;
  if (where == "left") fx = left, vx = -w / 2;
  if (where == "right") fx = left + sw, vx = w / 2;
  if (where == "top") fy = top, vy = -h / 2;
  if (where == "bottom") fy = top + sh, vy = h / 2;
  panel->frame_->setPosition(fx, fy);
  panel->view_->setPosition(vx, vy);

  // Into the screen is +size from the left or top edge, -size from the right or bottom one.
  const double size = across ? w : h;
  const double inward = (where == "left" || where == "top") ? size : -size;
  if (s.onTop) {
    panel->mover_ = panel->frame_;
    panel->closed_ = across ? fx : fy;
  } else {
    // The holder is pushed from wherever it rests, so closing puts the content back exactly.
    panel->mover_ = holder.shared_from_this();
    panel->closed_ = across ? holder.x() : holder.y();
  }
  panel->open_ = panel->closed_ + inward;
  return panel;
}

Panel::Panel(engine::Transitions& transitions, PanelSettings settings)
    : transitions_(transitions), settings_(std::move(settings)) {}

Panel::~Panel() {
  // The motion's completion uses this object, so it may not outlive it.
  if (motion_) transitions_.cancel(motion_);
}

engine::DisplayObject* Panel::movingObject() const {
  // The pointer is borrowed; nothing here keeps the object alive after the call.
  return mover_.lock().get();
}

double Panel::position() const {
  auto m = mover_.lock();
  // A lost object reads as closed, so settle finds nothing to finish.
  if (!m) return closed_;
  return horizontal() ? m->x() : m->y();
}

void Panel::setPosition(double v) {
  auto m = mover_.lock();
  if (!m) return;
  if (horizontal()) {
    m->setX(v);
  } else {
    m->setY(v);
  }
}

void Panel::tell(const char* state) {
  if (settings_.onComplete) settings_.onComplete(PanelEvent{state});
}

void Panel::moveTo(double target, int64_t ms, const engine::Easing& easing, const char* state) {
  auto m = mover_.lock();
  if (!m) return;
  // A motion cut short does not report its end; only the one that replaces it does.
  if (motion_) transitions_.cancel(motion_);
  completeState_ = state;
  engine::TransitionOptions o;
  o.time = ms;
  if (easing) o.easingFn = easing;
  o.owner = scope_.owner();
  const std::string st = state;
  o.onComplete = [this, st] {
    // Cleared before the listener is told, so a listener that starts another motion does not have
    // its handle wiped afterwards.
    motion_ = {};
    tell(st.c_str());
  };
  motion_ = transitions_.to(*m, {{horizontal() ? "x" : "y", target}}, std::move(o));
}

void Panel::show() {
  moveTo(open_, settings_.speed, settings_.inEasing, kShown);
}

void Panel::hide(bool fast) {
  // Fast changes only the time; the easing and the reported state stay the same.
  moveTo(closed_, fast ? kFastHideMs : settings_.speed, settings_.outEasing, kHidden);
}

void Panel::moveBy(double d) {
  if (motion_) {
    transitions_.cancel(motion_);
    motion_ = {};
  }
  // For right and bottom panels open_ is the smaller number, so the bounds are sorted before
  // clamping. With closed 800 and open 500, a drag of -40 from 520 stops at 500 and reports the
  // panel shown.
  const double lo = std::min(closed_, open_), hi = std::max(closed_, open_);
  const double before = position();
  const double v = std::clamp(before + d, lo, hi);
  setPosition(v);
  // An end is announced as the drag arrives there, not again while it pushes against it.
  const char* reached = v == open_ ? kShown : v == closed_ ? kHidden : nullptr;
  if (reached != nullptr && before != v) {
    completeState_ = reached;
    tell(reached);
  }
}

void Panel::settle() {
  const double size = std::abs(open_ - closed_);
  const double travelled = std::abs(position() - closed_);
  const bool fullyOpen = position() == open_, fullyClosed = position() == closed_;
  // Exactly at the share both tests would pass, and opening wins by coming first. A panel already
  // at an end gets no motion, as moveBy has reported that arrival.
  if (travelled >= kSettleShare * size && !fullyOpen) {
    show();
  } else if (travelled <= kSettleShare * size && !fullyClosed) {
    hide();
  }
}

}  // namespace tarvok::game
