// The three sources of configured values, each through a whole run of the game: the remote
// configuration service (the desktop stand-in), the backend's configuration and the
// configuration file, both served on loopback. Restarts reuse the documents folder, so the
// caches and the refresh times carry over as on a phone.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <mutex>

#include "app/lib/DesktopPlatform.h"
#include "engine/Engine.h"
#include "engine/core/EventLog.h"
#include "engine/core/Log.h"
#include "engine/storage/Storage.h"
#include "game/common/GameRandom.h"
#include "game/config/Farse.h"
#include "game/config/GameRun.h"
#include "game/config/app_configuration.h"
#include "game/config/base64.h"
#include "game/config/firebase_config.h"
#include "game/config/parse_config.h"
#include "game/config/scrambledText.h"
#include "game/persistence/comm_eventRecorder.h"
#include "game/shell/App.h"
#include "support/HeadlessEngine.h"
#include "support/LoopbackServer.h"
#include "support/TempFolder.h"

namespace tarvok::game {
namespace {

using configtest::GameRun;
using configtest::kHourMs;
using configtest::readFile;
using configtest::scrambled;
using nlohmann::json;

// ---------------------------------------------------------------------------------------------
// Remote configuration service

TEST(RemoteConfigText, TextsReadAsTheMakersTypeThem) {
  struct Case {
    const char* text;
    std::optional<json> value;
  };
  // A text that opens like an object, a list or a quoted text must parse to its end, or it yields
  // no value at all. Other texts that fail to parse, such as "3 pins" or "-", come back unchanged,
  // so a maker can type plain words and dates without quotes.
  const Case cases[] = {
      {"", std::nullopt},                                          // empty: the default
      {"   ", std::nullopt},                                       // only spaces: the default
      {"follow", json("follow")},                                  // not JSON: the text
      {"10", json(10)},                                            // a number
      {"0", json(0)},                                              // 0 is a value
      {"false", json(false)},                                      // so is false
      {"2.5", json(2.5)},                                          //
      {"[\"admob\",\"fyber\"]", json::array({"admob", "fyber"})},  // a list
      {"{\"pins\":3}", json{{"pins", 3}}},                         // an object
      {"\"quoted\"", json("quoted")},                              // a JSON text
      {"10 Dec 2021 12:05:00", json("10 Dec 2021 12:05:00")},      // a date, starting with a digit
      {"3 pins", json("3 pins")},                                  //
      {"-", json("-")},                                            //
      {"true story", json("true story")},                          // JSON only at its start
      {"#لعبة #طرفوك", json("#لعبة #طرفوك")},                      // Arabic text
      {"{\"pins\":", std::nullopt},                                // a damaged object
      {"[1, 2", std::nullopt},                                     // a damaged list
      {"\"open", std::nullopt},                                    // a damaged quoted text
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FirebaseConfig::decodeText(c.text), c.value);
  }
}

// The texts that look like something else are the hard ones here. The text "10" typed bare would
// read back as the number 10, "true" as a boolean, "[1,2]" as a list, and an empty text as no
// value, so textsOf has to type these in another form than the bare text.
TEST(RemoteConfigText, TheConfigFileIsTypedSoThatEveryValueReadsBackAsItself) {
  const json values = {{"a", "follow"},
                       {"b", "10"},
                       {"c", ""},
                       {"d", 10},
                       {"e", false},
                       {"f", json::array({1, 2})},
                       {"g", "[1,2]"},
                       {"h", "true"},
                       {"i", json{{"x", 1}}},
                       {"j", "10 Dec 2021"},
                       {"k", "  spaced"}};
  const auto texts = FirebaseConfig::textsOf(values);
  for (const auto& [key, v] : values.items()) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(texts.count(key));
    EXPECT_EQ(FirebaseConfig::decodeText(texts.at(key)), std::optional<json>(v));
  }
  EXPECT_EQ(texts.at("a"), "follow") << "a plain text is typed without quotes";
  // A null has no text that would read back as itself, so its key is left out of the result.
  EXPECT_FALSE(FirebaseConfig::textsOf(json{{"n", nullptr}}).count("n"));
}

