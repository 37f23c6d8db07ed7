// Every engine command of the driver, in process, against a small stage whose listeners record
// what reached them.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/audio/Audio.h"
#include "engine/backend/headless/Driver.h"
#include "engine/backend/headless/HeadlessCommands.h"
#include "engine/core/AppEvents.h"
#include "engine/core/Clock.h"
#include "engine/core/Events.h"
#include "engine/display/Shapes.h"
#include "engine/display/Stage.h"
#include "engine/display/Text.h"
#include "engine/input/KeyDispatcher.h"
#include "engine/input/TextInput.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/Renderer.h"
#include "engine/system/System.h"
#include "engine/tween/Transitions.h"
#include "support/DriverProcess.h"
#include "support/HeadlessEngine.h"

namespace tarvok::engine {
namespace {

using nlohmann::json;

// Gives each test its own engine over two temporary folders, with the driver's engine commands
// registered on it. The stage holds one rectangle that journals touches and one text that counts
// taps, so a test sends a command and then reads what the listeners recorded.
class DriverCommands : public ::testing::Test {
 protected:
  DriverCommands() {
    engine = std::make_unique<Engine>(test::headlessConfig(docs, tmp, {.wallMs = 0}));
    // The callback writes into the answer of the state command; the state test reads the key back.
    addEngineCommands(driver, *engine, [](json& s) { s["game"] = "here"; });

    pad = engine->stage().scenes().add<Rectangle>(400, 400);
    pad->setName("pad");
    // Positions are centres: 400 by 400 around (400, 700) covers x 200 to 600 and y 500 to 900,
    // which holds the points used by the gestures below.
    pad->setPosition(400, 700);
    // Journals "id:phase" and keeps the last position per finger, so that the two fingers of a
    // pinch can be told apart.
    pad->addTouchListener([this](const TouchEvent& e) {
      phases.push_back(std::to_string(e.id) + ":" + touchPhaseName(e.phase));
      last[e.id] = e.pos;
      return true;
    });
    TextStyle style;
    style.text = "ابدأ اللعب";
    style.size = 40;
    label = engine->stage().scenes().add<Text>(engine->assets(), style);
    label->setPosition(400, 200);
    label->addTapListener([this](const TapEvent&) { return ++labelTaps, true; });
  }

  // Goes through the text form on purpose: the command is serialised and handed to handleLine, so
  // parsing is tested along with the command itself.
  json run(const json& cmd) { return driver.handleLine(cmd.dump()); }

