#pragma once
// A two-picture switch. It has no tap handling of its own: its owner taps it, calls toggle
// and stores the new state.
#include <memory>
#include <string>

#include "engine/display/DisplayObject.h"

namespace tarvok::engine {
class Assets;
class Image;
}  // namespace tarvok::engine

namespace tarvok::game {

class ToggleButton {
 public:
  ToggleButton(engine::Group& parent, engine::Assets& assets, std::string onImg, std::string offImg,
               bool state);
  ToggleButton(const ToggleButton&) = delete;
  ToggleButton& operator=(const ToggleButton&) = delete;

  // Flips the state and shows the matching picture; returns the new state.
  bool toggle();

  bool state() const { return state_; }
  const std::string& onImg() const { return onImg_; }
  const std::string& offImg() const { return offImg_; }
  // What the owner places, taps and gives the press effect.
  engine::Group& view() { return *view_; }
  std::shared_ptr<engine::Group> viewPtr() { return view_; }
  // The picture shown now.
  const engine::Image& image() const { return *image_; }

 private:
  void showImage();

  engine::Assets& assets_;
  std::string onImg_, offImg_;
  bool state_;
  std::shared_ptr<engine::Group> view_;
  std::shared_ptr<engine::Image> image_;
};

}  // namespace tarvok::game
