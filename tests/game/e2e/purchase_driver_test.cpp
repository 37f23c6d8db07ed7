// Store purchases through the driver, as a player makes them: out of pins, the panel's offer,
// the buy dialog, a product bought. Purchases are money, so each paid transaction counts
// exactly once: killed between the store's success and the game finishing the transaction
// (the child dies by the `crashAt` test hook at that very write), delivered again by the store
// at the next start, or delivered at start never credited, the wallet gets the product once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/DriverProcess.h"

namespace tarvok::game {
namespace {

using nlohmann::json;
using test::DriverProcess;
using test::TempFolder;
namespace fs = std::filesystem;

constexpr int kKilled = 128 + 9;

json readFile(const std::string& dir, const std::string& name) {
  std::ifstream in(fs::path(dir) / name);
  if (!in) return nullptr;
  return json::parse(in, nullptr, false);
}

// A player with one pin left whose pins are not being rebuilt, on a device of a kind.
struct Player {
  TempFolder data, configDir;
  std::string device = "desktop";

  explicit Player(json coins = {{"resources",
                                 {{"pins", 1},
                                  {"hintRadar", 3},
                                  {"hintCompass", 3},
                                  {"hintThree", 3},
                                  {"spins", 1},
                                  {"dailySpins", 1}}}}) {
    std::ofstream(fs::path(data.path()) / "coins") << coins.dump();
    std::ofstream(fs::path(data.path()) / "settings1") << json{{"pinGenLastUpTime", 3600}}.dump();
    // The banner shows from the first level.
    std::ofstream(fs::path(configDir.path()) / "config.json")
        << json{{"googleServiceChecks", 0}, {"adsBannerLevel", 1}}.dump();
  }
  std::vector<std::string> flags() const {
    return {
        "--data-dir", data.path(),   "--time-source", "off",      "--seed",
        "1",          "--uptime-ms", "3600000",       "--config", configDir.path() + "/config.json",
        "--device",   device,        "--guidance",    "off"};
  }
  json file(const std::string& name) const { return readFile(data.path(), name); }
};

bool ok(const json& answer) {
  return answer.value("ok", false);
}

// The level, a wrong pin on the last pin, the out-of-pins panel, its buy offer (with no video
// ready and the clock not synchronised, buying is the panel's best offer).
void openBuyDialogAtNoPins(DriverProcess& d) {
  ASSERT_TRUE(ok(d.send(
      {{"cmd", "platform"}, {"service", "ads"}, {"ad", "rewardedVideo"}, {"next", "noFill"}})));
  d.send({{"cmd", "advance"}, {"ms", 1000}});
  ASSERT_TRUE(ok(d.send({{"cmd", "tapOn"}, {"name", "playButton"}})));
  d.send({{"cmd", "advance"}, {"ms", 2000}});
  ASSERT_TRUE(ok(d.send({{"cmd", "tapPicture"}, {"x", 150}, {"y", 150}})));
  ASSERT_TRUE(ok(d.send({{"cmd", "tapOn"}, {"image", "pin_confirm_sign.png"}})));
  d.send({{"cmd", "advance"}, {"ms", 3000}});
  json s = d.send({{"cmd", "state"}});
  ASSERT_EQ(s["wallet"]["pins"], 0);
  ASSERT_EQ(s["dialog"], "noPins");
  ASSERT_TRUE(ok(d.send({{"cmd", "tapOn"}, {"name", "noPinsOffer"}})));
  d.send({{"cmd", "advance"}, {"ms", 500}});
  ASSERT_EQ(d.send({{"cmd", "state"}})["purchases"]["buyDialog"], true);
}

// The store's calls in order, as "purchase tarvok_hints_1", "deliver desktop-1", ...
std::vector<std::string> storeCalls(DriverProcess& d) {
  std::vector<std::string> out;
  const json events = d.send({{"cmd", "events"}});
  for (const auto& e : events["events"]) {
    if (e.value("kind", "") != "purchase") continue;
    const std::string call = e.value("call", "");
    if (call == "purchase") out.push_back(call + " " + e.value("product", ""));
    if (call == "deliver" || call == "finish")
      out.push_back(call + " " + e.value("transaction", ""));
  }
  return out;
}

TEST(PurchaseDriver, APlayerOutOfPinsBuysFromThePanelAndTheBundleLandsOnce) {
  Player p;
  DriverProcess d(p.flags());
  openBuyDialogAtNoPins(d);
  storeCalls(d);
  ASSERT_TRUE(ok(d.send({{"cmd", "tapOn"}, {"name", "buyRow1"}})));
  // A second tap while the store works buys nothing more.
  d.send({{"cmd", "advance"}, {"ms", 100}});
  EXPECT_EQ(d.send({{"cmd", "state"}})["purchases"]["waiting"], true);
  d.send({{"cmd", "tapOn"}, {"name", "buyRow2"}});
  d.send({{"cmd", "advance"}, {"ms", 1500}});
  json s = d.send({{"cmd", "state"}});
  EXPECT_EQ(s["wallet"]["pins"], 15);
  EXPECT_EQ(s["wallet"]["hintRadar"], 5);
  EXPECT_EQ(s["wallet"]["hintCompass"], 5);
  EXPECT_EQ(s["wallet"]["hintThree"], 5);
  EXPECT_EQ(s["purchases"]["waiting"], false);
  EXPECT_EQ(s["purchases"]["buyDialog"], true);
  EXPECT_EQ(storeCalls(d), (std::vector<std::string>{"purchase tarvok_hints_1", "deliver desktop-1",
                                                     "finish desktop-1"}));
  EXPECT_EQ(s["files"]["purchases"]["credited"], json::array({"desktop-1"}));
  EXPECT_EQ(s["store"]["unfinished"], json::array());
  EXPECT_EQ(d.finish(), 0);
}

TEST(PurchaseDriver, KilledBetweenTheStoresSuccessAndFinishingItPaysOnceAfterARestart) {
  // The three moments of the write: its journal only, the wallet written, every store written
  // (the purchases store is the last); in none has the store been told.
  for (const char* step : {"journal", "coins", "purchases"}) {
    SCOPED_TRACE(step);
    Player p;
    {
      DriverProcess d(p.flags());
      openBuyDialogAtNoPins(d);
      ASSERT_TRUE(ok(d.send({{"cmd", "crashAt"}, {"step", step}})));
      ASSERT_TRUE(ok(d.send({{"cmd", "tapOn"}, {"name", "buyRow1"}})));
      d.send({{"cmd", "advance"}, {"ms", 1500}});  // no answer: killed
      EXPECT_EQ(d.finish(), kKilled);
    }
    // The store still holds the paid transaction, unfinished.
    const json store = p.file("desktopStore.json");
    ASSERT_TRUE(store.is_object());
    ASSERT_EQ(store["unfinished"].size(), 1u);
    EXPECT_EQ(store["unfinished"][0]["state"], "purchased");
    for (int run = 0; run < 2; ++run) {
      SCOPED_TRACE(run == 0 ? "the restart" : "a second restart");
      DriverProcess d(p.flags());
      d.send({{"cmd", "advance"}, {"ms", 1500}});
      json s = d.send({{"cmd", "state"}});
      EXPECT_EQ(s["wallet"]["pins"], 15) << "paid once";
      EXPECT_EQ(s["wallet"]["hintRadar"], 5);
      EXPECT_EQ(s["files"]["coins"]["resources"]["pins"], 15);
      EXPECT_EQ(s["files"]["purchases"]["credited"], json::array({"desktop-1"}));
      EXPECT_EQ(s["store"]["unfinished"], json::array()) << "the transaction is finished";
      EXPECT_FALSE(fs::exists(fs::path(p.data.path()) / "journal"));
      const auto calls = storeCalls(d);
      if (run == 0) {
        EXPECT_EQ(calls, (std::vector<std::string>{"deliver desktop-1", "finish desktop-1"}));
      } else {
        EXPECT_EQ(calls, std::vector<std::string>{});
      }
      EXPECT_EQ(d.finish(), 0);
    }
  }
}

TEST(PurchaseDriver, ATransactionTheStoreDeliversAgainAtStartIsFinishedAndNotPaidTwice) {
  Player p;
  {
    DriverProcess d(p.flags());
    openBuyDialogAtNoPins(d);
    ASSERT_TRUE(ok(d.send({{"cmd", "tapOn"}, {"name", "buyRow4"}})));
    d.send({{"cmd", "advance"}, {"ms", 1500}});
    EXPECT_EQ(d.send({{"cmd", "state"}})["wallet"]["spins"], 6);
    json again = d.send({{"cmd", "platform"}, {"service", "store"}, {"deliverAgain", true}});
    ASSERT_TRUE(ok(again)) << again.dump();
    EXPECT_EQ(d.finish(), 0);
  }
  DriverProcess d(p.flags());
  d.send({{"cmd", "advance"}, {"ms", 1500}});
  json s = d.send({{"cmd", "state"}});
  EXPECT_EQ(s["wallet"]["spins"], 6);
  EXPECT_EQ(storeCalls(d), (std::vector<std::string>{"deliver desktop-1", "finish desktop-1"}));
  EXPECT_EQ(s["store"]["unfinished"], json::array());
  EXPECT_EQ(d.finish(), 0);
}

TEST(PurchaseDriver, APaymentNeverCreditedIsCreditedOnceAtStartAndAnUnknownProductPaysNothing) {
  Player p;
  // The last run died before it wrote anything: the store holds the paid transactions.
  std::ofstream(fs::path(p.data.path()) / "desktopStore.json")
      << json{{"counter", 8},
              {"unfinished",
               {{{"id", "phone-7"}, {"product", "tarvok_hints_4"}, {"state", "purchased"}},
                {{"id", "phone-8"}, {"product", "tarvok_hints_99"}, {"state", "purchased"}},
                {{"id", "phone-9"}, {"product", "tarvok_hints_1"}, {"state", "restored"}}}}}
             .dump();
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "the start" : "the next start");
    DriverProcess d(p.flags());
    d.send({{"cmd", "advance"}, {"ms", 1500}});
    json s = d.send({{"cmd", "state"}});
    EXPECT_EQ(s["wallet"]["spins"], 6) << "the spins bought once";
    EXPECT_EQ(s["wallet"]["pins"], 1) << "a restored consumable gives nothing";
    EXPECT_EQ(s["files"]["purchases"]["credited"], json::array({"phone-7"}));
    EXPECT_EQ(s["store"]["unfinished"], json::array()) << "every one is finished";
    EXPECT_EQ(d.finish(), 0);
  }
}

