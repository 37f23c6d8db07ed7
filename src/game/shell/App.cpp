#include "game/shell/App.h"

#include <algorithm>
#include <csignal>
#include <memory>

#include "engine/Engine.h"
#include "engine/backend/headless/Driver.h"
#include "engine/core/AppEvents.h"
#include "engine/core/Clock.h"
#include "engine/core/EventLog.h"
#include "engine/core/Log.h"
#include "engine/core/Timers.h"
#include "engine/display/Image.h"
#include "engine/display/Shapes.h"
#include "engine/display/Stage.h"
#include "engine/input/KeyDispatcher.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/Storage.h"
#include "engine/system/System.h"
#include "game/achievements/Aches.h"
#include "game/achievements/comm_GGGameCenter.h"
#include "game/achievements/gcSignIn.h"
#include "game/achievements/levelsAchieve.h"
#include "game/config/app_configuration.h"
#include "game/config/comm_device.h"
#include "game/level/catalogue/levelMapper.h"
#include "game/level/scene/LevelHints.h"
#include "game/level/scene/NoPinsPanel.h"
#include "game/level/scene/SceneLevel.h"
#include "game/level/scene/SolvedDialog.h"
#include "game/level/widgets/tapPicture.h"
#include "game/persistence/JsonValue.h"
#include "game/persistence/app_settings.h"
#include "game/persistence/comm_eventRecorder.h"
#include "game/persistence/ioUtils.h"
#include "game/services/comm_analytics.h"
#include "game/services/crash_report.h"
#include "game/services/notifications_handler.h"
#include "game/shell/StartScene.h"
#include "game/shell/backKey.h"
#include "game/shell/dailyChecks.h"
#include "game/shell/reminders.h"
#include "game/shell/videoReward.h"
#include "game/time/NetworkClock.h"
#include "game/time/upTime.h"
#include "game/ui/Sounds.h"
#include "game/ui/Toast.h"
#include "game/ui/imageUtil.h"
#include "game/ui/popup.h"
#include "game/ui/shareTargets.h"
#include "game/ui/storeReview.h"
#include "game/ui/utils.h"
#include "game/ui/utils_widget.h"
#include "game/wallet/coinsManager.h"
#include "game/wallet/pinGenerator.h"
#include "platform/analytics.h"
#include "platform/gameServices.h"
#include "platform/localNotifications.h"
#include "platform/pushNotifications.h"
#include "platform/systemshare.h"

