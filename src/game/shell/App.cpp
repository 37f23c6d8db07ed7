#include "game/shell/App.h"

#include <algorithm>
#include <csignal>
#include <memory>

#include "engine/Engine.h"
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
#include "game/achievements/levelScores.h"
#include "game/achievements/levelsAchieve.h"
#include "game/ads/Ads.h"
#include "game/backend/comm_parse.h"
#include "game/backend/parse_mod_wrapper.h"
#include "game/config/Farse.h"
#include "game/config/app_configuration.h"
#include "game/config/comm_device.h"
#include "game/config/firebase_config.h"
#include "game/config/parse_config.h"
#include "game/level/catalogue/levelMapper.h"
#include "game/level/scene/SceneLevel.h"
#include "game/news/AdBanner.h"
#include "game/news/logoPromotion.h"
#include "game/offers/HintUtils.h"
#include "game/offers/popup_GetHints.h"
#include "game/persistence/app_consts.h"
#include "game/persistence/app_settings.h"
#include "game/persistence/comm_eventRecorder.h"
#include "game/persistence/ioUtils.h"
#include "game/rewards/coupons.h"
#include "game/services/comm_analytics.h"
#include "game/services/crash_report.h"
#include "game/services/notifications_handler.h"
#include "game/shell/backKey.h"
#include "game/shell/dailyChecks.h"
#include "game/shell/reminders.h"
#include "game/shell/videoReward.h"
#include "game/social/Browser.h"
#include "game/social/appRater.h"
#include "game/social/comm_follow.h"
#include "game/social/gameShare.h"
#include "game/social/shareCards.h"
#include "game/social/shareDialog.h"
#include "game/store/AddCoins.h"
#include "game/store/iap.h"
#include "game/time/NetworkClock.h"
#include "game/time/upTime.h"
#include "game/ui/AvatarSays.h"
#include "game/ui/AvatarShow.h"
#include "game/ui/Sounds.h"
#include "game/ui/Toast.h"
#include "game/ui/imageUtil.h"
#include "game/ui/popup.h"
#include "game/ui/shareTargets.h"
#include "game/ui/utils.h"
#include "game/ui/utils_widget.h"
#include "game/wallet/coinsManager.h"
#include "game/wallet/pinGenerator.h"
#include "platform/remoteConfig.h"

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

App::App(engine::Engine& engine, PlatformServices platform, AppOptions options)
    : engine_(engine), platform_(platform), options_(std::move(options)) {}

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
  buildDevice();         // 2. the device profile, the content size and the safe area
  buildSettings();       // 2. settings, then the configuration over them
  showStatusBar();       // 3, 4. the status bar and the safe area it leaves
  seedRandom();          // 5. the random generator, seeded once
  buildCrashLog();       // 6. the crash log
  buildAnalytics();      // 8. analytics, with the event recorder it keeps its marks in
  buildUiKit();          // the look-and-sound kit every screen and message from here on uses
  buildWallet();         // 9. the wallet
  buildClocks();         // 10. the network clock and the up-time account
  connectUiKit();        // the kit's reach into the configuration, files, system and sharing
  buildAvatar();         // the avatar; its lines are settled the first time it shows
  buildNotifications();  // 11. notifications; the push service starts with the first scene
  buildLevels();         // pin regeneration, the catalogue and the level order
  buildDailyModules();   // the daily checks, the reminders and the video reward
  buildAds();            // 7, 9, 11, 12. ad identifiers, the ad facades, started
  buildAchievements();   // the game service, the achievements and the sign-in rules
  buildRewards();        // coupons, and what prizes and the share dialog are built on
  buildPurchases();      // the store purchases and the dialogs that sell and share for pins
  buildOffers();         // the earning offers (a due award paid) and the get-hints dialog
  buildNews();           // the other-apps banner and the logo tag's news
  buildBackKey();        // the back key and its exit interstitial
}

void App::buildDevice() {
  const auto& profile = engine_.device();
  // The content size follows from the device's flags; the safe area is then measured in it.
  const ContentSize content = CommDevice(factsOf(profile, 1.0)).contentSize();
  engine_.setContentSize(content.width, content.height);
  const double contentPerPixel =
      profile.pixelWidth > 0 ? static_cast<double>(content.width) / profile.pixelWidth : 1.0;
  comm_device_ = std::make_unique<CommDevice>(factsOf(profile, contentPerPixel));
}

