// Coupons against a loopback server that serves the list in the scrambled form, with the
// network clock's date on its answers; and the prize a coupon or a slot gives.
#include "game/rewards/coupons.h"

#include <gtest/gtest.h>

#include "engine/display/Image.h"
#include "game/config/scrambledText.h"
#include "game/persistence/app_settings.h"
#include "game/persistence/comm_eventRecorder.h"
#include "game/rewards/RewardsRig.h"
#include "game/rewards/prize.h"
#include "game/time/NetworkClock.h"
#include "game/wallet/coinsManager.h"

namespace tarvok::game {
namespace {

using nlohmann::json;
using rewardstest::GameServer;
using rewardstest::Rig;
using rewardstest::RigOptions;

// The network's time is 2026-12-22 10:00 UTC; the device's clock may say anything.
json couponList() {
  // Each entry tries one rule against the network date of 10:00 UTC: "s" is when a coupon opens,
  // "e" when it closes, and an entry with neither has no limit in time. LATE and SOON carry 50
  // pins so that a coupon paid outside its dates shows plainly in the wallet.
  return {{"coupons", json::array({
                          {{"id", "GIFT2026"}, {"prize", {{"pins", 5}, {"hRadar", 1}}}},
                          {{"id", "LATE"}, {"e", "2026-12-22 09:00:00"}, {"prize", {{"pins", 50}}}},
                          {{"id", "SOON"}, {"s", "2026-12-22 11:00:00"}, {"prize", {{"pins", 50}}}},
                          {{"id", "INSIDE"},
                           {"s", "2026-12-01 00:00:00"},
                           {"e", "2027-01-01 00:00:00"},
                           {"prize", {{"hCompass", 2}}}},
                          {{"id", "TWICE"}, {"e", "2020-01-01 00:00:00"}, {"prize", {{"pins", 1}}}},
                          {{"id", "TWICE"}, {"prize", {{"pins", 7}}}},
                          {{"id", "BADDATE"}, {"e", "soon"}, {"prize", {{"pins", 9}}}},
                          {{"id", "كوبون"}, {"prize", {{"hThree", 1}}}},
                      })}};
}

// The order of the members matters: they are destroyed in reverse, so the rig, which keeps a
// reference to the folder and fetches from the server, goes before both.
struct Coupon : ::testing::Test {
  GameServer server;
  test::TempFolder docs;
  std::unique_ptr<Rig> rig;
  // The statuses of the latest check, in the order they came.
  std::vector<CouponStatus> heard;

  Coupon() { server.serveCoupons(couponList()); }
  // The device's clock years behind the network's, so that only the network's can pass.
  void start(int64_t wallMs = rewardstest::kDay1 - 400 * rewardstest::kDayMs,
             std::string timeSource = "") {
    // The old run has to end first. Assigning straight over it would build the new rig while the
    // old one still lived, and two runs would share one documents folder.
    rig.reset();
    rig = std::make_unique<Rig>(
        docs, RigOptions{.wallMs = wallMs,
                         .timeSource = timeSource.empty() ? server.timeUrl() : timeSource,
                         .config = {{"couponsLink", server.couponsUrl()}}});
    // Gives the date request time to be answered, because a check made before the network clock is
    // synced ends in a popup and not in a status.
    rig->advance(2000);
  }
  // Checks the code as the coupon form does: a success pays the coupon's prize.
  CouponStatus check(const std::string& code) {
    // Only this check's statuses may remain, since the tests count them and take the last as the
    // verdict.
    heard.clear();
    rig->app->coupons().checkCoupon(code, [this](const CouponStatus& s) {
      heard.push_back(s);
      if (s.status == CouponStatus::success)
        Prize(rig->app->prizeServices(), s.coupon["prize"]).grant();
    });
    rig->advance(3000);
    // When the callback never ran, a default status comes back, so a test of that case must look
    // at whether heard is empty.
    return heard.empty() ? CouponStatus{} : heard.back();
  }
  // Returns a copy, so a value taken before a check stays as it was while the game's wallet
  // changes.
  Resources wallet() { return rig->app->coinsManager().resources(); }
};

TEST_F(Coupon, AGoodCodePaysOnceAndEveryOtherCodeShowsWhyItPaysNothing) {
  start();
  ASSERT_TRUE(rig->app->networkClock().isSynced());
  const Resources before = wallet();

  CouponStatus s = check("GIFT2026");
  // A check that reaches the list reports twice: first that it is checking, then the verdict.
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0].status, CouponStatus::checking);
  EXPECT_EQ(heard[0].str, Coupons::kCheckingText);
  EXPECT_EQ(s.status, CouponStatus::success);
  EXPECT_EQ(s.str, Coupons::kSuccessText);
  EXPECT_EQ(s.coupon["id"], "GIFT2026");
  EXPECT_EQ(wallet().pins, before.pins + 5);
  EXPECT_EQ(wallet().hintRadar, before.hintRadar + 1);
  // The used list opens with a marker and the codes follow it. The marker tells a list that was
  // really kept from one that was emptied, which the reset test below relies on.
  const json used = rig->app->appSettings().get(AppSettings::couponUsed);
  EXPECT_EQ(used, json::array({AppSettings::kCouponMarker, "GIFT2026"}));

