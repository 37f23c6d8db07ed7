// The maker's news as a player meets it on the home screen: the logo tag with its badge, the
// avatar's teaser once per news number, each kind of news delivered by a tap and not again
// after a restart, the offline refusal, the level limit, pictures that fail; and the banner of
// the maker's other apps with its built-in and configured rows, rising and dropping.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <mutex>
#include <set>

#include "engine/display/Image.h"
#include "engine/display/Text.h"
#include "engine/storage/Storage.h"
#include "game/config/app_configuration.h"
#include "game/config/comm_device.h"
#include "game/news/AdBanner.h"
#include "game/news/logoPromotion.h"
#include "game/persistence/app_settings.h"
#include "game/rewards/RewardsRig.h"
#include "game/social/comm_follow.h"
#include "game/time/NetworkClock.h"
#include "game/ui/AvatarShow.h"

namespace tarvok::game {
namespace {

using rewardstest::GameServer;
using rewardstest::Rig;
using rewardstest::RigOptions;

// The configs pass this as promoLink and the tests look for the same address among the opened
// ones, which tells it apart from other links a tap may open.
constexpr const char* kPromoLink = "https://news.qorvil.example/today";

// A picture and a file that is not one, served on loopback, counting the requests.
class PictureServer {
 public:
  // The handlers count before they answer, so a refused or unreadable picture counts as a request
  // too. The icon has its own counter, which lets the banner test count icon downloads without the
  // requests for /missing.png.
  PictureServer() {
    server_.server().Get("/news.png", [this](const httplib::Request&, httplib::Response& res) {
      ++hits;
      res.set_content(png(), "image/png");
    });
    server_.server().Get("/icon.png", [this](const httplib::Request&, httplib::Response& res) {
      ++iconHits;
      res.set_content(png(), "image/png");
    });
    server_.server().Get("/broken.png", [this](const httplib::Request&, httplib::Response& res) {
      ++hits;
      res.set_content("these bytes are no picture", "image/png");
    });
    server_.server().Get("/missing.png", [this](const httplib::Request&, httplib::Response& res) {
      ++hits;
      res.status = 404;
    });
  }
  std::string url(const std::string& path) const { return server_.url(path); }
  // Atomic because the HTTP server runs its handlers on its own threads while the test thread
  // reads the counts.
  std::atomic<int> hits{0};
  std::atomic<int> iconHits{0};

