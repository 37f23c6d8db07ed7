// The catalogue rules: the real catalogue passes; each kind of broken record is turned away
// with its position and a reason a content author can act on.
#include "Check.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace tarvok::tools {
namespace {

// Pictures of a made-up catalogue: every name resolves to a 600 x 400 picture except "gone.png".
std::optional<PictureSize> fakePictures(const std::string& image) {
  // The 600 x 400 size puts the edges at x = -300 and 300 and y = -200 and 200, since the records
  // count coordinates from the picture's centre.
  if (image == "gone.png") return std::nullopt;
  return PictureSize{600, 400};
}

// A sound circle record; each case below breaks one thing about it.
const std::string kGood =
    R"({"q":"أين مركز الدائرة؟","image":"a.png","t":1,"r":30,"center":{"x":10,"y":-20},)"
    R"("rad":{"opening":0.2,"x":20,"y":-10},"wrongPlaces":[{"x":200,"y":100},{"x":-200,"y":-100}]})";

// Cuts off the last character and appends the field and a new closing brace. The record must
// therefore be a non-empty object that ends exactly in its brace, with no space after it, and the
// field must be a complete name and value.
std::string withField(const std::string& record, const std::string& field) {
  return record.substr(0, record.size() - 1) + "," + field + "}";
}

// The game cuts over-long texts at run time; the check refuses them before they ship.
TEST(CatalogueCheck, RefusesOverLongTexts) {
  std::string longAnswer;
  // One letter past the limit of 80. Each letter takes two bytes in UTF-8, so the string is 162
  // bytes long.
  for (int i = 0; i < 81; ++i) longAnswer += "ب";
  const std::string answer = withField(kGood, R"("ansText":")" + longAnswer + "\"");
  auto problems = checkCatalogue("[" + answer + "]", fakePictures);
  // Exactly one problem is expected, so the long text must not set off a second rule as well.
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].reason.find("ansText longer than 80"), std::string::npos);
  std::string image = kGood;
  // Swaps the five characters of a.png for 130 letters plus the extension: 134 characters against
  // a limit of 128. The made-up pictures still resolve this name, so only its length is at fault.
  image.replace(image.find("a.png"), 5, std::string(130, 'a') + ".png");
  problems = checkCatalogue("[" + image + "]", fakePictures);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].reason.find("image name longer than 128"), std::string::npos);
}

// The other tests build on this record and count problems exactly, so a failure here makes their
// counts meaningless.
TEST(CatalogueCheck, AcceptsASoundRecord) {
  EXPECT_TRUE(checkCatalogue("[" + kGood + "]", fakePictures).empty());
}

struct BrokenCase {
  const char* what;
  std::string record;
  const char* reasonPart;
};