TEST(RemoteConfigService, ValuesSetOnTheServiceReachGetAfterAFetch) {
  // On iOS a fetch is current at once; elsewhere at the next start.
  for (const std::string device : {"iphonex", "android"}) {
    SCOPED_TRACE(device);
    test::TempFolder docs;
    const int64_t t0 = test::kEngineWallMs;
    auto run = std::make_unique<GameRun>(docs, device, t0, json{{"adsFsLevel", 7}});
    EXPECT_EQ(run->get(AppConfiguration::adsFsLevel), 7) << "the --config values hold at once";
    EXPECT_EQ(run->platform.remoteConfig.state()["fetches"]["done"], 1) << "the start-up fetches";

    struct Case {
      const char* key;
      const char* text;
      json expected;
    };
    // The expected column holds either the decoded text or the key's built-in default. For
    // example, the quoted "wide" decodes well, but fixMargin wants another type, so get returns
    // the default 8; the damaged videoAward falls back to its whole default object.
    const Case cases[] = {
        {AppConfiguration::adsFsLevel, "9", 9},
        {AppConfiguration::preloadBanner, "false", false},  // a remote false is kept
        {AppConfiguration::pinGenLimit, "0", 0},            // so is 0
        {AppConfiguration::logoLink, "follow", "follow"},
        {AppConfiguration::rateFreq, "10", 10},
        {AppConfiguration::skippedLevels, "[3,4]", json::array({3, 4})},
        {AppConfiguration::adsFsReviewDate3, "10 Dec 2030 12:05:00", "10 Dec 2030 12:05:00"},
        {AppConfiguration::shareHashTags, "", "#لعبة #طرفوك من #قورفيل"},  // empty: default
        {AppConfiguration::fixMargin, "\"wide\"", 8},  // wrong type for the key: default
        {AppConfiguration::promoContent, "3", 3},      // news may carry a version number
        {AppConfiguration::videoAward, "{\"pins\":",
         json{{"pins", 2},
              {"spins", 1},
              {"hintRadar", 1},
              {"hintThree", 1},
              {"hintCompass", 1}}},  // damaged
    };
    // These are set after the start-up fetch has been counted, so that fetch cannot have brought
    // them and the values seen below must come from a later one.
    for (const Case& c : cases) run->platform.remoteConfig.setServerValue(c.key, c.text);

    // Not due yet: the service's copy is younger than ParseTTL's default of 4 hours.
    run->suspendAndResume();
    EXPECT_EQ(run->platform.remoteConfig.state()["fetches"]["skipped"], 1);
    EXPECT_EQ(run->get(AppConfiguration::adsFsLevel), 7);

    // The start-up fetch is now more than 4 hours old, as the suspend and resume above also took
    // some time, so this resume makes the second fetch.
    run->engine.advance(4 * kHourMs);
    run->suspendAndResume();
    EXPECT_EQ(run->platform.remoteConfig.state()["fetches"]["done"], 2);
    if (device == "android") {
      EXPECT_EQ(run->get(AppConfiguration::adsFsLevel), 7) << "fetched for the next start";
      // The first run has to end before the second one opens the same folder. Assigning the new
      // run alone would build it while the old one still exists.
      run.reset();
      // The new run starts at hour 5, about an hour after the fetch made at hour 4. It must show
      // the values of that fetch, 9 for adsFsLevel, even though its own config again says 7.
      run = std::make_unique<GameRun>(docs, device, t0 + 5 * kHourMs, json{{"adsFsLevel", 7}});
      for (const Case& c : cases) run->platform.remoteConfig.setServerValue(c.key, c.text);
    }
    for (const Case& c : cases) {
      SCOPED_TRACE(c.key);
      EXPECT_EQ(run->get(c.key), c.expected);
    }
  }
}

