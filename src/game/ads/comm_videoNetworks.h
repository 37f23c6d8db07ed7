#pragma once
// The rewarded video facade the game calls.
#include <functional>

#include "game/ads/AdFaces.h"
#include "game/ads/comm_admobVideo.h"

namespace tarvok::game {

class CommVideoNetworks : public RewardedVideoFace {
 public:
  explicit CommVideoNetworks(CommAdmobVideo& video) : video_(video) {}

  // The handler runs, without arguments, when the player has earned the reward.
  void init(std::function<void()> rewardHandler) { video_.init(std::move(rewardHandler)); }
  bool isAvailable() const override { return video_.isAvailable(); }
  void load() override { video_.load(); }
  void show() override {
    if (video_.isAvailable()) video_.show();
  }
  bool onScreen() const { return video_.onScreen(); }
  void pause() { video_.pause(); }
  void resume() { video_.resume(); }
  void stop() { video_.stop(); }

 private:
  CommAdmobVideo& video_;
};

}  // namespace tarvok::game