 private:
  // A picture of the game's own resources, whatever it is.
  static std::string png() {
    std::ifstream in(std::string(TARVOK_RES_DIR) + "/res/ui/promo_app_2.png", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Declared after the counters, so it is destroyed before them: the handlers reach the counters
  // through the captured this.
  test::LoopbackServer server_;
};

// Keeps the order of the events. An openURL event without an address gives an empty string instead
// of being dropped, so it still shows up in the comparisons.
std::vector<std::string> opened(const std::vector<nlohmann::json>& events) {
  std::vector<std::string> out;
  for (const auto& e : events)
    if (e.value("kind", "") == "openURL") out.push_back(e.value("address", ""));
  return out;
}

// A name that is not on the stage and an object that is not a Text both give "", so a popup that
// did not open fails the comparison instead of crashing the test.
std::string textOf(Rig& rig, const std::string& name) {
  auto t = std::dynamic_pointer_cast<engine::Text>(rig.named(name));
  return t ? t->text() : "";
}

// The comparison yields 0 or 1, which is added to the count for each event.
int logoReports(const std::vector<nlohmann::json>& events) {
  int n = 0;
  for (const auto& e : events)
    n += e.value("kind", "") == "analytics" && e.value("category", "") == "Logo";
  return n;
}

// The home screen after its entrance, with the clock synchronised when a server is given.
std::unique_ptr<Rig> homeScreen(const test::TempFolder& docs, nlohmann::json config,
                                const GameServer* clock, std::string device = "desktop") {
  RigOptions o{.device = std::move(device), .config = std::move(config)};
  // With a null clock the rig's default time source stays, and the offline test relies on the
  // network clock then being unsynchronised.
  if (clock) o.timeSource = clock->timeUrl();
  auto rig = std::make_unique<Rig>(docs, o);
  // The tag has to be at rest before a test taps it: two seconds for the entrance, the tag's
  // slide, and 100 ms to spare.
  rig->advance(2000 + LogoPromotion::kSlideInMs + 100);
  return rig;
}

// ---- delivering each kind once

struct Delivery {
  // One row is one kind of news: what the configuration says, and what the tap and the following
  // restart should show.
  const char* type;
  const char* content;  // "@" stands for the picture server's address
  // What the tap shows or opens.
  const char* popupTitle;  // or "" for none
  bool opensPromoLink;
  bool picture;
  bool badgeAfterRestart;  // a new version keeps its badge while it is newer
};

class NewsDelivery : public ::testing::TestWithParam<Delivery> {};

TEST_P(NewsDelivery, TheTagsBadgeDeliversTheNewsOnceAndARestartShowsNoBadge) {
  const Delivery& d = GetParam();
  GameServer clock;
  PictureServer pictures;
  // The picture's address comes from the running server, so the table holds a mark for it and the
  // real address is put in here.
  const std::string content =
      std::string(d.content) == "@" ? pictures.url("/news.png") : std::string(d.content);
  const nlohmann::json config{{"promoType", d.type},
                              {"promoContent", content},
                              {"promoUpdates", 3},
                              {"promoLink", kPromoLink},
                              {"promoShowAvatar", 0}};
  // The folder outlives the block below. The first rig is destroyed at the end of that block, and
  // the second one opens the same saved settings, which is what makes it a restart.
  test::TempFolder docs;
  {
    auto rig = homeScreen(docs, config, &clock);
    ASSERT_TRUE(rig->app->networkClock().isSynced());
    ASSERT_TRUE(rig->visible("logoBadge")) << "news the player has not had";
    // Taking the log empties it, so what is read after the tap holds nothing from the start of the
    // app.
    rig->engine->eventLog().take();
    rig->tap("logoTag");
    rig->advance(1500);
    const auto events = rig->engine->eventLog().take();
    EXPECT_EQ(logoReports(events), 1) << "the home screen counts the tap";
    // A kind has an overlay exactly when its row names a popup title. The picture is therefore
    // expected to be shown without counting as an overlay.
    EXPECT_EQ(rig->overlay().empty(), std::string(d.popupTitle).empty());
    if (*d.popupTitle) {
      EXPECT_EQ(textOf(*rig, "popup.title"), d.popupTitle);
    }
    const auto urls = opened(events);
    // Only the promo link is counted, so a row with false says nothing about other addresses being
    // opened.
    EXPECT_EQ(std::count(urls.begin(), urls.end(), kPromoLink), d.opensPromoLink ? 1 : 0);
    EXPECT_EQ(rig->app->logoPromotion().pictureShown(), d.picture);
    if (d.picture) {
      // One request covers the whole time since the launch: the picture is not fetched a second
      // time to be shown.
      EXPECT_EQ(pictures.hits, 1);
      EXPECT_TRUE(rig->engine->storage().exists(engine::Folder::Temporary, "promo"));
    }
    // Delivered news stores its number, here 3, and the badge stays away while that number is
    // current. A new version stores nothing, so the saved value is still 0 and the badge is back
    // after the restart.
    EXPECT_EQ(rig->app->appSettings().getInt(AppSettings::promosShown),
              std::string(d.type) == "newVersion" ? 0 : 3);
    // The tag went with its delivery.
    rig->advance(LogoPromotion::kSlideOutMs + 100);
    EXPECT_FALSE(rig->named("logoTag"));
  }
  // The same folder and configuration again, so only what the first run saved can change the
  // outcome.
  auto again = homeScreen(docs, config, &clock);
  EXPECT_EQ(again->visible("logoBadge"), d.badgeAfterRestart);
  // A tag without news can still open the maker's page, so this part checks that the promo link is
  // not among the addresses and does not ask for an empty list.
  if (!d.badgeAfterRestart) {
    again->engine->eventLog().take();
    again->tap("logoTag");
    again->advance(1500);
    EXPECT_TRUE(again->overlay().empty()) << "nothing is delivered twice";
    EXPECT_FALSE(again->app->logoPromotion().pictureShown());
    const auto urls = opened(again->engine->eventLog().take());
    EXPECT_EQ(std::count(urls.begin(), urls.end(), kPromoLink), 0);
  }
}

// The type serves as the name of each instance, so it must be unique and made of letters and
// digits, as GoogleTest requires of such names.
INSTANTIATE_TEST_SUITE_P(EachKind, NewsDelivery,
                         ::testing::Values(Delivery{"link", "", "", true, false, false},
                                           Delivery{"text", "جائزة جديدة في العجلة",
                                                    LogoPromotion::kNewsTitle, false, false, false},
                                           Delivery{"newVersion", "2", LogoPromotion::kVersionTitle,
                                                    false, false, true},
                                           Delivery{"image", "@", "", false, true, false}),
                         [](const auto& p) { return std::string(p.param.type); });

// ---- when there is news

TEST(News, WhoGetsTheBadge) {
  // Each row states a configuration, the highest solved level and whether a badge is due. The
  // version rows compare the content with the running version, which 1 equals and 2 or "2.5"
  // exceeds. "10 Dec 2021" must give no badge although it begins with a number above 1, so reading
  // just the leading digits would fail here. The row whose kind is a number has no news number at
  // all, so its badge can come only from its content 2 being taken as a version.
  struct Case {
    const char* what;
    nlohmann::json config;
    int solved;
    bool badge;
  } cases[] = {
      {"defaults: never", nlohmann::json::object(), 0, false},
      {"a number not yet had", {{"promoType", "link"}, {"promoUpdates", 3}}, 0, true},
      {"already had", {{"promoType", "link"}, {"promoUpdates", 3}, {"promosShown_", 3}}, 0, false},
      {"below the level limit",
       {{"promoType", "text"}, {"promoUpdates", 1}, {"promoLevelLimit", 20}},
       19,
       false},
      {"at the level limit",
       {{"promoType", "text"}, {"promoUpdates", 1}, {"promoLevelLimit", 20}},
       20,
       true},
      {"a newer version as a number", {{"promoType", "newVersion"}, {"promoContent", 2}}, 0, true},
      {"a newer version as a text",
       {{"promoType", "newVersion"}, {"promoContent", "2.5"}},
       0,
       true},
      {"the same version", {{"promoType", "newVersion"}, {"promoContent", 1}}, 0, false},
      {"a version that is no number",
       {{"promoType", "newVersion"}, {"promoContent", "10 Dec 2021"}},
       0,
       false},
      // Values of the wrong type give the defaults: the default kind, no news number.
      {"a kind that is a number", {{"promoType", 4}, {"promoContent", 2}}, 0, true},
      {"a news number that is a text", {{"promoType", "link"}, {"promoUpdates", "3"}}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempFolder docs;
    nlohmann::json config = c.config;
    // The key ending in an underscore is a mark for this test and not a setting: it is noted and
    // erased, so the app does not see it, and the value goes into the saved settings below.
    const bool had = config.contains("promosShown_");
    config.erase("promosShown_");
    {
      // A first rig writes the player's progress and is destroyed at the end of the block, before
      // homeScreen starts the app on the same folder. The level limit is inclusive: 19 solved
      // levels against a limit of 20 give no badge, 20 do.
      Rig setup(docs);
      setup.app->appSettings().set(AppSettings::maxSolvedLevelKey, c.solved);
      if (had) setup.app->appSettings().set(AppSettings::promosShown, 3);
    }
    // No clock is given, so the badge must not wait for the synchronised time; that matters only
    // when the news is delivered.
    auto rig = homeScreen(docs, config, nullptr);
    EXPECT_EQ(rig->app->logoPromotion().hasNews(), c.badge);
    EXPECT_EQ(rig->visible("logoBadge"), c.badge);
    ASSERT_TRUE(rig->visible("logoTag")) << "the tag is there either way";
  }
}

TEST(News, WithoutAClockTheBadgeSaysSoAndTheNewsWaits) {
  test::TempFolder docs;
  auto rig = homeScreen(docs, {{"promoType", "text"}, {"promoContent", "خبر"}, {"promoUpdates", 1}},
                        nullptr);
  ASSERT_FALSE(rig->app->networkClock().isSynced());
  rig->engine->eventLog().take();
  rig->tap("logoTag");
  rig->advance(500);
  EXPECT_EQ(textOf(*rig, "popup.title"), LogoPromotion::kOfflineTitle);
  EXPECT_EQ(textOf(*rig, "popup.text"), LogoPromotion::kOfflineText);
  EXPECT_EQ(logoReports(rig->engine->eventLog().take()), 0) << "the tap stops there";
  // The number must stay unsaved, or the news would count as had without the player seeing it.
  EXPECT_EQ(rig->app->appSettings().getInt(AppSettings::promosShown), 0);
  EXPECT_TRUE(rig->visible("logoBadge")) << "still undelivered";
}

// The word "follow" in a row stands for the link that commFollow gives; the other row shows that a
// configured logoLink takes its place.
TEST(News, WithoutNewsTheTagFollowsTheMakersPage) {
  struct Case {
    nlohmann::json config;
    std::string opens;
  } cases[] = {
      {nlohmann::json::object(), "follow"},
      {{{"logoLink", "https://qorvil.example/"}}, "https://qorvil.example/"},
  };
  for (const Case& c : cases) {
    test::TempFolder docs;
    auto rig = homeScreen(docs, c.config, nullptr);
    // Set before both the expected link and the tap, so that the two are worked out from the same
    // installed apps.
    rig->platform->systemshare.setInstalled({"twitter"});
    const std::string expected =
        c.opens == "follow" ? rig->app->commFollow().getMyNetworkLink().value_or("") : c.opens;
    // value_or turns a missing link into "", and this stops the test there instead of comparing
    // against an empty address.
    ASSERT_FALSE(expected.empty());
    rig->engine->eventLog().take();
    rig->tap("logoTag");
    rig->advance(200);
    const auto events = rig->engine->eventLog().take();
    // The whole list is compared, so a second address opened by the same tap would fail as well.
    EXPECT_EQ(opened(events), std::vector<std::string>{expected});
    EXPECT_EQ(logoReports(events), 1);
    EXPECT_TRUE(rig->visible("logoTag")) << "a plain link stays";
  }
}

// The popup counts as a question when its text ends with a question mark, Latin or Arabic. The
// last row begins with the mark and still gets the single OK. Whatever its label, the positive
// button opens the news link, so a question needs the negative button as a way to decline.
TEST(News, AQuestionAsksYesOrNoAndYesOpensTheNewsLink) {
  GameServer clock;
  struct Case {
    const char* text;
    const char* positive;
    bool negative;
  } cases[] = {
      {"هل جربت لعبتنا الجديدة؟?", LogoPromotion::kYes, true},
      // An Arabic question ends with the Arabic mark: one "OK" left the player no way to
      // decline, as the positive button opens the link.
      {"هل جربت لعبتنا الجديدة؟", LogoPromotion::kYes, true},
      {"Did you try our new game?", LogoPromotion::kYes, true},
      {"جائزة جديدة", LogoPromotion::kOk, false},
      {"؟ جائزة جديدة", LogoPromotion::kOk, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    test::TempFolder docs;
    auto rig = homeScreen(docs,
                          {{"promoType", "text"},
                           {"promoContent", c.text},
                           {"promoUpdates", 1},
                           {"promoLink", kPromoLink},
                           {"promoShowAvatar", 0}},
                          &clock);
    rig->tap("logoTag");
    rig->advance(500);
    EXPECT_EQ(textOf(*rig, "popup.text"), c.text);
    // The button is a group, so its label has to be looked for among the children; the last Text
    // found is the one compared.
    auto yes = std::dynamic_pointer_cast<engine::Group>(rig->named("popup.positive"));
    ASSERT_TRUE(yes);
    std::string label;
    for (const auto& child : yes->children())
      if (auto t = std::dynamic_pointer_cast<engine::Text>(child)) label = t->text();
    EXPECT_EQ(label, c.positive);
    EXPECT_EQ(rig->named("popup.negative") != nullptr, c.negative);
    // Emptied after the popup has opened, so the address found below comes from the button and not
    // from the tap on the tag.
    rig->engine->eventLog().take();
    rig->tap("popup.positive");
    rig->advance(1000);
    EXPECT_EQ(opened(rig->engine->eventLog().take()), std::vector<std::string>{kPromoLink});
  }
}

// The teaser keeps its own record, headersShown, apart from the promosShown of a delivery. That is
// why the badge outlasts the teaser, and why the second launch shows the badge but neither avatar
// nor banner.
TEST(News, TheAvatarTeasesEachNewsNumberOnceWithItsLineAndTheBanner) {
  test::TempFolder docs;
  const nlohmann::json config{{"promoType", "text"},
                              {"promoContent", "عجلة جديدة"},
                              {"promoUpdates", 2},
                              {"promoShowAvatar", AvatarShow::EXCITED},
                              {"promoShowBanner", true}};
  {
    auto rig = homeScreen(docs, config, nullptr);
    // The avatar comes after its delay and speaks after a second one, so both must pass before its
    // line can be read.
    rig->advance(LogoPromotion::kAvatarDelayMs + LogoPromotion::kSayDelayMs + 1000);
    AvatarShow& avatar = rig->app->avatarShow();
    EXPECT_TRUE(avatar.shown());
    EXPECT_EQ(avatar.expression(), AvatarShow::EXCITED);
    EXPECT_EQ(avatar.line(), "عجلة جديدة");
    EXPECT_EQ(rig->app->appSettings().getInt(AppSettings::headersShown), 2);
    AdBanner& banner = rig->app->adBanner();
    ASSERT_TRUE(banner.current());
    // The banner sits 300 above the lower edge, and higher still by the safe area at the bottom,
    // so a device's home bar does not cover it.
    EXPECT_DOUBLE_EQ(banner.current()->y(), rig->engine->stage().contentHeight() - 300 -
                                                rig->app->commDevice().safeAreaBottom);
    // Both leave on their own.
    rig->advance(LogoPromotion::kTeaserBannerHideAfterMs + 2000);
    EXPECT_FALSE(banner.current());
    EXPECT_TRUE(rig->visible("logoBadge")) << "teased, not delivered";
  }
  // Same folder, same news number 2: the saved headersShown already equals it, so the teaser stays
  // away.
  auto rig = homeScreen(docs, config, nullptr);
  rig->advance(3000);
  EXPECT_TRUE(rig->visible("logoBadge"));
  EXPECT_FALSE(rig->app->avatarShow().shown()) << "once per news number";
  EXPECT_FALSE(rig->app->adBanner().current());
}

TEST(News, LeavingTheHomeScreenBeforeTheTeaserLeavesTheNewsUnteased) {
  test::TempFolder docs;
  Rig rig(docs, RigOptions{.config = {{"promoType", "link"},
                                      {"promoUpdates", 4},
                                      {"promoShowAvatar", AvatarShow::TELLING}}});
  // Halfway through the tag's slide, before the teaser has begun, so leaving now must cancel what
  // is still waiting.
  rig.advance(2000 + LogoPromotion::kSlideInMs / 2);
  rig.tap("playButton");
  rig.advance(3000);
  ASSERT_EQ(rig.engine->scenes().currentSceneName(), "scene_level");
  // The only avatar there is the first level's tutorial host.
  EXPECT_TRUE(!rig.app->avatarShow().shown() ||
              rig.app->avatarShow().expression() == AvatarShow::MASTER);
  // Had the number been saved on leaving, the player would not get the teaser on a later visit.
  EXPECT_EQ(rig.app->appSettings().getInt(AppSettings::headersShown), 0);
  EXPECT_FALSE(rig.app->logoPromotion().tag()) << "the tag went with its screen";
}

// The two paths fail at different steps: /broken.png arrives with a good status and an image type
// but cannot be decoded, while /missing.png is answered with 404. Both must end the same way, with
// the link opened in place of the picture.
TEST(News, APictureThatFailsOpensTheLinkShowsNothingAndIsNotKept) {
  GameServer clock;
  PictureServer pictures;
  for (const char* path : {"/broken.png", "/missing.png"}) {
    SCOPED_TRACE(path);
    test::TempFolder docs;
    auto rig = homeScreen(docs,
                          {{"promoType", "image"},
                           {"promoContent", pictures.url(path)},
                           {"promoUpdates", 1},
                           {"promoLink", kPromoLink},
                           {"promoShowAvatar", 0}},
                          &clock);
    rig->engine->eventLog().take();
    rig->tap("logoTag");
    rig->advance(1500);
    EXPECT_FALSE(rig->app->logoPromotion().pictureShown());
    EXPECT_FALSE(rig->named("promoPicture"));
    // A bad file left under this name could be taken for the picture later.
    EXPECT_FALSE(rig->engine->storage().exists(engine::Folder::Temporary, "promo"));
    EXPECT_EQ(opened(rig->engine->eventLog().take()), std::vector<std::string>{kPromoLink});
  }
}

// Both passes open the same picture and differ only in how it is closed: a tap opens the link
// once, the back key opens nothing. Afterwards the picture, its dialog and its back hook must all
// be gone.
TEST(News, ThePictureOpensTheLinkWhenTappedAndTheBackKeyClosesIt) {
  GameServer clock;
  PictureServer pictures;
  for (const bool tapPicture : {true, false}) {
    SCOPED_TRACE(tapPicture ? "tap" : "back");
    test::TempFolder docs;
    auto rig = homeScreen(docs,
                          {{"promoType", "image"},
                           {"promoContent", pictures.url("/news.png")},
                           {"promoUpdates", 1},
                           {"promoLink", kPromoLink},
                           {"promoShowAvatar", 0}},
                          &clock);
    rig->tap("logoTag");
    rig->advance(1500);
    ASSERT_TRUE(rig->app->logoPromotion().pictureShown());
    auto picture = rig->named("promoPicture");
    ASSERT_TRUE(picture);
    const engine::Rect b = picture->contentBounds();
    // Half a unit of slack allows for rounding when the picture is scaled down to the limit.
    EXPECT_LE(b.w, LogoPromotion::kPictureMaxWidth + 0.5);
    // Emptied while the picture is open, so the count below holds only what closing it opened.
    rig->engine->eventLog().take();
    if (tapPicture) {
      rig->tap("promoPicture");
    } else {
      EXPECT_TRUE(rig->back());
    }
    rig->advance(600);
    EXPECT_FALSE(rig->app->logoPromotion().pictureShown());
    EXPECT_FALSE(rig->named("promoDialog"));
    EXPECT_EQ(opened(rig->engine->eventLog().take()).size(), tapPicture ? 1u : 0u);
    // A hook left behind would take the next press of the back key for a dialog that is no longer
    // there.
    EXPECT_FALSE(rig->app->sceneNavigation().overlayOnBack) << "the back hook went with it";
  }
}

// ---- the other-apps banner

TEST(AdBanner, ItsLinksLeadToEachStoreAndTheMakersPage) {
  // The device decides the store: an iPhone gets an App Store address built around the id, the
  // desktop device a Google Play address with the key at the end of the package name. The maker's
  // own key leads to the page that commFollow gives.
  struct Case {
    const char* device;
    const char* key;
    std::string link;
  } cases[] = {
      {"iphonex", "id6400000011",
       "https://apps.apple.com/app/apple-store/id6400000011?pt=118904526&ct=tarvokbanner&mt=8"},
      {"desktop", "guessit", "https://play.google.com/store/apps/details?id=com.qorvil.guessit"},
      {"desktop", "quorvel", "follow"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    test::TempFolder docs;
    Rig rig(docs, RigOptions{.device = c.device});
    // Installed before either link is asked for, since the expected link and the banner's both
    // depend on commFollow.
    rig.platform->systemshare.setInstalled({"twitter"});
    const std::string expected =
        c.link == "follow" ? rig.app->commFollow().getMyNetworkLink().value_or("") : c.link;
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(rig.app->adBanner().getLink(c.key), expected);
  }
}

// The first of the eight rounds follows one banner through rise, tap and drop. The others only
// record which rows were drawn and in what order, then remove the banner at once.
TEST(AdBanner, ThreeDifferentRowsRiseOneAfterTheOtherAndDropAway) {
  test::TempFolder docs;
  Rig rig(docs);
  rig.advance(3000);
  AdBanner& banner = rig.app->adBanner();
  const double H = rig.engine->stage().contentHeight();
  std::set<std::vector<std::string>> orders;
  for (int round = 0; round < 8; ++round) {
    auto group = banner.show(nullptr, AdBannerOptions{.height = 160, .showAfter = 100});
    ASSERT_TRUE(group);
    group->setPosition(400, 700);
    const auto& rows = banner.shownRows();
    ASSERT_EQ(rows.size(), 3u);
    std::set<std::string> keys;
    std::vector<std::string> order;
    for (const auto& r : rows) {
      keys.insert(r.key);
      order.push_back(r.key);
    }
    EXPECT_EQ(keys.size(), 3u) << "three different apps";
    orders.insert(order);
    if (round > 0) {
      banner.remove();
      continue;
    }
    auto icon = [&](int k) {
      return test::firstNamed(*group, "houseBannerIcon" + std::to_string(k));
    };
    // The icons' positions are relative to the group. An offset of the full stage height puts them
    // below the screen wherever the group stands, and 0 is their place at rest.
    for (int k = 1; k <= 3; ++k) EXPECT_DOUBLE_EQ(icon(k)->y(), H) << "below the screen";
    // Side by side, the gap 4 % of the width.
    EXPECT_DOUBLE_EQ(icon(1)->x(), -(160 + 0.04 * 800));
    // With a height of 160 and 4 % of 800, neighbours are 160 + 32 = 192 apart, so the three stand
    // at -192, 0 and 192.
    EXPECT_DOUBLE_EQ(icon(2)->x(), 0);
    EXPECT_DOUBLE_EQ(icon(3)->x(), 160 + 0.04 * 800);
    // One after the other: the first is higher up than the third on the way.
    rig.advance(1000);
    EXPECT_LT(icon(1)->y(), icon(3)->y());
    EXPECT_GT(icon(3)->y(), 0);
    rig.advance(800);
    // After 1800 ms in all the first icon has arrived. The others and the titles are checked only
    // after the further wait below.
    EXPECT_DOUBLE_EQ(icon(1)->y(), 0);
    rig.advance(400 + AdBanner::kTitleMs + 50);
    for (int k = 1; k <= 3; ++k) {
      auto title =
          test::firstNamed(*std::dynamic_pointer_cast<engine::Group>(icon(k)), "houseBannerTitle");
      EXPECT_DOUBLE_EQ(icon(k)->y(), 0);
      EXPECT_DOUBLE_EQ(title->alpha(), 1);
      EXPECT_DOUBLE_EQ(title->xScale(), 1);
    }
    rig.engine->eventLog().take();
    rig.tap("houseBannerIcon2");
    // Icons are numbered from 1 and the rows from 0, so the second icon must open the link of
    // rows[1].
    EXPECT_EQ(opened(rig.engine->eventLog().take()),
              std::vector<std::string>{banner.getLink(rows[1].key)});
    banner.hide(300);
    // The 300 given to hide is a delay before the first drop. The icons fall one step apart, so
    // the third ends two steps after the first, and the banner lasts until then.
    rig.advance(300 + AdBanner::kDropMs + 50);
    EXPECT_DOUBLE_EQ(icon(1)->y(), H) << "the first has dropped";
    EXPECT_TRUE(banner.current()) << "the third is still falling";
    rig.advance(2 * AdBanner::kStepMs);
    EXPECT_FALSE(banner.current());
  }
  // Three rows alone allow six orders. If these are equally likely, eight equal draws in a row
  // happen about once in 280,000 runs (six to the seventh power), so chance will hardly fail this.
  EXPECT_GT(orders.size(), 1u) << "chosen and ordered afresh each time";
}

TEST(AdBanner, ABannerToldWhenToGoStillRisesFirstAndItsBackdropDarkens) {
  test::TempFolder docs;
  Rig rig(docs);
  AdBanner& banner = rig.app->adBanner();
  auto group = banner.show(nullptr, AdBannerOptions{.addOverlay = true, .hideAfter = 2500});
  ASSERT_TRUE(group);
  auto back = test::firstNamed(*group, "houseBannerBack");
  ASSERT_TRUE(back);
  // Long enough for the last icon to start and finish its rise, with 10 ms to spare. A hideAfter
  // that cut the rise short would leave an icon away from 0 here.
  rig.advance(3 * AdBanner::kStepMs + AdBanner::kRiseMs + 10);
  for (int k = 1; k <= 3; ++k)
    EXPECT_DOUBLE_EQ(test::firstNamed(*group, "houseBannerIcon" + std::to_string(k))->y(), 0);
  EXPECT_DOUBLE_EQ(back->alpha(), AdBanner::kOverlayOpacity);
  rig.advance(2500);
  EXPECT_LT(back->alpha(), AdBanner::kOverlayOpacity) << "fading with the drop";
  // One drop plus three steps covers the last icon, after which the banner must have removed
  // itself.
  rig.advance(AdBanner::kDropMs + 3 * AdBanner::kStepMs);
  EXPECT_FALSE(banner.current());
}

TEST(AdBanner, ConfiguredRowsUseDownloadedIconsKeptForTheNextBanner) {
  PictureServer pictures;
  // A row holds the picture, the title and the key. The first two share an address but not a key,
  // and a download is stored under its key, so each is fetched for itself.
  const nlohmann::json rows = nlohmann::json::array({
      {pictures.url("/icon.png"), "أول", "first"},
      {pictures.url("/icon.png"), "ثاني", "second"},
      {"res/ui/promo_app_3.png", "ثالث", "third"},
      {pictures.url("/missing.png"), "رابع", "fourth"},
  });
  test::TempFolder docs;
  Rig rig(docs, RigOptions{.config = {{"adBannerList", rows}}});
  AdBanner& banner = rig.app->adBanner();
  ASSERT_EQ(banner.rows().size(), 4u);
  engine::Storage& storage = rig.engine->storage();
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    const int before = pictures.iconHits;
    std::set<std::string> kept;
    // Noted before show, because show itself stores new files and would make every icon look as if
    // it had been kept.
    for (const char* key : {"first", "second"})
      if (storage.exists(engine::Folder::Temporary, key)) kept.insert(key);
    auto group = banner.show(nullptr);
    rig.advance(100);
    // Counts the requests this round should cause. If the first banner shows "first", "second" and
    // "third", that is two; a later one with the same rows causes none. A shown "fourth" asks for
    // /missing.png, which iconHits does not count.
    int downloads = 0;
    for (int k = 1; k <= 3; ++k) {
      const AppRow& row = banner.shownRows()[k - 1];
      auto icon = std::dynamic_pointer_cast<engine::Group>(
          test::firstNamed(*group, "houseBannerIcon" + std::to_string(k)));
      auto picture =
          std::dynamic_pointer_cast<engine::Image>(test::firstNamed(*icon, "houseBannerPicture"));
      if (row.key == "fourth") {
        EXPECT_FALSE(picture) << "a failed download leaves the place empty";
        EXPECT_FALSE(storage.exists(engine::Folder::Temporary, "fourth"));
        continue;
      }
      ASSERT_TRUE(picture) << row.key;
      EXPECT_DOUBLE_EQ(picture->width(), 200);
      if (row.key == "third") {
        // A picture named by a resource path is used where it lies, so it needs neither a download
        // nor a temporary file.
        EXPECT_EQ(picture->folder(), engine::Folder::Resource);
      } else {
        EXPECT_EQ(picture->file(), row.key);
        EXPECT_TRUE(storage.exists(engine::Folder::Temporary, row.key));
        // What an earlier banner fetched comes from the temporary folder.
        if (!kept.contains(row.key)) ++downloads;
      }
    }
    EXPECT_EQ(pictures.iconHits - before, downloads);
    // Taken away at once so that the next round draws its rows afresh, while the files in the
    // temporary folder stay.
    banner.remove();
  }
}

// The lists fail in different ways: a single good row is fewer than the three a banner shows, the
// second holds a plain text, numbers and a row without a key, and the last is not an array at all.
// Each must be replaced as a whole by the built-in rows.
TEST(AdBanner, AListTooShortOrMalformedGivesWayToTheBuiltInOne) {
  const nlohmann::json lists[] = {
      nlohmann::json::array({{"res/ui/promo_app_1.png", "واحد", "one"}}),
      nlohmann::json::array({"not a row", {1, 2, 3}, {"a", "b"}}),
      "anything but xxx",
  };
  for (const auto& list : lists) {
    SCOPED_TRACE(list.dump());
    test::TempFolder docs;
    Rig rig(docs, RigOptions{.config = {{"adBannerList", list}}});
    EXPECT_EQ(rig.app->adBanner().rows(), AdBanner::builtInRows(false));
  }
}

}  // namespace
}  // namespace tarvok::game
