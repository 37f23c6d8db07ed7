#pragma once
// The first screen until the main menu exists: the game's name over the shared background.
#include <functional>

#include "engine/scene/Scene.h"
#include "game/common/sceneNavigation.h"

namespace tarvok::engine {
class Engine;
}

namespace tarvok::game {

class StartScene : public engine::Scene {
 public:
  static constexpr const char* kName = "scene_start";
  static constexpr const char* kTitle = "طرفوك";

  // onTitle: what a tap on the title does (it opens the level until the main menu exists).
  StartScene(engine::Engine& engine, SceneNavigation& navigation, std::function<void()> onTitle)
      : engine_(engine), navigation_(navigation), onTitle_(std::move(onTitle)) {}
  void create(engine::Group& view, const nlohmann::json& params) override;
  // Standing in for the main menu, it is the end of the way back: the back key exits here.
  void show(engine::Phase phase, const nlohmann::json& params) override;

 private:
  engine::Engine& engine_;
  SceneNavigation& navigation_;
  std::function<void()> onTitle_;
};

}  // namespace tarvok::game
