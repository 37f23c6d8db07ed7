#pragma once
// The advertising SDK as the game sees it: start it with one event handler, load, show and ask
// about ads by kind and unit, hide the banner, read a banner's height, make the system's
// tracking request; beside it the consent platform and the offer walls. Every answer comes
// later as an event on the loop, never inside the call that asked.
//
// The desktop network stands in for all three. Headless, the driver steers what it does next
// per ad kind and unit (fill, no fill, fail to load, fail to show, the player closes early or
// watches to the end, the start comes late or never) and it records every call in the event
// log as {"kind":"adLoad"|"adShow"|..., "ad":…, "unit":…, "network":"admob", "placement":…}.
// With ads switched off (--ads off) every request fails, as on a device without a network.
#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>

#include "engine/core/Scope.h"
#include "engine/display/DisplayObject.h"

namespace tarvok::engine {
class EventLog;
class Timers;
class Stage;
class Assets;
}  // namespace tarvok::engine

namespace tarvok::platform {

enum class AdKind { Interstitial, RewardedVideo, Banner };
const char* adKindName(AdKind kind);
std::optional<AdKind> adKindNamed(const std::string& name);

// One event of the SDK. `phase` is "init" for the start, then "loaded", "failed",
// "displayed", "closed", "reward", "clicked" for an ad; `type` the ad kind's name
// ("interstitial", "rewardedVideo", "banner"); `data` JSON text with adUnitId and isError.
struct AdSdkEvent {
  std::string phase;
  std::string type;
  std::string provider;
  std::string data;
};
using AdSdkListener = std::function<void(const AdSdkEvent&)>;

class AdSdk {
 public:
  virtual ~AdSdk() = default;
  // Starts the SDK; the handler gets the "init" event once it has started, and every ad event.
  virtual void init(AdSdkListener listener, bool testMode) = 0;
  // `placement` only labels the request in the records.
  virtual void load(AdKind kind, const std::string& unit, bool consentGiven,
                    const std::string& placement) = 0;
  virtual void show(AdKind kind, const std::string& unit, const std::string& position,
                    const std::string& placement) = 0;
  virtual void hideBanner() = 0;
  virtual bool isLoaded(AdKind kind, const std::string& unit) const = 0;
  // The banner's height for its unit in content pixels (known before it loads); 0 when the
  // network has none for it.
  virtual double bannerHeight(const std::string& unit) const = 0;
  virtual void requestTrackingAuthorization() = 0;
};

// The ad network's consent platform.
class ConsentPlatform {
 public:
  virtual ~ConsentPlatform() = default;
  virtual void configure(bool testMode, const std::string& testDeviceId) = 0;
  // Loads the consent form; the platform presents it when consent is needed.
  virtual void loadForm() = 0;
  // Check only: "ConsentRequired", "ConsentNotRequired" or "Unknown", later.
  virtual void requirement(std::function<void(const std::string&)> answer) = 0;
};

// Offer walls of the networks that have them ("fyber", "tapjoy").
class OfferwallService {
 public:
  virtual ~OfferwallService() = default;
  virtual void configure(const std::string& network, const nlohmann::json& keys) = 0;
  virtual void show(const std::string& network) = 0;
  virtual void load(const std::string& network) = 0;
  virtual void refreshCoins(const std::string& network, std::function<void(int64_t)> done) = 0;
};

class DesktopAdNetwork final : public AdSdk, public ConsentPlatform, public OfferwallService {
 public:
  static constexpr const char* kProvider = "admob";
  static constexpr int64_t kStartMs = 500;
  static constexpr int64_t kLoadMs = 800;
  static constexpr int64_t kShowMs = 100;
  static constexpr int64_t kInterstitialCloseMs = 3000;  // the player closes the card
  static constexpr int64_t kVideoMs = 15000;             // watched to the end
  static constexpr int64_t kVideoEarlyMs = 3000;         // closed early
  static constexpr int64_t kSlowStartMs = 60000;
  static constexpr double kBannerHeight = 100;

