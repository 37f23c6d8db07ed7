#pragma once
// The one place that talks to the platform's game service: signs the player in (silently or
// on request), remembers a refused sign-in ("gcWasRefused" in the event recorder), submits
// scores and achievement reports, opens the service's screens and reads the player's own
// entry on a leaderboard.
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/core/Scope.h"
#include "platform/gameServices.h"

namespace tarvok::game {

class CommEventRecorder;

class CommGGGameCenter {
 public:
  static constexpr const char* kRefusedEvent = "gcWasRefused";
  static constexpr const char* kTag = "GGGameCenter";

  using LoginListener = std::function<void()>;
  using RefuseListener = std::function<void(int64_t times)>;
  using Completion = std::function<void(CommGGGameCenter&)>;
  // The player's entry: "rank", "leaderBoardId", "score" or "errorType".
  using ScoreCallback = std::function<void(const nlohmann::json&)>;

  // On iOS the service is Game Center, otherwise Google Play; the simulator first starts the
  // plug-in under the game's short name.
  CommGGGameCenter(platform::GameServices& services, CommEventRecorder& recorder, bool ios,
                   bool simulator);
  CommGGGameCenter(const CommGGGameCenter&) = delete;
  CommGGGameCenter& operator=(const CommGGGameCenter&) = delete;

  // "Game Center" on iOS, "Google Play" otherwise.
  std::string getServiceName() const;
  void setLoginListener(LoginListener listener) { loginListener_ = std::move(listener); }
  void setRefuseListener(RefuseListener listener) { refuseListener_ = std::move(listener); }
  void refreshOnResume(bool flag) { refreshOnResume_ = flag; }
  bool refreshesOnResume() const { return refreshOnResume_; }
  // Starts a sign-in; only the first result of the attempt counts. The completion gets the
  // wrapper after a success.
  void login(bool userInitiated, Completion completion = {});
  bool isConnected() const;
  void setHighScore(const std::string& leaderboard, int64_t value);
  void unlockAchievement(const std::string& id, std::optional<double> progress = std::nullopt,
                         bool showBanner = true);
  void showAchievements();
  void showLeaderboards(const std::optional<std::string>& leaderboard = std::nullopt,
                        const std::string& timeScope = "AllTime", bool social = false);
  void loadLocalPlayerScore(const std::string& leaderboard, ScoreCallback callback);

  bool loginWasShown() const { return loginWasShown_; }
  bool noGsInDevice() const { return noGsInDevice_; }
  const nlohmann::json& localPlayerScore() const { return localPlayerScore_; }

 private:
  void onResult(const platform::GameServicesEvent& e, const Completion& completion);
  bool wasCancelled(const platform::GameServicesEvent& e) const;

  platform::GameServices& services_;
  CommEventRecorder& recorder_;
  bool ios_;
  bool isConnected_ = false;
  LoginListener loginListener_;
  RefuseListener refuseListener_;
  bool refreshOnResume_ = false;
  bool loginWasShown_ = false;
  bool noGsInDevice_ = false;
  nlohmann::json localPlayerScore_;
  // Answers that arrive after the wrapper is gone fall on nothing.
  engine::Scope scope_;
};

}  // namespace tarvok::game
