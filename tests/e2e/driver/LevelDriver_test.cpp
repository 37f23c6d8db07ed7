// Playing a level through the driver as a QA script does: the candidate's named parts, what
// `state` tells of the scene, a tap the picture did not take, screenshots and pinches.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "support/DriverProcess.h"

namespace tarvok::test {
namespace {

using nlohmann::json;

struct LevelDriver {
  DriverProcess d{{"--wallclock", "2026-12-22T10:00:00Z", "--guidance", "off"}};
  json send(const json& c) { return d.send(c); }
  json state() { return send({{"cmd", "state"}}); }
  void advance(int ms) { send({{"cmd", "advance"}, {"ms", ms}}); }
  json tapPicture(double x, double y) { return send({{"cmd", "tapPicture"}, {"x", x}, {"y", y}}); }
  json tapOn(const std::string& name) { return send({{"cmd", "tapOn"}, {"name", name}}); }
  // The home screen's play button opens the level.
  void openLevel() {
    advance(1000);
    ASSERT_TRUE(tapOn("playButton").value("ok", false));
    advance(3000);
    ASSERT_EQ(state()["scene"], "scene_level");
  }
  json answer() {
    const json r = state()["record"];
    return r.contains("hintCenter") ? r["hintCenter"] : r["center"];
  }
};

TEST(LevelDriver, StateTellsWhatTheAvatarShowsAndSays) {
  LevelDriver g;
  g.openLevel();
  json s = g.state();
  EXPECT_FALSE(s["avatar"]["shown"].get<bool>());
  EXPECT_TRUE(s["avatar"]["line"].is_null());
  // A wrong pin lets the compass point; its first use is explained.
  const json a = g.answer();
  ASSERT_TRUE(g.tapPicture(a["x"].get<double>() - 250, a["y"].get<double>()).value("ok", false));
  g.advance(600);
  ASSERT_TRUE(g.tapOn("pinConfirm").value("ok", false));
  g.advance(2000);
  ASSERT_TRUE(g.tapOn("hintCompass").value("ok", false));
  g.advance(1000);
  s = g.state()["avatar"];
  EXPECT_TRUE(s["shown"].get<bool>());
  EXPECT_EQ(s["expression"], 9);  // telling
  EXPECT_EQ(s["line"], "");       // its line comes once it is in
  g.advance(1000);
  s = g.state()["avatar"];
  EXPECT_EQ(s["line"], "الدبابيس تشير الى منطقة الجواب الصحيح");
  EXPECT_EQ(s["quoteSize"], 2);
  EXPECT_FALSE(s["leaving"].get<bool>());
  g.advance(6000);
  EXPECT_FALSE(g.state()["avatar"]["shown"].get<bool>());
}

TEST(LevelDriver, TheCandidatesPartsAndWhatStateTellsOfTheScene) {
  LevelDriver g;
  g.openLevel();
  json s = g.state();
  EXPECT_TRUE(s["candidate"].is_null());
  EXPECT_TRUE(s["dialog"].is_null());
  EXPECT_EQ(s["zoom"], 1.0);
  EXPECT_TRUE(s["pinTimer"].is_null());
  for (const char* hint : {"hintThree", "hintRadar", "hintCompass"}) {
    EXPECT_FALSE(s["hints"][hint].get<bool>()) << hint;  // level 1 has no hints
  }

  // A candidate, dismissed by its cross.
  const json a = g.answer();
  const double wx = a["x"].get<double>() + 250, wy = a["y"].get<double>();
  ASSERT_TRUE(g.tapPicture(wx, wy).value("ok", false));
  g.advance(600);
  s = g.state();
  ASSERT_TRUE(s["candidate"].is_object());
  EXPECT_NEAR(s["candidate"]["x"].get<double>(), wx, 0.5);
  EXPECT_NEAR(s["candidate"]["y"].get<double>(), wy, 0.5);
  ASSERT_TRUE(g.tapOn("pinDismiss").value("ok", false));
  EXPECT_TRUE(g.state()["candidate"].is_null());
  EXPECT_EQ(g.state()["wallet"]["pins"], 12);
  g.advance(1500);

  // Confirmed by its sign: a wrong pin, whose feedback then refuses the picture's taps.
  ASSERT_TRUE(g.tapPicture(wx, wy).value("ok", false));
  g.advance(600);
  ASSERT_TRUE(g.tapOn("pinConfirm").value("ok", false));
  s = g.state();
  EXPECT_EQ(s["wallet"]["pins"], 11);
  EXPECT_TRUE(s["hints"]["hintCompass"].get<bool>());
  const json refused = g.tapPicture(wx - 100, wy);
  EXPECT_FALSE(refused.value("ok", true));
  EXPECT_NE(refused.value("error", "").find("feedback"), std::string::npos) << refused;
  g.advance(2000);

  // Solved: the dialog shows, then Next moves on.
  ASSERT_TRUE(g.tapPicture(a["x"].get<double>(), a["y"].get<double>()).value("ok", false));
  g.advance(600);
  ASSERT_TRUE(g.tapOn("pinConfirm").value("ok", false));
  g.advance(5000);
  s = g.state();
  EXPECT_EQ(s["dialog"], "solved");
  EXPECT_TRUE(s["overlay"].is_null());  // not an overlay
  ASSERT_TRUE(g.tapOn("solvedNext").value("ok", false));
  g.advance(3000);
  s = g.state();
  EXPECT_EQ(s["level"], 2);
  EXPECT_TRUE(s["dialog"].is_null());

  // Nothing takes an ordinary key.
  EXPECT_FALSE(g.send({{"cmd", "key"}, {"name", "f"}})["consumed"].get<bool>());
}

TEST(LevelDriver, APinchAtAnAngleZoomsAndTheTimerShowsWhileAPinIsBuilt) {
  LevelDriver g;
  g.openLevel();
  const json a = g.answer();
  ASSERT_TRUE(g.tapPicture(a["x"].get<double>(), a["y"].get<double>()).value("ok", false));
  g.advance(600);
  ASSERT_TRUE(g.tapOn("pinConfirm").value("ok", false));
  g.advance(5000);
  ASSERT_TRUE(g.tapOn("solvedNext").value("ok", false));
  g.advance(3000);
  ASSERT_EQ(g.state()["level"], 2);

  // Fingers one above the other.
  const json p = g.tapPicture(0, 0);
  ASSERT_TRUE(p.value("ok", false)) << p;
  ASSERT_TRUE(g.tapOn("pinDismiss").value("ok", false));
  g.advance(1500);
  const json c = p["screen"];
  json pinch = g.send(
      {{"cmd", "pinch"}, {"center", c}, {"from", 100}, {"to", 160}, {"angle", 90}, {"steps", 10}});
  ASSERT_TRUE(pinch.value("ok", false)) << pinch;
  g.advance(200);
  EXPECT_GT(g.state()["zoom"].get<double>(), 1.3);
  EXPECT_FALSE(g.send({{"cmd", "pinch"}, {"center", c}, {"from", 1}, {"to", 2}, {"angle", "up"}})
                   .value("ok", true));
  ASSERT_TRUE(g.tapOn("magnifier").value("ok", false));
  g.advance(1000);
  EXPECT_NEAR(g.state()["zoom"].get<double>(), 1, 1e-9);

  // Down to the regeneration limit, then a wrong pin: the timer counts the pin being built.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(g.tapPicture(-300, -300 + 40 * i).value("ok", false));
    g.advance(600);
    ASSERT_TRUE(g.tapOn("pinConfirm").value("ok", false));
    g.advance(2000);
  }
  g.advance(1000);
  ASSERT_EQ(g.state()["wallet"]["pins"], 9);
  const json timer = g.state()["pinTimer"];
  ASSERT_TRUE(timer.is_string()) << timer;
  EXPECT_EQ(timer.get<std::string>().back(), 's');
}

TEST(LevelDriver, ScreenshotsAreFullSizeUnlessAShotAsks) {
  LevelDriver g;
  TempFolder tmp;
  json full = g.send({{"cmd", "screenshot"}, {"path", tmp.path() + "/full.png"}});
  ASSERT_TRUE(full.value("ok", false)) << full;
  EXPECT_EQ(full["width"], 800);
  EXPECT_EQ(full["height"], 1422);
  json half = g.send({{"cmd", "screenshot"}, {"path", tmp.path() + "/half.png"}, {"scale", 0.5}});
  EXPECT_EQ(half["width"], 400);
  EXPECT_EQ(half["height"], 711);
  EXPECT_TRUE(std::filesystem::exists(tmp.path() + "/half.png"));
  EXPECT_FALSE(g.send({{"cmd", "screenshot"}, {"path", tmp.path() + "/x.png"}, {"scale", -1}})
                   .value("ok", true));
}

}  // namespace
}  // namespace tarvok::test
