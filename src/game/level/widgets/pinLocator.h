#pragma once
// The candidate pin: the pin the player is about to place. It stands with its tip on its
// point, carries a confirm sign (and, for a normal candidate, a dismiss control), follows a
// finger that drags it, and plays a closing effect when confirmed or dismissed. The one-of-three
// hint's suggestions are confirm-only candidates that pulse until chosen.
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/display/DisplayObject.h"
#include "engine/tween/Transitions.h"
#include "game/level/widgets/MarkerServices.h"

namespace tarvok::engine {
class Image;
class Rectangle;
}  // namespace tarvok::engine

namespace tarvok::game {

class PinLocator;

struct PinLocatorOptions {
  engine::Group* parent = nullptr;  // the picture group, or the suggestions group
  double x = 0, y = 0;              // the point, in the parent's frame
  std::function<void(PinLocator&)> confirmTapped;
  std::function<void()> dismissTapped;
  bool confirmOnly = false;  // no dismiss control
  double scale = 1;          // the picture's zoom when the candidate is made
  double bornScale = 1;      // size factor (smaller for suggestions)
  int64_t delay = 300;       // appearance delay of a confirm-only candidate
};

class PinLocator : public engine::Group {
 public:
  static std::shared_ptr<PinLocator> create(const MarkerServices& services,
                                            PinLocatorOptions options);

  // The closing effects; each removes the candidate at its end.
  void confirmedEffect();
  void dismissEffect();

  // Still waiting for its confirm or dismiss.
  bool isActive() const { return active_; }
  bool isPulsing() const { return pulsing_; }
  double bornScale() const { return bornScale_; }
  bool confirmOnly() const { return confirmOnly_; }

  engine::Group& body() const { return *body_; }
  engine::Image& pin() const { return *pin_; }
  engine::Image& sign() const { return *sign_; }
  engine::Image& mark() const { return *mark_; }
  engine::Image* dismiss() const { return dismiss_.get(); }  // none when confirm-only
  engine::Rectangle& confirmArea() const { return *confirmArea_; }

  PinLocator(const MarkerServices& services, PinLocatorOptions options);

 private:
  void build();
  void appear();
  void pulse(double toAlpha, int64_t delay);
  void stopPulse();
  void settle();
  bool dragged(const engine::TouchEvent& ev);
  std::weak_ptr<PinLocator> weakSelf();

  engine::Transitions& transitions_;
  engine::TouchDispatcher& input_;
  SoundPlayer playSound_;
  std::function<void(PinLocator&)> confirmTapped_;
  std::function<void()> dismissTapped_;
  bool confirmOnly_;
  double bornScale_;
  int64_t delay_;
  bool active_ = true;
  bool pulsing_ = false;
  engine::TransitionHandle pulseTween_;
  std::shared_ptr<engine::Image> mark_, pin_, sign_, dismiss_;
  std::shared_ptr<engine::Group> body_;
  std::shared_ptr<engine::Rectangle> confirmArea_;
  double dismissX_ = 0;
  std::optional<engine::Point> dragFrom_;  // the finger's last point in the parent's frame
  int64_t dragFinger_ = 0;
};

}  // namespace tarvok::game
