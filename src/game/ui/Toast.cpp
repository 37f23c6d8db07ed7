#include "game/ui/Toast.h"

#include "engine/core/Timers.h"
#include "engine/display/Shapes.h"
#include "engine/display/Stage.h"
#include "engine/display/Text.h"
#include "engine/tween/Transitions.h"

namespace tarvok::game {

Toast::Toast(engine::Stage& stage, engine::Assets& assets, engine::Transitions& transitions,
             engine::Timers& timers)
    : stage_(stage), assets_(assets), transitions_(transitions), timers_(timers) {}

void Toast::show(const std::string& text, std::optional<ToastOptions> options) {
  const int64_t duration = options ? options->duration.value_or(kOptionsDefaultMs) : kDefaultMs;
  const double yOffset =
      (options && options->yOffset) ? *options->yOffset : kTopShare * stage_.contentHeight();
  engine::Group& parent = (options && options->parent != nullptr) ? *options->parent : stage_.top();

  const int slot = count_++;
  auto toast = parent.add<engine::Group>();
  toast->setName("toast");
  toast->setPosition(stage_.contentWidth() / 2, yOffset + kSlotHeight * slot);

  engine::TextStyle style;  // the default font and size
  style.text = text;
  style.wrapWidth = kWidthShare * stage_.contentWidth();
  style.align = engine::TextAlign::Center;
  style.color = {kTextGrey, kTextGrey, kTextGrey, 1};
  const engine::Size size = assets_.measureText(style);
  const double backH = kHeightFactor * size.h;
  auto back = toast->add<engine::Rectangle>(size.w + kPadX, backH, backH / 2);
  back->setFill({kBackGrey, kBackGrey, kBackGrey, 1});
  toast->add<engine::Text>(assets_, style);

  toast->setAlpha(0);
  engine::TransitionOptions in;
  in.time = kFadeMs;
  transitions_.to(*toast, {{"alpha", 1}}, std::move(in));
  engine::TransitionOptions out;
  out.time = kFadeMs;
  out.delay = kFadeMs + duration;
  transitions_.to(*toast, {{"alpha", 0}}, std::move(out));

  // The slot is given back by a timer of this module rather than by the fade's end: a toast
  // whose parent went away first ends its fade without a word, and its slot must not stay
  // taken for the rest of the run.
  engine::DisplayWeak weak = toast;
  timers_.after(
      2 * kFadeMs + duration,
      [this, weak, slot] {
        count_ = std::min(count_, slot);
        if (auto t = weak.lock()) t->removeSelf();
      },
      scope_.owner());
}

}  // namespace tarvok::game
