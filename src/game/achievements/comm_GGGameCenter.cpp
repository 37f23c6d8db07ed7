#include "game/achievements/comm_GGGameCenter.h"

#include <memory>

#include "engine/core/Log.h"
#include "game/persistence/comm_eventRecorder.h"

namespace tarvok::game {

using nlohmann::json;
using platform::GameServicesEvent;

namespace {

// Game Center's codes when reading a board: the player is not signed in; the player has no
// entry on the board yet.
constexpr int kNotAuthenticated = 6;
constexpr int kNoEntry = 17;

}  // namespace

CommGGGameCenter::CommGGGameCenter(platform::GameServices& services, CommEventRecorder& recorder,
                                   bool ios, bool simulator)
    : services_(services), recorder_(recorder), ios_(ios) {
  if (simulator) services_.init("tarvok", {});
}

std::string CommGGGameCenter::getServiceName() const {
  return ios_ ? "Game Center" : "Google Play";
}

void CommGGGameCenter::login(bool userInitiated, Completion completion) {
  // Each attempt handles its own first result; a service that answers twice is heard once.
  auto handled = std::make_shared<bool>(false);
  engine::Owner alive = scope_.owner();
  platform::GameServicesListener listener =
      [this, alive, handled, completion = std::move(completion)](const GameServicesEvent& e) {
        if (alive.expired() || *handled) return;
        if (e.type == GameServicesEvent::Type::ShowSignIn) {
          loginWasShown_ = true;
          return;
        }
        *handled = true;
        onResult(e, completion);
        loginWasShown_ = false;
      };
  if (ios_) {
    // Game Center signs in through its start.
    services_.init("gamecenter", std::move(listener));
    return;
  }
  if (!services_.init("google", {})) {
    engine::logLine(kTag, "fail to init, no GS installed?");
    noGsInDevice_ = true;
    return;
  }
  services_.login(userInitiated, std::move(listener));
}

bool CommGGGameCenter::wasCancelled(const GameServicesEvent& e) const {
  if (!ios_) return e.cancelled;
  // Game Center says "canceled" for more than the player's own cancel; only a cancel of the
  // screen it showed in this attempt is the player's refusal.
  const std::string& m = e.errorMessage;
  return loginWasShown_ && !e.data && m.find("user") != std::string::npos &&
         m.find("canceled") != std::string::npos;
}

void CommGGGameCenter::onResult(const GameServicesEvent& e, const Completion& completion) {
  if (e.isError || e.errorCode != 0) {
    engine::logLine(kTag, "fail to login");
    if (wasCancelled(e)) {
      recorder_.record(kRefusedEvent);
      if (refuseListener_) refuseListener_(recorder_.timesOccured(kRefusedEvent));
    }
    return;
  }
  isConnected_ = true;
  if (loginListener_) loginListener_();
  if (completion) completion(*this);
}

bool CommGGGameCenter::isConnected() const {
  return ios_ ? isConnected_ : services_.isConnected();
}

void CommGGGameCenter::setHighScore(const std::string& leaderboard, int64_t value) {
  services_.setHighScore(leaderboard, value);
}

void CommGGGameCenter::unlockAchievement(const std::string& id, std::optional<double> progress,
                                         bool showBanner) {
  services_.unlockAchievement(id, progress, showBanner);
}

void CommGGGameCenter::showAchievements() {
  services_.showAchievements();
}

void CommGGGameCenter::showLeaderboards(const std::optional<std::string>& leaderboard,
                                        const std::string& timeScope, bool social) {
  services_.showLeaderboards(leaderboard, timeScope, social);
}

void CommGGGameCenter::loadLocalPlayerScore(const std::string& leaderboard,
                                            ScoreCallback callback) {
  engine::Owner alive = scope_.owner();
  if (!ios_) {
    services_.loadLocalPlayerScore(leaderboard, [this, alive, callback](const json& record) {
      if (alive.expired()) return;
      localPlayerScore_ = record;
      if (callback) callback(record);
    });
    return;
  }
  services_.loadScores(leaderboard, [this, alive, leaderboard,
                                     callback](const platform::ScoresAnswer& a) {
    if (alive.expired() || !callback) return;
    if (a.localPlayer) {
      callback(json{{"leaderBoardId", leaderboard},
                    {"score", a.localPlayer->value},
                    {"rank", a.localPlayer->rank}});
    } else if (a.errorCode == kNotAuthenticated) {
      callback(json{{"errorType", "فشل في تسجيل الدخول لل" + getServiceName() + "\nحاول لاحقاً"}});
    } else if (a.errorCode == kNoEntry) {
      // No entry yet is a score of nothing, not a failure.
      callback(json{{"leaderBoardId", leaderboard}, {"score", 0}});
    }
  });
}

}  // namespace tarvok::game