TEST(PurchaseDriver, TheAdFreePurchaseTakesTheBannerAndTheInterstitialsAwayForGood) {
  Player p;
  {
    DriverProcess d(p.flags());
    openBuyDialogAtNoPins(d);
    ASSERT_TRUE(d.send({{"cmd", "state"}})["ads"].contains("banner"))
        << "the level scene shows its banner";
    d.send({{"cmd", "events"}});
    ASSERT_TRUE(ok(d.send({{"cmd", "tapOn"}, {"name", "buyRow5"}})));
    d.send({{"cmd", "advance"}, {"ms", 1500}});
    json s = d.send({{"cmd", "state"}});
    EXPECT_FALSE(s["ads"].contains("banner")) << "the banner went at once";
    EXPECT_EQ(s["files"]["settings1"]["purchaseNoAds"], true);
    EXPECT_EQ(s["wallet"]["pins"], 0);
    EXPECT_EQ(s["purchases"]["buyDialog"], false) << "the dialog closed itself";
    EXPECT_EQ(s["overlay"], "popup_scene");
    bool hidden = false;
    const json events = d.send({{"cmd", "events"}});
    for (const auto& e : events["events"]) {
      if (e.value("kind", "") == "adHide") hidden = true;
    }
    EXPECT_TRUE(hidden);
    EXPECT_EQ(d.finish(), 0);
  }
  // After a restart: no ad is asked for, on the home screen or in play.
  DriverProcess d(p.flags());
  d.send({{"cmd", "advance"}, {"ms", 1000}});
  ASSERT_TRUE(ok(d.send({{"cmd", "tapOn"}, {"name", "playButton"}})));
  d.send({{"cmd", "advance"}, {"ms", 5000}});
  json s = d.send({{"cmd", "state"}});
  EXPECT_EQ(s["scene"], "scene_level");
  EXPECT_FALSE(s["ads"].contains("banner"));
  const json events = d.send({{"cmd", "events"}});
  for (const auto& e : events["events"]) {
    const std::string kind = e.value("kind", "");
    if (kind == "adLoad" || kind == "adShow") {
      EXPECT_EQ(e.value("ad", ""), "rewardedVideo") << e.dump();
    }
  }
  EXPECT_EQ(d.finish(), 0);
}

