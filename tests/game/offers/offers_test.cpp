// The earning offers on the running game: which offers are made when, what each gives and
// shows, what a tap does, the rate and follow awards paid once after their delay (also when
// the game closed before they were paid), and the get-hints dialog that lists them: its rows
// for each resource, what closes it, and where its buy and share rows lead.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display/Text.h"
#include "game/ads/Ads.h"
#include "game/ads/comm_videoNetworks.h"
#include "game/config/app_configuration.h"
#include "game/menu/SceneMainMenu.h"
#include "game/offers/HintUtils.h"
#include "game/offers/popup_GetHints.h"
#include "game/persistence/app_settings.h"
#include "game/rewards/RewardsRig.h"
#include "game/shell/videoReward.h"
#include "game/store/AddCoins.h"
#include "game/time/NetworkClock.h"
#include "game/ui/utils.h"
#include "game/wallet/coinsManager.h"
#include "platform/ads.h"

namespace tarvok::game {
namespace {

using nlohmann::json;
using rewardstest::GameServer;
using rewardstest::Rig;
using rewardstest::RigOptions;
using Outcome = platform::DesktopAdNetwork::Outcome;

// The constructor puts this link in the middle of the default follow list, and the follow tests
// expect exactly this text back as the address of the openURL event.
constexpr const char* kTwitter = "twitter://user?screen_name=tarvok";

// One run of the game with the offers in reach; `synced` gives it the network clock.
struct OffersGame {
  // Builds the game on the given folder, so a second OffersGame on the same folder acts as a
  // restart. Simulated time then runs 3.5 seconds, which is less than either delayed award needs.
  explicit OffersGame(const test::TempFolder& docs, bool synced = true,
                      json config = json::object(),
                      std::vector<std::string> installed = {"twitter"},
                      const std::string& device = "desktop") {
    // Fills in the follow links only when the case brings none, so a case can test its own list.
    if (!config.contains("followUsLinks"))
      config["followUsLinks"] = json::array({"xxx", kTwitter, "xxx"});
    // The word off as time source leaves the clock unsynced, which these tests use as being
    // offline; the check at the end of the constructor confirms either state.
    rig = std::make_unique<Rig>(docs, RigOptions{.device = device,
                                                 .timeSource = synced ? server.timeUrl() : "off",
                                                 .config = config});
    // Set before time runs, because the follow offer depends on which network apps are installed:
    // with only whatsapp present it is not made for a twitter link.
    rig->platform->systemshare.setInstalled(installed);
    rig->advance(3500);  // past the home screen's entrance
    EXPECT_EQ(rig->app->networkClock().isSynced(), synced);
  }
  App& app() { return *rig->app; }
  HintUtils& offers() { return app().hintUtils(); }
  // A rewarded video loaded and ready to show.
  void videoReady() {
    // Loading takes simulated time, hence the two seconds. A failed ASSERT leaves only this
    // helper, not the calling test, which then goes on without a video.
    app().ads().video().load();
    rig->advance(2000);
    ASSERT_TRUE(app().ads().video().isAvailable());
  }
  // The cast gives null both when no overlay is up and when the overlay is another dialog, so a
  // null result serves the tests as proof that this dialog has closed.
  PopupGetHints* dialog() { return dynamic_cast<PopupGetHints*>(rig->engine->scenes().overlay()); }
  void openDialog(const std::string& lookfor) {
    // Runs 800 ms after showing it so that rows can be read and tapped. As in videoReady, a failed
    // ASSERT ends only the helper.
    app().getHints().show(lookfor);
    rig->advance(800);
    ASSERT_NE(dialog(), nullptr);
  }
  // The rows of the dialog on screen, top to bottom.
  std::vector<std::string> rows() {
    // Pairs of height and offer name, so that sorting puts the rows in screen order, whatever
    // order the dialog added its children in.
    std::vector<std::pair<double, std::string>> found;
    if (!dialog()) return {};
    for (const auto& child : dialog()->dialog()->children()) {
      // A removed child can still be in the list and must not count as a row. The prefix test
      // keeps only offer rows and skips the title, the frame and the close icon.
      if (child->isRemoved() || child->name().rfind("offer.", 0) != 0) continue;
      // Cuts the six characters of the prefix, so offer.buy becomes buy and compares directly with
      // the names from allOffers.
      found.emplace_back(child->y(), child->name().substr(6));
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> out;
    for (auto& [y, name] : found) out.push_back(name);
    return out;
  }
  // Gives the text of a named child inside a named parent. A missing parent, a parent that is not
  // a group or a missing child all give an empty string, so the test fails on the comparison
  // instead of crashing.
  std::string text(const std::string& parent, const std::string& child) {
    auto p = rig->named(parent);
    if (!p) return "";
    auto* g = dynamic_cast<engine::Group*>(p.get());
    auto c = g ? test::firstNamed(*g, child) : nullptr;
    return c ? c->describeText() : "";
  }
  // Reads the whole log and keeps one kind, so events of other kinds read by the same call are
  // lost to a later one. Tests call take first to discard what start-up logged.
  std::vector<std::string> events(const std::string& kind) {
    std::vector<std::string> out;
    for (const auto& e : rig->engine->eventLog().take()) {
      // An event without an address is returned as its full JSON text, so kinds such as
      // storeReview can still be counted.
      if (e.value("kind", "") == kind) out.push_back(e.value("address", e.dump()));
    }
    return out;
  }
  // Returned by value, so a result kept as "before" stays unchanged while the game pays into the
  // wallet.
  Resources wallet() { return app().coinsManager().resources(); }

  // Declared before the rig so that it is destroyed after it: the game may hold the server's time
  // address for as long as it runs.
  GameServer server;
  std::unique_ptr<Rig> rig;
};

// ---- when an offer is made

struct PossibleCase {
  const char* name;
  bool synced;
  int rateTimes, followUsCount, shareTimes;
  std::vector<std::string> installed;
  bool video;
  json config;
  // What nextOffer returns, the single offer preferred now. It follows another order than the
  // list: after rating, follow is preferred although the list puts share above it.
  const char* best;
  // What allOffers returns, in the order in which the dialog stacks its rows from the top.
  std::vector<std::string> all;
  // Last and with a default, so that only the case that needs an iOS device has to name one.
  const char* device = "desktop";
};

// The two share limits differ: nextOffer proposes sharing only at zero shares, while the list
// still has it at one and drops it at two. Rate, share and follow need the synced clock; watch
// needs a loaded video; buy is there in every case.
TEST(Offers, EachOfferIsMadeByItsRuleInTheBestOrderAndTheListOrder) {
  const std::vector<PossibleCase> cases = {
      {"offline, no video, no wall: buying alone",
       false,
       0,
       0,
       0,
       {"twitter"},
       false,
       json::object(),
       "buy",
       {"buy"}},
      {"offline with a video: watch, then buy",
       false,
       0,
       0,
       0,
       {"twitter"},
       true,
       json::object(),
       "watch",
       {"watch", "buy"}},
      {"online, nothing taken yet: rate first; the list puts watch second",
       true,
       0,
       0,
       0,
       {"twitter"},
       true,
       json::object(),
       "rate",
       {"rate", "watch", "share", "follow", "buy"}},
      {"rated: follow comes next",
       true,
       1,
       0,
       0,
       {"twitter"},
       false,
       json::object(),
       "follow",
       {"share", "follow", "buy"}},
      {"rated and followed: share",
       true,
       1,
       1,
       0,
       {"twitter"},
       false,
       json::object(),
       "share",
       {"share", "buy"}},
      {"one share: the best offer no longer shares, the list still does",
       true,
       1,
       1,
       1,
       {"twitter"},
       true,
       json::object(),
       "watch",
       {"watch", "share", "buy"}},
      {"two shares: no share anywhere",
       true,
       1,
       1,
       2,
       {"twitter"},
       false,
       json::object(),
       "buy",
       {"buy"}},
      {"no follow network installed: no follow offer",
       true,
       1,
       0,
       2,
       {"whatsapp"},
       false,
       json::object(),
       "buy",
       {"buy"}},
      {"the store-review window open: no rate offer",
       true,
       0,
       1,
       2,
       {"twitter"},
       false,
       json{{AppConfiguration::adsFsReviewDate4, "31 Dec 2030 12:00:00"}},
       "buy",
       {"buy"},
       "iphonex"},
      {"an offer wall configured: download before buy",
       false,
       0,
       0,
       0,
       {"twitter"},
       false,
       json{{"offerwalls", json::array({"fyber"})}},
       "download",
       {"download", "buy"}},
  };
  // Each case gets its own folder and game, so counters and settings from one cannot decide the
  // offers of the next.
  for (const PossibleCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempFolder docs;
    OffersGame g(docs, c.synced, c.config, c.installed, c.device);
    AppSettings& s = g.app().appSettings();
    // The counters are written after start-up, so the offers must read them at the moment they are
    // asked, not keep values from the start.
    s.set(AppSettings::rateTimes, c.rateTimes);
    s.set(AppSettings::followUsCount, c.followUsCount);
    s.set(AppSettings::shareTimes, c.shareTimes);
    if (c.video) g.videoReady();
    EXPECT_EQ(g.offers().nextOffer(), c.best);
    EXPECT_EQ(g.offers().allOffers(), c.all);
    // The dialog shows the same list, one row per offer.
    g.openDialog("pins");
    EXPECT_EQ(g.rows(), c.all);
  }
}

// ---- what each offer gives and shows

struct AwardCase {
  const char* name;
  json config;
  const char* offer;
  const char* kind;
  // Empty means an open-ended offer with no fixed amount, whose button shows two plus signs. An
  // award of one shows a single plus without a number, and larger ones show the number.
  std::optional<int64_t> award;
  const char* label;
};

// One bad entry discards the whole video table: with pins 9 beside an unknown kind, pins pay the
// default 2, not 9. A valid table that only lacks the kind gives 1 instead. The social awards are
// two separate numbers, falling back to 4 pins or 2 hints.
TEST(Offers, TheAwardComesFromTheConfigurationAndABadValueFallsBackToItsDefault) {
  const json none = json::object();
  const std::vector<AwardCase> cases = {
      {"video, pins", none, "watch", "pins", 2, "+2"},
      {"video, a hint", none, "watch", "hintCompass", 1, "+"},
      {"share, pins", none, "share", "pins", 4, "+4"},
      {"share, a hint", none, "share", "hintCompass", 2, "+2"},
      {"rate, a hint", none, "rate", "hintRadar", 2, "+2"},
      {"follow, pins", none, "follow", "pins", 4, "+4"},
      {"download is open-ended", none, "download", "pins", std::nullopt, "++"},
      {"buy is open-ended", none, "buy", "hintThree", std::nullopt, "++"},
      {"a configured video award", json{{"videoAward", {{"pins", 7}}}}, "watch", "pins", 7, "+7"},
      {"a video award without the kind: 1", json{{"videoAward", {{"pins", 7}}}}, "watch",
       "hintRadar", 1, "+"},
      {"a negative video award: the default table", json{{"videoAward", {{"pins", -3}}}}, "watch",
       "pins", 2, "+2"},
      {"a fractional video award: the default table", json{{"videoAward", {{"pins", 2.5}}}},
       "watch", "pins", 2, "+2"},
      {"a video award of an unknown kind: the default table",
       json{{"videoAward", {{"pins", 9}, {"gems", 5}}}}, "watch", "pins", 2, "+2"},
      {"a video award that is a text: the default table", json{{"videoAward", "lots"}}, "watch",
       "pins", 2, "+2"},
      {"a configured social award", json{{"socialPinAward", 6}}, "share", "pins", 6, "+6"},
      {"a negative social award: its default", json{{"socialPinAward", -1}}, "rate", "pins", 4,
       "+4"},
      {"a fractional social award: its default", json{{"socialHintAward", 1.5}}, "follow",
       "hintThree", 2, "+2"},
      {"a social award that is a text: its default", json{{"socialHintAward", "two"}}, "share",
       "hintRadar", 2, "+2"},
  };
  for (const AwardCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempFolder docs;
    // Runs offline on purpose: award answers for rate, share and follow too, although none of them
    // would be offered without the clock.
    OffersGame g(docs, false, c.config);
    EXPECT_EQ(g.offers().award(c.offer, c.kind), c.award);
    // The button shows it.
    auto& view = g.rig->engine->scenes().currentScene()->view();
    auto button = g.offers().buildHintButton(view, c.kind, c.offer, {}, 300);
    ASSERT_TRUE(button);
    auto* group = dynamic_cast<engine::Group*>(button.get());
    EXPECT_EQ(test::firstNamed(*group, "offerAward")->describeText(), c.label);
    if (std::string(c.offer) == "watch") {
      // A video watched pays what the button showed.
      g.app().appSettings().set(AppSettings::VidwatchedFor, c.kind);
      const Resources before = g.wallet();
      g.app().videoReward().paid();
      const Resources after = g.wallet();
      // Picks the counter that belongs to the case's kind. Comparing its growth with the optional
      // award below also fails if the award is empty.
      const int64_t paid = std::string(c.kind) == "pins"        ? after.pins - before.pins
                           : std::string(c.kind) == "hintRadar" ? after.hintRadar - before.hintRadar
                           : std::string(c.kind) == "hintCompass"
                               ? after.hintCompass - before.hintCompass
                               : after.hintThree - before.hintThree;
      EXPECT_EQ(paid, c.award);
    }
  }
}

TEST(Offers, TheButtonShowsTheOffersLookAndTheKindsIcon) {
  test::TempFolder docs;
  OffersGame g(docs, false);
  auto& view = g.rig->engine->scenes().currentScene()->view();
  // Goes through the game's own table of looks, so an offer added there is checked here without a
  // change to the test.
  for (const HintUtils::Look& look : HintUtils::kLooks) {
    SCOPED_TRACE(look.offer);
    auto button = g.offers().buildHintButton(view, "hintRadar", look.offer, {}, 0);
    auto* group = dynamic_cast<engine::Group*>(button.get());
    ASSERT_TRUE(group);
    EXPECT_EQ(group->name(), std::string("offer.") + look.offer);
    EXPECT_EQ(test::firstNamed(*group, "offerLabel")->describeText(), look.label);
    auto kind = test::firstNamed(*group, "offerKind");
    EXPECT_DOUBLE_EQ(kind->width(), 45);
    // The icon's place follows from its width: -177 + 0.6 * 45 = -150.
    EXPECT_DOUBLE_EQ(kind->x(), -177 + 0.6 * 45);
  }
}

// ---- taps

TEST(Offers, RatePaysOnceAfterItsDelayAndNeverAgainNotAfterARestartEither) {
  // The counter and the payment are separate: the counter goes up with every tap, while the award
  // is paid for the first one only. The inner block ends the first run before the same folder is
  // opened again.
  test::TempFolder docs;
  {
    OffersGame g(docs);
    std::vector<std::string> taken;
    HintUtils::Action action = [&](const std::string& offer, const Change*) {
      taken.push_back(offer);
    };
    const int64_t before = g.wallet().hintRadar;
    g.rig->engine->eventLog().take();
    g.offers().take("rate", "hintRadar", action);
    EXPECT_EQ(taken, std::vector<std::string>{"rate"});
    // Off iOS the rating request is the configured rating page.
    EXPECT_EQ(g.events("openURL"), std::vector<std::string>{g.app().appConfiguration().getText(
                                       AppConfiguration::appRatingPageKey)});
    // The count rises at the tap, before anything is paid, so the offer is already gone during the
    // delay.
    EXPECT_EQ(g.app().appSettings().getInt(AppSettings::rateTimes), 1);
    EXPECT_FALSE(g.offers().isPossible("rate", true));
    // Stops one millisecond short, so this step and the next fix the exact moment of payment.
    g.rig->advance(HintUtils::kRateAwardMs - 1);
    EXPECT_EQ(g.wallet().hintRadar, before);
    g.rig->advance(1);
    EXPECT_EQ(g.wallet().hintRadar, before + 2);
    // A second tap (the dialog stayed open) asks again and pays nothing.
    g.offers().take("rate", "hintRadar", action);
    g.rig->advance(HintUtils::kRateAwardMs * 2);
    EXPECT_EQ(g.wallet().hintRadar, before + 2);
    EXPECT_EQ(g.app().appSettings().getInt(AppSettings::rateTimes), 2);
  }
  OffersGame again(docs);
  again.rig->advance(HintUtils::kRateAwardMs * 2);
  // A new wallet starts with 3 radar hints, so 5 means that the award was saved and that neither
  // the restart nor the later wait paid it again.
  EXPECT_EQ(again.wallet().hintRadar, 3 + 2);
  EXPECT_FALSE(again.offers().isPossible("rate", true));
}

struct DelayedCase {
  const char* offer;
  const char* counter;
  // Written as plain numbers, so a change of the game's delay constants shows up here as a
  // failure.
  int64_t delayMs;
};

TEST(Offers, RateAndFollowClosedBeforeTheirDelayArePaidOnceAtTheNextStart) {
  for (const DelayedCase& c : {DelayedCase{"rate", AppSettings::rateTimes, 6000},
                               DelayedCase{"follow", AppSettings::followUsCount, 10000}}) {
    SCOPED_TRACE(c.offer);
    test::TempFolder docs;
    {
      OffersGame g(docs);
      g.rig->engine->eventLog().take();
      g.offers().take(c.offer, "pins", {});
      if (std::string(c.offer) == "follow") {
        EXPECT_EQ(g.events("openURL"), std::vector<std::string>{kTwitter});
      }
      // Closes 100 ms early, at 5,900 ms for rate and 9,900 ms for follow, when the award is owed
      // but the wallet still has its first 12 pins.
      g.rig->advance(c.delayMs - 100);
      EXPECT_EQ(g.wallet().pins, 12);
    }  // the player closed the game before the award came
    {
      OffersGame g(docs);
      // Start-up ran only 3,500 ms, less than either delay, so these pins came from settling the
      // saved debt and not from a timer begun again.
      EXPECT_EQ(g.wallet().pins, 12 + 4);
      EXPECT_EQ(g.app().appSettings().getInt(c.counter), 1);
      // Twice the delay, so a timer wrongly started along with the payment would be seen paying a
      // second time.
      g.rig->advance(c.delayMs * 2);
      EXPECT_EQ(g.wallet().pins, 12 + 4);
    }
    // A third start shows that the debt was cleared when it was paid; otherwise each start would
    // add another 4 pins.
    OffersGame g(docs);
    EXPECT_EQ(g.wallet().pins, 12 + 4);
    EXPECT_FALSE(g.offers().isPossible(c.offer, true));
  }
}

TEST(Offers, FollowOpensTheLinkAndPaysAfterTenSeconds) {
  test::TempFolder docs;
  OffersGame g(docs);
  ASSERT_TRUE(g.offers().isPossible("follow", false));
  g.rig->engine->eventLog().take();
  g.offers().take("follow", "hintThree", {});
  EXPECT_EQ(g.events("openURL"), std::vector<std::string>{kTwitter});
  g.rig->advance(HintUtils::kFollowAwardMs - 1);
  EXPECT_EQ(g.wallet().hintThree, 3);
  g.rig->advance(1);
  EXPECT_EQ(g.wallet().hintThree, 3 + 2);
  g.offers().take("follow", "hintThree", {});
  g.rig->advance(HintUtils::kFollowAwardMs * 2);
  EXPECT_EQ(g.wallet().hintThree, 3 + 2);
}

// The caller gets the award within the take call itself, with no time run in between, and is the
// one who must pay it once the share is done.
TEST(Offers, ShareHandsItsAwardToTheCallerAndPaysNothingItself) {
  test::TempFolder docs;
  OffersGame g(docs);
  std::optional<Change> handed;
  g.offers().take("share", "hintCompass", [&](const std::string& offer, const Change* award) {
    EXPECT_EQ(offer, "share");
    // Copies the award, so the test does not depend on the pointer staying valid after the
    // callback.
    if (award) handed = *award;
  });
  ASSERT_TRUE(handed);
  EXPECT_EQ(handed->hintCompass, 2);
  // Only the resource asked for is filled in; the others stay empty, not zero.
  EXPECT_FALSE(handed->pins);
  // Longer than both the rate and the follow delay, so a share wrongly put through the delayed
  // payment would show in the wallet.
  g.rig->advance(20000);
  EXPECT_EQ(g.wallet().hintCompass, 3);
}

TEST(Offers, ADueAwardThatIsNotAnAwardIsDroppedAtStart) {
  test::TempFolder docs;
  {
    OffersGame g(docs);
    // Three wrong shapes at once: a negative amount, a text in place of an award, and an unknown
    // name with a bare number. The negative one matters most, since paying it would take 50 pins
    // away.
    g.app().appSettings().set(AppSettings::offerAwardsDue,
                              json{{"rate", {{"pins", -50}}}, {"follow", "lots"}, {"x", 1}});
  }
  OffersGame g(docs);
  EXPECT_EQ(g.wallet().pins, 12);
  // The setting is removed as well as ignored, so the bad entries are not read again at each
  // start.
  EXPECT_TRUE(g.app().appSettings().get(AppSettings::offerAwardsDue).is_null());
}

// ---- the get-hints dialog

TEST(GetHintsDialog, OpenedForAKindItSetsTheVideosResourceAndShowsItsAwards) {
  test::TempFolder docs;
  OffersGame g(docs, false);
  g.videoReady();
  g.openDialog("hintRadar");
  // Opening the dialog stores the kind, and the video pays by that setting, which is how the radar
  // hint arrives after the watch row is tapped.
  EXPECT_EQ(g.app().appSettings().getText(AppSettings::VidwatchedFor), "hintRadar");
  EXPECT_EQ(g.rows(), (std::vector<std::string>{"watch", "buy"}));
  EXPECT_EQ(g.text("offer.watch", "offerAward"), "+");
  EXPECT_EQ(g.text("getHints.dialog", "getHints.title"), "أضف مساعدات");
  // Watched to the end: one radar credit.
  g.rig->tap("offer.watch");
  g.rig->advance(16000);
  EXPECT_EQ(g.wallet().hintRadar, 3 + 1);
}

// The two halves differ only in whether a video is loaded when the pin arrives; the dialog stays
// open in the second because the player could watch another one.
TEST(GetHintsDialog, AWalletChangeClosesItUnlessAnotherVideoIsReady) {
  test::TempFolder docs;
  OffersGame g(docs, false);
  g.openDialog("pins");
  // A pin from elsewhere with no video ready: it goes.
  g.app().coinsManager().update(Change{.pins = 1});
  g.rig->advance(600);
  EXPECT_EQ(g.dialog(), nullptr);
  EXPECT_EQ(g.rig->overlay(), "");
  // With a video ready it stays.
  g.videoReady();
  g.openDialog("pins");
  g.app().coinsManager().update(Change{.pins = 1});
  g.rig->advance(600);
  EXPECT_NE(g.dialog(), nullptr);
}

TEST(GetHintsDialog, TheBackKeyAndTheCloseIconDismissIt) {
  test::TempFolder docs;
  OffersGame g(docs, false);
  g.openDialog("hintThree");
  EXPECT_TRUE(g.rig->back());
  g.rig->advance(600);
  EXPECT_EQ(g.dialog(), nullptr);
  g.openDialog("hintThree");
  g.rig->tap("getHints.close");
  g.rig->advance(600);
  EXPECT_EQ(g.dialog(), nullptr);
  // Gone, it no longer holds the back key: the home screen has it again.
  EXPECT_FALSE(static_cast<bool>(g.app().sceneNavigation().overlayOnBack));
}

TEST(GetHintsDialog, ShareAndBuyCloseItThenOpenTheirDialogsInTheSceneBelow) {
  test::TempFolder docs;
  OffersGame g(docs);
  std::vector<std::string> opened;
  std::optional<Change> shared;
  // Taken before the dialog opens. Both services must receive this view, because one belonging to
  // the closing dialog would disappear with it.
  engine::Group* menuView = &g.rig->engine->scenes().currentScene()->view();
  g.app().getHintsServices().showBuyDialog = [&](engine::Group& view, std::function<void()>) {
    EXPECT_EQ(&view, menuView);
    // Checked inside the callback, since only there can the order be seen: the overlay must be
    // gone before the next dialog is asked for.
    EXPECT_EQ(g.rig->engine->scenes().overlay(), nullptr)
        << "the dialog closes first: " << g.rig->engine->scenes().overlayName();
    opened.push_back("buy");
  };
  g.app().getHintsServices().showShareDialog = [&](engine::Group& view, const Change& award,
                                                   std::function<void()>) {
    EXPECT_EQ(&view, menuView);
    opened.push_back("share");
    shared = award;
  };
  g.openDialog("pins");
  g.rig->tap("offer.share");
  g.rig->advance(800);
  EXPECT_EQ(g.dialog(), nullptr);
  // Must stop the test on failure, because the next line reads the award that only the share
  // callback sets.
  ASSERT_EQ(opened, std::vector<std::string>{"share"});
  EXPECT_EQ(shared->pins, 4);
  g.openDialog("pins");
  g.rig->tap("offer.buy");
  g.rig->advance(800);
  EXPECT_EQ(g.dialog(), nullptr);
  EXPECT_EQ(opened, (std::vector<std::string>{"share", "buy"}));
}

TEST(GetHintsDialog, ItsBuyAndShareRowsOpenTheGamesOwnDialogs) {
  test::TempFolder docs;
  OffersGame g(docs);
  g.openDialog("hintRadar");
  g.rig->tap("offer.buy");
  g.rig->advance(800);
  EXPECT_EQ(g.dialog(), nullptr);
  EXPECT_TRUE(g.app().addCoins().buyDialogOpen());
  // The buy dialog has to be closed before the get-hints dialog is opened again, and the ASSERT
  // after the wait makes sure of it.
  g.rig->back();
  g.rig->advance(800);
  ASSERT_FALSE(g.app().addCoins().buyDialogOpen());
  g.openDialog("hintRadar");
  g.rig->tap("offer.share");
  g.rig->advance(800);
  EXPECT_EQ(g.dialog(), nullptr);
  auto subtitle = g.rig->named("shareDialog.title2");
  ASSERT_NE(subtitle, nullptr);
  EXPECT_EQ(subtitle->describeText(), AddCoins::shareSubtitle(Change{.hintRadar = 2}));
}

TEST(GetHintsDialog, OfflineWithNothingReadyItIsOneShortRowOfBuying) {
  test::TempFolder docs;
  OffersGame g(docs, false);
  g.openDialog("pins");
  EXPECT_EQ(g.rows(), std::vector<std::string>{"buy"});
  auto frame = g.rig->named("getHints.frame");
  ASSERT_TRUE(frame);
  // One row: 195 + 140 - 140 / 3 tall, plus the frame's rims.
  EXPECT_NEAR(frame->contentBounds().h,
              (GetHints::kFirstRow + GetHints::kRowStep * 2 / 3 + 2 * Utils::kRim) *
                  g.dialog()->dialog()->yScale(),
              2);
}

TEST(GetHintsDialog, TheHomeScreensFreeHintsRowOpensItForPinsAndTheFollowRowTheLink) {
  test::TempFolder docs;
  OffersGame g(docs);
  g.rig->tap("settingsButton");
  g.rig->advance(1000);
  // Empties the log after the settings have opened, so that the follow row's link must be the one
  // openURL event found.
  g.rig->engine->eventLog().take();
  g.rig->tap("followRow");
  g.rig->advance(100);
  EXPECT_EQ(g.events("openURL"), std::vector<std::string>{kTwitter});
  g.rig->tap("freeHintsRow");
  g.rig->advance(800);
  ASSERT_NE(g.dialog(), nullptr);
  EXPECT_EQ(g.dialog()->lookfor(), "pins");
}

TEST(Offers, RateAsksTheStoresReviewOnIosAndOpensTheRatingPageElsewhere) {
  struct Case {
    const char* device;
    const char* kind;  // the platform event it leaves
  };
  for (const Case& c : {Case{"iphonex", "storeReview"}, Case{"desktop", "openURL"}}) {
    SCOPED_TRACE(c.device);
    test::TempFolder docs;
    OffersGame g(docs, true, json::object(), {"twitter"}, c.device);
    g.rig->engine->eventLog().take();
    g.offers().take("rate", "pins", {});
    // Only the count is compared, because the review request may carry no address to check.
    EXPECT_EQ(g.events(c.kind).size(), 1u);
  }
}

TEST(Offers, WatchShowsTheVideoAndDownloadTheOfferWallAfterTellingTheCaller) {
  test::TempFolder docs;
  OffersGame g(docs, false, json{{"offerwalls", json::array({"fyber"})}});
  g.videoReady();
  std::vector<std::string> taken;
  HintUtils::Action action = [&](const std::string& offer, const Change* award) {
    EXPECT_EQ(award, nullptr);
    taken.push_back(offer);
  };
  g.rig->engine->eventLog().take();
  g.offers().take("download", "pins", action);
  EXPECT_EQ(g.events("offerwallShow").size(), 1u);
  g.offers().take("watch", "pins", action);
  g.rig->advance(500);
  // A video being shown no longer counts as available, which proves that it started without
  // waiting for its award.
  EXPECT_FALSE(g.app().ads().video().isAvailable()) << "the video is on screen";
  EXPECT_EQ(taken, (std::vector<std::string>{"download", "watch"}));
  g.rig->advance(16000);
  EXPECT_EQ(g.wallet().pins, 12 + 2);
}

TEST(GetHintsDialog, TheLevelScenesAddPinsButtonOpensItForPins) {
  test::TempFolder docs;
  OffersGame g(docs, false);
  // The default is already pins, so another kind is stored first; otherwise the last check would
  // pass even if the button set nothing.
  g.app().appSettings().set(AppSettings::VidwatchedFor, "hintThree");
  g.app().appSettings().set(AppSettings::maxSolvedLevelKey, 4);  // past the first level's tutorial
  g.rig->tap("playButton");
  g.rig->advance(3000);
  ASSERT_EQ(g.rig->engine->scenes().currentSceneName(), "scene_level");
  g.rig->tap("addPinsButton");
  g.rig->advance(800);
  ASSERT_NE(g.dialog(), nullptr);
  EXPECT_EQ(g.dialog()->lookfor(), "pins");
  EXPECT_EQ(g.app().appSettings().getText(AppSettings::VidwatchedFor), "pins");
}

}  // namespace
}  // namespace tarvok::game
