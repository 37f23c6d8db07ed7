#include "game/ui/popup.h"

#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Timers.h"
#include "engine/scene/SceneManager.h"
#include "game/ui/popup_scene.h"

namespace tarvok::game {

Popup::Popup(engine::SceneManager& scenes, engine::Timers& timers, Utils& utils,
             SceneNavigation& navigation)
    : scenes_(scenes), timers_(timers), utils_(utils), navigation_(navigation) {
  // Options hold callbacks and display objects, which scene parameters (JSON) cannot carry:
  // each show leaves its options here and the factory takes them in the same order.
  scenes_.registerScene(kScene, [this]() -> std::unique_ptr<engine::Scene> {
    if (pending_.empty()) {
      engine::logLine("popup", "popup_scene shown without options");
      return nullptr;
    }
    PopupOptions options = std::move(pending_.front());
    pending_.pop_front();
    return std::make_unique<PopupScene>(*this, std::move(options));
  });
}

void Popup::show(PopupOptions options) {
  pending_.push_back(std::move(options));
  engine::OverlayOptions o;
  o.time = kFadeInMs;
  o.isModal = true;
  if (!scenes_.showOverlay(kScene, o)) pending_.pop_back();
}

void Popup::completeLater(
    std::function<void(const std::string&, const engine::TapEvent&)> onComplete,
    std::string buttonId, engine::TapEvent tap) {
  if (!onComplete) return;
  tap.target = nullptr;  // the button is gone by the time the callback runs
  timers_.after(
      kCallbackMs, [fn = std::move(onComplete), id = std::move(buttonId), tap] { fn(id, tap); },
      scope_.owner());
}

}  // namespace tarvok::game