  // Declared before the engine, whose config is built from them. Members are destroyed in reverse
  // order, so the folders also outlive the engine.
  test::TempFolder docs, tmp;
  std::unique_ptr<Engine> engine;
  Driver driver;
  std::shared_ptr<Rectangle> pad;
  std::shared_ptr<Text> label;
  std::vector<std::string> phases;
  std::map<int64_t, Point> last;
  int labelTaps = 0;
};

TEST_F(DriverCommands, TouchTapDragAndPinchReachTheListeners) {
  EXPECT_TRUE(run({{"cmd", "touch"}, {"id", 7}, {"phase", "began"}, {"x", 400}, {"y", 700}})["ok"]);
  EXPECT_TRUE(
      run({{"cmd", "touch"}, {"id", 7}, {"phase", "cancelled"}, {"x", 400}, {"y", 700}})["ok"]);
  EXPECT_EQ(phases, (std::vector<std::string>{"7:began", "7:cancelled"}));

  phases.clear();
  // Three steps give three moves between began and ended. The finger has id 0, since the command
  // names none.
  json d =
      run({{"cmd", "drag"}, {"from", {350, 650}}, {"to", {450, 750}}, {"ms", 300}, {"steps", 3}});
  ASSERT_TRUE(d["ok"]) << d;
  EXPECT_EQ(phases,
            (std::vector<std::string>{"0:began", "0:moved", "0:moved", "0:moved", "0:ended"}));
  EXPECT_EQ(last[0], (Point{450, 750}));
  // The two touch commands before the drag left the clock at 0, so the 300 ms come from the drag
  // alone.
  EXPECT_EQ(engine->clock().loopMs(), 300) << "a drag takes its time";

  phases.clear();
  // The numbers are the distance between the fingers: at 200 they stand 100 to either side of the
  // centre, at x 300 and 500. Two fingers with began, two moves and ended make the 8 entries.
  ASSERT_TRUE(run(
      {{"cmd", "pinch"}, {"center", {400, 700}}, {"from", 100}, {"to", 200}, {"steps", 2}})["ok"]);
  EXPECT_EQ(phases.front(), "1:began");
  EXPECT_EQ(phases.back(), "2:ended");
  EXPECT_EQ(phases.size(), 8u);
  EXPECT_EQ(last[1], (Point{300, 700}));
  EXPECT_EQ(last[2], (Point{500, 700}));
}

TEST_F(DriverCommands, DragAndPinchDrawFramesOnTheWayOnlyWhenAskedTo) {
  engine->render(true);
  // takeStats also resets the counts, so the frame just drawn is not charged to the first case.
  engine->renderer().takeStats();
  struct Case {
    json cmd;
    size_t frames;
  } cases[] = {
      {{{"cmd", "drag"}, {"from", {400, 700}}, {"to", {420, 720}}, {"ms", 330}, {"steps", 10}}, 0},
      {{{"cmd", "drag"},
        {"from", {400, 700}},
        {"to", {420, 720}},
        {"ms", 330},
        {"steps", 10},
        {"render", true}},
       10},
      {{{"cmd", "pinch"},
        {"center", {400, 700}},
        {"from", 100},
        {"to", 200},
        {"ms", 330},
        {"steps", 10},
        {"render", true}},
       10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cmd.dump());
    // Something moves all through the gesture, as a picture being panned does.
    TransitionOptions o;
    // Longer than the 330 ms of the gestures, so the label is still moving at the last step.
    o.time = 400;
    engine->transitions().to(*label, {{"x", label->x() + 100}}, o);
    json a = run(c.cmd);
    ASSERT_TRUE(a["ok"]) << a;
    // The frame after the last step is drawn by the next advance, not by the gesture.
    const size_t frames = engine->renderer().takeStats().frames;
    // Nine or ten frames pass for a case that expects ten. The one is added on the left because
    // the counts are unsigned: 0 - 1 would wrap around.
    EXPECT_GE(frames + 1, c.frames);
    EXPECT_LE(frames, c.frames);
    // Lets the remaining 70 ms of the label's move run out, so the next case starts from a still
    // stage and empty counts.
    ASSERT_TRUE(engine->advance(500));
    engine->renderer().takeStats();
  }
}

TEST_F(DriverCommands, FindTapOnTreeAndState) {
  // Part of a text is enough to match; the answer carries the whole text of the label.
  json f = run({{"cmd", "find"}, {"text", "اللعب"}});
  ASSERT_EQ(f["matches"].size(), 1u) << f;
  EXPECT_EQ(f["matches"][0]["text"], "ابدأ اللعب");
  EXPECT_TRUE(run({{"cmd", "find"}, {"name", "pad"}})["matches"].size() == 1);
  json t = run({{"cmd", "tapOn"}, {"text", "ابدأ اللعب"}});
  ASSERT_TRUE(t["ok"]) << t;
  EXPECT_EQ(labelTaps, 1);

  label->setVisible(false);
  EXPECT_TRUE(run({{"cmd", "find"}, {"text", "اللعب"}})["matches"].empty())
      << "hidden is not found";
  EXPECT_FALSE(run({{"cmd", "tapOn"}, {"text", "اللعب"}})["ok"]);

  json tree = run({{"cmd", "tree"}, {"name", "pad"}});
  EXPECT_EQ(tree["tree"]["type"], "rect");
  EXPECT_EQ(tree["tree"]["bounds"], json::array({200.0, 500.0, 400.0, 400.0}));
  json s = run({{"cmd", "state"}});
  EXPECT_EQ(s["game"], "here");
  EXPECT_TRUE(s["overlay"].is_null());
}

TEST_F(DriverCommands, KeysTextLifecycleAndEvents) {
  // This handler consumes nothing but "back", so a consumed "escape" shows that the driver
  // delivers that key under the name "back".
  engine->keys().add([](const KeyEvent& k) { return k.name == "back"; });
  EXPECT_TRUE(run({{"cmd", "key"}, {"name", "escape"}})["consumed"]);
  EXPECT_FALSE(run({{"cmd", "key"}, {"name", "a"}})["consumed"]);

  // Typing needs a focused field; without one the command fails instead of dropping the text
  // silently.
  EXPECT_FALSE(run({{"cmd", "type"}, {"text", "كود"}})["ok"]) << "no field has focus";
  std::string typed;
  engine->textInput().focus([&](const TextEdit& e) { typed += e.insert; });
  EXPECT_TRUE(run({{"cmd", "type"}, {"text", "كود"}})["ok"]);
  EXPECT_EQ(typed, "كود");

  std::vector<AppEvent::Kind> kinds;
  auto sub =
      engine->events().subscribe<AppEvent>([&](const AppEvent& e) { kinds.push_back(e.kind); });
  run({{"cmd", "suspend"}});
  run({{"cmd", "resume"}});
  EXPECT_EQ(kinds, (std::vector<AppEvent::Kind>{AppEvent::Kind::Suspend, AppEvent::Kind::Resume}));

  // The sound and the link are recorded in call order, and reading them with the events command
  // empties the record.
  engine->audio().play("res/sounds/tap.mp3");
  engine->system().openURL("https://example.org/");
  json ev = run({{"cmd", "events"}});
  ASSERT_EQ(ev["events"].size(), 2u) << ev;
  EXPECT_EQ(ev["events"][0]["kind"], "sound");
  EXPECT_EQ(ev["events"][1]["kind"], "openURL");
  EXPECT_TRUE(run({{"cmd", "events"}})["events"].empty()) << "each event is handed out once";
}

TEST_F(DriverCommands, NumbersOutOfRangeAreRefusedAndNothingHappens) {
  // Besides numbers out of range, the list holds values of the wrong type: render has to be a
  // boolean, so 1 and "yes" are both refused.
  const json cases[] = {
      {{"cmd", "advance"}, {"ms", 1e19}},  // beyond a 64-bit count of milliseconds
      {{"cmd", "advance"}, {"ms", 9e18}},  // fits, but the clocks could not hold the sum
      {{"cmd", "drag"}, {"from", {350, 650}}, {"to", {450, 750}}, {"ms", 1e19}},
      {{"cmd", "drag"}, {"from", {350, 650}}, {"to", {450, 750}}, {"steps", 1e10}},
      {{"cmd", "drag"}, {"from", {350, 650}}, {"to", {450, 750}}, {"steps", -3}},
      {{"cmd", "pinch"}, {"center", {400, 700}}, {"from", 100}, {"to", 200}, {"ms", 1e19}},
      {{"cmd", "pinch"}, {"center", {400, 700}}, {"from", 100}, {"to", 200}, {"render", 1}},
      {{"cmd", "drag"}, {"from", {350, 650}}, {"to", {450, 750}}, {"render", "yes"}},
      {{"cmd", "touch"}, {"id", 1e30}, {"phase", "began"}, {"x", 400}, {"y", 700}},
      {{"cmd", "tapOn"}, {"name", "pad"}, {"index", -1}},
  };
  for (const auto& c : cases) {
    json a = run(c);
    EXPECT_FALSE(a["ok"]) << c << " -> " << a;
  }
  // A refused gesture must fail before its first touch: had a drag begun and then stopped,
  // "0:began" would be in the journal.
  EXPECT_EQ(engine->clock().loopMs(), 0);
  EXPECT_TRUE(phases.empty());
  // The same command with index 0 succeeds, so it was the -1 that was refused above and not the
  // target.
  EXPECT_TRUE(run({{"cmd", "tapOn"}, {"name", "pad"}, {"index", 0}})["ok"]);
}

}  // namespace
}  // namespace tarvok::engine
