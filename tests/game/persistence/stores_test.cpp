#include <gtest/gtest.h>

#include <optional>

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

// A store damaged after the game wrote it (cut short, overwritten by something else) is read
// from the copy written beside it, so the player's progress outlives the damage; the next
// change writes both whole again. Only a damaged copy too leaves the defaults, and an absent
// store never takes its copy's content (the write that made the copy never finished).
TEST(CommDatasaver, ADamagedStoreIsReadFromItsCopy) {
  struct Case {
    const char* what;
    std::optional<std::string> store;  // nothing: the file is absent
    std::optional<std::string> copy;
    int level;  // what the settings read
  };
  const std::string good = R"({"maxSolvedLevelKey": 40, "combos": 3})";
  const Case cases[] = {
      {"cut short", good.substr(0, good.size() / 2), good, 40},
      {"empty", "", good, 40},
      {"not JSON", "\xff\xfe garbage", good, 40},
      {"no object", "[1, 2]", good, 40},
      {"the copy damaged too", "{\"max", "{\"maxSol", 0},
      {"no copy", "{\"max", std::nullopt, 0},
      {"absent, a copy left", std::nullopt, good, 0},
      {"whole: its own content", R"({"maxSolvedLevelKey": 41})", good, 41},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Files f;
    if (c.store) f.writeRaw("settings1", *c.store);
    if (c.copy) f.writeRaw("settings1.bak", *c.copy);
    engine::LogCapture log;
    AppSettings s(f.io);
    EXPECT_EQ(s.getInt(AppSettings::maxSolvedLevelKey), c.level);
    s.set(AppSettings::soundOn, false);
    const json file = f.readJson("settings1");
    EXPECT_EQ(file.value(AppSettings::maxSolvedLevelKey, 0), c.level);
    EXPECT_EQ(file.value("soundKey", true), false);
    EXPECT_EQ(f.readJson("settings1.bak"), file);
  }
}

// Every write of a store, alone or in an update over several, leaves its copy equal to it.
TEST(IoUtils, EveryStoreWriteLeavesItsCopyEqualToIt) {
  Files f;
  CommDatasaver a(f.io, "a"), b(f.io, "b");
  a.set("k", 1);
  EXPECT_EQ(f.readJson("a.bak"), (json{{"k", 1}}));
  {
    IoUtils::Transaction t(f.io);
    a.set("k", 2);
    b.set("k", 3);
    EXPECT_EQ(f.readJson("a.bak"), (json{{"k", 1}}));  // held with the update
  }
  EXPECT_EQ(f.readJson("a"), (json{{"k", 2}}));
  EXPECT_EQ(f.readJson("a.bak"), (json{{"k", 2}}));
  EXPECT_EQ(f.readJson("b.bak"), (json{{"k", 3}}));
  f.writeRaw("a", "{\"k\": ");  // damaged afterwards
  engine::LogCapture log;
  CommDatasaver again(f.io, "a");
  EXPECT_EQ(again.get("k"), json(2));
  EXPECT_NE(log.text().find("read from its copy"), std::string::npos) << log.text();
}