// Five hours make a fetch due under the default of 4. The second resume follows with no further
// hours passing, so its success shows that a failed fetch does not restart the waiting time.
TEST(RemoteConfigService, OfflineFetchesChangeNothingAndAreAskedAgainAtTheNextResume) {
  test::TempFolder docs;
  GameRun run(docs, "iphonex", test::kEngineWallMs, json::object());
  run.platform.remoteConfig.setOnline(false);
  run.platform.remoteConfig.setServerValue(AppConfiguration::adsFsLevel, "12");
  run.engine.advance(5 * kHourMs);
  run.suspendAndResume();
  EXPECT_EQ(run.platform.remoteConfig.state()["fetches"]["failed"], 1);
  // The run got an empty config and the fetch failed, so this is the built-in default.
  EXPECT_EQ(run.get(AppConfiguration::adsFsLevel), 4);
  run.platform.remoteConfig.setOnline(true);
  run.suspendAndResume();
  EXPECT_EQ(run.get(AppConfiguration::adsFsLevel), 12);
}

// The kept copies are a cut-off object, a list, and an object whose lastFetchMs is a text. The
// third holds a readable adsFsLevel of 3, yet get returns the default 4: one bad field discards
// the whole copy instead of leaving its good parts in use.
TEST(RemoteConfigService, ADamagedKeptCopyOfTheServiceIsIgnored) {
  for (const std::string kept :
       {"{\"current\":", "[1,2]",
        "{\"current\":{\"adsFsLevel\":3,\"x\":[1]},\"lastFetchMs\":\"x\"}"}) {
    SCOPED_TRACE(kept);
    test::TempFolder docs;
    std::ofstream(docs / platform::DesktopRemoteConfig::kFileName) << kept;
    GameRun run(docs, "iphonex", test::kEngineWallMs, json::object());
    EXPECT_EQ(run.get(AppConfiguration::adsFsLevel), 4);
    EXPECT_EQ(run.platform.remoteConfig.state()["fetches"]["done"], 1) << "it fetches anew";
    // Nothing was set on the service in this run, so the new fetch replaces the damaged copy with
    // an empty object.
    EXPECT_EQ(run.platform.remoteConfig.state()["current"], json::object());
  }
}

// ---------------------------------------------------------------------------------------------
// Backend configuration, against a loopback stand-in of the backend's configuration endpoint

class FakeBackend {
 public:
  // The handler runs on a thread of the server while the test changes the answer from its own, so
  // body_, status_ and appId_ are touched under m_. The counter is atomic and can be read without
  // the lock.
  FakeBackend() {
    server_.server().Get("/parse/config",
                         [this](const httplib::Request& req, httplib::Response& res) {
                           std::lock_guard lock(m_);
                           ++hits;
                           appId_ = req.get_header_value("X-Parse-Application-Id");
                           res.status = status_;
                           res.set_content(body_, "application/json");
                         });
  }
  std::string address() const { return server_.url("/parse"); }
  // Parameters that keep the backend's own address, so a restart still reaches it.
  json params(json values) const {
    // Called with {}, values starts as null, and this keyed assignment turns it into an object. An
    // answer without parseUrl would replace the cached address, and the next fetch would no longer
    // find this backend.
    values["parseUrl"] = address();
    return values;
  }
  void answer(std::string body, int status = 200) {
    std::lock_guard lock(m_);
    body_ = std::move(body);
    status_ = status;
  }
  void answerParams(const json& values) { answer(json{{"params", params(values)}}.dump()); }
  std::string appId() {
    std::lock_guard lock(m_);
    return appId_;
  }
  std::atomic<int> hits{0};

 private:
  std::mutex m_;
  std::string body_ = "{}";
  int status_ = 200;
  std::string appId_;
  // Declared last so that it is destroyed first, while the mutex and the texts its handler uses
  // still exist.
  test::LoopbackServer server_;
};

