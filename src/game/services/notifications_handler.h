#pragma once
// The game's notifications in both directions. Outgoing: the local reminders, scheduled at a
// delay from now and cancelled all at once. Incoming: the push service, started once at
// start-up outside the simulator, whose messages are shown to the player, and the one custom
// payload the game understands, the announcement of a new release, which offers an update.
//
// Payloads come from outside the game: everything in them is checked before use, texts are
// bounded, and nothing in a payload can choose an address to open (the update always leads
// to the configured store page).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/core/Scope.h"
#include "platform/localNotifications.h"
#include "platform/pushNotifications.h"

namespace tarvok::game {

class AppSettings;
class AppConfiguration;
class CommDevice;

// A question to the player with one or two answers.
struct SystemAlert {
  std::string title;
  std::string text;
  std::string confirm;                // always shown
  std::optional<std::string> cancel;  // shown when given
  // After the player answered: true for confirm. May be empty.
  std::function<void(bool confirmed)> onChoice;
};

struct NotificationsHooks {
  std::function<void(SystemAlert)> showAlert;
  // Opens an address in the system; false when it could not.
  std::function<bool(const std::string&)> openAddress;
};

class NotificationsHandler {
 public:
  static constexpr const char* kTag = "notifications";
  static constexpr const char* kNewRelease = "new release";
  static constexpr const char* kMessageTitle = "طرفوك!";
  static constexpr const char* kMessageOk = "حسناً";
  static constexpr const char* kUpdateTitle = "يتوفر تحديث للتطبيق";
  static constexpr const char* kUpdateBody = "يحوي تحسينات وإضافات. هل تريد التحديث الان ؟";
  static constexpr const char* kUpdateLater = "لاحقا";
  static constexpr const char* kUpdateYes = "نعم";
  // The Android build's version code: a release announcement compares against it. Raise it
  // with every store release.
  static constexpr int64_t kAndroidVersionCode = 1;
  // The game's identifiers at the push service (public, shipped in every build).
  static constexpr const char* kPushAppId = "tarvok-push-app";
  static constexpr const char* kPushSenderId = "tarvok-push-sender";
  // Longest pushed text or announcement body shown, in bytes.
  static constexpr size_t kMaxShownBytes = 1000;

  NotificationsHandler(platform::LocalNotifications& local, platform::PushNotifications& push,
                       AppSettings& settings, const AppConfiguration& config,
                       const CommDevice& device, NotificationsHooks hooks);
  NotificationsHandler(const NotificationsHandler&) = delete;
  NotificationsHandler& operator=(const NotificationsHandler&) = delete;

  // Marks that the player was asked (notiAsked); outside the simulator starts the push
  // service, registers the device and lets the service's in-app messages show.
  void setupNotifications();
  // True when the payload was one the game understands (a release announcement, even one
  // without a readable release). Anything else is left to the caller, with a console line
  // when it is not a payload at all.
  bool handleMsg(const nlohmann::json& payload);
  // A pushed message: its payload first; otherwise its text, shown as an alert.
  void onPushMessage(const platform::PushMessage& message);
  // The notification the program was launched from: {"kind": "remote" or "local",
  // "custom": payload}; the payload of either kind goes to handleMsg. True when handled.
  bool handleLaunch(const nlohmann::json& notification);
  // The launch notification a file holds (the desktop's stand-in for the platform's launch
  // arguments); null, with a console line, when the file cannot be read or is not JSON.
  static nlohmann::json launchNotificationFromFile(const std::filesystem::path& path);

  void scheduleNotification(double secondsFromNow, const platform::LocalNotification& n) {
    local_.schedule(secondsFromNow, n);
  }
  // Cancels every scheduled local notification.
  void cancelNotification() { local_.cancelAll(); }
  // Tags the player at the push service; nothing while it is not started.
  void setTag(const std::string& key, const std::string& value);

  // This build's release as announcements count them: the version code on Android, the
  // version text as a number on iOS, 0 in the simulator. Nothing when it cannot be read.
  std::optional<double> myRelease() const;
  bool pushStarted() const { return pushStarted_; }

 private:
  void releaseCheck(const nlohmann::json& payload);

  platform::LocalNotifications& local_;
  platform::PushNotifications& push_;
  AppSettings& settings_;
  const AppConfiguration& config_;
  const CommDevice& device_;
  NotificationsHooks hooks_;
  bool pushStarted_ = false;
  // The push service's answers end with the handler.
  engine::Scope scope_;
};

}  // namespace tarvok::game
