/*
 * Checks which value a configuration key yields. A setting chooses one remote source, the value
 * found there passes a type and range guard, and the default from the table, which for some keys
 * follows the device, answers when there is no usable value. Lists of thresholds go through pick,
 * which draws once from the shared random generator and keeps the result. Most tests use the
 * Config fixture with a single source; those about choosing a source build the parts by hand,
 * because the setting and the set of sources matter there.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "engine/core/Log.h"
#include "game/TestKit.h"
#include "game/common/GameRandom.h"
#include "game/config/app_configuration.h"
#include "game/config/comm_device.h"
#include "game/persistence/app_settings.h"

namespace tarvok::game {
namespace {

using nlohmann::json;

// Device facts are the only difference between the two platforms here: with these gcAutoLoginLevel
// defaults to 0, with androidFacts to 10. Fields not named keep the defaults of DeviceFacts.
DeviceFacts iosFacts() {
  return {
      .modelName = "iPhone", .architecture = "iPhone10,3", .pixelWidth = 1125, .pixelHeight = 2436};
}
// The physical size agrees with the pixels on both axes: 1080 / 2.7 and 1920 / 4.8 are both 400
// pixels per inch.
DeviceFacts androidFacts() {
  return {.modelName = "Pixel",
          .pixelWidth = 1080,
          .pixelHeight = 1920,
          .widthInches = 2.7,
          .heightInches = 4.8};
}

// An AppConfiguration with what it works on. The order of the members matters: they are built from
// top to bottom, so files must come before settings, and device, settings and random before
// config. Without values the remote source is an empty object and the defaults answer.
struct Config {
  testkit::Files files;
  CommDevice device;
  AppSettings settings{files.io};
  GameRandom random{1};
  JsonConfigSource remote;
  AppConfiguration config{device, settings, random};
  explicit Config(DeviceFacts facts, json values = json::object())
      : device(std::move(facts)), remote(std::move(values)) {
    // The name "firebase" is the source in use when configSrc was never set, so the fixture needs
    // no setting for its values to be read.
    config.addSource("firebase", remote);
  }
};

TEST(AppConfiguration, DefaultsOfTheTable) {
  Config c(androidFacts());
  auto& cfg = c.config;
  EXPECT_EQ(cfg.getInt(AppConfiguration::pinGenLimit), 10);
  EXPECT_EQ(cfg.getInt(AppConfiguration::pinGenTime), 120);
  EXPECT_EQ(cfg.getInt(AppConfiguration::fixMargin), 8);
  EXPECT_EQ(cfg.getInt(AppConfiguration::lvlMapLimit1), 36);
  EXPECT_EQ(cfg.getInt(AppConfiguration::lvlMapLimit2), 67);
  EXPECT_EQ(cfg.get(AppConfiguration::skippedLevels), json::array());
  EXPECT_EQ(cfg.getInt(AppConfiguration::crossBackFreq), 100);
  EXPECT_EQ(cfg.getInt(AppConfiguration::adsFsSpanSec), 120);
  EXPECT_EQ(cfg.getInt(AppConfiguration::consentAdmobLevel), -1);
  EXPECT_DOUBLE_EQ(cfg.getNumber(AppConfiguration::bannerLimitH), 3.6);
  EXPECT_EQ(cfg.getText(AppConfiguration::adsFsReviewDate3), "10 Dec 2021 12:05:00");
  EXPECT_EQ(
      cfg.get(AppConfiguration::videoAward),
      (json{{"pins", 2}, {"spins", 1}, {"hintRadar", 1}, {"hintThree", 1}, {"hintCompass", 1}}));
  json prizes = cfg.get(AppConfiguration::wheelPrizes);
  ASSERT_EQ(prizes.size(), 6u);
  // The chances of the wheel's prizes are percentages that must add up to 100, so changing one
  // default means adjusting another.
  int total = 0;
  for (const auto& p : prizes) total += p["prob"].get<int>();
  EXPECT_EQ(total, 100);
  EXPECT_EQ(prizes[5]["surprise"], true);
  EXPECT_EQ(prizes[5]["pins"], 10);
  // A key with neither a remote value nor a default gives null instead of failing.
  EXPECT_TRUE(cfg.get("").is_null());
  EXPECT_TRUE(cfg.get("noSuchKey").is_null());
}

// The constant's name and the key it holds may differ: adsFsReviewDate3 reads "ReviewDate11".
// Renaming a constant is harmless, but changing its text would stop it from finding the remote
// value. The constants are C strings, hence the comparison by content.
TEST(AppConfiguration, AccessorsHoldTheRemoteNames) {
  EXPECT_STREQ(AppConfiguration::LevelLBId, "dailyLBId");
  EXPECT_STREQ(AppConfiguration::adsFsReviewDate3, "ReviewDate11");
  EXPECT_STREQ(AppConfiguration::idfaLevel, "idfaLevel3");
  EXPECT_STREQ(AppConfiguration::avatarSaysVer, "extraInfoVer");
  Config c(androidFacts(), {{"dailyLBId", "remoteBoard"}, {"idfaLevel3", 7}});
  EXPECT_EQ(c.config.getText(AppConfiguration::LevelLBId), "remoteBoard");
  EXPECT_EQ(c.config.getInt(AppConfiguration::idfaLevel), 7);
}

TEST(AppConfiguration, DefaultsThatFollowTheDevice) {
  Config ios(iosFacts()), android(androidFacts());
  EXPECT_EQ(ios.config.getInt(AppConfiguration::gcAutoLoginLevel), 0);
  EXPECT_EQ(android.config.getInt(AppConfiguration::gcAutoLoginLevel), 10);
  EXPECT_EQ(ios.config.getInt(AppConfiguration::googleServiceChecks), 0);
  EXPECT_EQ(android.config.getInt(AppConfiguration::googleServiceChecks), 3);
  EXPECT_EQ(ios.config.getText(AppConfiguration::ComboLBId), "tarvok_combo_leader");
  EXPECT_EQ(ios.config.getText(AppConfiguration::LevelLBId), "tarvok_levels_leader");
  // On Android the board ids are only required to differ from the iOS one and from each other;
  // their exact texts are not fixed here.
  EXPECT_NE(android.config.getText(AppConfiguration::ComboLBId), "tarvok_combo_leader");
  EXPECT_NE(android.config.getText(AppConfiguration::ComboLBId),
            android.config.getText(AppConfiguration::LevelLBId));
  // The page link follows the device: it has the same default as the Android link here and as the
  // iPhone link on iOS.
  EXPECT_EQ(android.config.getText(AppConfiguration::appPageLinkKey),
            android.config.getText(AppConfiguration::appAndroidLinkKey));
  EXPECT_EQ(ios.config.getText(AppConfiguration::appPageLinkKey),
            ios.config.getText(AppConfiguration::appIphoneLinkKey));
  EXPECT_EQ(ios.config.get(AppConfiguration::followUsLinks).size(), 3u);
}

// A remote value counts because it is present, not because it is true. A lookup that tested for
// truth would answer with the defaults, true and 10.
TEST(AppConfiguration, RemoteFalseAndZeroOverrideTheDefault) {
  Config c(androidFacts(), {{"preloadBanner", false}, {"pinGenLimit", 0}});
  EXPECT_FALSE(c.config.getBool(AppConfiguration::preloadBanner));
  EXPECT_EQ(c.config.getInt(AppConfiguration::pinGenLimit), 0);
}

TEST(AppConfiguration, AValueOfTheWrongTypeFallsBackToTheDefault) {
  engine::LogCapture quiet;
  Config c(androidFacts(), {{"pinGenTime", "fast"},
                            {"preloadBanner", "yes"},
                            {"videoAward", json::array({2})},
                            {"skippedLevels", "none"},
                            {"fixMargin", 12.5},
                            {"admobInitTimeout", "xxx"},
                            {"adBannerList", json::array({"a"})},
                            {"unknownKey", "anything"}});
  EXPECT_EQ(c.config.getInt(AppConfiguration::pinGenTime), 120);
  EXPECT_TRUE(c.config.getBool(AppConfiguration::preloadBanner));
  EXPECT_TRUE(c.config.get(AppConfiguration::videoAward).is_object());
  EXPECT_EQ(c.config.get(AppConfiguration::skippedLevels), json::array());
  // The guard compares kinds of JSON value, not number formats: the default is the whole number 8,
  // yet a fraction is taken as it is.
  EXPECT_DOUBLE_EQ(c.config.getNumber(AppConfiguration::fixMargin), 12.5);
  // Keys whose switches are texts or lists take those too.
  EXPECT_EQ(c.config.get(AppConfiguration::admobInitTimeout), json("xxx"));
  EXPECT_EQ(c.config.get(AppConfiguration::adBannerList), json::array({"a"}));
  // A key outside the table has no default to compare with, so its value passes whatever its type.
  EXPECT_EQ(c.config.get("unknownKey"), json("anything"));
}

// "newVersion" news carries the version number in promoContent, whose default is a text; the
// skipped levels come as a list by position or as an object keyed by it. Both forms pass the
// type guard, which still refuses the types neither key takes.
TEST(AppConfiguration, KeysThatTakeMoreThanOneTypeAcceptEachOfThem) {
  engine::LogCapture quiet;
  // The inner braces hold a pair starting with a text, so the JSON library builds the object {"3":
  // true} and not a list.
  Config number(androidFacts(), {{"promoContent", 4.5}, {"skippedLevels", {{"3", true}}}});
  EXPECT_EQ(number.config.get(AppConfiguration::promoContent), json(4.5));
  EXPECT_EQ(number.config.get(AppConfiguration::skippedLevels), (json{{"3", true}}));
  Config text(androidFacts(), {{"promoContent", "عرض جديد"}});
  EXPECT_EQ(text.config.getText(AppConfiguration::promoContent), "عرض جديد");
  Config wrong(androidFacts(), {{"promoContent", json::array({1})}, {"skippedLevels", 3}});
  EXPECT_EQ(wrong.config.get(AppConfiguration::promoContent), json(""));
  EXPECT_EQ(wrong.config.get(AppConfiguration::skippedLevels), json::array());
}

// A number that becomes a duration, a count or a level outside its sane range leaves the
// default in force: a build time of 9.3e15 s would overflow its milliseconds and build a pin
// every second, a limit of 1e12 would grow the wallet without end.
TEST(AppConfiguration, NumbersOutsideTheirRangeLeaveTheDefault) {
  engine::LogCapture log;
  // 9.3e15 s fits in 64 bits, but times 1000 it is 9.3e18, past the largest value of about
  // 9.22e18. 1e300 does not fit even before that, so a range check has to come before the
  // conversion to an integer. Lower bounds belong to the key: 0 is refused for rateFreq but
  // accepted for pinGenLimit below.
  Config c(androidFacts(), {{"pinGenTime", 9.3e15},
                            {"pinGenLimit", 1e12},
                            {"rateFreq", 0},
                            {"lvlMapLimit1", -5},
                            {"adsFsSpanSec", -2},
                            {"gcRefuseMemorySec", 1e300}});
  EXPECT_EQ(c.config.getInt(AppConfiguration::pinGenTime), 120);
  EXPECT_EQ(c.config.getInt(AppConfiguration::pinGenLimit), 10);
  EXPECT_EQ(c.config.getInt(AppConfiguration::rateFreq), 20);
  EXPECT_EQ(c.config.getInt(AppConfiguration::lvlMapLimit1), 36);
  EXPECT_EQ(c.config.getInt(AppConfiguration::adsFsSpanSec), 120);
  EXPECT_EQ(c.config.getInt(AppConfiguration::gcRefuseMemorySec), 300);
  EXPECT_NE(log.text().find("\"pinGenTime\" is out of its range"), std::string::npos);
  // -1 is the entrance ad's off switch and the freshness limit's "for ever": both hold.
  Config edge(
      androidFacts(),
      {{"pinGenTime", 30 * 86400}, {"pinGenLimit", 0}, {"adsFsSpanSec", -1}, {"adsFreshSec", -1}});
  EXPECT_EQ(edge.config.getInt(AppConfiguration::pinGenTime), 30 * 86400);
  EXPECT_EQ(edge.config.getInt(AppConfiguration::pinGenLimit), 0);
  EXPECT_EQ(edge.config.getInt(AppConfiguration::adsFsSpanSec), -1);
  EXPECT_EQ(edge.config.getInt(AppConfiguration::adsFreshSec), -1);
}

TEST(AppConfiguration, WithoutASourceTheDefaultsAnswer) {
  testkit::Files files;
  CommDevice device(androidFacts());
  AppSettings settings(files.io);
  GameRandom random(1);
  AppConfiguration cfg(device, settings, random);
  EXPECT_EQ(cfg.getInt(AppConfiguration::pinGenLimit), 10);
  // With no source added, refresh has nothing to ask and must simply return.
  cfg.refresh();
}

TEST(AppConfiguration, TheSettingChoosesTheSource) {
  testkit::Files files;
  CommDevice device(androidFacts());
  AppSettings settings(files.io);
  // The setting is written before the configuration is built, and the source is then chosen
  // without a call to updateConfSrc.
  settings.set(AppSettings::configSrc, "parse");
  GameRandom random(1);
  JsonConfigSource firebase(json{{"pinGenLimit", 5}}), parse(json{{"pinGenLimit", 7}});
  AppConfiguration cfg(device, settings, random);
  cfg.addSource("firebase", firebase);
  cfg.addSource("parse", parse);
  EXPECT_EQ(cfg.getInt(AppConfiguration::pinGenLimit), 7);
}

TEST(AppConfiguration, AnyOtherValueOfTheSettingChoosesTheOtherSource) {
  struct Case {
    std::optional<std::string> setting;  // nothing: never set
    int64_t expected;
  };
  // An unset setting acts as "firebase". The names are matched exactly, so a misspelling or a
  // capital letter leads to the other source, whose limit is 9.
  const Case cases[] = {{std::nullopt, 5}, {"firebase", 5}, {"parse", 7},
                        {"farse", 9},      {"", 9},         {"Parse", 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting.value_or("(unset)"));
    // Fresh files for each case keep a stored setting from reaching the next one, which the unset
    // case depends on.
    testkit::Files files;
    CommDevice device(androidFacts());
    AppSettings settings(files.io);
    if (c.setting) settings.set(AppSettings::configSrc, *c.setting);
    GameRandom random(1);
    JsonConfigSource firebase(json{{"pinGenLimit", 5}}), parse(json{{"pinGenLimit", 7}}),
        file(json{{"pinGenLimit", 9}});
    AppConfiguration cfg(device, settings, random);
    cfg.addSource("firebase", firebase);
    cfg.addSource("parse", parse);
    cfg.setOtherSource(file);
    // The choice is made again here, after all three sources are in place.
    cfg.updateConfSrc();
    EXPECT_EQ(cfg.getInt(AppConfiguration::pinGenLimit), c.expected);
  }
}

TEST(AppConfiguration, PickDrawsOncePerRunAndLeavesPlainListsAlone) {
  // Pairs that start with a number stay lists in JSON, which gives [threshold, value] entries. The
  // banner list holds bare texts, so pick returns it whole.
  Config c(androidFacts(), {{"interstitialNetworks", {{30, "a"}, {100, "b"}}},
                            {"bannerNetworks", {"admob", "other"}}});
  EXPECT_EQ(c.config.pick(AppConfiguration::bannerNetworks), json::array({"admob", "other"}));
  json first = c.config.pick(AppConfiguration::interstitialNetworks);
  ASSERT_TRUE(first == json("a") || first == json("b"));
  // If pick drew afresh each time, twenty equal answers in a row would come up with a chance of at
  // most 0.7^20, about 0.08%.
  for (int i = 0; i < 20; ++i)
    EXPECT_EQ(c.config.pick(AppConfiguration::interstitialNetworks), first);
}

// Thresholds are cumulative, not separate weights: 30 and 100 give "a" 30% of the draws and "b"
// the remaining 70%.
TEST(AppConfiguration, PickFollowsTheThresholds) {
  std::map<std::string, int> seen;
  for (uint64_t seed = 0; seed < 2000; ++seed) {
    // Each seed needs a new Config, since pick keeps its first draw. Seeding after construction
    // works because the draw happens inside pick, from this same generator.
    Config c(androidFacts(), {{"interstitialNetworks", {{30, "a"}, {100, "b"}}}});
    c.random.seed(seed);
    seen[c.config.pick(AppConfiguration::interstitialNetworks).get<std::string>()]++;
  }
  // Over 2000 draws the standard deviation of the share is about 0.01, so the margin of 0.04 is
  // some four times that. The seeds are fixed, so the result repeats from run to run.
  EXPECT_NEAR(seen["a"] / 2000.0, 0.30, 0.04);
  EXPECT_NEAR(seen["b"] / 2000.0, 0.70, 0.04);
}

TEST(AppConfiguration, PickWithNoThresholdReachedGivesNothing) {
  engine::LogCapture quiet;
  // No draw falls below a threshold of 0, so the list runs out without a choice. Callers of pick
  // have to expect null.
  Config c(androidFacts(), {{"interstitialNetworks", {{0, "never"}}}});
  EXPECT_TRUE(c.config.pick(AppConfiguration::interstitialNetworks).is_null());
}

TEST(JsonConfigSource, FileThatIsNotAnObjectGivesNoValues) {
  engine::LogCapture quiet;
  testkit::Files files;
  files.writeRaw("conf.json", "[1, 2]");
  EXPECT_FALSE(JsonConfigSource::fromFile(files.docPath("conf.json")).value("a"));
  // The closing brace is left out, so this text does not parse. A broken file, an absent one and a
  // list at the top level all end the same way: a source without values, so the defaults stay in
  // force.
  files.writeRaw("conf.json", R"({"a": 1)");
  EXPECT_FALSE(JsonConfigSource::fromFile(files.docPath("conf.json")).value("a"));
  EXPECT_FALSE(JsonConfigSource::fromFile(files.docPath("absent.json")).value("a"));
  files.writeRaw("conf.json", R"({"a": 1})");
  EXPECT_EQ(JsonConfigSource::fromFile(files.docPath("conf.json")).value("a"), json(1));
}

}  // namespace
}  // namespace tarvok::game
