/*
 * Puts a black shade over the screen: a rectangle of the stage's size is added to the given group,
 * made to consume touches and faded in from transparent.
 */
#include "game/ui/utils_widget.h"

#include "engine/core/Log.h"
#include "engine/display/Shapes.h"
#include "engine/display/Stage.h"
#include "engine/tween/Transitions.h"

namespace tarvok::game {

std::shared_ptr<engine::Rectangle> UtilsWidget::showOverlay(const OverlaySettings& settings) {
  if (settings.parent == nullptr) {
    engine::logLine("utils_widget", "showOverlay needs a parent");
    return nullptr;
  }
  engine::Group& parent = *settings.parent;
  const double w = stage_.contentWidth(), h = stage_.contentHeight();
  auto rect = parent.add<engine::Rectangle>(w, h);
  rect->setName("shade");
  rect->setFill({0, 0, 0, 1});
  // Subtracting the parent's offset puts the centre at mid-screen: with a width of 1000 and the
  // parent at x = 500, the local x is 0.
  rect->setPosition(w / 2 - parent.x(), h / 2 - parent.y());
  rect->setAlpha(0);
  rect->setHitTestable(true);
  rect->addTouchListener([](const engine::TouchEvent&) { return true; });
  engine::TransitionOptions o;
  o.time = kFadeMs;
  transitions_.to(*rect, {{"alpha", kOpacity}}, std::move(o));
  return rect;
}

}  // namespace tarvok::game
