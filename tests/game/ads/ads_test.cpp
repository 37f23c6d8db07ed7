// The advertising facades against the desktop ad network, steered per case, on virtual time.
#include "platform/ads.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/EventLog.h"
#include "engine/core/Log.h"
#include "game/TestKit.h"
#include "game/ads/Consent.h"
#include "game/ads/comm_admobNetwork.h"
#include "game/ads/comm_admobVideo.h"
#include "game/ads/comm_admobWrapper.h"
#include "game/ads/comm_bannerNetworks.h"
#include "game/ads/comm_fullscreenAds.h"
#include "game/ads/comm_offerwalls.h"
#include "game/ads/comm_videoNetworks.h"
#include "game/ads/config_networks_ids.h"
#include "game/ads/config_placements.h"
#include "game/common/GameRandom.h"
#include "game/config/app_configuration.h"
#include "game/config/comm_device.h"
#include "game/persistence/app_settings.h"
#include "game/persistence/comm_eventRecorder.h"
#include "game/shell/videoReward.h"
#include "game/wallet/coinsManager.h"

namespace tarvok::game {
namespace {

using nlohmann::json;
using platform::AdKind;
using Outcome = platform::DesktopAdNetwork::Outcome;
using Status = CommPlacement::Status;

// A phone large enough for banners. The small Android in the banner table, 3.2 inches high, gets
// none.
DeviceFacts android() {
  return DeviceFacts{
      .modelName = "Pixel", .pixelWidth = 1080, .pixelHeight = 1920, .heightInches = 4.8};
}
DeviceFacts iphoneX() {
  return DeviceFacts{
      .modelName = "iPhone", .architecture = "iPhone10,3", .pixelWidth = 1125, .pixelHeight = 2436};
}

// The whole advertising stack of one run over a documents folder and a virtual clock.
struct Ads {
  // Members are built in this order and lean on the ones above them: the configuration on device,
  // settings and random, the SDK on the timers and the log, the wrapper on the SDK and the
  // configuration. Moving one up would hand it something not yet built.
  testkit::Files files;
  testkit::Time time;
  engine::EventLog log;
  engine::EventBus bus;
  engine::LogCapture quiet;
  CommDevice device;
  AppSettings settings{files.io};
  // A fixed seed keeps whatever is drawn from it the same in each run.
  GameRandom random{7};
  JsonConfigSource remote;
  AppConfiguration config{device, settings, random};
  CommEventRecorder recorder{files.io, time.clock};
  platform::DesktopAdNetwork sdk{time.timers, log};
  CommAdmobWrapper wrapper{sdk, time.timers, config};
  CommAdmobNetwork admob{wrapper};
  // Worked out before the constructor body adds the remote values, so it does not reflect them. A
  // test about configured ids has to call forPlatform() again.
  ConfigNetworksIds ids;
  // Read through a function each time it is needed, so a test can change it in the middle of a
  // run.
  int64_t solved = 10;
  std::vector<TrackingAsk> asks;
  std::unique_ptr<CommFullscreenAds> fs;
  std::vector<std::string> shown;

