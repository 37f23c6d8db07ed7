/*
 * Checks how level numbers are matched to puzzle records: low levels take the catalogue position
 * of the same number, later ones are drawn at random from an early band and then from the rest.
 * Each test builds a catalogue, settings and configuration over its own files, asks a mapper for
 * levels, and compares the ids served with the "level_mapper" file. That file is the state shared
 * between mappers, so a test that preloads it must write it before making the mapper.
 */
#include "game/level/catalogue/levelMapper.h"

#include <gtest/gtest.h>

#include <set>

#include "game/TestKit.h"
#include "game/common/GameRandom.h"
#include "game/config/app_configuration.h"
#include "game/config/comm_device.h"
#include "game/persistence/app_settings.h"

namespace tarvok::game {
namespace {

using nlohmann::json;

// A broken position becomes an empty optional instead of being left out, so the records after it
// keep their numbers. No id is set here, yet the tests expect each puzzle's id to be its 1-based
// position.
Catalogue catalogueOf(int n, std::set<int> broken = {}) {
  std::vector<std::optional<PuzzleRecord>> recs;
  for (int i = 1; i <= n; ++i) {
    if (broken.count(i)) {
      recs.emplace_back();
      continue;
    }
    PuzzleRecord r;
    r.q = std::to_string(i);
    r.image = std::to_string(i) + "_c.png";
    r.r = 10;
    recs.emplace_back(r);
  }
  return Catalogue(std::move(recs));
}

// Members are initialised in declaration order and depend on it: settings needs files, and config
// needs device, settings and random. Calling make() again gives a new mapper over the same files
// and generator, which is how a restart is played out.
struct Mapper {
  testkit::Files files;
  CommDevice device{DeviceFacts{.modelName = "Desktop", .pixelWidth = 450, .pixelHeight = 800}};
  AppSettings settings{files.io};
  GameRandom random{7};
  JsonConfigSource remote;
  AppConfiguration config{device, settings, random};
  Catalogue catalogue;

