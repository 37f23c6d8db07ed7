// Fairness rules for the puzzle catalogue, on top of the soundness rules of Check.h: what a
// player on the narrowest phone can see and tell apart.
//
// - the answer area, with the hit tolerance on both sides, is at least 24 content units across
//   its narrowest direction on that screen, at the record's maxScale (at the fit scale when it
//   has none);
// - the one-of-three decoys are at least as far apart from each other as from the answer's
//   tolerance band, so the answer is not the odd one out among the three;
// - no two pictures are near-duplicates with the answer in the same place (a difference hash
//   of the rendered pictures; one map may serve many countries);
// - no two records ask the same question over the same kind of picture with the same answer;
// - every question fits the level scene's question area in at most two lines on every screen.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Check.h"

namespace tarvok::tools {

struct FairnessOptions {
  double minAnswerUnits = 24;  // content units across on the narrowest screen
  double fixMargin = 8;        // the game's default hit tolerance
  int hashSide = 64;           // the difference hash has hashSide² bits
  // Pictures whose hashes differ in fewer bits than this, with the answer in the same place,
  // are near-duplicates. Today's closest such pair of distinct pictures (two answer boards
  // whose texts differ) is 4 bits apart.
  int nearDuplicateBits = 4;
  // Pairs of positions (earlier first) allowed to repeat each other. None today: the two pairs
  // that shipped before the rule (one clock with both hands asked on 3, one century for 1912
  // and 1914) were replaced in place at their later positions.
  std::vector<std::pair<int, int>> knownRepeats;
  int maxQuestionLines = 2;
};

// Difference hash of a picture: row-wise brightness steps of a grey copy shrunk to
// (side + 1) x side; nothing when the picture does not decode.
using PictureHash = std::function<std::optional<std::vector<bool>>(const std::string& image)>;
PictureHash pictureFolderHash(std::string folder, int side);

// How many lines a question takes in the question area on a screen.
using QuestionLines = std::function<int(const std::string& question, const DeviceProfile& d)>;

// The picture kind and the answer of each recipe, by catalogue position (index 0 = position
// 1), read from content/recipes.json; fails with the reason when it does not decode.
struct RecipeAnswer {
  std::string kind;
  std::string answer;  // what the player must find, in the generator's own terms
  // Kinds drawn at random from the picture's name (differences, mazes, invented marks) name
  // no answer: what the player finds is a place on that one picture.
  bool byPlace = false;
};
std::optional<std::vector<RecipeAnswer>> recipeAnswers(std::string_view recipesText,
                                                       std::string& error);

// Width of an answer area across its narrowest direction, in picture pixels.
double areaAcross(const std::vector<std::pair<double, double>>& polygon);

// The probe and the hash are called from several threads at once.
std::vector<Problem> checkFairness(std::string_view catalogueText,
                                   const std::vector<RecipeAnswer>& recipes,
                                   const PictureProbe& probe, const PictureHash& hash,
                                   const QuestionLines& lines, const FairnessOptions& options = {});

}  // namespace tarvok::tools

namespace tarvok::tools {

// How hard a puzzle is to pin, judged on the narrowest phone at the fit scale (what the player
// sees before zooming). Knowledge (which country, which year) is not judged here.
struct Difficulty {
  double answerUnits = 0;  // the widest answer area across, with the hit tolerance, on screen
  double decoyUnits = 0;   // the nearest decoy's distance from the tolerance band, on screen
  double zoom = 1;         // the record's maxScale (1 without one)
  // One point each for an answer under 160, under 80 and under 40 units across, a decoy
  // within 60 units of the answer, and a picture that needs zooming (maxScale above 1).
  int points = 0;
};

// Per record, in catalogue order; records without a readable answer or picture get 0 points.
std::vector<Difficulty> catalogueDifficulty(std::string_view catalogueText,
                                            const PictureProbe& probe, double fixMargin = 8);

}  // namespace tarvok::tools
