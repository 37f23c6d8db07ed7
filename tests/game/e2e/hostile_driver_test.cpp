// Hostile documents folders through the real binary: whatever the stores hold, the game
// starts, plays and saves.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/DriverProcess.h"

namespace tarvok::game {
namespace {

using nlohmann::json;
using test::DriverProcess;
using test::TempFolder;
namespace fs = std::filesystem;

constexpr const char* kSaveFailed = "تعذّر حفظ تقدمك على هذا الجهاز";

void writeRaw(const std::string& dir, const std::string& name, const std::string& text) {
  std::ofstream(fs::path(dir) / name, std::ios::binary) << text;
}

void openLevel(DriverProcess& d) {
  ASSERT_TRUE(d.send({{"cmd", "tapOn"}, {"name", "playButton"}}).value("ok", false));
  d.send({{"cmd", "advance"}, {"ms", 2000}});
  ASSERT_EQ(d.send({{"cmd", "state"}}).value("scene", ""), "scene_level");
}

size_t shown(DriverProcess& d, const char* text) {
  json found = d.send({{"cmd", "find"}, {"text", text}});
  return found["matches"].size();
}

// A folder where "settings1" belongs: progress cannot be saved. The player is told once, and
// plays on with the progress of this run.
TEST(HostileDriver, AStoreThatCannotBeWrittenIsToldOnceAndTheGameGoesOn) {
  TempFolder data;
  fs::create_directories(fs::path(data.path()) / "settings1");
  DriverProcess d({"--data-dir", data.path(), "--seed", "1", "--guidance", "off"});
  d.send({{"cmd", "advance"}, {"ms", 100}});
  EXPECT_EQ(shown(d, kSaveFailed), 1u);
  d.send({{"cmd", "advance"}, {"ms", 5000}});
  EXPECT_EQ(shown(d, kSaveFailed), 0u);  // it goes by itself
  openLevel(d);
  json s = d.send({{"cmd", "state"}});
  ASSERT_TRUE(d.send({{"cmd", "tapPicture"}, {"x", 150}, {"y", 150}}).value("ok", false));
  ASSERT_TRUE(d.send({{"cmd", "tapOn"}, {"image", "pin_confirm_sign.png"}}).value("ok", false));
  d.send({{"cmd", "advance"}, {"ms", 100}});
  EXPECT_EQ(shown(d, kSaveFailed), 0u);  // once per run
  EXPECT_EQ(d.send({{"cmd", "state"}})["wallet"]["pins"], 11);
  EXPECT_EQ(d.finish(), 0);
}

// A store nested 60,000 deep crashed every launch (it is written during start-up); 1,100
// stored wrong pins grew without end; temporary files of interrupted writes piled up.
TEST(HostileDriver, DeepStoresLeftoversAndAThousandStoredPinsAreSurvived) {
  TempFolder data;
  writeRaw(data.path(), "settings1", std::string(60000, '[') + std::string(60000, ']'));
  writeRaw(data.path(), "coins.tmp-Xy12Ab", "{\"resources\":");
  writeRaw(data.path(), "settings1.tmp-000001", "");
  {
    DriverProcess d({"--data-dir", data.path(), "--seed", "1", "--guidance", "off"});
    d.send({{"cmd", "advance"}, {"ms", 100}});
    json s = d.send({{"cmd", "state"}});
    ASSERT_TRUE(s.is_object()) << "the game did not start";
    // Rewritten whole: the notifications mark and the home screen's services-check count.
    EXPECT_EQ(s["files"]["settings1"],
              (json{{"googleServiceCheckCount", 1}, {"notiAsked2", true}}));
    EXPECT_FALSE(fs::exists(fs::path(data.path()) / "coins.tmp-Xy12Ab"));
    EXPECT_FALSE(fs::exists(fs::path(data.path()) / "settings1.tmp-000001"));
    EXPECT_EQ(d.finish(), 0);
  }
  json pins = json::array();
  for (int i = 0; i < 1100; ++i) pins.push_back({{"x", 100 + i % 50}, {"y", 100 + i / 50}});
  writeRaw(data.path(), "settings1", json{{"maxSolvedLevelKey", 4}, {"placedPins", pins}}.dump());
  DriverProcess d({"--data-dir", data.path(), "--seed", "1", "--guidance", "off"});
  openLevel(d);
  EXPECT_EQ(d.send({{"cmd", "find"}, {"name", "placedPin"}})["matches"].size(), 50u);
  ASSERT_TRUE(d.send({{"cmd", "tapPicture"}, {"x", 150}, {"y", 150}}).value("ok", false));
  ASSERT_TRUE(d.send({{"cmd", "tapOn"}, {"image", "pin_confirm_sign.png"}}).value("ok", false));
  json stored = d.send({{"cmd", "state"}})["files"]["settings1"]["placedPins"];
  ASSERT_EQ(stored.size(), 50u);  // the oldest went first
  EXPECT_NEAR(stored[0]["x"].get<double>(), pins[1051]["x"].get<double>(), 1e-6);
  EXPECT_NEAR(stored[0]["y"].get<double>(), pins[1051]["y"].get<double>(), 1e-6);
  EXPECT_EQ(d.finish(), 0);
}

}  // namespace
}  // namespace tarvok::game