  struct Case {
    const char* code;
    const char* status;
    const char* text;
  };
  // The rows run in order on one wallet and one used list, so they can't be shuffled: the first
  // needs GIFT2026 already paid above, and the second TWICE needs the first. On that second try
  // the 2020 entry is expired and the open one is used, and the later entry's text is what shows.
  const Case cases[] = {
      {"GIFT2026", CouponStatus::wrongCode, Coupons::kUsedText},
      {"NOSUCH", CouponStatus::wrongCode, Coupons::kWrongCodeText},
      {"gift2026", CouponStatus::wrongCode, Coupons::kWrongCodeText},  // compared exactly
      {"LATE", CouponStatus::wrongCode, Coupons::kExpiredText},        // ended an hour ago
      {"SOON", CouponStatus::wrongCode, Coupons::kExpiredText},        // starts in an hour
      {"TWICE", CouponStatus::success, Coupons::kSuccessText},         // the entry still open wins
      {"TWICE", CouponStatus::wrongCode, Coupons::kUsedText},          // the last match's message
      {"BADDATE", CouponStatus::wrongCode, Coupons::kExpiredText},
      {"ab", CouponStatus::wrongCode, Coupons::kWrongCodeText},  // shorter than the form allows
      {"كوبون", CouponStatus::success, Coupons::kSuccessText},   // five letters, not ten bytes
  };
  // Carried from row to row and compared whole, so a refused code that paid anything would fail at
  // its own row. By the end it has gained 7 pins and one hintThree.
  Resources expected = wallet();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const CouponStatus r = check(c.code);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.str, c.text);
    if (std::string(c.code) == "TWICE" && r.status == CouponStatus::success) expected.pins += 7;
    if (std::string(c.code) == "كوبون" && r.status == CouponStatus::success)
      expected.hintThree += 1;
    EXPECT_EQ(wallet(), expected);
  }
  EXPECT_EQ(server.couponHits, 1) << "within couponCacheTime the list is not fetched again";

  // The device's clock is no part of it: the network's time says INSIDE is open.
  EXPECT_EQ(check("INSIDE").status, CouponStatus::success);
}

// Tries both sides of the limit: 65 characters are refused at once with a single status, while 64
// go on to the list and are refused there as unknown.
TEST_F(Coupon, CodesLongerThan64CharactersAreRefusedWithoutAskingTheServer) {
  start();
  const CouponStatus s = check(std::string(65, 'A'));
  EXPECT_EQ(s.status, CouponStatus::wrongCode);
  EXPECT_EQ(s.str, Coupons::kWrongCodeText);
  EXPECT_EQ(heard.size(), 1u) << "not even checking";
  EXPECT_EQ(server.couponHits, 0);
  EXPECT_EQ(check(std::string(64, 'A')).status, CouponStatus::wrongCode);
  EXPECT_EQ(server.couponHits, 1) << "64 is still a code";
}

