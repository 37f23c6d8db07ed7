// Analytics records, report-once marks across restarts, the remote switches, and the crash
// log's breadcrumbs, alone and as the App writes them through its lifecycle.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>

#include "app/lib/DesktopPlatform.h"
#include "engine/Engine.h"
#include "engine/core/EventLog.h"
#include "engine/core/Log.h"
#include "game/TestKit.h"
#include "game/common/GameRandom.h"
#include "game/config/app_configuration.h"
#include "game/config/comm_device.h"
#include "game/persistence/app_settings.h"
#include "game/persistence/comm_eventRecorder.h"
#include "game/services/comm_analytics.h"
#include "game/services/crash_report.h"
#include "game/shell/App.h"
#include "platform/analytics.h"
#include "support/DriverProcess.h"
#include "support/HeadlessEngine.h"

namespace tarvok::game {
namespace {

using nlohmann::json;

// The tests count on CommDevice taking the first set of facts for Android and the second for iOS.
// The resulting isiOS flag is what analytics and the crash log receive.
const DeviceFacts kAndroid{.modelName = "Pixel 2", .pixelWidth = 1080, .pixelHeight = 1920};
const DeviceFacts kIphone{
    .modelName = "iPhone", .architecture = "iPhone10,3", .pixelWidth = 1125, .pixelHeight = 2436};

// One run of the game's telemetry over a documents folder that outlives it.
struct GameRun {
  // The remote source joins the configuration in the constructor's body, after analytics and crash
  // are already built. Its values therefore take part in what is asked of them later, not in their
  // construction.
  GameRun(testkit::Files& files, const testkit::Time& time, const DeviceFacts& facts,
          json remoteValues = json::object())
      : device(facts),
        settings(files.io),
        remote(std::move(remoteValues)),
        recorder(files.io, time.clock) {
    config.addSource("firebase", remote);
  }
  // The order of these members matters, as they are built from top to bottom: config needs device,
  // settings and random, both services need the log, and analytics and crash need the services and
  // the configuration.
  CommDevice device;
  AppSettings settings;
  GameRandom random{1};
  JsonConfigSource remote;
  AppConfiguration config{device, settings, random};
  CommEventRecorder recorder;
  engine::EventLog log;
  platform::DesktopAnalytics service{log};
  platform::DesktopCrashReporting crashService{log};
  CommAnalytics analytics{service, config, recorder, device.isiOS};
  CrashReport crash{crashService, config, device.isiOS};