namespace tarvok::game {

namespace {

constexpr const char* kTag = "App";
constexpr int64_t kResumeOnStartMs = 3000;
constexpr int64_t kResumeOnResumeMs = 1500;
// The system version the desktop stand-in of the rating request reports: one whose platform
// has the in-app request.
constexpr const char* kStandInSystemVersion = "14.4";

DeviceFacts factsOf(const engine::DeviceProfile& p, double contentPerPixel) {
  DeviceFacts f;
  f.modelName = p.model;
  f.architecture = p.architecture;
  f.pixelWidth = p.pixelWidth;
  f.pixelHeight = p.pixelHeight;
  f.widthInches = p.widthInches;
  f.heightInches = p.heightInches;
  f.versionText = p.version;
  f.safeArea = {p.safeArea.top * contentPerPixel, p.safeArea.left * contentPerPixel,
                p.safeArea.bottom * contentPerPixel, p.safeArea.right * contentPerPixel};
  f.isSimulator = p.isSimulator;
  return f;
}

}  // namespace

App::App(engine::Engine& engine, AppOptions options)
    : engine_(engine), options_(std::move(options)) {}

App::~App() {
  // Scenes may use the App's modules until their last call: end them while those still exist.
  engine_.scenes().destroyAll();
  if (keyHandler_) engine_.keys().remove(keyHandler_);
}

std::optional<std::string> App::timeSource() const {
  if (options_.timeSource) {
    if (*options_.timeSource == "off") return std::nullopt;
    return options_.timeSource;
  }
  // Headless runs are tests and scripts: they reach the network only when told where.
  if (engine_.config().headless) return std::nullopt;
  return std::string(NetworkClock::kTimeSource);
}

void App::buildModules() {
  engine::Storage& storage = engine_.storage();
  const engine::Clock& clock = engine_.clock();
  engine::EventBus& bus = engine_.events();
  engine::EventLog& log = engine_.eventLog();

  // 2. Device profile, settings and configuration.
  const auto& profile = engine_.device();
  // The content size follows from the device's flags; the safe area is then measured in it.
  const ContentSize content = CommDevice(factsOf(profile, 1.0)).contentSize();
  engine_.setContentSize(content.width, content.height);
  const double contentPerPixel =
      profile.pixelWidth > 0 ? static_cast<double>(content.width) / profile.pixelWidth : 1.0;
  comm_device_ = std::make_unique<CommDevice>(factsOf(profile, contentPerPixel));
  ioUtils_ = std::make_unique<IoUtils>(storage);
  ioUtils_->onWriteFailed([this](std::string_view) {
    saveFailed_ = true;
    reportSaveFailure();
  });
  // Before any store is read: an update a killed run left half written is finished, and the
  // temporary files of writes it interrupted go.
  ioUtils_->recover();
  ioUtils_->removeLeftovers();
  if (!options_.crashAt.empty()) crashAt(options_.crashAt);
  app_settings_ = std::make_unique<AppSettings>(*ioUtils_);
  if (!options_.configFile.empty()) {
    configFileSource_ = JsonConfigSource::fromFile(options_.configFile);
  }
  app_configuration_ = std::make_unique<AppConfiguration>(*comm_device_, *app_settings_, random_);
  // The --config file stands in for the remote configuration service.
  app_configuration_->addSource("firebase", configFileSource_);
  app_configuration_->updateConfSrc();

  // 3, 4. Status bar and safe area.
  engine_.system().setStatusBarHidden(!comm_device_->isIphoneX);
  comm_device_->calcSafeArea();

  // 5. The random generator, seeded once.
  random_.seed(options_.seed.value_or(static_cast<uint64_t>(clock.wallSeconds())));

  // 6. The crash log.
  crashReporting_ = std::make_unique<platform::DesktopCrashReporting>(log);
  crash_report_ =
      std::make_unique<CrashReport>(*crashReporting_, *app_configuration_, comm_device_->isiOS);
  crash_report_->configure();

  // 8. Analytics. Its report-once marks live in the event recorder, which opens here for it.
  comm_eventRecorder_ = std::make_unique<CommEventRecorder>(*ioUtils_, clock);
  analyticsService_ = std::make_unique<platform::DesktopAnalytics>(log);
  comm_analytics_ = std::make_unique<CommAnalytics>(*analyticsService_, *app_configuration_,
                                                    *comm_eventRecorder_, comm_device_->isiOS);
  if (app_configuration_->getBool(AppConfiguration::fbAnalyInit)) comm_analytics_->init();

  // The look-and-sound kit: every screen and start-up message from here on uses it.
  sounds_ = std::make_unique<Sounds>(engine_.audio(), *app_settings_);
  imageUtil_ = std::make_unique<ImageUtil>(engine_.assets(), engine_.transitions());
  utils_ =
      std::make_unique<Utils>(engine_.transitions(), engine_.input(), engine_.stage(),
                              engine_.assets(), *sounds_, *comm_device_, sceneNavigation_, random_);
  utils_widget_ = std::make_unique<UtilsWidget>(engine_.stage(), engine_.transitions());
  popup_ = std::make_unique<Popup>(engine_.scenes(), engine_.timers(), *utils_, sceneNavigation_);
  toast_ = std::make_unique<Toast>(engine_.stage(), engine_.assets(), engine_.transitions(),
                                   engine_.timers());
  reportSaveFailure();

  // 9. The wallet.
  coinsManager_ = std::make_unique<CoinsManager>(*ioUtils_, bus);

  // 10. Network clock, then the up-time account; both read the native extension.
  engine::System& system = engine_.system();
  systemshare_ = std::make_unique<platform::DesktopSystemshare>(
      storage, clock, log, comm_device_->isiOS, options_.installed,
      [&system](const std::string& address) { system.openURL(address); });
  std::optional<engine::dates::Zone> zone = engine::dates::Zone::load(clock.timeZone());
  if (!zone) engine::logLine(kTag, "unknown time zone \"" + clock.timeZone() + "\"; using UTC");
  networkClock_ = std::make_unique<NetworkClock>(engine_.http(), *systemshare_, bus,
                                                 zone.value_or(engine::dates::Zone()),
                                                 comm_device_->isiOS, timeSource());
  upTime_ = std::make_unique<UpTime>(*app_settings_, *systemshare_, comm_device_->isiOS);
  // The toolkit's utilities that reach the configuration, files, the system and the share
  // targets, now that all of them exist.
  storeReview_ = std::make_unique<RecordedStoreReview>(log, kStandInSystemVersion);
  shareTargets_ = std::make_unique<InstalledShareTargets>(*systemshare_);
  utils_->connect({.configuration = app_configuration_.get(),
                   .clock = &clock,
                   .timers = &engine_.timers(),
                   .storage = &storage,
                   .system = &system,
                   .storeReview = storeReview_.get(),
                   .shareTargets = shareTargets_.get()});
  networkClock_->sync();
  upTime_->sync();

  // 11. Notifications; the push service starts once the first scene is open.
  localNotifications_ = std::make_unique<platform::DesktopLocalNotifications>(clock, log);
  push_ = std::make_unique<platform::DesktopPushNotifications>(engine_.loop(), log);
  notifications_handler_ = std::make_unique<NotificationsHandler>(
      *localNotifications_, *push_, *app_settings_, *app_configuration_, *comm_device_,
      NotificationsHooks{
          .showAlert =
              [this](SystemAlert a) {
                PopupOptions o;
                o.title = a.title;
                o.text = a.text;
                o.positiveText = a.confirm;
                o.negativeText = a.cancel;
                if (a.onChoice) {
                  o.onComplete = [choice = std::move(a.onChoice)](const std::string& id,
                                                                  const engine::TapEvent&) {
                    choice(id == Popup::kPositive);
                  };
                }
                popup_->show(std::move(o));
              },
          .openAddress = [this](const std::string& a) { return engine_.system().openURL(a); },
      });

  pinGenerator_ =
      std::make_unique<PinGenerator>(*coinsManager_, *app_configuration_, *app_settings_,
                                     *networkClock_, *upTime_, engine_.timers(), bus);
  std::filesystem::path catalogue = options_.catalogueFile.empty()
                                        ? storage.dir(engine::Folder::Resource) / "puzzles.json"
                                        : std::filesystem::path(options_.catalogueFile);
  catalogue_ = Catalogue::load(catalogue);
  engine::logLine(kTag, "catalogue " + catalogue.string() + ": " +
                            std::to_string(catalogue_.size()) + " records");
  levelMapper_ = std::make_unique<LevelMapper>(catalogue_, *ioUtils_, *app_configuration_, random_,
                                               AppConfiguration::VELDRASH_DEBUG);

  dailyChecks_ = std::make_unique<DailyChecks>(
      *coinsManager_, *app_settings_, *networkClock_, engine_.timers(),
      [this](int64_t days) { aches_->aggregateOpens(days); });
  reminders_ = std::make_unique<Reminders>(*app_settings_, *pinGenerator_, *notifications_handler_);
  videoReward_ = std::make_unique<VideoReward>(*app_settings_, *app_configuration_, *coinsManager_);

  // The game service, the achievements that report to it, and when the game signs in.
  gameServices_ =
      std::make_unique<platform::DesktopGameServices>(engine_.timers(), log, comm_device_->isiOS);
  gameCenter_ = std::make_unique<CommGGGameCenter>(*gameServices_, *comm_eventRecorder_,
                                                   comm_device_->isiOS, comm_device_->isSimulator);
  aches_ = std::make_unique<Aches>(*gameCenter_, *ioUtils_, *networkClock_, comm_device_->isiOS);
  levelsAchieve_ =
      std::make_unique<LevelsAchieve>(*gameCenter_, *app_settings_, comm_device_->isiOS);
  gcSignIn_ = std::make_unique<GcSignIn>(
      GcSignIn::Parts{*gameCenter_, *aches_, *levelsAchieve_, *app_settings_, *app_configuration_,
                      *comm_eventRecorder_, *networkClock_, bus},
      comm_device_->isiOS, [this] { return utils_->withReviewGuy(2); });
  backExitAdRule_ = std::make_unique<BackExitAdRule>(
      *comm_eventRecorder_, *app_configuration_, comm_device_->isAndroid,
      [](const std::string& placement) {
        engine::logLine(kTag, "back-exit interstitial \"" + placement + "\" (no ad facade yet)");
      });
  backKey_ = std::make_unique<BackKey>(
      sceneNavigation_, BackKeyHooks{
                            .adsOnBackPressed = {},
                            .backExitAd = [this] { return backExitAdRule_->apply(); },
                            .exitApp = [this] { engine_.system().requestExit(); },
                            .gotoScene =
                                [this](const std::string& scene) {
                                  engine::SceneOptions o;
                                  o.effect = engine::SceneEffect::SlideRight;
                                  o.time = BackKey::kSlideMs;
                                  engine_.scenes().gotoScene(scene, o);
                                },
                        });
}

void App::drawBackground() {
  engine::Stage& stage = engine_.stage();
  // The shared background lies behind every scene for the whole run: the header colour,
  // then the background picture scaled to cover the screen.
  auto base =
      stage.background().add<engine::Rectangle>(stage.contentWidth(), stage.contentHeight());
  base->setFill(*engine::Color::fromHex("#1a5e68"));
  base->setPosition(stage.contentWidth() / 2, stage.contentHeight() / 2);
  auto picture = stage.background().add<engine::Image>(engine_.assets(), "res/ui/background.jpg");
  if (picture->loaded()) {
    double s = std::max(stage.contentWidth() / picture->naturalWidth(),
                        stage.contentHeight() / picture->naturalHeight());
    picture->setScale(s);
    picture->setPosition(stage.contentWidth() / 2, stage.contentHeight() / 2);
  }
}

void App::start() {
  buildModules();

  // 13. The iOS game-services sign-in.
  gcSignIn_->applyIosRule();

  // 14. Pins built while the clock was unsynchronised are credited once it is.
  pinGenOnSync_ = engine_.events().subscribe<OnClockSynced>(
      [this](const OnClockSynced&) { pinGenerator_->gameResumed(); });

  // 15. Lifecycle and key handlers.
  appEvents_ = engine_.events().subscribe<engine::AppEvent>(
      [this](const engine::AppEvent& e) { onAppEvent(static_cast<int>(e.kind)); });
  keyHandler_ = engine_.keys().add([this](const engine::KeyEvent& k) {
    return onKey(k.name, k.phase == engine::KeyPhase::Down);
  });

  // 16, 17. Background, then the first scene.
  drawBackground();
  // Until the main menu exists the start scene stands in for it: its title opens the level.
  engine_.scenes().registerScene(StartScene::kName, [this] {
    return std::make_unique<StartScene>(engine_, sceneNavigation_, [this] {
      engine::SceneOptions o;
      o.effect = engine::SceneEffect::SlideLeft;
      o.time = SceneLevel::kLeaveSlideMs;
      engine_.scenes().gotoScene(SceneLevel::kName, o);
    });
  });
  connectLevelHooks();
  connectNoPinsPanel(engine_, *this, levelHooks_);
  connectLevelHints(engine_, *this, levelHooks_);
  connectSolvedDialog(engine_, *this, levelHooks_);
  registerSceneLevel(engine_, *this, levelHooks_, StartScene::kName);
  engine_.scenes().gotoScene(StartScene::kName);

  // 18, 19. Notifications, and the one the program may have been launched from.
  notifications_handler_->setupNotifications();
  if (!options_.launchNotificationFile.empty()) {
    notifications_handler_->handleLaunch(
        NotificationsHandler::launchNotificationFromFile(options_.launchNotificationFile));
  }

  // The platform's start event follows the launch; the desktop has no launcher that sends
  // it, so the shell does.
  engine_.appEvent(engine::AppEvent::Kind::Start);
  engine_.turn();
}

void App::connectLevelHooks() {
  LevelHooks& h = levelHooks_;
  h.report = [this](const std::string& category, const std::string& action,
                    const std::string& label, std::optional<double> value) {
    comm_analytics_->report(category, action, label, value);
  };
  h.reportOnce = [this](const std::string& key) { comm_analytics_->reportOnce(key); };
  h.breadcrumb = [this](const std::string& line) { crash_report_->log(line); };

  h.levelSolved = [this](const std::string& topic, bool firstHit) {
    return aches_->levelSolved(topic, firstHit);
  };
  // A topic's card is offered once: the solved dialog adds the topic to the shown ones.
  h.topicCardDue = [this](const std::string& topic) {
    if (!aches_->isFilledPuzzType(topic)) return false;
    const nlohmann::json shown = app_settings_->get(AppSettings::achPuzzTypeCards);
    return !shown.is_array() || std::find(shown.begin(), shown.end(), topic) == shown.end();
  };
  h.unlock = [this](const std::string& achievement) { aches_->unlock(achievement); };

  // level is 0 past the catalogue's last level: the levels board gets nothing then.
  h.submitScores = [this](int level, int combos, bool newBestCombo) {
    if (!gameCenter_->isConnected()) return;
    const std::string levelsBoard = app_configuration_->getText(AppConfiguration::LevelLBId);
    if (app_configuration_->getBool(AppConfiguration::showRankInGame)) {
      gameCenter_->loadLocalPlayerScore(levelsBoard, [this](const nlohmann::json& entry) {
        const auto rank = entry.is_object() && entry.contains("rank")
                              ? json_value::integer(entry["rank"])
                              : std::nullopt;
        if (!rank) return;
        app_settings_->set(AppSettings::rankNum, *rank);
        app_settings_->set(AppSettings::rankOnLevel,
                           app_settings_->getInt(AppSettings::maxSolvedLevelKey));
      });
    }
    if (level > 0) gameCenter_->setHighScore(levelsBoard, level);
    if (newBestCombo) {
      gameCenter_->setHighScore(app_configuration_->getText(AppConfiguration::ComboLBId), combos);
    }
  };
  h.progressTag = [this](int level) {
    notifications_handler_->setTag("userProgress", std::to_string(level));
  };
}

void App::onAppEvent(int kind) {
  const auto k = static_cast<engine::AppEvent::Kind>(kind);
  if (k != engine::AppEvent::Kind::Exit)
    crash_report_->log(std::string("app event ") + engine::appEventName(k));
  switch (static_cast<engine::AppEvent::Kind>(kind)) {
    case engine::AppEvent::Kind::Start:
      applicationStart();
      break;
    case engine::AppEvent::Kind::Resume:
      applicationResume();
      break;
    case engine::AppEvent::Kind::Suspend:
      applicationSuspend();
      break;
    case engine::AppEvent::Kind::Exit:
      break;
  }
}

void App::applicationStart() {
  gcSignIn_->onStart();
  if (comm_device_->isAndroid) engine_.system().setImmersive(true);
  // The daily checks run once per start, as soon as the clock is synchronised.
  if (networkClock_->isSynced()) {
    dailyChecks_->checkDailyWheel();
  } else {
    dailyOnSync_ = engine_.events().subscribe<OnClockSynced>([this](const OnClockSynced&) {
      dailyOnSync_.reset();
      dailyChecks_->checkDailyWheel();
    });
  }
  engine_.timers().after(
      kResumeOnStartMs, [this] { pinGenerator_->gameResumed(); }, scope_.owner());
  attachReminders();
}

void App::applicationResume() {
  app_configuration_->refresh();
  networkClock_->sync();
  if (comm_device_->isAndroid) engine_.system().setImmersive(true);
  engine_.timers().after(
      kResumeOnResumeMs, [this] { pinGenerator_->gameResumed(); }, scope_.owner());
  attachReminders();
}

void App::applicationSuspend() {
  upTime_->register_();
  comm_eventRecorder_->record("appSuspended");
  pinGenerator_->gamePaused();
  remindersOnCoins_.reset();
}

void App::attachReminders() {
  remindersOnCoins_ = engine_.events().subscribe<OnCoinsChanged>(
      [this](const OnCoinsChanged& e) { reminders_->onCoinsChanged(e); });
}

void App::crashAt(const std::string& step) {
  ioUtils_->setCommitHook([step](std::string_view at) {
    if (at == step) ::raise(SIGKILL);
  });
}

void App::reportSaveFailure() {
  if (!saveFailed_ || saveFailShown_ || !toast_) return;
  saveFailShown_ = true;
  engine::logLine(kTag, "the data folder cannot be written; progress is kept for this run only");
  toast_->show(kSaveFailedText);
}

bool App::onKey(const std::string& name, bool down) {
  if (name != "back" && name != "escape") return false;
  if (down) backKey_->backPressed();
  return true;
}

void App::describeState(nlohmann::json& state) const {
  nlohmann::json files = nlohmann::json::object();
  for (const char* name : kStoreFiles)
    files[name] = ioUtils_ ? ioUtils_->readObjFromFile(name) : nullptr;
  state["files"] = std::move(files);
  state["wallet"] = coinsManager_ ? coinsManager_->resources().toJson() : nlohmann::json();
  state["clockSynced"] = networkClock_ && networkClock_->isSynced();
  state["catalogue"] = {{"records", catalogue_.size()}};
  state["installed"] =
      systemshare_ ? nlohmann::json(systemshare_->installed()) : nlohmann::json::array();
  state["push"] = push_ ? nlohmann::json{{"started", push_->started()},
                                         {"registered", push_->registered()},
                                         {"inAppMessages", push_->inAppMessagesShown()},
                                         {"tags", push_->tags()}}
                        : nlohmann::json();
  if (const auto* level =
          dynamic_cast<const SceneLevel*>(engine_.scenes().find(SceneLevel::kName))) {
    state["level"] = level->level();
    level->describe(state);
    if (level->puzzle()) {
      state["puzzle"] = level->puzzle()->id;
      state["record"] = level->puzzle()->source;
    }
  }
}

void App::addDriverCommands(engine::Driver& driver) {
  addTapPictureCommand(driver, engine_, [this]() -> std::optional<PictureView> {
    auto* level = dynamic_cast<SceneLevel*>(engine_.scenes().find(SceneLevel::kName));
    if (!level || engine_.scenes().currentSceneName() != SceneLevel::kName) return std::nullopt;
    return level->pictureView();
  });
  // Test hook: the process ends (SIGKILL, no clean-up) at one step of the next update written
  // to more than one store: "journal" once its journal is written, or the name of a store
  // once that store is written.
  driver.addCommand("crashAt", [this](const nlohmann::json& c) {
    auto step = engine::DriverFields::text(c, "step");
    if (!step) return engine::DriverReply::fail("crashAt needs a step");
    if (!ioUtils_) return engine::DriverReply::fail("crashAt: the game has not started");
    crashAt(*step);
    return engine::DriverReply::with({{"step", *step}});
  });
  driver.addCommand("platform", [this](const nlohmann::json& c) {
    auto service = engine::DriverFields::text(c, "service");
    if (!service) return engine::DriverReply::fail("platform needs a service");
    if (*service == "installed") {
      // The social apps the device has from now on, replacing the --installed list.
      auto it = c.find("apps");
      if (it == c.end()) it = c.find("list");
      if (it == c.end() || !it->is_array()) {
        return engine::DriverReply::fail("platform installed needs apps: a list of app names");
      }
      std::vector<std::string> apps;
      for (const auto& app : *it) {
        if (!app.is_string()) {
          return engine::DriverReply::fail("platform installed: every app name must be a text");
        }
        apps.push_back(app.get<std::string>());
      }
      if (!systemshare_)
        return engine::DriverReply::fail("platform installed: the game has not started");
      systemshare_->setInstalled(apps);
      return engine::DriverReply::with({{"installed", systemshare_->installed()}});
    }
    if (*service == "gameServices") return gameServicesCommand(c);
    if (*service == "push") {
      // A message from the push service, reaching the game on the next turn.
      platform::PushMessage m;
      if (auto it = c.find("message"); it != c.end() && !it->is_null()) {
        if (!it->is_string())
          return engine::DriverReply::fail("platform push: message must be a text");
        m.text = it->get<std::string>();
      }
      if (auto it = c.find("custom"); it != c.end()) m.custom = *it;
      if (auto it = c.find("active"); it != c.end()) {
        if (!it->is_boolean())
          return engine::DriverReply::fail("platform push: active must be true or false");
        m.appInFront = it->get<bool>();
      }
      if (!push_) return engine::DriverReply::fail("platform push: the game has not started");
      return engine::DriverReply::with({{"queued", push_->deliver(std::move(m))}});
    }
    if (*service == "pushToken") {
      // The token the device registers with; a registration waiting for one gets it next turn.
      auto it = c.find("token");
      if (it == c.end() || !(it->is_string() || it->is_null())) {
        return engine::DriverReply::fail("platform pushToken needs token: a text or null");
      }
      if (!push_) return engine::DriverReply::fail("platform pushToken: the game has not started");
      std::optional<std::string> token;
      if (it->is_string()) token = it->get<std::string>();
      return engine::DriverReply::with({{"answered", push_->setToken(std::move(token))}});
    }
    return engine::DriverReply::fail("unknown platform service: " + *service);
  });
}

engine::DriverReply App::gameServicesCommand(const nlohmann::json& c) {
  using Services = platform::DesktopGameServices;
  // Everything is checked before anything changes.
  std::optional<Services::SignIn> mode;
  if (auto it = c.find("signIn"); it != c.end()) {
    if (it->is_string()) mode = Services::signInNamed(it->get<std::string>());
    if (!mode) {
      return engine::DriverReply::fail(
          "platform gameServices: signIn must be accept, cancel, fail or unavailable");
    }
  }
  std::optional<std::string> board;
  if (auto it = c.find("score"); it != c.end()) {
    if (!it->is_string()) {
      return engine::DriverReply::fail("platform gameServices: score must name a leaderboard");
    }
    board = it->get<std::string>();
  }
  std::optional<int64_t> value;
  if (auto it = c.find("value"); it != c.end()) {
    if (!board || !it->is_number_integer()) {
      return engine::DriverReply::fail(
          "platform gameServices: value must be a whole number, with score naming its board");
    }
    value = it->get<int64_t>();
  }
  if (!gameServices_)
    return engine::DriverReply::fail("platform gameServices: the game has not started");
  if (mode) gameServices_->setSignIn(*mode);
  if (board && value) gameServices_->setScore(*board, *value);
  nlohmann::json out = {{"signIn", Services::nameOf(gameServices_->signIn())},
                        {"signedIn", gameServices_->isConnected()},
                        {"achievements", gameServices_->achievements()}};
  if (board) {
    auto score = gameServices_->score(*board);
    out["leaderboard"] = *board;
    out["score"] = score ? nlohmann::json(*score) : nlohmann::json();
    out["rank"] = score ? nlohmann::json(1) : nlohmann::json();
  }
  return engine::DriverReply::with(std::move(out));
}

}  // namespace tarvok::game