void App::buildSettings() {
  ioUtils_ = std::make_unique<IoUtils>(engine_.storage());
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
  // The configuration sources keep the times of their fetches in the event recorder.
  comm_eventRecorder_ = std::make_unique<CommEventRecorder>(*ioUtils_, engine_.clock());
  remoteConfSetup();
}

void App::remoteConfSetup() {
  // 1. The remote configuration service; on iOS what it fetches is current at once.
  firebase_config_ = std::make_unique<FirebaseConfig>(platform_.remoteConfig);
  firebase_config_->init(comm_device_->isiOS);
  if (!options_.configFile.empty()) {
    // The desktop's --config file: the app's own values of the service.
    platform_.remoteConfig.setDefaults(
        FirebaseConfig::textsOf(JsonConfigSource::fromFile(options_.configFile).values()));
  }
  // 2. The configuration over its three sources, then the backend client, whose address and
  // keys the configuration gives.
  parse_config_ = std::make_unique<ParseConfig>(
      engine_.storage(), *comm_eventRecorder_, random_,
      AppConsts(comm_device_->isiOS).get(AppConsts::appShortKey).get<std::string>());
  farse_ = std::make_unique<Farse>(engine_.http(), engine_.storage(), *comm_eventRecorder_);
  farse_->setReport(
      [this](const std::string& category, const std::string& action, const std::string& label) {
        if (comm_analytics_) comm_analytics_->report(category, action, label);
      });
  app_configuration_ = std::make_unique<AppConfiguration>(*comm_device_, *app_settings_, random_);
  app_configuration_->addSource("firebase", *firebase_config_);
  app_configuration_->addSource("parse", *parse_config_);
  // Any other value of configSrc chooses the configuration file.
  app_configuration_->setOtherSource(*farse_);
  app_configuration_->updateConfSrc();
  // The backend client, started once with the address and keys the configuration gives.
  parseModWrapper_ = std::make_unique<ParseModWrapper>(engine_.http(), engine_.loop());
  commParse_ = std::make_unique<CommParse>(*parseModWrapper_, *comm_device_, *app_configuration_);
  commParse_->init();
  parse_config_->setRequest([this](ParseConfig::Answer done) {
    parseModWrapper_->getConfig(
        [done](bool ok, const nlohmann::json& answer, const ParseDetails& details) {
          done(ok && !details.error, answer);
        },
        scope_.owner());
  });
  // The file's address can be moved through the remote configuration service.
  const auto link = firebase_config_->value(AppConfiguration::farseLink);
  farse_->init(link && link->is_string()
                   ? link->get<std::string>()
                   : app_configuration_->defaultOf(AppConfiguration::farseLink).get<std::string>());
  // 3. The remote configuration service fetches, whichever source is active.
  firebase_config_->refresh();
}

void App::showStatusBar() {
  engine_.system().setStatusBarHidden(!comm_device_->isIphoneX);
  comm_device_->calcSafeArea();
}

void App::seedRandom() {
  random_.seed(options_.seed.value_or(static_cast<uint64_t>(engine_.clock().wallSeconds())));
}

void App::buildCrashLog() {
  crash_report_ = std::make_unique<CrashReport>(platform_.crashReporting, *app_configuration_,
                                                comm_device_->isiOS);
  crash_report_->configure();
}

void App::buildAnalytics() {
  comm_analytics_ = std::make_unique<CommAnalytics>(platform_.analytics, *app_configuration_,
                                                    *comm_eventRecorder_, comm_device_->isiOS);
  if (app_configuration_->getBool(AppConfiguration::fbAnalyInit)) comm_analytics_->init();
}

void App::buildUiKit() {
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
}

void App::buildWallet() {
  coinsManager_ = std::make_unique<CoinsManager>(*ioUtils_, engine_.events());
}

