#include "app/lib/GameCommands.h"

#include <cmath>
#include <string>

#include "engine/Engine.h"
#include "engine/backend/headless/Driver.h"
#include "engine/display/Stage.h"
#include "game/shell/App.h"

namespace tarvok::app {

using game::pictureToContent;

void addTapPictureCommand(engine::Driver& driver, engine::Engine& engine,
                          game::PictureProvider provider) {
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
    engine.touch(engine::TouchPhase::Began, 0, p);
    engine.touch(engine::TouchPhase::Ended, 0, p);
    engine.turn();
    return engine::DriverReply::with({{"screen", {p.x, p.y}}});
  });
}

void addGameCommands(engine::Driver& driver, engine::Engine& engine, const game::App& app) {
  addTapPictureCommand(driver, engine, [&app] { return app.levelPicture(); });
}

}  // namespace tarvok::app
