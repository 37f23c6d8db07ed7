#pragma once
// The offer walls configured by `offerwalls`, one chosen by the chances of `offerwallProb2`.
#include <functional>
#include <string>
#include <vector>

#include "game/ads/AdFaces.h"

namespace tarvok::platform {
class OfferwallService;
}

namespace tarvok::game {

class AppConfiguration;
struct ConfigNetworksIds;

class CommOfferwalls : public OfferwallFace {
 public:
  static constexpr const char* kTag = "comm_offerwalls";

  // `draw` gives r in [0, 1).
  CommOfferwalls(const AppConfiguration& config, const ConfigNetworksIds& ids,
                 platform::OfferwallService& service, bool android, std::function<double()> draw);

  bool isEnabled() const override;
  void show() override;
  void configure();
  void load();
  void refreshCoins(std::function<void(int64_t)> done);

  const std::vector<std::string>& walls() const { return walls_; }
  // The wall `show` would open for a draw r; empty for none.
  std::string choose(double r) const;

 private:
  const AppConfiguration& config_;
  const ConfigNetworksIds& ids_;
  platform::OfferwallService& service_;
  bool android_;
  std::function<double()> draw_;
  std::vector<std::string> walls_;
};

}  // namespace tarvok::game
