// The fairness rules: today's catalogue passes them, and each turns away a record broken in
// its one way, with the record's position and a reason.
#include "Fairness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "QuestionFit.h"

namespace tarvok::tools {
namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Made-up pictures, 720 x 900 (the map and board size). Their hashes are given per name: "same"
// pictures share one, every other name gets its own pattern.
std::optional<PictureSize> pictures(const std::string&) {
  return PictureSize{720, 900};
}
std::optional<std::vector<bool>> hashes(const std::string& image) {
  std::vector<bool> bits(64);
  const std::size_t seed = image.rfind("same", 0) == 0 ? 7 : std::hash<std::string>()(image);
  for (std::size_t k = 0; k < bits.size(); ++k) bits[k] = (seed >> (k % 61)) & 1;
  return bits;
}

QuestionLines realLines() {
  std::string error;
  auto lines = questionAreaLines(TARVOK_RES_DIR, error);
  EXPECT_TRUE(lines.has_value()) << error;
  return lines ? *lines : QuestionLines{};
}

const std::string kFirst =
    R"({"q":"أين علم اليابان؟","image":"a.png","t":12,"poly":[-300,-300,-100,-300,-100,-150,-300,-150],"center":{"x":-200,"y":-225},)"
    R"("wrongPlaces":[{"x":200,"y":-225},{"x":-200,"y":225}]})";
const RecipeAnswer kFirstRecipe{"flags", "flags=\"japan\";", false};

struct Case {
  const char* what;
  std::string record;
  RecipeAnswer recipe;
  const char* reasonPart;
};

TEST(CatalogueFairness, RejectsUnfairRecordsWithPositionAndReason) {
  const RecipeAnswer other{"cards", "options=\"5\";", false};
  const Case cases[] = {
      {"a target too small on the narrowest phone, with no zoom",
       R"({"q":"أين الكرة؟","image":"b.png","t":16,"r":3,"center":{"x":0,"y":0}})", other,
       "content units across on iphonex"},
      {"decoys huddled together far from the answer",
       R"({"q":"أين مركز الدائرة؟","image":"b.png","t":1,"r":30,"center":{"x":0,"y":0},)"
       R"("wrongPlaces":[{"x":250,"y":300},{"x":290,"y":300}]})",
       other, "the answer stands out"},
      {"the same picture with the answer in the same place",
       R"({"q":"أين الكعبة؟","image":"same-2.png","t":13,"r":40,"center":{"x":5,"y":0}})", other,
       "near-duplicate of puzzle 1"},
      {"the same question over the same kind of picture with the same answer",
       R"({"q":"أين علم اليابان؟","image":"c.png","t":12,"poly":[100,100,300,100,300,250,100,250],"center":{"x":200,"y":175}})",
       kFirstRecipe, "same answer as puzzle 1"},
      {"a question of three lines",
       R"({"q":"أين تقع المدينة التي بنى فيها أهلها مسجدا جامعا كبيرا قبل ألف سنة على ضفة النهر؟","image":"d.png","t":13,"r":40,"center":{"x":0,"y":0}})",
       other, "lines in the question area"},
  };
  const auto lines = realLines();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The first record of the near-duplicate case is a "same" picture too.
    std::string first = kFirst;
    if (std::string(c.reasonPart).find("near-duplicate") != std::string::npos)
      first = R"({"q":"أين الحجر؟","image":"same-1.png","t":13,"r":40,"center":{"x":0,"y":0}})";
    const auto problems = checkFairness("[" + first + ",\n" + c.record + "]",
                                        {kFirstRecipe, c.recipe}, pictures, hashes, lines);
    ASSERT_EQ(problems.size(), 1u) << (problems.empty() ? "" : problems[0].reason);
    EXPECT_EQ(problems[0].position, 2);
    EXPECT_NE(problems[0].reason.find(c.reasonPart), std::string::npos) << problems[0].reason;
  }
}

TEST(CatalogueFairness, AcceptsWhatIsFairThoughItLooksClose) {
  const auto lines = realLines();
  const RecipeAnswer other{"map", "country=\"Egypt\";", false};
  const std::string fair[] = {
      // The same map for another country: another answer, not a repeat.
      R"({"q":"أين تقع مصر على الخريطة؟","image":"same-1.png","t":6,"poly":[100,100,300,100,300,250,100,250],"center":{"x":200,"y":175}})",
      // A thin line, wide enough with the hit tolerance on both sides ((14 + 16) px at 0.87).
      R"({"q":"أين خط المنتصف؟","image":"e.png","t":5,"poly":[-300,-7,300,-7,300,7,-300,7],"center":{"x":0,"y":0}})",
      // A small ball with a zoom of 3.
      R"({"q":"أين الكرة؟","image":"f.png","t":16,"r":6,"center":{"x":0,"y":0},"maxScale":3})",
  };
  for (const std::string& rec : fair) {
    SCOPED_TRACE(rec);
    const std::string first =
        R"({"q":"أين الحجر؟","image":"same-0.png","t":13,"r":40,"center":{"x":-200,"y":-200}})";
    const auto problems = checkFairness("[" + first + ",\n" + rec + "]", {kFirstRecipe, other},
                                        pictures, hashes, lines);
    for (const auto& p : problems) ADD_FAILURE() << formatProblem(p);
  }
}

