// The level scene is built on the modules it uses, without the App: the services struct is
// filled here by hand, as a new screen's test would fill its own, and the scene plays a
// question through it.
#include <gtest/gtest.h>

#include "LevelGame.h"
#include "app/lib/DesktopPlatform.h"
#include "engine/core/EventLog.h"
#include "game/achievements/Aches.h"
#include "game/achievements/comm_GGGameCenter.h"
#include "game/achievements/levelScores.h"
#include "game/achievements/levelsAchieve.h"
#include "game/common/GameRandom.h"
#include "game/common/sceneNavigation.h"
#include "game/config/app_configuration.h"
#include "game/config/comm_device.h"
#include "game/level/catalogue/levelMapper.h"
#include "game/news/AdBanner.h"
#include "game/offers/HintUtils.h"
#include "game/offers/popup_GetHints.h"
#include "game/persistence/app_settings.h"
#include "game/persistence/comm_eventRecorder.h"
#include "game/persistence/ioUtils.h"
#include "game/services/comm_analytics.h"
#include "game/services/crash_report.h"
#include "game/services/notifications_handler.h"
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
#include "game/ui/imageUtil.h"
#include "game/ui/popup.h"
#include "game/ui/shareTargets.h"
#include "game/ui/utils.h"
#include "game/ui/utils_widget.h"
#include "game/wallet/pinGenerator.h"

