// The puzzle generator run as the build runs it: a recipe it cannot draw fairly stops it with
// the recipe's position and the reason, and leaves nothing behind that looks finished (no
// catalogue, no pictures, no stamp that would tell the build the pictures are up to date).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/DriverProcess.h"

namespace tarvok::tools {
namespace {

namespace fs = std::filesystem;

// The test runs the generator as a separate process, once for each bad recipe, in a fresh
// temporary folder. Each round writes a recipe file with a sound recipe before the bad one and
// passes every input and output path on the command line. runPuzzlegen sends the error stream to a
// file and returns it with the exit status as a ToolRun. The test then looks for the position and
// reason in that text and for the absence of the output files.
struct ToolRun {
  int status = -1;
  std::string errors;
};

// The arguments and the error file's path reach the shell unquoted, so the paths must hold no
// spaces.
ToolRun runPuzzlegen(const std::string& args, const std::string& errFile) {
  const std::string cmd = std::string(TARVOK_PUZZLEGEN) + " " + args + " 2>" + errFile;
  ToolRun r;
  const int raw = std::system(cmd.c_str());
  // A generator killed by a signal gives -1, which also passes as non-zero; the checks on the
  // error text tell a crash from a refusal.
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::ifstream in(errFile);
  std::stringstream ss;
  ss << in.rdbuf();
  r.errors = ss.str();
  return r;
}

// A sound first recipe, so the failure must name the second one.
const std::string kSound =
    R"({"image":"a.png","kind":"shape_centre","t":1,"q":"أين مركز الدائرة؟","p":{"shape":"circle"}})";

struct BadRecipe {
  const char* what;
  std::string recipe;
  const char* reasonPart;
};

TEST(Puzzlegen, ABadRecipeStopsTheRunWithItsPositionAndNothingLooksFinished) {
  const BadRecipe cases[] = {
      {"unknown kind", R"({"image":"b.png","kind":"teapot","t":1,"q":"أين؟"})",
       "unknown kind teapot"},
      {"a map without its data file (content/geo/countries.json)",
       R"({"image":"b.png","kind":"map","t":6,"q":"أين مصر؟","p":{"region":[-18,60,6,40],"country":"Egypt"}})",
       "countries.json cannot be read"},
      {"shapes that do not differ",
       R"({"image":"b.png","kind":"odd_sides","t":7,"q":"أين؟","p":{"sides":5,"odd":5}})",
       "sides must differ"},
      {"a tool the board does not have",
       R"({"image":"b.png","kind":"toolboard","t":3,"q":"أين؟","p":{"target":"spoon"}})",
       "unknown item spoon"},
      {"a part the drawing does not have",
       R"({"image":"b.png","kind":"parts","t":4,"q":"أين؟","p":{"subject":"fish","part":"wheel"}})",
       "fish has no part wheel"},
      {"a drawing that does not exist",
       R"({"image":"b.png","kind":"parts","t":4,"q":"أين؟","p":{"subject":"dragon","part":"tail"}})",
       "unknown subject dragon"},
      {"a time with too few look-alikes on a board of eight",
       R"({"image":"b.png","kind":"clock_read","t":1,"q":"أين؟","p":{"hour":3,"minute":7,"rows":5}})",
       "too few confusable times"},
  };
  for (const BadRecipe& c : cases) {
    SCOPED_TRACE(c.what);
    // A new folder for each case keeps the output of one run from being taken for that of the
    // next.
    test::TempFolder dir;
    const fs::path content = fs::path(dir.path()) / "content", res = fs::path(dir.path()) / "res";
    // Only the content folder is made, and it receives nothing but the recipes. That is why the
    // map case finds no countries.json.
    fs::create_directories(content);
    std::ofstream(content / "recipes.json") << "[\n" << kSound << ",\n" << c.recipe << "\n]\n";
    const fs::path catalogue = content / "puzzles.json", stamp = fs::path(dir.path()) / "stamp";
    const ToolRun r =
        runPuzzlegen("--content " + content.string() + " --out " + res.string() + " --stamp " +
                         stamp.string() + " --write-catalogue " + catalogue.string() + " --jobs 2",
                     (fs::path(dir.path()) / "err.txt").string());
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.errors.find("recipe 2: "), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find(c.reasonPart), std::string::npos) << r.errors;
    EXPECT_EQ(r.errors.find("recipe 1:"), std::string::npos) << r.errors;
    EXPECT_FALSE(fs::exists(catalogue));
    EXPECT_FALSE(fs::exists(stamp));
    // This picture belongs to the sound first recipe, so it must be missing too: one bad recipe
    // holds back the pictures of the whole run.
    EXPECT_FALSE(fs::exists(res / "x" / "a.png"));
  }
}

}  // namespace
}  // namespace tarvok::tools
