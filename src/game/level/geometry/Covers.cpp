/*
 * Keeps one open flag beside each disc, at the same index; a pin opens every closed disc that
 * holds it, so overlapping covers open together and none is reported twice.
 */
#include "game/level/geometry/Covers.h"

namespace tarvok::game {

Covers::Covers(const std::vector<CoverSpec>& covers) {
  for (const auto& c : covers) areas_.push_back(Area::circle(c.radius, {c.x, c.y}));
  open_.assign(areas_.size(), false);
}

std::vector<size_t> Covers::pinPlaced(double x, double y) {
  std::vector<size_t> opened;
  for (size_t i = 0; i < areas_.size(); ++i) {
    if (!open_[i] && areas_[i].isPointIn(x, y)) {
      open_[i] = true;
      opened.push_back(i);
    }
  }
  return opened;
}

}  // namespace tarvok::game
