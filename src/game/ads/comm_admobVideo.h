#pragma once
// Keeps one rewarded video of the AdMob network loaded: retries a failed load twice, loads the
// next video as soon as one has been shown, and reports the reward once per video shown.
#include <functional>
#include <string>

#include "game/ads/comm_admobWrapper.h"

namespace tarvok::game {

class CommAdmobVideo {
 public:
  static constexpr const char* kName = "AdmobVideo";
  static constexpr int kRetries = 3;  // the third failure in a row stops the retries

  CommAdmobVideo(CommAdmobWrapper& wrapper, std::string unit)
      : wrapper_(wrapper), unit_(std::move(unit)) {}

  void init(std::function<void()> rewardHandler);
  bool isAvailable() const { return started_ && wrapper_.isAvailable(unit_); }
  void load();
  void show();
  void pause() {}
  void resume() {}
  void stop() {}

  int failures() const { return failures_; }
  // A video is on the screen: from its showing to its close (or a failure to show).
  bool onScreen() const { return onScreen_; }
  void onEvent(const AdEvent& e);

 private:
  CommAdmobWrapper& wrapper_;
  std::string unit_;
  bool started_ = false;
  int failures_ = 0;
  bool rewardDue_ = false;  // a video was shown and has not paid yet
  bool onScreen_ = false;
  std::function<void()> reward_;
};

}  // namespace tarvok::game
