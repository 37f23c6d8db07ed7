/*
 * Shows a text change as a cross-fade between two text objects. label_ takes the new text at once,
 * while a temporary copy keeps the old one and is removed when its fade ends. Both are stretched
 * along x by the same ratio, so their widths match throughout. A new change first clears away
 * whatever the previous morph left unfinished.
 */
#include "game/rewards/MorphingLabel.h"

#include "engine/tween/Transitions.h"

namespace tarvok::game {

std::unique_ptr<MorphingLabel> MorphingLabel::newLabel(engine::Assets& assets,
                                                       engine::Transitions& transitions,
                                                       engine::Group& parent,
                                                       engine::TextStyle style) {
  if (style.size <= 0) style.size = kDefaultSize;
  return std::unique_ptr<MorphingLabel>(
      new MorphingLabel(assets, transitions, parent, std::move(style)));
}

MorphingLabel::MorphingLabel(engine::Assets& assets, engine::Transitions& transitions,
                             engine::Group& parent, engine::TextStyle style)
    : assets_(assets), transitions_(transitions) {
  // Held weakly, so the label does not keep its parent alive; morphText checks that it still
  // exists.
  parent_ = std::static_pointer_cast<engine::Group>(parent.shared_from_this());
  label_ = parent.add<engine::Text>(assets, std::move(style));
}

MorphingLabel::~MorphingLabel() {
  if (auto c = copy_.lock()) c->removeSelf();
}

void MorphingLabel::setText(const std::string& text) {
  if (auto c = copy_.lock()) c->removeSelf();
  transitions_.cancelObject(*label_);
  label_->setText(text);
  label_->setAlpha(1);
  // Morphs animate only xScale, so yScale still holds the label's proper scale and can restore x
  // after a cancelled morph.
  label_->setScale(label_->yScale(), label_->yScale());
}

void MorphingLabel::morphText(const std::string& text, int64_t timeMs) {
  if (text == label_->text()) return;
  auto parent = parent_.lock();
  if (!parent || label_->isRemoved()) {
    label_->setText(text);
    return;
  }
  if (auto c = copy_.lock()) c->removeSelf();
  transitions_.cancelObject(*label_);
  const double yScale = label_->yScale();
  label_->setScale(yScale, yScale);
  label_->setAlpha(1);

  const double oldWidth = label_->width();
  // The style is taken before setText because the copy needs the old text that it carries.
  engine::TextStyle old = label_->style();
  label_->setText(text);
  const double newWidth = label_->width();
  // Going from width 100 to 150 gives q = 1.5: the copy grows from 100 to 150 while the label
  // starts at 150 / 1.5 = 100. An empty text has no width to divide by, so q stays 1.
  const double q = oldWidth > 0 && newWidth > 0 ? newWidth / oldWidth : 1;

  // The old text, just where it was, on its way out.
  auto copy = parent->add<engine::Text>(assets_, old);
  copy->setName(label_->name() + ".fading");
  copy->setPosition(label_->x(), label_->y());
  copy->setAnchor(label_->anchorX(), label_->anchorY());
  copy->setScale(yScale, yScale);
  copy->setRotation(label_->rotation());
  copy_ = copy;
  engine::TransitionOptions out;
  out.time = timeMs;
  std::weak_ptr<engine::Text> weak = copy;
  // The copy may already have been removed by a later change, hence the weak pointer.
  out.onComplete = [weak] {
    if (auto c = weak.lock()) c->removeSelf();
  };
  transitions_.to(*copy, {{"alpha", 0}, {"xScale", yScale * q}}, std::move(out));

  label_->setAlpha(0);
  label_->setScale(yScale / q, yScale);
  engine::TransitionOptions in;
  in.time = timeMs;
  transitions_.to(*label_, {{"alpha", 1}, {"xScale", yScale}}, std::move(in));
}

}  // namespace tarvok::game