TEST_F(Coupon, ListsThatCannotBeHadCountAsNone) {
  // Adds 6000 entries of about 35 bytes each, some 210,000 bytes of JSON before encoding. GIFT2026
  // is still in the list and still open, so only the size can make the check fail.
  json big = couponList();
  for (int i = 0; i < 6000; ++i)
    big["coupons"].push_back({{"id", std::to_string(100000 + i)}, {"prize", {{"pins", 1}}}});
  struct Case {
    const char* what;
    std::function<void(GameServer&)> serve;
  };
  const Case cases[] = {
      {"a server error", [](GameServer& s) { s.serveRaw("nothing", 500); }},
      {"plain JSON, not scrambled", [](GameServer& s) { s.serveRaw(couponList().dump()); }},
      {"garbage", [](GameServer& s) { s.serveRaw("%%%% not base64 ####"); }},
      {"an empty answer", [](GameServer& s) { s.serveRaw(""); }},
      {"a list over the size cap", [&](GameServer& s) { s.serveCoupons(big); }},
      {"scrambled JSON that is not an object",
       [](GameServer& s) {
         // The seed need not match the one GameServer uses, as the reader is given none. The text
         // unscrambles to valid JSON, and it is the array at the top that is refused.
         GameRandom random(3);
         s.serveRaw(Base64(random).encodeEncrypt("[1,2,3]"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.serve(server);
    // A new folder for each case, so that no list or used code kept by another run can decide the
    // result.
    test::TempFolder fresh;
    // The network clock is still given a working source. Without it the check would stop at the
    // reconnect popup and never get as far as the list.
    Rig r(fresh,
          {.timeSource = server.timeUrl(), .config = {{"couponsLink", server.couponsUrl()}}});
    r.advance(2000);
    const Resources before = r.app->coinsManager().resources();
    std::vector<CouponStatus> got;
    r.app->coupons().checkCoupon("GIFT2026", [&](const CouponStatus& s) { got.push_back(s); });
    r.advance(3000);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].status, CouponStatus::failConnection);
    EXPECT_EQ(got[1].str, Coupons::kFailConnectionText);
    // This callback grants nothing, so the line shows that the check by itself leaves the wallet
    // alone.
    EXPECT_EQ(r.app->coinsManager().resources(), before);
    // A failed fetch must not be recorded as a download, or the missing list could pass for one
    // that is still fresh.
    EXPECT_FALSE(r.app->commEventRecorder().hasOccured(Coupons::kDownloadedEvent));
  }
  // Nothing listening where the list should be.
  test::TempFolder fresh;
  // Unlike the cases above, no answer comes at all here, and the player must get the same status
  // as for a bad one.
  Rig r(fresh, {.timeSource = server.timeUrl(),
                .config = {{"couponsLink",
                            "http://127.0.0.1:" + std::to_string(test::closedPort()) + "/c"}}});
  r.advance(2000);
  std::vector<CouponStatus> got;
  r.app->coupons().checkCoupon("GIFT2026", [&](const CouponStatus& s) { got.push_back(s); });
  r.advance(3000);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1].status, CouponStatus::failConnection);
}

