// The wheel through the driver, as a QA script plays it: open the scene by name, spin with the
// named button, read the drawn slot and the wallet from "state".
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/DriverProcess.h"

namespace tarvok::game {
namespace {

using nlohmann::json;
using test::DriverProcess;

TEST(WheelDriver, ASpinReportsItsSlotAndPaysIt) {
  DriverProcess d({"--seed", "7"});
  d.send({{"cmd", "advance"}, {"ms", 500}});
  EXPECT_FALSE(d.send({{"cmd", "scene"}, {"name", "scene_nowhere"}}).value("ok", true));
  ASSERT_TRUE(d.send({{"cmd", "scene"}, {"name", "scene_wheel"}, {"ms", 300}}).value("ok", false));
  d.send({{"cmd", "advance"}, {"ms", 1500}});
  json s = d.send({{"cmd", "state"}});
  EXPECT_EQ(s["scene"], "scene_wheel");
  EXPECT_EQ(s["overlay"], "popup_scene") << "the wheel's help on the first visit";
  EXPECT_EQ(s["wheel"]["lastSlot"], 0);
  d.send({{"cmd", "key"}, {"name", "back"}});
  d.send({{"cmd", "advance"}, {"ms", 500}});
  const json before = d.send({{"cmd", "state"}})["wallet"];

  ASSERT_TRUE(d.send({{"cmd", "tapOn"}, {"name", "spinButton"}}).value("ok", false));
  d.send({{"cmd", "advance"}, {"ms", 1000}});
  s = d.send({{"cmd", "state"}});
  EXPECT_TRUE(s["wheel"]["spinning"]);
  EXPECT_EQ(s["wallet"]["spins"], 0);
  d.send({{"cmd", "advance"}, {"ms", 8000}});
  s = d.send({{"cmd", "state"}});
  EXPECT_FALSE(s["wheel"]["spinning"]);
  const int slot = s["wheel"]["lastSlot"];
  ASSERT_GE(slot, 1);
  ASSERT_LE(slot, 6);
  // The default slots: 3 pins, 6 pins, a compass, compass and one-of-three, three hints, and
  // the surprise (three hints and 10 pins).
  const int pins[] = {3, 6, 0, 0, 0, 10};
  const int compass[] = {0, 0, 1, 1, 1, 1};
  EXPECT_EQ(s["wallet"]["pins"], before["pins"].get<int>() + pins[slot - 1]);
  EXPECT_EQ(s["wallet"]["hintCompass"], before["hintCompass"].get<int>() + compass[slot - 1]);
  EXPECT_TRUE(d.send({{"cmd", "find"}, {"name", "prizeDialog"}})["matches"].size() == 1);
  EXPECT_TRUE(d.send({{"cmd", "find"}, {"name", "buySpinsButton"}})["matches"].size() == 1);
  EXPECT_EQ(d.finish(), 0);
}

}  // namespace
}  // namespace tarvok::game
