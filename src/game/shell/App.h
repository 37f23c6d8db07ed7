#pragma once
// The game's composition root: owns one instance of every game module, builds them in the
// start-up order, and answers the application's lifecycle. It holds no driver and builds no
// platform service: the app hands it the platform's services and reads its state.
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Events.h"
#include "engine/core/Scope.h"
#include "game/common/GameRandom.h"
#include "game/common/sceneNavigation.h"
#include "game/config/ConfigSource.h"
#include "game/level/catalogue/Catalogue.h"
#include "game/level/scene/LevelHooks.h"
#include "game/level/scene/LevelServices.h"
#include "game/menu/SceneMainMenu.h"
#include "game/rewards/scene_wheel.h"
#include "game/shell/PlatformServices.h"

namespace tarvok::engine {
class Engine;
}  // namespace tarvok::engine

namespace tarvok::game {

class CommDevice;
class IoUtils;
class AppSettings;
class AppConfiguration;
class CommEventRecorder;
class FirebaseConfig;
class ParseConfig;
class Farse;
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
class CommFollow;
class Browser;
class AdBanner;
class LogoPromotion;
class AppRater;
class HintUtils;
class GetHints;
struct GetHintsServices;
class Toast;
class InstalledShareTargets;
class CommGGGameCenter;
class Aches;
class LevelsAchieve;
class GcSignIn;
class LevelScores;
class Coupons;
class AvatarSays;
class AvatarShow;
class GameShare;
class ShareCards;
class Iap;
class AddCoins;
class Ads;
class ParseModWrapper;
class CommParse;
struct TrackingAsk;
struct ConsentNotice;
struct ShareDialogServices;

struct AppOptions {
  std::optional<uint64_t> seed;           // empty: the start time in seconds
  std::string configFile;                 // configuration values standing in for the remote ones
  std::optional<std::string> timeSource;  // "off", an address, or the build's constant
  // The catalogue; empty: "puzzles.json" in the resources.
  std::string catalogueFile;
  // The notification the program was launched from (a JSON file); empty: a plain launch.
  std::string launchNotificationFile;
  // Test hook: the process ends (SIGKILL) at this step of an update over several stores.
  std::string crashAt;
  // Test hook: false, the level scene plays without the avatar's guidance.
  bool guidance = true;
};

class App {
 public:
  App(engine::Engine& engine, PlatformServices platform, AppOptions options);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // Runs the start-up sequence and opens the first scene.
  void start();

  // The modules, for scenes and tests; valid after start().
  CommDevice& commDevice() { return *comm_device_; }
  IoUtils& ioUtils() { return *ioUtils_; }
  const Catalogue& catalogue() const { return catalogue_; }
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
  // The avatar, one for the run, and the downloaded lines it may use.
  AvatarShow& avatarShow() { return *avatarShow_; }
  AvatarSays& avatarSays() { return *avatarSays_; }
  // Test hook: the process ends (SIGKILL, no clean-up) at `step` of the next update written
  // to more than one store: "journal" once its journal is written, or a store's name once
  // that store is written.
  void crashAt(const std::string& step);
  // Told once per run when the data folder cannot be written; the game goes on.
  static constexpr const char* kSaveFailedText = "تعذّر حفظ تقدمك على هذا الجهاز";
  CommGGGameCenter& gameCenter() { return *gameCenter_; }
  Aches& aches() { return *aches_; }
  LevelsAchieve& levelsAchieve() { return *levelsAchieve_; }
  CrashReport& crashReport() { return *crash_report_; }
  CommAnalytics& analytics() { return *comm_analytics_; }
  NotificationsHandler& notifications() { return *notifications_handler_; }
  LevelScores& levelScores() { return *levelScores_; }
  // The level scene's hooks into the modules still to come; each sets its own.
  LevelHooks& levelHooks() { return levelHooks_; }
  // The ads the level scene calls; a test may put a fake in a slot before the scene opens.
  LevelAds& levelAds() { return levelAds_; }
  // What every level scene is built on (a test may switch the scene's own parts off).
  LevelServices& levelServices() { return *levelServices_; }
  // The coupon check (the coupon form's), the share targets and what the share dialog and a
  // prize are built on.
  Coupons& coupons() { return *coupons_; }
  // The backend client (started at launch) and what starts it.
  ParseModWrapper& parseModWrapper() { return *parseModWrapper_; }
  CommParse& commParse() { return *commParse_; }
  const InstalledShareTargets& shareTargets() const { return *shareTargets_; }
  ShareDialogServices& shareDialogServices() { return *shareDialogServices_; }
  GameShare& gameShare() { return *gameShare_; }
  // The maker's follow link, the address opener and the rating prompt.
  CommFollow& commFollow() { return *commFollow_; }
  Browser& browser() { return *browser_; }
  AppRater& appRater() { return *appRater_; }
  // The earning offers and the get-hints dialog; the dialog's buy and share openers are
  // set in its services.
  HintUtils& hintUtils() { return *hintUtils_; }
  GetHints& getHints() { return *getHints_; }
  GetHintsServices& getHintsServices() { return *getHintsServices_; }
  // The share cards of the level scene and its question share.
  ShareCards& shareCards() { return *shareCards_; }
  // The maker's other-apps banner and the logo tag with its news.
  AdBanner& adBanner() { return *adBanner_; }
  LogoPromotion& logoPromotion() { return *logoPromotion_; }
  PrizeServices prizeServices();
  // The store purchases, and the buy and share-for-reward dialogs over them.
  Iap& iap() { return *iap_; }
  AddCoins& addCoins() { return *addCoins_; }
  // What the wheel scene is built on.
  WheelAds& wheelAds() { return wheelAds_; }
  WheelServices& wheelServices() { return *wheelServices_; }
  // The home screen's hooks into the modules still to come, and what it is built on.
  MenuHooks& menuHooks() { return menuHooks_; }
  MenuAds& menuAds() { return menuAds_; }
  MenuServices& menuServices() { return *menuServices_; }
  // The advertising facades (full-screen, video, banner), consent and the offer walls.
  Ads& ads() { return *ads_; }

