#pragma once
// What the back key does, decided by whoever is on screen: an open overlay's handler first,
// then the scene's dialog handler, then the scene the scene named as its way back.
#include <functional>
#include <optional>
#include <string>

namespace tarvok::game {

struct SceneNavigation {
  // The level scene sets "scene_main_menu" as it is about to show; the main menu clears it.
  std::optional<std::string> returnTo;
  // A scene's own dialog; true when it consumed the key.
  std::function<bool()> onBack;
  // An overlay (popup, get-hints dialog, tip card) while it is open; true when it consumed.
  std::function<bool()> overlayOnBack;
};

}  // namespace tarvok::game
