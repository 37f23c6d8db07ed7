/*
 * Builds a hint button as one display group: icon, count badge and, while switched off, a dimming
 * layer. setHintsCount rebuilds the badge and setEnabled swaps the dimming layer with the touch
 * effects. The tap listener stays in place in both states and hintClicked decides whether the
 * action runs.
 */
#include "game/level/scene/HintButton.h"

#include "engine/display/Image.h"
#include "engine/display/Text.h"
#include "game/ui/utils.h"

namespace tarvok::game {

// Reads the state from the group's children by name, so it needs no HintButton; an overlay already
// removed does not count.
bool HintButton::looksEnabled(const engine::Group& group) {
  for (const auto& c : group.children()) {
    if (!c->isRemoved() && c->name() == kOverlayName) return false;
  }
  return true;
}

HintButton::HintButton(engine::Assets& assets, Utils& utils, const std::string& numFont,
                       Options options)
    : assets_(assets), utils_(utils), numFont_(numFont), apply_(std::move(options.apply)) {
  group_ = options.parent->add<engine::Group>();
  icon_ = group_->add<engine::Image>(assets_, options.icon);
  // A picture without a size would divide by zero here.
  if (icon_->width() > 0 && icon_->height() > 0) {
    icon_->setScale(kSize / icon_->width(), kSize / icon_->height());
  }
  group_->addTapListener([this](const engine::TapEvent&) {
    hintClicked();
    return true;
  });
  count_ = options.count;
  setHintsCount(options.count);
  // Built off, then switched to the asked state, so both paths lay out the same way.
  enabled_ = !options.enabled;
  // enabled_ holds the opposite value at this point, so the early return in setEnabled cannot skip
  // the first setup.
  setEnabled(options.enabled);
}

void HintButton::setHintsCount(int64_t count) {
  count_ = count;
  if (badge_) badge_->removeSelf();
  if (countText_) countText_->removeSelf();
  countText_.reset();
  badge_ = group_->add<engine::Image>(assets_, count > 0 ? kTag : kTagPlus);
  badge_->setName("hintBadge");
  // The badge sits in the button's lower right corner.
  const double bx = kSize / 2 - badge_->width() / 2;
  const double by = kSize / 2 - badge_->height() / 2;
  badge_->setPosition(bx, by);
  if (count > 0) {
    engine::TextStyle s;
    s.text = std::to_string(count);
    s.font = numFont_;
    s.size = kCountSize;
    s.color = {1, 1, 1, 1};
    countText_ = group_->add<engine::Text>(assets_, s);
    countText_->setName("hintCount");
    countText_->setPosition(bx + kCountShift, by);
    // A count of a hundred and more (a few bought packs) ran out of the badge's disc.
    const double room = kCountRoom * badge_->width();
    if (countText_->width() > room)
      Utils::fixTextSize(*countText_, kCountSize, room, countText_->height());
  }
}

void HintButton::setEnabled(bool on) {
  // Without this, switching off twice would add a second overlay and lose hold of the first.
  if (on == enabled_) return;
  enabled_ = on;
  if (on) {
    if (overlay_) overlay_->removeSelf();
    overlay_.reset();
    utils_.addTouchEffects(*group_, {.noSound = true, .touchSound = {}});
  } else {
    overlay_ = group_->add<engine::Image>(assets_, kOverlay);
    overlay_->setName(kOverlayName);
    utils_.removeTouchEffects(*group_);
  }
  // A new overlay would otherwise dim the count as well.
  badgeToFront();
}

void HintButton::hintClicked() {
  if (enabled_ && apply_) apply_();
}

void HintButton::badgeToFront() {
  if (badge_) badge_->toFront();
  if (countText_) countText_->toFront();
}

}  // namespace tarvok::game
