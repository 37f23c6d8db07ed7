#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "game/TestKit.h"
#include "game/persistence/app_consts.h"
#include "game/persistence/app_settings.h"
#include "game/persistence/comm_datasaver.h"
#include "game/persistence/comm_eventRecorder.h"

namespace tarvok::game {
namespace {

using nlohmann::json;
using testkit::Files;

TEST(CommDatasaver, GetReturnsStoredFalseAndZeroNotTheDefault) {
  Files f;
  CommDatasaver s(f.io, "store");
  s.set("off", false);
  s.set("zero", 0);
  EXPECT_EQ(s.get("off", true), json(false));
  EXPECT_EQ(s.get("zero", 7), json(0));
  EXPECT_EQ(s.get("never", 7), json(7));
  EXPECT_TRUE(s.get("never").is_null());
}

TEST(CommDatasaver, SettingNothingRemovesTheKeyFromTheFile) {
  Files f;
  CommDatasaver s(f.io, "store");
  s.set("a", 1);
  s.set("b", 2);
  s.set("a", nullptr);
  EXPECT_EQ(f.readJson("store"), (json{{"b", 2}}));
  EXPECT_EQ(s.get("a", "def"), json("def"));
}

TEST(CommDatasaver, DeferredSetsWaitForSave) {
  Files f;
  CommDatasaver s(f.io, "store");
  s.set("a", 1, /*defer=*/true);
  EXPECT_FALSE(f.exists("store"));
  s.save();
  EXPECT_EQ(f.readJson("store"), (json{{"a", 1}}));
}

TEST(CommDatasaver, ValuesSurviveARestart) {
  Files f;
  {
    CommDatasaver s(f.io, "store");
    s.set("list", json::array({1, "two", true}));
    s.set("obj", json{{"k", 1.5}});
  }
  CommDatasaver again(f.io, "store");
  EXPECT_EQ(again.get("list"), json::array({1, "two", true}));
  EXPECT_EQ(again.get("obj"), (json{{"k", 1.5}}));
}

// Whatever is wrong with the file, the store starts empty and the next change rewrites the
// file whole with only the current map; other stores are untouched.
TEST(CommDatasaver, BadFileGivesAnEmptyStoreAndIsRewrittenWhole) {
  const char* cases[] = {"",   "{\"a\": 1, \"b\":",  "not json at all", "[1, 2, 3]",
                         "42", "\xff\xfe\x00garbage"};
  for (const char* content : cases) {
    SCOPED_TRACE(content);
    Files f;
    f.writeRaw("other", R"({"keep": true})");
    f.writeRaw("store", content);
    engine::LogCapture quiet;
    CommDatasaver s(f.io, "store");
    EXPECT_TRUE(s.data().empty());
    s.set("fresh", 1);
    EXPECT_EQ(f.readJson("store"), (json{{"fresh", 1}}));
    EXPECT_EQ(f.readJson("other"), (json{{"keep", true}}));
  }
}

TEST(CommDatasaver, AWriteCutShortBeforeTheRenameKeepsTheOldFile) {
  Files f;
  CommDatasaver s(f.io, "store");
  s.set("a", 1);
  f.storage.setCrashBeforeRename(true);
  s.set("a", 2);
  f.storage.setCrashBeforeRename(false);
  EXPECT_EQ(f.readJson("store"), (json{{"a", 1}}));
}

TEST(AppSettings, FreshInstallationGivesTheTableDefaultsAndWritesNothing) {
  Files f;
  AppSettings s(f.io);
  EXPECT_EQ(s.getInt(AppSettings::maxSolvedLevelKey), 0);
  EXPECT_TRUE(s.getBool(AppSettings::soundOn));
  EXPECT_EQ(s.getText(AppSettings::configSrc), "firebase");
  EXPECT_EQ(s.getText(AppSettings::VidwatchedFor), "pins");
  EXPECT_TRUE(s.getBool(AppSettings::localNotiOn));
  EXPECT_EQ(s.getInt(AppSettings::achCardShared), 1);
  EXPECT_EQ(s.getInt(AppSettings::rankOnLevel), -10);
  EXPECT_EQ(s.get(AppSettings::hintUseExplain), json::array({false, false, false, 0}));
  EXPECT_EQ(s.get(AppSettings::placedPins), json::array());
  EXPECT_FALSE(s.getText(AppSettings::wheelLastSpin));
  EXPECT_TRUE(s.get(AppSettings::pinGenLastTime).is_null());
  EXPECT_TRUE(s.get(AppSettings::notiAsked).is_null());
  json coupons = s.get(AppSettings::couponUsed);
  ASSERT_EQ(coupons.size(), 1u);
  EXPECT_EQ(coupons[0].get<std::string>().size(), 7u);
  EXPECT_FALSE(f.exists(AppSettings::kFileName));
}

TEST(AppSettings, AccessorsHoldTheStoredKeyNames) {
  Files f;
  AppSettings s(f.io);
  s.set(AppSettings::soundOn, false);
  s.set(AppSettings::notiAsked, true);
  json file = f.readJson("settings1");
  EXPECT_EQ(file, (json{{"soundKey", false}, {"notiAsked2", true}}));
}

TEST(AppSettings, CorruptFileYieldsDefaultsAndTheFirstChangeRewritesOnlyThatKey) {
  Files f;
  f.writeRaw("settings1", R"({"maxSolvedLevelKey": 40, "soundKey": fal)");
  engine::LogCapture quiet;
  AppSettings s(f.io);
  EXPECT_EQ(s.getInt(AppSettings::maxSolvedLevelKey), 0);
  s.set(AppSettings::combos, 2);
  EXPECT_EQ(f.readJson("settings1"), (json{{"combos", 2}}));
}

TEST(AppSettings, AValueOfTheWrongTypeCountsAsAbsent) {
  Files f;
  f.writeRaw("settings1",
             R"({"maxSolvedLevelKey": "40", "soundKey": 1, "VidwatchedFor": 3,
                 "totalUpTime": 12.5, "combos": 3.0, "placedPins": {"x": 1}})");
  AppSettings s(f.io);
  EXPECT_EQ(s.getInt(AppSettings::maxSolvedLevelKey), 0);
  EXPECT_EQ(s.get(AppSettings::maxSolvedLevelKey), json(0));
  EXPECT_TRUE(s.getBool(AppSettings::soundOn));
  EXPECT_EQ(s.getText(AppSettings::VidwatchedFor), "pins");
  EXPECT_DOUBLE_EQ(s.getNumber(AppSettings::totalUpTime), 12.5);
  EXPECT_EQ(s.getInt(AppSettings::combos), 3);
  EXPECT_EQ(s.get(AppSettings::placedPins), json::array());
}

struct RecorderTest : ::testing::Test {
  Files f;
  engine::VirtualClock clock{testkit::kWallStart, testkit::kBootStart};
  CommEventRecorder rec{f.io, clock};
};

TEST_F(RecorderTest, NeverRecordedEventHasNoTimeAndNoCount) {
  EXPECT_EQ(rec.timesOccured("appSuspended"), 0);
  EXPECT_FALSE(rec.lastOccur("appSuspended"));
  EXPECT_FALSE(rec.hasOccured("appSuspended"));
  EXPECT_FALSE(rec.hasOccurredRecently("appSuspended", 1000000));
}

TEST_F(RecorderTest, RecordKeepsTheTimeInSecondsAndTheCountUnderName_n) {
  rec.record("appSuspended");
  rec.record("appSuspended");
  EXPECT_EQ(f.readJson("EventRecorder"),
            (json{{"appSuspended", testkit::kWallStart / 1000}, {"appSuspended_n", 2}}));
  EXPECT_TRUE(rec.hasOccured("appSuspended"));
}

TEST_F(RecorderTest, RecentIsInclusiveAtTheSpan) {
  rec.record("e");
  clock.advance(80 * 1000);
  EXPECT_EQ(rec.lastOccur("e"), 80);
  EXPECT_TRUE(rec.hasOccurredRecently("e", 80));
  clock.advance(1000);
  EXPECT_FALSE(rec.hasOccurredRecently("e", 80));
}

TEST_F(RecorderTest, DeviceClockSetBackMakesTheEventRecent) {
  rec.record("e");
  clock.setWallMs(testkit::kWallStart - 3600 * 1000);
  EXPECT_EQ(rec.lastOccur("e"), -3600);
  EXPECT_TRUE(rec.hasOccurredRecently("e", 10));
}

TEST_F(RecorderTest, StoredTextWhereANumberBelongsIsAbsent) {
  f.writeRaw("EventRecorder", R"({"e": "yesterday", "e_n": "many"})");
  CommEventRecorder r(f.io, clock);
  EXPECT_FALSE(r.lastOccur("e"));
  EXPECT_EQ(r.timesOccured("e"), 0);
  r.record("e");
  EXPECT_EQ(r.timesOccured("e"), 1);
}

TEST(AppConsts, TableAndPlatformPrefix) {
  AppConsts ios(true), android(false);
  EXPECT_EQ(ios.get(AppConsts::appShortKey), json("tarvokIos_"));
  EXPECT_EQ(android.get(AppConsts::appShortKey), json("tarvokAnd_"));
  EXPECT_EQ(android.get(AppConsts::font), json("JannaLT-Regular"));
  EXPECT_EQ(android.get(AppConsts::numFont), json("Hind-Bold"));
  EXPECT_EQ(android.get(AppConsts::levelTitleFont), json("Hayah"));
  EXPECT_EQ(android.get(AppConsts::questionText), json("DroidArabicKufi-Bold"));
  EXPECT_EQ(android.get(AppConsts::appName), json("tarvok"));
  EXPECT_TRUE(android.get("boldFont").is_null());
}

}  // namespace
}  // namespace tarvok::game
