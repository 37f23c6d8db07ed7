/*
 * Lets code that knows just the AdNetwork interface drive fullscreen ads, banners and the tracking
 * request through one CommAdmobWrapper, which is borrowed by reference and must outlive the
 * adapter.
 */
#pragma once
// The AdMob network as the facades' adapter, over the wrapper that owns the SDK.
#include "game/ads/AdNetwork.h"
#include "game/ads/comm_admobWrapper.h"

namespace tarvok::game {

class CommAdmobNetwork final : public AdNetwork {
 public:
  // CommFullscreenAds keeps one network per name, so a second adapter with this name would not be
  // initialised by it.
  static constexpr const char* kName = "Comm_AdMob";
  explicit CommAdmobNetwork(CommAdmobWrapper& wrapper) : wrapper_(wrapper) {}

  std::string name() const override { return kName; }
  void init(AdListener listener) override;
  void loadFullscreen(const std::string& unit, bool tracking,
                      const std::string& placement = "") override;
  void showFullscreen(const std::string& unit, const std::string& placement = "") override;
  bool isloadedFullscreen(const std::string& unit) const override;
  void showIDFA(const std::string& unit) override;
  void loadBanner(const std::string& unit) override;
  void showBanner(const std::string& unit, std::function<void(const std::string&)> failed,
                  const std::string& position) override;
  void hideBanner() override;
  double heightInPixels(const std::string& unit) const override;

  bool bannerShown() const { return bannerShown_; }
  CommAdmobWrapper& wrapper() { return wrapper_; }

 private:
  CommAdmobWrapper& wrapper_;
  bool started_ = false;
  // Means that a banner was asked for, not that one is on the screen.
  bool bannerShown_ = false;
};

}  // namespace tarvok::game
