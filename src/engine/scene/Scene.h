#pragma once
// A scene: one screen of the game (or an overlay lying over one). The scene manager builds it
// from its registered factory, hands it a view group under the stage, and walks it through
//   create -> show(will) -> show(did) -> ... -> hide(will) -> hide(did) -> ... -> destroy.
// Timers and transitions started with owner() end when the scene is destroyed, so nothing
// fires into a discarded scene.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Scope.h"
#include "engine/display/DisplayObject.h"

namespace tarvok::engine {

class SceneManager;

enum class Phase { Will, Did };

const char* phaseName(Phase p);

class Scene {
 public:
  Scene() = default;
  virtual ~Scene() = default;
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // Builds the scene's display objects into `view` (not yet visible).
  virtual void create(Group& /*view*/, const nlohmann::json& /*params*/) {}
  // Will: about to come on screen (before the effect). Did: fully on screen.
  virtual void show(Phase /*phase*/, const nlohmann::json& /*params*/) {}
  // Will: about to leave (before the effect). Did: off screen.
  virtual void hide(Phase /*phase*/) {}
  // Last call; the view and everything the scene's owner holds go right after.
  virtual void destroy() {}
  // On the scene an overlay was shown over, once that overlay has hidden (or was replaced).
  virtual void overlayEnded(const std::string& /*overlayName*/) {}

  const std::string& name() const { return name_; }
  Group& view() { return *view_; }
  const Group& view() const { return *view_; }
  // Timers and transitions started with this owner die with the scene.
  Owner owner() const { return scope_.owner(); }
  // The manager that runs the scene (valid for the scene's whole life).
  SceneManager& manager() { return *manager_; }
  // For an overlay: the scene it was shown over; otherwise nullptr.
  Scene* parentScene() const { return parent_; }
  bool isOverlay() const { return overlay_; }

 private:
  friend class SceneManager;
  std::string name_;
  std::shared_ptr<Group> view_;
  Scope scope_;
  SceneManager* manager_ = nullptr;
  Scene* parent_ = nullptr;
  bool overlay_ = false;
};

}  // namespace tarvok::engine
