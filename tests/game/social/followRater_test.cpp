// The maker's follow link, the address opener and the rating prompt on the running game: which
// network's link is chosen for the apps installed, what an address opens on each platform, and
// how long the rating question keeps being asked.
#include <gtest/gtest.h>

#include <fstream>

#include "game/config/app_configuration.h"
#include "game/persistence/comm_eventRecorder.h"
#include "game/social/Browser.h"
#include "game/social/appRater.h"
#include "game/social/comm_follow.h"
#include "game/ui/UiHarness.h"

namespace tarvok::game {
namespace {

// The scheme in front goes with an app's name in the installed lists below: "instagram" for this
// link, "twitter" for the next and "facebook" for the fb one.
constexpr const char* kInsta = "instagram://user?username=tarvok";
constexpr const char* kTwitter = "twitter://user?screen_name=tarvok";
constexpr const char* kFacebook = "fb://profile/1234";

using Rigged = uitest::Game;

// Gathers the address of each openURL event in the order logged. An event without an address still
// adds an empty entry, so a stray opening shows up as one entry too many.
std::vector<std::string> opened(Rigged& g) {
  std::vector<std::string> out;
  for (const auto& e : g.events("openURL")) out.push_back(e.value("address", ""));
  return out;
}
// ASSERT_TRUE leaves this helper only, not the test that called it, so a missing object is
// reported and the caller goes on. The 2000 ms after the tap let its effects play out before the
// next step.
void tapNamed(Rigged& g, const std::string& name) {
  auto o = test::lastNamed(g.stage().root(), name);
  ASSERT_TRUE(o) << name;
  g.tap(*o);
  g.advance(2000);
}

// The links are matched by position: Instagram, Twitter, Facebook. "xxx" in a place switches that
// network off even with its app installed, and a list that ends before an installed network's
// place must give no link.
TEST(CommFollow, TakesTheFirstInstalledNetworkThatIsNotSwitchedOff) {
  struct Case {
    const char* what;
    std::vector<std::string> installed;
    nlohmann::json links;
    std::optional<std::string> link;
    std::string name;
  } cases[] = {
      {"all installed: Instagram first",
       {"instagram", "twitter", "facebook"},
       {kInsta, kTwitter, kFacebook},
       kInsta,
       "إنستغرام"},
      {"no Instagram: Twitter",
       {"twitter", "facebook"},
       {kInsta, kTwitter, kFacebook},
       kTwitter,
       "تويتر"},
      {"Instagram switched off",
       {"instagram", "facebook"},
       {"xxx", kTwitter, kFacebook},
       kFacebook,
       "فيسبوك"},
      {"none installed", {}, {kInsta, kTwitter, kFacebook}, std::nullopt, ""},
      {"a list that is too short", {"facebook"}, {kInsta}, std::nullopt, ""},
  };
  // Each case needs a game of its own, because a link once found is kept for the run and would
  // answer the later cases too.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Rigged g("desktop", c.installed, {{AppConfiguration::followUsLinks, c.links}});
    EXPECT_EQ(g.app.commFollow().getMyNetworkLink(), c.link);
    EXPECT_EQ(g.app.commFollow().getMyNetworkName(), c.name);
  }
}

TEST(CommFollow, KeepsTheLinkOnceFoundAndAsksAgainWhileNoneQualifies) {
  Rigged g("desktop", {}, {{AppConfiguration::followUsLinks, {kInsta, kTwitter, kFacebook}}});
  EXPECT_FALSE(g.app.commFollow().getMyNetworkLink());
  g.platform.systemshare.setInstalled({"twitter"});
  EXPECT_EQ(g.app.commFollow().getMyNetworkLink(), kTwitter) << "asked again at the next use";
  // Instagram stands before Twitter in the list, so a fresh choice would now give Instagram.
  // Getting Twitter shows that the kept link is used.
  g.platform.systemshare.setInstalled({"instagram"});
  EXPECT_EQ(g.app.commFollow().getMyNetworkLink(), kTwitter) << "kept for the rest of the run";
}

// The result and the log are checked together: a refused address must return false and also leave
// no openURL event.
TEST(Browser, OpensByThePlatformsRule) {
  struct Case {
    const char* what;
    const char* device;
    std::vector<std::string> installed;
    std::string address;
    bool opened;
    std::vector<std::string> events;
  } cases[] = {
      {"switched off", "iphonex", {}, "xxx", false, {}},
      {"empty", "android", {}, "", false, {}},
      {"iOS hands every address on", "iphonex", {}, kInsta, true, {kInsta}},
      {"Android Instagram with the app", "android", {"instagram"}, kInsta, true, {kInsta}},
      {"Android Instagram without the app", "android", {}, kInsta, false, {}},
      {"Android web address",
       "android",
       {},
       "https://example.org/",
       true,
       {"https://example.org/"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Rigged g(c.device, c.installed);
    EXPECT_EQ(g.app.browser().openURL(c.address), c.opened);
    EXPECT_EQ(opened(g), c.events);
  }
}

TEST(AppRater, AskedUntilAcceptedOnceOrDeclinedThreeTimes) {
  Rigged g("desktop", {});
  // One game runs through all three rounds because the declines add up. Each round must show the
  // popup again before it is declined.
  for (int decline = 1; decline <= 3; ++decline) {
    g.app.appRater().ratingMomentHappened();
    g.engine.advance(1000);
    ASSERT_EQ(g.engine.scenes().overlayName(), "popup_scene") << "asked before decline " << decline;
    tapNamed(g, "popup.negative");
  }
  g.app.appRater().ratingMomentHappened();
  // The wait is as long as in the loop, so a missing popup means that none was asked for, not that
  // it is still to come.
  g.engine.advance(1000);
  EXPECT_NE(g.engine.scenes().overlayName(), "popup_scene") << "never after the third decline";

  // A second game is needed, since the first has used up its three declines and would not ask
  // again anyway.
  Rigged yes("desktop", {});
  yes.app.appRater().ratingMomentHappened();
  yes.engine.advance(1000);
  yes.engine.eventLog().take();
  tapNamed(yes, "popup.positive");
  EXPECT_EQ(yes.app.commEventRecorder().timesOccured(AppRater::kAccepted), 1);
  EXPECT_FALSE(yes.app.appRater().isDue()) << "never again after one acceptance";
}

}  // namespace
}  // namespace tarvok::game
