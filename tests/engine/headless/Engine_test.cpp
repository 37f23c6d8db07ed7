// The engine as the headless backend runs it: virtual time, frames while something animates,
// web answers before time moves, input and keys through the engine's own entry points.
#include "engine/Engine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/audio/Audio.h"
#include "engine/core/AppEvents.h"
#include "engine/core/Clock.h"
#include "engine/core/Events.h"
#include "engine/core/Loop.h"
#include "engine/display/Assets.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Shapes.h"
#include "engine/display/Stage.h"
#include "engine/input/KeyDispatcher.h"
#include "engine/input/TextInput.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/net/Http.h"
#include "engine/render/Renderer.h"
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
  // Added first but due last: the expected order follows the due times, not the order of the
  // calls.
  h.engine.timers().after(3000, [&] { fired.push_back(h.engine.clock().loopMs()); });
  // The last argument is the number of firings: two, at 1000 and 2000 ms.
  h.engine.timers().performWithDelay(
      1000, [&](const TimerEvent&) { fired.push_back(h.engine.clock().loopMs()); }, 2);
  h.engine.advance(2999);
  EXPECT_EQ(fired, (std::vector<int64_t>{1000, 2000}));
  h.engine.advance(1);
  EXPECT_EQ(fired, (std::vector<int64_t>{1000, 2000, 3000}));
  EXPECT_EQ(h.engine.clock().loopMs(), 3000);
  // The wall clock moves in step with the loop clock, here 3000 ms past the starting value the
  // test engine gives it.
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
  // A frame at 30 a second is about 33 ms, which is 3.3 units of this 100-unit path. The tolerance
  // therefore allows the position to lag by one frame and no more.
  EXPECT_NEAR(box->x(), 50, 3.5);  // stepped at 30 frames a second
  EXPECT_FALSE(done);
  h.engine.advance(600);
  EXPECT_TRUE(done);
  EXPECT_EQ(box->x(), 100);
  // The end may be noticed at the first frame after 1000 ms, so the callback can come late by less
  // than one frame, but not early.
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
  // The callback does not run inside request(): an answer is handed over by advance, on the
  // caller's thread of control.
  EXPECT_FALSE(date.has_value());
  // Advancing by 0 waits for the answer and delivers it while the virtual time stays where it was.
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
  // Released 2 and 1 units away from where it went down, which still counts as a tap.
  h.engine.touch(TouchPhase::Ended, 0, {402, 701});
  EXPECT_EQ(taps, 1);

  std::vector<std::string> keys;
  h.engine.keys().add([&](const KeyEvent& k) {
    // Recording Down alone keeps one entry per key() call, whatever other phases the call sends.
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

// A scene filled by one rectangle: 800 by 1422 around (400, 711) spans 0 to 800 and 0 to 1422, so
// a tap at (400, 700) must hit it unless input is blocked.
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
  // A scene change is carried out by the loop, so a turn of 0 ms is enough to bring the scene up
  // before the next change is asked for.
  h.engine.advance(0);
  scenes.gotoScene("b", {SceneEffect::SlideLeft, 400, {}});
  // 100 of the slide's 400 ms have passed, so both scenes are in motion when the finger goes down
  // and up.
  h.engine.advance(100);
  ASSERT_TRUE(scenes.inputBlocked());
  h.engine.touch(TouchPhase::Began, 0, {400, 700});
  h.engine.touch(TouchPhase::Ended, 0, {400, 700});
  // Brings the total to 500 ms, past the end of the slide.
  h.engine.advance(400);
  EXPECT_EQ(scenes.currentSceneName(), "b");
  auto* b = dynamic_cast<Plain*>(scenes.currentScene());
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->taps, 0);
  // The same touch as before, now counted: the earlier one was stopped by the slide and not by a
  // wrong position.
  h.engine.touch(TouchPhase::Began, 0, {400, 700});
  h.engine.touch(TouchPhase::Ended, 0, {400, 700});
  EXPECT_EQ(b->taps, 1);
  EXPECT_EQ(scenes.liveScenes(), (std::vector<std::string>{"b"})) << "a left scene is discarded";
}

