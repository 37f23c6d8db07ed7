#pragma once
// A prize: a bundle of pins and hint credits handed out whole (a slot of the fortune wheel, the
// reward of a coupon). It draws itself (pictures of what it holds and the count that goes
// beside them) and adds itself to the wallet. A prize never gives spins.
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "game/ui/utils.h"

namespace tarvok::engine {
class Assets;
class Group;
}  // namespace tarvok::engine

namespace tarvok::game {

class CoinsManager;

struct PrizeServices {
  engine::Assets& assets;
  CoinsManager& coinsManager;
};

class Prize final : public PrizeView {
 public:
  static constexpr const char* kGift = "res/ui/wheel_prize_gift.png";
  static constexpr const char* kRadar = "res/ui/wheel_prize_hint_radar.png";
  static constexpr const char* kThree = "res/ui/wheel_prize_hint_1of3.png";
  static constexpr const char* kCompass = "res/ui/wheel_prize_hint_compass.png";
  static constexpr const char* kPins = "res/ui/wheel_prize_pin.png";
  static constexpr const char* kPlus = "res/ui/plus.png";
  static constexpr double kDefaultScaleForLong = 0.6;

  // From a prize record ({prob, pins, hRadar, hCompass, hThree, surprise}); absent fields, and
  // fields that are not what they should be, give nothing.
  Prize(const PrizeServices& services, const nlohmann::json& record);

  // Whether `record` is a prize record: an object whose known fields, where present, are whole
  // numbers from 0 up (surprise: a flag).
  static bool isRecord(const nlohmann::json& record);

  // Draws the prize into a new group inside `parent` (see PrizeView).
  Drawing draw(engine::Group& parent, double scaleForLong = kDefaultScaleForLong) override;
  // Adds the prize to the wallet, with no source tag.
  void grant();

  int64_t count() const override { return count_; }
  bool surprise() const override { return surprise_; }
  void clearSurprise() override { surprise_ = false; }

  int64_t pins = 0;
  int64_t hintRadar = 0;
  int64_t hintCompass = 0;
  int64_t hintThree = 0;
  int64_t prob = 0;

  // The record as it came (what a coupon or a wheel slot names).
  const nlohmann::json& record() const { return record_; }

 private:
  PrizeServices services_;
  nlohmann::json record_;
  bool surprise_ = false;
  int64_t count_ = 0;
};

}  // namespace tarvok::game
