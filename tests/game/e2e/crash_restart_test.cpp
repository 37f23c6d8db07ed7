// Killed at the moment of each update the game writes to more than one store, and started
// again over the same folder: the update counts exactly once. The child dies by the driver's
// test hook `crashAt` (SIGKILL at that step of the write), not by timing luck.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/DriverProcess.h"
#include "support/LoopbackServer.h"

namespace tarvok::game {
namespace {

using nlohmann::json;
using test::DriverProcess;
using test::TempFolder;
namespace fs = std::filesystem;

constexpr int kKilled = 128 + 9;

void writeFile(const std::string& dir, const std::string& name, const json& value) {
  std::ofstream(fs::path(dir) / name) << value.dump();
}

json readFile(const std::string& dir, const std::string& name) {
  std::ifstream in(fs::path(dir) / name);
  if (!in) return nullptr;
  return json::parse(in, nullptr, false);
}

// The home screen counts its check of the game services' runtime on each visit (a store write
// of its own); these runs leave it out so the stores hold only what the test follows.
std::string noServicesCheck(const TempFolder& folder) {
  const std::string path = folder.path() + "/config.json";
  std::ofstream(path) << json{{"googleServiceChecks", 0}}.dump();
  return path;
}

json wallet(int64_t pins) {
  return {{"resources",
           {{"pins", pins},
            {"hintRadar", 3},
            {"hintCompass", 3},
            {"hintThree", 3},
            {"spins", 1},
            {"dailySpins", 1}}}};
}

void openLevel(DriverProcess& d) {
  ASSERT_TRUE(d.send({{"cmd", "tapOn"}, {"name", "playButton"}}).value("ok", false));
  d.send({{"cmd", "advance"}, {"ms", 2000}});
  ASSERT_EQ(d.send({{"cmd", "state"}}).value("scene", ""), "scene_level");
}

void placePin(DriverProcess& d, double x, double y) {
  ASSERT_TRUE(d.send({{"cmd", "tapPicture"}, {"x", x}, {"y", y}}).value("ok", false));
  d.send({{"cmd", "tapOn"}, {"image", "pin_confirm_sign.png"}});  // may not answer: killed
}

// What the killed run left half written: the journal, and at least one store that is not yet
// what the journal says. After the next start every store is what the journal says.
json journalOf(const std::string& dir) {
  json j = readFile(dir, "journal");
  EXPECT_TRUE(j.is_object() && j["files"].is_object()) << "no journal left by the killed run";
  return j.is_object() ? j["files"] : json::object();
}
void expectFinished(const std::string& dir, const json& files) {
  EXPECT_FALSE(fs::exists(fs::path(dir) / "journal"));
  for (const auto& [name, content] : files.items()) {
    EXPECT_EQ(readFile(dir, name), content) << name;
  }
}

TEST(CrashRestart, AWrongPinAndABuiltPinCountOnceWhenKilledBetweenTheirStores) {
  TempFolder data;
  writeFile(data.path(), "coins", wallet(5));
  TempFolder configDir;
  const std::vector<std::string> base = {
      "--data-dir", data.path(), "--time-source", "off",
      "--seed",     "1",         "--config",      noServicesCheck(configDir),
      "--guidance", "off"};
  auto flags = [&](int64_t uptimeMs) {
    auto f = base;
    f.insert(f.end(), {"--uptime-ms", std::to_string(uptimeMs)});
    return f;
  };
  {
    // The wrong pin: its record is written, the run dies before its cost is.
    DriverProcess d(flags(3600000));
    openLevel(d);
    ASSERT_TRUE(d.send({{"cmd", "crashAt"}, {"step", "settings1"}}).value("ok", false));
    placePin(d, 150, 150);
    EXPECT_EQ(d.finish(), kKilled);
  }
  json files = journalOf(data.path());
  EXPECT_EQ(readFile(data.path(), "coins")["resources"]["pins"], 5);
  EXPECT_EQ(readFile(data.path(), "settings1")["usedPins"], 1);
  {
    DriverProcess d(flags(3600000));
    json s = d.send({{"cmd", "state"}});  // started: the journal is read before anything
    expectFinished(data.path(), files);
    EXPECT_EQ(s["wallet"]["pins"], 4);
    EXPECT_EQ(s["files"]["settings1"]["usedPins"], 1);
    EXPECT_EQ(s["files"]["settings1"]["placedPins"].size(), 1u);
    // The pin under construction is built; the run dies between the pin and its mark.
    d.send({{"cmd", "advance"}, {"ms", 4000}});
    ASSERT_TRUE(d.send({{"cmd", "crashAt"}, {"step", "coins"}}).value("ok", false));
    d.send({{"cmd", "advance"}, {"ms", 120000}});
    EXPECT_EQ(d.finish(), kKilled);
  }
  files = journalOf(data.path());
  EXPECT_EQ(readFile(data.path(), "coins")["resources"]["pins"], 5);
  {
    // Started again a little later: the pin built is there once, and the next build goes on
    // from its mark.
    DriverProcess d(flags(3600000 + 130000));
    d.send({{"cmd", "advance"}, {"ms", 3500}});
    json s = d.send({{"cmd", "state"}});
    EXPECT_EQ(s["wallet"]["pins"], 5) << "the built pin was credited again";
    EXPECT_EQ(s["files"]["coins"]["resources"]["pins"], 5);
    EXPECT_FALSE(fs::exists(fs::path(data.path()) / "journal"));
    EXPECT_EQ(d.finish(), 0);
  }
}

TEST(CrashRestart, TheDailySpinAndItsDateCountOnce) {
  test::LoopbackServer server;
  server.server().Get("/", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("Date", "Tue, 22 Dec 2026 22:30:00 GMT");
    res.set_content("", "text/plain");
  });
  TempFolder data;
  json coins = wallet(12);
  coins["resources"]["spins"] = 0;
  coins["resources"]["dailySpins"] = 0;
  writeFile(data.path(), "coins", coins);
  writeFile(data.path(), "settings1", {{"wheelLastSpin", "2026-12-21"}});
  const std::vector<std::string> flags = {"--data-dir",    data.path(),  "--time-source",
                                          server.url("/"), "--timezone", "UTC"};
  {
    // The clock syncs at start, and the daily check runs on the sync.
    std::vector<std::string> f = flags;
    f.insert(f.end(), {"--crash-at", "coins"});
    DriverProcess d(f);
    d.send({{"cmd", "advance"}, {"ms", 1000}});
    EXPECT_EQ(d.finish(), kKilled);
  }
  json files = journalOf(data.path());
  {
    DriverProcess d(flags);
    d.send({{"cmd", "advance"}, {"ms", 1000}});
    json s = d.send({{"cmd", "state"}});
    EXPECT_FALSE(fs::exists(fs::path(data.path()) / "journal"));
    EXPECT_EQ(s["files"]["coins"], files["coins"]);
    EXPECT_EQ(s["wallet"]["dailySpins"], 1);
    EXPECT_EQ(s["wallet"]["spins"], 1);
    EXPECT_EQ(s["files"]["settings1"]["wheelLastSpin"], "2026-12-22");
    EXPECT_EQ(d.finish(), 0);
  }
}

TEST(CrashRestart, ASolvedLevelAndWhatTheAchievementsCountOfItCountOnce) {
  TempFolder data;
  writeFile(data.path(), "settings1", {{"maxSolvedLevelKey", 10}});
  writeFile(data.path(), "level_mapper", {{"map", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}});
  TempFolder configDir;
  const std::vector<std::string> flags = {"--data-dir", data.path(), "--seed",
                                          "1",          "--config",  noServicesCheck(configDir)};
  {
    DriverProcess d(flags);
    openLevel(d);
    json s = d.send({{"cmd", "state"}});
    ASSERT_EQ(s["level"], 11);
    const json centre = s["record"]["center"];
    ASSERT_TRUE(d.send({{"cmd", "crashAt"}, {"step", "settings1"}}).value("ok", false));
    placePin(d, centre["x"], centre["y"]);
    d.send({{"cmd", "advance"}, {"ms", 2500}});
    EXPECT_EQ(d.finish(), kKilled);
  }
  json files = journalOf(data.path());
  EXPECT_TRUE(files.contains("aches")) << files.dump();
  {
    DriverProcess d(flags);
    json s = d.send({{"cmd", "state"}});
    expectFinished(data.path(), files);
    EXPECT_EQ(s["files"]["settings1"]["maxSolvedLevelKey"], 11);
    EXPECT_EQ(d.finish(), 0);
  }
}

// A returning player whose stores were damaged while the game was away (cut short, emptied,
// overwritten) finds the level and the pins the last run left: each store is read from the copy
// the game writes beside it, and the next change writes the store whole again.
TEST(CrashRestart, AReturningPlayerKeepsTheProgressOfStoresDamagedWhileAway) {
  TempFolder data;
  writeFile(data.path(), "settings1", {{"maxSolvedLevelKey", 10}});
  writeFile(data.path(), "level_mapper", {{"map", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}});
  TempFolder configDir;
  const std::vector<std::string> flags = {"--data-dir", data.path(), "--seed",
                                          "1",          "--config",  noServicesCheck(configDir),
                                          "--guidance", "off"};
  {
    DriverProcess d(flags);
    openLevel(d);
    const json centre = d.send({{"cmd", "state"}})["record"]["center"];
    placePin(d, centre["x"].get<double>() + 300, centre["y"].get<double>() + 300);  // wrong
    d.send({{"cmd", "advance"}, {"ms", 3000}});
    placePin(d, centre["x"], centre["y"]);
    d.send({{"cmd", "advance"}, {"ms", 3000}});
    const json s = d.send({{"cmd", "state"}});
    ASSERT_EQ(s["files"]["settings1"]["maxSolvedLevelKey"], 11) << s.dump();
    ASSERT_EQ(s["wallet"]["pins"], 11);
    EXPECT_EQ(d.finish(), 0);
  }
  const std::vector<std::pair<const char*, std::string>> damage = {
      {"settings1", "{\"maxSolvedLev"}, {"coins", ""}, {"level_mapper", "\xff\xfe garbage"}};
  for (const auto& [name, bytes] : damage) {
    std::ofstream(fs::path(data.path()) / name, std::ios::binary | std::ios::trunc) << bytes;
  }
  DriverProcess d(flags);
  json s = d.send({{"cmd", "state"}});
  EXPECT_EQ(s["wallet"]["pins"], 11);
  openLevel(d);
  s = d.send({{"cmd", "state"}});
  ASSERT_EQ(s["level"], 12) << s.dump();
  ASSERT_TRUE(s["record"].is_object()) << s.dump();
  EXPECT_EQ(s["files"]["level_mapper"]["map"][10], 11);
  placePin(d, 200, 0);  // far from both differences, on the left
  d.send({{"cmd", "advance"}, {"ms", 3000}});
  s = d.send({{"cmd", "state"}});
  EXPECT_EQ(s["wallet"]["pins"], 10);
  EXPECT_EQ(s["files"]["settings1"]["maxSolvedLevelKey"], 11);
  EXPECT_EQ(s["files"]["coins"], json({{"resources", s["wallet"]}})) << s.dump();
  EXPECT_EQ(d.finish(), 0);
}

// A spin is taken when the wheel starts turning and its prize paid when it stops: killed in
// between (here at the start of the prize's write), the next start pays the drawn prize once.
TEST(CrashRestart, AWheelTurnCutShortByAKillIsPaidOnceAtTheNextStart) {
  auto spinOnce = [](DriverProcess& d) {
    ASSERT_TRUE(d.send({{"cmd", "scene"}, {"name", "scene_wheel"}}).value("ok", false));
    d.send({{"cmd", "advance"}, {"ms", 1500}});
    d.send({{"cmd", "key"}, {"name", "back"}});  // the first visit's help popup
    d.send({{"cmd", "advance"}, {"ms", 500}});
    ASSERT_TRUE(d.send({{"cmd", "tapOn"}, {"name", "spinButton"}}).value("ok", false));
    d.send({{"cmd", "advance"}, {"ms", 1000}});
    ASSERT_TRUE(d.send({{"cmd", "state"}})["wheel"].value("spinning", false));
  };
  TempFolder configDir;
  const std::string config = noServicesCheck(configDir);
  json paid;  // the wallet of a turn that ran its course
  {
    TempFolder data;
    writeFile(data.path(), "coins", wallet(12));
    DriverProcess d({"--data-dir", data.path(), "--seed", "3", "--config", config});
    spinOnce(d);
    d.send({{"cmd", "advance"}, {"ms", 12000}});
    json s = d.send({{"cmd", "state"}});
    paid = s["wallet"];
    EXPECT_FALSE(s["files"]["settings1"].contains("wheelPendingPrize"));
    EXPECT_EQ(d.finish(), 0);
  }
  ASSERT_EQ(paid["dailySpins"], 0);
  TempFolder data;
  writeFile(data.path(), "coins", wallet(12));
  const std::vector<std::string> flags = {"--data-dir", data.path(), "--seed",
                                          "3",          "--config",  config};
  {
    DriverProcess d(flags);
    spinOnce(d);
    json s = d.send({{"cmd", "state"}});
    EXPECT_TRUE(s["files"]["settings1"].contains("wheelPendingPrize"));
    EXPECT_EQ(s["wallet"]["dailySpins"], 0);
    ASSERT_TRUE(d.send({{"cmd", "crashAt"}, {"step", "journal"}}).value("ok", false));
    d.send({{"cmd", "advance"}, {"ms", 12000}});
    EXPECT_EQ(d.finish(), kKilled);
  }
  for (int run = 0; run < 2; ++run) {
    DriverProcess d(flags);
    json s = d.send({{"cmd", "state"}});
    EXPECT_EQ(s["wallet"], paid) << "run " << run;
    EXPECT_FALSE(s["files"]["settings1"].contains("wheelPendingPrize")) << "run " << run;
    EXPECT_EQ(d.finish(), 0);
  }
}

}  // namespace
}  // namespace tarvok::game