TEST(PurchaseDriver, TheStoreCommandRefusesBadFieldsAndChangesNothing) {
  DriverProcess d;
  const json bad[] = {
      {{"cmd", "platform"}, {"service", "store"}, {"next", "maybe"}},
      {{"cmd", "platform"}, {"service", "store"}, {"restore", "tarvok_hints_5"}},
      {{"cmd", "platform"}, {"service", "store"}, {"restore", {5}}},
      {{"cmd", "platform"}, {"service", "store"}, {"prices", {{"tarvok_hints_1", 3.99}}}},
      {{"cmd", "platform"}, {"service", "store"}, {"available", "no"}},
      {{"cmd", "platform"}, {"service", "store"}, {"deliverAgain", "no-such"}, {"next", "fail"}},
  };
  for (const json& c : bad) {
    SCOPED_TRACE(c.dump());
    EXPECT_FALSE(ok(d.send(c)));
  }
  json s = d.send({{"cmd", "platform"}, {"service", "store"}});
  ASSERT_TRUE(ok(s));
  EXPECT_EQ(s["store"]["next"], "succeed");
  EXPECT_EQ(s["store"]["restore"], json::array());
  EXPECT_EQ(s["store"]["prices"], nullptr);
  EXPECT_EQ(d.finish(), 0);
}

}  // namespace
}  // namespace tarvok::game
