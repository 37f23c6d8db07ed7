// The engine as the headless backend runs it: virtual time, frames while something animates,
// web answers before time moves, input and keys through the engine's own entry points.
#include "engine/Engine.h"

#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/core/AppEvents.h"
#include "engine/core/Clock.h"
#include "engine/core/Events.h"
#include "engine/core/Loop.h"
#include "engine/display/Shapes.h"
#include "engine/display/Stage.h"
#include "engine/input/KeyDispatcher.h"
#include "engine/input/TextInput.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/net/Http.h"
#include "engine/scene/SceneManager.h"
#include "engine/tween/Transitions.h"
#include "support/DriverProcess.h"
#include "support/HeadlessEngine.h"
#include "support/LoopbackServer.h"

namespace tarvok::engine {
namespace {

using test::HeadlessEngine;

TEST(HeadlessEngine, TimersFireAtTheirDueTimeAndNotBefore) {
  HeadlessEngine h;
  std::vector<int64_t> fired;
  h.engine.timers().after(3000, [&] { fired.push_back(h.engine.clock().loopMs()); });
  h.engine.timers().performWithDelay(
      1000, [&](const TimerEvent&) { fired.push_back(h.engine.clock().loopMs()); }, 2);
  h.engine.advance(2999);
  EXPECT_EQ(fired, (std::vector<int64_t>{1000, 2000}));
  h.engine.advance(1);
  EXPECT_EQ(fired, (std::vector<int64_t>{1000, 2000, 3000}));
  EXPECT_EQ(h.engine.clock().loopMs(), 3000);
  EXPECT_EQ(h.engine.clock().wallMs(), 1'700'000'003'000);
}

TEST(HeadlessEngine, TransitionsMoveAtFramesAndFinishOnTime) {
  HeadlessEngine h;
  auto box = h.engine.stage().scenes().add<Rectangle>(10, 10);
  bool done = false;
  int64_t doneAt = -1;
  TransitionOptions o;
  o.time = 1000;
  o.onComplete = [&] { done = true, doneAt = h.engine.clock().loopMs(); };
  h.engine.transitions().to(*box, {{"x", 100}}, o);
  h.engine.advance(500);
  EXPECT_NEAR(box->x(), 50, 3.5);  // stepped at 30 frames a second
  EXPECT_FALSE(done);
  h.engine.advance(600);
  EXPECT_TRUE(done);
  EXPECT_EQ(box->x(), 100);
  EXPECT_GE(doneAt, 1000);
  EXPECT_LT(doneAt, 1000 + Engine::kFrameMs);
  EXPECT_FALSE(h.engine.animating());
}

TEST(HeadlessEngine, AWebAnswerInFlightArrivesBeforeTimeMoves) {
  test::LoopbackServer server;
  server.server().Get("/", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("Date", "Sun, 06 Nov 1994 08:49:37 GMT");
  });
  HeadlessEngine h;
  std::optional<std::string> date;
  HttpRequest req;
  req.url = server.url("/");
  h.engine.http().request(req, [&](const HttpResponse& r) { date = r.header("date"); });
  EXPECT_FALSE(date.has_value());
  h.engine.advance(0);
  EXPECT_EQ(date, "Sun, 06 Nov 1994 08:49:37 GMT");
}

TEST(HeadlessEngine, TouchesKeysAndLifecycleGoThroughTheEngine) {
  HeadlessEngine h;
  auto button = h.engine.stage().scenes().add<Rectangle>(200, 100);
  button->setPosition(400, 700);
  int taps = 0;
  button->addTapListener([&](const TapEvent&) { return ++taps, true; });
  h.engine.touch(TouchPhase::Began, 0, {400, 700});
  h.engine.touch(TouchPhase::Ended, 0, {402, 701});
  EXPECT_EQ(taps, 1);

  std::vector<std::string> keys;
  h.engine.keys().add([&](const KeyEvent& k) {
    if (k.phase == KeyPhase::Down) keys.push_back(k.name);
    return k.name == "back";
  });
  EXPECT_TRUE(h.engine.key("back"));
  EXPECT_FALSE(h.engine.key("x"));
  EXPECT_EQ(keys, (std::vector<std::string>{"back", "x"}));

  std::vector<AppEvent::Kind> seen;
  auto sub =
      h.engine.events().subscribe<AppEvent>([&](const AppEvent& e) { seen.push_back(e.kind); });
  h.engine.appEvent(AppEvent::Kind::Suspend);
  h.engine.appEvent(AppEvent::Kind::Resume);
  EXPECT_EQ(seen, (std::vector<AppEvent::Kind>{AppEvent::Kind::Suspend, AppEvent::Kind::Resume}));
}

class Plain : public Scene {
 public:
  void create(Group& view, const nlohmann::json&) override {
    auto r = view.add<Rectangle>(800, 1422);
    r->setPosition(400, 711);
    r->addTapListener([this](const TapEvent&) { return ++taps, true; });
  }
  int taps = 0;
};

TEST(HeadlessEngine, NoTouchReachesAnythingWhileScenesSlide) {
  HeadlessEngine h;
  auto& scenes = h.engine.scenes();
  scenes.registerScene("a", [] { return std::make_unique<Plain>(); });
  scenes.registerScene("b", [] { return std::make_unique<Plain>(); });
  scenes.gotoScene("a");
  h.engine.advance(0);
  scenes.gotoScene("b", {SceneEffect::SlideLeft, 400, {}});
  h.engine.advance(100);
  ASSERT_TRUE(scenes.inputBlocked());
  h.engine.touch(TouchPhase::Began, 0, {400, 700});
  h.engine.touch(TouchPhase::Ended, 0, {400, 700});
  h.engine.advance(400);
  EXPECT_EQ(scenes.currentSceneName(), "b");
  auto* b = dynamic_cast<Plain*>(scenes.currentScene());
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->taps, 0);
  h.engine.touch(TouchPhase::Began, 0, {400, 700});
  h.engine.touch(TouchPhase::Ended, 0, {400, 700});
  EXPECT_EQ(b->taps, 1);
  EXPECT_EQ(scenes.liveScenes(), (std::vector<std::string>{"b"})) << "a left scene is discarded";
}

// A scene that holds the engine's services the way the game's scenes do and gives them back
// in destroy().
class Tenant : public Scene {
 public:
  Tenant(Engine& e, int& destroyed) : engine_(e), destroyed_(destroyed) {}
  void create(Group&, const nlohmann::json&) override {
    key_ = engine_.keys().add([](const KeyEvent&) { return false; });
    field_ = engine_.textInput().focus([](const TextEdit&) {});
  }
  void destroy() override {
    engine_.keys().remove(key_);
    engine_.textInput().blur(field_);
    engine_.input().setFocus(nullptr, 0);
    engine_.audio().stopAll();
    ++destroyed_;
  }

 private:
  Engine& engine_;
  int& destroyed_;
  uint64_t key_ = 0, field_ = 0;
};

TEST(HeadlessEngine, ScenesStillAliveAtShutdownMayUseEveryServiceInDestroy) {
  int destroyed = 0;
  {
    HeadlessEngine h;
    auto& scenes = h.engine.scenes();
    scenes.registerScene("s", [&] { return std::make_unique<Tenant>(h.engine, destroyed); });
    scenes.gotoScene("s");
    h.engine.advance(0);
    scenes.showOverlay("s");
    h.engine.advance(0);
    ASSERT_EQ(scenes.overlayName(), "s");
  }
  EXPECT_EQ(destroyed, 2) << "the scene and its overlay";
}

}  // namespace
}  // namespace tarvok::engine
