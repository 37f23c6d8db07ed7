// A player's run through the real binary from level 1 to the last level: every level solved
// by a pin inside its answer, every puzzle seen once, the fixed first levels in catalogue
// order, the next ones drawn from the early part first, and the game-completed card at the
// end. The suite plays a 75-puzzle head of the catalogue (the fixed levels, the early draws
// and a few late ones); bench/catalogue_run.sh sets TARVOK_FULL_CATALOGUE_RUN=1 to play all
// of it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "support/DriverProcess.h"

namespace tarvok::game {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::DriverProcess;
using test::TempFolder;

constexpr int kFixedLevels = 36;  // lvlMapLimit1
constexpr int kEarlyLimit = 67;   // lvlMapLimit2
constexpr int kShortRun = 75;

bool inside(const json& flat, double x, double y) {
  bool in = false;
  const std::size_t n = flat.size() / 2;
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    const double xi = flat[2 * i], yi = flat[2 * i + 1], xj = flat[2 * j], yj = flat[2 * j + 1];
    if (((yi < y && y <= yj) || (yj < y && y <= yi)) && (xi <= x || xj <= x) &&
        xi + (y - yi) / (yj - yi) * (xj - xi) < x)
      in = !in;
  }
  return in;
}

// A point the player would pin: a circle's centre, else a polygon's hint target or box centre
// when inside it, else the first inside point of a grid over its box.
std::optional<std::pair<double, double>> answerPoint(const json& rec) {
  if (rec.contains("r") && !rec.contains("polys"))
    return std::pair{rec["center"]["x"].get<double>(), rec["center"]["y"].get<double>()};
  const json& flat = rec.contains("polys") ? rec["polys"][0] : rec["poly"];
  const json& c = rec.contains("polys") ? rec["centers"][0] : rec["center"];
  for (const json* p : {rec.contains("hintCenter") ? &rec["hintCenter"] : nullptr, &c})
    if (p && inside(flat, (*p)["x"], (*p)["y"]))
      return std::pair{(*p)["x"].get<double>(), (*p)["y"].get<double>()};
  double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
  for (std::size_t i = 0; i + 1 < flat.size(); i += 2) {
    x0 = std::min(x0, flat[i].get<double>());
    x1 = std::max(x1, flat[i].get<double>());
    y0 = std::min(y0, flat[i + 1].get<double>());
    y1 = std::max(y1, flat[i + 1].get<double>());
  }
  for (int i = 1; i < 40; ++i)
    for (int j = 1; j < 40; ++j) {
      const double x = x0 + (x1 - x0) * i / 40, y = y0 + (y1 - y0) * j / 40;
      if (inside(flat, x, y)) return std::pair{x, y};
    }
  return std::nullopt;
}

// The resources with the catalogue cut to its first `records` puzzles.
void shortResources(const std::string& folder, int records) {
  const fs::path res(TARVOK_RES_DIR);
  for (const auto& e : fs::directory_iterator(res))
    if (e.path().filename() != "puzzles.json")
      fs::create_directory_symlink(e.path(), fs::path(folder) / e.path().filename());
  std::ifstream in(res / "puzzles.json");
  const json all = json::parse(in);
  json head = json::array();
  for (int i = 0; i < records && i < static_cast<int>(all.size()); ++i) head.push_back(all[i]);
  std::ofstream(fs::path(folder) / "puzzles.json") << head.dump();
}

