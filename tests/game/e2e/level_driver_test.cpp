// The level scene through the real binary: from the home screen's play button to a solved first
// level, by the puzzle's own coordinates, and on through the solved dialog's Next.
#include <gtest/gtest.h>

#include "support/DriverProcess.h"

namespace tarvok::game {
namespace {

using nlohmann::json;
using test::DriverProcess;

TEST(LevelDriver, TheFirstLevelSolvedByItsAnswersCentreLeadsToLevelTwo) {
  DriverProcess d({"--seed", "1", "--guidance", "off"});
  // Before the level scene exists there is no level and no picture to tap.
  json s = d.send({{"cmd", "state"}});
  EXPECT_TRUE(s["level"].is_null()) << s.dump();
  json refused = d.send({{"cmd", "tapPicture"}, {"x", 0}, {"y", 0}});
  EXPECT_FALSE(refused.value("ok", true));
  EXPECT_EQ(refused.value("error", ""), "no picture on screen");

  ASSERT_TRUE(d.send({{"cmd", "tapOn"}, {"name", "playButton"}}).value("ok", false));
  d.send({{"cmd", "advance"}, {"ms", 2000}});
  s = d.send({{"cmd", "state"}});
  ASSERT_EQ(s.value("scene", ""), "scene_level") << s.dump();
  EXPECT_EQ(s["level"], 1);
  EXPECT_EQ(s["puzzle"], 1);
  ASSERT_TRUE(s["record"].is_object());
  const json& centre = s["record"]["center"];

  json tapped = d.send({{"cmd", "tapPicture"}, {"x", centre["x"]}, {"y", centre["y"]}});
  ASSERT_TRUE(tapped.value("ok", false)) << tapped.dump();
  // The candidate stands on the point; its confirm sign places the pin.
  json confirmed = d.send({{"cmd", "tapOn"}, {"image", "pin_confirm_sign.png"}});
  ASSERT_TRUE(confirmed.value("ok", false)) << confirmed.dump();
  d.send({{"cmd", "advance"}, {"ms", 2000}});
  // The solved dialog; its Next button comes in after a moment and leads on.
  d.send({{"cmd", "advance"}, {"ms", 2000}});
  s = d.send({{"cmd", "state"}});
  EXPECT_EQ(s["level"], 1) << s.dump();
  json next = d.send({{"cmd", "tapOn"}, {"image", "dialog_button_next.png"}});
  ASSERT_TRUE(next.value("ok", false)) << next.dump();
  d.send({{"cmd", "advance"}, {"ms", 500}});
  s = d.send({{"cmd", "state"}});
  EXPECT_EQ(s["level"], 2) << s.dump();
  EXPECT_EQ(s["puzzle"], 2);
  EXPECT_EQ(s["files"]["settings1"]["maxSolvedLevelKey"], 1);
  EXPECT_EQ(s["wallet"]["pins"], 12);  // a correct pin costs nothing
  EXPECT_EQ(d.finish(), 0);
}

}  // namespace
}  // namespace tarvok::game