TEST(CatalogueFairness, AcrossIsTheNarrowestWidth) {
  // A 100 x 10 bar turned by 45 degrees is still 10 across, though its box is 78 wide.
  const double c = std::sqrt(0.5);
  std::vector<std::pair<double, double>> bar;
  for (auto [x, y] : {std::pair{-50.0, -5.0}, {50.0, -5.0}, {50.0, 5.0}, {-50.0, 5.0}})
    bar.emplace_back(c * x - c * y, c * x + c * y);
  EXPECT_NEAR(areaAcross(bar), 10, 0.2);
}

TEST(CatalogueFairness, RecipesThatDoNotDecodeSayWhere) {
  std::string error;
  EXPECT_FALSE(recipeAnswers("[\n{\"kind\": \"cards\"},\n{\"kind\" 3}]", error));
  EXPECT_NE(error.find("line 3"), std::string::npos) << error;
  EXPECT_FALSE(recipeAnswers(R"([{"image":"x.png"}])", error));
  EXPECT_NE(error.find("recipe 1 has no kind"), std::string::npos) << error;
}

TEST(CatalogueFairness, TheGameCatalogueIsFair) {
  const std::string text = readFile(std::string(TARVOK_SOURCE_DIR) + "/content/puzzles.json");
  const std::string recipesText =
      readFile(std::string(TARVOK_SOURCE_DIR) + "/content/recipes.json");
  std::string error;
  const auto recipes = recipeAnswers(recipesText, error);
  ASSERT_TRUE(recipes) << error;
  const FairnessOptions opt;
  const std::string folder = std::string(TARVOK_RES_DIR) + "/x";
  const auto problems = checkFairness(text, *recipes, pictureFolderProbe(folder),
                                      pictureFolderHash(folder, opt.hashSide), realLines(), opt);
  for (const auto& p : problems) ADD_FAILURE() << formatProblem(p);
}

TEST(CatalogueDifficulty, PointsForSmallAnswersNearDecoysAndZoom) {
  struct Judged {
    const char* record;
    int points;
  };
  // 720 x 900 pictures: 0.87 content units a pixel on the narrowest phone.
  const Judged cases[] = {
      // A card of 300 px with decoys far off: nothing to make it hard.
      {R"({"q":"س","image":"a.png","t":10,"poly":[0,0,300,0,300,300,0,300],"center":{"x":150,"y":150},"wrongPlaces":[{"x":-300,"y":-300},{"x":-300,"y":300}]})",
       0},
      // 100 px across (116 with the tolerance, 101 units): under 160.
      {R"({"q":"س","image":"a.png","t":6,"r":50,"center":{"x":0,"y":0}})", 1},
      // A 14 px ball (30 px, 26 units), a decoy 40 px off and a zoom of 3: every point.
      {R"({"q":"س","image":"a.png","t":16,"r":7,"center":{"x":0,"y":0},"maxScale":3,"wrongPlaces":[{"x":55,"y":0},{"x":-300,"y":0}]})",
       5},
  };
  for (const Judged& c : cases) {
    SCOPED_TRACE(c.record);
    const auto judged = catalogueDifficulty(std::string("[") + c.record + "]", pictures);
    ASSERT_EQ(judged.size(), 1u);
    EXPECT_EQ(judged[0].points, c.points);
  }
}

TEST(CatalogueDifficulty, TheFirstLevelsStayGentleAndTheEarlyDrawsAreNoEasier) {
  const std::string text = readFile(std::string(TARVOK_SOURCE_DIR) + "/content/puzzles.json");
  const auto judged =
      catalogueDifficulty(text, pictureFolderProbe(std::string(TARVOK_RES_DIR) + "/x"));
  ASSERT_GE(judged.size(), 67u);
  double first = 0, early = 0;
  for (int position = 1; position <= 67; ++position) {
    const Difficulty& d = judged[position - 1];
    if (position <= 36) {
      first += d.points;
      // 8 and 17 are the small hidden balls where the zoom tip shows.
      if (position != 8 && position != 17) {
        EXPECT_LE(d.points, 3) << "position " << position;
      }
    } else {
      early += d.points;
    }
  }
  // Levels 37 to 67 are drawn from positions 37 to 67 before any later one.
  EXPECT_GE(early / 31, first / 36);
}

}  // namespace
}  // namespace tarvok::tools