// All three runs share the folder and differ in the device's clock: the second starts 60 seconds
// after the first and the third 201 seconds after it. The test holds only while couponCacheTime
// lies between those two ages.
TEST_F(Coupon, TheListIsKeptForCouponCacheTimeAcrossRestartsThenFetchedAgain) {
  start();
  // An unknown code needs the list but is never marked as used, so it can be repeated to count
  // fetches.
  check("NOSUCH");
  check("NOSUCH");
  EXPECT_EQ(server.couponHits, 1);
  // A restart within the time reads the local copy.
  start(rewardstest::kDay1 - 400 * rewardstest::kDayMs + 60'000);
  EXPECT_EQ(check("GIFT2026").status, CouponStatus::success);
  EXPECT_EQ(server.couponHits, 1);
  // The time is measured on the device's clock as the event recorder keeps it.
  start(rewardstest::kDay1 - 400 * rewardstest::kDayMs + 201'000);
  check("NOSUCH");
  EXPECT_EQ(server.couponHits, 2);
}

TEST_F(Coupon, AResetUsedListMakesEveryCodeUsed) {
  start();
  // An empty array lacks the marker that a kept list begins with. It is read as every code used,
  // so wiping the list can't make a coupon pay again.
  rig->app->appSettings().set(AppSettings::couponUsed, json::array());
  const CouponStatus s = check("GIFT2026");
  EXPECT_EQ(s.status, CouponStatus::wrongCode);
  EXPECT_EQ(s.str, Coupons::kUsedText);
}

TEST_F(Coupon, WithoutTheNetworkClockThePlayerIsAskedToReconnect) {
  // The device's clock is set to the right time on purpose: GIFT2026 would be open by it, yet it
  // is not accepted in place of the network's.
  start(rewardstest::kDay1, "off");
  ASSERT_FALSE(rig->app->networkClock().isSynced());
  check("GIFT2026");
  EXPECT_TRUE(heard.empty()) << "the callback is not called";
  EXPECT_EQ(rig->overlay(), "popup_scene");
  EXPECT_EQ(server.couponHits, 0);
}

// ---- prizes

struct PrizeDrawing : ::testing::Test {
  // The folder, the rig and the parent group are each built from the one before, so they must stay
  // in this order.
  test::TempFolder docs;
  Rig rig{docs};
  std::shared_ptr<engine::Group> parent = rig.engine->stage().top().add<engine::Group>();

  // Lists the pictures under an object in tree order, a parent before its children. Objects
  // without an image, such as plain groups, are left out, so the result can be compared with the
  // expected names directly.
  std::vector<std::string> pictures(const engine::DisplayObject& o) {
    std::vector<std::string> out;
    // A std::function, because the lambda has to call itself by name.
    std::function<void(const engine::DisplayObject&)> walk = [&](const engine::DisplayObject& d) {
      if (!d.describeImage().empty()) out.push_back(d.describeImage());
      if (auto* g = dynamic_cast<const engine::Group*>(&d))
        for (const auto& c : g->children()) walk(*c);
    };
    walk(o);
    return out;
  }
};

TEST_F(PrizeDrawing, KindsPresentDecidePicturesCountAndLayout) {
  struct Case {
    const char* what;
    json record;
    std::vector<std::string> pictures;
    int64_t count;
    bool isLong;
  };
  // The order of the pictures is fixed by kind and doesn't follow the record, whose keys are
  // sorted by name: hCompass comes before hThree there, yet one-of-three is drawn first. With pins
  // present the count is the pins', and a surprise counts 1 whatever it holds.
  const Case cases[] = {
      {"pins", {{"prob", 31}, {"pins", 3}}, {Prize::kPins}, 3, false},
      {"compass and one-of-three: one-of-three first",
       {{"hCompass", 1}, {"hThree", 1}},
       {Prize::kThree, Prize::kCompass},
       1,
       false},
      {"three hints",
       {{"hRadar", 1}, {"hThree", 1}, {"hCompass", 2}},
       {Prize::kRadar, Prize::kThree, Prize::kCompass},
       2,
       false},
      {"all three hints and pins: the long layout",
       {{"hRadar", 1}, {"hCompass", 1}, {"hThree", 1}, {"pins", 10}},
       {Prize::kPins, Prize::kPlus, Prize::kRadar, Prize::kThree, Prize::kCompass},
       10,
       true},
      {"the surprise", {{"hRadar", 1}, {"pins", 10}, {"surprise", true}}, {Prize::kGift}, 1, true},
      {"nothing at all", json::object(), {}, 0, false},
      {"fields of the wrong kind give nothing", {{"pins", "many"}, {"hRadar", -2}}, {}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Prize prize(rig.app->prizeServices(), c.record);
    const PrizeView::Drawing d = prize.draw(*parent);
    // Even a prize with nothing in it must give a view, which the next line dereferences.
    ASSERT_TRUE(d.view);
    EXPECT_EQ(pictures(*d.view), c.pictures);
    EXPECT_EQ(prize.count(), c.count);
    EXPECT_EQ(d.isLong, c.isLong);
  }
}

TEST_F(PrizeDrawing, PlacesOfTwoThreeAndTheLongLayout) {
  // Child 0 is one-of-three, up and to the right, and child 1 is the compass, mirrored through the
  // centre.
  Prize two(rig.app->prizeServices(), {{"hCompass", 1}, {"hThree", 1}});
  auto d2 = two.draw(*parent);
  auto g2 = std::dynamic_pointer_cast<engine::Group>(d2.view);
  ASSERT_EQ(g2->children().size(), 2u);
  EXPECT_EQ(g2->children()[0]->x(), 30);
  EXPECT_EQ(g2->children()[0]->y(), -15);
  EXPECT_EQ(g2->children()[1]->x(), -30);
  EXPECT_EQ(g2->children()[1]->y(), 15);
  EXPECT_DOUBLE_EQ(d2.left, -g2->localBounds().w / 2);

  // A scale other than 1 shows that both offsets and sizes follow it. At 0.8 the pins stand at
  // -124 and are 74.4 wide, the plus is at -57.04 and the hints' group at 70.08.
  const double k = 0.8;
  Prize four(rig.app->prizeServices(),
             {{"hRadar", 1}, {"hCompass", 1}, {"hThree", 1}, {"pins", 10}});
  auto d4 = four.draw(*parent, k);
  auto g4 = std::dynamic_pointer_cast<engine::Group>(d4.view);
  ASSERT_EQ(g4->children().size(), 3u);  // pins, plus, the hints' group
  const auto& pins = *g4->children()[0];
  EXPECT_DOUBLE_EQ(pins.x(), -155 * k);
  EXPECT_DOUBLE_EQ(pins.width(), 93 * k);
  EXPECT_DOUBLE_EQ(pins.height(), 143 * k);
  EXPECT_DOUBLE_EQ(g4->children()[1]->x(), -155 * k + 0.9 * 93 * k);
  EXPECT_DOUBLE_EQ(g4->children()[1]->width(), 136 * k);
  EXPECT_DOUBLE_EQ(g4->children()[2]->x(), -155 * k + 93 * k + 1.1 * 136 * k);
  // The hints' group is scaled as a whole, whereas the pins and the plus are given scaled sizes.
  EXPECT_DOUBLE_EQ(g4->children()[2]->xScale(), k);
  // The pins are placed by their centre, so the left edge is half their width further out: -124 -
  // 37.2 = -161.2.
  EXPECT_DOUBLE_EQ(d4.left, -155 * k - 93 * k / 2);
}

// Comparing the whole of Resources also catches a balance that should not have moved. The second
// prize shows that "surprise" changes only the picture: everything in the record is still paid.
TEST_F(PrizeDrawing, GrantAddsWhatThePrizeHoldsAndNeverSpins) {
  CoinsManager& coins = rig.app->coinsManager();
  const Resources before = coins.resources();
  Prize(rig.app->prizeServices(), {{"prob", 31}, {"pins", 3}, {"spins", 4}}).grant();
  Resources expected = before;
  expected.pins += 3;
  EXPECT_EQ(coins.resources(), expected);
  Prize(rig.app->prizeServices(),
        {{"hRadar", 1}, {"hCompass", 2}, {"hThree", 3}, {"pins", 10}, {"surprise", true}})
      .grant();
  expected.pins += 10, expected.hintRadar += 1, expected.hintCompass += 2, expected.hintThree += 3;
  EXPECT_EQ(coins.resources(), expected);
}

// ---- the reader of downloaded files

TEST(ScrambledFiles, OnlyAScrambledObjectUnderTheCapReads) {
  // The seed serves only the writing side; readJson gets the text alone and must still recover the
  // document.
  GameRandom random(11);
  Base64 b(random);
  const json doc = {{"coupons", json::array({{{"id", "A1"}}})}};
  const std::string good = b.encodeEncrypt(doc.dump());
  EXPECT_EQ(ScrambledText::readJson(good), doc);
  std::string why;
  // The cap is measured on the scrambled text as it arrives, so one byte less than its length is
  // enough to refuse a good file.
  EXPECT_FALSE(ScrambledText::readJson(good, good.size() - 1, &why));
  EXPECT_EQ(why, "larger than the cap");
  EXPECT_FALSE(ScrambledText::readJson(Base64::encode(doc.dump())))
      << "plain Base64 loses characters to the unscrambling";
  EXPECT_FALSE(ScrambledText::readJson(doc.dump()));
  EXPECT_FALSE(ScrambledText::readJson(""));
  // This unscrambles to valid JSON, but a bare string is not an object, and callers look up keys
  // in the result.
  EXPECT_FALSE(ScrambledText::readJson(b.encodeEncrypt("\"text\"")));
}

}  // namespace
}  // namespace tarvok::game
