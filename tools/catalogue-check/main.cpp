// catalogue-check: validates the puzzle catalogue against its pictures. Exit status 1 on any
// problem, each printed with the record's catalogue position and the reason. With --recipes
// and --resources it applies the fairness rules too (Fairness.h).
#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "Check.h"
#include "Fairness.h"
#include "QuestionFit.h"

namespace {

// Copies the file byte for byte, with no newline translation. When the file cannot be opened, out
// keeps its old value.
bool readText(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream text;
  text << in.rdbuf();
  out = text.str();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tarvok::tools;
  std::string catalogue, pictures, recipesFile, resources, difficultyFile;
  CheckOptions options;
  // Arguments are read as name and value pairs. The bound i + 1 < argc keeps the value in range,
  // so a last name without a value is ignored, as is a pair with an unknown name.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--catalogue")
      catalogue = argv[i + 1];
    else if (a == "--pictures")
      pictures = argv[i + 1];
    else if (a == "--recipes")
      recipesFile = argv[i + 1];
    else if (a == "--resources")
      resources = argv[i + 1];
    else if (a == "--fix-margin")
      options.fixMargin = std::stod(argv[i + 1]);
    else if (a == "--difficulty")
      difficultyFile = argv[i + 1];
  }
  // Wrong usage exits with 2, which a calling script can tell from the 1 of a failed check.
  if (catalogue.empty() || pictures.empty()) {
    std::cerr << "usage: catalogue-check --catalogue FILE --pictures DIR [--recipes FILE "
                 "--resources DIR] [--fix-margin N] [--difficulty OUT.tsv]\n";
    return 2;
  }
  std::string text;
  if (!readText(catalogue, text)) {
    std::cerr << catalogue << ": cannot be read\n";
    return 1;
  }
  auto problems = checkCatalogue(text, pictureFolderProbe(pictures), options);
  // Either option turns the fairness rules on. The recipes file is then required, while an absent
  // resource folder falls back to the current directory.
  if (!recipesFile.empty() || !resources.empty()) {
    std::string recipesText, error;
    if (recipesFile.empty() || !readText(recipesFile, recipesText)) {
      std::cerr << (recipesFile.empty() ? "--recipes" : recipesFile) << ": cannot be read\n";
      return 1;
    }
    const auto recipes = recipeAnswers(recipesText, error);
    if (!recipes) {
      std::cerr << recipesFile << ": " << error << "\n";
      return 1;
    }
    const auto lines = questionAreaLines(resources.empty() ? "." : resources, error);
    if (!lines) {
      std::cerr << "catalogue-check: " << error << "\n";
      return 1;
    }
    FairnessOptions fair;
    // Both checks must judge with the same hit tolerance, so --fix-margin is carried over.
    fair.fixMargin = options.fixMargin;
    const auto more = checkFairness(text, *recipes, pictureFolderProbe(pictures),
                                    pictureFolderHash(pictures, fair.hashSide), *lines, fair);
    problems.insert(problems.end(), more.begin(), more.end());
  }
  // The table is written whether or not problems were found, and does not affect them.
  if (!difficultyFile.empty()) {
    // One line per record: position, points, answer and decoy distance in content units, zoom.
    std::ofstream out(difficultyFile);
    out << "position\tpoints\tanswer\tdecoy\tzoom\n";
    const auto judged = catalogueDifficulty(text, pictureFolderProbe(pictures), options.fixMargin);
    // The cap keeps the decoy column printable: 12000 comes out as 9999, and an infinite distance
    // never reaches lround, which has no defined result for it.
    for (std::size_t i = 0; i < judged.size(); ++i)
      out << i + 1 << "\t" << judged[i].points << "\t" << std::lround(judged[i].answerUnits) << "\t"
          << std::lround(std::min(judged[i].decoyUnits, 9999.0)) << "\t" << judged[i].zoom << "\n";
    // A failed open also leaves the stream in a failed state and turns the writes above into
    // no-ops, so it is caught here.
    if (!out) {
      std::cerr << difficultyFile << ": cannot be written\n";
      return 1;
    }
  }
  for (const auto& p : problems) std::cerr << catalogue << ": " << formatProblem(p) << "\n";
  return problems.empty() ? 0 : 1;
}