// The setting that makes the backend the source, and a cached address of the backend (its
// address is itself configuration, so the first one comes from an earlier good fetch).
void preferBackend(const test::TempFolder& docs, const json& cachedParams) {
  // Call this before building the run. Each stream is a temporary that closes at the end of its
  // statement, so both files are complete when the game opens them.
  std::ofstream(docs / "settings1") << json{{"configSrc", "parse"}}.dump();
  std::ofstream(docs / ParseConfig::kCacheFile) << scrambled(cachedParams);
}
std::optional<json> cachedParams(const test::TempFolder& docs) {
  // Reading goes through the game's own decoder, so one comparison with the sent parameters checks
  // both the scrambling and the content.
  return ScrambledText::readJson(readFile(docs / ParseConfig::kCacheFile), ParseConfig::kCacheCap);
}

// Each test gets a new folder and a new backend. The runs are locals of the test bodies, so they
// end before the backend they talk to.
struct BackendConfig : ::testing::Test {
  test::TempFolder docs;
  FakeBackend backend;
  std::filesystem::path cache() const { return docs / ParseConfig::kCacheFile; }
  void prepare(const json& params) { preferBackend(docs, params); }
};

// A key with the platform's prefix wins over the plain one, and the other platform's prefix is
// ignored. With the values below, adsFsLevel is 9 on android through tarvokAnd_ and 5 on the
// iPhone, while rateFreq is 33 on the iPhone and its default 20 on android.
TEST_F(BackendConfig, FetchedValuesReachGetWithThePlatformsPrefixAndSurviveARestartOffline) {
  for (const std::string device : {"android", "iphonex"}) {
    SCOPED_TRACE(device);
    const bool android = device == "android";
    // Each device has its own folder, so the second pass cannot read the cache of the first. The
    // backend is shared by both, which is why hits are counted from a value taken at the start of
    // the pass.
    test::TempFolder folder;
    preferBackend(folder, backend.params({}));
    const json values = {{"adsFsLevel", 5},          {"tarvokAnd_adsFsLevel", 9},
                         {"tarvokIos_rateFreq", 33}, {"preloadBanner", false},
                         {"noBannerInShort", true},  {"tarvokAnd_noBannerInShort", false},
                         {"pinGenLimit", 0},         {"shareByPanel", 0}};
    backend.answerParams(values);
    const int hits = backend.hits;
    const int64_t t0 = test::kEngineWallMs;
    auto run = std::make_unique<GameRun>(folder, device, t0, json::object());
    EXPECT_EQ(run->get(AppConfiguration::adsFsLevel), 4) << "nothing fetched at start";
    run->suspendAndResume();
    ASSERT_EQ(backend.hits, hits + 1);
    EXPECT_EQ(backend.appId(), android ? "tarvok-android" : "tarvok-ios");

    EXPECT_EQ(run->get(AppConfiguration::adsFsLevel), android ? 9 : 5);
    EXPECT_EQ(run->get(AppConfiguration::rateFreq), android ? 20 : 33);
    EXPECT_EQ(run->get(AppConfiguration::preloadBanner), false) << "a remote false is kept";
    EXPECT_EQ(run->get(AppConfiguration::noBannerInShort), !android) << "a prefixed false wins";
    EXPECT_EQ(run->get(AppConfiguration::pinGenLimit), 0) << "0 is a value";
    EXPECT_EQ(run->get(AppConfiguration::shareByPanel), true) << "of the wrong type: default";

    // The cache holds the params, scrambled: not readable as JSON, decoding to them.
    const std::string raw = readFile(folder / ParseConfig::kCacheFile);
    // With false as the third argument, parse reports bad text through a discarded value instead
    // of throwing.
    EXPECT_TRUE(json::parse(raw, nullptr, false).is_discarded());
    EXPECT_EQ(raw.find("adsFsLevel"), std::string::npos);
    // The parameters are cached as received, with the keys of both platforms still in them; the
    // prefix is resolved when a value is read.
    EXPECT_EQ(cachedParams(folder), backend.params(values));
    EXPECT_TRUE(run->app.commEventRecorder().hasOccured(ParseConfig::kLastRefresh));

    // A restart with the backend down still has the values.
    run.reset();
    backend.answer("down", 503);
    // Ten hours exceed the default of 4, so this run does ask the backend, as the second hit
    // shows. The 503 leaves the cache as the source of the values.
    run = std::make_unique<GameRun>(folder, device, t0 + 10 * kHourMs, json::object());
    run->suspendAndResume();
    EXPECT_EQ(backend.hits, hits + 2);
    EXPECT_EQ(run->get(AppConfiguration::adsFsLevel), android ? 9 : 5);
    EXPECT_EQ(cachedParams(folder), backend.params(values));
  }
}