// Valid JSON nested 60,000 deep once crashed the game when the store was next written (the
// library's writer recurses once per level), and a store of many megabytes was rewritten
// whole on every change. Deeper than 64 levels or larger than 4 MB counts as damaged, decided
// while parsing: defaults, and the next change rewrites the file whole.
TEST(CommDatasaver, ADeeplyNestedOrOversizedStoreCountsAsDamaged) {
  const std::string deep = std::string(60000, '[') + std::string(60000, ']');
  const std::string deepObject = "{\"a\":" + deep + "}";
  std::string big = "{\"pad\":\"" + std::string(4u << 20, 'x') + "\"}";
  const std::string atLimit = std::string(63, '[') + std::string(63, ']');
  struct Case {
    const char* what;
    std::string content;
    bool kept;
  };
  const Case cases[] = {
      {"60,000 levels", deep, false},
      {"an object holding them", deepObject, false},
      {"65 levels", "{\"a\":" + std::string(64, '[') + std::string(64, ']') + "}", false},
      {"over 4 MB", big, false},
      {"64 levels", "{\"a\":" + atLimit + "}", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Files f;
    f.writeRaw("settings1", c.content);
    engine::LogCapture log;
    AppSettings s(f.io);
    EXPECT_EQ(s.store().data().contains("a"), c.kept);
    s.set(AppSettings::maxSolvedLevelKey, 3);  // the write that used to crash
    EXPECT_EQ(f.readJson("settings1").value(AppSettings::maxSolvedLevelKey, 0), 3);
    if (!c.kept) {
      EXPECT_NE(log.text().find("is damaged"), std::string::npos) << log.text();
    }
  }
}

// Numbers a store cannot hold when the game wrote it count as absent: the level, the counts
// and the times take their defaults, and nothing computed from them overflows.
TEST(AppSettings, StoredNumbersOutOfTheirRangeCountAsAbsent) {
  struct Case {
    const char* key;
    json stored;
    int64_t read;
  };
  const Case cases[] = {
      {AppSettings::maxSolvedLevelKey, 2147483647, 0},
      {AppSettings::maxSolvedLevelKey, -3, 0},
      {AppSettings::maxSolvedLevelKey, 1e15, 0},
      {AppSettings::maxSolvedLevelKey, 100000, 100000},
      {AppSettings::usedPins, INT64_MAX, 0},
      {AppSettings::usedPins, 18446744073709551615ull, 0},
      {AppSettings::usedPins, 41, 41},
      {AppSettings::combos, -1, 0},
      {AppSettings::rankOnLevel, -11, -10},
      {AppSettings::lastOpenedDay, 367, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.stored.dump());
    Files f;
    f.writeRaw("settings1", json{{c.key, c.stored}}.dump());
    AppSettings s(f.io);
    EXPECT_EQ(s.getInt(c.key), c.read);
  }
  Files f;
  f.writeRaw("settings1",
             json{{AppSettings::totalUpTime, -5.0}, {AppSettings::sessionUpTime, 1e300}}.dump());
  AppSettings s(f.io);
  EXPECT_EQ(s.getNumber(AppSettings::totalUpTime), 0);
  EXPECT_EQ(s.getNumber(AppSettings::sessionUpTime), 0);
}

// The stores of one update are written together: killed between them (the journal written,
// the first store written), the next start finishes the update from the journal, so it counts
// once. Without the journal a built pin was credited twice.
TEST(IoUtils, AnUpdateOverTwoStoresIsFinishedAtTheNextStart) {
  for (const char* step : {"journal", "coins"}) {
    SCOPED_TRACE(step);
    Files f;
    {
      CommDatasaver coins(f.io, "coins"), settings(f.io, "settings1");
      coins.set("pins", 3);
      settings.set("mark", "old");
      bool stopped = false;
      f.io.setCommitHook([&](std::string_view at) {
        if (at == step) {
          stopped = true;
          f.storage.setCrashBeforeRename(true);  // nothing more reaches the disk
        }
      });
      {
        IoUtils::Transaction tx(f.io);
        coins.set("pins", 4);
        settings.set("mark", "new");
      }
      ASSERT_TRUE(stopped);
      f.storage.setCrashBeforeRename(false);
      EXPECT_EQ(f.readJson("settings1")["mark"], "old");  // half done on the disk
    }
    IoUtils next(f.storage);
    engine::LogCapture quiet;
    EXPECT_TRUE(next.recover());
    EXPECT_EQ(f.readJson("coins")["pins"], 4);
    EXPECT_EQ(f.readJson("settings1")["mark"], "new");
    EXPECT_FALSE(f.exists(IoUtils::kJournal));
    EXPECT_FALSE(next.recover());  // once
  }
}

TEST(IoUtils, TemporaryFilesOfInterruptedWritesAreRemovedAtStart) {
  Files f;
  f.writeRaw("settings1", "{}");
  f.writeRaw("settings1.tmp-Ab12Cd", "{\"half");
  f.writeRaw("coins.tmp-000000", "");
  f.writeRaw("notes.tmp-short", "kept: not one of ours");
  f.writeRaw("outbox/share.txt.tmp-q1w2e3", "half a share");
  engine::LogCapture quiet;
  EXPECT_EQ(f.io.removeLeftovers(), 3);
  EXPECT_FALSE(f.exists("outbox/share.txt.tmp-q1w2e3"));
  EXPECT_TRUE(f.exists("settings1"));
  EXPECT_FALSE(f.exists("settings1.tmp-Ab12Cd"));
  EXPECT_FALSE(f.exists("coins.tmp-000000"));
  EXPECT_TRUE(f.exists("notes.tmp-short"));
}

TEST(IoUtils, AFailedWriteIsReported) {
  Files f;
  std::filesystem::create_directories(f.docPath("settings1"));  // a folder where the file goes
  std::vector<std::string> failed;
  f.io.onWriteFailed([&](std::string_view name) { failed.emplace_back(name); });
  engine::LogCapture quiet;
  AppSettings s(f.io);
  s.set(AppSettings::soundOn, false);
  EXPECT_EQ(failed, std::vector<std::string>{"settings1"});
  EXPECT_FALSE(s.getBool(AppSettings::soundOn));  // the game goes on with it in memory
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

// Times and counts beyond what the game writes would overflow the arithmetic on them.
TEST_F(RecorderTest, StoredTimesAndCountsOutOfRangeAreAbsent) {
  f.writeRaw("EventRecorder", R"({"e": -9223372036854775808, "e_n": 9223372036854775807,
                                  "f": 1e300, "f_n": -4})");
  CommEventRecorder r(f.io, clock);
  EXPECT_FALSE(r.lastOccur("e"));
  EXPECT_FALSE(r.lastOccur("f"));
  EXPECT_EQ(r.timesOccured("e"), 0);
  EXPECT_EQ(r.timesOccured("f"), 0);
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