// A scene that holds the engine's services the way the game's scenes do and gives them back
// in destroy().
class Tenant : public Scene {
 public:
  // Both are kept as references, so the engine and the counter must outlive the scene.
  Tenant(Engine& e, int& destroyed) : engine_(e), destroyed_(destroyed) {}
  void create(Group&, const nlohmann::json&) override {
    key_ = engine_.keys().add([](const KeyEvent&) { return false; });
    field_ = engine_.textInput().focus([](const TextEdit&) {});
  }
  // Calls into keys, text input, touch input and audio. When the engine is torn down with the
  // scene still alive, these must still exist while scenes are being destroyed.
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
  // Lives outside the inner block, so the count can still be read after the engine and its scenes
  // are gone.
  int destroyed = 0;
  {
    HeadlessEngine h;
    auto& scenes = h.engine.scenes();
    // One factory serves both uses below: gotoScene and showOverlay get an instance each, hence
    // two calls of destroy().
    scenes.registerScene("s", [&] { return std::make_unique<Tenant>(h.engine, destroyed); });
    scenes.gotoScene("s");
    h.engine.advance(0);
    scenes.showOverlay("s");
    h.engine.advance(0);
    ASSERT_EQ(scenes.overlayName(), "s");
  }
  EXPECT_EQ(destroyed, 2) << "the scene and its overlay";
}

// ---- long advances, frames on request, bounded waits

TEST(HeadlessAdvance, AYearWithAnEndlessAnimationReachesItsTimeWithEveryCallbackOnTime) {
  HeadlessEngine h;
  auto glow = h.engine.stage().scenes().add<Rectangle>(100, 100);
  // Like the solved dialog's glow: a turn that starts the next turn when it ends.
  std::vector<int64_t> turns;
  // Captures itself by reference to start the next turn from onComplete, so this variable has to
  // stay alive for as long as the engine advances.
  std::function<void()> turn = [&] {
    turns.push_back(h.engine.clock().loopMs());
    // Back to 0 first, or the next move to -360 would start where it ends and turn nothing.
    glow->setRotation(0);
    TransitionOptions o;
    o.time = 40000;
    o.onComplete = [&] { turn(); };
    h.engine.transitions().to(*glow, {{"rotation", -360}}, o);
  };
  turn();
  int ticks = 0;
  // A count of 0 repeats without end; once an hour gives 365 * 24 = 8760 ticks over the year.
  h.engine.timers().performWithDelay(
      3'600'000, [&](const TimerEvent&) { ++ticks; }, 0);
  const int64_t year = 365LL * 24 * 3600 * 1000;
  // The extra 20 seconds are half a turn of 40, which leaves the last rotation at half of -360,
  // that is -180.
  AdvanceResult r = h.engine.advance(year + 20000);
  EXPECT_TRUE(r.reached) << r.error;
  EXPECT_EQ(h.engine.clock().loopMs(), year + 20000);
  EXPECT_EQ(ticks, 365 * 24);
  // 31,536,000,000 ms / 40,000 = 788,400 turns ended, plus the entry pushed at time 0 by the first
  // call. A turn that ended even slightly late would push the later ones back and spoil the count.
  ASSERT_EQ(turns.size(), static_cast<size_t>(year / 40000 + 1));
  EXPECT_EQ(turns[1], 40000) << "each turn ends exactly on time, not at the next frame";
  EXPECT_EQ(turns.back(), year);
  EXPECT_NEAR(glow->rotation(), -180, 1e-9) << "stepped to the time reached";
  EXPECT_EQ(h.engine.renderer().takeStats().frames, 0u) << "nothing drawn unless asked";
}

TEST(HeadlessAdvance, RenderTrueDrawsAtTheFrameRateWhileSomethingMoves) {
  HeadlessEngine h;
  auto box = h.engine.stage().scenes().add<Rectangle>(50, 50);
  h.engine.render(true);
  // Drops the frame just drawn from the counts before the motion starts.
  h.engine.renderer().takeStats();
  TransitionOptions o;
  o.time = 1000;
  h.engine.transitions().to(*box, {{"x", 500}}, o);
  ASSERT_TRUE(h.engine.advance(2000, {.render = true}));
  FrameStats st = h.engine.renderer().takeStats();
  // One second of motion at 30 frames a second is 30 frames, give or take one at the ends. The
  // second half of the advance adds none.
  EXPECT_GE(st.frames, 29u);
  EXPECT_LE(st.frames, 31u) << "still after the motion: nothing more to draw";
  EXPECT_GT(st.p95Ms, 0);
  EXPECT_GE(st.maxMs, st.p95Ms);
  EXPECT_GE(st.p95Ms, st.p50Ms);
  EXPECT_EQ(st.width, h.engine.renderer().outputWidth());

  h.engine.transitions().to(*box, {{"x", 100}}, o);
  // Without the render option the box still reaches its goal; only the drawing is left out.
  ASSERT_TRUE(h.engine.advance(2000));
  EXPECT_EQ(h.engine.renderer().takeStats().frames, 0u);
  EXPECT_EQ(box->x(), 100);
}

