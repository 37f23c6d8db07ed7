#pragma once
// The popup's overlay scene: builds the dialog from its options, plays its sound as it comes
// in, and holds the back key's overlay hook while it is on screen.
#include <memory>
#include <string>

#include "engine/scene/Scene.h"
#include "game/common/sceneNavigation.h"
#include "game/ui/popup.h"

namespace tarvok::engine {
class Text;
}

namespace tarvok::game {

class PopupScene : public engine::Scene {
 public:
  PopupScene(Popup& popup, PopupOptions options) : popup_(popup), options_(std::move(options)) {}

  void create(engine::Group& view, const nlohmann::json& params) override;
  void show(engine::Phase phase, const nlohmann::json& params) override;
  void hide(engine::Phase phase) override;
  void destroy() override;

  // The nominal height of a dialog without an explicit one.
  static double autoHeight(double textHeight, bool buttonsInside);
  // Horizontal centre of the button in column c (1-based) of n, b wide, in a dialog W wide.
  static double buttonX(int column, int count, double buttonWidth, double dialogWidth);

 private:
  bool onBackKey();
  void onButton(const std::string& id, engine::DisplayObject& button, const engine::TapEvent& tap);
  // The shrink of a tap, then the overlay's hide.
  void shrinkAndHide();

  Popup& popup_;
  PopupOptions options_;
  std::shared_ptr<engine::Group> dialog_;
  bool closing_ = false;
  // The overlay's back handler while the popup is fully shown.
  BackSlot::Lease back_;
};

}  // namespace tarvok::game
