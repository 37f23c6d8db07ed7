#pragma once
// The wallet: the one owner of pins, hint credits and wheel spins. Every gain and spending
// goes through update, which stores the record at once (store "coins", key "resources") and
// announces it with OnCoinsChanged.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "game/persistence/comm_datasaver.h"

namespace tarvok::engine {
class EventBus;
}

namespace tarvok::game {

struct Resources {
  // No count in the wallet goes below 0 or above this; a stored count outside counts as
  // absent (its default holds).
  static constexpr int64_t kMaxCount = 1000000000;

  int64_t pins = 12;
  int64_t hintRadar = 3;
  int64_t hintCompass = 3;
  int64_t hintThree = 3;
  int64_t spins = 1;
  int64_t dailySpins = 1;

  nlohmann::json toJson() const;
  // Fields that are missing, not numbers or out of range take their defaults.
  static Resources fromJson(const nlohmann::json& v);
  bool operator==(const Resources&) const = default;
};

// Signed deltas; `hints` is the same delta for each of the three hint kinds.
struct Change {
  std::optional<int64_t> pins, spins, dailySpins, hints, hintRadar, hintCompass, hintThree;

  nlohmann::json toJson() const;
  // The known fields of any object (a prize, a bundle, an award); other fields are ignored.
  static Change fromJson(const nlohmann::json& v);
};

struct OnCoinsChanged {
  Change change;  // as applied, hints fanned out into the three kinds
  Resources resources;
  std::optional<std::string> src;
};

class CoinsManager {
 public:
  static constexpr const char* kFileName = "coins";
  static constexpr const char* kKey = "resources";

  CoinsManager(IoUtils& io, engine::EventBus& events);

  void update(Change change, std::optional<std::string> src = std::nullopt);
  Resources resources() const;
  int64_t pins() const { return resources().pins; }
  int64_t spins() const { return resources().spins; }
  int64_t dailySpins() const { return resources().dailySpins; }

 private:
  CommDatasaver store_;
  engine::EventBus& events_;
};

}  // namespace tarvok::game
