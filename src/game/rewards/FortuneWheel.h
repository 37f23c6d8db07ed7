#pragma once
// The fortune wheel: one slot per prize, clockwise from the pointer at the bottom (slot 1 sits
// under it). A spin chooses the prize by the slots' weights before the wheel moves, then turns
// the wheel for 8 s so that it stops inside that slot, ticking as the slots pass the pointer.
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Scope.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Image.h"
#include "game/rewards/prize.h"

namespace tarvok::engine {
class Engine;
}  // namespace tarvok::engine

namespace tarvok::game {

class GameRandom;
class Sounds;
class Utils;

struct FortuneWheelServices {
  engine::Engine& engine;
  GameRandom& random;
  Sounds& sounds;
  Utils& utils;
  PrizeServices prizes;
};

struct FortuneWheelSettings {
  // The turn has ended on this prize (slot `slot`, from 1).
  std::function<void(std::shared_ptr<Prize> prize, int slot)> onSpinComplete;
};

class FortuneWheel {
 public:
  static constexpr const char* kPointer = "res/ui/wheel_pointer.png";
  static constexpr int kMinSlots = 6;
  static constexpr int kMaxSlots = 8;
  static constexpr int64_t kTurnMs = 8000;
  static constexpr int kTickSteps = 40;
  static constexpr int64_t kTickGapMs = 50;
  static constexpr double kPointerDip = 20;
  static constexpr int64_t kPointerMs = 600;
  static constexpr int64_t kPointerBackAfterMs = 4500;

  // The slots `value` describes: a list of 6 to 8 prize records whose weights add up to more
  // than 0. Anything else gives the built-in list, with one log line saying why.
  static nlohmann::json prizeList(const nlohmann::json& value, const nlohmann::json& builtIn);

  // The slot (from 1) that a draw r from 0 to 100 picks: the first whose running sum of
  // weights reaches r; the last when none does.
  static int slotFor(const std::vector<int64_t>& weights, int64_t r);
  // Where inside slot k (from 1) of n the wheel comes to rest, in degrees (at or below 0): at
  // least a degree inside the slot's borders.
  static int64_t landingOffset(int k, int n, GameRandom& random);
  // The moments (ms from the start of the turn) of the ticks of a turn from angle a to b.
  static std::vector<int64_t> tickMoments(double a, double b);

  // Builds the wheel into `parent` (centred on its origin), sized by the screen height.
  FortuneWheel(const FortuneWheelServices& services, engine::Group& parent,
               const nlohmann::json& prizes, FortuneWheelSettings settings);
  ~FortuneWheel();
  FortuneWheel(const FortuneWheel&) = delete;
  FortuneWheel& operator=(const FortuneWheel&) = delete;

  // Chooses a slot (from 1) by the weights, on the game's generator, as a spin does.
  int draw();
  // Chooses a prize, turns the wheel and reports the prize at the end. False while a turn is
  // running.
  bool spin();
  // Schedules the ticks of a turn from angle a to angle b.
  void scheduleSounds(double a, double b);
  // Switches the tick sounds off.
  void cancel();
  // Ends a turn that is still running at once: the wheel is put where it was going and the
  // prize is reported, as if the turn had run its course. False when none runs.
  bool finishNow();

  bool spinning() const { return pending_.has_value(); }
  bool ticking() const { return ticking_; }
  int slots() const { return static_cast<int>(prizes_.size()); }
  // The slot the last spin drew (from 1); 0 before the first.
  int lastSlot() const { return lastSlot_; }
  double lastTarget() const { return lastTarget_; }
  const std::shared_ptr<Prize>& prizeAt(int slot) const { return prizes_.at(slot - 1); }
  engine::Group& group() { return *group_; }
  engine::Group& wheel() { return *wheel_; }
  engine::DisplayObject& pointer() { return *pointer_; }

 private:
  void drawSlot(int i);
  void complete();

  FortuneWheelServices services_;
  FortuneWheelSettings settings_;
  std::vector<std::shared_ptr<Prize>> prizes_;
  std::shared_ptr<engine::Group> group_;
  std::shared_ptr<engine::Group> wheel_;
  std::shared_ptr<engine::Image> pointer_;
  double s_ = 1;  // screen height / 1422
  double radius_ = 0;
  double pointerY_ = 0;
  bool ticking_ = false;
  int lastSlot_ = 0;
  double lastTarget_ = 0;
  std::optional<int> pending_;  // the slot of the turn running
  engine::Scope turn_;          // the running turn's motions and ticks
};

}  // namespace tarvok::game