TEST(CatalogueRun, EveryLevelOnceToTheCompletedCard) {
  const bool full = std::getenv("TARVOK_FULL_CATALOGUE_RUN") != nullptr;
  TempFolder res;
  std::vector<std::string> flags{"--seed", "7", "--guidance", "off"};
  if (!full) {
    shortResources(res.path(), kShortRun);
    flags.insert(flags.end(), {"--res-dir", res.path()});
  }
  DriverProcess d(flags);
  ASSERT_TRUE(d.send({{"cmd", "tapOn"}, {"name", "playButton"}}).value("ok", false));
  d.send({{"cmd", "advance"}, {"ms", 2000}});
  json s = d.send({{"cmd", "state"}});
  ASSERT_EQ(s.value("scene", ""), "scene_level") << s.dump();
  const int records = s["catalogue"]["records"].get<int>();
  ASSERT_EQ(records, full ? records : kShortRun);

  std::set<int> seen;
  for (int level = 1; level <= records; ++level) {
    s = d.send({{"cmd", "state"}});
    ASSERT_EQ(s["level"], level) << s.dump();
    ASSERT_TRUE(s["puzzle"].is_number()) << "level " << level << ": " << s.dump();
    const int puzzle = s["puzzle"];
    EXPECT_TRUE(seen.insert(puzzle).second) << "level " << level << " repeats puzzle " << puzzle;
    if (level <= kFixedLevels)
      EXPECT_EQ(puzzle, level);
    else if (level <= kEarlyLimit)
      EXPECT_TRUE(puzzle > kFixedLevels && puzzle <= kEarlyLimit) << level << " " << puzzle;
    else
      EXPECT_GT(puzzle, kEarlyLimit) << "level " << level;

    const auto at = answerPoint(s["record"]);
    ASSERT_TRUE(at) << "puzzle " << puzzle << " has no point inside its answer";
    // An interstitial (the entrance's, a paced Next's) takes every tap while it stands: the
    // player closes it, here and over what follows a solve.
    d.send({{"cmd", "platform"}, {"service", "ads"}, {"close", true}});
    json tapped = d.send({{"cmd", "tapPicture"}, {"x", at->first}, {"y", at->second}});
    ASSERT_TRUE(tapped.value("ok", false)) << "puzzle " << puzzle << ": " << tapped.dump();
    json confirmed = d.send({{"cmd", "tapOn"}, {"image", "pin_confirm_sign.png"}});
    ASSERT_TRUE(confirmed.value("ok", false)) << "puzzle " << puzzle << ": " << confirmed.dump();
    d.send({{"cmd", "advance"}, {"ms", 4000}});
    // Next leads on; on the levels that ask for a rating it waits for a star first (and
    // shows the stars when tapped too early).
    bool onward = false;
    for (int attempt = 0; attempt < 3 && !onward; ++attempt) {
      if (!d.send({{"cmd", "find"}, {"name", "solvedStars"}})["matches"].empty()) {
        d.send({{"cmd", "tapOn"}, {"name", "solvedStars"}});
        d.send({{"cmd", "advance"}, {"ms", 1000}});
      }
      json next = d.send({{"cmd", "tapOn"}, {"image", "dialog_button_next.png"}});
      ASSERT_TRUE(next.value("ok", false)) << "puzzle " << puzzle << " not solved: " << next.dump();
      d.send({{"cmd", "advance"}, {"ms", 1500}});
      onward = d.send({{"cmd", "state"}})["level"] == level + 1;
    }
    ASSERT_TRUE(onward) << "level " << level << " does not lead on";
    // What follows a solve stands over the next level: a card is closed, the question
    // whether the game is liked answered. After the last one, the completed card stays.
    if (level == records) break;
    d.send({{"cmd", "advance"}, {"ms", 1000}});
    d.send({{"cmd", "platform"}, {"service", "ads"}, {"close", true}});  // a paced Next's ad
    if (!d.send({{"cmd", "find"}, {"name", "shareCard.closeIcon"}})["matches"].empty()) {
      d.send({{"cmd", "tapOn"}, {"name", "shareCard.closeIcon"}});
      d.send({{"cmd", "advance"}, {"ms", 1000}});
    }
    if (!d.send({{"cmd", "find"}, {"name", "popup.negative"}})["matches"].empty()) {
      d.send({{"cmd", "tapOn"}, {"name", "popup.negative"}});
      d.send({{"cmd", "advance"}, {"ms", 1000}});
    }
  }
  s = d.send({{"cmd", "state"}});
  EXPECT_EQ(s["level"], records + 1);
  EXPECT_TRUE(s["puzzle"].is_null()) << s.dump();
  EXPECT_EQ(static_cast<int>(seen.size()), records);
  EXPECT_EQ(s["files"]["settings1"]["maxSolvedLevelKey"], records);
  const json card = d.send({{"cmd", "find"}, {"text", "مبــــروك"}});
  ASSERT_EQ(card["matches"].size(), 1u) << card.dump();
  EXPECT_EQ(card["matches"][0]["text"], std::to_string(records) + " مبــــروك");
  EXPECT_EQ(d.finish(), 0);
}

}  // namespace
}  // namespace tarvok::game
