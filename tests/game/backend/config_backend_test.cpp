// The backend as the source of configured values, against the real Parse Server on loopback:
// the makers set values in its configuration with the master key, the game reads them after a
// refresh. The game reaches the server through a loopback relay that the test can take down,
// so "the server is gone" needs no stopping of the server other tests share.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <memory>

#include "game/config/GameRun.h"
#include "game/config/parse_config.h"
#include "game/config/scrambledText.h"
#include "game/persistence/comm_eventRecorder.h"
#include "support/Backend.h"
#include "support/LoopbackServer.h"

namespace tarvok::game {
namespace {

using configtest::GameRun;
using configtest::kHourMs;
using configtest::readFile;
using nlohmann::json;

// Passes the game's configuration requests on to the backend, headers and all.
class Relay {
 public:
  explicit Relay(const test::Backend& backend) {
    const std::string target = backend.url;  // "http://127.0.0.1:PORT/parse"
    const auto slash = target.find('/', target.find("//") + 2);
    host_ = target.substr(0, slash);
    base_ = target.substr(slash);
    server_.server().Get(
        base_ + "/config", [this](const httplib::Request& req, httplib::Response& res) {
          ++hits;
          httplib::Client client(host_);
          client.set_connection_timeout(5);
          client.set_read_timeout(10);
          httplib::Headers headers;
          for (const char* name : {"X-Parse-Application-Id", "X-Parse-REST-API-Key"}) {
            if (req.has_header(name)) headers.emplace(name, req.get_header_value(name));
          }
          auto r = client.Get(base_ + "/config", headers);
          if (!r) {
            res.status = 502;
            return;
          }
          res.status = r->status;
          res.set_content(r->body, "application/json");
        });
  }
  std::string address() const { return server_.url(base_); }
  std::atomic<int> hits{0};

 private:
  std::string host_, base_;
  test::LoopbackServer server_;
};

TEST(BackendConfigReal, AValueSetWithTheMasterKeyReachesGetAndOutlivesTheServer) {
  auto backend = test::Backend::running();
  ASSERT_TRUE(backend);
  auto relay = std::make_unique<Relay>(*backend);
  const std::string address = relay->address();
  // The backend's own address and id are configuration too; the makers keep them in it.
  ASSERT_TRUE(backend->setConfig({{"parseUrl", address},
                                  {"parseAppId", backend->appId},
                                  {"ParseTTL", 2},
                                  {"adsBannerLevel", 5},
                                  {"tarvokAnd_adsBannerLevel", 11},
                                  {"tarvokIos_bannerProb", 70},
                                  {"showRankInGame", false}}));

  for (const std::string device : {"android", "iphonex"}) {
    SCOPED_TRACE(device);
    const bool android = device == "android";
    if (!relay) relay = std::make_unique<Relay>(*backend);
    // The relay's port changed: the makers point the configuration at it again.
    ASSERT_TRUE(backend->setConfig({{"parseUrl", relay->address()}}));
    test::TempFolder docs;
    std::ofstream(docs / "settings1") << json{{"configSrc", "parse"}}.dump();
    // What an earlier good fetch left: where the backend is.
    std::ofstream(docs / ParseConfig::kCacheFile)
        << configtest::scrambled({{"parseUrl", relay->address()}, {"parseAppId", backend->appId}});

    const int64_t t0 = test::kEngineWallMs;
    auto run = std::make_unique<GameRun>(docs, device, t0, json::object());
    EXPECT_EQ(run->get(AppConfiguration::adsBannerLevel), 2) << "the default until a refresh";
    run->suspendAndResume();
    ASSERT_EQ(relay->hits, 1);
    EXPECT_EQ(run->get(AppConfiguration::adsBannerLevel), android ? 11 : 5);
    EXPECT_EQ(run->get(AppConfiguration::bannerProb), android ? 50 : 70);
    EXPECT_EQ(run->get(AppConfiguration::showRankInGame), false) << "a remote false is kept";

    // "parseConf2" holds the server's params, scrambled.
    const std::string raw = readFile(docs / ParseConfig::kCacheFile);
    EXPECT_EQ(raw.find("adsBannerLevel"), std::string::npos);
    auto cached = ScrambledText::readJson(raw, ParseConfig::kCacheCap);
    ASSERT_TRUE(cached);
    EXPECT_EQ((*cached)["tarvokAnd_adsBannerLevel"], 11);
    EXPECT_EQ((*cached)["showRankInGame"], false);

    // ParseTTL (2 hours, from the server) after the fetch, to the second, it fetches again.
    const int64_t at = *run->app.commEventRecorder().lastOccur(ParseConfig::kLastRefresh);
    run->engine.advance(2 * kHourMs - at * 1000 - 1000);
    run->engine.appEvent(engine::AppEvent::Kind::Resume);
    run->engine.advance(10);
    EXPECT_EQ(relay->hits, 1) << "one second short";
    run->engine.advance(990);
    run->engine.appEvent(engine::AppEvent::Kind::Resume);
    run->engine.advance(10);
    EXPECT_EQ(relay->hits, 2) << "ParseTTL hours exactly";

    // The server goes away; a restart still has every value.
    run.reset();
    relay.reset();
    run = std::make_unique<GameRun>(docs, device, t0 + 5 * kHourMs, json::object());
    run->suspendAndResume();
    EXPECT_EQ(run->get(AppConfiguration::adsBannerLevel), android ? 11 : 5);
    EXPECT_EQ(run->get(AppConfiguration::showRankInGame), false);
    const auto since = run->app.commEventRecorder().lastOccur(ParseConfig::kLastRefresh);
    ASSERT_TRUE(since);
    EXPECT_GT(*since, 2 * 3600) << "the failed fetch left the time of the last good one";
  }
}

}  // namespace
}  // namespace tarvok::game
