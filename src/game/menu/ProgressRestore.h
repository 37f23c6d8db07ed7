#pragma once
// The home screen's link to the game services: the achievements and leaderboards buttons (each
// signs the player in first), the notice after the first refused sign-in, and the progress
// restore, which takes the player's best score on the levels leaderboard (the levels solved)
// when it is above the local progress. The welcome-back check offers the restore to a player
// at the very start of the game.
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/Scope.h"
#include "game/ui/endlessTurn.h"

namespace tarvok::engine {
class Engine;
class Image;
}  // namespace tarvok::engine

namespace tarvok::game {

class AppConfiguration;
class AppSettings;
class CommAnalytics;
class CommDevice;
class CommGGGameCenter;
class NetworkClock;
class Popup;

struct RestoreServices {
  engine::Engine& engine;
  const CommDevice& commDevice;
  const AppConfiguration& appConfiguration;
  AppSettings& appSettings;
  const NetworkClock& networkClock;
  CommAnalytics& analytics;
  CommGGGameCenter& gameCenter;
  Popup& popup;
  // The platform's check of the game services' runtime. Empty: none.
  std::function<void()> checkGooglePlayServices;
};

class ProgressRestore {
 public:
  static constexpr int64_t kIosPendingMs = 2000;
  static constexpr int64_t kWelcomeDelayMs = 1700;
  static constexpr int64_t kSpinnerTurnMs = 1400;
  static constexpr const char* kSpinner = "res/ui/geometry752.png";
  static constexpr const char* kNoNetTitle = "تعذّر الإتصال";
  static constexpr const char* kNoNetText = "تحقق من اتصالك بالانترنت ثم حاول مرة أخرى!";
  static constexpr const char* kWelcomeTitle = "أهلاً بك ! من جديد؟";
  static constexpr const char* kWelcomeText =
      "اذا قمت بلعب طرفوك من قبل يمكنك الان استرجاع تقدمك باللعبة. \n هل تريد أن تستعيد تقدمك؟";
  static constexpr const char* kWaitTitle = "يرجى الانتظار";
  static constexpr const char* kWaitText = "يتم استرجاع تقدمك في اللعبة";
  static constexpr const char* kErrorTitle = "حدث خطأ !";
  static constexpr const char* kNoResultText = "لم تصل نتيجة من خدمة الألعاب";
  static constexpr const char* kCongratsTitle = "مبروك!";
  static constexpr const char* kRefusedTitle = "تسجيل الدخول غير الزامي!";
  static constexpr const char* kRefusedText =
      "ولكن يمنحك ميزات اضافية,\nيمكنك التسجيل عبر الصفحة الرئيسية";

  explicit ProgressRestore(RestoreServices services);
  ~ProgressRestore();
  ProgressRestore(const ProgressRestore&) = delete;
  ProgressRestore& operator=(const ProgressRestore&) = delete;

  // Runs the action once the player is signed in, as far as that can be arranged.
  void signInStep(std::function<void(CommGGGameCenter&)> action);
  void onAchievements();
  void onLeaderboards();
  // The menu came on screen: the services check, the welcome-back prompt.
  void showUpdateDialog();
  // The menu came on screen signed out: the first refusal is answered by a notice. The
  // listener goes with this object.
  void listenForRefusal();
  // The settings panel's last row and the welcome-back prompt's yes.
  void startRestore();
  void restoreProgress();

  bool signInPending() const { return pending_; }
  // The restore wait's spinner while it turns.
  engine::Image* loading() const { return loading_.get(); }

 private:
  void waitPopup();
  void resultPopup(const std::string& title, const std::string& text, bool award);

  RestoreServices s_;
  bool pending_ = false;
  bool listening_ = false;
  std::shared_ptr<engine::Image> loading_;
  EndlessTurn spinnerTurn_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // answers after this is gone drop
  engine::Scope scope_;
};

}  // namespace tarvok::game
