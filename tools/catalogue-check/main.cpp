// catalogue-check: validates the puzzle catalogue against its pictures. Exit status 1 on any
// problem, each printed with the record's catalogue position and the reason.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "Check.h"

int main(int argc, char** argv) {
  std::string catalogue, pictures;
  tarvok::tools::CheckOptions options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--catalogue")
      catalogue = argv[i + 1];
    else if (a == "--pictures")
      pictures = argv[i + 1];
    else if (a == "--fix-margin")
      options.fixMargin = std::stod(argv[i + 1]);
  }
  if (catalogue.empty() || pictures.empty()) {
    std::cerr << "usage: catalogue-check --catalogue FILE --pictures DIR [--fix-margin N]\n";
    return 2;
  }
  std::ifstream in(catalogue, std::ios::binary);
  if (!in) {
    std::cerr << catalogue << ": cannot be read\n";
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  const auto problems = tarvok::tools::checkCatalogue(
      text.str(), tarvok::tools::pictureFolderProbe(pictures), options);
  for (const auto& p : problems)
    std::cerr << catalogue << ": " << tarvok::tools::formatProblem(p) << "\n";
  if (!problems.empty()) return 1;
  return 0;
}
