/*
 * Checks the order in which the scene manager calls its scenes and what it leaves on the stage
 * when scenes change, overlays come and go, and scenes are destroyed. Scenes that record their
 * calls are registered with a real manager, and a frame driver supplies the clock, timers and
 * transitions. A request such as gotoScene is only queued; the next step of the manager carries it
 * out, so tests ask, run frames, then compare the shared list of calls. An effect starts in one
 * frame and runs on in the following ones, which advance 33 ms each.
 */
#include "engine/scene/SceneManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "support/FrameDriver.h"

namespace tarvok::engine {
namespace {

using ::testing::ElementsAre;
using testing::FrameDriver;
using ::testing::HasSubstr;

using Calls = std::vector<std::string>;

// A scene that writes every call the manager makes into a shared list; hooks let a test run
// code from inside a phase, as a real scene would.
class Recorder : public Scene {
 public:
  // Holds a reference to the caller's list, so the list must outlive the recorder: destroy() still
  // writes to it.
  explicit Recorder(Calls& calls) : calls_(calls) {}
  // The child is added before the hook runs, so a hook may rely on view().child(0) being there.
  // The call is noted first, so whatever the hook sets off is recorded after it.
  void create(Group& view, const nlohmann::json& params) override {
    note({"create"}, params);
    view.add<Group>()->setName("content");
    if (onCreate) onCreate(*this);
  }
  void show(Phase p, const nlohmann::json& params) override {
    note({"show", phaseName(p)}, params);
    if (p == Phase::Did && onShown) onShown(*this);
  }
  void hide(Phase p) override {
    note({"hide", phaseName(p)});
    if (p == Phase::Did && onHidden) onHidden(*this);
  }
  void destroy() override { note({"destroy"}); }
  // Called on the scene beneath, with the name of the overlay that has gone; the tests expect it
  // after the overlay's own destroy.
  void overlayEnded(const std::string& overlay) override { note({"overlayEnded", overlay}); }

  std::function<void(Recorder&)> onCreate, onShown, onHidden;

 private:
  // "A show will {params}", appended piecewise (gcc 12 misreads chained + in -Wrestrict).
  void note(std::initializer_list<std::string_view> words, const nlohmann::json& params = {}) {
    std::string line = name();
    for (auto w : words) line.append(" ").append(w);
    // Params left out or given as {} are a null json and add nothing, which is why most expected
    // entries are bare, such as "B create"; {"level":3} gives "A create {"level":3}".
    if (!params.is_null()) line.append(" ").append(params.dump());
    calls_.push_back(std::move(line));
  }
  Calls& calls_;
};

// Member order matters here: the manager is built from the driver's parts and the stage, so it is
// declared after them and destroyed before them.
struct Scenes : ::testing::Test {
  // Declared before the manager: its destructor still records the scenes' destroy calls.
  Calls calls;
  // Hooks installed on the next instance of a scene, by name.
  std::map<std::string, std::function<void(Recorder&)>> createHooks;
  FrameDriver drv;
  Stage stage{800, 1422};
  SceneManager scenes{drv.clock, drv.timers, stage, drv.transitions};

  Scenes() {
    for (const char* n : {"A", "B", "C", "P", "Q"}) {
      // The lambda copies the pointer n, which points to a string literal, so it stays valid when
      // the factory runs long after the loop has ended.
      scenes.registerScene(n, [this, n] {
        auto r = std::make_unique<Recorder>(calls);
        // Looked up when the scene is built, not when it is registered, so a test can set a hook
        // at the start of its body. The entry is not erased: a scene built again under that name
        // gets the hook again.
        auto hook = createHooks.find(n);
        if (hook != createHooks.end()) r->onCreate = hook->second;
        return r;
      });
    }
    // The manager acts on requests only when stepped; this ties it to the driver, so that
    // drv.frame() carries out what a test has asked for.
    drv.afterStep = [this](int64_t now) { scenes.step(now); };
  }

