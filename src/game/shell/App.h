#pragma once
// The game's composition root: owns one instance of every game module, builds them in the
// start-up order, and answers the application's lifecycle.
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Events.h"
#include "engine/core/Scope.h"
#include "game/config/ConfigSource.h"
#include "game/level/catalogue/Catalogue.h"
#include "game/level/scene/LevelHooks.h"
#include "game/shell/GameRandom.h"
#include "game/shell/sceneNavigation.h"

namespace tarvok::engine {
class Engine;
class Driver;
struct DriverReply;
}  // namespace tarvok::engine

namespace tarvok::platform {
class DesktopSystemshare;
class DesktopLocalNotifications;
class DesktopGameServices;
class DesktopPushNotifications;
class DesktopAnalytics;
class DesktopCrashReporting;
}  // namespace tarvok::platform

namespace tarvok::game {

class CommDevice;
class IoUtils;
class AppSettings;
class AppConfiguration;
class CommEventRecorder;
class CoinsManager;
class NetworkClock;
class UpTime;
class PinGenerator;
class NotificationsHandler;
class CrashReport;
class CommAnalytics;
class LevelMapper;
class BackKey;
class BackExitAdRule;
class DailyChecks;
class Reminders;
class VideoReward;
class Sounds;
class ImageUtil;
class Utils;
class UtilsWidget;
class Popup;
class Toast;
class RecordedStoreReview;
class InstalledShareTargets;
class CommGGGameCenter;
class Aches;
class LevelsAchieve;
class GcSignIn;

struct AppOptions {
  std::optional<uint64_t> seed;           // empty: the start time in seconds
  std::string configFile;                 // configuration values standing in for the remote ones
  std::vector<std::string> installed;     // social apps on the device
  std::optional<std::string> timeSource;  // "off", an address, or the build's constant
  // The catalogue; empty: "puzzles.json" in the resources.
  std::string catalogueFile;
  // The notification the program was launched from (a JSON file); empty: a plain launch.
  std::string launchNotificationFile;
  // Test hook: the process ends (SIGKILL) at this step of an update over several stores.
  std::string crashAt;
};

class App {
 public:
  App(engine::Engine& engine, AppOptions options);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // Runs the start-up sequence and opens the first scene.
  void start();

  // Adds the game's fields to the driver's "state" answer.
  void describeState(nlohmann::json& state) const;
  // Adds the game's driver commands: "platform", which steers the platform stand-ins.
  void addDriverCommands(engine::Driver& driver);

  // The store files the driver reports, decoded (null when absent or unreadable).
  static constexpr const char* kStoreFiles[] = {"settings1", "EventRecorder", "coins", "aches",
                                                "level_mapper"};

  // The modules, for scenes and tests; valid after start().
  CommDevice& commDevice() { return *comm_device_; }
  AppSettings& appSettings() { return *app_settings_; }
  AppConfiguration& appConfiguration() { return *app_configuration_; }
  CommEventRecorder& commEventRecorder() { return *comm_eventRecorder_; }
  CoinsManager& coinsManager() { return *coinsManager_; }
  NetworkClock& networkClock() { return *networkClock_; }
  UpTime& upTime() { return *upTime_; }
  PinGenerator& pinGenerator() { return *pinGenerator_; }
  LevelMapper& levelMapper() { return *levelMapper_; }
  SceneNavigation& sceneNavigation() { return sceneNavigation_; }
  GameRandom& random() { return random_; }
  VideoReward& videoReward() { return *videoReward_; }
  Sounds& sounds() { return *sounds_; }
  ImageUtil& imageUtil() { return *imageUtil_; }
  Utils& utils() { return *utils_; }
  UtilsWidget& utilsWidget() { return *utils_widget_; }
  Popup& popup() { return *popup_; }
  Toast& toast() { return *toast_; }
  // Told once per run when the data folder cannot be written; the game goes on.
  static constexpr const char* kSaveFailedText = "تعذّر حفظ تقدمك على هذا الجهاز";
  RecordedStoreReview& storeReview() { return *storeReview_; }
  CommGGGameCenter& gameCenter() { return *gameCenter_; }
  Aches& aches() { return *aches_; }
  LevelsAchieve& levelsAchieve() { return *levelsAchieve_; }
  CrashReport& crashReport() { return *crash_report_; }
  CommAnalytics& analytics() { return *comm_analytics_; }
  NotificationsHandler& notifications() { return *notifications_handler_; }
  // What the level scene hands to other modules; each sets its own hooks.
  LevelHooks& levelHooks() { return levelHooks_; }

