/*
 * Opens the achievements and leaderboards once the player is signed in, and restores the highest
 * solved level from the player's leaderboard score. A restore runs from the welcome question
 * through an optional sign-in question to the waiting popup, then the score request and a result
 * popup. Both features share signInStep, which hides how the platforms differ. Popup, sign-in and
 * score answers check a weak copy of alive_ before they use this object; delayed calls are tied to
 * scope_ instead.
 */
#include "game/menu/ProgressRestore.h"

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Timers.h"
#include "engine/display/Image.h"
#include "engine/tween/Transitions.h"
#include "game/achievements/comm_GGGameCenter.h"
#include "game/config/app_configuration.h"
#include "game/config/comm_device.h"
#include "game/persistence/app_settings.h"
#include "game/services/comm_analytics.h"
#include "game/time/NetworkClock.h"
#include "game/ui/Sounds.h"
#include "game/ui/popup.h"

namespace tarvok::game {

namespace {
constexpr const char* kTag = "restore";
constexpr const char* kOk = "حســـــــــــناً";
}  // namespace

ProgressRestore::ProgressRestore(RestoreServices services) : s_(services) {}

ProgressRestore::~ProgressRestore() {
  // The listener captures this, so it must go with the object. The flag keeps an object that never
  // installed one from clearing somebody else's.
  if (listening_) s_.gameCenter.setRefuseListener({});
}

// Runs the action at once when already connected. Otherwise iOS and the other platforms differ:
// elsewhere the action waits for the sign-in's own answer, while on iOS it runs after a fixed
// wait.
void ProgressRestore::signInStep(std::function<void(CommGGGameCenter&)> action) {
  CommGGGameCenter& gc = s_.gameCenter;
  if (!s_.commDevice.isiOS) {
    if (gc.isConnected()) {
      action(gc);
      return;
    }
    // The sign-in's answer may come after the menu is gone; the action then is dropped.
    std::weak_ptr<int> alive = alive_;
    gc.login(true, [alive, action](CommGGGameCenter& g) {
      if (alive.lock()) action(g);
    });
    return;
  }
  // On iOS this comes before the connection test, so without a synced clock even a connected
  // player gets the no-network popup and the action is dropped.
  if (!s_.networkClock.isSynced()) {
    s_.popup.show(PopupOptions{.width = std::string("b"),
                               .height = 400,
                               .title = std::string(kNoNetTitle),
                               .text = kNoNetText,
                               .positiveText = std::string("حسنـــاً")});
    return;
  }
  if (gc.isConnected()) {
    action(gc);
    return;
  }
  // A further request during the wait is dropped together with its action, so repeated taps do not
  // queue several screens.
  if (pending_) return;
  pending_ = true;
  gc.login(true);
  // The action runs when the time is up, whatever became of the sign-in, so it has to cope with a
  // player who is still not connected.
  s_.engine.timers().after(
      kIosPendingMs,
      [this, action] {
        pending_ = false;
        action(s_.gameCenter);
      },
      scope_.owner());
}

void ProgressRestore::onAchievements() {
  s_.analytics.reportOnce("ach-clicked");
  signInStep([](CommGGGameCenter& gc) { gc.showAchievements(); });
}

void ProgressRestore::onLeaderboards() {
  s_.analytics.reportOnce("leader-clicked");
  // iOS is given the board's id, copied into the action because it may run later; elsewhere the
  // call takes no board.
  if (s_.commDevice.isiOS) {
    const std::string board = s_.appConfiguration.getText(AppConfiguration::LevelLBId);
    signInStep([board](CommGGGameCenter& gc) { gc.showLeaderboards(board); });
  } else {
    signInStep([](CommGGGameCenter& gc) { gc.showLeaderboards(); });
  }
}

// Does two independent things: a check of the game services, limited in number, and the offer to
// restore progress.
void ProgressRestore::showUpdateDialog() {
  const int64_t checks = s_.appSettings.getInt(AppSettings::googleServiceCheckCount);
  // The count is kept in the settings and rises even when no check is available. With a limit of
  // 3, the calls that find 0, 1 or 2 go through and later ones skip it.
  if (checks < s_.appConfiguration.getInt(AppConfiguration::googleServiceChecks)) {
    s_.appSettings.set(AppSettings::googleServiceCheckCount, checks + 1);
    if (s_.checkGooglePlayServices) {
      s_.checkGooglePlayServices();
    } else {
      engine::logLine(kTag, "no check of the game services' runtime on this platform");
    }
  }
  // Only a player with next to no progress is asked, and only while the configuration allows it.
  if (s_.appSettings.getInt(AppSettings::maxSolvedLevelKey) <= 1 &&
      s_.appConfiguration.getBool(AppConfiguration::progressRestore)) {
    s_.engine.timers().after(
        kWelcomeDelayMs,
        [this] {
          PopupOptions o{.width = std::string("b"),
                         .height = 450,
                         .title = std::string(kWelcomeTitle),
                         .text = kWelcomeText,
                         .positiveText = std::string("نعم"),
                         .negativeText = std::string("لا")};
          // The popup can be answered after this object is gone, and the timer's scope does not
          // cover that answer.
          std::weak_ptr<int> alive = alive_;
          o.onComplete = [this, alive](const std::string& id, const engine::TapEvent&) {
            if (alive.lock() && id == Popup::kPositive) startRestore();
          };
          s_.popup.show(std::move(o));
        },
        scope_.owner());
  }
}

void ProgressRestore::listenForRefusal() {
  listening_ = true;
  s_.gameCenter.setRefuseListener([this](int64_t times) {
    // Only a count of exactly 1 brings up the popup; later refusals stay silent.
    if (times != 1) return;
    s_.popup.show(PopupOptions{.width = std::string("b"),
                               .height = 400,
                               .title = std::string(kRefusedTitle),
                               .text = kRefusedText,
                               .positiveText = std::string(kOk)});
  });
}

void ProgressRestore::startRestore() {
  if (s_.gameCenter.isConnected()) {
    // The waiting popup has to come first: when connected, signInStep can call restoreProgress
    // before it returns, and the answer to that takes the spinner down and shows the result.
    waitPopup();
    signInStep([this](CommGGGameCenter&) { restoreProgress(); });
    return;
  }
  PopupOptions o{.width = std::string("c"),
                 .height = 400,
                 .title = std::string("استعادة تقدمك في اللعبة"),
                 .text = "لاستعادة تقدمك يتوجب الدخول لل \n" + s_.gameCenter.getServiceName(),
                 .positiveText = std::string("موافق")};
  std::weak_ptr<int> alive = alive_;
  o.onComplete = [this, alive](const std::string& id, const engine::TapEvent&) {
    // Any answer but the positive one ends the restore here, before a sign-in is tried.
    if (!alive.lock() || id != Popup::kPositive) return;
    waitPopup();
    signInStep([this](CommGGGameCenter&) { restoreProgress(); });
  };
  s_.popup.show(std::move(o));
}

void ProgressRestore::waitPopup() {
  // The picture is held here and in the popup's elements, so resetting loading_ later gives up
  // only this object's share.
  loading_ = std::make_shared<engine::Image>(s_.engine.assets(), kSpinner, engine::Folder::Resource,
                                             300, 300);
  loading_->setName("restoreSpinner");
  // `spinnerTurn_` alone keeps the turn, so it goes with the restore.
  spinnerTurn_ = turnEndlessly(s_.engine.transitions(), loading_, kSpinnerTurnMs);
  PopupOptions o{.width = std::string("b"),
                 .height = 500,
                 .title = std::string(kWaitTitle),
                 .text = kWaitText,
                 .positiveText = std::string("الغاء")};
  o.elements.push_back(loading_);
  o.sound = std::nullopt;
  s_.popup.show(std::move(o));
}

// Asks for the player's score on the level leaderboard and takes it as the highest solved level if
// it beats the stored one. Each outcome, failed or not, ends in one result popup.
void ProgressRestore::restoreProgress() {
  const std::string board = s_.appConfiguration.getText(AppConfiguration::LevelLBId);
  const int64_t local = s_.appSettings.getInt(AppSettings::maxSolvedLevelKey);
  std::weak_ptr<int> alive = alive_;
  s_.gameCenter.loadLocalPlayerScore(board, [this, alive, board, local](const nlohmann::json& r) {
    if (!alive.lock()) return;
    // Done before the answer is looked at, so the turn stops on the error paths as well.
    spinnerTurn_.reset();
    loading_.reset();
    if (!r.is_object()) {
      resultPopup(kErrorTitle, kNoResultText, false);
      return;
    }
    // A null errorType counts as no error. A string is shown as it is, any other value as its JSON
    // text.
    if (auto e = r.find("errorType"); e != r.end() && !e->is_null()) {
      resultPopup(kErrorTitle, e->is_string() ? e->get<std::string>() : e->dump(), false);
      return;
    }
    // Stays 0 unless the answer names the requested board and carries a numeric score; 0 cannot
    // beat a stored level of 0 or more, so such an answer ends as "no data found".
    int64_t restored = 0;
    auto id = r.find("leaderBoardId");
    auto score = r.find("score");
    if (id != r.end() && id->is_string() && id->get<std::string>() == board && score != r.end() &&
        score->is_number())
      restored = score->get<int64_t>();
    // Progress only goes up: with 12 stored, a score of 40 is saved, while 12 or less changes
    // nothing.
    if (restored > local) {
      s_.appSettings.set(AppSettings::maxSolvedLevelKey, restored);
      engine::logLine(kTag, "progress restored to " + std::to_string(restored));
      resultPopup(kCongratsTitle,
                  "لقد تم نقلك الى مرحلة " + std::to_string(restored) + "\n إستمتع باللعبة !",
                  true);
    } else {
      resultPopup(kCongratsTitle, "لم يتم ايجاد بيانات تقدمك في " + s_.gameCenter.getServiceName(),
                  false);
    }
  });
}

// The title also selects the look: the error title gets the taller popup, unless award is set, and
// its own button text. An award only adds the sound.
void ProgressRestore::resultPopup(const std::string& title, const std::string& text, bool award) {
  PopupOptions o{.width = std::string("b"),
                 .height = award || title != kErrorTitle ? 400.0 : 500.0,
                 .title = title,
                 .text = text,
                 .positiveText = std::string(title == kErrorTitle ? "حســـناً" : kOk)};
  if (award) o.sound = std::string(Sounds::spinAward);
  s_.popup.show(std::move(o));
}

}  // namespace tarvok::game
