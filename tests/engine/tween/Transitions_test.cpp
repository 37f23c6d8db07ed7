/*
 * Steps transitions, value tweens and delayed calls in virtual frames of 33 ms and checks where
 * they leave an object and when they call back. Transit supplies a small object tree and a log;
 * callbacks made by opts write their name there, so the log shows what finished and in which
 * order. Tests move time by asking the driver for frames, and a linear move is then at start plus
 * change times elapsed over duration: 5 frames of a 330 ms move are 165/330, half way. The
 * parameterised tests run one scenario through every selector: handle, object, tag and all.
 */
#include "engine/tween/Transitions.h"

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

// Two siblings under a root, each about to move x from 0 to 100 over 330 ms (ten frames).
struct Transit : ::testing::Test {
  FrameDriver drv;
  Transitions& tr = drv.transitions;
  std::shared_ptr<Group> root = std::make_shared<Group>();
  std::shared_ptr<Group> a = root->add<Group>();
  std::shared_ptr<Group> b = root->add<Group>();
  std::vector<std::string> log;

  // Gives a ten-frame move. The callback copies name, since the parameter is gone when it runs,
  // and holds this, so it must not outlive the fixture.
  TransitionOptions opts(std::string name, std::string tag = {}) {
    TransitionOptions o;
    o.time = 330;
    o.tag = std::move(tag);
    o.onComplete = [this, name] { log.push_back(name); };
    return o;
  }
};

// ---- moving

TEST_F(Transit, ToMovesAlongTheCurveAndEndsWithTheCallback) {
  // Alpha starts at 1, so half way it is 0.5. The end values are compared exactly because the last
  // step sets them rather than computing them.
  auto h = tr.to(*a, {{"x", 100}, {"alpha", 0}}, opts("a"));
  drv.frames(5);  // 165 of 330 ms
  EXPECT_DOUBLE_EQ(a->x(), 50);
  EXPECT_DOUBLE_EQ(a->alpha(), 0.5);
  EXPECT_TRUE(tr.isActive(h));
  EXPECT_TRUE(log.empty());
  drv.frames(5);
  EXPECT_EQ(a->x(), 100);
  EXPECT_EQ(a->alpha(), 0);
  EXPECT_THAT(log, ElementsAre("a"));
  EXPECT_FALSE(tr.isActive(h));
  drv.frames(3);
  EXPECT_THAT(log, ElementsAre("a")) << "the callback runs once";
}

TEST_F(Transit, NamedEasingShapesTheMotion) {
  auto o = opts("a");
  // inQuad squares the elapsed share: (165/330)^2 = 0.25, so x is at 25 where a linear move would
  // be at 50.
  o.easing = "inQuad";
  tr.to(*a, {{"x", 100}}, o);
  drv.frames(5);
  EXPECT_DOUBLE_EQ(a->x(), 25);
}

TEST_F(Transit, EndValueIsExactBeforeTheCallbackEvenWhenTheCurveFallsShort) {
  auto o = opts("a");
  // A custom curve that never gets past half way: the end must still be set exactly.
  o.easingFn = [](double, double, double begin, double change) { return begin + change / 2; };
  // Filled by a callback that reads x, which shows that the end value is set before the call.
  // Until then the curve holds x at 3 + 97/2 = 51.5.
  double seen = -1;
  o.onComplete = [&] { seen = a->x(); };
  a->setX(3);
  tr.to(*a, {{"x", 100}}, o);
  drv.frames(3);
  EXPECT_DOUBLE_EQ(a->x(), 51.5);
  drv.frames(7);
  EXPECT_EQ(seen, 100);
}

TEST_F(Transit, CustomCurveGetsElapsedDurationStartAndChange) {
  std::vector<std::array<double, 4>> calls;
  auto o = opts("a");
  o.easingFn = [&](double t, double d, double begin, double change) {
    calls.push_back({t, d, begin, change});
    return begin;
  };
  a->setX(20);
  tr.to(*a, {{"x", 50}}, o);
  drv.frames(2);
  ASSERT_EQ(calls.size(), 2u);
  // Two frames are 66 ms. The last argument is the change, 50 - 20 = 30, not the end value 50.
  EXPECT_EQ(calls[1], (std::array<double, 4>{66, 330, 20, 30}));
}

