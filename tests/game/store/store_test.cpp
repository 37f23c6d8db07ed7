// The buy dialog and the share-for-reward dialog as a player meets them on the home screen,
// over the desktop store: the rows and their labels, what each product pays, the waiting
// picture, cancelled and failed purchases, restores, the store's price texts, the ad-free
// purchase taking effect at once, and the share award paid for the first share only.
#include <gtest/gtest.h>

#include <map>
#include <ostream>

#include "app/lib/DesktopPlatform.h"
#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "game/ads/Ads.h"
#include "game/ads/comm_bannerNetworks.h"
#include "game/common/sceneNavigation.h"
#include "game/persistence/app_settings.h"
#include "game/store/AddCoins.h"
#include "game/store/iap.h"
#include "game/ui/UiHarness.h"
#include "game/wallet/coinsManager.h"

namespace tarvok::game {
namespace {

using nlohmann::json;
using platform::DesktopStore;

// The home screen with the store started and the dialogs in reach.
struct Shop : uitest::Game {
  // Clearing the log after the start means that each test sees only what its own actions cause. A
  // test that needs the store's first calls cannot use this rig.
  explicit Shop(const std::string& device = "desktop") : uitest::Game(device) {
    advance(1000);  // the store has started
    engine.eventLog().take();
  }
  engine::Group& view() { return engine.scenes().currentScene()->view(); }
  AddCoins& addCoins() { return app.addCoins(); }
  Iap& iap() { return app.iap(); }
  DesktopStore& store() { return platform.store; }
  Resources wallet() { return app.coinsManager().resources(); }
  // Waits until the dialog has grown to full size, with 50 ms to spare, so that taps and
  // measurements meet the rows where they come to rest.
  void openBuy() {
    addCoins().showBuyDialog(view());
    advance(AddCoins::kGrowMs + 50);
  }
  // Returns false instead of failing, so the caller decides: ASSERT_TRUE where the tap must land,
  // or no check where it may be refused.
  bool tapNamed(const std::string& name) {
    // Touch areas are invisible but hit: the object is there, not removed.
    auto o = named(name);
    if (!o || o->isRemoved()) return false;
    tap(*o);
    return true;
  }
  // A missing object gives an empty text, so a comparison with the expected label fails cleanly
  // instead of reading through a null pointer.
  std::string textOf(const std::string& name) {
    auto o = named(name);
    return o ? o->describeText() : "";
  }
  // The store's calls since the last look: "purchase tarvok_hints_1", "finish desktop-1", ...
  std::vector<std::string> storeCalls() {
    std::vector<std::string> out;
    // take() empties the whole log, not just the store's part. A test that also wants ad or share
    // events must read them before calling this. Store calls not named below, such as "init", are
    // dropped.
    for (const auto& e : engine.eventLog().take()) {
      if (e.value("kind", "") != DesktopStore::kEvent) continue;
      const std::string call = e.value("call", "");
      if (call == "purchase" || call == "consume")
        out.push_back(call + " " + e.value("product", ""));
      if (call == "finish" || call == "deliver")
        out.push_back(call + " " + e.value("transaction", ""));
      if (call == "restore" || call == "loadProducts") out.push_back(call);
    }
    return out;
  }
  // Reads the ledger back from its file, so a test sees what was saved and not only what the shop
  // holds in memory.
  json purchasesStore() { return app.ioUtils().readObjFromFile(Iap::kLedgerFile); }
};

// ---- the catalogue and the labels

struct BundleCase {
  int row;
  const char* product;
  Resources after;  // from pins 10 and 3 of each hint kind, 1 spin
};
// GoogleTest calls this to describe the parameter when a test fails; without it the struct would
// be printed as raw bytes.
void PrintTo(const BundleCase& c, std::ostream* os) {
  *os << "row " << c.row;
}

class BuyRow : public ::testing::TestWithParam<BundleCase> {};

TEST_P(BuyRow, ATapBuysItsProductAndPaysItsBundleOnce) {
  const BundleCase& c = GetParam();
  Shop s;
  // update() takes differences, not new totals, so each field is the wanted amount less the
  // present one. A wallet with 4 pins gets +6 to reach 10.
  s.app.coinsManager().update(Change{.pins = 10 - s.wallet().pins,
                                     .spins = 1 - s.wallet().spins,
                                     .hintRadar = 3 - s.wallet().hintRadar,
                                     .hintCompass = 3 - s.wallet().hintCompass,
                                     .hintThree = 3 - s.wallet().hintThree});
  s.openBuy();
  // Called only to empty the log, so that the list compared at the end starts with the purchase.
  s.storeCalls();
  ASSERT_TRUE(s.tapNamed("buyRow" + std::to_string(c.row)));
  // A second tap while the store works is refused: one purchase.
  s.advance(100);
  EXPECT_TRUE(s.iap().waiting());
  EXPECT_NE(s.named("iap.wait"), nullptr);
  // The result is ignored on purpose, as it does not matter whether the tap lands. If it started a
  // second purchase, another "purchase" entry would appear in the list below.
  s.tapNamed("buyRow" + std::to_string(c.row));
  // Together with the 100 ms above this goes past the store's answer time, counted from the first
  // tap.
  s.advance(DesktopStore::kAnswerMs);
  EXPECT_FALSE(s.iap().waiting());
  const Resources w = s.wallet();
  EXPECT_EQ(w.pins, c.after.pins);
  EXPECT_EQ(w.spins, c.after.spins);
  EXPECT_EQ(w.hintRadar, c.after.hintRadar);
  EXPECT_EQ(w.hintCompass, c.after.hintCompass);
  EXPECT_EQ(w.hintThree, c.after.hintThree);
  // The desktop is a consuming store: the product is consumed to be bought again.
  EXPECT_EQ(s.storeCalls(),
            (std::vector<std::string>{"purchase " + std::string(c.product), "deliver desktop-1",
                                      "finish desktop-1", "consume " + std::string(c.product)}));
  // The ledger holds the id of the transaction, not of the product, so buying the same product
  // again would be a separate entry.
  EXPECT_EQ(s.purchasesStore()[Iap::kLedgerKey], json::array({"desktop-1"}));
  EXPECT_TRUE(s.store().unfinished().empty());
  EXPECT_TRUE(s.addCoins().buyDialogOpen()) << "the dialog stays open after a consumable";
}

// Each result is the starting wallet plus the bundle. Row 1 gives 10 + 15 = 25 pins and 3 + 2 = 5
// of each hint kind; row 2 gives 10 + 99 = 109 pins and 3 + 10 = 13; row 3 adds 5 of each hint and
// no pins; row 4 adds 5 spins to the one there.
INSTANTIATE_TEST_SUITE_P(
    Catalogue, BuyRow,
    ::testing::Values(
        BundleCase{1,
                   Iap::IAP_HINTS1,
                   {.pins = 25, .hintRadar = 5, .hintCompass = 5, .hintThree = 5, .spins = 1}},
        BundleCase{2,
                   Iap::IAP_HINTS2,
                   {.pins = 109, .hintRadar = 13, .hintCompass = 13, .hintThree = 13, .spins = 1}},
        BundleCase{3,
                   Iap::IAP_HINTS3,
                   {.pins = 10, .hintRadar = 8, .hintCompass = 8, .hintThree = 8, .spins = 1}},
        BundleCase{4,
                   Iap::IAP_HINTS4,
                   {.pins = 10, .hintRadar = 3, .hintCompass = 3, .hintThree = 3, .spins = 6}}));

TEST(BuyDialog, ShowsItsRowsWithCountsAndTierPricesUntilTheStoreListsItsOwn) {
  Shop s;
  s.openBuy();
  EXPECT_EQ(s.textOf("buyDialog.title"), AddCoins::kBuyTitle);
  EXPECT_EQ(s.textOf("buyRow1.pins"), "+15");
  // The label counts all three hint kinds together: 2 of each make +6 here, 10 of each make +30 in
  // row 2 and 5 of each make +15 in row 3.
  EXPECT_EQ(s.textOf("buyRow1.hints"), "+6");
  EXPECT_EQ(s.textOf("buyRow2.pins"), "+99");
  EXPECT_EQ(s.textOf("buyRow2.hints"), "+30");
  EXPECT_EQ(s.textOf("buyRow2.price"), "5$");
  EXPECT_EQ(s.textOf("buyRow3.hints"), "+15");
  EXPECT_EQ(s.textOf("buyRow4.spins"), "+5");
  EXPECT_EQ(s.textOf("buyRow5.price"), "1$");
  EXPECT_NE(s.named("buyRow6"), nullptr) << "the restore row";
  // The count sizes: 50 below 10, 46 below 100, 42 from there, 40 for a broken number.
  EXPECT_EQ(AddCoins::countSize(6), 50);
  EXPECT_EQ(AddCoins::countSize(15), 46);
  EXPECT_EQ(AddCoins::countSize(99), 46);
  // 99 and 100 stand on the two sides of the step, so moving the limit by one would be noticed.
  EXPECT_EQ(AddCoins::countSize(100), 42);
  EXPECT_EQ(AddCoins::countSize(2.5), 40);
}

TEST(BuyDialog, ThePriceTextsOfTheStoreAreShownAsTheyAreNeverReadAsNumbers) {
  Shop s("iphonex");  // iOS asks for the prices as the store starts
  // "1e9" and "-5" would come out changed if they were parsed and written again. Row 4's product
  // is left out of the list on purpose, for the check of the tier price below.
  s.store().setPrices(std::map<std::string, std::string>{
      {Iap::IAP_HINTS1, "٣٫٩٩ ر.س"}, {Iap::IAP_HINTS2, "1e9"}, {Iap::IAP_HINTS3, "-5"}});
  s.openBuy();  // the first dialog asks; the next one shows them
  s.advance(DesktopStore::kListMs);
  ASSERT_TRUE(s.iap().localizedPrices());
  s.addCoins().closeBuyDialog();
  // The log is emptied before the dialog is opened again, so the empty list at the end covers both
  // that opening and the direct refreshPrices() call.
  s.storeCalls();
  s.openBuy();
  EXPECT_EQ(s.textOf("buyRow1.price"), "٣٫٩٩ ر.س");
  EXPECT_EQ(s.textOf("buyRow2.price"), "1e9");
  EXPECT_EQ(s.textOf("buyRow3.price"), "-5");
  // A product the store did not list keeps its tier.
  EXPECT_EQ(s.textOf("buyRow4.price"), "1$");
  // Known prices are not asked for again.
  s.iap().refreshPrices();
  s.advance(DesktopStore::kListMs);
  EXPECT_EQ(s.storeCalls(), std::vector<std::string>{});
}

TEST(BuyDialog, AStoresLongPriceTextsStandBetweenTheRowsIconAndItsEndOnEveryScreen) {
  // Where each row's picture draws its icon: its right edge, from the row's centre, as a share
  // of the row's width.
  const std::map<int, double> iconRight = {
      {1, 60.0 / 700}, {2, 60.0 / 700}, {3, 8.0 / 340}, {4, 8.0 / 340}, {5, 47.0 / 700}};
  for (const char* device : {"desktop", "iphonex", "iphone4", "ipad", "android-small"}) {
    SCOPED_TRACE(device);
    Shop s(device);
    s.store().setPrices(std::map<std::string, std::string>{{Iap::IAP_HINTS1, "3.99 ر.س."},
                                                           {Iap::IAP_HINTS2, "19.99 ر.س."},
                                                           {Iap::IAP_HINTS3, "US$ 0.99"},
                                                           {Iap::IAP_HINTS4, "١٬٢٥٠٫٠٠ د.ك."},
                                                           {Iap::IAP_HINTS5, "CHF 1.00"}});
    // The dialog is opened twice because the first opening is drawn before the store's list
    // arrives; the prices to be measured are in the second.
    s.openBuy();
    s.advance(DesktopStore::kListMs);
    s.addCoins().closeBuyDialog();
    s.openBuy();
    for (const auto& [row, right] : iconRight) {
      SCOPED_TRACE(row);
      const std::string name = "buyRow" + std::to_string(row);
      // A short "1$" would fit between the limits without proving anything, so the test stops here
      // if the tier price is still shown.
      ASSERT_NE(s.textOf(name + ".price"), "1$") << "the store's own text";
      const engine::Rect r = s.named(name + ".picture")->contentBounds();
      const engine::Rect p = s.named(name + ".price")->contentBounds();
      EXPECT_GE(p.x, r.x + r.w * (0.5 + right)) << "clear of the icon";
      EXPECT_LE(p.x + p.w, r.x + r.w * 0.97) << "inside the row's face";
      EXPECT_GE(p.y, r.y);
      EXPECT_LE(p.y + p.h, r.y + r.h);
    }
  }
  // The tier's short "1$" keeps its full size.
  Shop s;
  s.openBuy();
  // The cast to Text is needed to read the font size, which the plain display object returned by
  // named() does not offer here.
  auto price = std::dynamic_pointer_cast<engine::Text>(s.named("buyRow3.price"));
  ASSERT_TRUE(price);
  EXPECT_EQ(price->text(), "1$");
  EXPECT_DOUBLE_EQ(price->style().size, AddCoins::kPriceSize);
}

TEST(BuyDialog, TheCloseIconAndTheBackKeyTakeItAwayAndTellTheCaller) {
  // Both ways out must leave the same state, so they share all the checks. Each gets a new shop,
  // which keeps the count of closings apart.
  for (const bool byBack : {false, true}) {
    SCOPED_TRACE(byBack ? "back key" : "close icon");
    Shop s;
    int closed = 0;
    // Opened by hand because openBuy() passes no callback. The wait that follows is the same as
    // there.
    s.addCoins().showBuyDialog(s.view(), [&] { ++closed; });
    s.advance(AddCoins::kGrowMs + 50);
    if (byBack) {
      s.back();
    } else {
      ASSERT_TRUE(s.tapNamed("buyDialog.closeButton"));
    }
    s.advance(100);
    EXPECT_FALSE(s.addCoins().buyDialogOpen());
    // The backdrop is looked up by its own name, since finding the dialog gone does not show that
    // the backdrop went with it.
    EXPECT_EQ(s.named("buyDialog"), nullptr);
    EXPECT_EQ(s.named("buyDialog.backdrop"), nullptr);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(s.app.sceneNavigation().onBack) << "the back key's handler went with it";
  }
}

TEST(BuyDialog, OnANarrowScreenTheRowsStayInsideTheFrameAndTheFrameOnTheScreen) {
  for (const char* device : {"desktop", "iphonex"}) {
    SCOPED_TRACE(device);
    Shop s(device);
    s.openBuy();
    const engine::Rect frame = s.named("buyDialog.bg")->contentBounds();
    // The frame is held against the screen's left and right edges only, while the rows below must
    // stay within the frame on all four sides.
    EXPECT_GE(frame.x, 0);
    EXPECT_LE(frame.x + frame.w, s.stage().contentWidth());
    // All six rows are measured, so the ad-free and restore rows must be present as well; they
    // exist only while the ad-free purchase has not been made.
    for (int row = 1; row <= 6; ++row) {
      SCOPED_TRACE(row);
      const engine::Rect b = s.named("buyRow" + std::to_string(row))->contentBounds();
      EXPECT_GE(b.x, frame.x);
      EXPECT_LE(b.x + b.w, frame.x + frame.w);
      EXPECT_GE(b.y, frame.y);
      EXPECT_LE(b.y + b.h, frame.y + frame.h);
    }
  }
}

// ---- the store by platform

TEST(Iap, AndroidConsumesEveryProductASecondAfterStartAndIosConsumesNothing) {
  struct Case {
    const char* device;
    const char* store;
    int consumedAtStart;
    bool consumesABoughtProduct;
  };
  for (const Case& c : {Case{"android", "google", 5, true}, Case{"iphonex", "apple", 0, false}}) {
    SCOPED_TRACE(c.device);
    // The game is put together by hand, because Shop empties the log after its first second and
    // the store's "init" call would be lost. The order matters: the platform needs the engine and
    // the app needs both, and they are destroyed in reverse.
    test::TempFolder docs, tmp;
    engine::LogCapture quiet;
    engine::Engine engine(uitest::headlessConfig(docs, tmp, c.device));
    app::DesktopPlatform platform(engine);
    App app(engine, platform.services(), AppOptions{.seed = 1});
    app.start();
    // Runs past the moment when the products are cleared, so that the calls of the start and of
    // the clearing are all in the log for one count.
    engine.advance(Iap::kClearAllMs + 500);
    int consumed = 0;
    std::string store;
    bool listed = false;
    for (const auto& e : engine.eventLog().take()) {
      if (e.value("kind", "") != DesktopStore::kEvent) continue;
      if (e.value("call", "") == "init") store = e.value("store", "");
      if (e.value("call", "") == "consume") ++consumed;
      if (e.value("call", "") == "loadProducts") listed = true;
    }
    EXPECT_EQ(store, c.store);
    EXPECT_EQ(consumed, c.consumedAtStart);
    EXPECT_TRUE(listed) << "the prices are asked for once the store has started";
    EXPECT_TRUE(app.iap().isAvailable());
    // Buys through AddCoins directly, with no dialog open, as only the store's calls matter here.
    ASSERT_TRUE(app.addCoins().buy(Iap::IAP_HINTS3));
    engine.advance(DesktopStore::kAnswerMs + 100);
    // The count starts again from zero, and the log was emptied by the loop above, so only the
    // consuming that follows this purchase is counted.
    consumed = 0;
    for (const auto& e : engine.eventLog().take()) {
      if (e.value("kind", "") == DesktopStore::kEvent && e.value("call", "") == "consume")
        ++consumed;
    }
    EXPECT_EQ(consumed, c.consumesABoughtProduct ? 1 : 0);
    // The scenes are taken down while the app and the platform still exist. Left alone they would
    // last until the engine goes, which is after both.
    engine.scenes().destroyAll();
  }
}

TEST(Iap, AnUnavailableStoreTakesNoPurchase) {
  Shop s;
  s.store().setAvailable(false);
  EXPECT_FALSE(s.iap().isAvailable());
  s.openBuy();
  // The tap itself must land: the row is still there with the store unavailable, and the purchase
  // is refused behind it.
  ASSERT_TRUE(s.tapNamed("buyRow1"));
  s.advance(DesktopStore::kAnswerMs + 100);
  EXPECT_FALSE(s.iap().waiting());
  EXPECT_EQ(s.storeCalls(), std::vector<std::string>{}) << "nothing is asked of the store";
}

// ---- what the store answers

TEST(Purchase, CancelledOrFailedPaysNothingAndTheNextPurchaseOnlyItsOwnProduct) {
  // A cancelled and a failed purchase must look the same to the wallet, the waiting picture and
  // the store's open transactions, so one body checks both.
  for (const auto next : {DesktopStore::Next::Cancel, DesktopStore::Next::Fail}) {
    SCOPED_TRACE(DesktopStore::nameOf(next));
    Shop s;
    const Resources before = s.wallet();
    s.openBuy();
    s.store().setNext(next);
    ASSERT_TRUE(s.tapNamed("buyRow2"));
    s.advance(DesktopStore::kAnswerMs + 100);
    EXPECT_EQ(s.wallet().pins, before.pins);
    EXPECT_EQ(s.wallet().hintRadar, before.hintRadar);
    EXPECT_FALSE(s.iap().waiting()) << "the waiting picture goes with the answer";
    EXPECT_TRUE(s.store().unfinished().empty()) << "a refused transaction is finished too";
    EXPECT_TRUE(s.addCoins().buyDialogOpen());
    // Then another product bought: only it pays.
    s.store().setNext(DesktopStore::Next::Succeed);
    // Row 4 pays spins only. Had anything of the refused row 2 been kept, its 99 pins or 10 radar
    // hints would turn up with this payment, so both are compared with the start again.
    ASSERT_TRUE(s.tapNamed("buyRow4"));
    s.advance(DesktopStore::kAnswerMs + 100);
    EXPECT_EQ(s.wallet().pins, before.pins);
    EXPECT_EQ(s.wallet().spins, before.spins + 5);
    EXPECT_EQ(s.wallet().hintRadar, before.hintRadar);
  }
}

TEST(Purchase, APendingPaymentPaysOnceWhenTheStoreSaysItIsPaid) {
  Shop s;
  const int64_t pins = s.wallet().pins;
  s.openBuy();
  s.store().setNext(DesktopStore::Next::Pending);
  ASSERT_TRUE(s.tapNamed("buyRow1"));
  s.advance(DesktopStore::kAnswerMs + 100);
  EXPECT_EQ(s.wallet().pins, pins) << "nothing while the payment is pending";
  // The waiting picture goes although the payment is still open, so the player is not held up
  // until the store settles it.
  EXPECT_FALSE(s.iap().waiting());
  // Leaving the transaction unfinished is what keeps it open with the store until the payment is
  // decided; it is finished only once it has been paid out.
  ASSERT_EQ(s.store().unfinished().size(), 1u) << "a pending transaction is not finished";
  s.advance(DesktopStore::kPendingMs);
  EXPECT_EQ(s.wallet().pins, pins + 15);
  EXPECT_TRUE(s.store().unfinished().empty());
  // Another ten seconds with the total unchanged show that the 15 pins are not paid a second time.
  s.advance(10000);
  EXPECT_EQ(s.wallet().pins, pins + 15);
}

TEST(Purchase, AStoreAnswerForAProductTheGameDoesNotSellIsFinishedAndPaysNothing) {
  Shop s;
  std::string logged;
  // Collects each log line as "tag: line", so that the test can look for the message and can print
  // everything logged if it is missing.
  engine::LogCapture capture([&](std::string_view tag, std::string_view line) {
    logged += std::string(tag) + ": " + std::string(line) + "\n";
  });
  const Resources before = s.wallet();
  // Goes straight to the store, past the dialog and the catalogue, so the game receives an answer
  // for a product it has no bundle for.
  s.store().purchase("tarvok_hints_99");
  s.advance(DesktopStore::kAnswerMs + 100);
  EXPECT_EQ(s.wallet().pins, before.pins);
  EXPECT_EQ(s.wallet().spins, before.spins);
  // The transaction is finished even though nothing is paid; otherwise it would stay in the
  // store's list of open ones.
  EXPECT_TRUE(s.store().unfinished().empty());
  EXPECT_NE(logged.find("unknown product \"tarvok_hints_99\""), std::string::npos) << logged;
}

TEST(Restore, GivesBackOnlyTheAdFreePurchase) {
  Shop s;
  const Resources before = s.wallet();
  // The ad-free product stands between two consumables, so the game has to pick it by its id and
  // not by its place in the list.
  s.store().setRestorable({Iap::IAP_HINTS1, Iap::IAP_HINTS5, Iap::IAP_HINTS4});
  s.openBuy();
  ASSERT_TRUE(s.tapNamed("buyRow6"));
  s.advance(DesktopStore::kAnswerMs + 100);
  EXPECT_TRUE(s.app.appSettings().getBool(AppSettings::purchaseNoAds));
  EXPECT_EQ(s.wallet().pins, before.pins) << "a consumable is not given back";
  EXPECT_EQ(s.wallet().spins, before.spins);
  EXPECT_TRUE(s.store().unfinished().empty());
  EXPECT_FALSE(s.addCoins().buyDialogOpen()) << "the dialog closes once the ads are gone";
}

// Nothing was set as restorable, so no transaction comes back to end the waiting. The time limit
// is the way out, and the dialog stays open because no purchase was restored.
TEST(Restore, WithNothingToRestoreTheWaitingPictureGoesAfterItsTime) {
  Shop s;
  s.openBuy();
  ASSERT_TRUE(s.tapNamed("buyRow6"));
  s.advance(100);
  EXPECT_TRUE(s.iap().waiting());
  s.advance(Iap::kRestoreWaitMs);
  EXPECT_FALSE(s.iap().waiting());
  EXPECT_FALSE(s.app.appSettings().getBool(AppSettings::purchaseNoAds));
  EXPECT_TRUE(s.addCoins().buyDialogOpen());
}

// ---- the ad-free purchase

TEST(NoAds, ThePurchaseTakesEffectAtOnceAndTheDialogLosesItsLastRows) {
  Shop s;
  const Resources before = s.wallet();
  int coinsEvents = 0;
  auto sub =
      s.engine.events().subscribe<OnCoinsChanged>([&](const OnCoinsChanged&) { ++coinsEvents; });
  // A banner on screen, as a later screen would show it.
  s.app.ads().banner().show();
  // The banner needs time to load and show. The next line asserts that it did, because hiding it
  // later would prove nothing if it had never been on screen.
  s.advance(2000);
  ASSERT_TRUE(s.app.ads().banner().isVisible());
  s.engine.eventLog().take();
  s.openBuy();
  ASSERT_TRUE(s.tapNamed("buyRow5"));
  s.advance(DesktopStore::kAnswerMs + 100);
  EXPECT_TRUE(s.app.appSettings().getBool(AppSettings::purchaseNoAds));
  EXPECT_EQ(s.wallet().pins, before.pins);
  // The listeners are told once although the amounts are the same, so code that listens must not
  // take the event to mean that a total has changed.
  EXPECT_EQ(coinsEvents, 1) << "the wallet still tells its listeners";
  EXPECT_FALSE(s.addCoins().buyDialogOpen());
  bool hidden = false;
  for (const auto& e : s.engine.eventLog().take()) {
    if (e.value("kind", "") == "adHide") hidden = true;
    // On this same desktop store the bundles of rows 1 to 4 are consumed after payment. The
    // ad-free product has to be left out of that.
    EXPECT_NE(e.value("call", ""), "consume") << "the ad-free purchase is kept";
  }
  EXPECT_TRUE(hidden) << "the banner was hidden";
  EXPECT_FALSE(s.app.ads().banner().isVisible());
  // The platform is asked as well as the game, so that a banner merely marked as hidden does not
  // pass.
  EXPECT_FALSE(s.platform.ads.state().contains("banner"));
  s.advance(500);
  EXPECT_EQ(s.overlay(), "popup_scene");
  EXPECT_TRUE(s.shows(AddCoins::kNoAdsTitle));
  // No ad loads any more.
  s.app.ads().banner().load();
  // Both kinds of ad are asked for outright. The missing adLoad events therefore show that the
  // request is refused, not that nobody made one.
  s.app.ads().fullscreen().load("P1");
  s.advance(1000);
  for (const auto& e : s.engine.eventLog().take()) EXPECT_NE(e.value("kind", ""), "adLoad");
  // The dialog now sells rows 1 to 4 only.
  s.back();  // the thank-you popup goes
  s.advance(500);
  // The rows are chosen when the dialog is opened, so it has to be opened again to show the
  // change.
  s.openBuy();
  EXPECT_NE(s.named("buyRow4"), nullptr);
  EXPECT_EQ(s.named("buyRow5"), nullptr);
  EXPECT_EQ(s.named("buyRow6"), nullptr);
}

// ---- share for a reward

TEST(ShareForReward, TheSubtitleCountsPinsAboveOneAndSaysHintsOtherwise) {
  // The count appears only above one pin. With 4 pins the text names the 4; with exactly 1 it
  // falls back to the general wording, the same as for a reward without pins.
  EXPECT_EQ(AddCoins::shareSubtitle(Change{.pins = 4}), "وأحصل على 4 محاولات");
  EXPECT_EQ(AddCoins::shareSubtitle(Change{.pins = 1}), "وأحصل على مساعدات");
  EXPECT_EQ(AddCoins::shareSubtitle(Change{.hintRadar = 2}), "وأحصل على مساعدات");
}

TEST(ShareForReward, TheFirstSharePaysTenSecondsLaterAndTheSecondNothing) {
  Shop s;
  int closed = 0;
  const int64_t pins = s.wallet().pins;
  s.addCoins().showShareDialog(s.view(), Change{.pins = 4}, [&] { ++closed; });
  // Gives the share dialog time to come in before its titles are read and a row is tapped.
  s.advance(600);
  EXPECT_EQ(s.textOf("shareDialog.title"), AddCoins::kShareTitle);
  EXPECT_EQ(s.textOf("shareDialog.title2"), "وأحصل على 4 محاولات");
  ASSERT_TRUE(s.tapNamed("shareTarget.facebook"));
  // Stops 100 ms before the award is due and finds nothing paid; the 200 ms after that go 100 ms
  // past it, and the 4 pins are there.
  s.advance(AddCoins::kShareAwardMs - 100);
  EXPECT_EQ(s.wallet().pins, pins);
  s.advance(200);
  EXPECT_EQ(s.wallet().pins, pins + 4);
  EXPECT_EQ(s.app.appSettings().getInt(AppSettings::shareTimes), 1);
  bool posted = false;
  // The log has not been emptied since the shop started, so the post made soon after the pick is
  // still in it.
  for (const auto& e : s.engine.eventLog().take()) {
    if (e.value("kind", "") == "share" && e.value("network", "") == "facebook") posted = true;
  }
  EXPECT_TRUE(posted);
  EXPECT_TRUE(s.addCoins().shareOpen()) << "the dialog stays open after a pick";
  // The second share shares, and pays nothing.
  s.advance(3000);
  // More than 3 seconds have passed since the first pick, so the dialog's guard against quick
  // repeats does not swallow this one.
  ASSERT_TRUE(s.tapNamed("shareTarget.facebook"));
  // Waits a full second beyond the award time, so that a second payment would have arrived by now.
  s.advance(AddCoins::kShareAwardMs + 1000);
  EXPECT_EQ(s.wallet().pins, pins + 4);
  // The second share is still counted although it pays nothing.
  EXPECT_EQ(s.app.appSettings().getInt(AppSettings::shareTimes), 2);
  // The back key closes it and the caller hears of it.
  s.back();
  s.advance(300);
  EXPECT_FALSE(s.addCoins().shareOpen());
  // Exactly one call over two picks and the back key: a pick alone does not tell the caller that
  // the dialog has closed.
  EXPECT_EQ(closed, 1);
}

}  // namespace
}  // namespace tarvok::game
