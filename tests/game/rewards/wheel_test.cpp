// The fortune wheel: its draw against the table of weights, where a spin comes to rest, its
// ticks, bad prize lists, and the scene as a player meets it.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "engine/display/Text.h"
#include "game/achievements/Aches.h"
#include "game/config/app_configuration.h"
#include "game/config/comm_device.h"
#include "game/persistence/app_settings.h"
#include "game/persistence/comm_eventRecorder.h"
#include "game/rewards/FortuneWheel.h"
#include "game/rewards/RewardsRig.h"
#include "game/store/AddCoins.h"
#include "game/time/NetworkClock.h"
#include "game/wallet/coinsManager.h"

namespace tarvok::game {
namespace {

using nlohmann::json;
using rewardstest::Rig;
using rewardstest::RigOptions;

size_t countOf(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// A wheel of the given prizes on the game's own modules, outside any scene.
struct WheelOnStage {
  explicit WheelOnStage(const json& prizes)
      : rig(docs),
        wheel(FortuneWheelServices{*rig.engine, rig.app->random(), rig.app->sounds(),
                                   rig.app->utils(), rig.app->prizeServices()},
              rig.engine->stage().top(), prizes, {}) {}
  test::TempFolder docs;
  Rig rig;
  FortuneWheel wheel;
};

json defaultPrizes() {
  test::TempFolder docs;
  Rig rig(docs);
  return rig.app->appConfiguration().defaultOf(AppConfiguration::wheelPrizes);
}

// Pearson's statistic of the counts against the outcomes out of 101 that each slot covers.
double chiSquare(const std::map<int, int64_t>& counts, const std::vector<int>& outcomes,
                 int64_t draws) {
  double chi = 0;
  for (size_t i = 0; i < outcomes.size(); ++i) {
    const double expected = static_cast<double>(draws) * outcomes[i] / 101.0;
    const double seen = counts.count(int(i) + 1) ? static_cast<double>(counts.at(int(i) + 1)) : 0;
    chi += (seen - expected) * (seen - expected) / expected;
  }
  return chi;
}

TEST(FortuneWheelDraw, SlotsWinWithTheFrequencyOfTheirShareOf101Outcomes) {
  // A million seeded draws. 0.1 % of right tables exceed 20.5 with five degrees of freedom; a
  // table out by one outcome on any slot (a draw of 0..99, or 1..100, or weights read as
  // shares of 100) gives a statistic in the hundreds at this count.
  struct Case {
    const char* what;
    json prizes;
    std::vector<int> outcomes;  // of 101, by slot
  };
  json sixTens = json::array();
  for (int i = 0; i < 6; ++i) sixTens.push_back({{"prob", 10}, {"pins", i + 1}});
  const Case cases[] = {
      {"the default list", defaultPrizes(), {32, 18, 25, 14, 8, 4}},
      // Weights summing to 60: every draw above 60 falls to the last slot.
      {"weights below 100", sixTens, {11, 10, 10, 10, 10, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WheelOnStage w(c.prizes);
    w.rig.app->random().seed(20261222);
    constexpr int64_t kDraws = 1'000'000;
    std::map<int, int64_t> counts;
    for (int64_t i = 0; i < kDraws; ++i) ++counts[w.wheel.draw()];
    EXPECT_LT(chiSquare(counts, c.outcomes, kDraws), 20.5);
    std::vector<int> offByOne = c.outcomes;
    offByOne[0] -= 1;
    offByOne.back() += 1;
    EXPECT_GT(chiSquare(counts, offByOne, kDraws), 100) << "the test tells tables apart";
  }
}

TEST(FortuneWheelDraw, RunningSumDecidesTheSlot) {
  const std::vector<int64_t> table = {31, 18, 25, 14, 8, 4};
  const std::pair<int64_t, int> cases[] = {{0, 1},  {31, 1}, {32, 2}, {49, 2}, {50, 3}, {74, 3},
                                           {75, 4}, {88, 4}, {89, 5}, {96, 5}, {97, 6}, {100, 6}};
  for (auto [r, slot] : cases) EXPECT_EQ(FortuneWheel::slotFor(table, r), slot) << "r " << r;
  EXPECT_EQ(FortuneWheel::slotFor({10, 10, 10, 10, 10, 10}, 61), 6);
  EXPECT_EQ(FortuneWheel::slotFor({10, 10, 10, 10, 10, 10}, 100), 6);
}

TEST(FortuneWheelDraw, WheelComesToRestInsideTheDrawnSlotClearOfItsBorders) {
  GameRandom random(5);
  for (int n : {6, 7, 8}) {
    const double w = 360.0 / n;
    for (int k = 1; k <= n; ++k) {
      for (int i = 0; i < 400; ++i) {
        const int64_t offset = FortuneWheel::landingOffset(k, n, random);
        ASSERT_LE(offset, -1);
        ASSERT_GE(offset, -359);
        // Turned clockwise by the offset, the point under the pointer is -offset degrees
        // clockwise from slot 1's centre: inside slot k, clear of its borders (a whole
        // degree where the slot's half width is whole; the bounds are cut to whole degrees).
        const double under = std::fmod(-static_cast<double>(offset) + w / 2, 360.0);
        const double margin = n == 6 ? 1 : 0.01;
        const double lo = (k - 1) * w, hi = k * w;
        ASSERT_GE(under, lo + margin - 1e-9) << n << " slots, slot " << k;
        ASSERT_LE(under, hi - margin + 1e-9) << n << " slots, slot " << k;
      }
    }
  }
  // The landing bounds for six slots, as the draw gives them.
  std::map<int, std::pair<int64_t, int64_t>> seen;
  for (int i = 0; i < 3000; ++i) {
    for (int k : {1, 3}) {
      const int64_t o = FortuneWheel::landingOffset(k, 6, random);
      auto& [lo, hi] = seen.try_emplace(k * 1000 + (o < -180 ? 1 : 0), o, o).first->second;
      lo = std::min(lo, o), hi = std::max(hi, o);
    }
  }
  EXPECT_EQ(seen[1000], (std::pair<int64_t, int64_t>{-29, -1}));
  EXPECT_EQ(seen[1001], (std::pair<int64_t, int64_t>{-359, -331}));
  EXPECT_EQ(seen[3000], (std::pair<int64_t, int64_t>{-149, -91}));
}

TEST(FortuneWheelDraw, TicksAreAtMostFortyAndNeverCloserThan50Ms) {
  for (double target : {360.0 * 7 - 359, 360.0 * 11 - 1, 30.0 + 5}) {
    const auto ticks = FortuneWheel::tickMoments(30, target);
    ASSERT_FALSE(ticks.empty());
    EXPECT_LE(ticks.size(), 40u);
    int64_t last = 0;
    for (int64_t m : ticks) {
      EXPECT_GT(m, last + 49);
      last = m;
    }
    EXPECT_LE(ticks.back(), FortuneWheel::kTurnMs);
  }
  // A short turn crowds its steps: the ones within 50 ms of the last kept merge into it.
  EXPECT_LT(FortuneWheel::tickMoments(30, 35).size(), 40u);
}

TEST(FortuneWheelPrizes, BadListsFallBackToTheBuiltInOneWithOneLogLine) {
  const json builtIn = defaultPrizes();
  json seven = json::array();
  for (int i = 0; i < 7; ++i) seven.push_back({{"prob", 14}, {"pins", 1}});
  auto slots = [](int n, json record) {
    json l = json::array();
    for (int i = 0; i < n; ++i) l.push_back(record);
    return l;
  };
  struct Case {
    const char* what;
    json value;
    bool kept;
  };
  const Case cases[] = {
      {"seven slots", seven, true},
      {"eight slots", slots(8, {{"prob", 13}, {"hRadar", 1}}), true},
      {"not a list", json{{"prob", 10}}, false},
      {"a text", "wheel", false},
      {"five slots", slots(5, {{"prob", 20}, {"pins", 1}}), false},
      {"nine slots", slots(9, {{"prob", 12}, {"pins", 1}}), false},
      {"weights of 0", slots(6, {{"prob", 0}, {"pins", 1}}), false},
      {"no weights", slots(6, {{"pins", 1}}), false},
      {"a slot that is no prize",
       [&] {
         json l = slots(6, {{"prob", 20}, {"pins", 1}});
         l[2] = "pins";
         return l;
       }(),
       false},
      {"a negative amount", slots(6, {{"prob", 20}, {"pins", -3}}), false},
      {"a text for a number", slots(6, {{"prob", "20"}, {"pins", 1}}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::LogCapture log;
    const json got = FortuneWheel::prizeList(c.value, builtIn);
    EXPECT_EQ(got, c.kept ? c.value : builtIn);
    EXPECT_EQ(countOf(log.text(), "\n"), c.kept ? 0u : 1u) << log.text();
  }
}

TEST(MorphingLabelTest, TheOldTextFadesOutStretchedToTheNewWidth) {
  test::TempFolder docs;
  Rig rig(docs);
  engine::Engine& e = *rig.engine;
  auto parent = e.stage().top().add<engine::Group>();
  engine::TextStyle style;
  style.text = "1";
  style.size = 0;
  auto label = MorphingLabel::newLabel(e.assets(), e.transitions(), *parent, style);
  EXPECT_EQ(label->label().style().size, MorphingLabel::kDefaultSize);
  label->label().setPosition(40, 50);
  label->morphText("1");
  EXPECT_EQ(label->fading(), nullptr) << "the same text does nothing";

  const double oldWidth = label->label().width();
  label->morphText("1000", 300);
  const double q = label->label().width() / oldWidth;
  ASSERT_GT(q, 1);
  engine::Text* copy = label->fading();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->text(), "1");
  EXPECT_EQ(copy->x(), 40);
  EXPECT_EQ(copy->y(), 50);
  EXPECT_EQ(label->label().alpha(), 0);
  EXPECT_NEAR(label->label().xScale(), 1 / q, 1e-9);
  rig.advance(150);
  EXPECT_GT(copy->xScale(), 1);
  EXPECT_LT(copy->alpha(), 1);
  // A morph while one runs takes the earlier copy away first.
  label->morphText("7", 300);
  EXPECT_NE(label->fading(), copy);
  EXPECT_EQ(label->fading()->text(), "1000");
  rig.advance(400);
  EXPECT_EQ(label->fading(), nullptr);
  EXPECT_EQ(label->label().alpha(), 1);
  EXPECT_EQ(label->label().xScale(), 1);
  EXPECT_EQ(label->text(), "7");
}

// ---- the scene

struct WheelScene : ::testing::Test {
  test::TempFolder docs;
  std::unique_ptr<Rig> rig;

  void start(RigOptions o = {}) { rig = std::make_unique<Rig>(docs, std::move(o)); }
  CoinsManager& coins() { return rig->app->coinsManager(); }
  std::string countText() {
    auto t = std::dynamic_pointer_cast<engine::Text>(rig->named("spinCount"));
    return t ? t->text() : "";
  }
  // Taking the daily spin takes one of the spins with it.
  void emptyWallet() {
    const int64_t daily = coins().dailySpins(), others = coins().spins() - daily;
    coins().update(Change{.spins = -others, .dailySpins = -daily});
  }
};

TEST_F(WheelScene, ASpinCostsOneSpinAndPaysTheDrawnSlotsPrize) {
  start();
  SceneWheel& scene = rig->openWheel();
  EXPECT_EQ(rig->overlay(), "popup_scene") << "the wheel's help on the first visit";
  rig->dismissPopup();
  const Resources before = coins().resources();
  ASSERT_EQ(before.spins, 1);
  ASSERT_TRUE(rig->visible("spinButton"));
  EXPECT_FALSE(rig->visible("buySpinsButton"));

  rig->engine->eventLog().take();
  rig->tap("spinButton");
  EXPECT_EQ(coins().spins(), 0) << "taken as the turn starts";
  EXPECT_EQ(coins().dailySpins(), 0) << "the daily spin goes first";
  ASSERT_TRUE(scene.wheel()->spinning());
  rig->tap("spinButton");  // a second tap while it turns does nothing
  EXPECT_EQ(coins().spins(), 0);
  auto fading = std::dynamic_pointer_cast<engine::Text>(rig->named("spinCount.fading"));
  ASSERT_TRUE(fading) << "the count morphs";
  EXPECT_EQ(fading->text(), "1");
  rig->advance(4000);
  EXPECT_EQ(countText(), "0");
  EXPECT_EQ(coins().resources().pins, before.pins) << "nothing paid before the wheel stops";

  rig->advance(4500);
  // The turn ticked as the slots passed the pointer, the two tick sounds in turn.
  std::vector<std::string> ticks;
  for (const auto& e : rig->engine->eventLog().take()) {
    const std::string file = e.value("file", "");
    if (e.value("kind", "") == "sound" && file.find("tick_wheel") != std::string::npos)
      ticks.push_back(file);
  }
  EXPECT_GE(ticks.size(), 10u);
  EXPECT_LE(ticks.size(), 40u);
  for (size_t i = 1; i < ticks.size(); ++i) EXPECT_NE(ticks[i], ticks[i - 1]);
  const int slot = scene.lastSlot();
  ASSERT_GE(slot, 1);
  const Prize& prize = *scene.wheel()->prizeAt(slot);
  const Resources after = coins().resources();
  EXPECT_EQ(after.pins, before.pins + prize.pins);
  EXPECT_EQ(after.hintRadar, before.hintRadar + prize.hintRadar);
  EXPECT_EQ(after.hintCompass, before.hintCompass + prize.hintCompass);
  EXPECT_EQ(after.hintThree, before.hintThree + prize.hintThree);
  EXPECT_EQ(after.spins, 0);
  // The wheel rests with the drawn slot under the pointer.
  const double w = 360.0 / scene.wheel()->slots();
  const double rest = scene.wheel()->wheel().rotation();
  EXPECT_GE(rest, 0);
  EXPECT_LT(rest, 360);
  const double under = std::fmod(360 - rest + w / 2, 360.0);
  EXPECT_GE(under, (slot - 1) * w);
  EXPECT_LE(under, slot * w);
  EXPECT_TRUE(rig->visible("prizeDialog"));
  EXPECT_TRUE(rig->visible("buySpinsButton")) << "no video is ever ready yet";
  EXPECT_FALSE(rig->visible("spinButton"));
  EXPECT_FALSE(rig->visible("videoSpinButton"));
  // The counters follow the wallet.
  auto pinsCount = std::dynamic_pointer_cast<engine::Text>(rig->named("counterPins.count"));
  ASSERT_TRUE(pinsCount);
  EXPECT_EQ(pinsCount->text(), std::to_string(after.pins));
  EXPECT_TRUE(rig->app->commEventRecorder().hasOccured("report_once Wheelanalytics"));
}

TEST_F(WheelScene, AGreyWheelTurnsAsSoonAsSpinsArrive) {
  start();
  emptyWallet();
  ASSERT_EQ(coins().spins(), 0);
  rig->app->commEventRecorder().record(SceneWheel::kSeenHelp);
  rig->openWheel();
  ASSERT_EQ(coins().spins(), 0);
  // No spin and no network clock: the player is told to connect for the daily spin.
  EXPECT_EQ(rig->overlay(), "popup_scene");
  rig->dismissPopup();
  EXPECT_TRUE(rig->visible("buySpinsButton"));
  EXPECT_FALSE(rig->visible("spinButton"));
  EXPECT_FALSE(rig->visible("videoSpinButton")) << "no visit that began without spins offers it";
  rig->tap("spinButton");  // hidden: nothing happens
  EXPECT_EQ(coins().spins(), 0);

  coins().update(Change{.spins = 2}, "shop");
  EXPECT_TRUE(rig->visible("spinButton"));
  EXPECT_FALSE(rig->visible("buySpinsButton"));
  EXPECT_EQ(countText(), "2");
  rig->tap("spinButton");
  EXPECT_EQ(coins().spins(), 1);
  EXPECT_TRUE(dynamic_cast<SceneWheel*>(rig->engine->scenes().find(SceneWheel::kName))
                  ->wheel()
                  ->spinning());
}

// The wheel's ads as it calls them: a video always ready, counted shows, the placements asked.
struct FakeWheelAds : FullscreenAdsFace, RewardedVideoFace {
  int shown = 0;
  std::vector<std::string> placements;
  void questionShown() override {}
  void levelMoment() override {}
  bool showIDFA(const std::string&) override { return false; }
  void showImmediateWithSpan(const std::string& name, int64_t, bool) override {
    placements.push_back(name);
  }
  void load() override {}
  bool isAvailable() const override { return true; }
  void show() override { ++shown; }
};

TEST_F(WheelScene, AfterTheLastSpinAReadyVideoIsOfferedOncePerVisit) {
  start();
  FakeWheelAds fake;
  const int& shown = fake.shown;
  rig->app->wheelAds().video = &fake;
  rig->app->commEventRecorder().record(SceneWheel::kSeenHelp);
  rig->openWheel();
  rig->tap("spinButton");
  rig->advance(8500);
  ASSERT_TRUE(rig->visible("videoSpinButton"));
  EXPECT_FALSE(rig->visible("buySpinsButton"));
  rig->back();  // the prize dialog
  rig->tap("videoSpinButton");
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(rig->app->appSettings().getText(AppSettings::VidwatchedFor), "spins");
  // The video pays a spin through the shell; the next spin's end offers the shop, not a video.
  coins().update(Change{.spins = 1}, "video");
  rig->tap("spinButton");
  rig->advance(8500);
  EXPECT_TRUE(rig->visible("buySpinsButton"));
  EXPECT_FALSE(rig->visible("videoSpinButton"));
}

TEST_F(WheelScene, WithoutAVideoOrAShopThePlayerIsToldSo) {
  struct Case {
    const char* device;
    const char* button;
    const char* text;
  };
  const Case cases[] = {
      // Android sells no spins on the wheel; iOS opens the buy dialog (below).
      {"android", "buySpinsButton", SceneWheel::kBuySoonText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    test::TempFolder d;
    Rig r(d, {.device = c.device});
    r.app->coinsManager().update(Change{.dailySpins = -1});
    r.app->commEventRecorder().record(SceneWheel::kSeenHelp);
    r.openWheel();
    r.dismissPopup();
    r.tap(c.button);
    r.advance(500);
    EXPECT_EQ(r.overlay(), "popup_scene");
    bool found = false;
    std::function<void(const engine::DisplayPtr&)> walk = [&](const engine::DisplayPtr& o) {
      if (o->describeText() == c.text) found = true;
      if (auto* g = dynamic_cast<engine::Group*>(o.get()))
        for (const auto& ch : g->children()) walk(ch);
    };
    for (const auto& ch : r.engine->stage().root().children()) walk(ch);
    EXPECT_TRUE(found);
  }
  // iOS opens the buy dialog in the scene, with no popup.
  test::TempFolder d;
  Rig r(d, {.device = "iphonex"});
  r.app->coinsManager().update(Change{.dailySpins = -1});
  r.openWheel();
  r.dismissPopup();
  r.tap("buySpinsButton");
  r.advance(500);
  EXPECT_TRUE(r.app->addCoins().buyDialogOpen());
  EXPECT_NE(r.overlay(), "popup_scene");
}

TEST_F(WheelScene, TheSurpriseUnlocksLuckyAndStaysASurpriseOnTheWheel) {
  json prizes = json::array();
  prizes.push_back({{"prob", 100},
                    {"pins", 10},
                    {"hRadar", 1},
                    {"hCompass", 1},
                    {"hThree", 1},
                    {"surprise", true}});
  for (int i = 0; i < 5; ++i) prizes.push_back({{"prob", 0}, {"pins", 1}});
  start({.config = {{"wheelPrizes", prizes}}});
  rig->app->commEventRecorder().record(SceneWheel::kSeenHelp);
  SceneWheel& scene = rig->openWheel();
  const Resources before = coins().resources();
  rig->tap("spinButton");
  rig->advance(8500);
  EXPECT_EQ(scene.lastSlot(), 1);
  EXPECT_EQ(coins().resources().pins, before.pins + 10);
  EXPECT_EQ(coins().resources().hintRadar, before.hintRadar + 1);
  // Reported to the game service, or queued for it while signed out.
  const auto id = Aches::platformId("lucky", rig->app->commDevice().isiOS);
  ASSERT_TRUE(id);
  EXPECT_TRUE(rig->app->aches().queue().contains(*id) ||
              rig->platform->gameServices.achievements().contains(*id));
  rig->advance(4000);  // the dialog opens the gift
  EXPECT_TRUE(scene.wheel()->prizeAt(1)->surprise());
}

TEST_F(WheelScene, LeavingWhileTheWheelTurnsStillPaysTheSpin) {
  start();
  rig->app->commEventRecorder().record(SceneWheel::kSeenHelp);
  rig->engine->scenes().gotoScene(SceneWheel::kName, {.effect = engine::SceneEffect::None,
                                                      .time = 0,
                                                      .params = {{"returnTo", "scene_main_menu"}}});
  rig->advance(1000);
  const Resources before = coins().resources();
  rig->tap("spinButton");
  rig->advance(2000);
  EXPECT_TRUE(rig->back());
  rig->advance(1000);
  EXPECT_EQ(rig->engine->scenes().currentSceneName(), "scene_main_menu");
  const Resources after = coins().resources();
  EXPECT_EQ(after.spins, before.spins - 1);
  EXPECT_GT(after.pins + after.hintRadar + after.hintCompass + after.hintThree,
            before.pins + before.hintRadar + before.hintCompass + before.hintThree);
}

TEST_F(WheelScene, HomeGoesBackWhereTheWheelWasOpenedFrom) {
  start();
  rig->app->commEventRecorder().record(SceneWheel::kSeenHelp);
  FakeWheelAds fake;
  const std::vector<std::string>& ads = fake.placements;
  rig->app->wheelAds().fullscreen = &fake;
  rig->engine->scenes().gotoScene(SceneWheel::kName,
                                  {.params = {{"returnTo", "scene_level"}, {"boardLevel", 12}}});
  rig->advance(1000);
  EXPECT_EQ(rig->app->sceneNavigation().returnTo, "scene_level");
  rig->tap("homeButton.touch");
  rig->advance(1000);
  EXPECT_EQ(rig->engine->scenes().currentSceneName(), "scene_level");
  EXPECT_EQ(ads, std::vector<std::string>{"enterance"});
  EXPECT_EQ(rig->engine->scenes().find(SceneWheel::kName), nullptr) << "built anew on every visit";
}

// The four counts stand in the header each between its own picture and the one to its left
// (the pins' count before the home button), at their full size while they fit: a hundred
// pins and more ran over the home button on a narrow phone.
TEST_F(WheelScene, TheCountsStayClearOfThePicturesAndTheHomeButtonWhateverTheirSize) {
  struct Case {
    const char* device;
    int64_t pins, hints;
    bool shrunk;  // the widest counts had to shrink
  };
  const Case cases[] = {{"desktop", 12, 3, false},
                        {"iphonex", 12, 3, false},
                        {"iphonex", 250, 99, true},
                        {"iphonex", 12345, 1234, true},
                        {"desktop", 12345, 1234, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.device) + " " + std::to_string(c.pins));
    test::TempFolder folder;
    RigOptions o;
    o.device = c.device;
    Rig r(folder, std::move(o));
    CoinsManager& wallet = r.app->coinsManager();
    const Resources now = wallet.resources();
    wallet.update(Change{.pins = c.pins - now.pins,
                         .hintRadar = c.hints - now.hintRadar,
                         .hintCompass = c.hints - now.hintCompass,
                         .hintThree = c.hints - now.hintThree});
    r.app->commEventRecorder().record(SceneWheel::kSeenHelp);
    r.openWheel();
    const char* order[] = {"counterRadar", "counterCompass", "counterThree", "counterPins"};
    for (size_t i = 0; i < 4; ++i) {
      SCOPED_TRACE(order[i]);
      auto icon = r.named(order[i]);
      auto count =
          std::dynamic_pointer_cast<engine::Text>(r.named(std::string(order[i]) + ".count"));
      ASSERT_TRUE(icon && count);
      const engine::Rect own = icon->contentBounds(), text = count->contentBounds();
      const engine::Rect left = r.named(i + 1 < 4 ? order[i + 1] : "homeButton")->contentBounds();
      EXPECT_LE(text.x + text.w, own.x) << "the count runs over its own picture";
      EXPECT_GE(text.x, left.x + left.w) << "the count runs over what stands to its left";
      EXPECT_EQ(count->text(), std::to_string(i == 3 ? c.pins : c.hints));
    }
    auto pins = std::dynamic_pointer_cast<engine::Text>(r.named("counterPins.count"));
    auto radar = std::dynamic_pointer_cast<engine::Text>(r.named("counterRadar.count"));
    ASSERT_TRUE(pins && radar);
    if (!c.shrunk) {
      EXPECT_DOUBLE_EQ(pins->height(), radar->height()) << "a count that fits was shrunk";
    }
  }
}

// The daily spin comes from the shell's daily check, by the network clock's calendar day.
TEST(WheelDailySpin, OncePerNetworkDayWhateverTheDeviceClockSays) {
  rewardstest::GameServer server;
  test::TempFolder docs;
  auto runAt = [&](int64_t wallMs, const std::string& networkDate) {
    server.setDate(networkDate);
    auto r =
        std::make_unique<Rig>(docs, RigOptions{.wallMs = wallMs, .timeSource = server.timeUrl()});
    r->advance(4000);
    EXPECT_TRUE(r->app->networkClock().isSynced());
    return r;
  };
  auto spinAll = [](Rig& r) {
    r.openWheel();
    r.dismissPopup();
    while (r.app->coinsManager().spins() > 0) {
      ASSERT_TRUE(r.visible("spinButton"));
      r.tap("spinButton");
      r.advance(8500);
      r.back();  // the prize dialog
    }
  };
  {
    // A new installation's wallet holds a daily spin: no second one that day.
    auto r = runAt(rewardstest::kDay1, "Tue, 22 Dec 2026 10:00:00 GMT");
    spinAll(*r);
  }
  {
    // Spent before the network's day was noted: the day's spin comes once, and is noted.
    auto r = runAt(rewardstest::kDay1 + 3600'000, "Tue, 22 Dec 2026 11:00:00 GMT");
    EXPECT_EQ(r->app->coinsManager().dailySpins(), 1);
    spinAll(*r);
  }
  {
    // The device's clock says tomorrow; the network says it is still the same day.
    auto r = runAt(rewardstest::kDay1 + rewardstest::kDayMs, "Tue, 22 Dec 2026 18:00:00 GMT");
    EXPECT_EQ(r->app->coinsManager().spins(), 0);
    r->openWheel();
    EXPECT_TRUE(r->visible("buySpinsButton"));
  }
  {
    // The device's clock is set back, yet the network's day has turned: the spin comes.
    auto r = runAt(rewardstest::kDay1 - 3 * rewardstest::kDayMs, "Wed, 23 Dec 2026 08:00:00 GMT");
    EXPECT_EQ(r->app->coinsManager().spins(), 1);
    EXPECT_EQ(r->app->coinsManager().dailySpins(), 1);
    r->openWheel();
    EXPECT_TRUE(r->visible("spinButton"));
  }
}

}  // namespace
}  // namespace tarvok::game