  // Taking the log empties it, so events of other kinds are lost with this call, and a second call
  // sees just what came in between.
  std::vector<json> ofKind(const std::string& kind) {
    std::vector<json> out;
    for (auto& e : log.take()) {
      if (e["kind"] == kind) out.push_back(e);
    }
    return out;
  }
};

// Files and time belong to the fixture and not to a run. A restart is thus a second GameRun over
// the same files, with the clock wherever the test moved it.
struct Telemetry : ::testing::Test {
  testkit::Files files;
  testkit::Time time;
};

TEST_F(Telemetry, TheRecordCarriesCategoryActionAndWhatIsGivenOfLabelAndNumber) {
  struct Case {
    const char* name;
    std::string category, action;
    std::optional<std::string> label;
    std::optional<double> num;
    json sent;  // the parameters besides kind and event
  };
  // Longer than the 100 characters that the last case expects to be sent, so 50 of them are cut
  // off.
  const std::string longLabel(150, 'l');
  const Case cases[] = {
      {"all four",
       "Quality",
       "R",
       "p_17",
       4,
       {{"category", "Quality"}, {"action", "R"}, {"label", "p_17"}, {"num", 4}}},
      {"no number",
       "prog",
       "solved",
       "levIndx_12",
       std::nullopt,
       {{"category", "prog"}, {"action", "solved"}, {"label", "levIndx_12"}}},
      {"no label",
       "Diff",
       "d",
       std::nullopt,
       3,
       {{"category", "Diff"}, {"action", "d"}, {"num", 3}}},
      {"neither",
       "feature",
       "Notify",
       std::nullopt,
       std::nullopt,
       {{"category", "feature"}, {"action", "Notify"}}},
      {"a fraction",
       "Quality",
       "R",
       "p_1",
       2.5,
       {{"category", "Quality"}, {"action", "R"}, {"label", "p_1"}, {"num", 2.5}}},
      {"a label beyond the service's length",
       "Coupons",
       "granted",
       longLabel,
       std::nullopt,
       {{"category", "Coupons"}, {"action", "granted"}, {"label", std::string(100, 'l')}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameRun run(files, time, kAndroid);
    // A missing label or number must leave its key out of the record altogether, not send it as
    // null; the comparison with the whole object below checks that.
    EXPECT_TRUE(run.analytics.report(c.category, c.action, c.label, c.num));
    auto sent = run.ofKind("analytics");
    ASSERT_EQ(sent.size(), 1u);
    json expected = c.sent;
    expected["kind"] = "analytics";
    expected["event"] = "custom_event";
    EXPECT_EQ(sent[0], expected);
    // The number is given as a double, and JSON equality treats 4 and 4.0 as equal, so the
    // comparison above can't see the difference. A whole number such as 4.0 must go out as an
    // integer, while 2.5 stays a fraction.
    if (c.num && *c.num == std::trunc(*c.num)) {
      EXPECT_TRUE(sent[0]["num"].is_number_integer());
    }
  }
}

// Each case breaks one rule for the name or the parameters; the name of 41 letters, for example,
// is too long. The event is refused as a whole, with false as the answer and nothing reaching the
// service.
TEST_F(Telemetry, EventsThatTheServiceWouldRejectAreRefusedHere) {
  engine::LogCapture quiet;
  GameRun run(files, time, kAndroid);
  struct Case {
    const char* name;
    std::string event;
    json parameters;
  };
  const Case cases[] = {
      {"an empty name", "", json::object()},
      {"a name with a space", "custom event", json::object()},
      {"a name starting with a digit", "1st", json::object()},
      {"a name too long", std::string(41, 'e'), json::object()},
      {"parameters that are a list", "custom_event", json::array({1})},
      {"a nested object", "custom_event", {{"category", {{"a", 1}}}}},
      {"a flag", "custom_event", {{"category", true}}},
      {"a parameter name with a dash", "custom_event", {{"my-key", "x"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(run.analytics.reportEvent(c.event, c.parameters));
  }
  // A number that isn't finite gets the same refusal through report(), although its category,
  // action and label are fine.
  EXPECT_FALSE(run.analytics.report("Quality", "R", "p_1", std::nan("")));
  EXPECT_TRUE(run.ofKind("analytics").empty());
  // The refusals must be noted in the log under this tag, as the caller otherwise learns no more
  // than false.
  EXPECT_NE(quiet.text().find("[comm_analytics]"), std::string::npos);
}

// The key is the category, a space, the action, then a space and the label if there is one, and
// "analytics" without a space before it. Keys are stored in the recorder's file, so another
// spelling would miss the old marks and send those events a second time.
TEST_F(Telemetry, ReportOnceKeysRunTogetherAsTheRecorderHasAlwaysKeptThem) {
  EXPECT_EQ(CommAnalytics::reportOnceKey("H-3", std::nullopt), "report_once H-3analytics");
  EXPECT_EQ(CommAnalytics::reportOnceKey("Q1-AV:2", std::nullopt), "report_once Q1-AV:2analytics");
  EXPECT_EQ(CommAnalytics::reportOnceKey("Wheel", "first"), "report_once Wheel firstanalytics");
}

TEST_F(Telemetry, AReportOnceIsSentOnceAcrossARestart) {
  {
    // The inner block ends this run before the next one is made, so the mark can reach the second
    // run only through the files.
    GameRun run(files, time, kAndroid);
    run.analytics.reportOnce("H-3");
    run.analytics.reportOnce("H-3");
    run.analytics.reportOnce("H-Comp");
    auto sent = run.ofKind("analytics");
    // Three calls give two records, because the repeated H-3 finds its mark already set.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], (json{{"kind", "analytics"},
                             {"event", "custom_event"},
                             {"category", "report_once"},
                             {"action", "H-3"}}));
    EXPECT_EQ(sent[1]["action"], "H-Comp");
  }
  // The count stays 1 after two calls, which shows that the refused repeat isn't recorded either.
  // The recorder stores it under the key with _n added.
  EXPECT_EQ(files.readJson("EventRecorder")["report_once H-3analytics_n"], 1);
  // One day in milliseconds: the mark must hold over a change of date and isn't a once-a-day
  // limit.
  time.advance(86'400'000);
  GameRun next(files, time, kAndroid);
  next.analytics.reportOnce("H-3");
  next.analytics.reportOnce("H-3", "again");  // a label makes another mark
  auto sent = next.ofKind("analytics");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["label"], "again");
}

// The switch is settled once in a run, so changing the remote value later has no effect on it. A
// launch with the switch on then sends what was held back.
TEST_F(Telemetry, AnalyticsSwitchedOffSendsNothingAndMarksNothingUntilALaterRun) {
  {
    GameRun off(files, time, kAndroid, {{"firebaseAnalytics", false}});
    off.analytics.init();
    EXPECT_FALSE(off.analytics.report("prog", "solved", "levIndx_1"));
    // Nothing may be marked while analytics is off. If it were, the later run would find the mark
    // and this event would never be sent.
    off.analytics.reportOnce("Q1-open");
    EXPECT_FALSE(off.analytics.active());
    EXPECT_TRUE(off.log.take().empty());
    // Switched on again within the run: still off until the next launch.
    off.remote.setValues({{"firebaseAnalytics", true}});
    EXPECT_FALSE(off.analytics.report("prog", "solved", "levIndx_1"));
    EXPECT_TRUE(off.log.take().empty());
  }
  // Not even an empty recorder file is left behind by the run that was switched off.
  EXPECT_FALSE(files.exists("EventRecorder"));
  // This run has no remote values at all, so the default, which is on, applies.
  GameRun on(files, time, kAndroid);
  on.analytics.reportOnce("Q1-open");
  EXPECT_EQ(on.ofKind("analytics").size(), 1u);
}

// On Android the service is initialised once, either by init() or by the first report. On iOS
// analytics becomes active and reports are accepted, but the service's own initialisation is never
// called.
TEST_F(Telemetry, AnalyticsStartsOncePerRunAndIsNotInitialisedOnIos) {
  struct Case {
    const DeviceFacts* device;
    bool initCalled;
    int initialisations;
  };
  for (Case c : {Case{&kAndroid, true, 1}, Case{&kAndroid, false, 1}, Case{&kIphone, true, 0}}) {
    SCOPED_TRACE(std::string(c.device->modelName) + (c.initCalled ? " with init" : " lazily"));
    GameRun run(files, time, *c.device);
    if (c.initCalled) run.analytics.init();
    // Before any report, analytics is active exactly when init() was called, on iOS as well.
    EXPECT_EQ(run.analytics.active(), c.initCalled);
    EXPECT_TRUE(run.analytics.report("Logo", "tapped", "x"));
    // The second report is there to show that a service that was started lazily isn't started
    // again.
    EXPECT_TRUE(run.analytics.report("Logo", "tapped", "y"));
    EXPECT_TRUE(run.analytics.active());
    EXPECT_EQ(run.service.initializations(), c.initialisations);
  }
}

// The start event carries two flags on Android and one on iOS. With useCrashLog off the list must
// stay empty: no start and no lines.
TEST_F(Telemetry, CrashLogStartsWithThePlatformsSwitchesAndHonoursItsOwnSwitch) {
  struct Case {
    const char* name;
    const DeviceFacts* device;
    bool on;
    json events;
  };
  const Case cases[] = {
      {"android",
       &kAndroid,
       true,
       {{{"kind", "crashReportingStarted"}, {"flags", {true, false}}},
        {{"kind", "crashLog"}, {"line", "app event applicationStart"}}}},
      {"ios",
       &kIphone,
       true,
       {{{"kind", "crashReportingStarted"}, {"flags", {false}}},
        {{"kind", "crashLog"}, {"line", "app event applicationStart"}}}},
      {"switched off", &kAndroid, false, json::array()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameRun run(files, time, *c.device, {{"useCrashLog", c.on}});
    // A line logged before configure() is dropped and not kept for later; the exact list below has
    // no place for it.
    run.crash.log("before the service starts");
    run.crash.configure();
    // The repeated call must not produce a second start event.
    run.crash.configure();
    run.crash.log("app event applicationStart");
    EXPECT_EQ(run.log.take(), c.events);
  }
}

TEST_F(Telemetry, ABreadcrumbIsOneBoundedLine) {
  GameRun run(files, time, kAndroid);
  run.crash.configure();
  // Each control character becomes one space of its own: the line feed gives one, and the carriage
  // return with the tab gives the two before "now".
  run.crash.log("scene_level\ndid show\r\tnow");
  std::string longLine;
  // The letter takes two bytes in UTF-8, so 200 of them make 400 bytes. The line is cut to 256
  // bytes, which is 128 whole letters.
  for (int i = 0; i < 200; ++i) longLine.append("ج");
  run.crash.log(longLine);
  // Switched off mid-run: nothing more is written.
  run.remote.setValues({{"useCrashLog", false}});
  run.crash.log("after");
  auto lines = run.crashService.lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "scene_level did show  now");
  EXPECT_EQ(lines[1].size(), 256u);
  // The last two bytes must form a complete letter, so the cut didn't leave half of one at the
  // end.
  EXPECT_EQ(lines[1].substr(254), "ج");
}

// The App on a headless engine: what the start-up and the lifecycle write.
struct Game {
  // The configuration file has to exist before the App is built with its path. The engine comes
  // first, the platform stands on it and the App on both; after start(), advancing by 0 runs a
  // turn without moving the time.
  explicit Game(const json& config = json::object(), const std::string& device = "desktop") {
    std::ofstream(std::filesystem::path(docs.path()) / "config.json") << config.dump();
    engine = std::make_unique<engine::Engine>(
        test::headlessConfig(docs, tmp, {.device = device, .wallMs = testkit::kWallStart}));
    platform = std::make_unique<app::DesktopPlatform>(*engine);
    app = std::make_unique<App>(*engine, platform->services(),
                                AppOptions{.seed = 1, .configFile = docs.path() + "/config.json"});
    app->start();
    engine->advance(0);
  }
  // Taken down against the order of building, since the App uses the platform and the engine, and
  // the platform uses the engine. The folders and the log capture are declared earlier and outlive
  // all three.
  ~Game() {
    app.reset();
    platform.reset();
    engine.reset();
  }
  // Matches by prefix: "crash" finds both crashReportingStarted and crashLog, and "analytics"
  // finds both the start and the records. A breadcrumb has its line added, so that a test can
  // compare the text along with the order.
  std::vector<std::string> kinds(const json& events, const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& e : events) {
      std::string k = e["kind"];
      if (k.rfind(prefix, 0) == 0)
        out.push_back(k == "crashLog" ? k + ": " + std::string(e["line"]) : k);
    }
    return out;
  }

  engine::LogCapture quiet;
  test::TempFolder docs, tmp;
  std::unique_ptr<engine::Engine> engine;
  std::unique_ptr<app::DesktopPlatform> platform;
  std::unique_ptr<App> app;
};

TEST(AppTelemetry, StartUpConfiguresTheCrashLogThenAnalyticsThenLogsEveryLifecycleEvent) {
  Game game;
  EXPECT_EQ(
      game.kinds(game.engine->eventLog().take(), "crash"),
      (std::vector<std::string>{"crashReportingStarted", "crashLog: app event applicationStart"}));
  // The start-up events were taken above, so what follows holds the lifecycle alone. The second
  // suspend shows that a repeated kind is written again.
  game.engine->appEvent(engine::AppEvent::Kind::Suspend);
  game.engine->appEvent(engine::AppEvent::Kind::Resume);
  game.engine->appEvent(engine::AppEvent::Kind::Suspend);
  game.engine->appEvent(engine::AppEvent::Kind::Exit);  // the exit writes nothing
  game.engine->advance(2000);
  EXPECT_EQ(game.kinds(game.engine->eventLog().take(), "crashLog"),
            (std::vector<std::string>{"crashLog: app event applicationSuspend",
                                      "crashLog: app event applicationResume",
                                      "crashLog: app event applicationSuspend"}));
}

// Looks at the kinds without their lines, because the question is how the two services and the
// first breadcrumb follow one another, which a filter by a single prefix couldn't show.
TEST(AppTelemetry, TheOrderOfStartUpIsCrashLogAnalyticsThenTheStartEvent) {
  Game game;
  std::vector<std::string> order;
  for (const auto& e : game.engine->eventLog().take()) {
    std::string k = e["kind"];
    if (k == "crashReportingStarted" || k == "analyticsStarted" || k == "crashLog")
      order.push_back(k);
  }
  EXPECT_EQ(order,
            (std::vector<std::string>{"crashReportingStarted", "analyticsStarted", "crashLog"}));
}

// The switches work apart from each other: fbAnalyInit and firebaseAnalytics touch analytics
// alone, and useCrashLog touches the crash log alone.
TEST(AppTelemetry, StartUpSwitchesThatLeaveAnalyticsOrTheCrashLogOff) {
  struct Case {
    const char* name;
    json config;
    bool analyticsStarted, crashStarted;
  };
  const Case cases[] = {
      {"defaults", json::object(), true, true},
      {"not at launch", {{"fbAnalyInit", false}}, false, true},
      {"analytics off", {{"firebaseAnalytics", false}}, false, true},
      {"crash log off", {{"useCrashLog", false}}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game game(c.config);
    json events = game.engine->eventLog().take();
    EXPECT_EQ(!game.kinds(events, "analyticsStarted").empty(), c.analyticsStarted);
    EXPECT_EQ(!game.kinds(events, "crash").empty(), c.crashStarted);
    // The App's own view has to agree with the event log, so a start that was never made isn't
    // claimed as active.
    EXPECT_EQ(game.app->analytics().active(), c.analyticsStarted);
  }
  // Not started at launch, analytics still starts with the first report.
  Game late(json{{"fbAnalyInit", false}});
  // Discards the start-up events, so that the list below begins with what the first report causes:
  // the start and then the record itself.
  late.engine->eventLog().take();
  EXPECT_TRUE(late.app->analytics().report("Logo", "tapped", "promo"));
  EXPECT_EQ(late.kinds(late.engine->eventLog().take(), "analytics"),
            (std::vector<std::string>{"analyticsStarted", "analytics"}));
}

}  // namespace
}  // namespace tarvok::game
