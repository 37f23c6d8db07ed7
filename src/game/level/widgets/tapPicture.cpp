#include "game/level/widgets/tapPicture.h"

#include <cmath>
#include <string>

#include "engine/Engine.h"
#include "engine/backend/headless/Driver.h"
#include "engine/display/Stage.h"

namespace tarvok::game {

engine::Point pictureToContent(const engine::DisplayObject& group, double fitScale,
                               engine::Point picture) {
  return group.localToContent({picture.x * fitScale, picture.y * fitScale});
}

std::optional<engine::Point> contentToPicture(const engine::DisplayObject& group, double fitScale,
                                              engine::Point content) {
  if (!std::isfinite(fitScale) || std::abs(fitScale) < 1e-12) return std::nullopt;
  auto local = group.contentToLocal(content);
  if (!local) return std::nullopt;
  return engine::Point{local->x / fitScale, local->y / fitScale};
}

void addTapPictureCommand(engine::Driver& driver, engine::Engine& engine,
                          PictureProvider provider) {
  driver.addCommand("tapPicture", [&engine,
                                   provider = std::move(provider)](const nlohmann::json& c) {
    auto x = engine::DriverFields::number(c, "x"), y = engine::DriverFields::number(c, "y");
    if (!x || !y || !std::isfinite(*x) || !std::isfinite(*y)) {
      return engine::DriverReply::fail("tapPicture needs x and y in the picture's frame");
    }
    auto view = provider ? provider() : std::nullopt;
    if (!view || !view->group || view->group->isRemoved() || !view->group->isEffectivelyVisible()) {
      return engine::DriverReply::fail("no picture on screen");
    }
    const engine::Point p = pictureToContent(*view->group, view->fitScale, {*x, *y});
    const auto& stage = engine.stage();
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || p.x < 0 || p.y < 0 ||
        p.x > stage.contentWidth() || p.y > stage.contentHeight()) {
      return engine::DriverReply::fail("picture point is off screen at [" + std::to_string(p.x) +
                                       ", " + std::to_string(p.y) + "]");
    }
    const uint64_t before = view->lastTap ? view->lastTap().serial : 0;
    engine.touch(engine::TouchPhase::Began, 0, p);
    engine.touch(engine::TouchPhase::Ended, 0, p);
    engine.turn();
    if (view->lastTap) {
      const PictureTap after = view->lastTap();
      if (after.serial == before) {
        return engine::DriverReply::fail("the tap at [" + std::to_string(p.x) + ", " +
                                         std::to_string(p.y) +
                                         "] did not reach the picture: something lies over it");
      }
      if (!after.refused.empty()) return engine::DriverReply::fail(after.refused);
    }
    return engine::DriverReply::with({{"screen", {p.x, p.y}}});
  });
}

}  // namespace tarvok::game
