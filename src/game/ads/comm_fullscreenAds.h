#pragma once
// The one way the game loads and shows full-screen ads: each placement's state, the walk down
// a placement's chain when a network fails, the queue of shows asked for while another is
// under way, the freshness of a loaded ad, the pacing of every caller through the event
// recorder, and the ad-tracking ask at its placements on iOS.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Scope.h"
#include "game/ads/AdFaces.h"
#include "game/ads/comm_placement.h"

namespace tarvok::engine {
class Timers;
}

namespace tarvok::game {

class AppConfiguration;
class AppSettings;
class CommDevice;
class CommEventRecorder;
class CrashReport;

// The game's own explanation before the system's tracking request: the texts and the look the
// popup is drawn with, and what each button does.
struct TrackingAsk {
  std::string title;
  std::string text;
  std::string positive;
  std::string negative;
  double width = 650;
  double height = 580;
  double buttonWidth = 420;
  double buttonTextSize = 46;
  double titleSize = 60;
  bool stackedButtons = true;
  bool closeable = false;
  std::function<void()> onPositive;
  std::function<void()> onNegative;
};

class CommFullscreenAds : public FullscreenAdsFace {
 public:
  static constexpr const char* kTag = "CommFullscreenAds";
  static constexpr const char* kShown = "fullscreenAdShown";
  static constexpr const char* kLoaded = "fullscreenAdLoaded";
  static constexpr const char* kIdfaShown = "idfaMyPopupShown";
  static constexpr const char* kSuspended = "appSuspended";
  // An ad that never says it closed is given up after this long.
  static constexpr int64_t kClosedTimeoutMs = 120000;

  struct Deps {
    AppConfiguration& config;
    const AppSettings& settings;
    CommEventRecorder& recorder;
    const CommDevice& device;
    engine::Timers& timers;
    CrashReport* crashLog = nullptr;
    std::function<int64_t()> solvedLevels;
    std::function<void(TrackingAsk)> showTrackingAsk;
    // iOS: inside the first review window (Utils::withReviewGuy(1)).
    std::function<bool()> inFirstReviewWindow;
  };

  CommFullscreenAds(Deps deps, std::map<std::string, CommPlacement> placements);
  CommFullscreenAds(const CommFullscreenAds&) = delete;
  CommFullscreenAds& operator=(const CommFullscreenAds&) = delete;

  void init(std::function<void(const std::string&)> shown);
  void load(const std::string& name);
  void show(const std::string& name, bool onlyIfLoaded, bool refreshIfStale);
  void showImmediateWithSpan(const std::string& name, int64_t spanSec,
                             bool refreshIfStale) override;
  bool isLoaded(const std::string& name) const;
  bool showIDFA(const std::string& name) override;
  void pause();
  void resume();
  bool onBackPressed();

  // The callers' pacing, in one place (the current level is the solved levels + 1).
  // App start and every resume: loads "enterance".
  void startOrResume();
  // The main menu's play button and leaving the fortune wheel.
  void entranceMoment();
  // Each question shown in level play: loads "P1".
  void questionShown() override;
  // Next after a correct answer, the pins running out, leaving level play for the menu.
  void levelMoment() override;

  // What the driver and the tests read.
  const CommPlacement* placement(const std::string& name) const;
  bool busy() const { return busy_; }
  const std::deque<std::string>& queue() const { return queue_; }
  // A full-screen ad is on screen: from its "shown" until "closed" or the time-out.
  bool showing() const { return showing_.has_value(); }
  bool trackingDeclined() const { return trackingDeclined_; }

  void onEvent(const AdEvent& event);

 private:
  bool noAds() const;
  bool fresh(const CommPlacement& p) const;
  int64_t currentLevel() const;
  void forget(CommPlacement& p);
  void closed(CommPlacement& p);
  void crashLog(const std::string& text);
  void warnOnce(const std::string& what);
  CommPlacement* find(const std::string& name);

  Deps deps_;
  std::map<std::string, CommPlacement> placements_;
  std::vector<AdNetwork*> networks_;
  std::deque<std::string> queue_;
  bool busy_ = false;
  bool trackingDeclined_ = false;
  int64_t freshSec_;
  std::function<void(const std::string&)> shownCallback_;
  std::optional<std::string> showing_;
  uint64_t showSerial_ = 0;
  std::set<std::string> warned_;
  engine::Scope scope_;
};

}  // namespace tarvok::game
