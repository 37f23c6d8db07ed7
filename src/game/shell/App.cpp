#include "game/shell/App.h"

#include <algorithm>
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
#include "engine/input/TouchDispatcher.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/Storage.h"
#include "engine/system/System.h"
#include "game/config/app_configuration.h"
#include "game/config/comm_device.h"
#include "game/level/catalogue/levelMapper.h"
#include "game/level/scene/SceneLevel.h"
#include "game/level/widgets/tapPicture.h"
#include "game/persistence/app_settings.h"
#include "game/persistence/comm_eventRecorder.h"
#include "game/persistence/ioUtils.h"
#include "game/shell/StartScene.h"
#include "game/shell/backKey.h"
#include "game/shell/dailyChecks.h"
#include "game/shell/notifications_handler.h"
#include "game/shell/reminders.h"
#include "game/shell/videoReward.h"
#include "game/time/NetworkClock.h"
#include "game/ui/Sounds.h"
#include "game/ui/imageUtil.h"
#include "game/ui/popup.h"
#include "game/ui/utils.h"
#include "game/ui/utils_widget.h"
#include "game/time/upTime.h"
#include "game/wallet/coinsManager.h"
#include "game/wallet/pinGenerator.h"
#include "platform/localNotifications.h"
#include "platform/systemshare.h"

namespace tarvok::game {

namespace {

constexpr const char* kTag = "App";
constexpr int64_t kResumeOnStartMs = 3000;
constexpr int64_t kResumeOnResumeMs = 1500;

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

  // The look-and-sound kit: every screen and start-up message from here on uses it.
  sounds_ = std::make_unique<Sounds>(engine_.audio(), *app_settings_);
  imageUtil_ = std::make_unique<ImageUtil>(engine_.assets(), engine_.transitions());
  utils_ = std::make_unique<Utils>(engine_.transitions(), engine_.input(), engine_.stage(),
                                   engine_.assets(), *sounds_, *comm_device_, sceneNavigation_,
                                   random_);
  utils_widget_ = std::make_unique<UtilsWidget>(engine_.stage(), engine_.transitions());
  popup_ = std::make_unique<Popup>(engine_.scenes(), engine_.timers(), *utils_, sceneNavigation_);

  // 9. Event recorder and wallet.
  comm_eventRecorder_ = std::make_unique<CommEventRecorder>(*ioUtils_, clock);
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
  networkClock_->sync();
  upTime_->sync();

  // 11. Notifications (the local side).
  localNotifications_ = std::make_unique<platform::DesktopLocalNotifications>(clock, log);
  notifications_handler_ = std::make_unique<NotificationsHandler>(*localNotifications_);

  pinGenerator_ = std::make_unique<PinGenerator>(*coinsManager_, *app_configuration_,
                                                 *app_settings_, *networkClock_, *upTime_,
                                                 engine_.timers(), bus);
  std::filesystem::path catalogue = options_.catalogueFile.empty()
                                        ? storage.dir(engine::Folder::Resource) / "puzzles.json"
                                        : std::filesystem::path(options_.catalogueFile);
  catalogue_ = Catalogue::load(catalogue);
  engine::logLine(kTag, "catalogue " + catalogue.string() + ": " +
                            std::to_string(catalogue_.size()) + " records");
  levelMapper_ = std::make_unique<LevelMapper>(catalogue_, *ioUtils_, *app_configuration_,
                                               random_, AppConfiguration::VELDRASH_DEBUG);

  dailyChecks_ = std::make_unique<DailyChecks>(*coinsManager_, *app_settings_, *networkClock_,
                                               engine_.timers());
  reminders_ = std::make_unique<Reminders>(*app_settings_, *pinGenerator_, *notifications_handler_);
  videoReward_ = std::make_unique<VideoReward>(*app_settings_, *app_configuration_, *coinsManager_);
  backExitAdRule_ = std::make_unique<BackExitAdRule>(
      *comm_eventRecorder_, *app_configuration_, comm_device_->isAndroid,
      [](const std::string& placement) {
        engine::logLine(kTag, "back-exit interstitial \"" + placement + "\" (no ad facade yet)");
      });
  backKey_ = std::make_unique<BackKey>(
      sceneNavigation_,
      BackKeyHooks{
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
  auto base = stage.background().add<engine::Rectangle>(stage.contentWidth(), stage.contentHeight());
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
  registerSceneLevel(engine_, *this, levelHooks_, StartScene::kName);
  engine_.scenes().gotoScene(StartScene::kName);

  // The platform's start event follows the launch; the desktop has no launcher that sends
  // it, so the shell does.
  engine_.appEvent(engine::AppEvent::Kind::Start);
  engine_.turn();
}

void App::onAppEvent(int kind) {
  switch (static_cast<engine::AppEvent::Kind>(kind)) {
    case engine::AppEvent::Kind::Start: applicationStart(); break;
    case engine::AppEvent::Kind::Resume: applicationResume(); break;
    case engine::AppEvent::Kind::Suspend: applicationSuspend(); break;
    case engine::AppEvent::Kind::Exit: break;
  }
}

void App::applicationStart() {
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
  engine_.timers().after(kResumeOnStartMs, [this] { pinGenerator_->gameResumed(); }, scope_.owner());
  attachReminders();
}

void App::applicationResume() {
  app_configuration_->refresh();
  networkClock_->sync();
  if (comm_device_->isAndroid) engine_.system().setImmersive(true);
  engine_.timers().after(kResumeOnResumeMs, [this] { pinGenerator_->gameResumed(); }, scope_.owner());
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

bool App::onKey(const std::string& name, bool down) {
  if (name != "back" && name != "escape") return false;
  if (down) backKey_->backPressed();
  return true;
}

void App::describeState(nlohmann::json& state) const {
  nlohmann::json files = nlohmann::json::object();
  for (const char* name : kStoreFiles) files[name] = ioUtils_ ? ioUtils_->readObjFromFile(name) : nullptr;
  state["files"] = std::move(files);
  state["wallet"] = coinsManager_ ? coinsManager_->resources().toJson() : nlohmann::json();
  state["clockSynced"] = networkClock_ && networkClock_->isSynced();
  state["catalogue"] = {{"records", catalogue_.size()}};
  state["installed"] = systemshare_ ? nlohmann::json(systemshare_->installed()) : nlohmann::json::array();
  if (const auto* level = dynamic_cast<const SceneLevel*>(engine_.scenes().find(SceneLevel::kName))) {
    state["level"] = level->level();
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
      if (!systemshare_) return engine::DriverReply::fail("platform installed: the game has not started");
      systemshare_->setInstalled(apps);
      return engine::DriverReply::with({{"installed", systemshare_->installed()}});
    }
    return engine::DriverReply::fail("unknown platform service: " + *service);
  });
}

}  // namespace tarvok::game
