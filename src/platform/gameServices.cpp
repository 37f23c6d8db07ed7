/*
 * Plays a phone's game service for a local player kept in memory, with the iOS or the Android
 * behaviour chosen once by ios_. Calls are recorded at once; sign-ins and score reads are answered
 * through later(), after kAnswerMs. A sign-in answer sets signedIn_, and setHighScore() and
 * unlockAchievement() change nothing while it is false, so a caller has to wait for the accepted
 * answer before sending either.
 */
#include "platform/gameServices.h"

#include <algorithm>

#include "engine/core/EventLog.h"
#include "engine/core/Timers.h"

namespace tarvok::platform {

using nlohmann::json;

namespace {

// The codes and messages the two services give, as the wrapper reads them.
constexpr int kIosCancelledCode = 2;
constexpr const char* kIosCancelledMessage =
    "The requested operation has been canceled by the user.";
constexpr int kIosFailedCode = 3;
constexpr const char* kIosFailedMessage = "Communications with the server failed.";
constexpr int kIosNotAuthenticatedCode = 6;
constexpr int kIosNoEntryCode = 17;
constexpr int kAndroidCancelledCode = 13;
constexpr int kAndroidFailedCode = 7;
constexpr const char* kAndroidFailedMessage = "network error";
constexpr int kAndroidSignInRequiredCode = 4;

}  // namespace

// The match is exact and case-sensitive; an unknown name gives nothing, so the caller can tell it
// from a mode.
std::optional<DesktopGameServices::SignIn> DesktopGameServices::signInNamed(
    const std::string& name) {
  if (name == "accept") return SignIn::Accept;
  if (name == "cancel") return SignIn::Cancel;
  if (name == "fail") return SignIn::Fail;
  if (name == "unavailable") return SignIn::Unavailable;
  return std::nullopt;
}

const char* DesktopGameServices::nameOf(SignIn mode) {
  switch (mode) {
    case SignIn::Accept:
      return "accept";
    case SignIn::Cancel:
      return "cancel";
    case SignIn::Fail:
      return "fail";
    case SignIn::Unavailable:
      return "unavailable";
  }
  return "accept";
}

// The kind goes in first and update() would overwrite it, so an event passed here must not carry a
// kind of its own.
void DesktopGameServices::record(json event) {
  json e = {{"kind", "gameServices"}};
  e.update(event);
  events_.record(std::move(e));
}

// The callbacks given here capture this, so the timer is handed the scope's owner to tie them to
// this object's lifetime.
void DesktopGameServices::later(std::function<void()> fn) {
  timers_.after(kAnswerMs, std::move(fn), scope_.owner());
}

bool DesktopGameServices::init(const std::string& serviceName, GameServicesListener listener) {
  if (ios_ && serviceName == "gamecenter") {
    // Game Center signs the player in through its start; its screen shows when the player is
    // not signed in yet.
    record({{"operation", "init"}, {"service", serviceName}});
    // Returns true even when the sign-in will fail: on this path an Unavailable mode reaches the
    // listener as a failed answer.
    answerSignIn(!signedIn_, std::move(listener));
    return true;
  }
  // Off the Game Center path the listener is dropped uncalled; on Android the player signs in
  // through login().
  const bool available = ios_ || mode_ != SignIn::Unavailable;
  record({{"operation", "init"}, {"service", serviceName}, {"available", available}});
  return available;
}

void DesktopGameServices::login(bool userInitiated, GameServicesListener listener) {
  record({{"operation", "login"}, {"userInitiated", userInitiated}});
  answerSignIn(userInitiated && !signedIn_, std::move(listener));
}

// The caller settles whether a screen is due when it asks; the mode is read when the answer runs.
// With Cancel on Android and a screen due, the listener gets ShowSignIn, then Login with code 13,
// an empty message and cancelled set. On iOS it gets ShowSignIn, then Init with code 2, a message
// and cancelled false.
void DesktopGameServices::answerSignIn(bool screenShown, GameServicesListener listener) {
  later([this, screenShown, listener = std::move(listener)] {
    // The player's answer is the one the driver asked for by the time the service asks.
    SignIn mode = mode_;
    if (mode == SignIn::Unavailable) mode = SignIn::Fail;
    const bool shows = screenShown && mode != SignIn::Fail;
    if (shows) {
      record({{"operation", "signInScreen"}});
      if (listener) listener(GameServicesEvent{.type = GameServicesEvent::Type::ShowSignIn});
    }
    GameServicesEvent result;
    result.type = ios_ ? GameServicesEvent::Type::Init : GameServicesEvent::Type::Login;
    switch (mode) {
      case SignIn::Accept:
        signedIn_ = true;
        result.data = true;
        break;
      case SignIn::Cancel:
        // A cancelled or failed answer also signs out a player who was connected before.
        signedIn_ = false;
        result.isError = true;
        result.errorCode = ios_ ? kIosCancelledCode : kAndroidCancelledCode;
        result.errorMessage = ios_ ? kIosCancelledMessage : "";
        result.cancelled = !ios_;
        break;
      case SignIn::Fail:
      case SignIn::Unavailable:
        signedIn_ = false;
        result.isError = true;
        result.errorCode = ios_ ? kIosFailedCode : kAndroidFailedCode;
        result.errorMessage = ios_ ? kIosFailedMessage : kAndroidFailedMessage;
        break;
    }
    const char* outcome = mode == SignIn::Accept   ? "accepted"
                          : mode == SignIn::Cancel ? "cancelled"
                                                   : "failed";
    // signedIn_ is already updated here, so a listener that asks isConnected() sees the state its
    // answer describes.
    record({{"operation", "signInAnswer"}, {"result", outcome}});
    if (listener) listener(result);
  });
}

void DesktopGameServices::setHighScore(const std::string& leaderboard, int64_t value) {
  record({{"operation", "setHighScore"},
          {"leaderboard", leaderboard},
          {"score", value},
          {"signedIn", signedIn_}});
  if (!signedIn_) return;
  // A board keeps the player's best.
  auto it = scores_.find(leaderboard);
  // Scores of 500 and then 300 leave 500. The separate test for a missing board lets in a first
  // score of 0 or below.
  if (it == scores_.end() || it->second < value) scores_[leaderboard] = value;
}

void DesktopGameServices::unlockAchievement(const std::string& id, std::optional<double> progress,
                                            bool showBanner) {
  record({{"operation", "unlockAchievement"},
          {"achievement", id},
          {"progress", progress ? json(*progress) : json()},
          {"banner", showBanner},
          {"signedIn", signedIn_}});
  if (!signedIn_) return;
  Achievement& a = achievements_[id];
  if (!progress) {
    a.completed = true;
    if (ios_) a.progress = 100;
  } else if (ios_) {
    // Game Center keeps the highest percentage reported.
    a.progress = std::max(a.progress, *progress);
    // Reports of 40, 25 and 100 leave 40, 40 and 100, and only the last completes the achievement.
    if (a.progress >= 100) a.completed = true;
  } else {
    // Steps add up: reports of 3 and 2 leave 5.
    a.progress += *progress;
  }
}

void DesktopGameServices::showAchievements() {
  record({{"operation", "showAchievements"}});
}

void DesktopGameServices::showLeaderboards(const std::optional<std::string>& leaderboard,
                                           const std::string& timeScope, bool social) {
  record({{"operation", "showLeaderboards"},
          {"leaderboard", leaderboard ? json(*leaderboard) : json()},
          {"timeScope", timeScope},
          {"social", social}});
}

std::optional<int64_t> DesktopGameServices::score(const std::string& leaderboard) const {
  auto it = scores_.find(leaderboard);
  if (it == scores_.end()) return std::nullopt;
  return it->second;
}

void DesktopGameServices::loadScores(const std::string& leaderboard,
                                     std::function<void(const ScoresAnswer&)> done) {
  record({{"operation", "loadScores"}, {"leaderboard", leaderboard}});
  // Sign-in and score are read when the answer runs, so a score stored within the 300 ms counts.
  // The board's name is copied because the caller's string may be gone by then.
  later([this, leaderboard, done = std::move(done)] {
    ScoresAnswer a;
    if (!signedIn_) {
      a.isError = true;
      a.errorCode = kIosNotAuthenticatedCode;
    } else if (auto s = score(leaderboard)) {
      // The local player is alone on the desktop's boards.
      a.localPlayer = ScoresAnswer::Entry{*s, 1};
    } else {
      a.isError = true;
      a.errorCode = kIosNoEntryCode;
    }
    if (done) done(a);
  });
}

void DesktopGameServices::loadLocalPlayerScore(const std::string& leaderboard,
                                               std::function<void(const json&)> done) {
  record({{"operation", "loadLocalPlayerScore"}, {"leaderboard", leaderboard}});
  // Unlike in loadScores(), a board without an entry is no error here: the answer carries
  // leaderBoardId alone, with no score or rank.
  later([this, leaderboard, done = std::move(done)] {
    json r = {{"leaderBoardId", leaderboard}};
    if (!signedIn_) {
      r["isError"] = true;
      r["errorCode"] = kAndroidSignInRequiredCode;
    } else if (auto s = score(leaderboard)) {
      r["score"] = *s;
      r["rank"] = 1;
    }
    if (done) done(r);
  });
}

json DesktopGameServices::achievements() const {
  json out = json::object();
  for (const auto& [id, a] : achievements_) {
    out[id] = {{"progress", a.progress}, {"completed", a.completed}};
  }
  return out;
}

}  // namespace tarvok::platform
