#include "game/level/widgets/placedPin.h"

#include <algorithm>
#include <cmath>

#include "engine/display/Image.h"

namespace tarvok::game {
namespace {

constexpr const char* kMark = "res/ui/pin_confirm_mark.png";
constexpr double kFlashLow = 0.22, kFlashHigh = 0.68;
constexpr int64_t kSwingMs = 1000, kSwingPauseMs = 1000;

}  // namespace

PlacedPin::PlacedPin(const MarkerServices& services, PlacedPinOptions options)
    : transitions_(services.transitions), point_{options.x, options.y} {
  ProgressViewOptions g;
  g.fillColor = "#49E4D0";
  g.emptyColor = "#f1f1f1";
  g.progress = 0;
  gauge_ = ProgressView::create(services, g);
  insert(gauge_);
  mark_ = add<engine::Image>(services.assets, kMark);
  mark_->setVisible(false);

  // Fit the gauge inside the pin's box, keeping its proportions.
  const double gw = gauge_->emptyLayer().naturalWidth(), gh = gauge_->fillHeight();
  double s = 1;
  if (gw > 0 && gh > 0 && options.width > 0 && options.height > 0) {
    s = gh / gw < options.height / options.width ? options.width / gw : options.height / gh;
  }
  gauge_->setScale(s);
  // The group's origin is the tip of the pin, on the mark's centre, with the gauge's lower tip
  // there: scaling and turning the pin keep the tip on its point.
  mark_->setPosition(0, 0);
  gauge_->setPosition(0, -gh * s / 2);
  setPosition(point_.x, point_.y);
}

std::shared_ptr<PlacedPin> PlacedPin::create(const MarkerServices& services,
                                             PlacedPinOptions options) {
  auto pin = std::make_shared<PlacedPin>(services, options);
  if (options.parent) options.parent->insert(pin);
  if (options.fadeIn) {
    engine::TransitionOptions o;
    o.delay = kFadeInDelayMs;
    o.time = kFadeInMs;
    services.transitions.from(*pin, {{"alpha", 0}}, o);
  }
  return pin;
}

void PlacedPin::setHeat(double level, const std::string& color) {
  gauge_->setProgress(level, {1000, 1000, color});
}

void PlacedPin::scaleAnchor(double s) {
  if (!std::isfinite(s) || s <= 0) return;
  setScale(s);
  setPosition(point_.x, point_.y);
}

void PlacedPin::swing(double toAlpha, int64_t delay) {
  auto strong = weak_from_this().lock();
  if (!strong) return;  // not built through create(): nothing can call back into it safely
  std::weak_ptr<PlacedPin> self = std::static_pointer_cast<PlacedPin>(strong);
  engine::TransitionOptions o;
  o.time = kSwingMs;
  o.delay = delay;
  o.onComplete = [self, toAlpha] {
    auto pin = self.lock();
    if (!pin || !pin->flashing_) return;
    pin->swing(toAlpha == kFlashLow ? kFlashHigh : kFlashLow, kSwingPauseMs);
  };
  flashTween_ = transitions_.to(*gauge_, {{"alpha", toAlpha}}, o);
}

void PlacedPin::flash() {
  if (flashing_) return;
  flashing_ = true;
  mark_->setVisible(true);
  // The first swing starts at once; the later ones after a pause at each end.
  swing(kFlashLow, 0);
}

void PlacedPin::stopFlash() {
  flashing_ = false;
  transitions_.cancel(flashTween_);
  flashTween_ = {};
  gauge_->setAlpha(1);
  mark_->setVisible(false);
}

}  // namespace tarvok::game
