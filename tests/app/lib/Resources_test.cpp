// The resource folder at start-up: a missing or partly built folder is named in one line that
// says how to build it; a complete one says nothing.
#include "app/lib/Resources.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/DriverProcess.h"

namespace tarvok::app {
namespace {

namespace fs = std::filesystem;

// Puts a file in each folder the check looks at, since an empty folder counts as lacking. Tests
// below start from this state, so a new required file has to be added here too.
void makeComplete(const fs::path& dir) {
  fs::create_directories(dir / "fonts");
  fs::create_directories(dir / "res/ui");
  fs::create_directories(dir / "res/sounds");
  fs::create_directories(dir / "x");
  for (const char* f : {"puzzles.json", "fonts/JannaLT-Regular.ttf", "res/ui/background.jpg",
                        "res/sounds/tap.mp3", "x/1.jpg"}) {
    // The temporary stream closes at the end of the statement, so the file is written before the
    // check looks at it.
    std::ofstream(dir / f) << "data";
  }
}

TEST(ResourceFolder, ACompleteFolderSaysNothing) {
  test::TempFolder tmp;
  makeComplete(tmp.path());
  EXPECT_EQ(resourceProblem(tmp.path(), "/b"), std::nullopt);
}

TEST(ResourceFolder, AMissingFolderIsNamedWithHowToBuildIt) {
  test::TempFolder tmp;
  const fs::path dir = fs::path(tmp.path()) / "resources";
  auto line = resourceProblem(dir, "/work/build");
  ASSERT_TRUE(line.has_value());
  EXPECT_NE(line->find(dir.string() + " is missing"), std::string::npos) << *line;
  EXPECT_NE(line->find("scripts/play"), std::string::npos) << *line;
  EXPECT_NE(line->find("cmake --build /work/build --target tarvok_playable"), std::string::npos)
      << *line;
  EXPECT_EQ(line->find('\n'), std::string::npos) << *line;
}

TEST(ResourceFolder, AnIncompleteFolderNamesWhatItLacks) {
  struct Case {
    const char* remove;
    const char* named;
  } cases[] = {
      {"puzzles.json", "no puzzles.json)"},
      {"fonts/JannaLT-Regular.ttf", "no fonts/)"},  // an empty folder is as good as none
      {"res/ui/background.jpg", "no res/ui/background.jpg)"},
      {"res/sounds", "no res/sounds/)"},
      {"x", "no x/)"},
  };
  // A fresh complete folder for each case, so only the removed item is lacking; the closing
  // bracket in the expected text proves that nothing else is listed after it.
  for (const auto& c : cases) {
    test::TempFolder tmp;
    makeComplete(tmp.path());
    fs::remove_all(fs::path(tmp.path()) / c.remove);
    // With no build folder given, the command shows the word BUILD in its place.
    auto line = resourceProblem(tmp.path(), "");
    ASSERT_TRUE(line.has_value()) << c.remove;
    EXPECT_NE(line->find(tmp.path() + " is incomplete (" + c.named), std::string::npos) << *line;
    EXPECT_NE(line->find("cmake --build BUILD --target tarvok_playable"), std::string::npos)
        << *line;
  }
  // An empty folder lacks everything, listed in one line.
  test::TempFolder empty;
  auto line = resourceProblem(empty.path(), "");
  ASSERT_TRUE(line.has_value());
  // The whole list is compared, so the order of the items counts too.
  EXPECT_NE(line->find("(no puzzles.json, fonts/, res/ui/background.jpg, res/sounds/, x/)"),
            std::string::npos)
      << *line;
}

// Lacking resources must not stop the game: with a folder that does not exist it still answers a
// command, holds 0 catalogue records and ends with 0.
TEST(ResourceFolder, TheGameStartsWithoutItsResources) {
  test::TempFolder tmp;
  test::DriverProcess d({"--res-dir", tmp.path() + "/nothing-here"});
  auto s = d.send({{"cmd", "state"}});
  EXPECT_TRUE(s.value("ok", false)) << s.dump();
  EXPECT_EQ(s["catalogue"]["records"], 0);
  EXPECT_EQ(d.finish(), 0);
}

}  // namespace
}  // namespace tarvok::app
