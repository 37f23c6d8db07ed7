/*
 * Decides when the player is signed in unasked, and installs the listener that sends the saved
 * progress once a sign-in succeeds. The iOS path may first wait for the clock's event, while the
 * Android path runs straight from the start event. Both compare the saved highest solved level
 * with the configured one and end in the wrapper's login.
 */
#include "game/achievements/gcSignIn.h"

#include "game/achievements/Aches.h"
#include "game/achievements/comm_GGGameCenter.h"
#include "game/achievements/levelsAchieve.h"
#include "game/config/app_configuration.h"
#include "game/persistence/app_settings.h"
#include "game/persistence/comm_eventRecorder.h"
#include "game/time/NetworkClock.h"

namespace tarvok::game {

GcSignIn::GcSignIn(Parts parts, bool ios, std::function<bool()> reviewWindowOpen)
    : p_(parts), ios_(ios), reviewWindowOpen_(std::move(reviewWindowOpen)) {}

void GcSignIn::submitAchievements() {
  const int64_t solved = p_.settings.getInt(AppSettings::maxSolvedLevelKey);
  p_.gameCenter.setHighScore(p_.config.getText(AppConfiguration::LevelLBId), solved);
  p_.gameCenter.setHighScore(p_.config.getText(AppConfiguration::ComboLBId),
                             p_.settings.getInt(AppSettings::maxCombos));
  p_.levelsAchieve.solvedLevels(solved);
  p_.aches.submit();
}

// An open review window overrides both the level and the refusal count. Otherwise iOS starts one
// level sooner than Android: with gcAutoLoginLevel at 10, 9 solved levels are enough here, while
// androidRuleApplies needs 10.
bool GcSignIn::iosRuleApplies() const {
  if (reviewWindowOpen_ && reviewWindowOpen_()) return true;
  const int64_t solved = p_.settings.getInt(AppSettings::maxSolvedLevelKey);
  return solved >= p_.config.getInt(AppConfiguration::gcAutoLoginLevel) - 1 &&
         p_.recorder.timesOccured(CommGGGameCenter::kRefusedEvent) < kIosRefusalsKept;
}

void GcSignIn::signIn() {
  // The listener goes in before login, because the wrapper calls the one it holds when the result
  // arrives.
  p_.gameCenter.setLoginListener([this] { submitAchievements(); });
  p_.gameCenter.refreshOnResume(true);
  p_.gameCenter.login(false);
}

void GcSignIn::applyIosRule() {
  if (!ios_ || !iosRuleApplies()) return;
  // Game Center is asked only with the network's time known.
  if (p_.clock.isSynced()) {
    signIn();
    return;
  }
  // The rule is not checked again at the sync. Dropping the subscription keeps a later sync from
  // signing in again.
  onSync_ = p_.bus.subscribe<OnClockSynced>([this](const OnClockSynced&) {
    onSync_.reset();
    signIn();
  });
}

bool GcSignIn::androidRuleApplies() const {
  const int64_t solved = p_.settings.getInt(AppSettings::maxSolvedLevelKey);
  return solved >= p_.config.getInt(AppConfiguration::gcAutoLoginLevel) &&
         !p_.recorder.hasOccurredRecently(CommGGGameCenter::kRefusedEvent,
                                          p_.config.getInt(AppConfiguration::gcRefuseMemorySec));
}

void GcSignIn::onStart() {
  if (ios_) return;
  // Set even when the rule fails, so that a login started by another caller also submits the
  // progress.
  p_.gameCenter.setLoginListener([this] { submitAchievements(); });
  if (androidRuleApplies()) p_.gameCenter.login(false);
}

}  // namespace tarvok::game
