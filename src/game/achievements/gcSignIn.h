#pragma once
// When the game signs the player in to the game service by itself, and what every sign-in
// sends: on iOS once at start-up as soon as the network clock is synchronised, unless the
// player refused three times; on Android at each start event, unless the player refused
// within the refusal memory. After each sign-in both leaderboards, the level milestones and
// the achievements queued while signed out go out.
#include <cstdint>
#include <functional>

#include "engine/core/Events.h"

namespace tarvok::game {

class Aches;
class AppConfiguration;
class AppSettings;
class CommEventRecorder;
class CommGGGameCenter;
class LevelsAchieve;
class NetworkClock;

class GcSignIn {
 public:
  // iOS stops signing in by itself after this many refusals.
  static constexpr int64_t kIosRefusalsKept = 3;

  struct Parts {
    CommGGGameCenter& gameCenter;
    Aches& aches;
    LevelsAchieve& levelsAchieve;
    AppSettings& settings;
    const AppConfiguration& config;
    const CommEventRecorder& recorder;
    const NetworkClock& clock;
    engine::EventBus& bus;
  };

  // `reviewWindowOpen`: the store-review window during which iOS always signs in.
  GcSignIn(Parts parts, bool ios, std::function<bool()> reviewWindowOpen = {});

  // The login listener: scores, level milestones, then the queued achievements.
  void submitAchievements();

  // Start-up, once: the iOS rule.
  bool iosRuleApplies() const;
  void applyIosRule();
  // The start event: the Android rule.
  bool androidRuleApplies() const;
  void onStart();

 private:
  void signIn();

  Parts p_;
  bool ios_;
  std::function<bool()> reviewWindowOpen_;
  engine::Subscription onSync_;
};

}  // namespace tarvok::game
