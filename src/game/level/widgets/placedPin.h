#pragma once
// A confirmed pin on the picture: a pin gauge whose fill and colour show how close the pin
// came (its heat), standing with its tip on the point. The tip's mark shows while the pin
// flashes (the scene flashes every placed pin while a candidate is out).
#include <cstdint>
#include <memory>

#include "engine/display/DisplayObject.h"
#include "engine/tween/Transitions.h"
#include "game/level/widgets/MarkerServices.h"
#include "game/level/widgets/progressView.h"

namespace tarvok::engine {
class Image;
}

namespace tarvok::game {

struct PlacedPinOptions {
  engine::Group* parent = nullptr;   // the picture's pins group
  double x = 0, y = 0;               // the point, in the parent's frame
  double width = 100, height = 100;  // the box the gauge is fitted into
  bool fadeIn = true;                // appear after a short pause rather than at once
};

class PlacedPin : public engine::Group {
 public:
  static constexpr int64_t kFadeInDelayMs = 300;
  static constexpr int64_t kFadeInMs = 500;

  static std::shared_ptr<PlacedPin> create(const MarkerServices& services,
                                           PlacedPinOptions options);

  // Fills the gauge to level (0..1) and turns it to the colour ("#RRGGBB"), after a pause so
  // the player sees the pin land first.
  void setHeat(double level, const std::string& color);
  // Draws the pin at size s (the scene passes 1 / zoom) with its tip still on the point.
  void scaleAnchor(double s);
  void flash();
  void stopFlash();
  bool isFlashing() const { return flashing_; }

  // The point the tip stands on, in the parent's frame.
  engine::Point point() const { return point_; }
  ProgressView& gauge() const { return *gauge_; }
  engine::Image& mark() const { return *mark_; }

  PlacedPin(const MarkerServices& services, PlacedPinOptions options);

 private:
  void swing(double toAlpha, int64_t delay);

  engine::Transitions& transitions_;
  engine::Point point_;
  std::shared_ptr<ProgressView> gauge_;
  std::shared_ptr<engine::Image> mark_;
  bool flashing_ = false;
  engine::TransitionHandle flashTween_;
};

}  // namespace tarvok::game
