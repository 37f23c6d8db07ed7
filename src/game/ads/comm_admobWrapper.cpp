/*
 * Stands between the ad SDK and the game's ad classes. Loads asked for before the SDK has started
 * wait in pending_ and go out in order from started(). SDK events come back through onSdkEvent,
 * which translates them and hands them to the listener for their ad kind. Banners also pass
 * through a small state machine: bannerStatus_ is what the banner is doing now, bannerTarget_ what
 * the caller last wanted, and a finished load compares the two.
 */
#include "game/ads/comm_admobWrapper.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Timers.h"
#include "game/config/app_configuration.h"

namespace tarvok::game {

using platform::AdKind;

namespace {
const std::set<std::string> kPhases = {"loaded", "failed",  "displayed", "closed",
                                       "reward", "clicked", "refreshed"};
}

// Logs each distinct text a single time, so an odd event that keeps repeating cannot flood the
// log.
void CommAdmobWrapper::warnOnce(const std::string& what) {
  if (warned_.insert(what).second) engine::logLine(kTag, what + ": ignored");
}

void CommAdmobWrapper::initFullscreen(AdListener listener) {
  // The listener is replaced on every call, even when the SDK has already been initialised.
  fullscreenListener_ = std::move(listener);
  if (initCalled_) return;
  initCalled_ = true;
  sdk_.init([this](const platform::AdSdkEvent& e) { onSdkEvent(e); }, /*testMode=*/false);
  const auto timeout = config_.get(AppConfiguration::admobInitTimeout);
  // A missing, non-numeric, zero or negative setting means no time-out; the held loads then wait
  // for the SDK's own init event.
  if (timeout.is_number() && timeout.get<double>() > 0) {
    timers_.performWithDelay(
        static_cast<int64_t>(timeout.get<double>()),
        [this](const engine::TimerEvent&) {
          engine::logLine(kTag, "admob timeout");
          // Poses as the SDK's init event to release the held loads. If the real one comes later,
          // started() finds started_ set and does nothing.
          onSdkEvent(platform::AdSdkEvent{"init", "", "admob", ""});
        },
        1, scope_.owner());
  }
}

void CommAdmobWrapper::started() {
  if (started_) return;
  // Set before the loop, because loadBanner would otherwise put its call back into pending_.
  started_ = true;
  engine::logLine(kTag, "M.runPendingCals");
  auto calls = std::move(pending_);
  pending_.clear();
  for (auto& c : calls) {
    // Banners go through loadBanner so that their status and unit are recorded; the other kinds
    // keep no state here.
    if (c.kind == AdKind::Banner)
      loadBanner(c.unit);
    else
      sdkLoad(c.kind, c.unit, c.placement);
  }
}

void CommAdmobWrapper::onSdkEvent(const platform::AdSdkEvent& event) {
  // Handled ahead of the phase check, since kPhases does not contain init.
  if (event.phase == "init") return started();
  if (!kPhases.count(event.phase)) return warnOnce("unknown ad phase " + event.phase);

  AdEvent ad;
  ad.type = event.phase == "displayed" ? "shown" : event.phase == "failed" ? "fail" : event.phase;
  ad.provider = event.provider;
  // With exceptions switched off, malformed data gives a value that is not an object, so the event
  // still goes out, just without a unit or error flag taken from the data.
  const auto data = nlohmann::json::parse(event.data, nullptr, false);
  if (data.is_object()) {
    if (auto it = data.find("adUnitId"); it != data.end() && it->is_string())
      ad.placement = it->get<std::string>();
    if (auto it = data.find("isError"); it != data.end() && it->is_boolean())
      ad.isError = it->get<bool>();
  }

  auto kind = platform::adKindNamed(event.type);
  // A reward goes to the video listener whatever ad type the SDK names with it.
  if (event.phase == "reward") kind = AdKind::RewardedVideo;
  if (!kind) return warnOnce("unknown ad kind " + event.type);
  switch (*kind) {
    case AdKind::Interstitial:
      if (fullscreenListener_) fullscreenListener_(ad);
      return;
    case AdKind::RewardedVideo:
      if (videoListener_) videoListener_(ad);
      return;
    case AdKind::Banner:
      // A show requested during loading takes effect here: loadBanner sets status Loading and
      // target Loaded, showBanner moves the target to Visible, and this event then shows the
      // banner. After hideBanner the target is Invisible, so neither branch runs and a late load
      // stays off the screen.
      if (event.phase == "loaded") {
        if (bannerTarget_ == BannerState::Visible) {
          bannerStatus_ = BannerState::Visible;
          sdk_.show(AdKind::Banner, bannerUnit_, kPosition, "banner");
        } else if (bannerTarget_ == BannerState::Loaded) {
          bannerStatus_ = BannerState::Loaded;
        }
      } else if (event.phase == "failed") {
        // Back to Invisible so that the next loadBanner or showBanner starts a new load instead of
        // waiting for this one.
        bannerStatus_ = BannerState::Invisible;
      }
      if (bannerListener_) bannerListener_(ad);
      return;
  }
}

void CommAdmobWrapper::sdkLoad(AdKind kind, const std::string& unit, const std::string& placement) {
  sdk_.load(kind, unit, /*consentGiven=*/true, placement);
}

void CommAdmobWrapper::loadFullscreen(const std::string& unit, const std::string& placement) {
  engine::logLine(kTag, "M.loadFullscreen " + unit);
  if (!started_) {
    engine::logLine(kTag, "addPendingCal loadFullscreen " + unit);
    pending_.push_back({AdKind::Interstitial, unit, placement});
    return;
  }
  sdkLoad(AdKind::Interstitial, unit, placement);
}

void CommAdmobWrapper::showFullscreen(const std::string& unit, const std::string& placement) {
  sdk_.show(AdKind::Interstitial, unit, "", placement);
}

bool CommAdmobWrapper::isloadedFullscreen(const std::string& unit) const {
  return sdk_.isLoaded(AdKind::Interstitial, unit);
}

void CommAdmobWrapper::loadVideo(const std::string& unit) {
  engine::logLine(kTag, "M.loadVideo " + unit);
  if (!started_) {
    engine::logLine(kTag, "addPendingCal loadVideo " + unit);
    pending_.push_back({AdKind::RewardedVideo, unit, "video"});
    return;
  }
  sdkLoad(AdKind::RewardedVideo, unit, "video");
}

void CommAdmobWrapper::showVideo(const std::string& unit) {
  sdk_.show(AdKind::RewardedVideo, unit, "", "video");
}

bool CommAdmobWrapper::isAvailable(const std::string& unit) const {
  return sdk_.isLoaded(AdKind::RewardedVideo, unit);
}

void CommAdmobWrapper::loadBanner(const std::string& unit) {
  engine::logLine(kTag, "M.loadBanner " + unit);
  if (!started_) {
    engine::logLine(kTag, "addPendingCal loadBanner " + unit);
    pending_.push_back({AdKind::Banner, unit, "banner"});
    return;
  }
  // A banner that is loading, loaded or visible is left alone, so repeated calls do not start a
  // second load or change the unit.
  if (bannerStatus_ != BannerState::Invisible) return;
  bannerUnit_ = unit;
  bannerStatus_ = BannerState::Loading;
  bannerTarget_ = BannerState::Loaded;
  sdkLoad(AdKind::Banner, unit, "banner");
}

// What happens depends on the status: a loaded banner is shown at once, a loading one when its
// event arrives, and with none a load is started. In the first two cases the unit loaded earlier
// is used, not the one passed in.
void CommAdmobWrapper::showBanner(const std::string& unit, AdListener listener) {
  bannerListener_ = std::move(listener);
  bannerTarget_ = BannerState::Visible;
  if (bannerStatus_ == BannerState::Loaded) {
    bannerStatus_ = BannerState::Visible;
    sdk_.show(AdKind::Banner, bannerUnit_, kPosition, "banner");
  } else if (bannerStatus_ == BannerState::Loading) {
    // shown when it has loaded
  } else if (bannerStatus_ != BannerState::Visible) {
    bannerUnit_ = unit;
    bannerStatus_ = BannerState::Loading;
    sdkLoad(AdKind::Banner, unit, "banner");
  }
}

void CommAdmobWrapper::hideBanner() {
  engine::logLine(kTag, "hideBanner");
  bannerTarget_ = BannerState::Invisible;
  bannerStatus_ = BannerState::Invisible;
  sdk_.hideBanner();
}

}  // namespace tarvok::game