  explicit Mapper(int n, json values = json::object(), std::set<int> broken = {})
      : remote(std::move(values)), catalogue(catalogueOf(n, broken)) {
    config.addSource("firebase", remote);
  }
  LevelMapper make() { return LevelMapper(catalogue, files.io, config, random); }
};

TEST(LevelMapper, FirstLevelsFollowTheCatalogue) {
  Mapper m(100);
  auto lm = m.make();
  for (int level = 1; level <= 36; ++level) {
    auto p = lm.getLevel(level);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->id, level);
    EXPECT_EQ(p->q, std::to_string(level));
  }
}

TEST(LevelMapper, LaterLevelsDrawTheEarlyPartFirstThenTheRest) {
  Mapper m(100);
  auto lm = m.make();
  for (int level = 1; level <= 36; ++level) lm.getLevel(level);
  std::set<int> seen;
  // Levels 37 to 67 are 31 draws and the band holds 31 positions, so staying in range without a
  // repeat means the whole band is used up. Level 68 then has to come from the rest.
  for (int level = 37; level <= 67; ++level) {
    auto p = lm.getLevel(level);
    ASSERT_TRUE(p);
    EXPECT_GE(p->id, 37);
    EXPECT_LE(p->id, 67);
    EXPECT_TRUE(seen.insert(p->id).second) << "drawn twice: " << p->id;
  }
  auto next = lm.getLevel(68);
  ASSERT_TRUE(next);
  EXPECT_GE(next->id, 68);
}

TEST(LevelMapper, AskingTwiceGivesTheSamePuzzleWithoutASecondDraw) {
  Mapper m(100);
  auto lm = m.make();
  auto first = lm.getLevel(50);
  const json stored = m.files.readJson("level_mapper");
  auto again = lm.getLevel(50);
  ASSERT_TRUE(first && again);
  EXPECT_EQ(first->id, again->id);
  EXPECT_EQ(m.files.readJson("level_mapper"), stored);
}

TEST(LevelMapper, MapIsStoredAsAnArrayWithNullsAndSurvivesARestart) {
  Mapper m(100);
  int drawn = 0;
  {
    auto lm = m.make();
    lm.getLevel(1);
    lm.getLevel(2);
    // Level 40 is asked for while 3 to 39 are not, which leaves a gap in the map. Level n sits at
    // index n - 1, so the array has 40 entries, with null at index 2 for level 3.
    drawn = lm.getLevel(40)->id;
  }
  json file = m.files.readJson("level_mapper");
  ASSERT_TRUE(file["map"].is_array());
  EXPECT_EQ(file["map"].size(), 40u);
  EXPECT_EQ(file["map"][0], 1);
  EXPECT_EQ(file["map"][1], 2);
  EXPECT_TRUE(file["map"][2].is_null());
  EXPECT_EQ(file["map"][39], drawn);
  m.random.seed(999);  // a different generator must not matter for mapped levels
  auto lm = m.make();
  EXPECT_EQ(lm.getLevel(40)->id, drawn);
}

TEST(LevelMapper, MapKeyedByDecimalLevelReadsAsTheSameMapping) {
  Mapper m(100);
  m.files.writeRaw("level_mapper", R"({"map": {"37": 90, "38": 91, "x": 5, "39": "bad"}})");
  auto lm = m.make();
  EXPECT_EQ(lm.getLevel(37)->id, 90);
  EXPECT_EQ(lm.getLevel(38)->id, 91);
  // 39's entry is not a position: drawn afresh, never the positions already used.
  auto p = lm.getLevel(39);
  ASSERT_TRUE(p);
  EXPECT_NE(p->id, 90);
  EXPECT_NE(p->id, 91);
}

TEST(LevelMapper, SkippedPositionsAreNeverDrawnButStillServeTheirEarlyLevel) {
  // Positions 37..67 skipped except 50; position 2 skipped too.
  json skip = json::array();
  for (int p = 1; p <= 67; ++p)
    skip.push_back((p >= 37 && p != 50) || p == 2 ? json(true) : json(false));
  Mapper m(80, {{"skippedLevels", skip}});
  auto lm = m.make();
  // Position 2 is skipped, but skipping only keeps a position out of the draws; level 2 is fixed
  // and still gets it.
  EXPECT_EQ(lm.getLevel(2)->id, 2);
  for (int level = 1; level <= 36; ++level) lm.getLevel(level);
  EXPECT_EQ(lm.getLevel(37)->id, 50);  // the only early one left
  int late = lm.getLevel(38)->id;
  EXPECT_GE(late, 68);
}

TEST(LevelMapper, WhenAllIsUsedOrSkippedThereIsNoNext) {
  // Positions 39 and 40 are skipped, the last by the number 1 instead of true. With 1 to 36 fixed,
  // only 37 and 38 are left to draw.
  Mapper m(40,
           {{"skippedLevels", {false, false, false, false, false, false, false, false, false, false,
                               false, false, false, false, false, false, false, false, false, false,
                               false, false, false, false, false, false, false, false, false, false,
                               false, false, false, false, false, false, false, false, true,  1}}});
  auto lm = m.make();
  for (int level = 1; level <= 36; ++level) ASSERT_TRUE(lm.getLevel(level));
  EXPECT_TRUE(lm.hasNext());
  // A set is compared because the generator decides which of the two comes first.
  std::set<int> drawn{lm.getLevel(37)->id, lm.getLevel(38)->id};
  EXPECT_EQ(drawn, (std::set<int>{37, 38}));
  EXPECT_FALSE(lm.hasNext());
  EXPECT_FALSE(lm.getLevel(39));
  // The failed request for level 39 must not lengthen the stored map.
  EXPECT_FALSE(m.files.readJson("level_mapper")["map"].size() > 38);
}

TEST(LevelMapper, LevelsBeyondTheCatalogueGiveNothing) {
  Mapper m(10, json::object(), {4});
  auto lm = m.make();
  EXPECT_FALSE(lm.getLevel(11));
  EXPECT_FALSE(lm.getLevel(0));
  EXPECT_FALSE(lm.getLevel(static_cast<int>(AppSettings::kLevelCap) + 1));
  // The broken record at position 4 still counts towards the highest level.
  EXPECT_EQ(lm.maxLevel(), 10);
}

// An unusable record at a fixed early position (level 1 here) must not stop the player: the
// level takes the next usable record of the catalogue's order, the levels after it follow on,
// and no level already stored moves.
TEST(LevelMapper, AFixedLevelOnAnUnusableRecordTakesTheNextUsableOne) {
  Mapper m(10, json::object(), {1, 4});
  // Level 1 has no mapping yet, while 2 and 3 are taken. With 4 broken, level 1 gets 5; level 4
  // then gets 6, and level 5, whose own position is gone, gets 7.
  m.files.writeRaw("level_mapper", json({{"map", json::array({nullptr, 2, 3})}}).dump());
  auto lm = m.make();
  std::vector<int> served;
  for (int level = 1; level <= 8; ++level) {
    auto p = lm.getLevel(level);
    ASSERT_TRUE(p) << level;
    served.push_back(p->id);
  }
  EXPECT_EQ(served, (std::vector<int>{5, 2, 3, 6, 7, 8, 9, 10}));
  EXPECT_FALSE(lm.getLevel(9));  // every usable record is dealt
  // A record that an update of the catalogue broke after it was dealt is replaced the same way.
  Mapper later(12, json::object(), {2});
  later.files.writeRaw("level_mapper", json({{"map", json::array({1, 2, 3})}}).dump());
  auto again = later.make();
  // Position 3 already belongs to level 3, so the replacement for 2 is 4.
  EXPECT_EQ(again.getLevel(2)->id, 4);
  EXPECT_EQ(again.getLevel(1)->id, 1);
  EXPECT_EQ(again.getLevel(3)->id, 3);
}

// A hostile map ({"999999999": 5}) once made the store build a billion-entry list; entries
// past the level cap or outside the catalogue are not mappings.
TEST(LevelMapper, MapEntriesOutsideTheLevelCapOrTheCatalogueAreDropped) {
  Mapper m(10);
  // The first key is past the level cap and 77 is outside the ten records, so only level 3's entry
  // remains.
  m.files.writeRaw("level_mapper", json({{"map", {{"999999999", 5}, {"2", 77}, {"3", 4}}}}).dump());
  auto lm = m.make();
  EXPECT_EQ(lm.levelsMap(), (std::map<int, int>{{3, 4}}));
  EXPECT_EQ(lm.getLevel(1)->id, 1);
  EXPECT_EQ(lm.getLevel(2)->id, 2);
  // The object form is written back as an array, without the dropped entries.
  EXPECT_EQ(m.files.readJson("level_mapper")["map"], json::array({1, 2, 4}));
}

TEST(LevelMapper, ABadRecordIsNotDealtAtRandom) {
  // Levels 1 and 2 are fixed and the early band is position 3 alone, which is broken. Levels 3 to
  // 39 therefore share the 37 positions from 4 to 40, leaving nothing over.
  Mapper m(40, {{"lvlMapLimit1", 2}, {"lvlMapLimit2", 3}}, {3});
  auto lm = m.make();
  lm.getLevel(1);
  lm.getLevel(2);
  for (int level = 3; level <= 39; ++level) {
    auto p = lm.getLevel(level);
    ASSERT_TRUE(p);
    EXPECT_NE(p->id, 3);
  }
  EXPECT_FALSE(lm.hasNext());
}

TEST(LevelMapper, ConfiguredLimitsApply) {
  Mapper m(30, {{"lvlMapLimit1", 5}, {"lvlMapLimit2", 8}});
  auto lm = m.make();
  // Level 6 is the first one past the fixed five, so it is drawn from positions 6 to 8.
  auto p = lm.getLevel(6);
  ASSERT_TRUE(p);
  EXPECT_GE(p->id, 6);
  EXPECT_LE(p->id, 8);
}

TEST(LevelMapper, DebugSwitchServesTheCatalogueInOrderWithoutTheMap) {
  Mapper m(50);
  // Level 45 would normally be a random draw; with the switch on it gets position 45 and no map
  // file is written.
  LevelMapper lm(m.catalogue, m.files.io, m.config, m.random, /*debug=*/true);
  EXPECT_EQ(lm.getLevel(45)->id, 45);
  EXPECT_FALSE(lm.getLevel(51));
  EXPECT_FALSE(m.files.exists("level_mapper"));
}

}  // namespace
}  // namespace tarvok::game