// The waiting time of 3 hours comes from the fetched parameters themselves and replaces the
// default of 4. Whole seconds since the recorded fetch are compared, and the boundary itself
// already counts as due.
TEST_F(BackendConfig, ItFetchesAgainExactlyParseTtlHoursAfterTheLastGoodFetch) {
  prepare(backend.params({}));
  backend.answerParams({{"ParseTTL", 3}, {"adsFsLevel", 6}});
  GameRun run(docs, "android", test::kEngineWallMs, json::object());
  run.suspendAndResume();  // 100 ms away, 2 s after
  ASSERT_EQ(backend.hits, 1);
  ASSERT_EQ(run.get(AppConfiguration::adsFsLevel), 6);
  // lastOccur gives the seconds passed since the event, so fetchedAt holds an age, not a moment:
  // the fetch is 2 seconds old here.
  const int64_t fetchedAt = *run.app.commEventRecorder().lastOccur(ParseConfig::kLastRefresh);
  EXPECT_EQ(fetchedAt, 2);

  // The fetch was recorded at second 1 of the run; one second short of three hours after it:
  run.engine.advance(3 * kHourMs - 3100);
  // The run's clock stands at second 3 * 3600 = 10800 and the fetch was recorded at second 1,
  // which leaves an age of 10799.
  EXPECT_EQ(*run.app.commEventRecorder().lastOccur(ParseConfig::kLastRefresh), 3 * 3600 - 1);
  // A bare Resume event is sent because suspendAndResume advances the clock by about two seconds
  // and would step over the boundary.
  run.engine.appEvent(engine::AppEvent::Kind::Resume);
  run.engine.advance(10);
  EXPECT_EQ(backend.hits, 1) << "up to date";
  // Together with the 10 ms above this makes one full second, which takes the age from 10799 to
  // 10800.
  run.engine.advance(990);
  EXPECT_EQ(*run.app.commEventRecorder().lastOccur(ParseConfig::kLastRefresh), 3 * 3600);
  run.engine.appEvent(engine::AppEvent::Kind::Resume);
  run.engine.advance(10);
  EXPECT_EQ(backend.hits, 2) << "exactly ParseTTL hours later";
}

