/*
 * Builds and runs a pin that can be dragged until a tap confirms or dismisses it. create()
 * constructs it, inserts it into its parent, attaches the listeners in build() and starts the
 * entrance in appear(). The flag active_ gates sounds, dragging and the start of the pulse, and a
 * tap clears it before reporting. A tap only calls back; the closing motion runs when
 * confirmedEffect() or dismissEffect() is called, and both settle running motion first and remove
 * the pin at the end. Stored callbacks hold weak pointers, so a late one does nothing once the pin
 * is gone.
 */
#include "game/level/widgets/pinLocator.h"

#include <algorithm>
#include <cmath>

#include "engine/display/Image.h"
#include "engine/display/Shapes.h"
#include "engine/input/TouchDispatcher.h"

namespace tarvok::game {
namespace {

constexpr const char* kMark = "res/ui/pin_confirm_mark.png";
constexpr const char* kPin = "res/ui/pin_confirm_nosign.png";
constexpr const char* kSign = "res/ui/pin_confirm_sign.png";
constexpr const char* kDismiss = "res/ui/pin_dismiss.png";
constexpr double kPulseLow = 0.15, kPulseHigh = 0.9;
constexpr int64_t kPulseMs = 1200, kPulsePauseMs = 1000;

// Duration comes first, then the wait: timed(500, 200) waits 200 ms and then runs for 500 ms.
engine::TransitionOptions timed(int64_t time, int64_t delay, const char* easing = "linear") {
  engine::TransitionOptions o;
  o.time = time;
  o.delay = delay;
  o.easing = easing;
  return o;
}

}  // namespace

PinLocator::PinLocator(const MarkerServices& services, PinLocatorOptions options)
    : transitions_(services.transitions),
      input_(services.input),
      playSound_(services.playSound),
      confirmTapped_(std::move(options.confirmTapped)),
      dismissTapped_(std::move(options.dismissTapped)),
      confirmOnly_(options.confirmOnly),
      bornScale_(options.bornScale > 0 ? options.bornScale : 1),
      delay_(std::max<int64_t>(options.delay, 0)) {
  mark_ = std::make_shared<engine::Image>(services.assets, kMark);
  body_ = std::make_shared<engine::Group>();
  pin_ = body_->add<engine::Image>(services.assets, kPin);
  pin_->setAnchor(0.5, 1);  // its tip on the point
  sign_ = body_->add<engine::Image>(services.assets, kSign);
  // Named for the driver: a script taps the candidate's sign, or a suggestion's.
  sign_->setName(confirmOnly_ ? "suggestionConfirm" : "pinConfirm");
  sign_->setPosition(0, 13 - pin_->height() + sign_->height());
  // The confirm sign is small for a finger: its touch area is wider and taller.
  confirmArea_ = body_->add<engine::Rectangle>(1.8 * sign_->width(), 2.4 * sign_->height());
  confirmArea_->setPosition(sign_->x(), sign_->y());
  // Hidden, so it draws nothing, yet still hit-testable so that it receives the touches and taps
  // meant for the small sign.
  confirmArea_->setVisible(false);
  confirmArea_->setHitTestable(true);
  insert(body_);
  if (!confirmOnly_) {
    // In front of the body: the confirm sign's wide touch area reaches over the dismiss
    // control, and a tap anywhere on the control must dismiss, never confirm.
    dismiss_ = add<engine::Image>(services.assets, kDismiss);
    dismiss_->setName("pinDismiss");
    dismiss_->setAnchor(0.5, 1);
    dismissX_ = sign_->x() - 0.55 * dismiss_->width();
    dismiss_->setPosition(dismissX_, sign_->y() + 1.5 * sign_->height());
  }
  const double zoom = options.scale > 0 && std::isfinite(options.scale) ? options.scale : 1;
  // Dividing by the zoom cancels the parent's scale: at zoom 2 a bornScale of 1 gives 0.5, which
  // shows at normal size. A zero, negative or non-finite zoom counts as 1.
  setScale(bornScale_ / zoom);
  setPosition(options.x, options.y);
}

std::shared_ptr<PinLocator> PinLocator::create(const MarkerServices& services,
                                               PinLocatorOptions options) {
  // Read the parent before options is moved from on the next line.
  engine::Group* parent = options.parent;
  auto pin = std::make_shared<PinLocator>(services, std::move(options));
  if (parent) parent->insert(pin);
  // The listeners need weak_from_this(), which is still empty inside the constructor, so they are
  // attached only once make_shared has returned.
  pin->build();
  pin->appear();
  return pin;
}

std::weak_ptr<PinLocator> PinLocator::weakSelf() {
  return std::static_pointer_cast<PinLocator>(weak_from_this().lock());
}

void PinLocator::build() {
  auto self = weakSelf();
  confirmArea_->addTouchListener([self](const engine::TouchEvent& ev) {
    auto me = self.lock();
    if (!me) return false;
    if (ev.phase == engine::TouchPhase::Began && me->active_ && me->playSound_) {
      me->playSound_("confirmPin");
    }
    return false;  // the candidate under it may still be dragged; only a tap confirms
  });
  confirmArea_->addTapListener([self](const engine::TapEvent&) {
    auto me = self.lock();
    if (!me) return false;
    // Clearing active_ before the callback makes a second tap, on this sign or on the dismiss
    // control, report nothing; it is still consumed. The locked pointer keeps the pin alive even
    // if the callback removes it.
    if (me->active_) {
      me->active_ = false;
      if (me->confirmTapped_) me->confirmTapped_(*me);
    }
    return true;
  });
  if (dismiss_) {
    dismiss_->addTouchListener([self](const engine::TouchEvent& ev) {
      auto me = self.lock();
      if (!me) return false;
      if (ev.phase == engine::TouchPhase::Began && me->active_ && me->playSound_)
        me->playSound_("tap");
      return false;
    });
    dismiss_->addTapListener([self](const engine::TapEvent&) {
      auto me = self.lock();
      if (!me) return false;
      if (me->active_) {
        me->active_ = false;
        if (me->dismissTapped_) me->dismissTapped_();
      }
      return true;
    });
  }
  addTouchListener([self](const engine::TouchEvent& ev) {
    auto me = self.lock();
    return me ? me->dragged(ev) : false;
  });
}

void PinLocator::appear() {
  insert(0, mark_);  // behind everything, on the point
  if (!confirmOnly_) {
    const auto swing = timed(300, 100, "inOutSine");
    transitions_.from(*dismiss_, {{"x", body_->x() - 10}, {"rotation", 15}}, swing);
    // The sign is a child of the body, so its -30 degrees cancel the body's 30 and it stays
    // upright while the pin leans.
    transitions_.to(*sign_, {{"rotation", -30}}, swing);
    transitions_.to(*body_, {{"rotation", 30}}, swing);
    transitions_.from(*this, {{"xScale", 0.1}, {"yScale", 0.1}}, timed(250, 0));
    return;
  }
  // Only a confirm-only candidate gets here: it fades in after its delay, and a separate call with
  // the same delay plays the sound and starts the pulse.
  transitions_.from(*this, {{"xScale", 0.1}, {"yScale", 0.1}, {"alpha", 0}}, timed(250, delay_));
  auto self = weakSelf();
  transitions_.delayedCall(*this, delay_, [self] {
    auto me = self.lock();
    // The candidate may have been chosen or closed during the delay; then neither the sound nor
    // the pulse may start.
    if (!me || !me->active_) return;
    if (me->playSound_) me->playSound_("tap");
    me->pulsing_ = true;
    me->pulse(kPulseLow, kPulsePauseMs);
  });
}

void PinLocator::pulse(double toAlpha, int64_t delay) {
  auto self = weakSelf();
  auto o = timed(kPulseMs, delay);
  o.onComplete = [self, toAlpha] {
    auto me = self.lock();
    if (!me || !me->pulsing_) return;
    // The exact comparison of doubles works because toAlpha is always one of these two constants,
    // passed on unchanged.
    me->pulse(toAlpha == kPulseLow ? kPulseHigh : kPulseLow, kPulsePauseMs);
  };
  pulseTween_ = transitions_.to(*body_, {{"alpha", toAlpha}}, o);
}

void PinLocator::stopPulse() {
  // Cleared before the cancel, so that a swing's completion finds the pulse over and starts no new
  // one.
  pulsing_ = false;
  transitions_.cancel(pulseTween_);
  pulseTween_ = {};
  body_->setAlpha(1);
}

bool PinLocator::dragged(const engine::TouchEvent& ev) {
  Group* host = parent();
  if (!host) return false;
  // The finger's movement in the parent's frame: whatever the zoom is now, the pin stays
  // under the finger.
  auto here = host->contentToLocal(ev.pos);
  switch (ev.phase) {
    case engine::TouchPhase::Began:
      // A touch that cannot be mapped into the parent's frame starts no drag, nor does one on a
      // pin already confirmed or dismissed.
      if (!active_ || !here) return false;
      dragFrom_ = here;
      dragFinger_ = ev.id;
      input_.setFocus(this, ev.id);
      return true;
    case engine::TouchPhase::Moved:
      // Another finger's move never shifts the pin, but it is reported as handled while a drag is
      // in progress.
      if (!dragFrom_ || ev.id != dragFinger_) return dragFrom_.has_value();
      // Moves add up step by step: from (100, 50) to (104, 47) shifts the pin by (4, -3), and the
      // new point becomes the next start. An unmappable point leaves dragFrom_ alone, so the next
      // good one makes up the gap.
      if (active_ && here) {
        setPosition(x() + here->x - dragFrom_->x, y() + here->y - dragFrom_->y);
        dragFrom_ = here;
      }
      return true;
    case engine::TouchPhase::Ended:
    case engine::TouchPhase::Cancelled:
      if (!dragFrom_ || ev.id != dragFinger_) return false;
      dragFrom_.reset();
      input_.setFocus(nullptr, ev.id);
      return true;
  }
  return false;
}

void PinLocator::settle() {
  // The appearance may still be running: let it reach its end before closing from there.
  active_ = false;
  // The pulse is itself a transition on the body, so it must stop before the loop below completes
  // the body's transitions.
  stopPulse();
  for (engine::DisplayObject* o :
       {static_cast<engine::DisplayObject*>(this), static_cast<engine::DisplayObject*>(body_.get()),
        static_cast<engine::DisplayObject*>(sign_.get()),
        static_cast<engine::DisplayObject*>(mark_.get()),
        static_cast<engine::DisplayObject*>(dismiss_.get())}) {
    // dismiss_ is null for a confirm-only candidate.
    if (o) transitions_.completeObject(*o);
  }
}

// After settling, the mark fades and the pin straightens up to 500 ms, the body shrinks from 500
// to 1000 ms and fades from 700 to 1700 ms, and then the whole candidate is removed.
void PinLocator::confirmedEffect() {
  settle();
  const char* ease = "inOutQuad";
  auto markGone = timed(500, 0, ease);
  std::weak_ptr<engine::Image> mark = mark_;
  markGone.onComplete = [mark] {
    if (auto m = mark.lock()) m->removeSelf();
  };
  transitions_.to(*mark_, {{"alpha", 0}}, markGone);
  if (!confirmOnly_) {
    transitions_.to(*body_, {{"rotation", 0}}, timed(500, 0, ease));
    transitions_.to(*sign_, {{"rotation", 0}, {"alpha", 0}}, timed(500, 0, ease));
    transitions_.to(*dismiss_, {{"alpha", 0}, {"x", body_->x()}, {"rotation", 0}},
                    timed(500, 0, ease));
  }
  // This object's own scale already contains bornScale_, so dividing by it gives every candidate
  // the same final size: with 0.8 the body goes to 0.8, and 0.8 * 0.8 = 0.64.
  const double shrink = 0.64 / bornScale_;
  transitions_.to(*body_, {{"xScale", shrink}, {"yScale", shrink}}, timed(500, 500, ease));
  auto fade = timed(1000, 700, ease);
  auto self = weakSelf();
  fade.onComplete = [self] {
    if (auto me = self.lock()) me->removeSelf();
  };
  transitions_.to(*body_, {{"alpha", 0}}, fade);
}

void PinLocator::dismissEffect() {
  settle();
  transitions_.to(*body_, {{"rotation", 0}}, timed(500, 0));
  transitions_.to(*sign_, {{"rotation", 0}}, timed(500, 0));
  if (dismiss_) transitions_.to(*dismiss_, {{"alpha", 0}, {"x", body_->x()}}, timed(500, 0));
  // The shrink runs from 200 to 700 ms and the fade from 300 to 800 ms. The fade ends last, so its
  // completion is the one that removes the pin.
  transitions_.to(*this, {{"xScale", 0.3}, {"yScale", 0.3}}, timed(500, 200));
  auto fade = timed(500, 300);
  auto self = weakSelf();
  fade.onComplete = [self] {
    if (auto me = self.lock()) me->removeSelf();
  };
  transitions_.to(*this, {{"alpha", 0}}, fade);
}

}  // namespace tarvok::game
