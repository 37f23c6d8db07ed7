// The headless driver end to end: the real binary, a fresh documents folder, lines in and out.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/DriverProcess.h"

namespace tarvok::test {
namespace {

using nlohmann::json;

// A fresh process starts on the main menu with no overlay and its clock at 0, so time already
// counted before the first command would show here.
TEST(Driver, AnswersStateAndEndsCleanlyAtEndOfInput) {
  DriverProcess d;
  json s = d.send({{"cmd", "state"}});
  // The default is false, so a reply without an ok field fails too.
  ASSERT_TRUE(s.value("ok", false)) << s.dump();
  EXPECT_EQ(s["scene"], "scene_main_menu");
  EXPECT_TRUE(s["overlay"].is_null());
  EXPECT_EQ(s["now_ms"], 0);
  EXPECT_EQ(d.finish(), 0);
}

// One process takes the whole table in turn, so a line that upsets the driver also shows in the
// answers to the lines after it.
TEST(Driver, BadLinesAreAnsweredAndTheDriverGoesOn) {
  DriverProcess d;
  struct Case {
    const char* line;
    // A fragment looked for inside the reply's error text, so the rest of the message may change
    // freely.
    const char* error;
  } cases[] = {
      {"not json at all", "malformed"},
      {"[1, 2]", "not a JSON object"},
      {R"({"nocmd": 1})", "missing field: cmd"},
      {R"({"cmd": "fly"})", "unknown command"},
      {R"({"cmd": "advance"})", "ms"},
      {R"({"cmd": "advance", "ms": "soon"})", "ms"},
      {R"({"cmd": "tap", "x": 1})", "x and y"},
      {R"({"cmd": "touch", "id": 1, "phase": "hover", "x": 1, "y": 2})", "phase"},
      {R"({"cmd": "tapOn", "text": "no such text anywhere"})", "nothing visible"},
      {R"({"cmd": "tree", "name": "no-such-node"})", "no object"},
      {R"({"cmd": "drag", "from": [1], "to": [2, 3]})", "from and to"},
  };
  for (const auto& c : cases) {
    // Sent as raw text, because a json value could not carry the malformed line.
    json a = d.sendRaw(c.line);
    ASSERT_TRUE(a.is_object()) << c.line;
    // Here the default is true, so a reply that leaves out ok does not pass as a refusal.
    EXPECT_FALSE(a.value("ok", true)) << c.line;
    EXPECT_NE(a.value("error", "").find(c.error), std::string::npos) << c.line << " -> " << a;
  }
  EXPECT_TRUE(d.send({{"cmd", "state"}}).value("ok", false));
  EXPECT_EQ(d.finish(), 0);
}

TEST(Driver, AdvanceMovesTheVirtualClockOnly) {
  DriverProcess d({"--wallclock", "2026-12-22T10:00:00Z", "--uptime-ms", "5000"});
  json a = d.send({{"cmd", "advance"}, {"ms", 2500}});
  // The driver's own time counts from 0, whatever wall clock and uptime it was started with.
  EXPECT_EQ(a["now_ms"], 2500);
  json s = d.send({{"cmd", "state"}});
  // The first number is the --wallclock moment in Unix milliseconds; the advance adds its 2500 to
  // it, just as the uptime goes from 5000 to 7500.
  EXPECT_EQ(s["wallclock_ms"], 1797933600000LL + 2500);
  EXPECT_EQ(s["uptime_ms"], 7500);
}

TEST(Driver, FindsTheTitleAndDescribesTheTree) {
  DriverProcess d;
  // The home screen draws its words as pictures; the settings panel's title is text.
  ASSERT_TRUE(d.send({{"cmd", "tapOn"}, {"name", "settingsButton"}}).value("ok", false));
  // The panel gets a second of virtual time before its title is looked for.
  d.send({{"cmd", "advance"}, {"ms", 1000}});
  json f = d.send({{"cmd", "find"}, {"text", "إعدادات"}});
  ASSERT_TRUE(f.value("ok", false)) << f;
  // Exactly one match makes index 0 below the title itself.
  ASSERT_EQ(f["matches"].size(), 1u);
  EXPECT_EQ(f["matches"][0]["type"], "text");
  auto b = f["matches"][0]["bounds"];
  EXPECT_GT(b[2].get<double>(), 50);  // laid out with a real width
  json t = d.send({{"cmd", "tree"}, {"name", "scenes"}});
  ASSERT_TRUE(t.value("ok", false));
  EXPECT_EQ(t["tree"]["name"], "scenes");
  json tap = d.send({{"cmd", "tapOn"}, {"text", "إعدادات"}});
  EXPECT_TRUE(tap.value("ok", false)) << tap;
  json k = d.send({{"cmd", "key"}, {"name", "f"}});
  // The command succeeds even when nobody wants the key; consumed reports that separately.
  EXPECT_TRUE(k.value("ok", false));
  EXPECT_FALSE(k["consumed"].get<bool>());  // nothing takes an ordinary key
}

TEST(Driver, ScreenshotWritesThePictureAtTheScale) {
  TempFolder tmp;
  DriverProcess d({"--scale", "0.25"});
  std::string path = tmp.path() + "/shot.png";
  json a = d.send({{"cmd", "screenshot"}, {"path", path}});
  ASSERT_TRUE(a.value("ok", false)) << a;
  EXPECT_EQ(a["width"], 200);
  // 1422 * 0.25 is 355.5, and the picture's height is rounded up to 356.
  EXPECT_EQ(a["height"], 356);
  EXPECT_TRUE(std::filesystem::exists(path));
  // A folder that cannot exist: its parent is a file.
  std::string blocked = path + "/x.png";
  // This must follow the successful shot, which creates the file that blocks the path.
  EXPECT_FALSE(d.send({{"cmd", "screenshot"}, {"path", blocked}}).value("ok", true));
}

TEST(Driver, EachDeviceProfileGetsItsContentSize) {
  // 1422 high on tall screens, tablets and Android phones of 3.9 inches or more, else 800 wide.
  struct Case {
    const char* device;
    double w, h;
  } cases[] = {{"desktop", 800, 1422}, {"iphone4", 800, 1200}, {"iphonex", 657, 1422},
               {"ipad", 1067, 1422},   {"android", 800, 1422}, {"android-small", 800, 1333},
               {"kindle", 889, 1422}};
  for (const auto& c : cases) {
    // The profile is a start flag, so each case needs its own process.
    DriverProcess d({"--device", c.device, "--scale", "0.5"});
    json s = d.send({{"cmd", "state"}});
    ASSERT_TRUE(s.value("ok", false)) << c.device << " " << s;
    // The table holds doubles, but json compares numbers by value, so whole numbers in the reply
    // still match.
    EXPECT_EQ(s["content"], json::array({c.w, c.h})) << c.device;
    TempFolder tmp;
    json shot = d.send({{"cmd", "screenshot"}, {"path", tmp.path() + "/s.png"}});
    // Adding 0.5 before the cut to int rounds halves up: iphonex is 657 wide, 657 * 0.5 is 328.5,
    // and the shot is 329.
    EXPECT_EQ(shot["width"], static_cast<int>(c.w * 0.5 + 0.5)) << c.device;
    EXPECT_EQ(shot["height"], static_cast<int>(c.h * 0.5 + 0.5)) << c.device;
  }
}

TEST(Driver, QuitEndsWithStatusZero) {
  DriverProcess d;
  // The reply to quit still arrives before the process ends.
  EXPECT_TRUE(d.send({{"cmd", "quit"}}).value("ok", false));
  EXPECT_EQ(d.finish(), 0);
}

TEST(Driver, UnknownFlagOrProfileIsRefusedAtStart) {
  DriverProcess bad({"--device", "toaster"});
  // No command is sent: the arguments alone end the process, with status 2 rather than the 0 of a
  // normal end.
  EXPECT_EQ(bad.finish(), 2);
}

}  // namespace
}  // namespace tarvok::test
