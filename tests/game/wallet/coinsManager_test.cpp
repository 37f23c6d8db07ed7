/*
 * Checks the player's wallet: the counts it holds, the record it stores and the event it sends.
 * Changes go through update(), which adjusts the counts, writes the "coins" record and announces
 * the change on the bus. Tests on stored data write the record first and then build a new manager
 * over it, because the fixture's own one was made from an empty store.
 */
#include "game/wallet/coinsManager.h"

#include <gtest/gtest.h>

#include "game/TestKit.h"

namespace tarvok::game {
namespace {

using nlohmann::json;

// Members are built in this order and destroyed in reverse: files and bus must outlive the manager
// that uses them, and heard must exist before the subscription that fills it.
struct Wallet : ::testing::Test {
  testkit::Files files;
  engine::EventBus bus;
  std::vector<OnCoinsChanged> heard;
  engine::Subscription sub =
      bus.subscribe<OnCoinsChanged>([this](const OnCoinsChanged& e) { heard.push_back(e); });
  CoinsManager coins{files.io, bus};
};

TEST_F(Wallet, FreshInstallationHoldsTheDefaultsAndWritesNothing) {
  // The order is pins, hintRadar, hintCompass, hintThree, spins, dailySpins.
  EXPECT_EQ(coins.resources(), (Resources{12, 3, 3, 3, 1, 1}));
  EXPECT_EQ(coins.pins(), 12);
  EXPECT_EQ(coins.spins(), 1);
  EXPECT_EQ(coins.dailySpins(), 1);
  EXPECT_FALSE(files.exists("coins"));
}

// A stored count the game cannot have written (18446744073709551615 once read as -1, a
// negative wallet) counts as absent, and no change can overflow a count.
TEST_F(Wallet, StoredCountsOutOfRangeCountAsAbsentAndChangesNeverOverflow) {
  struct Case {
    const char* stored;
    int64_t pins;
  };
  const Case cases[] = {
      {"18446744073709551615", 12}, {"-5", 12}, {"-1", 12}, {"1e300", 12}, {"7.0", 7},
      {"1000000000", 1000000000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    testkit::Files f;
    // Written as raw text so that the number reaches the parser exactly as spelled, including
    // those that no int64_t can hold.
    f.writeRaw("coins", std::string(R"({"resources":{"pins":)") + c.stored + "}}");
    CoinsManager w{f.io, bus};
    EXPECT_EQ(w.pins(), c.pins);
  }
  coins.update(Change{.pins = INT64_MAX});
  EXPECT_EQ(coins.pins(), Resources::kMaxCount);
  coins.update(Change{.pins = INT64_MAX, .hintRadar = INT64_MIN});
  EXPECT_EQ(coins.pins(), Resources::kMaxCount);
  // The change is limited to -kMaxCount before it is added, which gives 3 - kMaxCount. Adding
  // INT64_MIN as it is would go far lower.
  EXPECT_EQ(coins.resources().hintRadar, 3 - Resources::kMaxCount);
  coins.update(Change{.pins = INT64_MIN});
  EXPECT_EQ(coins.pins(), 0);
}

TEST_F(Wallet, FirstUpdateStoresTheDefaultsWithTheChange) {
  coins.update(Change{.pins = -1});
  EXPECT_EQ(files.readJson("coins"), (json{{"resources",
                                            {{"pins", 11},
                                             {"hintRadar", 3},
                                             {"hintCompass", 3},
                                             {"hintThree", 3},
                                             {"spins", 1},
                                             {"dailySpins", 1}}}}));
}

TEST_F(Wallet, PinsHaveAFloorOfZeroAndNoCeiling) {
  coins.update(Change{.pins = -11});
  // 12 - 11 leaves 1, and 1 - 3 stops at 0. The missing 2 are not remembered, so adding 40 gives
  // exactly 40.
  coins.update(Change{.pins = -3});
  EXPECT_EQ(coins.pins(), 0);
  coins.update(Change{.pins = 40});
  EXPECT_EQ(coins.pins(), 40);
  coins.update(Change{.hintRadar = -5});
  EXPECT_EQ(coins.resources().hintRadar, -2);  // callers check a credit before spending
}

TEST_F(Wallet, HintsFansOutAndReplacesPerKindValues) {
  // Each kind becomes 3 + 2 = 5. The separate hintRadar value is dropped, not added, which would
  // give 10, and the event carries the change after this spreading.
  coins.update(Change{.hints = 2, .hintRadar = 5});
  EXPECT_EQ(coins.resources().hintRadar, 5);
  EXPECT_EQ(coins.resources().hintCompass, 5);
  EXPECT_EQ(coins.resources().hintThree, 5);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].change.hintRadar, 2);
  EXPECT_EQ(heard[0].change.hintThree, 2);
}

TEST_F(Wallet, DailySpinsMoveSpinsToo) {
  files.writeRaw(
      "coins",
      R"({"resources": {"pins": 5, "hintRadar": 0, "hintCompass": 0, "hintThree": 0, "spins": 1, "dailySpins": 0}})");
  CoinsManager w(files.io, bus);
  // One daily spin is also an ordinary spin: spins go from 1 to 2 and dailySpins from 0 to 1, and
  // spending it lowers both.
  w.update(Change{.dailySpins = 1});
  EXPECT_EQ(w.spins(), 2);
  EXPECT_EQ(w.dailySpins(), 1);
  w.update(Change{.dailySpins = -1});
  EXPECT_EQ(w.spins(), 1);
  EXPECT_EQ(w.dailySpins(), 0);
}

TEST_F(Wallet, EmptyChangeStillStoresAndAnnounces) {
  coins.update(Change{}, "timeGen");
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].resources, (Resources{}));
  EXPECT_EQ(heard[0].src, "timeGen");
  EXPECT_TRUE(files.exists("coins"));
}

TEST_F(Wallet, ListenersSeeTheNewValuesInTheStore) {
  int64_t seen = -1;
  // Reads the manager, not the event, so it sees 12 - 2 = 10 only if the new counts are in place
  // before the announcement. The -1 would remain if nothing was announced.
  auto s = bus.subscribe<OnCoinsChanged>([&](const OnCoinsChanged&) { seen = coins.pins(); });
  coins.update(Change{.pins = -2});
  EXPECT_EQ(seen, 10);
}

TEST_F(Wallet, PrizeObjectsChangeOnlyTheKnownFields) {
  // Only pins is a known key here, giving 12 + 3 = 15. The hCompass key is not hintCompass and
  // changes nothing.
  json prize = {{"prob", 31}, {"pins", 3}, {"surprise", true}, {"hCompass", 1}};
  coins.update(Change::fromJson(prize));
  EXPECT_EQ(coins.resources(), (Resources{15, 3, 3, 3, 1, 1}));
}

TEST_F(Wallet, StoredRecordWithMissingOrMistypedFieldsTakesThoseDefaults) {
  // The text "7" is not converted to a number, so pins fall back to 12. Each field is judged
  // alone: spins keep their 4.
  files.writeRaw("coins", R"({"resources": {"pins": "7", "spins": 4}})");
  CoinsManager w(files.io, bus);
  EXPECT_EQ(w.resources(), (Resources{12, 3, 3, 3, 4, 1}));
  // With a list where the object should be, no field can be read and all take their defaults.
  files.writeRaw("coins", R"({"resources": [1, 2]})");
  CoinsManager w2(files.io, bus);
  EXPECT_EQ(w2.resources(), Resources{});
}

}  // namespace
}  // namespace tarvok::game