TEST_F(Transit, FromJumpsToTheGivenValuesAndReturns) {
  a->setPosition(40, 7);
  // The present x of 40 becomes the end and 240 the start, so half way is 240 - 200 * 0.5 = 140.
  tr.from(*a, {{"x", 240}}, opts("a"));
  EXPECT_EQ(a->x(), 240) << "set at once, before the first step";
  drv.frames(5);
  EXPECT_DOUBLE_EQ(a->x(), 140);
  drv.frames(5);
  EXPECT_EQ(a->x(), 40);
  EXPECT_EQ(a->y(), 7);
}

TEST_F(Transit, DelayedToStartsFromWhereTheObjectIsWhenItBegins) {
  tr.to(*a, {{"x", 100}}, opts("first"));
  auto second = opts("second");
  // The delay equals the first move's length, so the second begins once x is at 100. Its start is
  // read then, not at the call: 100 + 100 * 0.5 = 150 half way, where a start of 0 would give 100.
  second.delay = 330;
  tr.to(*a, {{"x", 200}}, second);
  drv.frames(10);
  EXPECT_EQ(a->x(), 100);
  drv.frames(5);
  EXPECT_DOUBLE_EQ(a->x(), 150) << "the second leg starts at 100, not at 0";
  drv.frames(5);
  EXPECT_EQ(a->x(), 200);
  EXPECT_THAT(log, ElementsAre("first", "second"));
}

TEST_F(Transit, UnknownPropertyIsLoggedAndLeftOut) {
  LogCapture cap;
  tr.to(*a, {{"wobble", 3}, {"x", 100}}, opts("a"));
  EXPECT_THAT(cap.text(), HasSubstr("wobble"));
  drv.frames(10);
  EXPECT_EQ(a->x(), 100);
  EXPECT_THAT(log, ElementsAre("a")) << "the rest still runs, callback included";
}

TEST_F(Transit, UnknownEasingIsLoggedAndLinear) {
  LogCapture cap;
  auto o = opts("a");
  o.easing = "inOutWobble";
  tr.to(*a, {{"x", 100}}, o);
  EXPECT_THAT(cap.text(), HasSubstr("inOutWobble"));
  drv.frames(5);
  EXPECT_DOUBLE_EQ(a->x(), 50);
}

TEST_F(Transit, ObjectOutsideSharedOwnershipIsRefused) {
  LogCapture cap;
  Group loose;
  EXPECT_FALSE(tr.to(loose, {{"x", 1}}, opts("loose")));
  EXPECT_EQ(tr.size(), 0u);
}

TEST_F(Transit, ValueTweenFeedsTheSetterAndEndsExactly) {
  std::vector<double> seen;
  auto o = opts("v");
  // Three frames, each a third of the change of -0.75. The start value 1 is not fed to the setter,
  // and the end value is fed once.
  o.time = 99;
  tr.value(
      1, 0.25, [&](double v) { seen.push_back(v); }, o);
  drv.frames(3);
  EXPECT_THAT(seen, ElementsAre(0.75, 0.5, 0.25));
  EXPECT_THAT(log, ElementsAre("v"));
}

TEST_F(Transit, DelayedCallFiresOnceAfterItsDelay) {
  tr.delayedCall(100, [&] { log.push_back("call"); });
  drv.frames(3);  // 99 ms
  // A delay ends with the first frame that reaches it: 99 ms is short of 100, so the call comes at
  // 132.
  EXPECT_TRUE(log.empty());
  drv.frames(1);
  EXPECT_THAT(log, ElementsAre("call"));
}

TEST_F(Transit, DelayedCallDiesWithItsOwner) {
  auto scope = std::make_unique<Scope>();
  tr.delayedCall(
      100, [&] { log.push_back("owned"); }, scope->owner());
  auto o = opts("tween");
  o.owner = scope->owner();
  tr.to(*a, {{"x", 100}}, o);
  drv.frames(2);
  // Ends the owner at 66 ms, with the call still 34 ms off and x at 100 * 66/330 = 20. Neither
  // gets further or calls back.
  scope.reset();
  drv.frames(20);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(tr.size(), 0u);
  EXPECT_DOUBLE_EQ(a->x(), 20) << "left where it was when the owner ended";
}

TEST_F(Transit, DelayedCallOnAnObjectDiesWhenTheObjectIsRemoved) {
  tr.delayedCall(*a, 100, [&] { log.push_back("a"); });
  tr.delayedCall(*b, 100, [&] { log.push_back("b"); });
  // The fixture still holds a, so leaving the tree is enough to drop the call; the object need not
  // be destroyed.
  a->removeSelf();
  drv.frames(5);
  EXPECT_THAT(log, ElementsAre("b"));
}

