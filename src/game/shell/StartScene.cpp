/*
 * Places one title on the stage whose tap runs the callback given at construction. Just before the
 * scene shows it clears the way back, so a back press here finds no scene to return to.
 */
#include "game/shell/StartScene.h"

#include "engine/Engine.h"
#include "engine/display/Stage.h"
#include "engine/display/Text.h"

namespace tarvok::game {

void StartScene::create(engine::Group& view, const nlohmann::json&) {
  const engine::Stage& stage = engine_.stage();
  engine::TextStyle style;
  style.text = kTitle;
  style.font = "Hayah";
  style.size = 140;
  style.color = {1, 1, 1, 1};
  auto title = view.add<engine::Text>(engine_.assets(), style);
  title->setName("title");
  title->setPosition(stage.contentWidth() / 2, stage.contentHeight() * 0.4);
  title->addTapListener([this](const engine::TapEvent&) {
    // With no callback set, the tap is reported as not consumed.
    if (!onTitle_) return false;
    onTitle_();
    return true;
  });
}

void StartScene::show(engine::Phase phase, const nlohmann::json&) {
  if (phase == engine::Phase::Will) navigation_.returnTo.reset();
}

}  // namespace tarvok::game
