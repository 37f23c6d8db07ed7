/*
 * Draws a gauge from two copies of one picture, an empty one behind and a masked one in front,
 * with a border over both. Progress becomes a vertical mask offset, and moving the mask changes
 * how much of the front copy shows. create() colours both copies, inserts the view and then sets
 * the first progress, which needs the shared_ptr that does not exist during construction. Later
 * progress can also recolour both copies, the front one together with the mask.
 */
#include "game/level/widgets/progressView.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/display/Image.h"
#include "game/level/widgets/transition_color.h"
#include "game/ui/utils.h"

namespace tarvok::game {

const GaugePictures& gaugePictures(GaugeStyle style) {
  static const GaugePictures kIcon{"res/ui/icon_pin_fill.png", "res/ui/icon_pin_border.png",
                                   "res/ui/pinGen_mask.png"};
  static const GaugePictures kNoPins{"res/ui/nopins_pin_fill.png", "res/ui/nopins_pin_border.png",
                                     "res/ui/pinNoPins_mask.png"};
  static const GaugePictures kDefault{"res/ui/pin_fill.png", "res/ui/pin_border_wide.png",
                                      "res/ui/pinPlaced_mask.png"};
  // Any style not matched here falls back to the default pictures. The references stay valid
  // because the sets are static.
  switch (style) {
    case GaugeStyle::Icon:
      return kIcon;
    case GaugeStyle::NoPins:
      return kNoPins;
    case GaugeStyle::Default:
      break;
  }
  return kDefault;
}

ProgressView::ProgressView(const MarkerServices& services, GaugeStyle style, std::string fillColor)
    : transitions_(services.transitions), style_(style), fillColor_(std::move(fillColor)) {
  const GaugePictures& pics = gaugePictures(style);
  empty_ = add<engine::Image>(services.assets, pics.fill);
  filled_ = add<engine::Image>(services.assets, pics.fill);
  border_ = add<engine::Image>(services.assets, pics.border);
  fillHeight_ = filled_->naturalHeight();
  base_ = 0.1 * fillHeight_;
  range_ = 0.8 * fillHeight_;
  // The mask starts a whole pin lower than the filled mark: nothing shows.
  engine::MaskSpec mask;
  mask.file = pics.mask;
  mask.y = startOffset();
  filled_->setMask(mask);
}

std::shared_ptr<ProgressView> ProgressView::create(const MarkerServices& services,
                                                   ProgressViewOptions options) {
  // isIcon wins when both flags are set.
  const GaugeStyle style = options.isIcon   ? GaugeStyle::Icon
                           : options.noPins ? GaugeStyle::NoPins
                                            : GaugeStyle::Default;
  auto view = std::make_shared<ProgressView>(services, style, options.fillColor);
  if (!TransitionColor::apply(view->emptyLayer(), options.emptyColor)) {
    TransitionColor::apply(view->emptyLayer(), "#791f1f");
  }
  if (!TransitionColor::apply(view->fillLayer(), options.fillColor)) {
    // Keep the stored colour equal to the one applied, since later colour transitions start from
    // fillColor_.
    view->fillColor_ = "#f33f3f";
    TransitionColor::apply(view->fillLayer(), view->fillColor_);
  }
  if (options.parent) options.parent->insert(view);
  view->setProgress(options.progress);
  return view;
}

// A smaller offset shows more. For a picture 100 high, progress 0 gives 90, 0.5 gives 50 and 1
// gives 10; NaN counts as 0.
double ProgressView::offsetFor(double p) const {
  if (std::isnan(p)) p = 0;
  return (1 - std::clamp(p, 0.0, 1.0)) * range_ + base_;
}

double ProgressView::maskOffset() const {
  return filled_->mask() ? filled_->mask()->y : 0;
}

void ProgressView::setProgress(double p, ProgressOptions options) {
  // Holds the new goal at once, even while the mask is still waiting or moving.
  progress_ = std::isnan(p) ? 0 : std::clamp(p, 0.0, 1.0);
  const int64_t time = std::max<int64_t>(options.time, 0);
  const int64_t delay = std::max<int64_t>(options.delay, 0);
  std::optional<std::string> pale;
  if (options.endColor) {
    if (TransitionColor::parse(*options.endColor)) {
      pale = Utils::blendingRGB(*options.endColor, "#ffffff", 0.55);
    } else {
      // A bad colour is only logged: the mask still moves, and both copies keep their colours.
      engine::logLine("progressView", "not a colour: " + *options.endColor);
    }
  }
  if (pale) {
    transitions_.cancel(emptyTween_);
    // The empty copy changes colour immediately, without waiting for the delay that holds back the
    // mask and the fill.
    emptyTween_ = TransitionColor::fromtocolor(transitions_, *empty_, "#ffffff", *pale, time, 0);
  }
  // A newer progress takes over from the older one when it starts moving, from wherever that
  // one left the mask; until then the older one runs on (a new gauge empties itself first).
  std::weak_ptr<ProgressView> self =
      std::static_pointer_cast<ProgressView>(weak_from_this().lock());
  const double target = offsetFor(progress_);
  std::optional<std::string> endColor = pale ? options.endColor : std::nullopt;
  auto start = [self, target, time, endColor] {
    auto me = self.lock();
    // The view may have been destroyed or removed from the tree during the delay.
    if (!me || me->isRemoved()) return;
    // Cancelling here rather than in setProgress() is what lets the older movement run on through
    // the delay.
    me->transitions_.cancel(me->maskTween_);
    engine::TransitionOptions o;
    o.time = time;
    me->maskTween_ = me->transitions_.to(*me->filled_, {{"maskY", target}}, o);
    if (endColor) {
      me->transitions_.cancel(me->fillTween_);
      me->fillTween_ = TransitionColor::fromtocolor(me->transitions_, *me->filled_, me->fillColor_,
                                                    *endColor, time, 0);
    }
  };
  if (delay == 0 || self.expired()) {
    start();
  } else {
    transitions_.delayedCall(*filled_, delay, start);
  }
}

}  // namespace tarvok::game