  explicit Ads(DeviceFacts facts = android(), json values = json::object(),
               platform::DesktopAdNetwork::Start start = platform::DesktopAdNetwork::Start::Normal)
      : device(std::move(facts)), ids(ConfigNetworksIds::forPlatform(device.isiOS, config)) {
    remote.setValues(std::move(values));
    config.addSource("firebase", remote);
    // Has to be chosen before fullscreen(), because the facade's init is what starts the SDK.
    sdk.setStart(start);
  }
  CommFullscreenAds::Deps deps() {
    return CommFullscreenAds::Deps{.config = config,
                                   .settings = settings,
                                   .recorder = recorder,
                                   .device = device,
                                   .timers = time.timers,
                                   .solvedLevels = [this] { return solved; },
                                   .showTrackingAsk = [this](TrackingAsk a) { asks.push_back(a); },
                                   .inFirstReviewWindow = [] { return false; }};
  }
  // Builds a new facade on each call and drops the one before, so a reference from an earlier call
  // is no longer valid. Without a table the placements come from the configuration.
  CommFullscreenAds& fullscreen(std::optional<std::map<std::string, CommPlacement>> table = {}) {
    fs = std::make_unique<CommFullscreenAds>(
        deps(), table ? std::move(*table)
                      : ConfigPlacements::fsPlacements(config, ids, admob, device.isAndroid));
    fs->init([this](const std::string& n) { shown.push_back(n); });
    return *fs;
  }
  // The platform's records of one kind since the last call (the others are dropped).
  std::vector<json> take(const std::string& kind) {
    std::vector<json> out;
    for (auto& e : log.take())
      if (e["kind"] == kind) out.push_back(e);
    return out;
  }
  // Keeps all kinds in the order they happened. Use it to check two kinds over the same stretch,
  // since take() for the first would throw the second away.
  std::vector<json> all() {
    std::vector<json> out;
    for (auto& e : log.take()) out.push_back(e);
    return out;
  }
  static size_t count(const std::vector<json>& events, const std::string& kind) {
    size_t n = 0;
    for (auto& e : events) n += e["kind"] == kind;
    return n;
  }
  // The SDK is started by the full-screen facade's init, as at start-up.
  void started() {
    // A facade the test has already built, perhaps with its own table, is kept.
    if (!fs) fullscreen();
    time.advance(platform::DesktopAdNetwork::kStartMs);
  }
  // Loads take the network's load time; a show starts a little later.
  void settle() {
    // Long enough for one load and the show after it. A chain needs one settle() for each unit
    // that fails before the one that fills.
    time.advance(platform::DesktopAdNetwork::kLoadMs + platform::DesktopAdNetwork::kShowMs + 100);
  }
  void closeAd() { time.advance(platform::DesktopAdNetwork::kInterstitialCloseMs + 200); }
};

// --- The wrapper: the hold until the SDK has started, the time-out, events by kind ---------

TEST(AdmobWrapper, LoadsBeforeTheStartAreSentOnceAfterItAndNotAgainOnALaterStart) {
  // A load asked for before the start is held as a pending call. Either the start or the time-out
  // releases it, whichever comes first, and the other must then find nothing left to send. With a
  // time-out of 0 or one that is not a number, only the start can release it.
  struct Case {
    const char* name;
    platform::DesktopAdNetwork::Start start;
    // Held as JSON because a case gives text where a number belongs.
    json timeout;
    int64_t waitMs;
    size_t loadsAfterWait;
  } cases[] = {
      {"normal start", platform::DesktopAdNetwork::Start::Normal, 35000, 600, 1},
      {"slow start, time-out first", platform::DesktopAdNetwork::Start::Slow, 1000, 1100, 1},
      {"never starts, default time-out", platform::DesktopAdNetwork::Start::Never, 35000, 35100, 1},
      {"time-out off (xxx)", platform::DesktopAdNetwork::Start::Never, "xxx", 100000, 0},
      {"time-out off (0)", platform::DesktopAdNetwork::Start::Never, 0, 100000, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Ads a(android(), {{"admobInitTimeout", c.timeout}}, c.start);
    CommFullscreenAds& fs = a.fullscreen();
    fs.load("P1");
    EXPECT_EQ(a.take("adLoad").size(), 0u);
    // The SDK has not started yet, so the load exists only in the wrapper and the network has seen
    // nothing.
    EXPECT_EQ(a.wrapper.pendingCalls(), 1u);
    a.time.advance(c.waitMs);
    EXPECT_EQ(a.take("adLoad").size(), c.loadsAfterWait);
    // The real start arriving later sends nothing again.
    a.time.advance(platform::DesktopAdNetwork::kSlowStartMs);
    EXPECT_EQ(a.take("adLoad").size(), 0u);
  }
}

// The held load goes out at 2000 ms and fails within the load time. busy() has to fall then,
// because shows asked for while it is true are at best queued.
TEST(AdmobWrapper, TheSdkThatNeverStartsDoesNotBlockTheGamePastTheTimeOut) {
  Ads a(android(), {{"admobInitTimeout", 2000}}, platform::DesktopAdNetwork::Start::Never);
  CommFullscreenAds& fs = a.fullscreen();
  fs.show("P1", false, false);  // busy, waiting for the load
  EXPECT_TRUE(fs.busy());
  a.time.advance(2000 + platform::DesktopAdNetwork::kLoadMs + 10);
  // The SDK really never started: the load fails, the chain ends and the facade is free.
  EXPECT_FALSE(fs.busy());
  // Back to None, not left at loading, so the placement can be loaded again.
  EXPECT_EQ(fs.placement("P1")->status, Status::None);
}

TEST(AdmobWrapper, OddEventsAreLoggedOnceAndIgnored) {
  testkit::Files files;
  testkit::Time time;
  engine::EventLog log;
  std::string lines;
  // Collects the lines itself so the repeats can be counted, which is why this test builds its own
  // parts instead of using Ads with its capture.
  engine::LogCapture capture([&](std::string_view tag, std::string_view msg) {
    lines += std::string(tag) + " " + std::string(msg) + "\n";
  });
  CommDevice device(android());
  AppSettings settings(files.io);
  GameRandom random(1);
  AppConfiguration config(device, settings, random);
  platform::DesktopAdNetwork sdk(time.timers, log);
  CommAdmobWrapper wrapper(sdk, time.timers, config);
  std::vector<AdEvent> got;
  wrapper.initFullscreen([&](const AdEvent& e) { got.push_back(e); });
  // Both listeners write to one list, which shows the order of the events and also that none
  // reached a listener when none should.
  wrapper.initVideo([&](const AdEvent& e) { got.push_back(e); });
  for (int i = 0; i < 3; ++i) {
    wrapper.onSdkEvent({"exploded", "interstitial", "admob", "{}"});
    wrapper.onSdkEvent({"loaded", "popunder", "admob", "{}"});
  }
  EXPECT_TRUE(got.empty());
  auto occurrences = [&](const std::string& s) {
    size_t n = 0;
    // Moves on by one character after each hit, so each place where the text occurs is counted.
    for (size_t at = lines.find(s); at != std::string::npos; at = lines.find(s, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(occurrences("unknown ad phase exploded"), 1u);
  EXPECT_EQ(occurrences("unknown ad kind popunder"), 1u);
  // Data that does not decode counts as empty; a reward of any kind goes to the video.
  wrapper.onSdkEvent({"displayed", "interstitial", "admob", "not json"});
  wrapper.onSdkEvent({"reward", "interstitial", "admob", R"({"adUnitId":"v","isError":false})"});
  ASSERT_EQ(got.size(), 2u);
  // The SDK's phase "displayed" reaches the facades under the type "shown".
  EXPECT_EQ(got[0].type, "shown");
  EXPECT_EQ(got[0].placement, "");
  EXPECT_EQ(got[1].type, "reward");
  EXPECT_EQ(got[1].placement, "v");
}

TEST(AdmobWrapper, BannerLoadsAndShowsThatCrossEndInTheStateLastAskedFor) {
  Ads a;
  const std::string unit = a.ids.admob_ingame_banner;
  a.started();
  // A show while loadBanner's load is under way shows as soon as it has loaded.
  a.admob.loadBanner(unit);
  EXPECT_EQ(a.wrapper.bannerStatus(), CommAdmobWrapper::BannerState::Loading);
  a.admob.showBanner(unit, {}, "");
  // The show joins the load already under way. A second load here would mean that the wrapper had
  // lost track of it.
  EXPECT_EQ(a.take("adLoad").size(), 1u);
  a.settle();
  EXPECT_EQ(a.wrapper.bannerStatus(), CommAdmobWrapper::BannerState::Visible);
  EXPECT_EQ(a.sdk.bannerShown(), unit);
  // A hide during a load: the banner that finishes loading is not shown.
  a.admob.hideBanner();
  // Empties the log so that the check for shows below covers only the second round.
  a.log.take();
  a.admob.showBanner(unit, {}, "");
  // The last wish wins: the load still finishes, but the state becomes Invisible and the network
  // is never told to show.
  a.admob.hideBanner();
  a.settle();
  EXPECT_EQ(a.take("adShow").size(), 0u);
  EXPECT_FALSE(a.sdk.bannerShown());
  EXPECT_EQ(a.wrapper.bannerStatus(), CommAdmobWrapper::BannerState::Invisible);
}

// --- Placements --------------------------------------------------------------------------

TEST(ConfigPlacements, ChainsFromTheNetworkListAndBackOnAndroidOnly) {
  struct Case {
    const char* name;
    DeviceFacts device;
    // Null leaves the key out, which gives the default list. An empty array is a real value and
    // gives no networks.
    json networks;
    size_t chain;
    bool back;
  } cases[] = {
      {"android, default", android(), nullptr, 1, true},
      {"iphone, default", iphoneX(), nullptr, 1, false},
      {"two admob entries", android(), json::array({"admob", "admob"}), 2, true},
      {"unknown names only", android(), json::array({"chartboost", 3}), 0, true},
      {"empty list", iphoneX(), json::array(), 0, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    json values = json::object();
    if (!c.networks.is_null()) values["interstitialNetworks"] = c.networks;
    Ads a(c.device, values);
    auto table = ConfigPlacements::fsPlacements(a.config, a.ids, a.admob, a.device.isAndroid);
    // The chain has one entry per known name in the list: a repeated name counts twice, while
    // unknown names and entries that are not text are skipped.
    EXPECT_EQ(table.at("enterance").interstitials.size(), c.chain);
    EXPECT_EQ(table.at("P1").interstitials.size(), c.chain);
    EXPECT_EQ(table.count("BACK") > 0, c.back);
    if (c.chain) {
      EXPECT_TRUE(table.at("P1").includes(a.ids.admob_unit_p1));
      EXPECT_FALSE(table.at("P1").includes(a.ids.admob_entrance_unit));
    }
    // BACK does not depend on the network list, so Android has it even when the other chains are
    // empty.
    if (c.back) {
      EXPECT_EQ(table.at("BACK").getCurrent()->id,
                a.config.getText(AppConfiguration::crossBackPlacement));
    }
  }
}

// An empty chain and an unknown placement name must both leave the facade free. If show() marked
// it busy here, no network event would ever come to release it.
TEST(ConfigPlacements, AnEmptyChainMeansNoAdAndANamelessPlacementIsReported) {
  Ads a(iphoneX(), {{"interstitialNetworks", json::array({"nobody"})}});
  CommFullscreenAds& fs = a.fullscreen();
  a.started();
  fs.load("P1");
  fs.show("enterance", false, false);
  fs.show("BACK", false, false);  // no such placement on iOS
  a.settle();
  EXPECT_TRUE(a.take("adLoad").empty());
  EXPECT_FALSE(fs.busy());
  EXPECT_EQ(fs.placement("BACK"), nullptr);
}

TEST(ConfigNetworksIds, EveryUnitDiffersPerPlatformAndBackendKeysFollowTheConfiguration) {
  Ads a(android(), {{"parseUrl", "https://127.0.0.1/b"}});
  // Called directly because the ids in Ads were made before the remote values arrived. The same
  // configuration serves both platforms, so a difference between the two comes from the flag.
  const auto droid = ConfigNetworksIds::forPlatform(false, a.config);
  const auto ios = ConfigNetworksIds::forPlatform(true, a.config);
  // Pointers to members let one loop compare the same field in both sets.
  for (auto f : {&ConfigNetworksIds::admob_entrance_unit, &ConfigNetworksIds::admob_unit_p1,
                 &ConfigNetworksIds::admob_ingame_banner, &ConfigNetworksIds::admobVideo_unitId,
                 &ConfigNetworksIds::parseAppId}) {
    EXPECT_FALSE((droid.*f).empty());
    EXPECT_NE(droid.*f, ios.*f);
  }
  EXPECT_EQ(droid.parseUrl, "https://127.0.0.1/b");
  EXPECT_EQ(droid.parseRestKey, " ");
  EXPECT_EQ(droid.tapjoy_appKey, "");
  EXPECT_EQ(droid.chartboost_location, "Startup");
}

// --- Full-screen ads ---------------------------------------------------------------------

std::map<std::string, CommPlacement> twoUnitChain(AdNetwork& admob) {
  std::map<std::string, CommPlacement> t;
  // Both units belong to the same network, so the unit name in a record tells which step of the
  // chain was used.
  t.emplace("P1", CommPlacement("P1", {{&admob, "unit-a"}, {&admob, "unit-b"}}));
  t.emplace("enterance", CommPlacement("enterance", {{&admob, "unit-e"}}));
  return t;
}

TEST(FullscreenAds, AChainWhoseFirstNetworkFailsFallsToTheSecond) {
  // A network with no ad to give and a load that breaks must both move the chain on.
  for (Outcome first : {Outcome::NoFill, Outcome::FailLoad}) {
    SCOPED_TRACE(platform::DesktopAdNetwork::nameOf(first));
    Ads a;
    a.sdk.setOutcome(AdKind::Interstitial, "unit-a", first);
    CommFullscreenAds& fs = a.fullscreen(twoUnitChain(a.admob));
    a.started();
    fs.show("P1", false, false);
    // The first settle() sees unit-a fail, the second covers the load and show of unit-b.
    a.settle();
    a.settle();
    auto ev = a.all();
    ASSERT_EQ(Ads::count(ev, "adLoad"), 2u);
    std::vector<std::string> units;
    for (auto& e : ev)
      if (e["kind"] == "adLoad" || e["kind"] == "adShow") units.push_back(e["unit"]);
    // Loads and shows in one sequence: a is tried, b is loaded, then b is shown. An extra show of
    // a, or a second try of it, would lengthen the list.
    EXPECT_EQ(units, (std::vector<std::string>{"unit-a", "unit-b", "unit-b"}));
    EXPECT_EQ(a.shown, std::vector<std::string>{"P1"});
    EXPECT_FALSE(fs.busy());
  }
}

// The second argument of show() means "only if already loaded". Such a show gives up while another
// is waiting, where an ordinary one joins the queue.
TEST(FullscreenAds, AShowAskedWhileAnotherWaitsIsQueuedAndServedWhenTheFirstChainFails) {
  Ads a;
  a.sdk.setOutcome(AdKind::Interstitial, "unit-a", Outcome::NoFill);
  a.sdk.setOutcome(AdKind::Interstitial, "unit-b", Outcome::NoFill);
  CommFullscreenAds& fs = a.fullscreen(twoUnitChain(a.admob));
  a.started();
  fs.show("P1", false, false);
  EXPECT_TRUE(fs.busy());
  fs.show("enterance", true, false);  // only if loaded: not queued
  EXPECT_TRUE(fs.queue().empty());
  fs.show("enterance", false, false);
  EXPECT_EQ(fs.queue(), std::deque<std::string>{"enterance"});
  // Enough time for the two failures of P1 and then the load and show of the queued entrance ad.
  for (int i = 0; i < 4; ++i) a.settle();
  EXPECT_EQ(a.shown, std::vector<std::string>{"enterance"});
  // The failed placement keeps its wish: its next successful load shows at once.
  EXPECT_TRUE(fs.placement("P1")->toShow);
  // The entrance ad is closed first, so that nothing is on screen when P1 loads.
  a.closeAd();
  a.sdk.setOutcome(AdKind::Interstitial, "unit-a", Outcome::Fill);
  // A plain load, yet it ends in a show because of the wish left over from the failed attempt.
  fs.load("P1");
  a.settle();
  EXPECT_EQ(a.shown, (std::vector<std::string>{"enterance", "P1"}));
}

TEST(FullscreenAds, AShowQueuedBehindOneThatSucceedsIsDropped) {
  // One ad at a time: the queue is for shows whose first chain comes up empty.
  Ads a;
  CommFullscreenAds& fs = a.fullscreen(twoUnitChain(a.admob));
  a.started();
  fs.show("P1", false, false);
  fs.show("enterance", false, false);
  // unit-a fills this time, so P1 is shown, and the waiting entrance show goes with it instead of
  // following it.
  a.settle();
  a.closeAd();
  a.settle();
  EXPECT_EQ(a.shown, std::vector<std::string>{"P1"});
  EXPECT_TRUE(fs.queue().empty());
}

TEST(FullscreenAds, FreshnessDecidesBetweenTheLoadedAdAndANewOne) {
  Ads a;
  CommFullscreenAds& fs = a.fullscreen();
  a.started();
  fs.load("enterance");
  a.settle();
  EXPECT_EQ(fs.placement("enterance")->status, Status::Loaded);
  a.log.take();
  a.time.advance(11 * 3600 * 1000LL);  // older than adsFreshSec (ten hours)
  // Without refresh-if-stale the old ad is shown as it is.
  fs.showImmediateWithSpan("enterance", 120, false);
  // Loads and shows are counted from one reading. An old ad that had been replaced would appear
  // here as a load with no show yet.
  auto ev = a.all();
  EXPECT_EQ(Ads::count(ev, "adLoad"), 0u);
  EXPECT_EQ(Ads::count(ev, "adShow"), 1u);
  a.settle();
  a.closeAd();
  a.settle();  // reloaded after the close
  a.log.take();
  a.time.advance(11 * 3600 * 1000LL);
  // With refresh-if-stale it is loaded again before it is shown...
  fs.show("enterance", false, true);
  ev = a.all();
  EXPECT_EQ(Ads::count(ev, "adLoad"), 1u);
  // The new load has only been asked for, so nothing can be shown until its time has passed. The
  // show comes after the settle() below.
  EXPECT_EQ(Ads::count(ev, "adShow"), 0u);
  a.settle();
  EXPECT_EQ(a.take("adShow").size(), 1u);
  a.closeAd();
  a.settle();
  a.log.take();
  // ...and `load` replaces a stale one.
  a.time.advance(11 * 3600 * 1000LL);
  fs.load("enterance");
  EXPECT_EQ(a.take("adLoad").size(), 1u);
  fs.load("enterance");  // already loading
  EXPECT_EQ(a.take("adLoad").size(), 0u);
}

TEST(FullscreenAds, WithFreshnessOffALoadedAdNeverGoesStale) {
  Ads a(android(), {{"adsFreshSec", -1}});
  CommFullscreenAds& fs = a.fullscreen();
  a.started();
  fs.load("enterance");
  a.settle();
  a.log.take();
  // 400 days, far past any ordinary age. Both load() and a show with refresh-if-stale still use
  // the ad they have.
  a.time.advance(400 * 24 * 3600 * 1000LL);
  fs.load("enterance");
  fs.show("enterance", false, true);
  auto ev = a.all();
  EXPECT_EQ(Ads::count(ev, "adLoad"), 0u);
  EXPECT_EQ(Ads::count(ev, "adShow"), 1u);
}

TEST(FullscreenAds, PacingByTheRecorderShowsOneAdForTwoRequestsInsideTheSpan) {
  Ads a;
  CommFullscreenAds& fs = a.fullscreen();
  a.started();
  fs.load("enterance");
  a.settle();
  fs.entranceMoment();
  a.settle();
  a.closeAd();
  a.settle();  // reloaded
  fs.entranceMoment();
  a.settle();
  // The ad was loaded again before the second request, so only the time since the first show can
  // have held it back.
  EXPECT_EQ(a.shown.size(), 1u);
  // Puts the first show more than the span behind, so the same request now goes through.
  a.time.advance(121 * 1000);
  fs.entranceMoment();
  a.settle();
  EXPECT_EQ(a.shown.size(), 2u);
}

TEST(FullscreenAds, TheCallersPacingTable) {
  // Level play: ads once four levels are solved, at most one per 110 s.
  {
    Ads a;
    CommFullscreenAds& fs = a.fullscreen();
    a.started();
    // One level short of the limit, where neither moment may show anything. Raising the number by
    // one below is the only change before the ad appears.
    a.solved = 3;
    fs.questionShown();
    a.settle();
    fs.levelMoment();
    a.settle();
    EXPECT_TRUE(a.shown.empty());
    a.solved = 4;
    fs.levelMoment();
    a.settle();
    EXPECT_EQ(a.shown, std::vector<std::string>{"P1"});
  }
  // Start and resume: the entrance ad loads from the level adsFsLevel on, unless the app was
  // suspended moments ago or ads were bought.
  struct Case {
    const char* name;
    int64_t solved;
    bool suspendedNow;
    bool noAds;
    json span;
    size_t loads;
  } cases[] = {
      {"level 4", 3, false, false, 120, 1},       {"level 3", 2, false, false, 120, 0},
      {"just suspended", 3, true, false, 120, 0}, {"no ads", 3, false, true, 120, 0},
      {"switched off", 3, false, false, -1, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Ads a(android(), {{"adsFsSpanSec", c.span}});
    CommFullscreenAds& fs = a.fullscreen();
    a.started();
    a.solved = c.solved;
    // Recorded at the present moment, so the app comes back after no time at all.
    if (c.suspendedNow) a.recorder.record("appSuspended");
    if (c.noAds) a.settings.set(AppSettings::purchaseNoAds, true);
    fs.startOrResume();
    // Read without moving the clock: the SDK has started, so a wanted load goes out at once.
    EXPECT_EQ(a.take("adLoad").size(), c.loads);
  }
}

TEST(FullscreenAds, AfterTheNoAdsPurchaseALoadedAdIsNotShown) {
  Ads a;
  CommFullscreenAds& fs = a.fullscreen();
  a.started();
  fs.load("enterance");
  a.settle();
  // Bought after the ad was loaded, so checking only at load time would not be enough. The two
  // shows cover a loaded placement and one that would first have to load.
  a.settings.set(AppSettings::purchaseNoAds, true);
  fs.entranceMoment();
  fs.show("P1", false, false);
  a.settle();
  EXPECT_TRUE(a.take("adShow").empty());
  EXPECT_TRUE(a.shown.empty());
}

TEST(FullscreenAds, AnAdThatNeverClosesIsGivenUpAndReloaded) {
  Ads a;
  a.sdk.setOutcome(AdKind::Interstitial, "", Outcome::NeverClose);
  CommFullscreenAds& fs = a.fullscreen();
  a.started();
  fs.show("P1", false, false);
  a.settle();
  EXPECT_TRUE(fs.showing());
  a.log.take();
  // Stops short of the limit and then goes past it, so the test fails both if the ad is given up
  // too early and if it is never given up.
  a.time.advance(CommFullscreenAds::kClosedTimeoutMs - 1000);
  EXPECT_TRUE(fs.showing());
  a.time.advance(1000);
  EXPECT_FALSE(fs.showing());
  EXPECT_EQ(a.take("adLoad").size(), 1u);  // loaded again for next time
}

TEST(FullscreenAds, EventsForUnknownUnitsAreIgnoredButAnUnplacedFailureFreesTheFacade) {
  Ads a;
  // The SDK stays silent, so the events given to the facade by hand are the only ones it gets.
  // This has to come before fullscreen(), which starts the SDK.
  a.sdk.setStart(platform::DesktopAdNetwork::Start::Never);
  CommFullscreenAds& fs = a.fullscreen();
  fs.show("P1", false, false);
  fs.show("enterance", false, false);
  fs.onEvent({"loaded", "admob", "who-knows", false});
  fs.onEvent({"shown", "admob", "who-knows", false});
  EXPECT_TRUE(fs.busy());
  EXPECT_TRUE(a.shown.empty());
  // A failure that fits no placement cannot move a chain on. The facade gives up what it was
  // waiting for: P1 returns to None and the queued entrance show is dropped, not started.
  fs.onEvent({"fail", "admob", "who-knows", true});
  EXPECT_FALSE(fs.busy());
  EXPECT_TRUE(fs.queue().empty());
  EXPECT_EQ(fs.placement("P1")->status, Status::None);
}

TEST(FullscreenAds, TheTrackingAskAtItsPlacementsOnIos) {
  {
    Ads a(android());
    EXPECT_FALSE(a.fullscreen().showIDFA("P1"));
  }
  {
    // The game's explanation first, once; declining it keeps the system's ask away this run.
    Ads a(iphoneX(), {{"showMyIfdaPopup3", true}});
    CommFullscreenAds& fs = a.fullscreen();
    // BACK is not one of the placements for the ask, so it does not use up the explanation, which
    // then appears at P1.
    EXPECT_FALSE(fs.showIDFA("BACK"));
    EXPECT_TRUE(fs.showIDFA("P1"));
    ASSERT_EQ(a.asks.size(), 1u);
    EXPECT_EQ(a.asks[0].title, "التحكّم في الإعلانات");
    EXPECT_EQ(a.asks[0].positive, "إعلانات ملائمة لك");
    EXPECT_EQ(a.asks[0].negative, "إعلانات عامّة");
    EXPECT_TRUE(a.asks[0].stackedButtons);
    EXPECT_FALSE(a.asks[0].closeable);
    EXPECT_EQ(a.asks[0].height, 570);  // a tall phone
    // The system's ask waits for the player's answer to the explanation.
    EXPECT_TRUE(a.take("adTracking").empty());
    a.asks[0].onNegative();
    EXPECT_FALSE(fs.showIDFA("P1"));
  }
  {
    Ads a(iphoneX(), {{"showMyIfdaPopup3", true}});
    CommFullscreenAds& fs = a.fullscreen();
    fs.showIDFA("enterance");
    // Agreeing goes straight on to the system's ask, within the same call.
    a.asks.at(0).onPositive();
    EXPECT_EQ(a.take("adTracking").size(), 1u);
    EXPECT_TRUE(fs.showIDFA("P1"));  // no explanation the second time: the system's ask
    EXPECT_EQ(a.asks.size(), 1u);
    EXPECT_EQ(a.take("adTracking").size(), 1u);
  }
  // The rig has 10 solved levels, so level 20 is not reached yet, and -1 turns the ask off.
  for (json level : {json(-1), json(20)}) {
    Ads a(iphoneX(), {{"idfaLevel3", level}});
    EXPECT_FALSE(a.fullscreen().showIDFA("P1"));
  }
  Ads off(iphoneX(), {{"idfaPlacements3", json::array()}});
  EXPECT_FALSE(off.fullscreen().showIDFA("P1"));
}

// --- Rewarded video ----------------------------------------------------------------------

struct Video : Ads {
  CoinsManager coins{files.io, bus};
  VideoReward reward{settings, config, coins};
  // Built on the wrapper and the ids of the base, which C++ constructs before these members.
  CommAdmobVideo admobVideo{wrapper, ids.admobVideo_unitId};
  CommVideoNetworks video{admobVideo};
  // The reward callback is in place before started() lets time run. fullscreen() comes first
  // because its init starts the SDK that the video needs as well.
  Video() {
    fullscreen();
    video.init([this] { reward.paid(); });
    started();
  }
  void watch() { time.advance(platform::DesktopAdNetwork::kVideoMs + 500); }
};

TEST(VideoNetworks, AFailedLoadIsRetriedTwiceThenTheWatchOffersGoAway) {
  Video v;
  v.sdk.setOutcome(AdKind::RewardedVideo, "", Outcome::NoFill);
  v.video.load();
  // More rounds than the three loads need, so a fourth try would be seen in the count: one load
  // plus two retries makes 3.
  for (int i = 0; i < 5; ++i) v.settle();
  EXPECT_EQ(v.take("adLoad").size(), 3u);
  EXPECT_FALSE(v.video.isAvailable());
  const int64_t pins = v.coins.pins();
  v.video.show();  // nothing loaded: nothing shown, nothing paid
  v.watch();
  EXPECT_TRUE(v.take("adShow").empty());
  EXPECT_EQ(v.coins.pins(), pins);
  // A caller's load still asks; a shown video resets the count.
  v.sdk.setOutcome(AdKind::RewardedVideo, "", Outcome::Fill);
  v.video.load();
  v.settle();
  EXPECT_TRUE(v.video.isAvailable());
  v.video.show();
  v.settle();
  // Showing a video clears the count, so the next failed load has its two retries again.
  EXPECT_EQ(v.admobVideo.failures(), 0);
}

TEST(VideoNetworks, PaysVideoAwardOfVidwatchedForOnceForAVideoWatchedToTheEnd) {
  struct Case {
    const char* name;
    Outcome outcome;
    const char* resource;
    int64_t pins, spins;
  } cases[] = {
      {"watched, pins", Outcome::WatchEnd, "pins", 2, 0},
      {"watched, spins", Outcome::WatchEnd, "spins", 0, 1},
      {"closed early", Outcome::CloseEarly, "pins", 0, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Video v;
    v.sdk.setOutcome(AdKind::RewardedVideo, "", c.outcome);
    // Taken before the video, because only the difference counts and not what the player starts
    // with.
    const int64_t pins = v.coins.pins(), spins = v.coins.spins();
    v.video.load();
    v.settle();
    // Has to be set before the show: the reward reads from it whether to pay pins or spins.
    v.settings.set(AppSettings::VidwatchedFor, c.resource);
    v.video.show();
    // Runs the full length in each case, so a video closed early has had every chance to pay and
    // still gives nothing.
    v.watch();
    EXPECT_EQ(v.coins.pins() - pins, c.pins);
    EXPECT_EQ(v.coins.spins() - spins, c.spins);
    // The next video is loaded as soon as one has shown.
    EXPECT_TRUE(v.video.isAvailable());
  }
}

TEST(VideoNetworks, ARewardThatArrivesTwiceForOneVideoPaysOnce) {
  Video v;
  v.video.load();
  v.settle();
  const int64_t pins = v.coins.pins();
  v.video.show();
  v.watch();
  const std::string data = json{{"adUnitId", v.ids.admobVideo_unitId}, {"isError", false}}.dump();
  // Repeats the reward event with the same unit after the video has paid. The total stays at 2
  // pins, where paying again would make it 4.
  v.sdk.inject({"reward", "rewardedVideo", "admob", data});
  EXPECT_EQ(v.coins.pins() - pins, 2);
}

// --- Banners -----------------------------------------------------------------------------

TEST(BannerNetworks, TheChainFallsThroughAndAFailureAtTheEndClearsVisible) {
  Ads a;
  a.started();
  a.sdk.setOutcome(AdKind::Banner, "banner-a", Outcome::NoFill);
  CommBannerNetworks banner(a.config, a.settings, {{&a.admob, "banner-a"}, {&a.admob, "banner-b"}});
  banner.show();
  // Visible means asked for, not on screen: it is true before the network has answered, and that
  // is what makes the second show() do nothing.
  EXPECT_TRUE(banner.isVisible());
  banner.show();  // already asked for: nothing, though the network has not answered
  EXPECT_EQ(a.take("adLoad").size(), 1u);
  // One settle() for the failure of banner-a and one for the load of banner-b.
  a.settle();
  a.settle();
  EXPECT_EQ(banner.index(), 1u);
  EXPECT_EQ(a.sdk.bannerShown(), "banner-b");
  EXPECT_TRUE(banner.isVisible());
  EXPECT_EQ(banner.Height(), platform::DesktopAdNetwork::kBannerHeight);

  CommBannerNetworks one(a.config, a.settings, {{&a.admob, "banner-a"}});
  // Both facades work through the same wrapper and its one banner, so the first has to take its
  // banner away before the second asks.
  banner.hide();
  one.show();
  a.settle();
  // If the failure left this true, the next show() would count as already asked for and the banner
  // could not come back.
  EXPECT_FALSE(one.isVisible());
  a.sdk.setOutcome(AdKind::Banner, "banner-a", Outcome::Fill);
  one.show();  // tries again from the first network
  a.settle();
  EXPECT_TRUE(one.isVisible());
  EXPECT_EQ(a.sdk.bannerShown(), "banner-a");
}

TEST(BannerNetworks, TheRoomFollowsToShowAdWithTheHeightsPerDevice) {
  struct Case {
    const char* name;
    DeviceFacts device;
    json values;
    bool noAds;
    bool showsAds;
    // The Android figure is the banner's 100 plus the margin of 6. The iOS rooms differ by device.
    double room;  // once the banner has loaded
  } cases[] = {
      {"android", android(), {{"adsBannerMargin", 6}}, false, true, 106},
      {"iphone x", iphoneX(), json::object(), false, true, 115},
      {"ipad", DeviceFacts{.modelName = "iPad", .pixelWidth = 1536, .pixelHeight = 2048},
       json::object(), false, true, 122},
      {"iphone 4", DeviceFacts{.modelName = "iPhone", .pixelWidth = 640, .pixelHeight = 960},
       json::object(), false, true, 111},
      {"iphone 4, no banner in short",
       DeviceFacts{.modelName = "iPhone", .pixelWidth = 640, .pixelHeight = 960},
       {{"noBannerInShort", true}},
       false,
       false,
       0},
      {"small android",
       DeviceFacts{.modelName = "Tiny", .pixelWidth = 480, .pixelHeight = 800, .heightInches = 3.2},
       json::object(), false, false, 0},
      {"ads bought", android(), json::object(), true, false, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Ads a(c.device, c.values);
    a.started();
    if (c.noAds) a.settings.set(AppSettings::purchaseNoAds, true);
    CommBannerNetworks banner(a.config, a.settings, a.admob, a.ids.admob_ingame_banner);
    // Whether the scene wants ads at all, decided by the device, the configuration and the
    // purchase. It is separate from the banner facade, which looks only at the purchase.
    const bool shows = CommBannerNetworks::sceneShowsAds(a.device, a.config, a.settings);
    EXPECT_EQ(shows, c.showsAds);
    if (!shows) {
      banner.show();  // the facade itself refuses only a player who bought the ads away
      a.settle();
      EXPECT_EQ(a.sdk.bannerShown().has_value(), !c.noAds);
      continue;
    }
    if (a.device.isAndroid) {  // before it loads: the network's answer plus the margin
      EXPECT_EQ(CommBannerNetworks::levelRoom(a.device, banner), c.room);
      a.sdk.setAdsOn(false);
      // With ads switched off the network gives no height, so just the margin of 6 is left.
      EXPECT_EQ(CommBannerNetworks::levelRoom(a.device, banner), 6);
      // Switched on again before the show, or the check after loading would not see the banner's
      // height.
      a.sdk.setAdsOn(true);
    }
    banner.show();
    a.settle();
    EXPECT_EQ(CommBannerNetworks::levelRoom(a.device, banner), c.room);
  }
}

TEST(BannerNetworks, TheMenuPreloadsWithoutShowing) {
  Ads a;
  a.started();
  CommBannerNetworks banner(a.config, a.settings, a.admob, a.ids.admob_ingame_banner);
  // Makes sure no show is wanted, so the load that follows ends as Loaded and stays off the
  // screen.
  banner.hide();
  banner.load();
  a.settle();
  EXPECT_FALSE(a.sdk.bannerShown());
  EXPECT_EQ(a.wrapper.bannerStatus(), CommAdmobWrapper::BannerState::Loaded);
  banner.show();
  // No time passes after show(): the banner is already loaded and appears at once.
  EXPECT_EQ(a.sdk.bannerShown(), a.ids.admob_ingame_banner);
}

// --- Consent -----------------------------------------------------------------------------

struct ConsentRig : Ads {
  std::vector<ConsentNotice> notices;
  std::unique_ptr<Consent> consent;
  explicit ConsentRig(json values, bool required = false) : Ads(android(), std::move(values)) {
    // Set before Consent is built and asked, so its check finds the answer this case wants.
    sdk.setConsentRequired(required);
    // The text measure returns the font size plus 10, which lets the notice heights below be added
    // up by hand: a title of size 45 takes 55.
    consent = std::make_unique<Consent>(Consent::Deps{
        .config = config,
        .settings = settings,
        .device = device,
        .platform = sdk,
        .solvedLevels = [this] { return solved; },
        .textHeight = [](const std::string&, double size, double) { return size + 10; },
        .showNotice = [this](ConsentNotice n) { notices.push_back(std::move(n)); },
        .testDeviceId = ids.consent_test_device});
  }
  // Returns whether a consent step was started, then gives the platform 200 ms to record it.
  bool appear() {
    const bool started = consent->possibleShowConsent(Consent::Placement::LevelFinished);
    time.advance(200);
    return started;
  }
};

TEST(Consent, WithTheDefaultsNothingHappens) {
  ConsentRig r(json::object());
  EXPECT_FALSE(r.appear());
  EXPECT_TRUE(r.take("consentForm").empty());
  EXPECT_TRUE(r.notices.empty());
}

TEST(Consent, TheNetworksFormEveryTimeTheLevelSceneAppearsFromItsLevelOn) {
  ConsentRig r(json{{"consentAdmobLevel3", 5}});
  r.solved = 3;
  EXPECT_FALSE(r.appear());
  // The levels count the one being played, so 4 solved reaches level 5. The repeated 4 shows that
  // the form comes at each appearance and not once per level.
  for (int64_t solved : {4, 4, 9}) {
    r.solved = solved;
    EXPECT_TRUE(r.appear());
  }
  EXPECT_EQ(r.take("consentForm").size(), 3u);
  // Another moment: nothing.
  EXPECT_FALSE(r.consent->possibleShowConsent(Consent::Placement::Entrance));
}

TEST(Consent, TheOwnNoticeIsShownOnceAtItsLevelThenOnlyTheNetworksForm) {
  ConsentRig r(json{{"consentMyPopupLevel3", 3}});
  r.solved = 1;
  EXPECT_FALSE(r.appear());
  // Level 3 is reached with 2 solved. With 1 solved the player is still at level 2.
  r.solved = 2;
  EXPECT_TRUE(r.appear());
  ASSERT_EQ(r.notices.size(), 1u);
  const ConsentNotice& n = r.notices[0];
  EXPECT_EQ(n.title, "سياسة الخصوصية");
  EXPECT_EQ(n.message, "لإستئناف اللعب عليك الموافقة");
  EXPECT_EQ(n.ok, "حسناً");
  EXPECT_EQ(n.privacyText, "سياسة الخصوصية");
  // 55 for the title, 275 for the body, 50 for the link and 25 below it make 405.
  EXPECT_EQ(n.height, (45 + 10) + 275 + (40 + 10) + 25);
  // Stored when the notice is shown, before the player answers, which is why it does not come a
  // second time.
  EXPECT_TRUE(r.settings.getBool(AppSettings::consentMyShown));
  // The network's form waits until the notice is accepted and then opens from onOk().
  EXPECT_TRUE(r.take("consentForm").empty());
  n.onOk();
  EXPECT_EQ(r.take("consentForm").size(), 1u);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(r.appear());
  EXPECT_EQ(r.notices.size(), 1u);
  EXPECT_EQ(r.take("consentForm").size(), 3u);
}

TEST(Consent, TheNoticeWithoutALinkIsShorterAndTheEuRuleAsksThePlatform) {
  ConsentRig noLink(json{{"consentMyPopupLevel3", 0}, {"consentMyPrivText3", ""}});
  noLink.appear();
  ASSERT_EQ(noLink.notices.size(), 1u);
  // 55 + 275 = 330: the 50 for the link and the 25 beside it fall away.
  EXPECT_EQ(noLink.notices[0].height, (45 + 10) + 275);
  EXPECT_FALSE(noLink.notices[0].openPrivacy);

  // With the EU rule the platform is asked first, and its answer decides: no notice when consent
  // is not required, one when it is. The two rigs differ only in that answer.
  ConsentRig outsideEu({{"consentMyPopupLevel3", 0}, {"consentMyOnlyEU3", true}}, false);
  outsideEu.appear();
  EXPECT_TRUE(outsideEu.notices.empty());
  EXPECT_EQ(outsideEu.take("consentCheck").size(), 1u);

  ConsentRig insideEu({{"consentMyPopupLevel3", 0}, {"consentMyOnlyEU3", true}}, true);
  insideEu.appear();
  EXPECT_EQ(insideEu.notices.size(), 1u);
}

// --- Offer walls -------------------------------------------------------------------------

TEST(Offerwalls, WallsFromTheConfigurationAndTheirChances) {
  {
    Ads a;
    CommOfferwalls walls(a.config, a.ids, a.sdk, true, [] { return 0.3; });
    EXPECT_FALSE(walls.isEnabled());
    walls.show();
    EXPECT_TRUE(a.take("offerwallShow").empty());
  }
  // The unknown name is dropped from the list, and the two chances then belong to the two walls
  // that remain.
  Ads a(android(), {{"offerwalls", json::array({"fyber", "nobody", "tapjoy"})},
                    {"offerwallProb2", json::array({0.5, 1})}});
  double r = 0;
  // The random source reads r by reference, so the loop sets the draw for each show().
  CommOfferwalls walls(a.config, a.ids, a.sdk, true, [&] { return r; });
  EXPECT_EQ(walls.walls(), (std::vector<std::string>{"fyber", "tapjoy"}));
  std::map<std::string, int> opened;
  // The chances are upper limits: 0.00 to 0.50 opens fyber, which is 51 draws because 0.5 itself
  // is included, and 0.51 to 0.99 leaves 49 for tapjoy.
  for (int i = 0; i < 100; ++i) {
    r = i / 100.0;
    walls.show();
  }
  for (auto& e : a.take("offerwallShow")) ++opened[e["network"]];
  EXPECT_EQ(opened["fyber"], 51);  // r in [0, 0.5]
  EXPECT_EQ(opened["tapjoy"], 49);
  walls.configure();
  EXPECT_EQ(a.take("offerwallConfigure").size(), 2u);

  Ads ios(iphoneX(), {{"offerwalls", json::array({"fyber"})}});
  CommOfferwalls iosWalls(ios.config, ios.ids, ios.sdk, false, [] { return 0.0; });
  // Having a wall in the list is enough to count as enabled, though show() opens nothing when the
  // platform flag is not Android.
  EXPECT_TRUE(iosWalls.isEnabled());
  iosWalls.show();
  EXPECT_TRUE(ios.take("offerwallShow").empty());
}

}  // namespace
}  // namespace tarvok::game