  // What the next requests of a kind and unit meet.
  enum class Outcome { Fill, NoFill, FailLoad, FailShow, CloseEarly, WatchEnd, NeverClose };
  enum class Start { Normal, Slow, Never };
  static std::optional<Outcome> outcomeNamed(const std::string& name);
  static const char* nameOf(Outcome outcome);
  static std::optional<Start> startNamed(const std::string& name);

  DesktopAdNetwork(engine::Timers& timers, engine::EventLog& events, bool adsOn = true)
      : timers_(timers), events_(events), adsOn_(adsOn) {}

  void init(AdSdkListener listener, bool testMode) override;
  void load(AdKind kind, const std::string& unit, bool consentGiven,
            const std::string& placement) override;
  void show(AdKind kind, const std::string& unit, const std::string& position,
            const std::string& placement) override;
  void hideBanner() override;
  bool isLoaded(AdKind kind, const std::string& unit) const override;
  double bannerHeight(const std::string& unit) const override;
  void requestTrackingAuthorization() override;

  void configure(bool testMode, const std::string& testDeviceId) override;
  void loadForm() override;
  void requirement(std::function<void(const std::string&)> answer) override;

  void configure(const std::string& network, const nlohmann::json& keys) override;
  void show(const std::string& network) override;
  void load(const std::string& network) override;
  void refreshCoins(const std::string& network, std::function<void(int64_t)> done) override;

  // What the driver steers. An empty unit sets the kind's default.
  void setOutcome(AdKind kind, const std::string& unit, Outcome outcome);
  void setStart(Start start) { start_ = start; }
  void setAdsOn(bool on) { adsOn_ = on; }
  bool adsOn() const { return adsOn_; }
  void setConsentRequired(bool required) { consentRequired_ = required; }
  // The player closes the full-screen ad or video on screen now (a video closed before its end
  // pays nothing).
  bool closeShowing();
  // Sends an SDK event as it is (for a test of odd events).
  void inject(const AdSdkEvent& event);

  // Draws what the network shows on the stage's top layer: the banner strip at the bottom, the
  // full-screen test card with its close button, the rewarded video counting down.
  // The banner sits above the screen's bottom safe area (content units, read as it shows).
  void attachScreen(engine::Stage& stage, engine::Assets& assets,
                    std::function<double()> bottomInset = {}) {
    stage_ = &stage;
    assets_ = &assets;
    bottomInset_ = std::move(bottomInset);
  }

  // What is on screen: the full-screen ad's kind and unit, the banner's unit.
  std::optional<std::pair<AdKind, std::string>> showing() const { return showing_; }
  std::optional<std::string> bannerShown() const { return bannerShown_; }
  bool started() const { return started_; }
  nlohmann::json state() const;

 private:
  Outcome outcomeFor(AdKind kind, const std::string& unit) const;
  void record(nlohmann::json event);
  void send(const std::string& phase, AdKind kind, const std::string& unit, bool isError = false,
            const std::string& error = "");
  void later(int64_t ms, std::function<void()> fn);
  void finishShow(AdKind kind, const std::string& unit, bool paid);
  void drawBanner();
  void drawCard(AdKind kind, int64_t secondsLeft);
  void removeCard();

  engine::Timers& timers_;
  engine::EventLog& events_;
  bool adsOn_;
  Start start_ = Start::Normal;
  AdSdkListener listener_;
  bool initCalled_ = false;
  bool started_ = false;
  bool consentRequired_ = false;
  std::map<std::pair<AdKind, std::string>, Outcome> outcomes_;
  std::set<std::pair<AdKind, std::string>> loaded_;
  std::optional<std::pair<AdKind, std::string>> showing_;
  uint64_t showSerial_ = 0;
  std::optional<std::string> bannerShown_;
  std::optional<std::string> bannerWanted_;
  std::map<std::string, nlohmann::json> walls_;
  engine::Stage* stage_ = nullptr;
  engine::Assets* assets_ = nullptr;
  std::function<double()> bottomInset_;
  engine::DisplayPtr bannerView_;
  engine::DisplayPtr cardView_;
  std::shared_ptr<engine::DisplayObject> countdown_;
  engine::Scope scope_;
};

}  // namespace tarvok::platform