 private:
  void buildModules();
  // The level scene's hooks into analytics, the crash log, achievements, game services and push.
  void connectLevelHooks();
  void drawBackground();
  void onAppEvent(int kind);
  void applicationStart();
  void applicationResume();
  void applicationSuspend();
  void attachReminders();
  bool onKey(const std::string& name, bool down);
  std::optional<std::string> timeSource() const;
  engine::DriverReply gameServicesCommand(const nlohmann::json& command);

  engine::Engine& engine_;
  AppOptions options_;
  GameRandom random_;
  engine::Scope scope_;

  std::unique_ptr<CommDevice> comm_device_;
  std::unique_ptr<IoUtils> ioUtils_;
  std::unique_ptr<AppSettings> app_settings_;
  JsonConfigSource configFileSource_;
  std::unique_ptr<AppConfiguration> app_configuration_;
  std::unique_ptr<platform::DesktopCrashReporting> crashReporting_;
  std::unique_ptr<CrashReport> crash_report_;
  std::unique_ptr<CommEventRecorder> comm_eventRecorder_;
  std::unique_ptr<platform::DesktopAnalytics> analyticsService_;
  std::unique_ptr<CommAnalytics> comm_analytics_;
  std::unique_ptr<CoinsManager> coinsManager_;
  std::unique_ptr<platform::DesktopSystemshare> systemshare_;
  std::unique_ptr<NetworkClock> networkClock_;
  std::unique_ptr<UpTime> upTime_;
  std::unique_ptr<platform::DesktopLocalNotifications> localNotifications_;
  std::unique_ptr<platform::DesktopPushNotifications> push_;
  std::unique_ptr<NotificationsHandler> notifications_handler_;
  std::unique_ptr<PinGenerator> pinGenerator_;
  Catalogue catalogue_;
  std::unique_ptr<LevelMapper> levelMapper_;
  SceneNavigation sceneNavigation_;
  std::unique_ptr<BackExitAdRule> backExitAdRule_;
  std::unique_ptr<BackKey> backKey_;
  std::unique_ptr<DailyChecks> dailyChecks_;
  std::unique_ptr<Reminders> reminders_;
  std::unique_ptr<VideoReward> videoReward_;
  std::unique_ptr<Sounds> sounds_;
  std::unique_ptr<ImageUtil> imageUtil_;
  std::unique_ptr<Utils> utils_;
  std::unique_ptr<UtilsWidget> utils_widget_;
  std::unique_ptr<Popup> popup_;
  std::unique_ptr<Toast> toast_;
  std::unique_ptr<RecordedStoreReview> storeReview_;
  std::unique_ptr<InstalledShareTargets> shareTargets_;
  std::unique_ptr<platform::DesktopGameServices> gameServices_;
  std::unique_ptr<CommGGGameCenter> gameCenter_;
  std::unique_ptr<Aches> aches_;
  std::unique_ptr<LevelsAchieve> levelsAchieve_;
  std::unique_ptr<GcSignIn> gcSignIn_;
  LevelHooks levelHooks_;

  engine::Subscription appEvents_;
  engine::Subscription pinGenOnSync_;
  engine::Subscription dailyOnSync_;
  engine::Subscription remindersOnCoins_;
  uint64_t keyHandler_ = 0;
  // A store could not be written; the player is told once per run.
  bool saveFailed_ = false;
  bool saveFailShown_ = false;
  void reportSaveFailure();
  void crashAt(const std::string& step);
};

}  // namespace tarvok::game
