// The out-of-pins panel as a player meets it: it opens when the last pin is gone or on a visit
// with none, counts down to the next pin, switches to "continue" when a pin is built, closes
// by itself at 4 pins, keeps the picture out of reach while open, and comes back after the
// back key or a restart until the player continues.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "LevelGame.h"
#include "engine/display/Image.h"
#include "engine/display/Text.h"
#include "game/ads/Ads.h"
#include "game/ads/comm_bannerNetworks.h"
#include "game/config/ConfigSource.h"
#include "game/config/app_configuration.h"
#include "game/level/scene/LevelPanels.h"
#include "game/level/scene/NoPinsPanel.h"
#include "game/level/widgets/progressView.h"
#include "game/news/AdBanner.h"
#include "game/offers/popup_GetHints.h"
#include "game/persistence/app_settings.h"
#include "game/rewards/RewardsRig.h"
#include "game/store/AddCoins.h"
#include "game/time/NetworkClock.h"
#include "game/wallet/pinGenerator.h"
#include "platform/store.h"

namespace tarvok::game::leveltest {
namespace {

constexpr const char* kNone = "لم يعد لديك محاولات !";
constexpr const char* kOne = "لديك محاولة واحدة, يمكنك متابعة اللعب";
constexpr const char* kTwo = "لديك محاولتين, يمكنك متابعة اللعب";
constexpr const char* kThree = "لديك 3 محاولات, يمكنك متابعة اللعب";

int countNamed(const engine::Group& root, const std::string& name) {
  return static_cast<int>(allNamed(root, name).size());
}

size_t indexIn(const engine::Group& parent, const std::string& name) {
  const auto& kids = parent.children();
  for (size_t i = 0; i < kids.size(); ++i) {
    if (!kids[i]->isRemoved() && kids[i]->name() == name) return i;
  }
  return kids.size();
}

// The level scene with the panel in reach.
struct PanelGame : LevelGame {
  using LevelGame::LevelGame;
  engine::DisplayPtr find(const std::string& name) { return firstNamed(scene()->view(), name); }
  bool panelShown() { return find("noPinsPanel") != nullptr; }
  std::string title() { return find("noPinsTitle") ? find("noPinsTitle")->describeText() : ""; }
  double titleSize() {
    auto t = std::dynamic_pointer_cast<engine::Text>(find("noPinsTitle"));
    return t ? t->style().size : 0;
  }
  bool paused() { return app().appSettings().getBool(AppSettings::noPinsPaused); }
  bool open() { return scene() && scene()->noPinsOpen(); }
  // Spends every pin but the last on the wallet, then the last one on a wrong pin.
  void spendLastPin() {
    app().coinsManager().update(Change{.pins = 1 - pins()});
    placePin({250, 250});
    ASSERT_EQ(pins(), 0);
  }
  void addPins(int64_t n) {
    app().coinsManager().update(Change{.pins = n});
    engine().turn();
  }
  int64_t buildMs() { return app().pinGenerator().getPinBuildTime() * 1000; }
};

// ---- the title counts the pins the Arabic way

struct TitleCase {
  int64_t pins;
  const char* text;
};
void PrintTo(const TitleCase& c, std::ostream* os) {
  *os << c.pins << " pins";
}

class PinsLeftTitle : public ::testing::TestWithParam<TitleCase> {};

TEST_P(PinsLeftTitle, CountsOneTwoThreeToTenAndElevenOn) {
  EXPECT_EQ(pinsLeftText(GetParam().pins), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Counts, PinsLeftTitle,
                         ::testing::Values(TitleCase{-2, kNone}, TitleCase{0, kNone},
                                           TitleCase{1, kOne}, TitleCase{2, kTwo},
                                           TitleCase{3, kThree},
                                           TitleCase{10, "لديك 10 محاولات, يمكنك متابعة اللعب"},
                                           TitleCase{11, "لديك 11 محاولة, يمكنك متابعة اللعب"},
                                           TitleCase{25, "لديك 25 محاولة, يمكنك متابعة اللعب"}));

// ---- opening

TEST(NoPinsPanel, TheLastPinSpentOpensItAtOnceOverThePictureBelowTheHeader) {
  PanelGame g;
  g.openLevel();
  g.spendLastPin();
  // Still inside the wrong pin's feedback delay.
  EXPECT_TRUE(g.scene()->feedbackRunning());
  ASSERT_TRUE(g.panelShown());
  EXPECT_TRUE(g.paused());
  EXPECT_TRUE(g.open());

  EXPECT_EQ(g.title(), kNone);
  EXPECT_EQ(g.titleSize(), 54);
  EXPECT_EQ(g.find("noPinsWaitText")->describeText(), "...أو إنتظر...");
  EXPECT_EQ(g.find("noPinsContinueText")->describeText(), "تابع اللعب");
  EXPECT_EQ(g.find("noPinsOfferText")->describeText(), " أضف محاولات ");
  EXPECT_EQ(g.find("noPinsStoreText")->describeText(), "المتجر");
  EXPECT_EQ(g.find("noPinsBackground")->describeImage(), NoPinsPanel::kBackground);
  EXPECT_EQ(g.find("noPinsContinueButton")->describeImage(), NoPinsPanel::kContinue);
  EXPECT_EQ(g.find("noPinsStore")->describeImage(), NoPinsPanel::kMarket);
  ASSERT_TRUE(g.find("noPinsAvatar"));
  EXPECT_EQ(g.find("noPinsAvatar")->describeImage(), NoPinsPanel::kAvatar);
  auto gauge = std::dynamic_pointer_cast<ProgressView>(g.find("noPinsGauge"));
  ASSERT_TRUE(gauge);
  EXPECT_EQ(gauge->style(), GaugeStyle::NoPins);
  // Waiting: the gauge shows, the continue group does not; no count before the first tick.
  EXPECT_TRUE(g.find("noPinsWait")->isVisible());
  EXPECT_FALSE(g.find("noPinsContinue")->isVisible());
  EXPECT_FALSE(g.find("noPinsCountdown")->isVisible());

  // Slid up to the bottom of the screen, standing on the banner that comes with it and the
  // bottom bar's margin from it, the avatar in at the right edge above it.
  g.advance(NoPinsPanel::kSlideInMs + 100);
  const engine::Rect panel = g.find("noPinsBackground")->contentBounds();
  const LevelLayout& layout = g.scene()->layout();
  const double banner = CommBannerNetworks::levelRoom(g.app().commDevice(), g.app().ads().banner());
  const double room =
      banner > 0 ? banner + g.app().appConfiguration().getNumber(AppConfiguration::adbannerMarging)
                 : 0;
  EXPECT_NEAR(panel.y + panel.h, layout.height - room, 1);
  EXPECT_NEAR(panel.h, NoPinsPanel::kHeight + layout.bottomInset, 1);
  EXPECT_NEAR(panel.w, layout.width, 1);
  const engine::Rect avatar = g.find("noPinsAvatar")->contentBounds();
  EXPECT_NEAR(avatar.x + avatar.w, layout.width, 1);
  EXPECT_NEAR(avatar.y + avatar.h, panel.y, 1);

  // The overlay holds the picture back; the header stays in front of it.
  g.tapPicture({0, 0});
  EXPECT_EQ(g.scene()->candidate(), nullptr);
  const engine::Group& view = g.scene()->view();
  EXPECT_GT(indexIn(view, "levelHeader"), indexIn(view, "noPinsOverlay"));
}

// The full-screen ads and the banner as the scene calls them, counted.
struct FakeFullscreen : FullscreenAdsFace {
  int moments = 0;
  void questionShown() override {}
  void levelMoment() override { ++moments; }
  bool showIDFA(const std::string&) override { return false; }
  void showImmediateWithSpan(const std::string&, int64_t, bool) override {}
};
struct FakeBanner : BannerFace {
  std::vector<bool> calls;  // true for show, false for hide
  void show(const std::string&) override { calls.push_back(true); }
  void hide() override { calls.push_back(false); }
  void load() override {}
  double Height() const override { return 100; }
};

TEST(NoPinsPanel, EnteringWithNoPinsOpensItOnceThoughTheWalletSaysSoAgain) {
  FakeFullscreen fullscreen;
  const int& ads = fullscreen.moments;
  PanelGame g;
  g.app().levelAds().fullscreen = &fullscreen;
  g.app().coinsManager().update(Change{.pins = -12});
  g.openLevel();
  ASSERT_TRUE(g.panelShown());
  EXPECT_TRUE(g.paused());
  EXPECT_EQ(ads, 1);
  // A wallet change that leaves the pins at 0 asks for the panel again.
  g.app().coinsManager().update(Change{.hintRadar = 1});
  g.engine().turn();
  EXPECT_EQ(countNamed(g.scene()->view(), "noPinsPanel"), 1);
  EXPECT_EQ(countNamed(g.scene()->view(), "noPinsOverlay"), 1);
  // The interstitial is paced on the panel opening, not on every wallet change behind it.
  EXPECT_EQ(ads, 1);
}

TEST(NoPinsPanel, BringsNoBannerToAPlayerWhoBoughtTheAdsAway) {
  FakeBanner fake;
  const std::vector<bool>& banner = fake.calls;
  PanelGame g;
  g.app().levelAds().banner = &fake;
  g.app().appSettings().set(AppSettings::purchaseNoAds, true);
  g.openLevel();
  g.spendLastPin();
  ASSERT_TRUE(g.open());
  g.addPins(4);
  EXPECT_EQ(banner, std::vector<bool>{});
}

// Bought away from the panel's store while it stands: the panel goes down onto the room the
// banner leaves, its avatar on it, instead of floating over an empty strip.
TEST(NoPinsPanel, BuyingTheAdsAwayBringsItDownToTheBottom) {
  PanelGame g;
  g.openLevel();
  g.spendLastPin();
  g.advance(NoPinsPanel::kSlideInMs + 100);
  const LevelLayout& layout = g.scene()->layout();
  ASSERT_LT(
      g.find("noPinsBackground")->contentBounds().y + g.find("noPinsBackground")->contentBounds().h,
      layout.height - 50)
      << "standing on the banner's room to begin with";
  g.buyNoAdsFrom("noPinsStore");
  ASSERT_TRUE(g.app().appSettings().getBool(AppSettings::purchaseNoAds));
  ASSERT_TRUE(g.open());
  const engine::Rect panel = g.find("noPinsBackground")->contentBounds();
  EXPECT_NEAR(panel.y + panel.h, layout.height, 1);
  const engine::Rect avatar = g.find("noPinsAvatar")->contentBounds();
  EXPECT_NEAR(avatar.y + avatar.h, panel.y, 1) << "the avatar still stands on it";
}

// ---- the countdown

TEST(NoPinsPanel, TheCountdownFollowsTheRegenerationTick) {
  PanelGame g;
  g.openLevel();
  g.spendLastPin();
  const int64_t build = g.app().pinGenerator().getPinBuildTime();
  ASSERT_GT(build, 3);
  auto gauge = std::dynamic_pointer_cast<ProgressView>(g.find("noPinsGauge"));
  for (int second = 1; second <= 3; ++second) {
    g.advance(1000);
    const int64_t remain = g.app().pinGenerator().remain();
    EXPECT_EQ(remain, build - second);
    EXPECT_EQ(g.find("noPinsCountdown")->describeText(), std::to_string(remain));
    EXPECT_TRUE(g.find("noPinsCountdown")->isVisible());
    EXPECT_NEAR(gauge->progress(), 1.0 - static_cast<double>(remain) / build, 1e-9);
  }
}

// ---- a pin comes back

TEST(NoPinsPanel, ABuiltPinLetsThePlayerContinueButDoesNotCloseIt) {
  PanelGame g;
  g.openLevel();
  g.spendLastPin();
  g.advance(g.buildMs() + 100);
  ASSERT_EQ(g.pins(), 1);
  // Can continue: still open, the title counts the pin, continue replaces the gauge.
  EXPECT_TRUE(g.open());
  EXPECT_TRUE(g.paused());
  EXPECT_EQ(g.title(), kOne);
  EXPECT_EQ(g.titleSize(), g.scene()->layout().tall ? 36 : 40);
  g.advance(NoPinsPanel::kContinueInAfterMs + NoPinsPanel::kSwapMs);
  EXPECT_FALSE(g.find("noPinsWait")->isVisible());
  auto cont = g.find("noPinsContinue");
  EXPECT_TRUE(cont->isVisible());
  EXPECT_DOUBLE_EQ(cont->alpha(), 1);
  EXPECT_DOUBLE_EQ(cont->xScale(), 1);
  // The picture stays behind the overlay until the player says so.
  g.tapPicture({0, 0});
  EXPECT_EQ(g.scene()->candidate(), nullptr);

  g.sounds();
  g.tap(*g.find("noPinsContinueButton"));
  EXPECT_TRUE(LevelGame::heard(g.sounds(), Sounds::tap));
  EXPECT_FALSE(g.paused());
  EXPECT_FALSE(g.open());
  g.advance(NoPinsPanel::kAvatarMs + 100);
  EXPECT_FALSE(g.panelShown());
  EXPECT_FALSE(g.find("noPinsOverlay"));
  EXPECT_FALSE(g.find("noPinsAvatar"));
  g.tapPicture({0, 0});
  EXPECT_NE(g.scene()->candidate(), nullptr);
}

struct RewardCase {
  int64_t pins;
  const char* title;  // nothing: the panel closes
};
void PrintTo(const RewardCase& c, std::ostream* os) {
  *os << c.pins << " pins";
}

class NoPinsReward : public ::testing::TestWithParam<RewardCase> {};

TEST_P(NoPinsReward, UpToThreeCountTheTitleFourOrMoreCloseIt) {
  PanelGame g;
  g.openLevel();
  g.spendLastPin();
  g.addPins(GetParam().pins);
  if (GetParam().title) {
    EXPECT_TRUE(g.open());
    EXPECT_TRUE(g.paused());
    EXPECT_EQ(g.title(), GetParam().title);
  } else {
    EXPECT_FALSE(g.open());
    EXPECT_FALSE(g.paused());
    g.advance(NoPinsPanel::kSlideOutMs + 100);
    EXPECT_FALSE(g.panelShown());
    g.advance(2000);
    g.tapPicture({0, 0});
    EXPECT_NE(g.scene()->candidate(), nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(Pins, NoPinsReward,
                         ::testing::Values(RewardCase{1, kOne}, RewardCase{2, kTwo},
                                           RewardCase{3, kThree}, RewardCase{4, nullptr},
                                           RewardCase{12, nullptr}));

TEST(NoPinsPanel, EachPinCountsTheTitleOnAndTheContinueButtonBeatsAgain) {
  PanelGame g;
  g.openLevel();
  g.spendLastPin();
  const std::vector<std::pair<int64_t, const char*>> steps = {{1, kOne}, {1, kTwo}, {1, kThree}};
  for (const auto& [add, text] : steps) {
    g.addPins(add);
    EXPECT_EQ(g.title(), text);
    // The beat starts after its delay: the button grows past its size.
    g.advance(NoPinsPanel::kBeatDelayMs + NoPinsPanel::kBeatPeriodMs / 6);
    EXPECT_GT(g.find("noPinsContinueButton")->xScale(), 1.0);
  }
  g.addPins(1);
  EXPECT_FALSE(g.open());
}

// ---- leaving and coming back

TEST(NoPinsPanel, TheBackKeyLeavesTheSceneAndTheNextVisitOpensThePanelAgain) {
  PanelGame g;
  g.openLevel();
  g.spendLastPin();
  g.advance(NoPinsPanel::kSlideInMs);
  // The panel is no dialog of its own: the back key does what it does in the scene.
  EXPECT_TRUE(g.back());
  g.advance(1000);
  EXPECT_EQ(g.sceneName(), SceneMainMenu::kName);
  EXPECT_TRUE(g.paused());
  EXPECT_FALSE(g.open());
  g.openLevel();
  ASSERT_TRUE(g.panelShown());
  EXPECT_TRUE(g.open());
  EXPECT_EQ(g.title(), kNone);
}

struct ReturnCase {
  int64_t pinsMeanwhile;
  const char* title;
  bool avatar;
};
void PrintTo(const ReturnCase& c, std::ostream* os) {
  *os << c.pinsMeanwhile << " pins";
}

class NoPinsReturn : public ::testing::TestWithParam<ReturnCase> {};

TEST_P(NoPinsReturn, ARestartReopensItInTheCanContinueStateIfPinsCameBack) {
  PanelGame g;
  g.openLevel();
  g.spendLastPin();
  g.restart();
  // Pins credited while the game was away, before the level opens.
  g.app().coinsManager().update(Change{.pins = GetParam().pinsMeanwhile - g.pins()});
  g.openLevel();
  ASSERT_TRUE(g.panelShown());
  EXPECT_TRUE(g.paused());
  EXPECT_EQ(g.title(), GetParam().title);
  EXPECT_EQ(g.titleSize(), 40);
  EXPECT_EQ(g.find("noPinsAvatar") != nullptr, GetParam().avatar);
  EXPECT_TRUE(g.find("noPinsContinue")->isVisible());
  EXPECT_FALSE(g.find("noPinsWait")->isVisible());
  g.tap(*g.find("noPinsContinueButton"));
  EXPECT_FALSE(g.paused());
}

INSTANTIATE_TEST_SUITE_P(Pins, NoPinsReturn,
                         ::testing::Values(ReturnCase{2, kTwo, true},
                                           ReturnCase{5, "لديك 5 محاولات, يمكنك متابعة اللعب",
                                                      false}));

// ---- the title on every screen

struct TitleFitCase {
  const char* device;
  int64_t pinsMeanwhile;  // pins credited while away: the panel opens with them
};
void PrintTo(const TitleFitCase& c, std::ostream* os) {
  *os << c.device << ", " << c.pinsMeanwhile << " pins";
}

class NoPinsTitleFit : public ::testing::TestWithParam<TitleFitCase> {};

// The title is one line inside the panel's top edge and the screen's sides, both when the
// panel opens with pins and when a pin comes in while it is open; the avatar on the panel
// stays below the question.
TEST_P(NoPinsTitleFit, StaysOneLineInsideThePanelAndTheAvatarBelowTheQuestion) {
  PanelGame g(GetParam().device, kLevels);
  auto expectInside = [&](const char* when) {
    SCOPED_TRACE(when);
    const double w = g.scene()->layout().width;
    auto title = std::dynamic_pointer_cast<engine::Text>(g.find("noPinsTitle"));
    auto bg = g.find("noPinsBackground");
    ASSERT_TRUE(title && bg);
    const engine::Rect t = title->contentBounds(), b = bg->contentBounds();
    EXPECT_GE(t.x, 0);
    EXPECT_LE(t.x + t.w, w);
    EXPECT_GE(t.y, b.y) << "the title climbs over the panel's top edge";
    // A line of this font is about twice its size high.
    EXPECT_LT(title->height(), 3 * title->style().size) << "the title wraps";
    // The avatar standing on the panel leaves the question uncovered.
    if (auto avatar = g.find("noPinsAvatar")) {
      const engine::Rect q = g.find("questionArea")->contentBounds();
      EXPECT_GE(avatar->contentBounds().y, q.y + q.h - 1e-6) << "the avatar covers the question";
    }
  };
  g.openLevel();
  g.spendLastPin();
  g.advance(NoPinsPanel::kSlideInMs);
  expectInside("no pins");
  g.addPins(1);
  g.advance(NoPinsPanel::kSlideInMs);
  expectInside("a pin came");
  g.restart();
  g.app().coinsManager().update(Change{.pins = GetParam().pinsMeanwhile - g.pins()});
  g.openLevel();
  g.advance(NoPinsPanel::kSlideInMs);
  ASSERT_TRUE(g.panelShown());
  expectInside("reopened with pins");
}

INSTANTIATE_TEST_SUITE_P(Devices, NoPinsTitleFit,
                         ::testing::Values(TitleFitCase{"desktop", 12}, TitleFitCase{"iphonex", 1},
                                           TitleFitCase{"iphonex", 12}, TitleFitCase{"iphone4", 12},
                                           TitleFitCase{"ipad", 12},
                                           TitleFitCase{"android-small", 2}));

// ---- the offers

TEST(NoPinsPanel, TheStoreOpensTheGetHintsDialogForPinsAndTheOfferIsTheBestOne) {
  PanelGame g;
  // No video ready and the clock not synchronised: buying is the only offer.
  g.run->platform.ads.setOutcome(platform::AdKind::RewardedVideo, "",
                                 platform::DesktopAdNetwork::Outcome::NoFill);
  g.openLevel();
  g.spendLastPin();
  g.advance(NoPinsPanel::kSlideInMs + 100);
  ASSERT_FALSE(g.app().ads().video().isAvailable());
  ASSERT_TRUE(g.find("offerLabel"));
  EXPECT_EQ(g.find("offerLabel")->describeText(), "شراء مساعدات");
  g.tap(*g.find("noPinsStore"));
  g.advance(0);
  auto* dialog = dynamic_cast<PopupGetHints*>(g.engine().scenes().overlay());
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->lookfor(), "pins");
  EXPECT_EQ(g.app().appSettings().getText(AppSettings::VidwatchedFor), "pins");
  g.back();
  g.advance(500);
  ASSERT_EQ(g.engine().scenes().overlay(), nullptr);
  g.tap(*g.find("noPinsOffer"));
  g.advance(300);
  EXPECT_TRUE(g.app().addCoins().buyDialogOpen());
  EXPECT_NE(g.find("buyDialog"), nullptr) << "the buy dialog opens in the level scene";
  EXPECT_TRUE(g.open());
}

TEST(NoPinsPanel, AVideoOfferSetsTheVideoRewardToPins) {
  PanelGame g;
  g.app().appSettings().set(AppSettings::VidwatchedFor, "hintRadar");
  g.openLevel();
  g.advance(2000);  // the question's video has loaded
  ASSERT_TRUE(g.app().ads().video().isAvailable());
  g.spendLastPin();
  g.advance(NoPinsPanel::kSlideInMs + 100);
  EXPECT_EQ(g.find("offerLabel")->describeText(), "شاهد إعلان");
  EXPECT_EQ(g.find("offerAward")->describeText(), "+2");
  g.tap(*g.find("noPinsOffer"));
  EXPECT_EQ(g.app().appSettings().getText(AppSettings::VidwatchedFor), "pins");
}

TEST(NoPinsPanel, AShareOfferOpensTheShareForRewardDialogWithItsAward) {
  rewardstest::GameServer server;
  PanelGame g;
  g.timeSource = server.timeUrl();
  g.restart();
  ASSERT_TRUE(g.app().networkClock().isSynced());
  g.app().appSettings().set(AppSettings::rateTimes, 1);  // rated already: sharing comes first
  g.openLevel();
  g.spendLastPin();
  g.advance(NoPinsPanel::kSlideInMs + 100);
  EXPECT_EQ(g.find("offerLabel")->describeText(), "أنشر اللعبة");
  g.tap(*g.find("noPinsOffer"));
  g.advance(500);
  auto subtitle = g.find("shareDialog.title2");
  ASSERT_NE(subtitle, nullptr) << "the share-for-reward dialog opens in the level scene";
  EXPECT_EQ(subtitle->describeText(), AddCoins::shareSubtitle(Change{.pins = 4}));
}

// ---- between the panel and the banner

class NoPinsFoot : public ::testing::TestWithParam<const char*> {};

// Standing on the banner's room, the panel leaves nothing of the bottom bar beneath it to be
// seen: what of the bar lies below the panel's top is covered by the panel or the banner (a
// small Android phone, whose scene shows no banner of its own, keeps its bar where it was,
// and its hint buttons and counts peeked out in a strip between the two).
TEST_P(NoPinsFoot, TheBottomBarShowsNowhereBetweenThePanelAndTheBanner) {
  PanelGame g(GetParam(), kLevels);
  g.openLevel();
  g.spendLastPin();
  g.advance(NoPinsPanel::kSlideInMs + 100);
  ASSERT_TRUE(g.panelShown());
  const double h = g.scene()->layout().height;
  const double banner = CommBannerNetworks::levelRoom(g.app().commDevice(), g.app().ads().banner());
  ASSERT_GT(banner, 0) << "a banner comes with the panel";
  // The rows the panel's full-width pieces cover, from its top down.
  const engine::Rect bg = g.find("noPinsBackground")->contentBounds();
  double covered = bg.y + bg.h;
  auto panel = std::dynamic_pointer_cast<engine::Group>(g.find("noPinsPanel"));
  ASSERT_TRUE(panel);
  for (const auto& piece : panel->children()) {
    if (!piece->isVisible() || piece->isRemoved()) continue;
    const engine::Rect r = piece->contentBounds();
    if (r.w >= g.scene()->layout().width - 1 && r.y <= covered + 1)
      covered = std::max(covered, r.y + r.h);
  }
  for (const auto& node : allNamed(g.scene()->view(), "bottomBar")) {
    const engine::Rect bar = node->contentBounds();
    if (bar.y + bar.h <= bg.y) continue;
    EXPECT_GE(covered, std::min(bar.y + bar.h, h - banner) - 1)
        << "the bar shows from " << covered << " to the banner at " << h - banner;
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, NoPinsFoot,
                         ::testing::Values("desktop", "iphonex", "ipad", "android-small"));

// ---- the house banner

struct HouseBannerCase {
  int bannerProb;
  bool shown;
};
void PrintTo(const HouseBannerCase& c, std::ostream* os) {
  *os << "chance " << c.bannerProb;
}

class NoPinsHouseBanner : public ::testing::TestWithParam<HouseBannerCase> {};

TEST_P(NoPinsHouseBanner, ComesFromItsLevelOnWhenTheRollIsBelowTheChance) {
  JsonConfigSource values(
      nlohmann::json{{"bannerAfterLevel", 1}, {"bannerProb", GetParam().bannerProb}});
  PanelGame g;
  g.app().appConfiguration().addSource("test", values);
  g.app().appSettings().set(AppSettings::configSrc, "test");
  g.app().appConfiguration().updateConfSrc();
  ASSERT_EQ(g.app().appConfiguration().getInt(AppConfiguration::bannerProb), GetParam().bannerProb);
  AdBanner& banner = g.app().adBanner();
  g.openLevel();
  g.spendLastPin();
  ASSERT_EQ(banner.current() != nullptr, GetParam().shown);
  if (GetParam().shown) {
    // In the scene, centred, its icons as high as the panel asks, with its own backdrop.
    const LevelLayout& layout = g.scene()->layout();
    engine::Group* group = banner.current();
    EXPECT_EQ(group->parent(), &g.scene()->view());
    EXPECT_DOUBLE_EQ(group->x(), layout.width / 2);
    const double height = NoPinsPanel::kHouseBannerHeight * layout.scaleRatio();
    const engine::Rect header = g.scene()->header().group().contentBounds();
    EXPECT_DOUBLE_EQ(group->y() - height / 2,
                     std::max(120 + 0.4 * layout.topInset, header.y + header.h + 20))
        << "the icons' top edge below the header";
    auto frame = test::firstNamed(*group, "houseBannerFrame");
    ASSERT_TRUE(frame);
    EXPECT_DOUBLE_EQ(frame->height(), height);
    EXPECT_TRUE(test::firstNamed(*group, "houseBannerBack"));
    EXPECT_EQ(banner.shownRows().size(), 3u);
  }
  g.addPins(4);
  if (GetParam().shown) {
    EXPECT_TRUE(banner.hiding()) << "it drops away with the panel";
    g.engine().advance(AdBanner::kDropMs + 3 * AdBanner::kStepMs + 100);
    EXPECT_EQ(banner.current(), nullptr);
  }
}

// Whole numbers 1 to 100 below the chance: 101 always, 1 never.
INSTANTIATE_TEST_SUITE_P(Chance, NoPinsHouseBanner,
                         ::testing::Values(HouseBannerCase{101, true}, HouseBannerCase{1, false}));

}  // namespace
}  // namespace tarvok::game::leveltest
