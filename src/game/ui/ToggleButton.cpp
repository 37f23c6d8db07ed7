#include "game/ui/ToggleButton.h"

#include "engine/display/Image.h"

namespace tarvok::game {

ToggleButton::ToggleButton(engine::Group& parent, engine::Assets& assets, std::string onImg,
                           std::string offImg, bool state)
    : assets_(assets), onImg_(std::move(onImg)), offImg_(std::move(offImg)), state_(state) {
  view_ = parent.add<engine::Group>();
  view_->setName("toggle");
  showImage();
}

bool ToggleButton::toggle() {
  state_ = !state_;
  showImage();
  return state_;
}

void ToggleButton::showImage() {
  // A picture is fixed when it is made, so the switch trades one picture for the other in
  // place; the group the owner holds, taps and positions stays the same.
  if (image_) image_->removeSelf();
  image_ = std::make_shared<engine::Image>(assets_, state_ ? onImg_ : offImg_);
  view_->insert(0, image_);
}

}  // namespace tarvok::game