// ---- ending on purpose: cancel (no callback) and complete (callback), by every selector

struct EndCase {
  const char* name;
  // Returns how many transitions it ended. It gets a's handle and a itself, and uses what its
  // selector needs.
  std::function<size_t(Transitions&, TransitionHandle, const DisplayObject&)> end;
  bool completes;  // complete (jump and call back) or cancel (stay, silent)
  bool both;       // the call reaches b's transition too
};

class TransitEnd : public Transit, public ::testing::WithParamInterface<EndCase> {};

TEST_P(TransitEnd, EndsTheSelectedTransitionsAsNamed) {
  const EndCase& c = GetParam();
  auto ha = tr.to(*a, {{"x", 100}}, opts("a", "tagA"));
  tr.to(*b, {{"x", 100}}, opts("b", "tagB"));
  drv.frames(5);
  EXPECT_EQ(c.end(tr, ha, *a), c.both ? 2u : 1u);

  EXPECT_EQ(a->x(), c.completes ? 100 : 50);
  std::vector<std::string> now;
  if (c.completes) now.push_back("a");
  if (c.completes && c.both) now.push_back("b");
  EXPECT_EQ(log, now);
  if (c.both) {
    EXPECT_EQ(b->x(), c.completes ? 100 : 50);
  }
  drv.frames(10);
  // Whatever was ended stays ended; b runs out on its own unless it was ended too.
  EXPECT_EQ(a->x(), c.completes ? 100 : 50);
  // Only cancelAll leaves b at 50. Completed along with a it is at 100 already; left alone it gets
  // there in five of these ten frames.
  EXPECT_EQ(b->x(), (c.both && !c.completes) ? 50 : 100);
  std::vector<std::string> expect;
  if (c.completes) expect.push_back("a");
  if (!c.both || c.completes) expect.push_back("b");
  EXPECT_EQ(log, expect);
  EXPECT_EQ(tr.size(), 0u);
  EXPECT_FALSE(tr.cancel(ha)) << "an ended transition is unknown";
  EXPECT_FALSE(tr.complete(ha));
}

using Tr = Transitions;
using H = TransitionHandle;
using Obj = const DisplayObject;
// The tag rows name tagA, which b's transition does not carry, so only the rows for all reach b.
const EndCase kEndCases[] = {
    {"cancelHandle", [](Tr& t, H h, Obj&) -> size_t { return t.cancel(h); }, false, false},
    {"cancelObject", [](Tr& t, H, Obj& o) { return t.cancelObject(o); }, false, false},
    {"cancelTag", [](Tr& t, H, Obj&) { return t.cancelTag("tagA"); }, false, false},
    {"cancelAll", [](Tr& t, H, Obj&) { return t.cancelAll(); }, false, true},
    {"completeHandle", [](Tr& t, H h, Obj&) -> size_t { return t.complete(h); }, true, false},
    {"completeObject", [](Tr& t, H, Obj& o) { return t.completeObject(o); }, true, false},
    {"completeTag", [](Tr& t, H, Obj&) { return t.completeTag("tagA"); }, true, false},
    {"completeAll", [](Tr& t, H, Obj&) { return t.completeAll(); }, true, true},
};
std::string endCaseName(const ::testing::TestParamInfo<EndCase>& p) {
  return p.param.name;
}
INSTANTIATE_TEST_SUITE_P(Selectors, TransitEnd, ::testing::ValuesIn(kEndCases), endCaseName);

TEST_F(Transit, EmptyTagSelectsNothing) {
  tr.to(*a, {{"x", 100}}, opts("a"));
  EXPECT_EQ(tr.cancelTag(""), 0u);
  EXPECT_EQ(tr.completeTag(""), 0u);
  EXPECT_EQ(tr.size(), 1u);
}

// ---- pause and resume, by every selector

struct PauseCase {
  const char* name;
  std::function<size_t(Transitions&, TransitionHandle, const DisplayObject&)> pause, resume;
};

class TransitPause : public Transit, public ::testing::WithParamInterface<PauseCase> {};