// A masked picture shown rescaled while a pinch moved it is drawn properly once the fingers
// stop, though nothing changes then, as the window's next frame draws it: the headless frames
// (and their statistics) are the window's.
TEST(HeadlessAdvance, RenderTrueDrawsTheFrameAPinchOwesOnceTheFingersStop) {
  HeadlessEngine h;
  auto group = h.engine.stage().scenes().add<Group>();
  group->setPosition(400, 700);
  group->add<Rectangle>(300, 300)->setFill({0.8, 0.3, 0.2, 1});
  group->setMask(MaskSpec{"res/ui/circlemask.png", Folder::Resource, 0, 0, 1, 1});
  h.engine.render(true);
  h.engine.render();  // still: the masked layer kept
  for (double scale : {1.1, 1.2, 1.3}) {
    group->setScale(scale);
    h.engine.render();
  }
  ASSERT_TRUE(h.engine.renderer().owesFrame()) << "the last step was shown rescaled";
  // Clears the five frames drawn so far, so the single frame counted below is the owed one.
  h.engine.renderer().takeStats();
  ASSERT_TRUE(h.engine.advance(500, {.render = true}));
  EXPECT_EQ(h.engine.renderer().takeStats().frames, 1u) << "the owed frame, then nothing";
  EXPECT_FALSE(h.engine.renderer().owesFrame());
}

TEST(HeadlessAdvance, TimersThatKeepFiringAtOneMomentAnswerWhyInsteadOfHanging) {
  HeadlessEngine h;
  int fired = 0;
  // Each call starts the next one for the same moment.
  std::function<void()> again = [&] {
    ++fired;
    h.engine.timers().after(0, again);
  };
  // Due at 0 ms and started again at 0 ms, so the clock could never get past that moment. The
  // advance has to give up, and names the moment in its error.
  h.engine.timers().after(0, again);
  AdvanceResult r = h.engine.advance(1000);
  EXPECT_FALSE(r.reached);
  EXPECT_NE(r.error.find("timers keep firing at 0 ms"), std::string::npos) << r.error;
  EXPECT_GT(fired, 0);
}

TEST(HeadlessAdvance, AnswersInFlightAreWaitedForAtMostTheLimitInAll) {
  // The server's handler blocks on these until the test sets release, so they are declared before
  // the server and outlive it.
  std::mutex mutex;
  std::condition_variable cv;
  bool release = false;
  test::LoopbackServer server;
  server.server().Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
    std::unique_lock lock(mutex);
    cv.wait(lock, [&] { return release; });
    res.set_content("late", "text/plain");
  });
  test::TempFolder docs, tmp;
  EngineConfig c = test::headlessConfig(docs, tmp, {.wallMs = 0});
  // The limit is in real milliseconds, spent waiting for answers while the virtual clock stands
  // still.
  c.settleLimitMs = 300;
  Engine engine(c);
  std::optional<std::string> body;
  HttpRequest req;
  req.url = server.url("/slow");
  engine.http().request(req, [&](const HttpResponse& r) { body = r.body; });
  const auto t0 = std::chrono::steady_clock::now();
  // Waiting the full limit each time would take 10 * 300 ms = 3 seconds. The bound of 2 seconds
  // below lies between that and a single wait of 0.3.
  for (int i = 0; i < 10; ++i) engine.advance(100);
  const double waited =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_FALSE(body.has_value());
  // Ten advances wait once for the request, not ten times.
  EXPECT_LT(waited, 2.0);
  // An answer that stays out does not hold time back: the virtual clock still covers all ten
  // steps.
  EXPECT_EQ(engine.clock().loopMs(), 1000);
  {
    // Set under the mutex, so the handler cannot check the flag, find it false and then miss the
    // notification.
    std::lock_guard lock(mutex);
    release = true;
  }
  cv.notify_all();
  engine.advance(0);
  // The answer now needs real time to cross the connection, so this polls for up to 200 * 10 ms.
  // Advancing by 0 delivers without moving the virtual clock.
  for (int i = 0; i < 200 && !body; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    engine.advance(0);
  }
  EXPECT_EQ(body, "late") << "the answer still arrives, on a later turn";
}

TEST(HeadlessAdvance, AFrameRateOrBudgetThatIsNotPositiveFallsBackToTheDefault) {
  // NaN compares false with everything, so a test such as "<= 0" would let it through; it has to
  // end at the default as well.
  for (double bad : {0.0, -5.0, std::nan("")}) {
    test::TempFolder docs, tmp;
    EngineConfig c = test::headlessConfig(docs, tmp, {.wallMs = 0});
    c.frameRate = bad;
    c.cacheBudgetBytes = bad;
    Engine engine(c);
    EXPECT_EQ(engine.frameMs(), Engine::kFrameMs);
    // 48 << 20 is 50,331,648 bytes, or 48 MiB.
    EXPECT_EQ(engine.assets().budget(), size_t{48} << 20);
  }
}

}  // namespace
}  // namespace tarvok::engine
