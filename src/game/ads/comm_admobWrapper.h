#pragma once
// Owns the AdMob SDK: holds loads until the SDK has started (with a time-out, so that ads are
// never blocked for good), turns the SDK's events into the game's ad events and routes them by
// ad kind, and keeps the banner's state so that loads and shows that cross each other end in
// the state last asked for.
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Scope.h"
#include "game/ads/AdNetwork.h"
#include "platform/ads.h"

namespace tarvok::engine {
class Timers;
}

namespace tarvok::game {

class AppConfiguration;

class CommAdmobWrapper {
 public:
  static constexpr const char* kTag = "CommAdmobWrapper";
  static constexpr const char* kPosition = "bottom";
  enum class BannerState { Invisible = 1, Visible = 2, Loading = 3, Loaded = 4 };

  CommAdmobWrapper(platform::AdSdk& sdk, engine::Timers& timers, const AppConfiguration& config)
      : sdk_(sdk), timers_(timers), config_(config) {}
  CommAdmobWrapper(const CommAdmobWrapper&) = delete;
  CommAdmobWrapper& operator=(const CommAdmobWrapper&) = delete;

  // Starts the SDK once; the listener gets the interstitial events.
  void initFullscreen(AdListener listener);
  void initVideo(AdListener listener) { videoListener_ = std::move(listener); }

  void loadFullscreen(const std::string& unit, const std::string& placement = "");
  void showFullscreen(const std::string& unit, const std::string& placement = "");
  bool isloadedFullscreen(const std::string& unit) const;

  void loadVideo(const std::string& unit);
  void showVideo(const std::string& unit);
  bool isAvailable(const std::string& unit) const;

  void loadBanner(const std::string& unit);
  void showBanner(const std::string& unit, AdListener listener);
  void hideBanner();
  double bannerHeight(const std::string& unit) const { return sdk_.bannerHeight(unit); }

  void requestTracking() { sdk_.requestTrackingAuthorization(); }

  bool started() const { return started_; }
  BannerState bannerStatus() const { return bannerStatus_; }
  BannerState bannerTarget() const { return bannerTarget_; }
  size_t pendingCalls() const { return pending_.size(); }

  // The SDK's handler; public so that a test can send it odd events.
  void onSdkEvent(const platform::AdSdkEvent& event);

 private:
  struct Pending {
    platform::AdKind kind;
    std::string unit;
    std::string placement;
  };
  void started();
  void sdkLoad(platform::AdKind kind, const std::string& unit, const std::string& placement);
  void warnOnce(const std::string& what);

  platform::AdSdk& sdk_;
  engine::Timers& timers_;
  const AppConfiguration& config_;
  bool initCalled_ = false;
  bool started_ = false;
  std::vector<Pending> pending_;
  AdListener fullscreenListener_;
  AdListener videoListener_;
  AdListener bannerListener_;
  BannerState bannerStatus_ = BannerState::Invisible;
  BannerState bannerTarget_ = BannerState::Invisible;
  std::string bannerUnit_;
  std::set<std::string> warned_;
  engine::Scope scope_;
};

}  // namespace tarvok::game
