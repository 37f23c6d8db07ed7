#pragma once
// The phone's game service (Game Center on iOS, Google Play games services on Android): the
// player's sign-in, leaderboard scores, achievements and the service's own screens. Answers
// come later, as events on the loop, never inside the call that asked.
//
// The desktop stand-in plays a local player whose answers the driver steers (accept, cancel
// or fail the next sign-ins), keeps the scores and achievements it was sent, and records every
// call in the event log as {"kind":"gameServices","operation":…}.
#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/core/Scope.h"

namespace tarvok::engine {
class EventLog;
class Timers;
}  // namespace tarvok::engine

namespace tarvok::platform {

// One answer of the service to a sign-in.
struct GameServicesEvent {
  enum class Type { Init, Login, ShowSignIn };
  Type type = Type::Login;
  bool isError = false;
  int errorCode = 0;
  std::string errorMessage;
  bool data = false;       // iOS: the player is signed in
  bool cancelled = false;  // Android: the player closed the sign-in screen
};
using GameServicesListener = std::function<void(const GameServicesEvent&)>;

// The answer to a leaderboard read of the player's own entry.
struct ScoresAnswer {
  bool isError = false;
  int errorCode = 0;
  struct Entry {
    int64_t value = 0;
    int64_t rank = 0;
  };
  std::optional<Entry> localPlayer;
};

class GameServices {
 public:
  virtual ~GameServices() = default;
  // Starts the service under a name ("gamecenter", "google", or the game's short name in the
  // simulator). False when the service cannot start on this device. On iOS the start is the
  // sign-in: the listener gets its answers.
  virtual bool init(const std::string& serviceName, GameServicesListener listener) = 0;
  // Android: asks for the sign-in; without userInitiated the service shows no screen.
  virtual void login(bool userInitiated, GameServicesListener listener) = 0;
  virtual bool isConnected() const = 0;
  virtual void setHighScore(const std::string& leaderboard, int64_t value) = 0;
  // Without a value the achievement is completed; with one it progresses (a percentage on
  // iOS, steps to add on Android).
  virtual void unlockAchievement(const std::string& id, std::optional<double> progress,
                                 bool showBanner) = 0;
  virtual void showAchievements() = 0;
  virtual void showLeaderboards(const std::optional<std::string>& leaderboard,
                                const std::string& timeScope, bool social) = 0;
  // iOS: the board's entries, all players, all time, from rank 1 to 1, with the player's own.
  virtual void loadScores(const std::string& leaderboard,
                          std::function<void(const ScoresAnswer&)> done) = 0;
  // Android: the player's own record on the board, as the service gives it.
  virtual void loadLocalPlayerScore(const std::string& leaderboard,
                                    std::function<void(const nlohmann::json&)> done) = 0;
};

class DesktopGameServices final : public GameServices {
 public:
  // How the local player answers the sign-ins from now on.
  enum class SignIn { Accept, Cancel, Fail, Unavailable };
  static constexpr int64_t kAnswerMs = 300;

  DesktopGameServices(engine::Timers& timers, engine::EventLog& events, bool ios)
      : timers_(timers), events_(events), ios_(ios) {}

  bool init(const std::string& serviceName, GameServicesListener listener) override;
  void login(bool userInitiated, GameServicesListener listener) override;
  bool isConnected() const override { return signedIn_; }
  void setHighScore(const std::string& leaderboard, int64_t value) override;
  void unlockAchievement(const std::string& id, std::optional<double> progress,
                         bool showBanner) override;
  void showAchievements() override;
  void showLeaderboards(const std::optional<std::string>& leaderboard, const std::string& timeScope,
                        bool social) override;
  void loadScores(const std::string& leaderboard,
                  std::function<void(const ScoresAnswer&)> done) override;
  void loadLocalPlayerScore(const std::string& leaderboard,
                            std::function<void(const nlohmann::json&)> done) override;

  // What the driver steers.
  void setSignIn(SignIn mode) { mode_ = mode; }
  SignIn signIn() const { return mode_; }
  static std::optional<SignIn> signInNamed(const std::string& name);
  static const char* nameOf(SignIn mode);
  // The player's score on a board as the service keeps it (set from another device, say).
  void setScore(const std::string& leaderboard, int64_t value) { scores_[leaderboard] = value; }
  std::optional<int64_t> score(const std::string& leaderboard) const;
  // Every achievement the service holds for the player: id -> {progress, completed}.
  nlohmann::json achievements() const;

 private:
  struct Achievement {
    double progress = 0;  // a percentage on iOS, steps on Android
    bool completed = false;
  };
  void record(nlohmann::json event);
  // The answer to one sign-in, later on the loop.
  void answerSignIn(bool screenShown, GameServicesListener listener);
  void later(std::function<void()> fn);

  engine::Timers& timers_;
  engine::EventLog& events_;
  bool ios_;
  SignIn mode_ = SignIn::Accept;
  bool signedIn_ = false;
  std::map<std::string, int64_t> scores_;
  std::map<std::string, Achievement> achievements_;
  engine::Scope scope_;
};

}  // namespace tarvok::platform