TEST(CatalogueCheck, RejectsBrokenRecordsWithPositionAndReason) {
  // Each record breaks one rule and keeps the others. The first circle reaches 280 + 40 = 320,
  // past the edge at 300. The off-centre polygon spans x from -60 to 71 and y from -166 to -12, so
  // its box centre is (5.5, -89) and an x of 5 is refused. The decoy at y = 55 lies 25 px outside
  // a circle of radius 30. The circle at x = 265 with radius 25 reaches 290: inside the picture,
  // but past the 285.6 px shown in full on the narrowest screen.
  const BrokenCase cases[] = {
      {"circle past the right edge",
       R"({"q":"أين مركز الدائرة؟","image":"b.png","t":1,"r":40,"center":{"x":280,"y":0}})",
       "leaves the picture"},
      {"polygon vertex below the picture",
       R"({"q":"أين الشكل المختلف؟","image":"b.png","t":7,"poly":[0,0,50,0,50,250,0,250],"center":{"x":25,"y":125}})",
       "leaves the picture"},
      {"polygon centre not its bounding-box centre",
       R"({"q":"أين الشكل المختلف؟","image":"b.png","t":7,"poly":[-60,-166,71,-166,71,-12,-60,-12],"center":{"x":5,"y":-89}})",
       "bounding-box centre (5.5, -89)"},
      {"centers out of step with polys",
       R"({"q":"أين الاختلاف؟","image":"b.png","t":15,"polys":[[0,0,10,0,10,10],[20,20,30,20,30,30]],"centers":[{"x":5,"y":5}]})",
       "centers does not match polys"},
      {"decoy inside the answer",
       withField(R"({"q":"أين مركز الدائرة؟","image":"b.png","t":1,"r":30,"center":{"x":0,"y":0}})",
                 R"("wrongPlaces":[{"x":5,"y":5},{"x":200,"y":100}])"),
       "decoy 1 is within 28 px"},
      {"decoy just beyond the tolerance but not 20 px clear",
       withField(R"({"q":"أين مركز الدائرة؟","image":"b.png","t":1,"r":30,"center":{"x":0,"y":0}})",
                 R"("wrongPlaces":[{"x":200,"y":100},{"x":0,"y":55}])"),
       "decoy 2 is within"},
      {"three decoys make four pins for one of three",
       withField(R"({"q":"أين مركز الدائرة؟","image":"b.png","t":1,"r":30,"center":{"x":0,"y":0}})",
                 R"("wrongPlaces":[{"x":200,"y":100},{"x":-200,"y":-100},{"x":-200,"y":100}])"),
       "wrongPlaces must hold two points"},
      {"a single decoy",
       withField(R"({"q":"أين مركز الدائرة؟","image":"b.png","t":1,"r":30,"center":{"x":0,"y":0}})",
                 R"("wrongPlaces":[{"x":200,"y":100}])"),
       "wrongPlaces must hold two points"},
      {"answer under the faded right edge on the narrowest screen",
       R"({"q":"أين مركز الدائرة؟","image":"b.png","t":1,"r":25,"center":{"x":265,"y":0}})",
       "reaches into the faded edge on iphonex"},
      {"road clipped to the picture's edge, not to where it shows in full",
       R"({"q":"أين منتصف الطريق؟","image":"b.png","t":4,"poly":[-299,-20,299,-20,299,20,-299,20],"center":{"x":0,"y":0}})",
       "reaches into the faded edge"},
      {"radar disc misses the answer",
       withField(R"({"q":"أين مركز الدائرة؟","image":"b.png","t":1,"r":30,"center":{"x":0,"y":0}})",
                 R"("rad":{"opening":0.1,"x":250,"y":150})"),
       "does not contain the answer area"},
      {"radar disc wide enough on a wide screen only",
       withField(R"({"q":"أين مركز الدائرة؟","image":"b.png","t":1,"r":30,"center":{"x":0,"y":0}})",
                 R"("rad":{"opening":0.2,"x":120,"y":0})"),
       "on iphonex"},
      {"hint target outside the picture",
       withField(R"({"q":"أين مركز الدائرة؟","image":"b.png","t":1,"r":30,"center":{"x":0,"y":0}})",
                 R"("hintCenter":{"x":0,"y":-300})"),
       "hintCenter lies outside"},
      {"cover hanging over the edge",
       withField(R"({"q":"أين مركز الدائرة؟","image":"b.png","t":1,"r":30,"center":{"x":0,"y":0}})",
                 R"("covers":[{"radius":50,"x":-280,"y":0}])"),
       "cover 1 leaves"},
      {"question in English",
       R"({"q":"Where is the centre?","image":"b.png","t":1,"r":30,"center":{"x":0,"y":0}})",
       "not Arabic"},
      {"missing picture",
       R"({"q":"أين مركز الدائرة؟","image":"gone.png","t":1,"r":30,"center":{"x":0,"y":0}})",
       "missing or does not decode"},
      {"type code out of range",
       R"({"q":"أين مركز الدائرة؟","image":"b.png","t":18,"r":30,"center":{"x":0,"y":0}})", "type"},
      {"no answer area", R"({"q":"أين مركز الدائرة؟","image":"b.png","t":1})", "no answer area"},
      {"misspelt field",
       R"({"q":"أين مركز الدائرة؟","image":"b.png","t":1,"r":30,"centre":{"x":0,"y":0}})",
       "unknown field \"centre\""},
  };
  for (const BrokenCase& c : cases) {
    // Adds the case's name to any failure below, since all the cases share the same assertions.
    SCOPED_TRACE(c.what);
    // The sound record goes first, so the broken one must be reported as position 2, counted from
    // 1. A new case needs a picture name other than a.png, or the rule against shared pictures
    // adds a second problem.
    const auto problems = checkCatalogue("[" + kGood + ",\n" + c.record + "]", fakePictures);
    // A wrong count leaves the whole test here, which keeps the reads of problems[0] within bounds
    // but also skips the cases that follow.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].position, 2);
    EXPECT_NE(problems[0].reason.find(c.reasonPart), std::string::npos) << problems[0].reason;
  }
}

