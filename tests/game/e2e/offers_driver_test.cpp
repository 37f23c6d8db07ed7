// Earning through the real binary: a player with no pin left goes from the out-of-pins panel's
// store to the get-hints dialog for pins, watches a video there and gets the pins, and the
// dialog closes as no other video is ready; the same from a hint button with no credit left.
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

void writeFile(const std::string& dir, const std::string& name, const json& value) {
  std::ofstream(fs::path(dir) / name) << value.dump();
}

json wallet(int64_t pins, int64_t hints) {
  return {{"resources",
           {{"pins", pins},
            {"hintRadar", hints},
            {"hintCompass", hints},
            {"hintThree", hints},
            {"spins", 1},
            {"dailySpins", 1}}}};
}

// A player past the first levels (no tutorial) with the given wallet.
void seed(const TempFolder& data, int64_t pins, int64_t hints) {
  writeFile(data.path(), "coins", wallet(pins, hints));
  writeFile(data.path(), "settings1",
            {{"maxSolvedLevelKey", 4},
             {"hintUseExplain", json::array({true, true, true, 2})},
             {"hintUseExplainShown", true}});
}

void openLevel(DriverProcess& d) {
  d.send({{"cmd", "advance"}, {"ms", 3500}});
  ASSERT_TRUE(d.send({{"cmd", "tapOn"}, {"name", "playButton"}}).value("ok", false));
  d.send({{"cmd", "advance"}, {"ms", 3000}});
  ASSERT_EQ(d.send({{"cmd", "state"}}).value("scene", ""), "scene_level");
  // The play button's entrance ad takes every tap while it stands: the player closes it.
  d.send({{"cmd", "platform"}, {"service", "ads"}, {"close", true}});
}

// Watches the dialog's video to the end; no other video loads after it.
void watchLastVideo(DriverProcess& d) {
  json found = d.send({{"cmd", "find"}, {"name", "offer.watch"}});
  ASSERT_FALSE(found["matches"].empty()) << "no watch row: " << found.dump();
  ASSERT_TRUE(
      d.send({{"cmd", "platform"}, {"service", "ads"}, {"ad", "rewardedVideo"}, {"next", "noFill"}})
          .value("ok", false));
  ASSERT_TRUE(d.send({{"cmd", "tapOn"}, {"name", "offer.watch"}}).value("ok", false));
  d.send({{"cmd", "advance"}, {"ms", 1000}});
  json s = d.send({{"cmd", "state"}});
  EXPECT_EQ(s["overlay"], "popup_GetHints") << "the dialog waits for the video's reward";
  d.send({{"cmd", "advance"}, {"ms", 16000}});
}

TEST(OffersDriver, AtNoPinsTheStoresVideoPaysPinsAndTheDialogCloses) {
  TempFolder data;
  seed(data, 1, 3);
  // No pin is rebuilt while the test runs: the wallet holds what the offers give.
  TempFolder files;
  const std::string config = files.path() + "/config.json";
  std::ofstream(config) << json{{"pinGenLimit", 0}}.dump();
  DriverProcess d({"--seed", "1", "--data-dir", data.path(), "--config", config});
  openLevel(d);
  d.send({{"cmd", "advance"}, {"ms", 2000}});  // the question's video loads
  // The last pin, wrong: far from the answer.
  json s = d.send({{"cmd", "state"}});
  const json centre = s["record"]["center"];
  ASSERT_TRUE(centre.is_object()) << s["record"].dump();
  const double x =
      centre.value("x", 0.0) > 0 ? centre.value("x", 0.0) - 220 : centre.value("x", 0.0) + 220;
  json tapped = d.send({{"cmd", "tapPicture"}, {"x", x}, {"y", centre.value("y", 0.0)}});
  ASSERT_TRUE(tapped.value("ok", false)) << tapped.dump();
  ASSERT_TRUE(d.send({{"cmd", "tapOn"}, {"name", "pinConfirm"}}).value("ok", false));
  d.send({{"cmd", "advance"}, {"ms", 3000}});
  s = d.send({{"cmd", "state"}});
  ASSERT_EQ(s["wallet"]["pins"], 0) << s.dump();
  ASSERT_EQ(s["dialog"], "noPins");

  ASSERT_TRUE(d.send({{"cmd", "tapOn"}, {"name", "noPinsStore"}}).value("ok", false));
  d.send({{"cmd", "advance"}, {"ms", 800}});
  s = d.send({{"cmd", "state"}});
  ASSERT_EQ(s["overlay"], "popup_GetHints");
  EXPECT_EQ(s["files"]["settings1"]["VidwatchedFor"], "pins");
  watchLastVideo(d);
  s = d.send({{"cmd", "state"}});
  EXPECT_EQ(s["wallet"]["pins"], 2) << "the video's award for pins";
  EXPECT_TRUE(s["overlay"].is_null()) << "no other video is ready: the dialog closed";
  EXPECT_EQ(d.finish(), 0);
}

