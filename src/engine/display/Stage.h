#pragma once
// The root of the display tree, in content units, with its fixed layers from back to front:
// the shared background, the scenes, the modal overlay, and a top layer (toasts, debug).
#include <memory>

#include "engine/display/DisplayObject.h"

namespace tarvok::engine {

class Stage {
 public:
  Stage(double contentWidth, double contentHeight);
  Stage(const Stage&) = delete;
  Stage& operator=(const Stage&) = delete;

  Group& root() { return *root_; }
  const Group& root() const { return *root_; }
  Group& background() { return *background_; }
  Group& scenes() { return *scenes_; }
  Group& overlay() { return *overlay_; }
  Group& top() { return *top_; }

  double contentWidth() const { return width_; }
  double contentHeight() const { return height_; }
  void setContentSize(double w, double h);

 private:
  double width_, height_;
  std::shared_ptr<Group> root_, background_, scenes_, overlay_, top_;
};

}  // namespace tarvok::engine
