/*
 * Offers a back press to the ad, scene-change, overlay and scene handlers in turn, and the first
 * to accept it ends the press. Otherwise the press leads to the returnTo scene or, when none is
 * set, counts towards exiting. BackExitAdRule decides separately, from recorded events, whether a
 * return shows an ad.
 */
#include "game/shell/backKey.h"

#include "game/config/app_configuration.h"
#include "game/persistence/comm_eventRecorder.h"

namespace tarvok::game {

bool BackKey::onKeyDown(const std::string& name) {
  if (name != "back" && name != "escape") return false;
  backPressed();
  return true;
}

void BackKey::backPressed() {
  if (hooks_.adsOnBackPressed && hooks_.adsOnBackPressed()) return;
  if (hooks_.sceneChanging && hooks_.sceneChanging()) return;
  if (navigation_.overlayOnBack && navigation_.overlayOnBack()) return;
  if (navigation_.onBack) {
    if (navigation_.onBack()) return;
    // A scene handler that lets the key through is dropped.
    navigation_.onBack.drop();
  }
  if (!navigation_.returnTo) {
    if (exitPresses_ >= 1) {
      if (hooks_.exitApp) hooks_.exitApp();
    } else {
      ++exitPresses_;
    }
    return;
  }
  // Copied so the name stays valid if a hook below resets returnTo.
  const std::string target = *navigation_.returnTo;
  if (target == kMainMenu && hooks_.backExitAd && hooks_.backExitAd()) exitPresses_ = 0;
  if (hooks_.gotoScene) hooks_.gotoScene(target);
}

bool BackExitAdRule::apply() {
  if (!android_) return false;
  // Read before recording, so the first return has n = 0; with a frequency of 3, returns 0, 3 and
  // 6 qualify.
  const int64_t n = recorder_.timesOccured(kEvent);
  recorder_.record(kEvent);
  const int64_t freq = config_.getInt(AppConfiguration::crossBackFreq);
  if (freq != 0 && n % freq == 0 &&
      !recorder_.hasOccurredRecently("fullscreenAdShown", kRecentAdSec)) {
    if (show_) show_(kPlacement);
    return true;
  }
  return false;
}

}  // namespace tarvok::game
