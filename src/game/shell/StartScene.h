#pragma once
// The first screen until the main menu exists: the game's name over the shared background.
#include "engine/scene/Scene.h"

namespace tarvok::engine {
class Engine;
}

namespace tarvok::game {

class StartScene : public engine::Scene {
 public:
  static constexpr const char* kName = "scene_start";
  static constexpr const char* kTitle = "طرفوك";

  explicit StartScene(engine::Engine& engine) : engine_(engine) {}
  void create(engine::Group& view, const nlohmann::json& params) override;

 private:
  engine::Engine& engine_;
};

}  // namespace tarvok::game
