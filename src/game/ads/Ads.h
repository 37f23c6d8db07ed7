#pragma once
// Every advertising module of one run, built in order over the platform's ad SDK, consent
// platform and offer walls: the AdMob wrapper and adapter, the placements, the full-screen,
// video and banner facades, consent and the offer walls. Screens get the facades they use.
#include <functional>
#include <memory>

#include "game/ads/Consent.h"
#include "game/ads/comm_admobNetwork.h"
#include "game/ads/comm_admobVideo.h"
#include "game/ads/comm_admobWrapper.h"
#include "game/ads/comm_bannerNetworks.h"
#include "game/ads/comm_fullscreenAds.h"
#include "game/ads/comm_offerwalls.h"
#include "game/ads/comm_videoNetworks.h"
#include "game/ads/config_networks_ids.h"

namespace tarvok::engine {
class System;
}

namespace tarvok::game {

struct AdsServices {
  platform::AdSdk& sdk;
  platform::ConsentPlatform& consentPlatform;
  platform::OfferwallService& offerwalls;
  engine::Timers& timers;
  engine::System& system;
  AppConfiguration& config;
  AppSettings& settings;
  CommEventRecorder& recorder;
  const CommDevice& device;
  CrashReport& crashLog;
  std::function<bool()> inFirstReviewWindow;
  std::function<void(TrackingAsk)> showTrackingAsk;
  std::function<void(ConsentNotice)> showConsentNotice;
  std::function<double(const std::string&, double, double)> textHeight;
  std::function<double()> draw;  // r in [0, 1)
};

class Ads {
 public:
  explicit Ads(AdsServices s);
  Ads(const Ads&) = delete;
  Ads& operator=(const Ads&) = delete;

  // Start-up: the full-screen networks with a shown callback that does nothing, the video
  // network with the shell's reward handler.
  void start(std::function<void()> videoReward);
  // The app's suspend and resume, passed to every facade.
  void suspend();
  void resume();

  // The player's solved levels, as the pacing reads them.
  int64_t solvedLevels() const;

  CommFullscreenAds& fullscreen() { return *fullscreen_; }
  CommVideoNetworks& video() { return *video_; }
  CommBannerNetworks& banner() { return *banner_; }
  Consent& consent() { return *consent_; }
  CommOfferwalls& offerwalls() { return *offerwalls_; }
  const ConfigNetworksIds& ids() const { return ids_; }

 private:
  AdsServices s_;
  ConfigNetworksIds ids_;
  std::unique_ptr<CommAdmobWrapper> wrapper_;
  std::unique_ptr<CommAdmobNetwork> admob_;
  std::unique_ptr<CommFullscreenAds> fullscreen_;
  std::unique_ptr<CommAdmobVideo> admobVideo_;
  std::unique_ptr<CommVideoNetworks> video_;
  std::unique_ptr<CommBannerNetworks> banner_;
  std::unique_ptr<Consent> consent_;
  std::unique_ptr<CommOfferwalls> offerwalls_;
};

}  // namespace tarvok::game