TEST(OffersDriver, AHintWithNoCreditOpensTheDialogForItsKindAndTheVideoPaysThatHint) {
  TempFolder data;
  seed(data, 12, 0);
  DriverProcess d({"--seed", "1", "--data-dir", data.path()});
  openLevel(d);
  d.send({{"cmd", "advance"}, {"ms", 2000}});
  // A wrong pin, so that every hint the puzzle has can be used.
  json s = d.send({{"cmd", "state"}});
  const json centre = s["record"]["center"];
  ASSERT_TRUE(centre.is_object());
  const double x =
      centre.value("x", 0.0) > 0 ? centre.value("x", 0.0) - 220 : centre.value("x", 0.0) + 220;
  ASSERT_TRUE(
      d.send({{"cmd", "tapPicture"}, {"x", x}, {"y", centre.value("y", 0.0)}}).value("ok", false));
  ASSERT_TRUE(d.send({{"cmd", "tapOn"}, {"name", "pinConfirm"}}).value("ok", false));
  d.send({{"cmd", "advance"}, {"ms", 3000}});
  s = d.send({{"cmd", "state"}});
  std::string kind;
  for (const char* k : {"hintCompass", "hintRadar", "hintThree"}) {
    if (s["hints"].value(k, false)) {
      kind = k;
      break;
    }
  }
  ASSERT_FALSE(kind.empty()) << s["hints"].dump();
  ASSERT_TRUE(d.send({{"cmd", "tapOn"}, {"name", kind}}).value("ok", false));
  d.send({{"cmd", "advance"}, {"ms", 800}});
  s = d.send({{"cmd", "state"}});
  ASSERT_EQ(s["overlay"], "popup_GetHints") << kind;
  EXPECT_EQ(s["files"]["settings1"]["VidwatchedFor"], kind);
  watchLastVideo(d);
  s = d.send({{"cmd", "state"}});
  EXPECT_EQ(s["wallet"][kind], 1) << kind;
  EXPECT_EQ(s["wallet"]["pins"], 11);
  EXPECT_TRUE(s["overlay"].is_null());
  EXPECT_EQ(d.finish(), 0);
}

