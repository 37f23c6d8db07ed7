/*
 * Builds a picture with a number over it and decides, from the number, the text shown and the
 * opacity, whether to pop in, vanish or only change the text. The constructor goes through the
 * same path as later updates.
 */
#include "game/ui/badge.h"

#include <string>

#include "engine/display/Image.h"
#include "engine/display/Text.h"
#include "engine/tween/Transitions.h"
#include "game/ui/utils.h"

namespace tarvok::game {

Badge::Badge(engine::Group& parent, Utils& utils, double x, double y, double size, int64_t number,
             int64_t delayMs)
    : utils_(utils), delayMs_(delayMs) {
  view_ = parent.add<engine::Group>();
  view_->setName("badge");
  tag_ =
      view_->add<engine::Image>(utils.assets(), kTag, engine::Folder::Resource, 2 * size, 2 * size);
  engine::TextStyle style;
  style.text = "0";
  style.font = utils.numFont();
  style.size = size;
  style.align = engine::TextAlign::Center;
  text_ = view_->add<engine::Text>(utils.assets(), style);
  text_->setY(-kTextLift);
  Utils::fixTextSize(*text_, size, 2 * size, 2 * size);
  view_->setPosition(x, y);
  view_->setAlpha(0);
  // Must come last: the pop needs the text "0" and the zero opacity set above.
  setNumber(number);
}

void Badge::setNumber(int64_t n) {
  // During the delay the opacity is still 0 but the text is no longer "0", so a second positive
  // number doesn't restart the pop.
  if (n > 0 && view_->alpha() == 0 && text_->text() == "0") {
    engine::Transitions& tr = utils_.transitions();
    tr.cancelObject(*view_);
    view_->setScale(kPopFrom);
    engine::TransitionOptions o;
    o.time = kPopMs;
    o.delay = delayMs_;
    o.easingFn = &Utils::inOutCubicOvershoot;
    tr.to(*view_, {{"xScale", 1}, {"yScale", 1}}, o);
    engine::TransitionOptions fade;
    fade.time = kPopMs;
    fade.delay = delayMs_;
    tr.to(*view_, {{"alpha", 1}}, std::move(fade));
  } else if (n == 0) {
    // Without this, a pop still waiting or running would bring the badge back.
    utils_.transitions().cancelObject(*view_);
    view_->setAlpha(0);
  }
  text_->setText(std::to_string(n));
}

}  // namespace tarvok::game
