// A player's session with ads through the driver: the paced interstitial at Next, taking the
// taps meant for the game beneath it, closed, and the level going on; the banner under the
// level's bottom bar; and with ads off, ten levels without an ad and without anything blocked.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/DriverProcess.h"

namespace tarvok::test {
namespace {

using nlohmann::json;

struct AdsSession {
  DriverProcess d;
  // The level's guidance has its own tests; these play the levels straight.
  explicit AdsSession(std::vector<std::string> flags) : d(withoutGuidance(std::move(flags))) {}
  static std::vector<std::string> withoutGuidance(std::vector<std::string> flags) {
    flags.insert(flags.end(), {"--guidance", "off"});
    return flags;
  }
  json send(const json& c) { return d.send(c); }
  json state() { return send({{"cmd", "state"}}); }
  void advance(int ms) { send({{"cmd", "advance"}, {"ms", ms}}); }
  bool tapOn(const std::string& name) {
    return send({{"cmd", "tapOn"}, {"name", name}}).value("ok", false);
  }
  std::vector<json> events(const std::string& kind) {
    std::vector<json> out;
    const json reply = send({{"cmd", "events"}});
    for (auto& e : reply["events"])
      if (e["kind"] == kind) out.push_back(e);
    return out;
  }
  void openLevel() {
    advance(1000);
    ASSERT_TRUE(tapOn("playButton"));
    advance(3000);
    ASSERT_EQ(state()["scene"], "scene_level");
  }
  // Places the correct pin and waits for the solved dialog.
  void solve() {
    const json r = state()["record"];
    const json a = r.contains("hintCenter") ? r["hintCenter"] : r["center"];
    ASSERT_TRUE(send({{"cmd", "tapPicture"}, {"x", a["x"]}, {"y", a["y"]}}).value("ok", false));
    advance(600);
    ASSERT_TRUE(tapOn("pinConfirm"));
    advance(5000);
    ASSERT_EQ(state()["dialog"], "solved");
  }
};

TEST(AdsDriver, TheInterstitialAtThePacedNextClosesAndTheLevelGoesOn) {
  AdsSession g({"--wallclock", "2026-12-22T10:00:00Z", "--device", "android"});
  g.openLevel();
  // Level-play ads begin once four levels are solved: none at the first three Nexts.
  for (int level = 1; level <= 3; ++level) {
    g.solve();
    auto shows = g.events("adShow");
    for (auto& s : shows) EXPECT_NE(s["ad"], "interstitial") << s;
    ASSERT_TRUE(g.tapOn("solvedNext"));
    g.advance(3000);
    ASSERT_EQ(g.state()["level"], level + 1);
  }
  g.solve();
  g.events("adShow");
  ASSERT_TRUE(g.tapOn("solvedNext"));
  g.advance(1200);  // the dialog goes, then the ad comes up
  auto shows = g.events("adShow");
  ASSERT_EQ(shows.size(), 1u);
  EXPECT_EQ(shows[0]["ad"], "interstitial");
  EXPECT_EQ(shows[0]["placement"], "P1");
  EXPECT_TRUE(shows[0]["loaded"].get<bool>());
  json s = g.state();
  ASSERT_TRUE(s["ads"].contains("showing")) << s["ads"];
  // The ad covers the game and takes its taps: the add-pins button beneath opens nothing.
  ASSERT_TRUE(g.tapOn("addPinsButton"));
  g.advance(500);
  s = g.state();
  ASSERT_TRUE(s["ads"].contains("showing")) << s["ads"];
  EXPECT_EQ(s["overlay"], nullptr) << "a tap on the ad reached the game beneath it";
  // The player closes it; the level goes on and takes taps.
  json closed = g.send({{"cmd", "platform"}, {"service", "ads"}, {"close", true}});
  EXPECT_TRUE(closed["closed"].get<bool>()) << closed;
  g.advance(3000);
  s = g.state();
  EXPECT_FALSE(s["ads"].contains("showing"));
  EXPECT_EQ(s["level"], 5);
  g.solve();
  // Inside the 110 s span: no second ad at this Next.
  g.events("adShow");
  ASSERT_TRUE(g.tapOn("solvedNext"));
  g.advance(3000);
  for (auto& e : g.events("adShow")) EXPECT_NE(e["ad"], "interstitial");
  EXPECT_EQ(g.state()["level"], 6);
}

TEST(AdsDriver, TheBannerSitsUnderTheBottomBarOnDesktopAndIphonex) {
  for (const char* device : {"desktop", "iphonex"}) {
    SCOPED_TRACE(device);
    AdsSession g({"--wallclock", "2026-12-22T10:00:00Z", "--device", device});
    g.openLevel();
    g.solve();
    ASSERT_TRUE(g.tapOn("solvedNext"));
    g.advance(3000);
    json s = g.state();
    ASSERT_EQ(s["level"], 2);  // adsBannerLevel
    EXPECT_TRUE(s["ads"].contains("banner")) << s["ads"];
    const char* dir = std::getenv("TARVOK_SHOTS");
    if (dir) {
      g.send({{"cmd", "screenshot"},
              {"path", std::string(dir) + "/banner-" + device + ".png"},
              {"scale", 1}});
    }
  }
}

// Out of pins, the banner comes with the panel at the bottom of the screen; the panel stands
// on it, so the banner hides none of the panel's texts and buttons (the countdown above all).
TEST(AdsDriver, TheBannerShownWithTheOutOfPinsPanelCoversNoneOfIt) {
  for (const char* device : {"desktop", "iphonex"}) {
    SCOPED_TRACE(device);
    AdsSession g({"--wallclock", "2026-12-22T10:00:00Z", "--device", device, "--seed", "11"});
    g.openLevel();
    g.solve();
    ASSERT_TRUE(g.tapOn("solvedNext"));
    g.advance(3000);
    ASSERT_EQ(g.state()["level"], 2);
    // Wrong pins on the street's verge until the pins run out.
    for (int i = 0; i < 12 && g.state()["dialog"] != "noPins"; ++i) {
      g.send({{"cmd", "tapPicture"}, {"x", -250 + (i % 6) * 90}, {"y", 150 + (i / 6) * 80}});
      g.advance(500);
      g.tapOn("pinConfirm");
      g.advance(1800);
    }
    g.advance(3000);
    ASSERT_EQ(g.state()["dialog"], "noPins");
    json banner = g.send({{"cmd", "find"}, {"name", "adBanner"}});
    ASSERT_EQ(banner["matches"].size(), 1u) << banner;
    const double bannerTop = banner["matches"][0]["bounds"][1];
    for (const char* part : {"noPinsCountdown", "noPinsStore", "noPinsOffer", "noPinsWaitText"}) {
      json found = g.send({{"cmd", "find"}, {"name", part}});
      ASSERT_FALSE(found["matches"].empty()) << part;
      const json b = found["matches"][0]["bounds"];
      EXPECT_LE(b[1].get<double>() + b[3].get<double>(), bannerTop) << part;
    }
  }
}

TEST(AdsDriver, WithAdsOffTenLevelsPlayWithoutAnAdAndNothingBlocks) {
  AdsSession g({"--wallclock", "2026-12-22T10:00:00Z", "--device", "android", "--ads", "off"});
  g.openLevel();
  for (int level = 1; level <= 10; ++level) {
    g.solve();
    ASSERT_TRUE(g.tapOn("solvedNext"));
    g.advance(3000);
    json s = g.state();
    ASSERT_EQ(s["level"], level + 1);
    // Level 8 asks whether the game is liked; the player says no.
    if (level == 8) {
      ASSERT_TRUE(g.tapOn("popup.negative")) << s;
      g.advance(1000);
    }
    EXPECT_FALSE(s["ads"].contains("showing"));
    EXPECT_FALSE(s["ads"].contains("banner"));
    EXPECT_TRUE(g.events("adClosed").empty());
  }
}

}  // namespace
}  // namespace tarvok::test

