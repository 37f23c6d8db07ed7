/*
 * Builds the advertising objects of a run, wires them to each other and to the services passed in,
 * and forwards start-up, suspend and resume. One AdMob wrapper lies under both the network adapter
 * and the video; the adapter in turn serves the full-screen placements and the banner. The facades
 * hold references and callbacks into this object, so it must outlive their use.
 */
#include "game/ads/Ads.h"

#include "game/ads/config_placements.h"
#include "game/config/app_configuration.h"
#include "game/config/comm_device.h"
#include "game/persistence/app_settings.h"

namespace tarvok::game {

// The ids are read through s_ because the parameter has been moved from by then; this relies on s_
// being declared before ids_.
Ads::Ads(AdsServices s)
    : s_(std::move(s)), ids_(ConfigNetworksIds::forPlatform(s_.device.isiOS, s_.config)) {
  // The wrapper comes first, as the adapter and the video are built on it. Members are destroyed
  // in reverse order of declaration, so it also goes after them.
  wrapper_ = std::make_unique<CommAdmobWrapper>(s_.sdk, s_.timers, s_.config);
  admob_ = std::make_unique<CommAdmobNetwork>(*wrapper_);
  // solvedLevels is passed as a callback, so the facade gets the current count at each call and
  // not the one at construction.
  fullscreen_ = std::make_unique<CommFullscreenAds>(
      CommFullscreenAds::Deps{.config = s_.config,
                              .settings = s_.settings,
                              .recorder = s_.recorder,
                              .device = s_.device,
                              .timers = s_.timers,
                              .crashLog = &s_.crashLog,
                              .solvedLevels = [this] { return solvedLevels(); },
                              .showTrackingAsk = s_.showTrackingAsk,
                              .inFirstReviewWindow = s_.inFirstReviewWindow},
      ConfigPlacements::fsPlacements(s_.config, ids_, *admob_, s_.device.isAndroid));
  admobVideo_ = std::make_unique<CommAdmobVideo>(*wrapper_, ids_.admobVideo_unitId);
  video_ = std::make_unique<CommVideoNetworks>(*admobVideo_);
  banner_ = std::make_unique<CommBannerNetworks>(s_.config, s_.settings, *admob_,
                                                 ids_.admob_ingame_banner);
  consent_ =
      std::make_unique<Consent>(Consent::Deps{.config = s_.config,
                                              .settings = s_.settings,
                                              .device = s_.device,
                                              .platform = s_.consentPlatform,
                                              .system = &s_.system,
                                              .solvedLevels = [this] { return solvedLevels(); },
                                              .textHeight = s_.textHeight,
                                              .showNotice = s_.showConsentNotice,
                                              .testDeviceId = ids_.consent_test_device});
  offerwalls_ = std::make_unique<CommOfferwalls>(s_.config, ids_, s_.offerwalls,
                                                 s_.device.isAndroid, s_.draw);
}

int64_t Ads::solvedLevels() const {
  return s_.settings.getInt(AppSettings::maxSolvedLevelKey);
}

void Ads::start(std::function<void()> videoReward) {
  fullscreen_->init([](const std::string&) {});
  video_->init(std::move(videoReward));
}

// Only the full-screen, video and banner facades are paused; consent and the offer walls take no
// part in suspend or resume.
void Ads::suspend() {
  fullscreen_->pause();
  video_->pause();
  banner_->pause();
}

void Ads::resume() {
  fullscreen_->resume();
  video_->resume();
  banner_->resume();
}

}  // namespace tarvok::game