namespace tarvok::game::leveltest {
namespace {

// Every module the level scene reaches, each built on the ones below it.
struct Modules {
  // Members are built in the order they are declared at the end of the struct, whatever the order
  // of this list. A module may therefore take only members declared above its own, and a new one
  // needs its place in both lists. The fields named with a dot must likewise follow the order of
  // the struct they fill, or the code does not compile.
  explicit Modules(const std::string& catalogueFile)
      : engine(uitest::headlessConfig(docs, tmp, "desktop")),
        platform(engine),
        device(DeviceFacts{.modelName = "Desktop", .pixelWidth = 800, .pixelHeight = 1422}),
        io(engine.storage()),
        settings(io),
        config(device, settings, random),
        sounds(engine.audio(), settings),
        imageUtil(engine.assets(), engine.transitions()),
        utils(engine.transitions(), engine.input(), engine.stage(), engine.assets(), sounds, device,
              navigation, random),
        popup(engine.scenes(), engine.timers(), utils, navigation),
        coins(io, engine.events()),
        clock(engine.http(), platform.systemshare, engine.events(), engine::dates::Zone(), false,
              std::nullopt),
        upTime(settings, platform.systemshare, false),
        pins(coins, config, settings, clock, upTime, engine.timers(), engine.events()),
        catalogue(Catalogue::load(catalogueFile)),
        levels(catalogue, io, config, random),
        recorder(io, engine.clock()),
        analytics(platform.analytics, config, recorder, false),
        crash(platform.crashReporting, config, false),
        gameCenter(platform.gameServices, recorder, false, true),
        aches(gameCenter, io, clock, false),
        scores(aches, gameCenter, config, settings),
        notifications(platform.localNotifications, platform.push, settings, config, device, {}),
        avatarSays({.http = engine.http(),
                    .storage = engine.storage(),
                    .appConfiguration = config,
                    .analytics = analytics,
                    .useBuiltInAddress = false}),
        avatar({.stage = engine.stage(),
                .assets = engine.assets(),
                .transitions = engine.transitions(),
                .timers = engine.timers(),
                .sounds = sounds,
                .utils = utils,
                .random = random,
                .appConfiguration = config,
                .avatarSays = avatarSays,
                .commDevice = device}),
        levelsAchieve(gameCenter, settings, false),
        appRater(recorder, popup, utils),
        widget(engine.stage(), engine.transitions()),
        shareTargets(platform.systemshare),
        shareDialog{engine, utils, shareTargets, navigation},
        gameShare({engine.timers(), engine.storage(), utils, platform.systemshare, config}),
        iap({.store = platform.store,
             .timers = engine.timers(),
             .stage = engine.stage(),
             .assets = engine.assets(),
             .io = io}),
        addCoins({.engine = engine,
                  .coinsManager = coins,
                  .appSettings = settings,
                  .iap = iap,
                  .popup = popup,
                  .utils = utils,
                  .utilsWidget = widget,
                  .sceneNavigation = navigation,
                  .shareDialog = shareDialog,
                  .gameShare = gameShare,
                  .adsRemoved = {}}),
        shareCards({.engine = engine,
                    .utils = utils,
                    .imageUtil = imageUtil,
                    .sounds = sounds,
                    .configuration = config,
                    .settings = settings,
                    .coinsManager = coins,
                    .networkClock = clock,
                    .systemshare = platform.systemshare,
                    .sceneNavigation = navigation,
                    .aches = aches,
                    .shareDialog = shareDialog,
                    .commDevice = device}),
        follow(config, platform.systemshare),
        browser(device, engine.system(), platform.systemshare),
        hintUtils({.engine = engine,
                   .utils = utils,
                   .appConfiguration = config,
                   .appSettings = settings,
                   .coinsManager = coins,
                   .networkClock = clock,
                   .commFollow = follow,
                   .browser = browser}),
        getHintsServices{.engine = engine,
                         .utils = utils,
                         .sounds = sounds,
                         .appSettings = settings,
                         .sceneNavigation = navigation,
                         .hintUtils = hintUtils},
        getHints(getHintsServices),
        adBanner({.engine = engine,
                  .appConfiguration = config,
                  .commDevice = device,
                  .commFollow = follow,
                  .utils = utils,
                  .random = random}),
        services{.engine = engine,
                 .commDevice = device,
                 .appConfiguration = config,
                 .appSettings = settings,
                 .random = random,
                 .sceneNavigation = navigation,
                 .utils = utils,
                 .sounds = sounds,
                 .imageUtil = imageUtil,
                 .popup = popup,
                 .coinsManager = coins,
                 .pinGenerator = pins,
                 .levelMapper = levels,
                 .analytics = analytics,
                 .crashReport = crash,
                 .levelScores = scores,
                 .notifications = notifications,
                 .avatar = avatar,
                 .hintUtils = hintUtils,
                 .getHints = getHints,
                 .aches = aches,
                 .levelsAchieve = levelsAchieve,
                 .appRater = appRater,
                 .shareCards = shareCards,
                 .addCoins = addCoins,
                 .adBanner = adBanner,
                 .ads = ads,
                 .hooks = hooks,
                 // The first level's tutorial would hold the pin back: it has its own tests.
                 .parts = {.guidance = false}} {}
  // This body runs before any member is destroyed, so the scenes go while services and the modules
  // behind it are still alive. Members then go in reverse order, services first and the engine
  // near the end, so scenes left to the engine would outlast the modules they were built on.
  ~Modules() { engine.scenes().destroyAll(); }