TEST_F(BackendConfig, BadAnswersChangeNeitherCopyAndAreAskedForAgain) {
  const json good = backend.params({{"adsFsLevel", 6}});
  prepare(good);
  const std::string before = readFile(cache());
  // The body is well-formed and its params are an object, so its size of over 1100 * 1024 =
  // 1126400 bytes is what gets it refused.
  const std::string big = json{{"params", {{"pad", std::string(1100 * 1024, 'x')}}}}.dump();
  struct Case {
    const char* what;
    std::string body;
    int status;
  };
  // The body sent with status 500 would be a good answer with 200 and would set adsFsLevel to 9,
  // so that case shows that the status counts as well as the text.
  const Case cases[] = {
      {"not JSON", "<html>oops</html>", 200},
      {"too large", big, 200},
      {"a list", "[1,2]", 200},
      {"no params", "{\"result\":1}", 200},
      {"params not an object", "{\"params\":[1,2]}", 200},
      {"params a text", "{\"params\":\"adsFsLevel\"}", 200},
      {"an error status", "{\"params\":{\"adsFsLevel\":9}}", 500},
      {"an error answer", "{\"code\":101,\"error\":\"unauthorized\"}", 403},
  };
  GameRun run(docs, "android", test::kEngineWallMs, json::object());
  // This first read loads the cache into memory. From here on there are two copies to keep intact:
  // get checks the one in memory, and the comparison with before checks the file.
  ASSERT_EQ(run.get(AppConfiguration::adsFsLevel), 6) << "the cache is read on first use";
  int hits = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    backend.answer(c.body, c.status);
    // No hours pass between the cases. Each resume still reaches the backend, because no good
    // fetch has been recorded that would make it wait.
    run.suspendAndResume();
    EXPECT_EQ(backend.hits, ++hits) << "a failed fetch starts no time-to-live";
    EXPECT_EQ(run.get(AppConfiguration::adsFsLevel), 6);
    EXPECT_EQ(readFile(cache()), before);
    EXPECT_FALSE(run.app.commEventRecorder().hasOccured(ParseConfig::kLastRefresh));
  }
}

