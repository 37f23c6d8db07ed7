// The makers' scramble command, run as they run it: what it encodes is what the game's own
// readers take, what the game keeps it decodes, and input the game would not use is refused
// with nothing written.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "game/common/GameRandom.h"
#include "game/config/base64.h"
#include "game/config/scrambledText.h"
#include "support/TempFolder.h"

namespace tarvok::game {
namespace {

using nlohmann::json;

// The fixture gives each test its own temporary folder and wraps the command: write prepares an
// input, run executes the program there and read fetches the result. run also leaves the program's
// error text in err, replacing that of the run before. The tests set the command against the
// game's ScrambledText and Base64 classes, so each direction is checked with code other than the
// command's own.
struct Scramble : ::testing::Test {
  test::TempFolder dir;
  std::string err;

  // Returns the exit status, or -1 when the program did not end normally. The shell splits args at
  // spaces, so the paths in it must hold none.
  int run(const std::string& args) {
    const std::string errFile = (dir / "stderr").string();
    const std::string cmd = std::string(TARVOK_SCRAMBLE) + " " + args + " 2>" + errFile;
    const int raw = std::system(cmd.c_str());
    std::ifstream in(errFile);
    err.assign(std::istreambuf_iterator<char>(in), {});
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
  std::string path(const std::string& name) { return (dir / name).string(); }
  void write(const std::string& name, const std::string& text) {
    std::ofstream(dir / name, std::ios::binary) << text;
  }
  // A missing file reads as an empty string, so a caller that needs the file must check the run's
  // status first.
  std::string read(const std::string& name) {
    std::ifstream in(dir / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(Scramble, EncodedFilesAreWhatTheGameReadsAndWhatTheGameKeepsDecodes) {
  // A configuration file, a coupon list and a set of avatar lines, Arabic included.
  const json files[] = {
      {{"adsFsLevel", 6}, {"promoType", "text"}, {"promoContent", "لعبة جديدة"}},
      {{"coupons", json::array({{{"id", "GIFT"}, {"prize", {{"pins", 5}}}}})}},
      {{"version", 3}, {"lines", {{"welcome", json::array({"أهلاً", "مرحباً"})}}}},
  };
  for (const json& doc : files) {
    SCOPED_TRACE(doc.dump());
    write("in.json", doc.dump(2));
    ASSERT_EQ(run("encode " + path("in.json") + " " + path("out.txt")), 0) << err;
    const std::string scrambled = read("out.txt");
    // The false turns off exceptions, so text that is not JSON comes back as a discarded value
    // that can be tested.
    EXPECT_TRUE(json::parse(scrambled, nullptr, false).is_discarded()) << "not readable as is";
    EXPECT_EQ(ScrambledText::readJson(scrambled), doc) << "the game's reader takes it";

    // The other way: a file as the game keeps it.
    GameRandom random(3);
    write("kept", Base64(random).encodeEncrypt(doc.dump()));
    ASSERT_EQ(run("decode " + path("kept") + " " + path("plain.json")), 0) << err;
    // Parsed values are compared, not text, so spacing and the order of keys do not matter.
    EXPECT_EQ(json::parse(read("plain.json")), doc);
    EXPECT_EQ(run("check " + path("kept")), 0) << err;
  }
  // The letters are random unless a seed is given.
  write("in.json", files[0].dump());
  ASSERT_EQ(run("--seed 5 encode " + path("in.json") + " " + path("a")), 0);
  ASSERT_EQ(run("--seed 5 encode " + path("in.json") + " " + path("b")), 0);
  // Two missing files would also compare equal, which is why both runs are asserted first.
  EXPECT_EQ(read("a"), read("b"));
}

TEST_F(Scramble, InputTheGameWouldNotUseIsRefusedWithNothingWritten) {
  GameRandom random(3);
  const std::string good = Base64(random).encodeEncrypt(json{{"adsFsLevel", 6}}.dump());
  std::string tampered = good;
  tampered[good.size() / 2] = '*';
  struct Case {
    const char* what;
    const char* command;
    std::string input;
  };
  // Being valid JSON is not enough: a list or a text at the top is refused in favour of an object,
  // and a list is refused when decoding as well.
  const Case cases[] = {
      {"not JSON", "encode", "{\"adsFsLevel\": 6,"},
      {"a list", "encode", "[1, 2]"},
      {"a text", "encode", "\"text\""},
      {"empty", "encode", ""},
      {"plain JSON", "decode", "{\"adsFsLevel\": 6}"},
      {"tampered", "decode", tampered},
      {"truncated", "decode", good.substr(0, good.size() / 2)},
      {"a scrambled list", "decode", Base64(random).encodeEncrypt("[1,2]")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write("in", c.input);
    // Clears any earlier output, so the check below speaks for this case alone. Removing a file
    // that does not exist is no error.
    std::filesystem::remove(dir / "out");
    EXPECT_EQ(run(std::string(c.command) + " " + path("in") + " " + path("out")), 1);
    EXPECT_FALSE(err.empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "out"));
  }
  // Status 1 means the input was refused or could not be read; the status 2 below means the
  // command line itself was wrong.
  EXPECT_EQ(run("decode " + path("absent") + " " + path("out")), 1);
  EXPECT_EQ(run("encode " + path("in")), 2) << "a missing file name";
  EXPECT_EQ(run("shuffle a b"), 2);
  // The seed must be a number. The files a and b are not prepared for this, as the status is to
  // come from the arguments alone.
  EXPECT_EQ(run("--seed x encode a b"), 2);
}

}  // namespace
}  // namespace tarvok::game