TEST_P(TransitPause, PausedTransitionHoldsItsPlaceAndGoesOnFromThere) {
  const PauseCase& c = GetParam();
  auto h = tr.to(*a, {{"x", 100}}, opts("a", "tagA"));
  drv.frames(5);
  EXPECT_EQ(c.pause(tr, h, *a), 1u);
  EXPECT_TRUE(tr.isPaused(h));
  EXPECT_EQ(c.pause(tr, h, *a), 0u) << "already paused";
  // Thirty frames are 990 ms, three times the whole move, so counted time would show. After the
  // resume, four frames bring 165 ms to 297 of 330, which is 90.
  drv.frames(30);
  EXPECT_DOUBLE_EQ(a->x(), 50);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(c.resume(tr, h, *a), 1u);
  EXPECT_EQ(c.resume(tr, h, *a), 0u) << "already running";
  drv.frames(4);
  EXPECT_DOUBLE_EQ(a->x(), 90) << "the paused time does not count";
  drv.frames(1);
  EXPECT_EQ(a->x(), 100);
  EXPECT_THAT(log, ElementsAre("a"));
}

const PauseCase kPauseCases[] = {
    {"handle", [](Tr& t, H h, Obj&) -> size_t { return t.pause(h); },
     [](Tr& t, H h, Obj&) -> size_t { return t.resume(h); }},
    {"object", [](Tr& t, H, Obj& o) { return t.pauseObject(o); },
     [](Tr& t, H, Obj& o) { return t.resumeObject(o); }},
    {"tag", [](Tr& t, H, Obj&) { return t.pauseTag("tagA"); },
     [](Tr& t, H, Obj&) { return t.resumeTag("tagA"); }},
    {"all", [](Tr& t, H, Obj&) { return t.pauseAll(); },
     [](Tr& t, H, Obj&) { return t.resumeAll(); }},
};
std::string pauseCaseName(const ::testing::TestParamInfo<PauseCase>& p) {
  return p.param.name;
}
INSTANTIATE_TEST_SUITE_P(Selectors, TransitPause, ::testing::ValuesIn(kPauseCases), pauseCaseName);

TEST_F(Transit, PauseDuringTheDelayKeepsTheRestOfTheDelay) {
  auto o = opts("a");
  o.delay = 99;
  auto h = tr.to(*a, {{"x", 100}}, o);
  drv.frames(2);  // 66 of the 99 ms delay
  tr.pause(h);
  drv.frames(10);
  tr.resume(h);
  // The rest of the delay takes this whole frame, so the move starts with nothing elapsed and is
  // half way five frames later.
  drv.frames(1);
  EXPECT_EQ(a->x(), 0) << "33 ms of delay were left";
  drv.frames(5);
  EXPECT_DOUBLE_EQ(a->x(), 50);
}

// ---- objects that go away

TEST_F(Transit, RemovedOrDestroyedObjectEndsItsTransitionsQuietly) {
  auto child = a->add<Group>();
  tr.to(*a, {{"x", 100}}, opts("a"));
  tr.to(*child, {{"x", 100}}, opts("child"));
  tr.to(*b, {{"x", 100}}, opts("b"));
  drv.frames(3);
  // The fixture and the local variable still hold a and child, so these two end by removal alone,
  // while b also loses its references and must not be touched by later steps.
  a->removeSelf();  // takes the child with it
  root->remove(b.get());
  b.reset();  // and gone altogether
  drv.frames(10);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(tr.size(), 0u);
}

// ---- callbacks that change the world under the step

TEST_F(Transit, CallbackMayRemoveItsOwnObject) {
  auto o = opts("a");
  o.onComplete = [&] {
    log.push_back("a");
    // removeSelf drops the tree's reference and reset the fixture's, so a may be destroyed while
    // its callback runs. The step must still go on to b.
    a->removeSelf();
    a.reset();
  };
  tr.to(*a, {{"x", 100}}, o);
  tr.to(*b, {{"x", 100}}, opts("b"));
  drv.frames(12);
  EXPECT_THAT(log, ElementsAre("a", "b"));
  EXPECT_EQ(root->numChildren(), 1u);
}

TEST_F(Transit, CallbackMayRemoveASiblingThatEndsInTheSameStep) {
  auto o = opts("a");
  o.onComplete = [&] {
    log.push_back("a");
    // Runs before b takes its tenth step, because transitions are stepped and called back one by
    // one in starting order. So b stops after nine frames, at 297/330 of its way.
    b->removeSelf();
  };
  tr.to(*a, {{"x", 100}}, o);
  tr.to(*b, {{"x", 100}}, opts("b"));  // due in the same step, after a
  drv.frames(12);
  EXPECT_THAT(log, ElementsAre("a")) << "the removed sibling ends without its callback";
  EXPECT_DOUBLE_EQ(b->x(), 90) << "and stays where its last step left it";
}