// The back key while the video plays belongs to the video's screen: the level and the dialog
// stay under it, the video still pays, and once it has closed the key works again.
TEST(OffersDriver, TheBackKeyDuringTheVideoLeavesTheLevelAndTheDialogWhereTheyAre) {
  TempFolder data;
  seed(data, 1, 3);
  TempFolder files;
  const std::string config = files.path() + "/config.json";
  std::ofstream(config) << json{{"pinGenLimit", 0}}.dump();
  DriverProcess d({"--seed", "1", "--data-dir", data.path(), "--config", config});
  openLevel(d);
  d.send({{"cmd", "advance"}, {"ms", 2000}});
  json s = d.send({{"cmd", "state"}});
  const json centre = s["record"]["center"];
  ASSERT_TRUE(centre.is_object()) << s["record"].dump();
  const double x =
      centre.value("x", 0.0) > 0 ? centre.value("x", 0.0) - 220 : centre.value("x", 0.0) + 220;
  ASSERT_TRUE(
      d.send({{"cmd", "tapPicture"}, {"x", x}, {"y", centre.value("y", 0.0)}}).value("ok", false));
  ASSERT_TRUE(d.send({{"cmd", "tapOn"}, {"name", "pinConfirm"}}).value("ok", false));
  d.send({{"cmd", "advance"}, {"ms", 3000}});
  ASSERT_EQ(d.send({{"cmd", "state"}})["dialog"], "noPins");
  ASSERT_TRUE(d.send({{"cmd", "tapOn"}, {"name", "noPinsStore"}}).value("ok", false));
  d.send({{"cmd", "advance"}, {"ms", 800}});
  ASSERT_TRUE(d.send({{"cmd", "tapOn"}, {"name", "offer.watch"}}).value("ok", false));
  d.send({{"cmd", "advance"}, {"ms", 1000}});
  ASSERT_TRUE(d.send({{"cmd", "platform"}, {"service", "ads"}})["ads"].contains("showing"));
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(d.send({{"cmd", "key"}, {"name", "back"}}).value("consumed", false));
    d.send({{"cmd", "advance"}, {"ms", 1000}});
  }
  s = d.send({{"cmd", "state"}});
  EXPECT_EQ(s["scene"], "scene_level");
  EXPECT_EQ(s["overlay"], "popup_GetHints");
  d.send({{"cmd", "advance"}, {"ms", 16000}});
  s = d.send({{"cmd", "state"}});
  EXPECT_EQ(s["wallet"]["pins"], 2) << "the video paid";
  EXPECT_EQ(s["scene"], "scene_level");
  // Closed, the video lets the key through again: it closes what is open.
  const json before = s;
  d.send({{"cmd", "key"}, {"name", "back"}});
  d.send({{"cmd", "advance"}, {"ms", 1500}});
  s = d.send({{"cmd", "state"}});
  const auto where = [](const json& st) {
    return json::array({st["scene"], st["overlay"], st["dialog"]});
  };
  EXPECT_NE(where(s), where(before)) << before.dump();
  EXPECT_EQ(d.finish(), 0);
}

TEST(OffersDriver, AHintWithNoCreditBuysThroughTheDialogsBuyRow) {
  TempFolder data;
  seed(data, 12, 0);
  DriverProcess d({"--seed", "1", "--data-dir", data.path()});
  openLevel(d);
  // The radar needs no placed pin on the puzzles that have it; another kind when this one has
  // none.
  json s = d.send({{"cmd", "state"}});
  std::string kind;
  for (const char* k : {"hintRadar", "hintThree", "hintCompass"}) {
    if (s["hints"].value(k, false)) {
      kind = k;
      break;
    }
  }
  ASSERT_FALSE(kind.empty()) << s["hints"].dump();
  ASSERT_TRUE(d.send({{"cmd", "tapOn"}, {"name", kind}}).value("ok", false));
  d.send({{"cmd", "advance"}, {"ms", 800}});
  ASSERT_EQ(d.send({{"cmd", "state"}})["overlay"], "popup_GetHints");
  ASSERT_TRUE(d.send({{"cmd", "tapOn"}, {"name", "offer.buy"}}).value("ok", false));
  d.send({{"cmd", "advance"}, {"ms", 1000}});
  s = d.send({{"cmd", "state"}});
  EXPECT_TRUE(s["overlay"].is_null()) << "the dialog closed before the buy dialog opened";
  ASSERT_EQ(s["purchases"]["buyDialog"], true) << s.dump();
  ASSERT_TRUE(d.send({{"cmd", "tapOn"}, {"name", "buyRow1"}}).value("ok", false));
  d.send({{"cmd", "advance"}, {"ms", 1500}});
  s = d.send({{"cmd", "state"}});
  // The first bundle: 15 pins and 2 of each hint.
  EXPECT_EQ(s["wallet"]["pins"], 12 + 15);
  EXPECT_EQ(s["wallet"][kind], 2);
  EXPECT_EQ(d.finish(), 0);
}

}  // namespace
}  // namespace tarvok::game
