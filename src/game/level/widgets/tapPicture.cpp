/*
 * Converts points both ways between picture pixels and content space: the fit scale applies inside
 * the group, the group's transform outside it, so the inverse undoes them in reverse order.
 */
#include "game/level/widgets/tapPicture.h"

#include <cmath>

namespace tarvok::game {

engine::Point pictureToContent(const engine::DisplayObject& group, double fitScale,
                               engine::Point picture) {
  return group.localToContent({picture.x * fitScale, picture.y * fitScale});
}

std::optional<engine::Point> contentToPicture(const engine::DisplayObject& group, double fitScale,
                                              engine::Point content) {
  // Dividing by such a scale would give infinite or NaN points.
  if (!std::isfinite(fitScale) || std::abs(fitScale) < 1e-12) return std::nullopt;
  auto local = group.contentToLocal(content);
  if (!local) return std::nullopt;
  return engine::Point{local->x / fitScale, local->y / fitScale};
}

}  // namespace tarvok::game