// No resume happens in these runs, so nothing is fetched and each value comes from the cache or
// from the default. A 4 means the cache was dropped, a 6 that it was accepted.
TEST_F(BackendConfig, ATamperedOrDamagedCacheCountsAsEmpty) {
  const std::string good = scrambled(backend.params({{"adsFsLevel", 6}}));
  std::string flipped = good;
  // Picks A or B, whichever differs from the letter in place, so the text surely changes while its
  // length stays the same.
  flipped[good.size() / 2] = flipped[good.size() / 2] == 'A' ? 'B' : 'A';
  const std::string cases[] = {
      good.substr(0, good.size() / 2),                        // truncated
      flipped,                                                // one letter changed
      json{{"adsFsLevel", 6}}.dump(),                         // plain JSON, not scrambled
      Base64::encode(json{{"adsFsLevel", 6}}.dump()) + "!!",  // Base64 without the letters
      "",                                                     //
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.substr(0, 40));
    std::ofstream(docs / "settings1") << json{{"configSrc", "parse"}}.dump();
    std::ofstream(cache(), std::ios::trunc) << text;
    GameRun run(docs, "android", test::kEngineWallMs, json::object());
    const json v = run.get(AppConfiguration::adsFsLevel);
    EXPECT_TRUE(v == 4 || v == 6) << v;  // a change that still decodes is not detectable
    if (text != flipped) {
      // The plain JSON and the plain Base64 both carry a 6, so a reader that accepted unscrambled
      // text would fail here.
      EXPECT_EQ(v, 4);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Configuration file

class FileServer {
 public:
  FileServer() {
    server_.server().Get("/conf/android", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard lock(m_);
      ++hits;
      res.status = status_;
      res.set_content(body_, "text/plain");
    });
  }
  std::string address() const { return server_.url("/conf/android"); }
  void serve(std::string body, int status = 200) {
    std::lock_guard lock(m_);
    body_ = std::move(body);
    status_ = status;
  }
  std::atomic<int> hits{0};

 private:
  std::mutex m_;
  std::string body_;
  int status_ = 200;
  // Last for the same reason as in FakeBackend: it goes before the members its handler uses.
  test::LoopbackServer server_;
};

// The labels of the file's download reports since the last look.
std::vector<std::string> downloadReports(GameRun& run) {
  std::vector<std::string> out;
  for (const json& e : run.engine.eventLog().take()) {
    // Events of other kinds share this log, and some may lack these fields; value() then yields
    // the empty default, and the event is passed over.
    if (e.value("kind", "") == "analytics" && e.value("category", "") == Farse::kTag) {
      EXPECT_EQ(e.value("action", ""), "Download");
      out.push_back(e.value("label", ""));
    }
  }
  return out;
}

TEST(ConfigFile, AScrambledFileBecomesTheValuesAndABadOneLeavesThePreviousOnes) {
  test::TempFolder docs;
  FileServer files;
  // Any value of the setting but "firebase" and "parse" chooses the file.
  std::ofstream(docs / "settings1") << json{{"configSrc", "farse"}}.dump();
  // The file's address is itself a configured value, so it is handed to the run through its
  // config, and again to the restarted run below.
  const json config = {{AppConfiguration::farseLink, files.address()}};
  const json values = {{"adsFsLevel", 8}, {"preloadBanner", false}, {"logoLink", "follow2"}};
  const std::string body = scrambled(values);
  files.serve(body);

  auto run = std::make_unique<GameRun>(docs, "android", test::kEngineWallMs, config);
  EXPECT_EQ(run->get(AppConfiguration::adsFsLevel), 4) << "nothing until a refresh";
  run->suspendAndResume();
  ASSERT_EQ(files.hits, 1);
  EXPECT_EQ(run->get(AppConfiguration::adsFsLevel), 8);
  EXPECT_EQ(run->get(AppConfiguration::logoLink), "follow2");
  // The other two sources keep a false; from the file it gives way to the default, which is true.
  EXPECT_EQ(run->get(AppConfiguration::preloadBanner), true) << "a false counts as absent here";
  EXPECT_EQ(readFile(docs / Farse::kCacheFile), body) << "kept as it came";
  EXPECT_TRUE(run->app.commEventRecorder().hasOccured(Farse::kLastRefresh));
  EXPECT_EQ(downloadReports(*run), (std::vector<std::string>{"start", "success"}));

  // Two hours later the file is asked for again; whatever comes that is not a scrambled
  // object leaves the values and the kept copy alone, and keeps asking.
  std::string tampered = body;
  // The star sits a third of the way in and the text is cut at half, so the first bad body is both
  // altered and cut short.
  tampered[body.size() / 3] = '*';
  // The scrambled list decodes well but is no object. The last body is the right values left
  // unscrambled: it would also give 8, so the check of the kept file is what tells whether it was
  // refused.
  const std::string bad[] = {tampered.substr(0, body.size() / 2), "<html>", "",
                             scrambled(json::array({1, 2})), json(values).dump()};
  run->engine.advance(2 * kHourMs);
  int hits = 1;
  for (const std::string& text : bad) {
    SCOPED_TRACE(text.substr(0, 40));
    files.serve(text);
    run->suspendAndResume();
    EXPECT_EQ(files.hits, ++hits);
    EXPECT_EQ(run->get(AppConfiguration::adsFsLevel), 8);
    EXPECT_EQ(readFile(docs / Farse::kCacheFile), body);
  }
  // Empties the log of the reports from the loop, so the next look holds just those of the 404
  // answer.
  downloadReports(*run);
  files.serve("gone", 404);
  run->suspendAndResume();
  EXPECT_EQ(files.hits, ++hits);
  EXPECT_EQ(downloadReports(*run), (std::vector<std::string>{"start", "erorr"}));
  EXPECT_EQ(run->get(AppConfiguration::adsFsLevel), 8);

  // A restart within the time-to-live fills the copy from "gc" at the first refresh.
  files.serve(body);
  // This good fetch, about two hours into the first run, starts a new waiting time. The restart at
  // hour 3 finds it about one hour old, so no download is due.
  run->suspendAndResume();
  ASSERT_EQ(files.hits, ++hits);
  run.reset();
  run = std::make_unique<GameRun>(docs, "android", test::kEngineWallMs + 3 * kHourMs, config);
  // Unlike the backend's cache, which is read on first use, the kept file has no effect until a
  // refresh. The resume below then loads it without a download, as the unchanged hit count shows.
  EXPECT_EQ(run->get(AppConfiguration::adsFsLevel), 4);
  run->suspendAndResume();
  EXPECT_EQ(files.hits, hits) << "not due";
  EXPECT_EQ(run->get(AppConfiguration::adsFsLevel), 8);
}

}  // namespace
}  // namespace tarvok::game
