/*
 * Builds the level scene's fixed furniture as display objects inside a parent group, and works out
 * from the layout's size, insets and scale where the picture may lie between question and bottom
 * bar. Positions are fixed in the constructors; later calls only slide, hide or relabel what
 * stands there. The question's slides and the bottom bar's banner slide run through the shared
 * transitions, and cancel whatever is still running on a group before starting a new move. Taps on
 * the bars are consumed here, while button taps go out through the callbacks handed in.
 */
#include "game/level/scene/LevelPanels.h"

#include <algorithm>

#include "engine/display/Image.h"
#include "engine/display/Shapes.h"
#include "engine/display/Text.h"
#include "engine/tween/Transitions.h"
#include "game/level/widgets/MarkerServices.h"
#include "game/level/widgets/progressView.h"
#include "game/ui/utils.h"

namespace tarvok::game {

// Artwork shrinks only below 720 units of width: 600 gives 0.75, while 760 (0.95) still counts as
// full size.
double LevelLayout::scaleRatio() const {
  const double r = width / kDesignWidth;
  return r < 0.9 ? r : 1;
}

// Passing the plain width picks the other overload, so this does not call itself.
double fitToScreen(double width, const LevelLayout& layout) {
  return fitToScreen(width, layout.width);
}

namespace {

engine::TextStyle style(const std::string& text, const std::string& font, double size) {
  engine::TextStyle s;
  s.text = text;
  s.font = font;
  s.size = size;
  s.color = {1, 1, 1, 1};
  return s;
}

// A picture button that wears the game's press effect.
std::shared_ptr<engine::Image> button(engine::Group& parent, engine::Assets& assets, Utils& utils,
                                      const std::string& file, const std::string& name,
                                      std::function<void()> onTap) {
  auto b = parent.add<engine::Image>(assets, file);
  b->setName(name);
  utils.addTouchEffects(*b);
  // The tap counts as handled even with an empty callback, so it does not fall through to what
  // lies behind.
  b->addTapListener([onTap = std::move(onTap)](const engine::TapEvent&) {
    if (onTap) onTap();
    return true;
  });
  return b;
}

}  // namespace

LevelHeader::LevelHeader(engine::Group& parent, const LevelLayout& layout, engine::Assets& assets,
                         Utils& utils, std::function<void()> onHome,
                         std::function<void()> onShare) {
  group_ = parent.add<engine::Group>();
  group_->setName("levelHeader");
  // The bar's colour runs up behind the top inset while its contents stay below it: with an inset
  // of 40 the bar is 132 high and the row's centre lies at 86.
  const double h = kHeight + layout.topInset;
  const double sr = layout.scaleRatio();
  auto bar = group_->add<engine::Rectangle>(layout.width, h);
  bar->setFill(*engine::Color::fromHex(kColor));
  bar->setPosition(layout.width / 2, h / 2);
  // Taps on the bar stop there rather than reaching the picture under it.
  bar->addTapListener([](const engine::TapEvent&) { return true; });
  const double y = layout.topInset + kHeight / 2;

  const double side = kHeight * 0.7 * sr;
  auto home = button(*group_, assets, utils, kHome, "homeButton", std::move(onHome));
  // The width of a picture that did not load is no basis for a scale, so the division waits for a
  // loaded one.
  if (home->loaded()) home->setScale(side / home->naturalWidth());
  home->setPosition(20 + side / 2, y);
  // A larger touch area than the picture: the corner is easy to miss.
  auto homeArea = group_->add<engine::Rectangle>(side * 1.8, side * 1.4);
  homeArea->setPosition(home->x(), y);
  homeArea->setVisible(false);
  homeArea->setHitTestable(true);
  // Touches and taps are both passed on to the button, so its press effect and callback work from
  // the margin too. The weak handle keeps this listener from prolonging the button's life.
  homeArea->addTouchListener([weak = engine::DisplayWeak(home)](const engine::TouchEvent& e) {
    auto b = weak.lock();
    return b ? b->dispatchTouch(e) : false;
  });
  homeArea->addTapListener([weak = engine::DisplayWeak(home)](const engine::TapEvent& e) {
    auto b = weak.lock();
    return b ? b->dispatchTap(e) : false;
  });
  // The touch area was added after the button and would lie over it; raised again, the button
  // takes its own touches and the area serves only the margin around it.
  home->toFront();

  auto share = button(*group_, assets, utils, kShare, "shareButton", std::move(onShare));
  if (share->loaded()) share->setScale(side / share->naturalWidth());
  share->setPosition(layout.width - 20 - side / 2, y);
  share_ = share;

  title_ = group_->add<engine::Text>(assets, style(kTitlePrefix, "Hayah", 60));
  title_->setName("levelTitle");
  title_->setPosition(layout.width / 2, y);
}

void LevelHeader::setLevel(std::optional<int> level) {
  title_->setText(level ? kTitlePrefix + std::to_string(*level) : std::string());
  if (share_) share_->setVisible(level.has_value());
}

QuestionArea::QuestionArea(engine::Group& parent, const LevelLayout& layout, engine::Assets& assets,
                           engine::Transitions& transitions, const std::string& font,
                           const std::string& question)
    : transitions_(transitions) {
  group_ = parent.add<engine::Group>();
  group_->setName("questionArea");
  const double sr = layout.scaleRatio();
  auto plate = group_->add<engine::Image>(assets, layout.tall ? kTallPlate : kPlate);
  plate->setScale(sr);
  plateHeight_ = plate->height() * sr;
  const double plateWidth = plate->width() * sr;
  engine::TextStyle s = style(question, font, layout.tall ? kTallTextSize : kTextSize);
  s.wrapWidth = plateWidth * kTextWidth;
  text_ = group_->add<engine::Text>(assets, s);
  text_->setName("questionText");
  const double y = kY + 0.6 * layout.topInset;
  homeY_ = y;
  group_->setPosition(layout.width / 2, y);
  imageTop_ = y + plateHeight_ / 2;
}

// The parent group shares ownership of the display objects, so dropping the pointer alone would
// leave the question on screen.
QuestionArea::~QuestionArea() {
  group_->removeSelf();
}

void QuestionArea::animateIn(std::function<void()> onDone) {
  engine::TransitionOptions o;
  o.time = kInMs;
  o.delay = kInDelayMs;
  o.easingFn = &Utils::overShoot;
  o.onComplete = std::move(onDone);
  // Transparent at once, since both transitions wait out the delay and the plate would otherwise
  // show at full size until then.
  group_->setAlpha(0);
  transitions_.from(*group_, {{"xScale", kInFrom}, {"yScale", kInFrom}}, o);
  engine::TransitionOptions fade = o;
  // The fade shares the timing but not the callback, so onDone is called once, nor the
  // overshooting curve, which suits a scale but not an alpha.
  fade.onComplete = {};
  fade.easingFn = {};
  transitions_.to(*group_, {{"alpha", 1}}, fade);
}

void QuestionArea::hide() {
  if (hidden_) return;
  hidden_ = true;
  // The grow-in may still be running: it is stopped and its end values are set by hand, or the
  // plate would stay half grown and half faded.
  transitions_.cancelObject(*group_);
  group_->setAlpha(1);
  group_->setScale(1);
  engine::TransitionOptions o;
  o.time = kSlideMs;
  o.delay = kHideDelayMs;
  o.easing = "inOutSine";
  // Centred half its height above the view's top, the plate ends exactly at the edge. imageTop_
  // keeps its value, so the picture area does not change with hiding.
  transitions_.to(*group_, {{"y", -0.5 * plateHeight_}}, o);
}

void QuestionArea::show() {
  if (!hidden_) return;
  hidden_ = false;
  transitions_.cancelObject(*group_);
  engine::TransitionOptions o;
  o.time = kSlideMs;
  o.easing = "inOutSine";
  // Back where it was first placed: on a notched screen the plain height would tuck the
  // question's first line under the header.
  transitions_.to(*group_, {{"y", homeY_}}, o);
}

BottomBar::BottomBar(engine::Group& parent, const LevelLayout& layout,
                     const MarkerServices& markers, Utils& utils, const std::string& numFont,
                     double bannerSpace, double margin, std::function<void()> onAddPins) {
  group_ = parent.add<engine::Group>();
  group_->setName("bottomBar");
  const double sr = layout.scaleRatio();
  const double half = kHeight / 2 * sr;
  bottom_ = layout.height - margin - layout.bottomInset;
  half_ = half;
  // With height 1422, margin 10, no inset, a banner of 100 and scale 1, the lower edge is 1412,
  // the centre 1244 and the picture ends at 1176.
  const double cy = bottom_ - bannerSpace - half;
  imageBottom_ = cy - half;
  group_->setPosition(0, cy);
  // The bar's band stops taps from reaching the picture behind it.
  auto band = group_->add<engine::Rectangle>(layout.width, kHeight * sr);
  band->setPosition(layout.width / 2, 0);
  band->setName("bottomBarBacking");
  band->setFill({0, 0, 0, 1});
  band->setAlpha(kBackingAlpha);
  band->setHitTestable(true);
  band->addTapListener([](const engine::TapEvent&) { return true; });

  // x walks leftwards from item to item; at width 800 the button stands at 740, the timer at 645,
  // the filler at 570 and the count at 500.
  double x = layout.width - 60 * sr;
  auto add = button(*group_, markers.assets, utils, kAddPin, "addPinsButton", std::move(onAddPins));
  add->setScale(sr);
  add->setPosition(x, 0);
  x -= 95 * sr;

  // A sibling of the bar, not its child, so it does not follow the bar: both must be given the
  // same height and be moved together.
  count_ = parent.add<engine::Group>();
  count_->setName("pinCount");
  count_->setPosition(0, cy);
  timer_ = count_->add<engine::Text>(markers.assets, style("0s", numFont, 34 * sr));
  timer_->setName("pinTimer");
  timer_->setPosition(x, 0);
  timer_->setVisible(false);
  x -= 75 * sr;

  ProgressViewOptions fo;
  fo.isIcon = true;
  filler_ = ProgressView::create(markers, fo);
  count_->insert(filler_);
  filler_->setName("pinFiller");
  filler_->setScale(sr);
  filler_->setPosition(x, 0);
  x -= 70 * sr;

  pins_ = count_->add<engine::Text>(markers.assets, style("0", numFont, 56 * sr));
  pins_->setName("pinsCount");
  pins_->setPosition(x, 0);
  pinsX_ = x;
  pinsRight_ = x + kPinsRight * sr;
}

void BottomBar::setBannerSpace(double bannerSpace, engine::Transitions& transitions, int64_t ms) {
  const double cy = bottom_ - bannerSpace - half_;
  // Takes the final value at once, not when the slide ends, so a picture laid out meanwhile
  // already fits the new place.
  imageBottom_ = cy - half_;
  for (engine::Group* g : {group_.get(), count_.get()}) {
    transitions.cancelObject(*g);
    engine::TransitionOptions o;
    o.time = ms;
    o.easing = "inOutSine";
    transitions.to(*g, {{"y", cy}}, o);
  }
}

void BottomBar::toFront() {
  group_->toFront();
  count_->toFront();
}

void BottomBar::setPins(int64_t pins) {
  pins_->setText(std::to_string(pins));
  // Centred where two digits stand; a longer count grows to the left, as a hundred pins and
  // more ran into the filler's icon.
  pins_->setX(std::min(pinsX_, pinsRight_ - pins_->width() / 2));
}

void BottomBar::setRemain(int64_t remain, int64_t buildTime) {
  timer_->setText(std::to_string(remain) + "s");
  timer_->setVisible(remain > 0);
  // The share already built: 15 seconds left of 60 gives 0.75. The cast prevents integer division,
  // a build time of zero gives an empty filler, and the clamp below catches a remainder longer
  // than the build time.
  const double p = buildTime > 0 ? 1.0 - static_cast<double>(remain) / buildTime : 0;
  filler_->setProgress(std::clamp(p, 0.0, 1.0));
}

}  // namespace tarvok::game