  // First because the engine's configuration is made from both folders, and so also the last to be
  // destroyed, after everything that could still use them.
  test::TempFolder docs, tmp;
  // Above the engine, so it is there while everything below is built and while it is torn down.
  engine::LogCapture quiet;
  engine::Engine engine;
  app::DesktopPlatform platform;
  // Not in the constructor's list, so it gets the same starting value in each Modules. It stands
  // above config, the first of the modules that take it.
  GameRandom random{1};
  // One object shared by utils, popup, the share and coin dialogs and the scene itself. The first
  // test reads returnTo from it to see what the scene was given.
  SceneNavigation navigation;
  CommDevice device;
  IoUtils io;
  AppSettings settings;
  AppConfiguration config;
  Sounds sounds;
  ImageUtil imageUtil;
  Utils utils;
  Popup popup;
  // The one wallet behind pins, addCoins, shareCards, hintUtils and services, so a charge made by
  // the scene can be read here.
  CoinsManager coins;
  NetworkClock clock;
  UpTime upTime;
  // Takes coins, config, settings, clock and upTime, and so has to stay below all five.
  PinGenerator pins;
  // Read from the file named to the constructor. It must stay above levels, which is built from
  // it.
  Catalogue catalogue;
  LevelMapper levels;
  // Shared by analytics, gameCenter and appRater. A mark that analytics leaves can therefore be
  // checked here without asking analytics.
  CommEventRecorder recorder;
  CommAnalytics analytics;
  CrashReport crash;
  // Stays above aches, scores and levelsAchieve, which are built on it; scores takes aches as
  // well.
  CommGGGameCenter gameCenter;
  Aches aches;
  LevelScores scores;
  NotificationsHandler notifications;
  AvatarSays avatarSays;
  AvatarShow avatar;
  LevelsAchieve levelsAchieve;
  AppRater appRater;
  UtilsWidget widget;
  InstalledShareTargets shareTargets;
  ShareDialogServices shareDialog;
  GameShare gameShare;
  Iap iap;
  AddCoins addCoins;
  ShareCards shareCards;
  CommFollow follow;
  Browser browser;
  HintUtils hintUtils;
  // A member rather than a temporary, so it lives at least as long as getHints, which is built
  // from it on the next line.
  GetHintsServices getHintsServices;
  GetHints getHints;
  AdBanner adBanner;
  // services refers to this very object, so a test can assign faces to it after Modules is built
  // and the scene still finds them.
  LevelAds ads;  // none: a run without the ad modules
  LevelHooks hooks;
  // Last, since it names modules from the whole list above. A scene is registered with this struct
  // alone.
  LevelServices services;
};

// Plays one wrong pin with real touches: the first tap leaves a candidate on the picture, the
// second confirms it, and the wallet, the placed pins and the recorder are then read from the
// modules themselves.
TEST(LevelServices, TheSceneBuiltOnItsModulesAloneShowsAQuestionAndChargesAWrongPin) {
  // Declared before m because the catalogue is written here first and Modules loads it while it is
  // being built.
  test::TempFolder files;
  Modules m(writeCatalogue(files));
  // Has to come before gotoScene, which finds the scene by its name. The last argument is the
  // scene to return to, checked below through navigation.
  registerSceneLevel(m.engine.scenes(), m.services, "scene_home");
  m.engine.scenes().gotoScene(SceneLevel::kName);
  m.engine.advance(2000);
  auto* scene = dynamic_cast<SceneLevel*>(m.engine.scenes().find(SceneLevel::kName));
  // Stops the test here, as the lines below use the pointer.
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(scene->level(), 1);
  EXPECT_EQ(firstNamed(scene->view(), "questionText")->describeText(), questionOf(1));
  EXPECT_EQ(m.navigation.returnTo, std::optional<std::string>("scene_home"));

  // Compared with the balance before the taps, so the check does not depend on how many pins a new
  // wallet starts with.
  const int64_t before = m.coins.pins();
  auto view = scene->pictureView();
  ASSERT_TRUE(view);
  // A press and a release of the same finger at the same point make a tap. The turn after them
  // lets the engine act on it before the next line looks at the result.
  auto tapAt = [&m](engine::Point at) {
    m.engine.touch(engine::TouchPhase::Began, 0, at);
    m.engine.touch(engine::TouchPhase::Ended, 0, at);
    m.engine.turn();
  };
  // The point is given in the picture's own coordinates, while touches are in content coordinates,
  // so it is converted through the picture's group and its fit scale.
  tapAt(pictureToContent(*view->group, view->fitScale, {250, 250}));
  ASSERT_NE(scene->candidate(), nullptr);
  // Can be read only after the first tap, since the confirm area belongs to the candidate. The tap
  // goes to its centre: an area starting at x 100 and 40 wide is tapped at x 120.
  const engine::Rect confirm = scene->candidate()->confirmArea().contentBounds();
  tapAt({confirm.x + confirm.w / 2, confirm.y + confirm.h / 2});
  EXPECT_EQ(m.coins.pins(), before - 1);
  EXPECT_EQ(scene->placedPins().size(), 1u);
  // The first level's report-once mark went to the analytics module the struct named.
  EXPECT_TRUE(m.recorder.hasOccured(CommAnalytics::reportOnceKey("Q1-open", std::nullopt)));
}

// The ads as the scene calls them, each call written down in order.
struct AdCalls {
  // One list for all the fakes, so the order of calls between different faces can be checked too.
  // Each fake keeps a reference to the AdCalls it was built in, so a copy of the struct would
  // still write to the first one.
  std::vector<std::string> calls;
  // Read at the moment of the call, so a test can set it after the fakes are built.
  bool idfaDue = false;
  struct Fullscreen : FullscreenAdsFace {
    AdCalls& log;
    explicit Fullscreen(AdCalls& l) : log(l) {}
    void questionShown() override { log.calls.push_back("questionShown"); }
    void levelMoment() override { log.calls.push_back("levelMoment"); }
    // The answer decides what the scene does next: after false it goes on to the consent ask,
    // after true it does not.
    bool showIDFA(const std::string& name) override {
      log.calls.push_back("showIDFA " + name);
      return log.idfaDue;
    }
    // Only the name is logged; the span and the flag are dropped, so a test cannot check them
    // here.
    void showImmediateWithSpan(const std::string& name, int64_t, bool) override {
      log.calls.push_back("showImmediateWithSpan " + name);
    }
  } fullscreen{*this};
  struct Banner : BannerFace {
    AdCalls& log;
    explicit Banner(AdCalls& l) : log(l) {}
    void load() override { log.calls.push_back("banner load"); }
    void show(const std::string&) override { log.calls.push_back("banner show"); }
    void hide() override { log.calls.push_back("banner hide"); }
    double Height() const override { return 90; }
  } banner{*this};
  struct Video : VideoPreload {
    AdCalls& log;
    explicit Video(AdCalls& l) : log(l) {}
    void load() override { log.calls.push_back("video load"); }
  } video{*this};
  struct Ask : ConsentAsk {
    AdCalls& log;
    explicit Ask(AdCalls& l) : log(l) {}
    // The placement is logged as its enum number, which is where the expected "consent 2" comes
    // from. Renumbering Placement would change that text.
    bool possibleShowConsent(Placement moment) override {
      log.calls.push_back("consent " + std::to_string(static_cast<int>(moment)));
      return true;
    }
  } consent{*this};
  // Gives out pointers to this object's own fakes, so what the scene calls through them ends up in
  // this calls list.
  LevelAds faces() {
    return {.fullscreen = &fullscreen, .banner = &banner, .video = &video, .consent = &consent};
  }
};

TEST(LevelServices, TheSceneAsksTheAdsForTrackingOrConsentAsItShowsAndPreloadsEachQuestion) {
  struct Case {
    bool idfaDue;
    // The complete list in order: a call too many, such as "banner load", fails the case just as a
    // missing one does.
    std::vector<std::string> calls;
  };
  // The tracking explanation, when it is due, stands in for the consent ask of a finished level.
  const Case cases[] = {
      {false, {"questionShown", "video load", "showIDFA P1", "consent 2"}},
      {true, {"questionShown", "video load", "showIDFA P1"}},
  };
  for (const Case& c : cases) {
    // Both cases fail on the same lines, so the trace tells which one it was.
    SCOPED_TRACE(c.idfaDue);
    test::TempFolder files;
    // New folders and modules for each case, so nothing saved while the first one ran can change
    // the calls of the second.
    Modules m(writeCatalogue(files));
    AdCalls ads;
    ads.idfaDue = c.idfaDue;
    // Set before the scene opens, because "questionShown" and "video load" are expected from the
    // opening itself.
    m.ads = ads.faces();
    registerSceneLevel(m.engine.scenes(), m.services, "scene_home");
    m.engine.scenes().gotoScene(SceneLevel::kName);
    m.engine.advance(2000);
    ASSERT_NE(m.engine.scenes().find(SceneLevel::kName), nullptr);
    // Level 1 is below the banner's first level: no banner.
    EXPECT_EQ(ads.calls, c.calls);
  }
}

}  // namespace
}  // namespace tarvok::game::leveltest
