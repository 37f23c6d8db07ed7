/*
 * Builds the fixed layers under one root group; the order of the add calls is the back-to-front
 * order, so moving one changes what covers what.
 */
#include "engine/display/Stage.h"

namespace tarvok::engine {

Stage::Stage(double contentWidth, double contentHeight)
    : width_(contentWidth), height_(contentHeight), root_(std::make_shared<Group>()) {
  root_->setName("stage");
  background_ = root_->add<Group>();
  background_->setName("background");
  scenes_ = root_->add<Group>();
  scenes_->setName("scenes");
  overlay_ = root_->add<Group>();
  overlay_->setName("overlay");
  top_ = root_->add<Group>();
  top_->setName("top");
}

void Stage::setContentSize(double w, double h) {
  width_ = w;
  height_ = h;
  // Layers are not resized here, only marked for redrawing.
  root_->markDirty();
}

}  // namespace tarvok::engine