void App::buildClocks() {
  const engine::Clock& clock = engine_.clock();
  std::optional<engine::dates::Zone> zone = engine::dates::Zone::load(clock.timeZone());
  if (!zone) engine::logLine(kTag, "unknown time zone \"" + clock.timeZone() + "\"; using UTC");
  networkClock_ = std::make_unique<NetworkClock>(
      engine_.http(), platform_.systemshare, engine_.events(), zone.value_or(engine::dates::Zone()),
      comm_device_->isiOS, timeSource());
  upTime_ = std::make_unique<UpTime>(*app_settings_, platform_.systemshare, comm_device_->isiOS);
}

void App::connectUiKit() {
  shareTargets_ = std::make_unique<InstalledShareTargets>(platform_.systemshare);
  utils_->connect({.configuration = app_configuration_.get(),
                   .clock = &engine_.clock(),
                   .timers = &engine_.timers(),
                   .storage = &engine_.storage(),
                   .system = &engine_.system(),
                   .storeReview = &platform_.storeReview,
                   .shareTargets = shareTargets_.get()});
  networkClock_->sync();
  upTime_->sync();
}

void App::buildAvatar() {
  avatarSays_ = std::make_unique<AvatarSays>(AvatarSaysServices{
      .http = engine_.http(),
      .storage = engine_.storage(),
      .appConfiguration = *app_configuration_,
      .analytics = *comm_analytics_,
      .useBuiltInAddress = !engine_.config().headless,
  });
  avatarShow_ = std::make_unique<AvatarShow>(AvatarServices{
      .stage = engine_.stage(),
      .assets = engine_.assets(),
      .transitions = engine_.transitions(),
      .timers = engine_.timers(),
      .sounds = *sounds_,
      .utils = *utils_,
      .random = random_,
      .appConfiguration = *app_configuration_,
      .avatarSays = *avatarSays_,
      .commDevice = *comm_device_,
  });
}

