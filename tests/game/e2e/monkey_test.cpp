// A bounded monkey run through the real binary: random taps, drags, pinches, keys, advances,
// suspends and resumes, with now and then a pin on the answer so that levels are solved on the
// way. Whatever it does, the game answers every command, the wallet never goes negative and
// the solved level never goes back.
#include <gtest/gtest.h>

#include <random>

#include "support/DriverProcess.h"

namespace tarvok::game {
namespace {

using nlohmann::json;
using test::DriverProcess;

TEST(Monkey, RandomPlayNeverBreaksTheWalletOrTheLevel) {
  constexpr int kSteps = 1000;
  std::mt19937 rng(20261223);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  DriverProcess d({"--seed", "5"});
  json state = d.send({{"cmd", "state"}});
  ASSERT_TRUE(state.is_object());
  const int w = state["content"][0], h = state["content"][1];
  int64_t solved = 0;
  for (int step = 0; step < kSteps; ++step) {
    json cmd;
    switch (pick(0, 11)) {
      case 0:
      case 1:
        cmd = {{"cmd", "tap"}, {"x", pick(0, w)}, {"y", pick(0, h)}};
        break;
      case 2:
        cmd = {{"cmd", "drag"},
               {"from", {pick(0, w), pick(0, h)}},
               {"to", {pick(0, w), pick(0, h)}},
               {"ms", pick(50, 400)},
               {"steps", pick(2, 8)}};
        break;
      case 3:
        cmd = {{"cmd", "pinch"},
               {"center", {pick(0, w), pick(0, h)}},
               {"from", pick(20, 300)},
               {"to", pick(20, 600)},
               {"steps", pick(2, 6)}};
        break;
      case 4:
        cmd = {{"cmd", "key"}, {"name", pick(0, 3) == 0 ? "escape" : "back"}};
        break;
      case 5:
      case 6:
        cmd = {{"cmd", "advance"}, {"ms", pick(0, 3) == 0 ? pick(0, 200000) : pick(0, 3000)}};
        break;
      case 7:
        d.send({{"cmd", "suspend"}});
        d.send({{"cmd", "advance"}, {"ms", pick(0, 600000)}});
        cmd = {{"cmd", "resume"}};
        break;
      case 8:
        // The avatar's taps lead a new player through the first level's tutorial.
        cmd = {{"cmd", "tapOn"}, {"name", pick(0, 1) ? "playButton" : "avatarFace"}};
        break;
      case 9:
        cmd = {{"cmd", "tapOn"},
               {"image", pick(0, 1) ? "pin_confirm_sign.png" : "dialog_button_next.png"}};
        break;
      default: {
        // On the answer (or anywhere on the picture), as a player aiming would.
        const json& rec = state["record"];
        if (rec.is_object() && pick(0, 2) > 0) {
          cmd = {{"cmd", "tapPicture"}, {"x", rec["center"]["x"]}, {"y", rec["center"]["y"]}};
        } else {
          cmd = {{"cmd", "tapPicture"}, {"x", pick(-400, 400)}, {"y", pick(-400, 400)}};
        }
      }
    }
    json answer = d.send(cmd);
    ASSERT_TRUE(answer.is_object() && answer.contains("ok"))
        << "step " << step << ": " << cmd.dump() << " got no answer";
    state = d.send({{"cmd", "state"}});
    ASSERT_TRUE(state.is_object()) << "step " << step;
    for (const auto& [kind, count] : state["wallet"].items()) {
      ASSERT_GE(count.get<int64_t>(), 0)
          << "step " << step << ": " << kind << " after " << cmd.dump();
    }
    const json& settings = state["files"]["settings1"];
    const int64_t now = settings.is_object() ? settings.value("maxSolvedLevelKey", int64_t{0}) : 0;
    ASSERT_GE(now, solved) << "step " << step << ": the level went back after " << cmd.dump();
    solved = now;
  }
  EXPECT_GT(solved, 0) << "the run never solved a level: it tested little";
  EXPECT_EQ(d.finish(), 0);
}

}  // namespace
}  // namespace tarvok::game