TEST(CatalogueCheck, TwoRecordsCannotShareAPicture) {
  const auto problems = checkCatalogue("[" + kGood + "," + kGood + "]", fakePictures);
  ASSERT_EQ(problems.size(), 1u);
  // The later of the two records is the one reported; the first stays free of problems.
  EXPECT_EQ(problems[0].position, 2);
  EXPECT_NE(problems[0].reason.find("shared"), std::string::npos);
}

TEST(CatalogueCheck, ReportsWhereJsonStopsDecoding) {
  // The missing comma is on line 3 after the first record.
  const std::string text = "[\n" + kGood + "\n" + kGood + "\n]";
  const auto problems = checkCatalogue(text, fakePictures);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].position, 0);
  EXPECT_NE(problems[0].reason.find("line 3, column 1"), std::string::npos) << problems[0].reason;
  // Searching backwards from index 0 can match only at the very start, so this tests for a prefix.
  EXPECT_EQ(formatProblem(problems[0]).rfind("catalogue: ", 0), 0u);
}

TEST(CatalogueCheck, LineAndColumnCountCharactersNotBytes) {
  EXPECT_EQ(lineAndColumn("ab\ncd", 4), std::make_pair(2, 2));
  // Each Arabic letter takes two bytes, so the x is at byte 6 but is the fifth character: quote,
  // two letters, quote, x.
  EXPECT_EQ(lineAndColumn("\"مم\"x", 6), std::make_pair(1, 5));
}

TEST(CatalogueCheck, AnAnswerJustInsideTheFullyShownPartPasses) {
  // 600 px fitted to 657 units: the band of 6 mask pixels (15.8 units) is 14.4 px, so the
  // picture shows in full to 285.6 px from its centre.
  const auto clear = fadeFrames().front().clearOfFade({600, 400});
  EXPECT_NEAR(clear.x1, 285.6, 0.1);
  EXPECT_NEAR(clear.x0, -285.6, 0.1);
  // The circle reaches 260 + 25 = 285 px, just short of 285.6. With its centre at 265 the same
  // circle is refused in the broken records above.
  const std::string inside =
      R"({"q":"أين مركز الدائرة؟","image":"c.png","t":1,"r":25,"center":{"x":260,"y":0}})";
  EXPECT_TRUE(checkCatalogue("[" + kGood + "," + inside + "]", fakePictures).empty());
}

TEST(CatalogueCheck, RadarDiscIsSmallestOnTheNarrowestScreen) {
  // The starting values lie outside any real radius, so the first profile replaces both. An empty
  // list of profiles would leave them as they are and fail both checks below.
  double narrowest = 1e9, widest = 0;
  for (const auto& d : deviceProfiles()) {
    const double r = d.radarRadius(0.3, {720, 900});
    narrowest = std::min(narrowest, r);
    widest = std::max(widest, r);
  }
  EXPECT_NEAR(narrowest, 0.3 * 657, 1);  // the notched phone: 1422 high, 657 wide
  EXPECT_NEAR(widest, 0.3 * 1067, 1);    // the tablet
}

// A file that cannot be opened gives an empty string and no error, so the caller has to test for
// that. Binary mode keeps the bytes unchanged.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(CatalogueCheck, TheGameCatalogueIsSound) {
  const std::string text = readFile(std::string(TARVOK_SOURCE_DIR) + "/content/puzzles.json");
  ASSERT_FALSE(text.empty());
  const auto problems =
      checkCatalogue(text, pictureFolderProbe(std::string(TARVOK_RES_DIR) + "/x"));
  // Adds one failure for each problem and does not stop at the first, so a single run lists
  // everything to correct.
  for (const auto& p : problems) ADD_FAILURE() << formatProblem(p);
}

}  // namespace
}  // namespace tarvok::tools
