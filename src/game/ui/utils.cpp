/*
 * Shared helpers for the game's dialogs, buttons and small animations: easing curves, timed
 * motions, text fitting, frame building and touch handling. Motions are queued up front with
 * computed delays, and the builders add display objects to a parent the caller gives. Callbacks
 * that act on a dialog or a pressed object hold it weakly and lock it when they run, because its
 * scene may be gone by then. Several also use this object, which must outlive them.
 * showPrizeDialog joins many of these parts, from the backdrop to the timed reveal of a surprise.
 */
#include "game/ui/utils.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/display/Image.h"
#include "engine/display/Shapes.h"
#include "engine/display/Stage.h"
#include "engine/display/Text.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/scene/SceneManager.h"
#include "engine/tween/Transitions.h"
#include "game/common/GameRandom.h"
#include "game/common/sceneNavigation.h"
#include "game/config/comm_device.h"
#include "game/ui/Sounds.h"
#include "game/ui/colors.h"

namespace tarvok::game {

namespace {

constexpr const char* kTag = "utils";
constexpr const char* kDialogPrefix = "res/ui/dialog_";

// A value that is not a string gives an empty font name, where converting it directly would throw.
std::string fontOf(const AppConsts& consts, const char* key) {
  auto v = consts.get(key);
  return v.is_string() ? v.get<std::string>() : std::string();
}

// The object's width in its parent's frame (a group has no width of its own, only bounds).
double shownWidth(const engine::DisplayObject& o) {
  const double w = o.width() > 0 ? o.width() : o.localBounds().w;
  return w * std::abs(o.xScale());
}

}  // namespace

Utils::Utils(engine::Transitions& transitions, engine::TouchDispatcher& input, engine::Stage& stage,
             engine::Assets& assets, Sounds& sounds, const CommDevice& device,
             SceneNavigation& navigation, GameRandom& random)
    : transitions_(transitions),
      input_(input),
      stage_(stage),
      assets_(assets),
      sounds_(sounds),
      device_(device),
      navigation_(navigation),
      random_(random) {
  const AppConsts consts(device.isiOS);
  mainFont_ = fontOf(consts, AppConsts::font);
  numFont_ = fontOf(consts, AppConsts::numFont);
  questionFont_ = fontOf(consts, AppConsts::questionText);
}

// ---------------------------------------------------------------- easing curves

double Utils::inOutCubicOvershoot(double t, double d, double b, double c) {
  // A zero or negative duration jumps to the end value, which also avoids dividing by zero.
  if (d <= 0) return b + c;
  constexpr double s = 2.8;
  // This cubic dips below 0 before rising to 1, and out is its mirror image. Each is squeezed into
  // half the time, and they meet at 0.5. A quarter of the way in, in(0.5) = -0.225, so the value
  // is b - 0.1125 * c; at three quarters it is b + 1.1125 * c.
  auto in = [](double x) { return (s + 1) * x * x * x - s * x * x; };
  auto out = [&in](double x) { return 1 - in(1 - x); };
  const double p = t / d;
  if (p < 0.5) return b + c * in(2 * p) / 2;
  return b + c * (out(2 * p - 1) / 2 + 0.5);
}

double Utils::overShoot(double t, double d, double b, double c) {
  if (d <= 0) return b + c;
  const double p = t / d, p2 = p * p, p3 = p2 * p, p4 = p3 * p, p5 = p4 * p;
  // The coefficients add up to 1, so the curve ends exactly on b + c. On the way it passes the
  // target: at p = 0.8 the factor is about 1.08.
  return b + c * (14.9975 * p5 - 35.8925 * p4 + 24.595 * p3 - 2.7 * p2);
}

engine::Easing Utils::shakeEasing() const {
  // The curve captures the generator and not this object, so only the GameRandom has to outlive
  // it.
  GameRandom* random = &random_;
  return [random](double t, double d, double b, double) {
    // The range a shrinks from 5 at the start to 1 at the end, so the jumps calm down: offsets run
    // from -1.5 to 2.5 at first, and at t = d only 0.5 is left. The change argument is ignored, so
    // the transition's target value has no effect.
    const double a = d > 0 ? 4 * (d - t) / d + 1 : 1;
    // The lower bound of 1 keeps the range valid if t runs past d, where floor(a) would be 0.
    const auto k = random->between(1, std::max<int64_t>(1, static_cast<int64_t>(std::floor(a))));
    return b + static_cast<double>(k) - a / 2;
  };
}

// ---------------------------------------------------------------- motions

int64_t Utils::shakeIt(engine::DisplayObject& object, ShakeSettings s) {
  // Every swing is queued at once, placed by its delay. The result is the moment the last round
  // ends, initial delay included, so a caller can chain the next motion to it; a count of 0 gives
  // back the delay itself.
  int64_t d = s.delay;
  double angle = s.angle;
  int64_t time = std::max<int64_t>(0, s.time);
  for (int i = 0; i < s.count; ++i) {
    auto rock = [&](double to, int64_t ms, int64_t at) {
      engine::TransitionOptions o;
      o.time = ms;
      o.delay = at;
      o.easing = "inOutSine";
      transitions_.to(object, {{"rotation", to}}, std::move(o));
    };
    // A round lasts 4 * time: out to one side, across to the other in twice the time, and back.
    // With time 100 and no delay the swings start at 0, 100 and 300, and the next round at 400.
    // The angles are absolute, so the object comes to rest at rotation 0.
    rock(-angle / 2, time, d);
    rock(angle / 2, 2 * time, d + time);
    rock(0, time, d + 3 * time);
    d += 4 * time;
    angle += s.angleStep;
    // A negative timeStep speeds up each round, and the clamp stops durations going below zero:
    // 100 with a step of -60 gives 100, 40, 0.
    time = std::max<int64_t>(0, time + s.timeStep);
  }
  return d;
}

std::vector<int64_t> Utils::beatTransition(engine::DisplayObject& object, int64_t period,
                                           int64_t delay, int count) {
  // Collects the start time of each double beat, so that a caller can line up sounds or other
  // effects with them.
  std::vector<int64_t> starts;
  int64_t d = delay;
  for (int i = 0; i < count; ++i) {
    starts.push_back(d);
    auto beat = [&](double to, int64_t ms, int64_t at, bool overshoot) {
      engine::TransitionOptions o;
      o.time = ms;
      o.delay = at;
      if (overshoot) o.easingFn = &Utils::inOutCubicOvershoot;
      transitions_.to(object, {{"xScale", to}, {"yScale", to}}, std::move(o));
    };
    // With a period of 600 the steps start at 0, 100, 150 and 300, and the last ends at 360. The
    // scales are absolute, so the object rests at 1 after each beat.
    beat(1.1, period / 6, d, true);
    beat(1.05, period / 6, d + period / 6, false);
    beat(1.1, period / 6, d + period / 4, true);
    beat(1, period / 10, d + period / 2, false);
    // The next beat starts one and a half periods later, leaving a pause. Multiplying before
    // dividing keeps the half in integer arithmetic.
    d += period * 3 / 2;
  }
  return starts;
}

void Utils::addShowupTransition(engine::DisplayObject& object, ShowupSettings settings) {
  engine::TransitionOptions o;
  o.time = settings.time;
  o.delay = settings.delay;
  o.easingFn = &Utils::inOutCubicOvershoot;
  o.onComplete = std::move(settings.onComplete);
  // The object's present scale and alpha are where the motion ends, so they must be set before the
  // call: an object at scale 0.8 grows from 0.4.
  transitions_.from(
      object, {{"xScale", object.xScale() * 0.5}, {"yScale", object.yScale() * 0.5}, {"alpha", 0}},
      std::move(o));
}

void Utils::addDismissTransition(engine::DisplayObject& object, DismissSettings settings) {
  engine::TransitionOptions o;
  o.time = kDismissMs;
  o.delay = settings.delay;
  o.easing = "inBack";
  o.onComplete = std::move(settings.onComplete);
  // The object is only shrunk and faded, not removed; taking it away is left to onComplete.
  transitions_.to(object, {{"xScale", 0.2}, {"yScale", 0.2}, {"alpha", 0}}, std::move(o));
}

void Utils::dismissPopup(engine::SceneManager& scenes, engine::DisplayObject& view) {
  engine::SceneManager* manager = &scenes;
  addDismissTransition(
      view, {.delay = 0, .onComplete = [manager] { manager->hideOverlay(kPopupHideFadeMs); }});
}

// ---------------------------------------------------------------- text and colour

void Utils::fixTextSize(engine::Text& text, double maxSize, double maxWidth, double maxHeight) {
  // Halves the interval between a size taken to fit and one taken to be too big until they are at
  // most 1 apart. From 20 to 60 that is six tries, starting with 40. The lower bound of 20 is
  // never measured, so it is used even if the text overflows there, and a maxSize of 21 or less
  // leaves the text as it was.
  double lo = 20, hi = maxSize;
  bool tried = false;
  while (hi - lo > 1) {
    const double mid = (lo + hi) / 2;
    text.setFontSize(mid);
    tried = true;
    if (text.width() > maxWidth || text.height() > maxHeight) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  // The last size tried may be one that overflowed: settle on the largest that fitted.
  if (tried) text.setFontSize(lo);
}

std::string Utils::blendingRGB(const std::string& first, const std::string& second, double weight) {
  const engine::Color a = Colors::toRGB(first), b = Colors::toRGB(second);
  // The weight is the first colour's share: 1 gives the first, 0 the second, and 0.25 a quarter of
  // the first.
  auto mix = [weight](double x, double y) { return weight * x + (1 - weight) * y; };
  return Colors::fromRGB(mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b));
}

// ---------------------------------------------------------------- builders

std::string Utils::dialogStyle(const std::string& style) const {
  // The widest frame would touch the edges of a narrow, tall screen.
  if (style == "c" && device_.isTall) return "b";
  return style;
}

DialogBg Utils::buildDialogBg(engine::Group& parent, const std::string& style, double height,
                              bool hasClose, std::function<void(engine::Group&)> closeHandler,
                              const std::optional<std::string>& topImage) {
  DialogBg bg;
  bg.group = parent.add<engine::Group>();
  bg.group->setName("dialogBg");
  const std::string prefix = kDialogPrefix + dialogStyle(style);
  // The middle slice is added first so that the top and bottom slices lie over its ends.
  bg.mid = bg.group->add<engine::Image>(assets_, prefix + "_mid.png");
  bg.top = bg.group->add<engine::Image>(assets_, topImage.value_or(prefix + "_top.png"));
  bg.bot = bg.group->add<engine::Image>(assets_, prefix + "_bottom.png");
  if (!bg.top->loaded() || !bg.mid->loaded() || !bg.bot->loaded()) {
    engine::logLine(kTag, "dialog style \"" + style + "\" is missing a slice");
  }
  const double topH = bg.top->height(), botH = bg.bot->height();
  bg.top->setName("dialogBg.top");
  bg.mid->setName("dialogBg.mid");
  bg.bot->setName("dialogBg.bot");
  // The frame is centred on the group's origin, and the end slices reach kRim beyond the nominal
  // height on each side.
  bg.top->setY(-height / 2 + topH / 2 - kRim);
  bg.bot->setY(height / 2 - botH / 2 + kRim);
  // The middle fills exactly the gap between the end slices, and is 0 high when they already cover
  // the height. Its centre moves by half their difference: with a top of 100 and a bottom of 60 it
  // sits at 20.
  bg.mid->setSize(bg.top->width(), std::max(0.0, height - topH - botH + 2 * kRim));
  bg.mid->setY((topH - botH) / 2);
  bg.width = std::max({bg.top->width(), bg.mid->width(), bg.bot->width()});

  if (hasClose) {
    bg.closeIcon = bg.group->add<engine::Image>(assets_, kCloseIcon);
    bg.closeIcon->setName("dialogBg.close");
    bg.closeIcon->setPosition(bg.width / 2 - 10 - bg.closeIcon->width() / 2,
                              -height / 2 + bg.closeIcon->height() / 2 - 10);
    // The touch area lives inside this group and owns the handler, so a strong pointer here would
    // be a cycle that keeps the group alive.
    engine::DisplayWeak weak = bg.group;
    addTouchArea({.parent = bg.group.get(),
                  .object = bg.closeIcon.get(),
                  .widthMult = 1.2,
                  .heightMult = 1.2,
                  .sound = Sounds::tap,
                  .onTap = [weak, handler = std::move(closeHandler)](const engine::TapEvent&) {
                    auto group = std::dynamic_pointer_cast<engine::Group>(weak.lock());
                    if (group && handler) handler(*group);
                  }});
  }
  return bg;
}

std::shared_ptr<engine::Rectangle> Utils::createBgOverlay(engine::Group& parent, double opacity,
                                                          int64_t delay) {
  auto rect = parent.add<engine::Rectangle>(stage_.contentWidth(), stage_.contentHeight());
  rect->setName("backdrop");
  rect->setFill({0, 0, 0, 1});
  rect->setPosition(stage_.contentWidth() / 2, stage_.contentHeight() / 2);
  rect->setAlpha(0);
  // Transparent while it fades in, yet it must already hold back every touch.
  rect->setHitTestable(true);
  // Touches and taps are delivered to separate listeners, so both must return true to keep them
  // from the scene below.
  rect->addTouchListener([](const engine::TouchEvent&) { return true; });
  rect->addTapListener([](const engine::TapEvent&) { return true; });
  engine::TransitionOptions o;
  o.time = kBackdropFadeMs;
  o.delay = delay;
  transitions_.to(*rect, {{"alpha", opacity}}, std::move(o));
  return rect;
}

void Utils::addTouchEffects(engine::DisplayObject& object, TouchEffectOptions options) {
  // A second call leaves the first effect and its options in place; otherwise two listeners would
  // both scale the object.
  if (hasTouchEffects(object)) return;
  // Entries of destroyed objects are dropped here, as nothing else tells the map that an object
  // has gone.
  std::erase_if(effects_, [](const auto& e) { return e.second.object.expired(); });
  struct Press {
    bool hasOrg = false;
    double org = 1;  // the scale the object springs back to
    engine::TransitionHandle tween;
  };
  // The press state is shared between calls of the listener, so a release can cancel the tween its
  // press began and return to the same scale.
  auto press = std::make_shared<Press>();
  engine::DisplayWeak weak = object.weak_from_this();
  const uint64_t id = object.addTouchListener([this, weak, press,
                                               options](const engine::TouchEvent& ev) {
    auto obj = weak.lock();
    if (!obj) return true;
    auto scaleTo = [&](double s, int64_t ms) {
      // The running tween is stopped first, or press and release would both drive the scale after
      // a quick tap.
      transitions_.cancel(press->tween);
      engine::TransitionOptions o;
      o.time = ms;
      press->tween = transitions_.to(*obj, {{"xScale", s}, {"yScale", s}}, std::move(o));
    };
    if (ev.phase == engine::TouchPhase::Began) {
      if (!options.noSound)
        sounds_.play(options.touchSound.empty() ? Sounds::tap : options.touchSound);
      input_.setFocus(obj.get(), ev.id);
      // The resting scale is read at the first press only. A later press may come during the
      // spring-back, and reading a half-shrunk scale then would make the object smaller with each
      // tap. The x scale is used for both axes.
      if (!press->hasOrg) {
        press->org = obj->xScale();
        press->hasOrg = true;
      }
      scaleTo(kPressScale * press->org, kPressMs);
    } else if (ev.phase == engine::TouchPhase::Ended || ev.phase == engine::TouchPhase::Cancelled) {
      scaleTo(press->org, kReleaseMs);
      // The focus taken at the start of the touch is given back under the same touch id, on a
      // cancel as well as a normal end.
      input_.setFocus(nullptr, ev.id);
    }
    return true;
  });
  effects_[&object] = Effect{weak, id};
}

void Utils::removeTouchEffects(engine::DisplayObject& object) {
  auto it = effects_.find(&object);
  if (it == effects_.end()) return;
  // An expired entry belongs to an earlier object at the same address, so its listener id means
  // nothing to this one.
  if (!it->second.object.expired()) object.removeListener(it->second.listener);
  effects_.erase(it);
}

bool Utils::hasTouchEffects(const engine::DisplayObject& object) const {
  auto it = effects_.find(&object);
  // The map is keyed by address, which a new object can reuse, so a found entry counts only while
  // its own object is alive.
  return it != effects_.end() && !it->second.object.expired();
}

std::shared_ptr<engine::Rectangle> Utils::addTouchArea(const TouchAreaSettings& s) {
  if (s.parent == nullptr || s.object == nullptr) {
    engine::logLine(kTag, "addTouchArea needs a parent and an object");
    return nullptr;
  }
  const engine::DisplayObject& o = *s.object;
  // The area takes the object's shown size times the multipliers: 50 wide at scale 0.8 with 1.2
  // gives 48. The object needs a width and height of its own, and its position must be in the
  // parent's coordinates. All of this is read once, here.
  auto area = s.parent->add<engine::Rectangle>(o.width() * std::abs(o.xScale()) * s.widthMult,
                                               o.height() * std::abs(o.yScale()) * s.heightMult);
  area->setName("touchArea");
  area->setPosition(o.x(), o.y());
  // Not drawn, yet still touchable, because hit testing is switched on separately.
  area->setVisible(false);
  area->setHitTestable(true);
  // The sound and the handler are copied, since the settings may be a temporary that is gone
  // before the first touch.
  std::string sound = s.sound;
  area->addTouchListener([this, sound](const engine::TouchEvent& ev) {
    if (ev.phase == engine::TouchPhase::Began && !sound.empty()) sounds_.play(sound);
    return true;
  });
  auto onTap = s.onTap;
  area->addTapListener([onTap](const engine::TapEvent& ev) {
    if (onTap) onTap(ev);
    return true;
  });
  return area;
}

// ---------------------------------------------------------------- the prize dialog

std::shared_ptr<engine::Group> Utils::drawPrize(engine::Group& dialog, PrizeView& prize,
                                                bool firstPass) {
  auto group = dialog.add<engine::Group>();
  group->setName("prizeDialog.prize");
  PrizeView::Drawing drawing = prize.draw(*group, 0.8);
  // The tag tells showPrizeDialog which frame to build around the prize.
  group->setTag(drawing.isLong ? "isLong" : "");
  if (!drawing.view) return group;
  engine::DisplayObject& view = *drawing.view;
  // A long prize shown openly from the start gets a plain, slightly smaller number and moves right
  // to make room for it; in other cases the number has a plus sign.
  const bool bare = firstPass && drawing.isLong && !prize.surprise();
  if (bare) view.setX(view.x() + 0.18 * shownWidth(view));
  if (prize.count() <= 1) return group;

  engine::TextStyle style;
  style.text = bare ? std::to_string(prize.count()) : "+" + std::to_string(prize.count());
  style.font = numFont_;
  style.size = bare ? 90 : 100;
  auto label = group->add<engine::Text>(assets_, style);
  label->setName("prizeDialog.count");
  label->setY(5);
  if (firstPass) {
    label->setX(drawing.left + view.x() - 16 - label->width() / 2);
  } else {
    // The picture moves first because the label is placed from its new position. A label 100 wide
    // pushes it 58 to the right and ends 8 before its left edge.
    view.setX(view.x() + label->width() / 2 + 8);
    label->setX(drawing.left + view.x() - 8 - label->width() / 2);
  }
  return group;
}

void Utils::showPrizeDialog(engine::Group& parent, std::shared_ptr<PrizeView> prize, double y) {
  if (!prize) return;
  auto backdrop = createBgOverlay(parent, 0.3);
  auto dialog = parent.add<engine::Group>();
  dialog->setName("prizeDialog");
  dialog->setPosition(stage_.contentWidth() / 2, y);

  auto glowGroup = dialog->add<engine::Group>();
  auto glow = glowGroup->add<engine::Image>(assets_, kGlow);
  glowGroup->setMask(engine::MaskSpec{kNarrowMask, engine::Folder::Resource, 0, 5, 1, 0.7});
  // One turn every 30 s for as long as the dialog is open; removing the glow ends it.
  auto spin = std::make_shared<std::function<void()>>();
  engine::DisplayWeak glowWeak = glow;
  // The function refers to itself weakly, as a strong capture would never be freed. The pending
  // call or the running turn holds the strong copy that keeps it alive.
  std::weak_ptr<std::function<void()>> spinWeak = spin;
  *spin = [this, glowWeak, spinWeak] {
    auto g = glowWeak.lock();
    auto again = spinWeak.lock();
    if (!g || !again) return;
    // Back to 0 before each turn; from -360 the next transition to -360 would have nowhere to go.
    g->setRotation(0);
    engine::TransitionOptions o;
    o.time = 30000;
    o.onComplete = [again] { (*again)(); };
    transitions_.to(*g, {{"rotation", -360}}, std::move(o));
  };
  transitions_.delayedCall(*glow, 50, [spin] { (*spin)(); });

  // The outer pointer is a box shared by the later callbacks, so they all see the group that
  // replaces the gift.
  auto shown = std::make_shared<std::shared_ptr<engine::Group>>(drawPrize(*dialog, *prize, true));
  const bool isLong = (*shown)->tag() == "isLong";
  DialogBg bg = buildDialogBg(*dialog, isLong ? "a" : "narrow", 300);
  // The frame can be built only once the prize is drawn and its length known, so it is moved
  // behind the glow and the prize afterwards.
  bg.group->toBack();
  // The wide frame of a long prize is shrunk to fit a narrow screen, rim and all.
  if (bg.width > 0) dialog->setScale(std::min(1.0, (stage_.contentWidth() - 16) / bg.width));

  auto button = dialog->add<engine::Group>();
  button->setName("prizeDialog.button");
  button->setY(300.0 / 2 - 4);
  button->add<engine::Image>(assets_, kButtonNext);
  engine::TextStyle label;
  label.text = kPrizeButtonText;
  label.font = questionFont_;
  label.size = 40;
  button->add<engine::Text>(assets_, label)->setY(-4);
  addTouchEffects(*button);
  addShowupTransition(*button, {.time = 500, .delay = 1000, .onComplete = {}});

  engine::DisplayWeak backdropWeak = backdrop, dialogWeak = dialog;
  // The back key closes the dialog while it is shown. The lease lives with the dialog's
  // button, so a dialog taken away with its scene takes its handler with it.
  auto back = std::make_shared<BackSlot::Lease>();
  std::weak_ptr<BackSlot::Lease> backWeak = back;
  // Each part is looked up separately, so a part that has already gone is skipped and the others
  // are still removed.
  auto removeBoth = [backdropWeak, dialogWeak, backWeak] {
    if (auto b = backdropWeak.lock()) b->removeSelf();
    if (auto d = dialogWeak.lock()) d->removeSelf();
    if (auto l = backWeak.lock()) l->release();
  };
  auto closing = std::make_shared<bool>(false);
  button->addTapListener([this, dialogWeak, removeBoth, closing, back](const engine::TapEvent&) {
    auto d = dialogWeak.lock();
    // Further taps during the shrink are swallowed, so the dismissal is started only once.
    if (!d || *closing) return true;
    *closing = true;
    addDismissTransition(*d, {.delay = 0, .onComplete = removeBoth});
    return true;
  });

  // This comes after the scale was set, because the motion grows to the current scale. For a
  // surprise the steps then follow one another: 500 ms to appear, a second's wait, the gift's
  // shrink, and 1500 ms for what it held. Each step looks the dialog up again and stops if it was
  // closed meanwhile.
  addShowupTransition(
      *dialog,
      {.time = 500, .delay = 0, .onComplete = [this, dialogWeak, prize, shown] {
         auto d = std::dynamic_pointer_cast<engine::Group>(dialogWeak.lock());
         if (!d || !prize->surprise()) return;
         // The gift is shown a moment, then opens on what it held.
         transitions_.delayedCall(*d, 1000, [this, dialogWeak, prize, shown] {
           auto dd = std::dynamic_pointer_cast<engine::Group>(dialogWeak.lock());
           if (!dd || !*shown) return;
           addDismissTransition(
               **shown,
               {.delay = 0, .onComplete = [this, dialogWeak, prize, shown] {
                  auto d3 = std::dynamic_pointer_cast<engine::Group>(dialogWeak.lock());
                  if (!d3) return;
                  // Cleared before the redraw, so that draw runs on a prize that is no longer a
                  // surprise.
                  prize->clearSurprise();
                  // The revealed prize takes the gift's place in the stack, below the button.
                  std::optional<size_t> at = *shown ? d3->indexOf(shown->get()) : std::nullopt;
                  if (*shown) (*shown)->removeSelf();
                  *shown = drawPrize(*d3, *prize, false);
                  if (at) d3->moveToIndex(shown->get(), *at);
                  addShowupTransition(**shown, {.time = 1500, .delay = 0, .onComplete = {}});
                }});
         });
       }});
  sounds_.play(Sounds::spinAward);
  *back = navigation_.onBack.set([removeBoth] {
    // The back key removes the dialog and the backdrop at once, without the shrink a button tap
    // gives.
    removeBoth();
    return true;
  });
}

}  // namespace tarvok::game
