/*
 * Checks how catalogue text becomes puzzle records: which ones are accepted, which are refused and
 * why, and what is left when the text as a whole is unusable. Whole catalogues go through load or
 * parse and are then asked by position, counted from 1, where a refused record leaves a null in
 * its place; single records go through parseRecord, which can name the offending field. Refusals
 * are also read from the log, so the capture has to be set up before the load. The last tests
 * check the table from puzzle type to topic and hold the game's own catalogue to the same rules.
 */
#include "game/level/catalogue/Catalogue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "engine/core/Log.h"
#include "game/level/catalogue/puzzlesData.h"

namespace tarvok::game {
namespace {

using nlohmann::json;

TEST(Catalogue, TestCatalogueLoadsKeepingPositionsOfTheRecordsAroundBadOnes) {
  std::string log;
  engine::LogCapture capture([&](std::string_view tag, std::string_view msg) {
    log += std::string(tag) + ": " + std::string(msg) + "\n";
  });
  Catalogue c = Catalogue::load(TARVOK_SOURCE_DIR "/content/test-catalogue/puzzles.json");
  // The size counts positions, not usable records: 3 and 5 are refused, yet record 6 is still
  // found at 6. Closing the gaps would move every later puzzle to another number.
  ASSERT_EQ(c.size(), 6);
  ASSERT_NE(c.at(1), nullptr);
  EXPECT_EQ(c.at(1)->image, "first_c.png");
  EXPECT_EQ(c.at(1)->imagePath(), "x/first_c.png");
  EXPECT_EQ(c.at(3), nullptr);  // no answer area
  EXPECT_EQ(c.at(5), nullptr);  // type code as text
  ASSERT_NE(c.at(6), nullptr);
  EXPECT_EQ(c.at(6)->image, "6_c.png");
  EXPECT_NE(log.find("puzzles: record 3 skipped"), std::string::npos) << log;
  EXPECT_NE(log.find("puzzles: record 5 skipped: field \"t\""), std::string::npos) << log;
  // Positions outside 1 to 6 give null as well, so a caller can ask without checking the range
  // first.
  EXPECT_EQ(c.at(0), nullptr);
  EXPECT_EQ(c.at(7), nullptr);
}

// A 500,000-character question once took minutes to lay out: texts are cut at run time to
// what a screen can show, at a character's boundary; a record nested past the depth cap
// makes the catalogue unusable as any undecodable one (it never passes the catalogue check).
TEST(Catalogue, OverLongTextsAreCutSafelyAndDeepRecordsRefused) {
  engine::LogCapture quiet;
  const std::string longQ(500000, 'x');
  // The repeated word is four letters of two bytes and a space, 9 bytes in all, so 223 repeats
  // give 2007 bytes. A cut at a fixed byte count can then fall inside a letter.
  std::string arabic;
  while (arabic.size() < 2000) arabic += "سؤال ";
  json recs = json::array({
      {{"q", longQ}, {"image", "a_c.png"}, {"t", 1}, {"r", 5}, {"center", {{"x", 0}, {"y", 0}}}},
      {{"q", arabic},
       {"image", "b_c.png"},
       {"t", 1},
       {"r", 5},
       {"center", {{"x", 0}, {"y", 0}}},
       {"ansText", arabic}},
      {{"q", "س"},
       {"image", std::string(300, 'i')},
       {"t", 1},
       {"r", 5},
       {"center", {{"x", 0}, {"y", 0}}}},
  });
  Catalogue c = Catalogue::parse(recs.dump());
  ASSERT_EQ(c.size(), 3);
  ASSERT_NE(c.at(1), nullptr);
  // Every character here is one byte, so the cut lands exactly on the limit. The Arabic text below
  // may end a little short of it, where the limit would split a letter.
  EXPECT_EQ(c.at(1)->q.size(), Catalogue::kMaxQuestionBytes);
  ASSERT_NE(c.at(2), nullptr);
  EXPECT_LE(c.at(2)->q.size(), Catalogue::kMaxQuestionBytes);
  // What remains must be the unchanged beginning of the text; only the end may go.
  EXPECT_EQ(c.at(2)->q, arabic.substr(0, c.at(2)->q.size()));
  // dump() throws on invalid UTF-8 by default, so a letter cut in half would show up here.
  EXPECT_NO_THROW((void)json(c.at(2)->q).dump());  // still valid UTF-8
  EXPECT_NO_THROW((void)json(*c.at(2)->ansText).dump());
  EXPECT_EQ(c.at(3), nullptr);  // a picture name no file has

  // The record's text ends in a closing brace, and inserting one character before the end puts the
  // extra field inside the object. The brackets balance, so the depth is the one thing wrong with
  // it.
  std::string deep = recs[0].dump();
  deep.insert(deep.size() - 1, ",\"extra\":" + std::string(60000, '[') + std::string(60000, ']'));
  // Unlike a bad field, which costs one position, this empties the whole list.
  EXPECT_EQ(Catalogue::parse("[" + deep + "]").size(), 0);
}

TEST(Catalogue, OptionalFieldsAreRead) {
  Catalogue c = Catalogue::load(TARVOK_SOURCE_DIR "/content/test-catalogue/puzzles.json");
  const PuzzleRecord* p = c.at(2);
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(p->r);
  // Eight numbers are four corners, as x and y in turn.
  EXPECT_EQ(p->poly.size(), 8u);
  EXPECT_EQ(p->center, (PicturePoint{5.5, -89}));
  ASSERT_TRUE(p->hintCenter);
  ASSERT_TRUE(p->rad);
  EXPECT_DOUBLE_EQ(p->rad->opening, 0.3);
  EXPECT_EQ(p->wrongPlaces.size(), 2u);
  EXPECT_DOUBLE_EQ(p->maxScale, 3);
  EXPECT_EQ(p->ansText, "الشارع هنا");
  EXPECT_DOUBLE_EQ(c.at(1)->maxScale, 2);
  const PuzzleRecord* several = c.at(4);
  ASSERT_NE(several, nullptr);
  EXPECT_EQ(several->polys.size(), 2u);
  EXPECT_EQ(several->covers.size(), 2u);
}

TEST(Catalogue, MalformedRecordsAreRefusedWithTheFieldNamed) {
  // Each case damages a copy of this record in one respect, so the refusal can have just that
  // cause. The last check of the test shows that the undamaged record passes.
  const json good = {
      {"q", "?"}, {"image", "a.png"}, {"t", 1}, {"r", 5}, {"center", {{"x", 0}, {"y", 0}}}};
  struct Case {
    const char* what;
    std::function<void(json&)> damage;
    // The name is searched for with its quotes; a bare r or t would be found in almost any
    // message.
    const char* field;
  };
  const Case cases[] = {
      {"no question", [](json& r) { r.erase("q"); }, "\"q\""},
      {"question not text", [](json& r) { r["q"] = 3; }, "\"q\""},
      {"no picture", [](json& r) { r.erase("image"); }, "\"image\""},
      {"picture outside the folder", [](json& r) { r["image"] = "../etc/passwd"; }, "\"image\""},
      {"type out of range", [](json& r) { r["t"] = 18; }, "\"t\""},
      {"type fractional", [](json& r) { r["t"] = 2.5; }, "\"t\""},
      {"radius as text", [](json& r) { r["r"] = "5"; }, "\"r\""},
      {"circle without centre", [](json& r) { r.erase("center"); }, "\"center\""},
      {"centre not a point",
       [](json& r) {
         r["center"] = json::array({0, 0});
       },
       "\"center\""},
      {"odd polygon",
       [](json& r) {
         // The radius has to go first, because a circle wins over a polygon and the odd list would
         // not decide the outcome. Seven numbers leave the last x without a y.
         r.erase("r");
         r["poly"] = {1, 2, 3, 4, 5, 6, 7};
       },
       "\"poly\""},
      {"radar without opening",
       [](json& r) {
         r["rad"] = {{"x", 0}, {"y", 0}};
       },
       "\"opening\""},
      {"cover without radius",
       [](json& r) {
         r["covers"] = {{{"x", 0}, {"y", 0}}};
       },
       "\"radius\""},
      {"polys without centers",
       [](json& r) {
         // The radius and "center" are still there, so this also shows that "polys" is checked
         // even beside a complete circle.
         r["polys"] = {{0, 0, 1, 0, 1, 1}};
       },
       "\"centers\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    json rec = good;
    c.damage(rec);
    std::string why;
    EXPECT_FALSE(Catalogue::parseRecord(rec, &why));
    EXPECT_NE(why.find(c.field), std::string::npos) << why;
  }
  // The reason is optional: without the pointer the call works the same.
  EXPECT_TRUE(Catalogue::parseRecord(good));
}

TEST(Catalogue, CircleWinsWhenBothCircleAndPolygonArePresent) {
  json rec = {{"q", "?"},
              {"image", "a.png"},
              {"t", 1},
              {"r", 5},
              {"poly", {0, 0, 10, 0, 10, 10}},
              {"center", {{"x", 0}, {"y", 0}}}};
  auto p = Catalogue::parseRecord(rec);
  ASSERT_TRUE(p);
  EXPECT_TRUE(p->r);
}

TEST(Catalogue, NotAListGivesAnEmptyCatalogue) {
  engine::LogCapture quiet;
  // Three ways to have no list: valid text that is an object, text that breaks off, and a file
  // that does not exist. All give size 0 rather than an exception.
  EXPECT_EQ(Catalogue::parse("{\"q\": 1}").size(), 0);
  EXPECT_EQ(Catalogue::parse("[{\"q\": ").size(), 0);
  EXPECT_EQ(Catalogue::load("/nonexistent/puzzles.json").size(), 0);
}

TEST(PuzzlesData, TopicsOfTheTypeTable) {
  const std::pair<int, const char*> table[] = {
      {1, "gen"},    {2, "gen"},   {3, "gen"},   {4, "part"},  {5, "sport"}, {6, "map"},
      {7, "find"},   {8, "gen"},   {9, "logo"},  {10, "quiz"}, {11, "tech"}, {12, "flag"},
      {13, "islam"}, {14, "maze"}, {15, "diff"}, {16, "ball"}, {17, "gen"}};
  for (auto [t, topic] : table) {
    PuzzleRecord r;
    r.t = t;
    EXPECT_EQ(PuzzlesData::getAchType(r), topic) << t;
  }
  // Name and topic are separate: type 17 is named "year" but belongs to the topic "gen".
  EXPECT_EQ(PuzzlesData::typeName(17), "year");
  EXPECT_FALSE(PuzzlesData::topicOf(0));
}

}  // namespace
}  // namespace tarvok::game

namespace tarvok::game {
namespace {

// The game's own catalogue is read by the same rules: every record must be usable.
TEST(Catalogue, TheGamesCatalogueLoadsWithoutSkippingARecord) {
  const std::filesystem::path path = TARVOK_SOURCE_DIR "/content/puzzles.json";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "no catalogue in this tree";
  std::string log;
  engine::LogCapture capture(
      [&](std::string_view, std::string_view msg) { log += std::string(msg) + "\n"; });
  Catalogue c = Catalogue::load(path);
  // Without this an empty catalogue would pass, as the loop below would have nothing to check.
  ASSERT_GT(c.size(), 0);
  for (int p = 1; p <= c.size(); ++p) EXPECT_NE(c.at(p), nullptr) << "position " << p;
  // Stricter than the loop: a message logged while all records stay usable fails too.
  EXPECT_EQ(log, "");
}

}  // namespace
}  // namespace tarvok::game