void App::buildNotifications() {
  notifications_handler_ = std::make_unique<NotificationsHandler>(
      platform_.localNotifications, platform_.push, *app_settings_, *app_configuration_,
      *comm_device_,
      NotificationsHooks{
          .showAlert =
              [this](SystemAlert a) {
                // The system's alert, drawn as the game's own popup: its frame, with the
                // message wrapped inside it.
                PopupOptions o;
                o.width = "b";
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
}

void App::buildLevels() {
  pinGenerator_ =
      std::make_unique<PinGenerator>(*coinsManager_, *app_configuration_, *app_settings_,
                                     *networkClock_, *upTime_, engine_.timers(), engine_.events());
  std::filesystem::path catalogue =
      options_.catalogueFile.empty()
          ? engine_.storage().dir(engine::Folder::Resource) / "puzzles.json"
          : std::filesystem::path(options_.catalogueFile);
  catalogue_ = Catalogue::load(catalogue);
  engine::logLine(kTag, "catalogue " + catalogue.string() + ": " +
                            std::to_string(catalogue_.size()) + " records");
  // A puzzle whose picture is missing from the resources is dealt as no puzzle: its level
  // takes the next usable one rather than a question over an empty picture.
  catalogue_.leaveOutWithoutPicture([this](const PuzzleRecord& r) {
    auto p = engine_.storage().path(engine::Folder::Resource, r.imagePath());
    std::error_code ec;
    return p && std::filesystem::is_regular_file(*p, ec);
  });
  levelMapper_ = std::make_unique<LevelMapper>(catalogue_, *ioUtils_, *app_configuration_, random_,
                                               AppConfiguration::VELDRASH_DEBUG);
}

void App::buildDailyModules() {
  dailyChecks_ = std::make_unique<DailyChecks>(
      *coinsManager_, *app_settings_, *networkClock_, engine_.timers(),
      [this](int64_t days) { aches_->aggregateOpens(days); });
  reminders_ = std::make_unique<Reminders>(*app_settings_, *pinGenerator_, *notifications_handler_);
  videoReward_ =
      std::make_unique<VideoReward>(*app_settings_, *app_configuration_, *coinsManager_,
                                    [this](const std::string& sound) { sounds_->play(sound); });
}

void App::buildAchievements() {
  gameCenter_ = std::make_unique<CommGGGameCenter>(platform_.gameServices, *comm_eventRecorder_,
                                                   comm_device_->isiOS, comm_device_->isSimulator);
  aches_ = std::make_unique<Aches>(*gameCenter_, *ioUtils_, *networkClock_, comm_device_->isiOS);
  levelsAchieve_ =
      std::make_unique<LevelsAchieve>(*gameCenter_, *app_settings_, comm_device_->isiOS);
  levelScores_ =
      std::make_unique<LevelScores>(*aches_, *gameCenter_, *app_configuration_, *app_settings_);
  gcSignIn_ = std::make_unique<GcSignIn>(
      GcSignIn::Parts{*gameCenter_, *aches_, *levelsAchieve_, *app_settings_, *app_configuration_,
                      *comm_eventRecorder_, *networkClock_, engine_.events()},
      comm_device_->isiOS, [this] { return utils_->withReviewGuy(2); });
}

void App::buildRewards() {
  coupons_ = std::make_unique<Coupons>(CouponsServices{
      .http = engine_.http(),
      .storage = engine_.storage(),
      .appConfiguration = *app_configuration_,
      .appSettings = *app_settings_,
      .eventRecorder = *comm_eventRecorder_,
      .networkClock = *networkClock_,
      .popup = *popup_,
  });
  shareDialogServices_ = std::make_unique<ShareDialogServices>(ShareDialogServices{
      .engine = engine_,
      .utils = *utils_,
      .shareTargets = *shareTargets_,
      .sceneNavigation = sceneNavigation_,
  });
  gameShare_ = std::make_unique<GameShare>(GameShareServices{
      .timers = engine_.timers(),
      .storage = engine_.storage(),
      .utils = *utils_,
      .systemshare = platform_.systemshare,
      .appConfiguration = *app_configuration_,
  });
  commFollow_ = std::make_unique<CommFollow>(*app_configuration_, platform_.systemshare);
  browser_ = std::make_unique<Browser>(*comm_device_, engine_.system(), platform_.systemshare);
  appRater_ = std::make_unique<AppRater>(*comm_eventRecorder_, *popup_, *utils_);
  shareCards_ = std::make_unique<ShareCards>(ShareCardServices{
      .engine = engine_,
      .utils = *utils_,
      .imageUtil = *imageUtil_,
      .sounds = *sounds_,
      .configuration = *app_configuration_,
      .settings = *app_settings_,
      .coinsManager = *coinsManager_,
      .networkClock = *networkClock_,
      .systemshare = platform_.systemshare,
      .sceneNavigation = sceneNavigation_,
      .aches = *aches_,
      .shareDialog = *shareDialogServices_,
      .commDevice = *comm_device_,
  });
  payPendingWheelPrize(*app_settings_, prizeServices(), *aches_);
}

void App::buildPurchases() {
  iap_ = std::make_unique<Iap>(IapServices{
      .store = platform_.store,
      .timers = engine_.timers(),
      .stage = engine_.stage(),
      .assets = engine_.assets(),
      .io = *ioUtils_,
      .isIos = comm_device_->isiOS,
      .isAndroid = comm_device_->isAndroid,
  });
  addCoins_ = std::make_unique<AddCoins>(AddCoinsServices{
      .engine = engine_,
      .coinsManager = *coinsManager_,
      .appSettings = *app_settings_,
      .iap = *iap_,
      .popup = *popup_,
      .utils = *utils_,
      .utilsWidget = *utils_widget_,
      .sceneNavigation = sceneNavigation_,
      .shareDialog = *shareDialogServices_,
      .gameShare = *gameShare_,
      .adsRemoved = [this] { ads_->banner().hide(); },
  });
  // Started on every device, not only where the prices are wanted at once: a payment the
  // last run did not see through is delivered at start and must be credited then.
  iap_->load();
  (void)iap_->isAvailable();
}

void App::buildOffers() {
  hintUtils_ = std::make_unique<HintUtils>(HintUtilsServices{
      .engine = engine_,
      .utils = *utils_,
      .appConfiguration = *app_configuration_,
      .appSettings = *app_settings_,
      .coinsManager = *coinsManager_,
      .networkClock = *networkClock_,
      .commFollow = *commFollow_,
      .browser = *browser_,
      .video = &ads_->video(),
      .offerwalls = &ads_->offerwalls(),
  });
  hintUtils_->payDueAwards();
  getHintsServices_ = std::make_unique<GetHintsServices>(GetHintsServices{
      .engine = engine_,
      .utils = *utils_,
      .sounds = *sounds_,
      .appSettings = *app_settings_,
      .sceneNavigation = sceneNavigation_,
      .hintUtils = *hintUtils_,
      .video = &ads_->video(),
      .showBuyDialog =
          [this](engine::Group& view, std::function<void()> onClosed) {
            addCoins_->showBuyDialog(view, std::move(onClosed));
          },
      .showShareDialog =
          [this](engine::Group& view, const Change& award, std::function<void()> onClosed) {
            addCoins_->showShareDialog(view, award, std::move(onClosed));
          },
  });
  getHints_ = std::make_unique<GetHints>(*getHintsServices_);
}

void App::buildNews() {
  adBanner_ = std::make_unique<AdBanner>(AdBannerServices{
      .engine = engine_,
      .appConfiguration = *app_configuration_,
      .commDevice = *comm_device_,
      .commFollow = *commFollow_,
      .utils = *utils_,
      .random = random_,
  });
  logoPromotion_ = std::make_unique<LogoPromotion>(LogoPromotionServices{
      .engine = engine_,
      .appConfiguration = *app_configuration_,
      .appSettings = *app_settings_,
      .networkClock = *networkClock_,
      .commDevice = *comm_device_,
      .browser = *browser_,
      .commFollow = *commFollow_,
      .popup = *popup_,
      .utils = *utils_,
      .imageUtil = *imageUtil_,
      .avatar = *avatarShow_,
      .adBanner = *adBanner_,
      .sceneNavigation = sceneNavigation_,
  });
}

void App::buildAds() {
  ads_ = std::make_unique<Ads>(AdsServices{
      .sdk = platform_.ads,
      .consentPlatform = platform_.consent,
      .offerwalls = platform_.offerwalls,
      .timers = engine_.timers(),
      .system = engine_.system(),
      .config = *app_configuration_,
      .settings = *app_settings_,
      .recorder = *comm_eventRecorder_,
      .device = *comm_device_,
      .crashLog = *crash_report_,
      .inFirstReviewWindow = [this] { return utils_->withReviewGuy(1); },
      .showTrackingAsk = [this](TrackingAsk ask) { showTrackingAsk(std::move(ask)); },
      .showConsentNotice = [this](ConsentNotice notice) { showConsentNotice(std::move(notice)); },
      .textHeight =
          [this](const std::string& text, double size, double width) {
            engine::TextStyle s;
            s.text = text;
            s.font = utils_->mainFont();
            s.size = size;
            s.wrapWidth = width;
            return engine_.assets().measureText(s).h;
          },
      .draw = [this] { return static_cast<double>(random_.next() >> 11) * 0x1.0p-53; },
  });
  ads_->start([this] { videoReward_->paid(); });
  connectAds();
}

void App::showTrackingAsk(TrackingAsk ask) {
  PopupOptions o;
  o.title = ask.title;
  o.titleSize = ask.titleSize;
  o.text = ask.text;
  o.positiveText = ask.positive;
  o.negativeText = ask.negative;
  o.width = "c";  // the widest frame, stretched to the asked width
  o.widthPx = ask.width;
  o.height = ask.height;
  o.stackedButtons = ask.stackedButtons;
  o.buttonWidth = ask.buttonWidth;
  o.buttonTextSize = ask.buttonTextSize;
  o.buttonsInside = true;
  o.closeable = ask.closeable;
  o.onComplete = [ask](const std::string& button, const engine::TapEvent&) {
    if (button == Popup::kPositive && ask.onPositive) ask.onPositive();
    if (button == Popup::kNegative && ask.onNegative) ask.onNegative();
  };
  popup_->show(std::move(o));
}

void App::showConsentNotice(ConsentNotice notice) {
  engine::Assets& assets = engine_.assets();
  // White on the dialog's dark paper; the link in a light blue, underlined.
  const engine::Color white{1, 1, 1, 1};
  const engine::Color linkBlue = *engine::Color::fromHex("#9fd4ff");
  auto textStyle = [&](const std::string& text, double size) {
    engine::TextStyle s;
    s.text = text;
    s.font = utils_->mainFont();
    s.size = size;
    s.align = engine::TextAlign::Center;
    s.wrapWidth = notice.messageWidth;
    s.color = white;
    return s;
  };
  // The message, and under it the privacy link: a tappable, underlined line.
  auto content = std::make_shared<engine::Group>();
  content->setName("consent.content");
  auto message = content->add<engine::Text>(assets, textStyle(notice.message, notice.messageSize));
  message->setName("consent.message");
  double bottom = message->height() / 2;
  if (!notice.privacyText.empty()) {
    auto link = content->add<engine::Group>();
    link->setName("consent.privacyLink");
    engine::TextStyle linkStyle = textStyle(notice.privacyText, notice.linkSize);
    linkStyle.wrapWidth = 0;  // one line, underlined as wide as it reads
    linkStyle.color = linkBlue;
    auto label = link->add<engine::Text>(assets, linkStyle);
    label->setName("consent.privacyText");
    auto line = link->add<engine::Rectangle>(label->width() + 2 * notice.linkOverhang,
                                             notice.linkUnderline);
    line->setFill(linkBlue);
    line->setY(label->height() / 2 + notice.linkUnderline);
    link->setY(bottom + Popup::kContentGap + label->height() / 2);
    bottom += Popup::kContentGap + label->height() + notice.linkUnderline * 1.5;
    link->addTapListener([open = notice.openPrivacy](const engine::TapEvent&) {
      if (open) open();
      return true;
    });
  }
  // Centred on the group's own origin, as the popup places it.
  const double top = -message->height() / 2;
  for (const auto& child : content->children()) child->setY(child->y() - (top + bottom) / 2);

  PopupOptions o;
  o.title = notice.title;
  o.titleSize = notice.titleSize;
  o.content = content;
  o.width = "c";
  o.widthPx = notice.width;
  if (notice.height > 0) o.height = notice.height;
  o.positiveText = notice.ok;
  o.buttonWidth = notice.buttonWidth;
  o.buttonTextSize = notice.buttonTextSize;
  o.buttonsInside = true;
  o.closeable = notice.closeable;
  o.onComplete = [notice](const std::string& button, const engine::TapEvent&) {
    if (button == Popup::kPositive && notice.onOk) notice.onOk();
  };
  popup_->show(std::move(o));
}

void App::connectAds() {
  // The level scene: a fresh "P1" and video with every question, the paced interstitial, the
  // tracking or consent ask as it shows, the banner and the room it takes.
  levelAds_ = LevelAds{
      .fullscreen = &ads_->fullscreen(),
      .banner = &ads_->banner(),
      .video = &ads_->video(),
      .consent = &ads_->consent(),
  };
  // The wheel: the earn-a-spin video and the entrance ad on the way home.
  wheelAds_ = WheelAds{.fullscreen = &ads_->fullscreen(), .video = &ads_->video()};
  // The home screen: the entrance ad on the way to play, no banner on it, one loaded for later.
  menuAds_ = MenuAds{.fullscreen = &ads_->fullscreen(), .banner = &ads_->banner()};
}

void App::entranceAdPreload() {
  ads_->fullscreen().startOrResume();
}

PrizeServices App::prizeServices() {
  return PrizeServices{engine_.assets(), *coinsManager_};
}

void App::buildBackKey() {
  backExitAdRule_ = std::make_unique<BackExitAdRule>(
      *comm_eventRecorder_, *app_configuration_, comm_device_->isAndroid,
      [this](const std::string& placement) { ads_->fullscreen().show(placement, false, false); });
  backKey_ = std::make_unique<BackKey>(
      sceneNavigation_,
      BackKeyHooks{
          // The video's own screen owns the back key while it plays: the scene under it stays.
          .adsOnBackPressed =
              [this] { return ads_->fullscreen().onBackPressed() || ads_->video().onScreen(); },
          .backExitAd = [this] { return backExitAdRule_->apply(); },
          .exitApp = [this] { engine_.system().requestExit(); },
          .sceneChanging = [this] { return engine_.scenes().inputBlocked(); },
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
  registerScenes();
  engine_.scenes().gotoScene(SceneMainMenu::kName);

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

void App::registerScenes() {
  menuServices_ = std::make_unique<MenuServices>(MenuServices{
      .engine = engine_,
      .commDevice = *comm_device_,
      .appConfiguration = *app_configuration_,
      .appSettings = *app_settings_,
      .sceneNavigation = sceneNavigation_,
      .utils = *utils_,
      .sounds = *sounds_,
      .popup = *popup_,
      .coinsManager = *coinsManager_,
      .networkClock = *networkClock_,
      .analytics = *comm_analytics_,
      .crashReport = *crash_report_,
      .aches = *aches_,
      .logoPromotion = *logoPromotion_,
      .gameCenter = *gameCenter_,
      .notifications = *notifications_handler_,
      .gameShare = *gameShare_,
      .shareDialogServices = *shareDialogServices_,
      .coupons = *coupons_,
      .commFollow = *commFollow_,
      .browser = *browser_,
      .getHints = *getHints_,
      .addCoins = *addCoins_,
      .ads = menuAds_,
      .hooks = menuHooks_,
      .toast = *toast_,
      .parse = *parseModWrapper_,
      .photoPicker = platform_.photoPicker,
  });
  registerSceneMainMenu(engine_.scenes(), *menuServices_);
  levelServices_ = std::make_unique<LevelServices>(LevelServices{
      .engine = engine_,
      .commDevice = *comm_device_,
      .appConfiguration = *app_configuration_,
      .appSettings = *app_settings_,
      .random = random_,
      .sceneNavigation = sceneNavigation_,
      .utils = *utils_,
      .sounds = *sounds_,
      .imageUtil = *imageUtil_,
      .popup = *popup_,
      .coinsManager = *coinsManager_,
      .pinGenerator = *pinGenerator_,
      .levelMapper = *levelMapper_,
      .analytics = *comm_analytics_,
      .crashReport = *crash_report_,
      .levelScores = *levelScores_,
      .notifications = *notifications_handler_,
      .avatar = *avatarShow_,
      .hintUtils = *hintUtils_,
      .getHints = *getHints_,
      .aches = *aches_,
      .levelsAchieve = *levelsAchieve_,
      .appRater = *appRater_,
      .shareCards = *shareCards_,
      .addCoins = *addCoins_,
      .adBanner = *adBanner_,
      .ads = levelAds_,
      .hooks = levelHooks_,
      .parts = {.guidance = options_.guidance},
  });
  registerSceneLevel(engine_.scenes(), *levelServices_, SceneMainMenu::kName);
  wheelServices_ = std::make_unique<WheelServices>(WheelServices{
      .engine = engine_,
      .commDevice = *comm_device_,
      .appConfiguration = *app_configuration_,
      .appSettings = *app_settings_,
      .eventRecorder = *comm_eventRecorder_,
      .random = random_,
      .sceneNavigation = sceneNavigation_,
      .utils = *utils_,
      .sounds = *sounds_,
      .popup = *popup_,
      .coinsManager = *coinsManager_,
      .networkClock = *networkClock_,
      .analytics = *comm_analytics_,
      .crashReport = *crash_report_,
      .aches = *aches_,
      .ads = wheelAds_,
      .addCoins = *addCoins_,
  });
  registerSceneWheel(engine_.scenes(), *wheelServices_);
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
  ads_->video().resume();
  ads_->banner().resume();
  ads_->fullscreen().resume();
  if (comm_device_->isAndroid) engine_.system().setImmersive(true);
  entranceAdPreload();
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
  ads_->fullscreen().resume();
  ads_->video().resume();
  ads_->banner().resume();
  entranceAdPreload();
  if (comm_device_->isAndroid) engine_.system().setImmersive(true);
  engine_.timers().after(
      kResumeOnResumeMs, [this] { pinGenerator_->gameResumed(); }, scope_.owner());
  attachReminders();
}

void App::applicationSuspend() {
  upTime_->register_();
  comm_eventRecorder_->record("appSuspended");
  ads_->banner().pause();
  ads_->fullscreen().pause();
  ads_->video().pause();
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

}  // namespace tarvok::game