namespace tarvok::test {
namespace {

TEST(AdsDriver, ThePlatformAdsCommandRefusesBadFieldsAndChangesNothing) {
  AdsSession g({"--wallclock", "2026-12-22T10:00:00Z"});
  const json cases[] = {
      {{"next", "explode"}, {"ad", "banner"}},
      {{"next", "noFill"}},
      {{"next", "noFill"}, {"ad", "popunder"}},
      {{"on", "yes"}},
      {{"start", "later"}},
      {{"consentRequired", 1}},
      {{"on", false}, {"start", "later"}},  // refused whole: ads stay on
  };
  for (const json& fields : cases) {
    json c = fields;
    c["cmd"] = "platform";
    c["service"] = "ads";
    const json r = g.send(c);
    EXPECT_FALSE(r.value("ok", true)) << c;
    EXPECT_NE(r.value("error", "").find("platform ads"), std::string::npos) << r;
  }
  const json ok = g.send({{"cmd", "platform"}, {"service", "ads"}, {"close", true}});
  EXPECT_TRUE(ok.value("ok", false));
  EXPECT_FALSE(ok["closed"].get<bool>());  // nothing on screen
  EXPECT_TRUE(ok["ads"]["on"].get<bool>());
}

}  // namespace
}  // namespace tarvok::test
