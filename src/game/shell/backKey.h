#pragma once
// The back key (Android's, or Escape on the desktop), routed through the navigation record.
// Every press of those two keys is consumed; other keys pass on.
#include <functional>
#include <string>

#include "game/common/sceneNavigation.h"

namespace tarvok::game {

class AppConfiguration;
class CommEventRecorder;

struct BackKeyHooks {
  // The full-screen ad facade: true when an ad on screen took the key.
  std::function<bool()> adsOnBackPressed;
  // The back-exit interstitial rule: true when it counts as having shown an ad.
  std::function<bool()> backExitAd;
  std::function<void()> exitApp;
  // True while a scene change is under way: the key then does nothing, as touches do nothing
  // (the menu sliding in has already cleared the way back, so the press would exit).
  std::function<bool()> sceneChanging;
  // Changes scene with a slide to the right of 150 ms.
  std::function<void(const std::string& scene)> gotoScene;
};

class BackKey {
 public:
  static constexpr const char* kMainMenu = "scene_main_menu";
  static constexpr int kSlideMs = 150;

  BackKey(SceneNavigation& navigation, BackKeyHooks hooks)
      : navigation_(navigation), hooks_(std::move(hooks)) {}

  // Key down of `name`; true when consumed.
  bool onKeyDown(const std::string& name);
  void backPressed();

  int exitPresses() const { return exitPresses_; }

 private:
  SceneNavigation& navigation_;
  BackKeyHooks hooks_;
  // 1 at every start: one press at the main menu exits, unless the way back to it showed an
  // interstitial, which absorbs the first press there.
  int exitPresses_ = 1;
};

// Android only: every crossBackFreq-th return to the main menu by the back key (the first
// one included) shows the "BACK" interstitial, unless a full-screen ad was on in the last
// 20 seconds.
class BackExitAdRule {
 public:
  static constexpr const char* kEvent = "backExitApp";
  static constexpr const char* kPlacement = "BACK";
  static constexpr int64_t kRecentAdSec = 20;

  BackExitAdRule(CommEventRecorder& recorder, const AppConfiguration& config, bool android,
                 std::function<void(const std::string& placement)> show)
      : recorder_(recorder), config_(config), android_(android), show_(std::move(show)) {}

  bool apply();

 private:
  CommEventRecorder& recorder_;
  const AppConfiguration& config_;
  bool android_;
  std::function<void(const std::string&)> show_;
};

}  // namespace tarvok::game
