/*
 * Runs a prize wheel: the winning slot is drawn first, and the wheel is then turned to an angle
 * computed to rest inside that slot. The constructor makes a Prize from each record and draws the
 * slots. spin() stores the drawn slot in pending_, and complete() clears it and reports the prize,
 * whether the turn ends by itself or through finishNow(). The motions and the tick timers share
 * turn_ as their owner, while ticking_ only decides whether a due tick is heard.
 */
#include "game/rewards/FortuneWheel.h"

#include <cmath>
#include <numbers>

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Timers.h"
#include "engine/display/Image.h"
#include "engine/display/Stage.h"
#include "engine/display/Text.h"
#include "engine/tween/Easing.h"
#include "engine/tween/Transitions.h"
#include "game/common/GameRandom.h"
#include "game/ui/Sounds.h"
#include "game/ui/utils.h"

namespace tarvok::game {

namespace {

constexpr const char* kTag = "wheel";

// A bound that is not whole is cut toward zero, as the draw's bounds are.
int64_t cut(double v) {
  return static_cast<int64_t>(std::trunc(v));
}

}  // namespace

nlohmann::json FortuneWheel::prizeList(const nlohmann::json& value, const nlohmann::json& builtIn) {
  auto fallBack = [&](const std::string& why) {
    engine::logLine(kTag, "wheelPrizes " + why + "; the built-in prizes are used");
    return builtIn;
  };
  // The checks run from the outside in: isRecord has to pass before prob is read as a number, and
  // one bad record rejects the whole list, not just its own slot.
  if (!value.is_array()) return fallBack("is not a list");
  if (value.size() < kMinSlots || value.size() > kMaxSlots)
    return fallBack("has " + std::to_string(value.size()) + " slots, not 6 to 8");
  double sum = 0;
  for (const auto& record : value) {
    if (!Prize::isRecord(record)) return fallBack("holds something that is not a prize");
    if (record.contains("prob")) sum += record["prob"].get<double>();
  }
  if (sum <= 0) return fallBack("weighs nothing");
  return value;
}

// Weights are measured against a draw of up to 100, not against their own sum. With {10, 20, 70},
// r = 10 gives slot 1, r = 11 to 30 slot 2 and r = 31 slot 3. If the weights add up to less than
// 100, the last slot takes the remainder.
int FortuneWheel::slotFor(const std::vector<int64_t>& weights, int64_t r) {
  int64_t sum = 0;
  for (size_t i = 0; i < weights.size(); ++i) {
    sum += weights[i];
    if (sum >= r) return static_cast<int>(i) + 1;
  }
  return static_cast<int>(weights.size());
}

int64_t FortuneWheel::landingOffset(int k, int n, GameRandom& random) {
  const double w = 360.0 / n;
  if (k == 1) {
    // Slot 1 straddles the pointer: land on either side of it.
    if (random.unit() > 0.5) return -random.between(cut(360 - w / 2 + 1), 359);
    return -random.between(1, cut(w / 2 - 1));
  }
  // Offsets are negative because slots run clockwise and the wheel must turn back to bring slot k
  // to the pointer. For k = 2, n = 6, w is 60 and the bounds are 31 and 89, inside a slot that
  // spans 30 to 90.
  return -random.between(cut((k - 1.5) * w + 1), cut((k - 0.5) * w - 1));
}

std::vector<int64_t> FortuneWheel::tickMoments(double a, double b) {
  std::vector<int64_t> out;
  const double angle = b - a;
  if (!(angle > 0)) return out;
  const double step = angle / kTickSteps;
  double last = 0;
  for (int i = 1; i <= kTickSteps; ++i) {
    // The out-in curve undoes the turn's in-out curve: the time at which the turn has come
    // i steps of the way.
    const double m = engine::easing::outInExpo(i * step, angle, 0, kTurnMs);
    // The gap is measured from the last tick kept, not the last one computed, so the fast middle
    // of the turn is thinned out instead of going silent.
    if (m - last > kTickGapMs) {
      out.push_back(static_cast<int64_t>(std::llround(m)));
      last = m;
    }
  }
  return out;
}

FortuneWheel::FortuneWheel(const FortuneWheelServices& services, engine::Group& parent,
                           const nlohmann::json& prizes, FortuneWheelSettings settings)
    : services_(services), settings_(std::move(settings)) {
  for (const auto& record : prizes)
    prizes_.push_back(std::make_shared<Prize>(services.prizes, record));
  const int n = slots();
  engine::Assets& assets = services_.engine.assets();
  s_ = services_.engine.stage().contentHeight() / 1422.0;

  group_ = parent.add<engine::Group>();
  group_->setName("fortuneWheel");
  wheel_ = group_->add<engine::Group>();
  wheel_->setName("wheel");
  const double wheelW = 761 * s_, wheelH = 762 * s_;
  wheel_->add<engine::Image>(assets, "res/ui/wheel_" + std::to_string(n) + ".png",
                             engine::Folder::Resource, wheelW, wheelH);
  radius_ = wheelH / 2 - 4;
  for (int i = 1; i <= n; ++i) drawSlot(i);

  const double pointerW = 614 * s_, pointerH = 185 * s_;
  pointer_ =
      group_->add<engine::Image>(assets, kPointer, engine::Folder::Resource, pointerW, pointerH);
  pointer_->setName("wheelPointer");
  pointerY_ = radius_ - pointerH / 2;
  pointer_->setY(pointerY_);
}

FortuneWheel::~FortuneWheel() {
  ticking_ = false;
  if (group_) group_->removeSelf();
}

void FortuneWheel::drawSlot(int i) {
  const int n = slots();
  const double a = 90.0 + (i - 1) * 360.0 / n;
  const double rad = a * std::numbers::pi / 180.0;
  auto slot = wheel_->add<engine::Group>();
  slot->setName("wheelSlot" + std::to_string(i));
  slot->setPosition(0.62 * radius_ * std::cos(rad), 0.62 * radius_ * std::sin(rad));
  // Slot 1 sits at 90 degrees, which is straight down as y grows downwards. The extra 90 turns the
  // top of each prize towards the rim, so a slot at the top of the wheel (270 + 90) stands
  // upright.
  slot->setRotation(a + 90);

  Prize& prize = *prizes_[i - 1];
  PrizeView::Drawing drawing = prize.draw(*slot);
  const double scale = n == 6 ? s_ : n == 7 ? 0.95 * s_ : n == 8 ? 0.9 * s_ : 1;
  drawing.view->setScale(scale);
  // count() is set by Prize::draw, so the prize has to be drawn before this test.
  if (prize.count() > 1) {
    engine::TextStyle style;
    style.text = std::to_string(prize.count());
    style.font = services_.utils.numFont();
    style.size = 70;
    auto label = slot->add<engine::Text>(services_.engine.assets(), style);
    // 20 left of the drawing's left edge (a long drawing is not centred on its origin).
    label->setPosition(drawing.view->x() + drawing.left * scale - 20, 5);
    drawing.view->setX(drawing.view->x() + 0.6 * label->width());
  }
}

int FortuneWheel::draw() {
  std::vector<int64_t> weights;
  weights.reserve(prizes_.size());
  for (const auto& p : prizes_) weights.push_back(p->prob);
  return slotFor(weights, services_.random.between(0, 100));
}

bool FortuneWheel::spin() {
  if (pending_ || prizes_.empty()) return false;
  const int n = slots();
  const int k = draw();
  const int64_t turns = services_.random.between(7, 11);
  const int64_t offset = landingOffset(k, n, services_.random);
  // The target is an absolute angle: 7 turns and an offset of -60 give 2460. Even the smallest,
  // 2520 - 359 = 2161, lies beyond a wheel resting below 360, so it turns forwards on every spin.
  const double target = 360.0 * static_cast<double>(turns) + static_cast<double>(offset);
  pending_ = k;
  lastSlot_ = k;
  lastTarget_ = target;
  turn_.reset();

  ticking_ = true;
  scheduleSounds(360.0 / n / 2, target);

  engine::Transitions& tw = services_.engine.transitions();
  engine::TransitionOptions down;
  down.time = kPointerMs;
  down.owner = turn_.owner();
  tw.to(*pointer_, {{"y", pointerY_ + kPointerDip}}, std::move(down));
  engine::TransitionOptions up;
  up.time = kPointerMs;
  up.delay = kPointerBackAfterMs;
  up.owner = turn_.owner();
  // The pointer starts back at 4500 ms and is home by 5100, well before the wheel stops at 8000.
  tw.to(*pointer_, {{"y", pointerY_}}, std::move(up));

  engine::TransitionOptions turn;
  turn.time = kTurnMs;
  turn.easing = "inOutExpo";
  turn.owner = turn_.owner();
  turn.onComplete = [this] { complete(); };
  tw.to(*wheel_, {{"rotation", target}}, std::move(turn));
  return true;
}

void FortuneWheel::scheduleSounds(double a, double b) {
  for (int64_t m : tickMoments(a, b)) {
    services_.engine.timers().after(
        m,
        [this] {
          // Asked when the tick is due, so cancel() silences ticks already scheduled while the
          // turn goes on and still reports its prize.
          if (ticking_) services_.sounds.playTick();
        },
        turn_.owner());
  }
}

void FortuneWheel::cancel() {
  ticking_ = false;
}

bool FortuneWheel::finishNow() {
  if (!pending_) return false;
  // Ending the turn's motions first keeps them from moving the wheel or pointer after both are put
  // in their final places.
  turn_.reset();
  ticking_ = false;
  pointer_->setY(pointerY_);
  complete();
  return true;
}

void FortuneWheel::complete() {
  if (!pending_) return;
  const int k = *pending_;
  // Cleared before the callback, so the handler may call spin() again, and a second complete() for
  // the same turn does nothing.
  pending_.reset();
  // The same resting position without the full turns: 2460 becomes 300. This keeps the next spin's
  // start below 360.
  wheel_->setRotation(std::fmod(lastTarget_, 360.0));
  if (settings_.onSpinComplete) settings_.onSpinComplete(prizes_[k - 1], k);
}

}  // namespace tarvok::game