 private:
  // The start-up order, one step each.
  void buildModules();
  void buildDevice();
  void buildSettings();
  void showStatusBar();
  void seedRandom();
  void buildCrashLog();
  void buildAnalytics();
  void buildUiKit();
  void buildWallet();
  void buildClocks();
  void connectUiKit();
  void buildAvatar();
  void buildNotifications();
  void buildLevels();
  void buildDailyModules();
  void buildNews();
  void buildAchievements();
  void buildRewards();
  void buildPurchases();
  void buildAds();
  void buildOffers();
  void connectAds();
  // The ads' popups: the tracking explanation and the own consent notice.
  void showTrackingAsk(TrackingAsk ask);
  void showConsentNotice(ConsentNotice notice);
  void entranceAdPreload();
  void buildBackKey();
  void registerScenes();
  void drawBackground();
  void onAppEvent(int kind);
  void remoteConfSetup();
  void applicationStart();
  void applicationResume();
  void applicationSuspend();
  void attachReminders();
  bool onKey(const std::string& name, bool down);
  std::optional<std::string> timeSource() const;

  engine::Engine& engine_;
  PlatformServices platform_;
  AppOptions options_;
  GameRandom random_;
  engine::Scope scope_;

  std::unique_ptr<CommDevice> comm_device_;
  std::unique_ptr<IoUtils> ioUtils_;
  std::unique_ptr<AppSettings> app_settings_;
  std::unique_ptr<CommEventRecorder> comm_eventRecorder_;
  // The three sources of configured values; the setting configSrc makes one of them active.
  std::unique_ptr<FirebaseConfig> firebase_config_;
  std::unique_ptr<ParseConfig> parse_config_;
  std::unique_ptr<Farse> farse_;
  std::unique_ptr<AppConfiguration> app_configuration_;
  std::unique_ptr<CrashReport> crash_report_;
  std::unique_ptr<CommAnalytics> comm_analytics_;
  std::unique_ptr<CoinsManager> coinsManager_;
  std::unique_ptr<NetworkClock> networkClock_;
  std::unique_ptr<UpTime> upTime_;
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
  std::unique_ptr<Ads> ads_;
  std::unique_ptr<Sounds> sounds_;
  std::unique_ptr<ImageUtil> imageUtil_;
  std::unique_ptr<Utils> utils_;
  std::unique_ptr<UtilsWidget> utils_widget_;
  std::unique_ptr<Popup> popup_;
  std::unique_ptr<Toast> toast_;
  std::unique_ptr<AvatarSays> avatarSays_;
  std::unique_ptr<AvatarShow> avatarShow_;
  std::unique_ptr<InstalledShareTargets> shareTargets_;
  std::unique_ptr<CommGGGameCenter> gameCenter_;
  std::unique_ptr<Aches> aches_;
  std::unique_ptr<LevelsAchieve> levelsAchieve_;
  std::unique_ptr<GcSignIn> gcSignIn_;
  std::unique_ptr<LevelScores> levelScores_;
  LevelHooks levelHooks_;
  LevelAds levelAds_;
  std::unique_ptr<LevelServices> levelServices_;
  std::unique_ptr<Coupons> coupons_;
  std::unique_ptr<ParseModWrapper> parseModWrapper_;
  std::unique_ptr<CommParse> commParse_;
  std::unique_ptr<ShareDialogServices> shareDialogServices_;
  std::unique_ptr<GameShare> gameShare_;
  std::unique_ptr<CommFollow> commFollow_;
  std::unique_ptr<Browser> browser_;
  std::unique_ptr<AppRater> appRater_;
  std::unique_ptr<HintUtils> hintUtils_;
  std::unique_ptr<GetHintsServices> getHintsServices_;
  std::unique_ptr<GetHints> getHints_;
  std::unique_ptr<ShareCards> shareCards_;
  std::unique_ptr<Iap> iap_;
  std::unique_ptr<AddCoins> addCoins_;
  std::unique_ptr<AdBanner> adBanner_;
  std::unique_ptr<LogoPromotion> logoPromotion_;
  WheelAds wheelAds_;
  std::unique_ptr<WheelServices> wheelServices_;
  MenuHooks menuHooks_;
  MenuAds menuAds_;
  std::unique_ptr<MenuServices> menuServices_;

  engine::Subscription appEvents_;
  engine::Subscription pinGenOnSync_;
  engine::Subscription dailyOnSync_;
  engine::Subscription remindersOnCoins_;
  uint64_t keyHandler_ = 0;
  // A store could not be written; the player is told once per run.
  bool saveFailed_ = false;
  bool saveFailShown_ = false;
  void reportSaveFailure();
};

}  // namespace tarvok::game
