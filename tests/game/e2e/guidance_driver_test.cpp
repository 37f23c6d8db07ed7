// The avatar's guidance through the real binary, as a new player meets it: the first level's
// tutorial step by step to a solve and its praise, then the second level's intro and the
// colour explanation after its second wrong pin, followed by a comment on the next one.
#include <gtest/gtest.h>

#include "support/DriverProcess.h"
#include "support/TempFolder.h"

namespace tarvok::game {
namespace {

using nlohmann::json;
using test::DriverProcess;

struct Player {
  explicit Player(const std::string& data, const std::string& device = "desktop")
      : d({"--data-dir", data, "--seed", "3", "--wallclock", "2026-12-22T10:00:00Z", "--device",
           device}) {}
  DriverProcess d;
  json send(const json& c) { return d.send(c); }
  json state() { return send({{"cmd", "state"}}); }
  void advance(int ms) { ASSERT_TRUE(send({{"cmd", "advance"}, {"ms", ms}}).value("ok", false)); }
  json tapOn(const std::string& name) { return send({{"cmd", "tapOn"}, {"name", name}}); }
  json tapPicture(double x, double y) { return send({{"cmd", "tapPicture"}, {"x", x}, {"y", y}}); }
  // A candidate at a picture point, confirmed.
  void pin(double x, double y) {
    const json t = tapPicture(x, y);
    ASSERT_TRUE(t.value("ok", false)) << t.dump();
    advance(600);
    ASSERT_TRUE(tapOn("pinConfirm").value("ok", false));
  }
};

TEST(GuidanceDriver, ANewPlayerIsTaughtTheFirstLevelAndGuidedThroughTheSecond) {
  test::TempFolder data;
  Player p(data.path());
  p.advance(1000);
  ASSERT_TRUE(p.tapOn("playButton").value("ok", false));
  p.advance(3000);
  json s = p.state();
  ASSERT_EQ(s["level"], 1) << s.dump();
  EXPECT_EQ(s["tutorial"], json({{"step", 1}, {"hand", false}}));
  EXPECT_EQ(s["avatar"]["expression"], 10);  // master
  EXPECT_EQ(s["avatar"]["line"],
            "أهلا بك يا \"معلم\" !\n انا هنا لمساعدتك ... \n اضغط هنا للاستمرار");
  EXPECT_FALSE(p.tapPicture(0, 0).value("ok", true));  // under the overlay

  const char* lines[] = {
      "في الأعلى يظهر نص السؤال\nوفي الأسفل صورة",
      "عليك معرفة منطقة الجواب الصحيح في الصورة\nاضغط هنا للاستمرار",
      "اضغط داخل المنطقة \nالحمراء في المركز\nليس بالضرورة الضغط تماماً في المركز",
  };
  for (int step = 1; step <= 3; ++step) {
    ASSERT_TRUE(p.tapOn("avatarFace").value("ok", false));
    p.advance(3100);
    s = p.state();
    EXPECT_EQ(s["tutorial"]["step"], step + 1);
    EXPECT_EQ(s["tutorial"]["hand"], step == 3);
    EXPECT_EQ(s["avatar"]["line"], lines[step - 1]);
  }
  // Beside the red disc nothing; inside it the candidate and the last line.
  const json outside = p.tapPicture(85, 0);
  EXPECT_EQ(outside.value("error", ""), "the tutorial takes only taps inside its answer area");
  ASSERT_TRUE(p.tapPicture(20, 10).value("ok", false));
  p.advance(1000);
  s = p.state();
  EXPECT_EQ(s["tutorial"], json({{"step", 5}, {"hand", false}}));
  EXPECT_EQ(s["avatar"]["line"], "الان إضغط على اشارة الصح لتأكيد الجواب");
  ASSERT_TRUE(p.tapOn("pinConfirm").value("ok", false));
  EXPECT_TRUE(p.state()["tutorial"].is_null());
  p.advance(3000);
  s = p.state();
  EXPECT_EQ(s["dialog"], "solved");
  EXPECT_EQ(s["files"]["settings1"]["maxSolvedLevelKey"], 1);
  EXPECT_EQ(s["avatar"]["expression"], 8);  // well done, over the dialog
  EXPECT_EQ(s["avatar"]["line"], "أحســــنت\nهكذا تبدأ كل مرحلة");

  // Level 2 opens with its line.
  p.advance(1000);
  ASSERT_TRUE(p.tapOn("solvedNext").value("ok", false));
  p.advance(2500);
  s = p.state();
  ASSERT_EQ(s["level"], 2);
  EXPECT_EQ(s["avatar"]["expression"], 9);  // telling
  EXPECT_EQ(s["avatar"]["line"], "أين منتصف الشارع بتقديرك? \n -- بالتقريب--");
  p.advance(4000);

  // The street's middle lies between y -136 and -14: a first pin just below it is close, a
  // second one far below draws the colour explanation, a third one far off is commented.
  p.pin(0, 10);
  p.advance(2500);
  EXPECT_EQ(p.state()["avatar"]["expression"], 3);  // excited: close
  p.advance(3000);
  p.pin(0, 200);
  p.advance(3200);
  s = p.state();
  EXPECT_EQ(s["avatar"]["line"], "إنتبه!\nالألوان تشير الى البعد عن الجواب الصحيح");
  EXPECT_EQ(s["files"]["settings1"]["hintExpShow"], 1);
  p.advance(5000);
  p.pin(300, 250);
  p.advance(2500);
  s = p.state();
  ASSERT_TRUE(s["avatar"]["shown"].get<bool>()) << s.dump();
  EXPECT_NE(s["avatar"]["line"], "إنتبه!\nالألوان تشير الى البعد عن الجواب الصحيح");

  // The compass's first use is explained, once: not again after a restart.
  const char* compassLine = "الدبابيس تشير الى منطقة الجواب الصحيح";
  p.advance(3000);
  ASSERT_TRUE(p.tapOn("hintCompass").value("ok", false));
  p.advance(2000);
  s = p.state();
  EXPECT_EQ(s["avatar"]["line"], compassLine);
  EXPECT_EQ(s["files"]["settings1"]["hintUseExplain"][2], true);
  p.advance(6000);
  EXPECT_EQ(p.d.finish(), 0);

  Player again(data.path());
  again.advance(1000);
  ASSERT_TRUE(again.tapOn("playButton").value("ok", false));
  again.advance(8000);
  ASSERT_EQ(again.state()["level"], 2);
  again.pin(0, 250);
  again.advance(4000);
  ASSERT_TRUE(again.tapOn("hintCompass").value("ok", false));
  for (int i = 0; i < 6; ++i) {
    again.advance(500);
    EXPECT_NE(again.state()["avatar"]["line"], compassLine) << i;
  }
  EXPECT_EQ(again.state()["wallet"]["hintCompass"], 1);  // spent twice
  EXPECT_EQ(again.d.finish(), 0);
}

// On the short screens the avatar's picture reaches over the red disc: its clear corner beside
// the head lets the tap through to the disc, where the hand points, while a tap on the figure
// itself stays the avatar's.
TEST(GuidanceDriver, TheRedDiscTakesTheTapWhereTheHandPointsOnEveryScreen) {
  for (const char* device : {"iphone4", "android-small", "desktop", "iphonex", "ipad"}) {
    SCOPED_TRACE(device);
    test::TempFolder data;
    Player p(data.path(), device);
    p.advance(1000);
    ASSERT_TRUE(p.tapOn("playButton").value("ok", false));
    p.advance(3000);
    for (int step = 1; step <= 3; ++step) {
      ASSERT_TRUE(p.tapOn("avatarFace").value("ok", false));
      p.advance(3100);
    }
    json s = p.state();
    ASSERT_EQ(s["tutorial"], json({{"step", 4}, {"hand", true}})) << s.dump();
    const json face = p.tapOn("avatarFace");  // on the figure: the avatar's, no candidate
    ASSERT_TRUE(face.value("ok", false));
    p.advance(500);
    EXPECT_TRUE(p.state()["candidate"].is_null());
    const json t = p.tapPicture(0, 0);  // the disc's centre, under the hand's finger
    EXPECT_TRUE(t.value("ok", false)) << t.dump();
    p.advance(1000);
    s = p.state();
    EXPECT_EQ(s["tutorial"], json({{"step", 5}, {"hand", false}}));
    EXPECT_FALSE(s["candidate"].is_null());
    EXPECT_EQ(p.d.finish(), 0);
  }
}

}  // namespace
}  // namespace tarvok::game