TEST_F(Transit, CallbackMayCancelEverythingAndStartAnew) {
  auto c = root->add<Group>();
  auto o = opts("a");
  o.onComplete = [&] {
    log.push_back("a");
    // Empties the set of transitions during a step, before the next line adds to it. b, due in
    // this same step, ends without its callback.
    tr.cancelAll();
    tr.to(*c, {{"x", 330}}, opts("c"));
  };
  tr.to(*a, {{"x", 100}}, o);
  tr.to(*b, {{"x", 100}}, opts("b"));
  drv.frames(10);
  EXPECT_THAT(log, ElementsAre("a"));
  EXPECT_EQ(c->x(), 0) << "a transition started in a step moves from the next step on";
  drv.frames(1);
  EXPECT_DOUBLE_EQ(c->x(), 33);
  drv.frames(9);
  EXPECT_THAT(log, ElementsAre("a", "c"));
}

TEST_F(Transit, CallbackMayCompleteOthersAndEachCallsBackOnce) {
  TransitionHandle hb;
  auto o = opts("a");
  o.onComplete = [&] {
    log.push_back("a");
    // Ends b at 330 of its 1000 ms and calls back at once; the complete after it finds hb already
    // ended. The 40 frames below run past 1000 ms, so a second callback would show.
    tr.completeAll();
    tr.complete(hb);
  };
  tr.to(*a, {{"x", 100}}, o);
  auto ob = opts("b");
  ob.time = 1000;
  hb = tr.to(*b, {{"x", 100}}, ob);
  drv.frames(40);
  EXPECT_THAT(log, ElementsAre("a", "b"));
  EXPECT_EQ(b->x(), 100);
}

TEST_F(Transit, CompleteFromInsideItsOwnCallbackIsHarmless) {
  TransitionHandle h;
  auto o = opts("a");
  o.onComplete = [&] {
    log.push_back("a");
    // The transition has already ended when its callback runs. If it had not, complete would call
    // back again from inside the callback.
    EXPECT_FALSE(tr.complete(h));
    EXPECT_FALSE(tr.cancel(h));
  };
  h = tr.to(*a, {{"x", 100}}, o);
  tr.complete(h);
  EXPECT_THAT(log, ElementsAre("a"));
}

TEST_F(Transit, SetterMayCancelItsOwnTransition) {
  TransitionHandle h;
  int calls = 0;
  // The setter is first called in the first frame, after h has been assigned, so the lambda
  // cancels the right transition. That also drops the completion callback.
  h = tr.value(
      0, 1,
      [&](double) {
        ++calls;
        tr.cancel(h);
      },
      opts("v"));
  drv.frames(5);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(log.empty());
}

// ---- timers and transitions together, in due order

TEST(TimersAndTransitions, FireInDueOrderFrameByFrame) {
  FrameDriver drv;
  auto root = std::make_shared<Group>();
  auto obj = root->add<Group>();
  std::vector<std::pair<std::string, int64_t>> seen;
  auto note = [&](std::string what) { seen.emplace_back(std::move(what), drv.now()); };
  TransitionOptions slide;
  slide.time = 120;
  slide.onComplete = [&] { note("slide done"); };
  drv.transitions.to(*obj, {{"x", 10}}, slide);
  drv.timers.after(90, [&] { note("timer 90"); });
  drv.timers.after(40, [&] { note("timer 40"); });
  drv.timers.after(20, [&] { note("timer 20"); });
  drv.transitions.delayedCall(50, [&] { note("call 50"); });
  drv.transitions.delayedCall(10, [&] { note("call 10"); });
  drv.run(200);
  using P = std::pair<std::string, int64_t>;
  // The times are those of the first frame at or after each due time. Within a frame timers come
  // before transitions, so timer 20 precedes call 10 although it is due later; slide ends at 132,
  // the first frame past 120.
  EXPECT_THAT(seen, ElementsAre(P{"timer 20", 33}, P{"call 10", 33}, P{"timer 40", 66},
                                P{"call 50", 66}, P{"timer 90", 99}, P{"slide done", 132}));
}

}  // namespace
}  // namespace tarvok::engine
