#include "game/shell/App.h"

#include <memory>

#include "engine/Engine.h"
#include "engine/display/Image.h"
#include "engine/display/Shapes.h"
#include "engine/display/Stage.h"
#include "engine/scene/SceneManager.h"
#include "game/shell/StartScene.h"

namespace tarvok::game {

App::App(engine::Engine& engine, AppOptions options)
    : engine_(engine), options_(std::move(options)) {}

App::~App() = default;

void App::start() {
  engine::Stage& stage = engine_.stage();
  // The shared background lies behind every scene for the whole run: the header colour,
  // then the background picture scaled to cover the screen.
  auto base = stage.background().add<engine::Rectangle>(stage.contentWidth(), stage.contentHeight());
  base->setFill(*engine::Color::fromHex("#1a5e68"));
  base->setPosition(stage.contentWidth() / 2, stage.contentHeight() / 2);
  auto picture = stage.background().add<engine::Image>(engine_.assets(), "res/ui/background.jpg");
  if (picture->loaded()) {
    double s = std::max(stage.contentWidth() / picture->naturalWidth(),
                        stage.contentHeight() / picture->naturalHeight());
    picture->setScale(s);
    picture->setPosition(stage.contentWidth() / 2, stage.contentHeight() / 2);
  }

  engine_.scenes().registerScene(StartScene::kName,
                                 [this] { return std::make_unique<StartScene>(engine_); });
  engine_.scenes().gotoScene(StartScene::kName);
  engine_.turn();
}

void App::describeState(nlohmann::json&) const {}

}  // namespace tarvok::game