  // Goes to `name` with no effect and clears the record.
  void start(const std::string& name) {
    // With default options the change has no duration, so one frame takes the scene through
    // create, show will and show did before the record is cleared.
    scenes.gotoScene(name);
    drv.frame();
    calls.clear();
  }
  // Null when the scene is not live, that is never created or already destroyed.
  Group* viewOf(const std::string& name) {
    Scene* s = scenes.find(name);
    return s == nullptr ? nullptr : &s->view();
  }
};

// ---- changing scenes

TEST_F(Scenes, FirstSceneIsCreatedAndShownAtTheNextStep) {
  EXPECT_TRUE(scenes.gotoScene("A", {SceneEffect::None, 0, {{"level", 3}}}));
  EXPECT_TRUE(calls.empty()) << "requests wait for the step";
  drv.frame();
  EXPECT_THAT(calls, ElementsAre(R"(A create {"level":3})", R"(A show will {"level":3})",
                                 R"(A show did {"level":3})"));
  EXPECT_EQ(scenes.currentSceneName(), "A");
  ASSERT_EQ(stage.scenes().numChildren(), 1u);
  EXPECT_EQ(stage.scenes().child(0).get(), viewOf("A"));
  EXPECT_TRUE(viewOf("A")->isVisible());
}

// One effect with the look expected of it. The early alphas are read 33 ms into 330, the x
// positions at 165 ms, on a stage 800 wide.
struct EffectCase {
  const char* name;
  SceneEffect effect;
  // Mid-effect look of the two views: x of the old and new one, alpha of the old and new one.
  double midFromX, midToX, earlyFromAlpha, earlyToAlpha;
};

class SceneEffects : public Scenes, public ::testing::WithParamInterface<EffectCase> {};

TEST_P(SceneEffects, ChangeRunsThePhasesInOrderAroundTheEffect) {
  const EffectCase& c = GetParam();
  start("A");
  scenes.gotoScene("B", {c.effect, 330, {}});
  drv.frame();  // the change starts at this step
  EXPECT_THAT(calls, ElementsAre("B create", "B show will", "A hide will"));
  EXPECT_TRUE(scenes.inputBlocked());
  // The new scene counts as current from the start of the effect, while input stays blocked until
  // the effect ends.
  EXPECT_EQ(scenes.currentSceneName(), "B");
  // 33 ms in: the old view has begun to leave.
  drv.frame();
  Group* a = viewOf("A");
  Group* b = viewOf("B");
  // The fade takes the old view out in the first half and brings the new one in during the second:
  // 33 of 165 ms gives 1 - 0.2 = 0.8 for the old view and still 0 for the new.
  EXPECT_NEAR(a->alpha(), c.earlyFromAlpha, 1e-9);
  EXPECT_NEAR(b->alpha(), c.earlyToAlpha, 1e-9);
  drv.frames(4);  // 165 of 330 ms
  // For slideLeft, half the time gives 1 - 0.5 * 0.5 = 0.75 of the way: the old view is at -0.75 *
  // 800 = -600 and the new one at 800 - 600 = 200.
  EXPECT_NEAR(a->x(), c.midFromX, 1e-6);
  EXPECT_NEAR(b->x(), c.midToX, 1e-6);
  EXPECT_EQ(stage.scenes().child(stage.scenes().numChildren() - 1).get(), b)
      << "the new scene is on top";
  // These five frames bring the total to 330 ms, where both did phases fall: the old scene's hide
  // before the new one's show.
  drv.frames(5);
  EXPECT_THAT(calls,
              ElementsAre("B create", "B show will", "A hide will", "A hide did", "B show did"));
  EXPECT_FALSE(scenes.inputBlocked());
  EXPECT_FALSE(a->isVisible());
  EXPECT_TRUE(b->isVisible());
  EXPECT_EQ(b->x(), 0);
  EXPECT_EQ(b->alpha(), 1);
  EXPECT_EQ(a->x(), 0) << "a hidden view is put back for its next visit";
  EXPECT_EQ(a->alpha(), 1);
}

// Slides ease out (quadratically): half way through the time, three quarters of the way.
const EffectCase kEffects[] = {
    {"fade", SceneEffect::Fade, 0, 0, 0.8, 0},
    {"slideLeft", SceneEffect::SlideLeft, -600, 200, 1, 1},
    {"slideRight", SceneEffect::SlideRight, 600, -200, 1, 1},
};
// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
std::string effectName(const ::testing::TestParamInfo<EffectCase>& p) {
  return p.param.name;
}
INSTANTIATE_TEST_SUITE_P(Effects, SceneEffects, ::testing::ValuesIn(kEffects), effectName);

TEST_F(Scenes, NoEffectChangesWithinOneStep) {
  start("A");
  // A duration of 0 overrides the slide: all phases run in the step that starts the change.
  scenes.gotoScene("B", {SceneEffect::SlideLeft, 0, {}});
  drv.frame();
  EXPECT_THAT(calls,
              ElementsAre("B create", "B show will", "A hide will", "A hide did", "B show did"));
}

TEST_F(Scenes, EffectNamesRoundTrip) {
  for (auto e :
       {SceneEffect::None, SceneEffect::Fade, SceneEffect::SlideLeft, SceneEffect::SlideRight}) {
    EXPECT_EQ(sceneEffectNamed(sceneEffectName(e)), e);
  }
  EXPECT_EQ(sceneEffectNamed("crossFade"), std::nullopt);
}

TEST_F(Scenes, ReturningToALiveSceneDoesNotCreateItAgain) {
  start("A");
  scenes.gotoScene("B");
  drv.frame();
  // A was hidden but not destroyed, as destroying hidden scenes is not turned on here, so its
  // second visit begins with show will.
  scenes.gotoScene("A");
  drv.frame();
  EXPECT_THAT(calls,
              ElementsAre("B create", "B show will", "A hide will", "A hide did", "B show did",
                          "A show will", "B hide will", "B hide did", "A show did"));
}

TEST_F(Scenes, GoingToTheCurrentSceneDoesNothing) {
  start("A");
  LogCapture cap;
  scenes.gotoScene("A");
  drv.frame();
  EXPECT_TRUE(calls.empty());
  EXPECT_THAT(cap.text(), HasSubstr("already"));
}

TEST_F(Scenes, UnknownSceneIsRefusedAndLogged) {
  LogCapture cap;
  EXPECT_FALSE(scenes.gotoScene("Z"));
  EXPECT_FALSE(scenes.showOverlay("Z"));
  EXPECT_FALSE(scenes.removeScene("Z"));
  EXPECT_THAT(cap.text(), HasSubstr("'Z'"));
  // A refused request must leave nothing queued: the frame changes nothing, and with no scene
  // started the current name is still empty.
  drv.frame();
  EXPECT_EQ(scenes.currentSceneName(), "");
}

TEST_F(Scenes, RequestsDuringAnEffectWaitForItToEnd) {
  start("A");
  scenes.gotoScene("B", {SceneEffect::Fade, 330, {}});
  drv.frame();
  scenes.gotoScene("C");
  // Half way through the fade, at 165 ms, C has not even been created. The next five frames end
  // the fade, and the waiting change is carried out by then.
  drv.frames(5);
  EXPECT_EQ(scenes.find("C"), nullptr);
  drv.frames(5);
  EXPECT_EQ(scenes.currentSceneName(), "C");
}

// ---- removing scenes

TEST_F(Scenes, DestroyHiddenScenesDiscardsTheOldSceneAfterItHid) {
  scenes.setDestroyHiddenScenes(true);
  start("A");
  scenes.gotoScene("B", {SceneEffect::SlideLeft, 99, {}});
  // One frame to start and three of 33 ms to cover the 99; the destroy comes after B's show did,
  // once the whole change is over.
  drv.frames(4);
  EXPECT_THAT(calls, ElementsAre("B create", "B show will", "A hide will", "A hide did",
                                 "B show did", "A destroy"));
  EXPECT_EQ(scenes.find("A"), nullptr);
  EXPECT_EQ(stage.scenes().numChildren(), 1u);
  calls.clear();
  scenes.gotoScene("A");
  drv.frame();
  EXPECT_EQ(calls.front(), "A create") << "every visit builds the scene anew";
}

TEST_F(Scenes, RemoveSceneAndRemoveHiddenDestroyOnlyHiddenScenes) {
  start("A");
  scenes.gotoScene("B");
  scenes.gotoScene("C");
  drv.frames(2);
  calls.clear();
  LogCapture cap;
  // The request is dropped with a log line, not kept for later: C is still live at the end of the
  // test.
  scenes.removeScene("C");  // on screen: kept
  scenes.removeScene("A");
  drv.frame();
  EXPECT_THAT(calls, ElementsAre("A destroy"));
  EXPECT_THAT(cap.text(), HasSubstr("on screen"));
  scenes.removeHidden();
  drv.frame();
  EXPECT_THAT(calls, ElementsAre("A destroy", "B destroy"));
  EXPECT_THAT(scenes.liveScenes(), ElementsAre("C"));
  EXPECT_EQ(stage.scenes().numChildren(), 1u);
}

TEST_F(Scenes, SceneMayAskForItsOwnRemovalWhenItHasHidden) {
  // The level scene discards itself from its hide(did).
  createHooks["A"] = [this](Recorder& r) {
    // The request is made while the manager is still in the middle of the change, so it has to
    // wait: B's show did comes before A's destroy.
    r.onHidden = [this](Recorder& self) { scenes.removeScene(self.name()); };
  };
  start("A");
  scenes.gotoScene("B", {SceneEffect::SlideRight, 66, {}});
  drv.frames(4);
  EXPECT_THAT(calls, ElementsAre("B create", "B show will", "A hide will", "A hide did",
                                 "B show did", "A destroy"));
}

TEST_F(Scenes, ChangeAskedFromAPhaseRunsAtTheNextStepNotInside) {
  createHooks["B"] = [this](Recorder& r) {
    r.onShown = [this](Recorder&) { scenes.gotoScene("C"); };
  };
  start("A");
  scenes.gotoScene("B");
  drv.frame();
  // The request made inside show did is not run in the same step, so a scene's hook never has
  // another scene's phases run within it.
  EXPECT_EQ(calls.back(), "B show did");
  EXPECT_EQ(scenes.currentSceneName(), "B");
  drv.frame();
  EXPECT_EQ(scenes.currentSceneName(), "C");
  EXPECT_THAT(calls,
              ElementsAre("B create", "B show will", "A hide will", "A hide did", "B show did",
                          "C create", "C show will", "B hide will", "B hide did", "C show did"));
}

// ---- the scene's own lifetime

TEST_F(Scenes, SceneOwnedTimersAndTransitionsEndWithTheScene) {
  Calls fired;
  // Four things that would each fire at 500 ms: three are tied to the scene by its owner handle,
  // the third in order only by animating an object in the scene's view. The scene goes at about
  // 200 ms, so none may fire.
  createHooks["A"] = [&](Recorder& r) {
    drv.timers.after(
        500, [&] { fired.push_back("timer"); }, r.owner());
    drv.transitions.delayedCall(
        500, [&] { fired.push_back("call"); }, r.owner());
    TransitionOptions o;
    o.time = 500;
    o.onComplete = [&] { fired.push_back("view"); };
    drv.transitions.to(*r.view().child(0), {{"alpha", 0}}, o);
    TransitionOptions v;
    v.time = 500;
    v.owner = r.owner();
    v.onComplete = [&] { fired.push_back("value"); };
    drv.transitions.value(
        0, 1, [](double) {}, v);
  };
  scenes.setDestroyHiddenScenes(true);
  start("A");
  drv.run(200);
  scenes.gotoScene("B");
  drv.frame();
  EXPECT_THAT(calls, ::testing::Contains("A destroy"));
  // Runs well past 500 ms, so a callback that had survived would show up in the list.
  drv.run(1000);
  EXPECT_TRUE(fired.empty());
  EXPECT_EQ(drv.timers.size(), 0u);
  EXPECT_EQ(drv.transitions.size(), 0u);
}

TEST_F(Scenes, TransitionCallbackInTheSceneMayLeaveAndRemoveIt) {
  // A tap's animation ends by leaving the scene; a sibling's longer animation in the same
  // scene must then end quietly with it.
  Calls fired;
  createHooks["A"] = [&](Recorder& r) {
    auto first = r.view().add<Group>();
    auto sibling = r.view().add<Group>();
    TransitionOptions o;
    o.time = 99;
    o.onComplete = [&] {
      fired.push_back("leave");
      // This runs from within the transitions' own update. The request is queued, so the scene and
      // its views are not destroyed under the callback that is still running.
      scenes.gotoScene("B");
    };
    drv.transitions.to(*first, {{"x", 10}}, o);
    TransitionOptions s;
    s.time = 300;
    s.onComplete = [&] { fired.push_back("sibling"); };
    drv.transitions.to(*sibling, {{"x", 10}}, s);
  };
  scenes.setDestroyHiddenScenes(true);
  start("A");
  // Long enough for the sibling's 300 ms to pass, had it not ended with the scene at about 99 ms.
  drv.run(1000);
  EXPECT_THAT(fired, ElementsAre("leave"));
  EXPECT_EQ(scenes.currentSceneName(), "B");
  EXPECT_EQ(scenes.find("A"), nullptr);
}

// ---- overlays

TEST_F(Scenes, OverlayFadesInOverItsSceneAndHidesBackToIt) {
  start("A");
  EXPECT_TRUE(scenes.showOverlay("P", {150, {{"lookfor", "pins"}}, true}));
  drv.frame();
  EXPECT_THAT(calls,
              ElementsAre(R"(P create {"lookfor":"pins"})", R"(P show will {"lookfor":"pins"})"));
  EXPECT_EQ(scenes.overlayName(), "P");
  ASSERT_NE(scenes.overlay(), nullptr);
  EXPECT_TRUE(scenes.overlay()->isOverlay());
  EXPECT_EQ(scenes.overlay()->parentScene(), scenes.find("A"));
  ASSERT_EQ(stage.overlay().numChildren(), 1u);
  // The fade is applied to the overlay's box, the stage's child that holds its view, not to the
  // view itself.
  EXPECT_LT(stage.overlay().child(0)->alpha(), 1);
  // Five frames make 165 ms, past the 150 of the fade.
  drv.frames(5);
  EXPECT_EQ(calls.back(), R"(P show did {"lookfor":"pins"})");
  EXPECT_EQ(stage.overlay().child(0)->alpha(), 1);
  calls.clear();

  scenes.hideOverlay(200);
  drv.frame();
  EXPECT_THAT(calls, ElementsAre("P hide will"));
  // 165 of 200 ms: still fading out, so nothing more may be recorded. Two more frames pass the
  // end.
  drv.frames(5);
  EXPECT_THAT(calls, ElementsAre("P hide will"));
  drv.frames(2);
  // The overlay is destroyed before the scene beneath hears of it, so overlayEnded gets a name and
  // not the overlay itself.
  EXPECT_THAT(calls, ElementsAre("P hide will", "P hide did", "P destroy", "A overlayEnded P"));
  EXPECT_EQ(scenes.overlayName(), "");
  EXPECT_EQ(scenes.overlay(), nullptr);
  EXPECT_EQ(stage.overlay().numChildren(), 0u);
}

TEST_F(Scenes, SecondOverlayReplacesTheFirst) {
  start("A");
  scenes.showOverlay("P");
  drv.frame();
  // No hideOverlay is needed: the first overlay goes through its full ending, the scene beneath
  // being told, before the second is created.
  scenes.showOverlay("Q", {0, {}, true});
  drv.frame();
  EXPECT_THAT(
      calls, ElementsAre("P create", "P show will", "P show did", "P hide will", "P hide did",
                         "P destroy", "A overlayEnded P", "Q create", "Q show will", "Q show did"));
  EXPECT_EQ(scenes.overlayName(), "Q");
  EXPECT_EQ(stage.overlay().numChildren(), 1u);
}

TEST_F(Scenes, HideOverlayWithoutOneDoesNothing) {
  start("A");
  scenes.hideOverlay(100);
  // 165 ms, longer than the 100 asked for, so a late effect of the request would be seen.
  drv.frames(5);
  EXPECT_TRUE(calls.empty());
}

TEST_F(Scenes, LeavingTheSceneEndsItsOverlayFirst) {
  start("A");
  scenes.showOverlay("P");
  // Both requests are queued together and run in order within one frame. The overlay must end
  // while A is still there to receive overlayEnded.
  scenes.gotoScene("B");
  drv.frame();
  EXPECT_THAT(calls, ElementsAre("P create", "P show will", "P show did", "P hide will",
                                 "P hide did", "P destroy", "A overlayEnded P", "B create",
                                 "B show will", "A hide will", "A hide did", "B show did"));
}

TEST_F(Scenes, ModalOverlayLaysATouchBlockerOverTheWholeScreen) {
  start("A");
  scenes.showOverlay("P", {0, {}, true});
  drv.frame();
  auto box = std::dynamic_pointer_cast<Group>(stage.overlay().child(0));
  ASSERT_TRUE(box);
  ASSERT_EQ(box->numChildren(), 2u);
  const DisplayPtr& blocker = box->child(0);
  EXPECT_TRUE(blocker->isHitTestable());
  EXPECT_EQ(blocker->contentBounds(), (Rect{0, 0, 800, 1422}));
  // True means the event is taken, which keeps it from reaching the scene below.
  EXPECT_TRUE(blocker->dispatchTouch(TouchEvent{}));
  EXPECT_TRUE(blocker->dispatchTap(TapEvent{}));
  EXPECT_EQ(box->child(1).get(), &scenes.overlay()->view()) << "the overlay's view above it";

  scenes.showOverlay("Q", {0, {}, false});
  drv.frame();
  auto plain = std::dynamic_pointer_cast<Group>(stage.overlay().child(0));
  ASSERT_TRUE(plain);
  // The single child is the overlay's view; there is no blocker in the box.
  EXPECT_EQ(plain->numChildren(), 1u) << "a non-modal overlay lets touches through";
}

TEST_F(Scenes, DestroyingTheManagerDestroysEveryLiveScene) {
  auto local = std::make_unique<SceneManager>(drv.clock, drv.timers, stage, drv.transitions);
  local->registerScene("A", [this] { return std::make_unique<Recorder>(calls); });
  local->registerScene("P", [this] { return std::make_unique<Recorder>(calls); });
  local->gotoScene("A");
  local->showOverlay("P");
  // The driver steps only the fixture's manager, so this one is stepped by hand. Neither request
  // has a duration, so one step finishes both.
  local->step(drv.now());
  calls.clear();
  local.reset();
  // The overlay goes before the scene it lies over. There are no hide phases and no overlayEnded,
  // only destroy.
  EXPECT_THAT(calls, ElementsAre("P destroy", "A destroy"));
}

TEST_F(Scenes, DestroyAllEndsEverythingWhileTheManagerGoesOn) {
  // What the game does at the end of the program, before the modules its scenes use go.
  scenes.registerScene("A", [this] { return std::make_unique<Recorder>(calls); });
  scenes.registerScene("P", [this] { return std::make_unique<Recorder>(calls); });
  scenes.gotoScene("A");
  scenes.showOverlay("P");
  scenes.step(drv.now());
  // Had this request survived destroyAll, the manager would still have work waiting; busy() being
  // false below shows that it was dropped.
  scenes.gotoScene("A");  // a request still waiting is dropped too
  calls.clear();
  scenes.destroyAll();
  EXPECT_THAT(calls, ElementsAre("P destroy", "A destroy"));
  EXPECT_EQ(scenes.currentSceneName(), "");
  EXPECT_TRUE(scenes.liveScenes().empty());
  EXPECT_FALSE(scenes.busy());
  EXPECT_EQ(stage.scenes().numChildren(), 0u);
}

}  // namespace
}  // namespace tarvok::engine
