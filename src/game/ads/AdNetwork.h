#pragma once
// What every ad network adapter offers the facades: full-screen ads, banners and the
// tracking request by ad unit. The facades use nothing else.
#include <functional>
#include <string>

namespace tarvok::game {

// One ad event as the facades receive it: the SDK's phase ("displayed" reads "shown",
// "failed" reads "fail"), the provider, the ad unit and the error mark.
struct AdEvent {
  std::string type;
  std::string provider;
  std::string placement;  // the ad unit id
  bool isError = false;
};
using AdListener = std::function<void(const AdEvent&)>;

class AdNetwork {
 public:
  virtual ~AdNetwork() = default;
  virtual std::string name() const = 0;
  virtual void init(AdListener listener) = 0;
  virtual void loadFullscreen(const std::string& unit, bool tracking,
                              const std::string& placement = "") = 0;
  virtual void showFullscreen(const std::string& unit, const std::string& placement = "") = 0;
  virtual bool isloadedFullscreen(const std::string& unit) const = 0;
  virtual void pauseFullscreen() {}
  virtual void resumeFullscreen() {}
  virtual bool onBackPressed() { return false; }
  virtual void showIDFA(const std::string& unit) = 0;
  virtual void loadBanner(const std::string& unit) = 0;
  // On a banner failure from this network, `failed` is called with the adapter's name.
  virtual void showBanner(const std::string& unit, std::function<void(const std::string&)> failed,
                          const std::string& position) = 0;
  virtual void hideBanner() = 0;
  virtual double heightInPixels(const std::string& unit) const = 0;
  virtual void pauseBanner() {}
  virtual void resumeBanner() {}
};

}  // namespace tarvok::game
