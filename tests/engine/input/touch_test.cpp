/*
 * Feeds fingers and keys straight into the touch and key dispatchers, without an engine, and
 * compares what the listeners heard, in order, with a list. The touch tests build a stage of named
 * rectangles whose listeners write to a shared journal; taking the journal also empties it, so a
 * test can check one stretch of input at a time. Times are passed in by hand, so the limits for
 * taps and double taps are tested without waiting. The key tests use a dispatcher of their own and
 * need no stage.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/display/Shapes.h"
#include "engine/display/Stage.h"
#include "engine/input/KeyDispatcher.h"
#include "engine/input/TouchDispatcher.h"

namespace tarvok::engine {
namespace {

// A scene of labelled rectangles whose listeners write what they hear into a journal.
struct Rig {
  // Must stay ahead of the dispatcher, which is constructed from it.
  Stage stage{400, 400};
  TouchDispatcher touches{stage};
  std::vector<std::string> journal;

  // Adds a rectangle centred on (x, y). The consume flag sets the answer of the touch listener
  // alone; the tap listener consumes in any case.
  std::shared_ptr<Rectangle> box(Group& parent, std::string name, double x, double y, double w,
                                 double h, bool consume = true) {
    auto r = parent.add<Rectangle>(w, h);
    r->setName(name);
    r->setPosition(x, y);
    // Holds a pointer to the rig, so the rig must stay in place while its boxes can still be
    // touched.
    r->addTouchListener([this, name, consume](const TouchEvent& e) {
      journal.push_back(name + ":" + touchPhaseName(e.phase));
      return consume;
    });
    r->addTapListener([this, name](const TapEvent& e) {
      journal.push_back(name + ":tap" + std::to_string(e.numTaps));
      return true;
    });
    return r;
  }
  std::vector<std::string> take() { return std::exchange(journal, {}); }
  // Keeps the order of hitTest: what lies on top comes first, and a group follows the children
  // that were hit.
  std::vector<std::string> names(Point p) {
    std::vector<std::string> out;
    for (auto& o : touches.hitTest(p)) out.push_back(o->name());
    return out;
  }
};

TEST(HitTest, ThroughNestedScaledAndRotatedGroups) {
  Rig rig;
  auto outer = rig.stage.scenes().add<Group>();
  outer->setName("outer");
  outer->setPosition(200, 200);
  outer->setScale(2);
  auto inner = outer->add<Group>();
  inner->setName("inner");
  inner->setRotation(90);  // inner x runs down the screen
  inner->setPosition(10, 0);
  // Along inner x the box runs from 15 to 25 and across it from -2 to 2, before the outer scale of
  // 2.
  rig.box(*inner, "a", 20, 0, 10, 4);  // centred 20 along inner x
  // inner (20, 0) -> outer (10, 20) -> content (220, 240); the box is 20 x 8 on screen,
  // turned: 8 wide and 20 tall.
  struct Case {
    Point p;
    std::vector<std::string> want;
  };
  // The second point is 3 and 9 from the centre, just inside the half sizes of 4 and 10. A miss
  // gives an empty list: groups are reported for a child that was hit, not on their own.
  const Case cases[] = {
      {{220, 240}, {"a", "inner", "outer", "scenes"}},
      {{223, 249}, {"a", "inner", "outer", "scenes"}},
      {{225, 240}, {}},  // past the turned box's 8-unit width
      {{220, 251}, {}},  // past its 20-unit height
      {{240, 220}, {}},  // where it would be unturned
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rig.names(c.p), c.want) << c.p.x << "," << c.p.y;
  }
}

TEST(HitTest, TopmostFirstAndInvisibleSkippedUnlessHitTestable) {
  Rig rig;
  auto low = rig.box(rig.stage.scenes(), "low", 50, 50, 40, 40);
  auto high = rig.box(rig.stage.scenes(), "high", 50, 50, 20, 20);
  auto ghost = rig.box(rig.stage.overlay(), "ghost", 50, 50, 10, 10);
  ghost->setVisible(false);
  // With its one child skipped, the overlay is missing from the list too.
  EXPECT_EQ(rig.names({50, 50}), (std::vector<std::string>{"high", "low", "scenes"}));
  ghost->setHitTestable(true);
  EXPECT_EQ(rig.names({50, 50}),
            (std::vector<std::string>{"ghost", "overlay", "high", "low", "scenes"}));
  // Alpha 0 takes an object out of hit testing just as setVisible(false) does, unless it was made
  // hit testable.
  high->setAlpha(0);
  ghost->removeSelf();
  EXPECT_EQ(rig.names({50, 50}), (std::vector<std::string>{"low", "scenes"}));
}

TEST(Touch, ConsumedStopsAndPassThroughReachesBelow) {
  struct Case {
    bool topConsumes;
    std::vector<std::string> want;
  };
  const Case cases[] = {{true, {"top:began"}}, {false, {"top:began", "bottom:began"}}};
  for (const auto& c : cases) {
    Rig rig;
    rig.box(rig.stage.scenes(), "bottom", 50, 50, 40, 40);
    rig.box(rig.stage.scenes(), "top", 50, 50, 40, 40, c.topConsumes);
    // True in both cases: when the top box passes the touch on, the bottom one consumes it.
    EXPECT_EQ(rig.touches.touch(TouchPhase::Began, 1, {50, 50}, 0), true);
    EXPECT_EQ(rig.take(), c.want);
  }
}

TEST(Touch, FocusSendsTheRestOfThatFingerOnlyToItsObject) {
  Rig rig;
  auto a = rig.box(rig.stage.scenes(), "a", 50, 50, 40, 40);
  rig.box(rig.stage.scenes(), "b", 200, 50, 40, 40);
  a->addTouchListener([&](const TouchEvent& e) {
    // Focus is held per finger, so finger 2 goes on being hit tested while finger 1 belongs to
    // this box.
    if (e.phase == TouchPhase::Began) rig.touches.setFocus(a.get(), e.id);
    return false;  // the box's own listener below still hears it
  });
  rig.touches.touch(TouchPhase::Began, 1, {50, 50}, 0);
  rig.touches.touch(TouchPhase::Began, 2, {200, 50}, 0);
  rig.touches.touch(TouchPhase::Moved, 1, {200, 50}, 10);  // over b, but focused on a
  rig.touches.touch(TouchPhase::Moved, 2, {201, 50}, 10);
  // Nothing lies at (300, 300), so without the focus this end would reach nobody and the box would
  // be left waiting for it.
  rig.touches.touch(TouchPhase::Ended, 1, {300, 300}, 20);  // over nothing
  EXPECT_EQ(rig.take(),
            (std::vector<std::string>{"a:began", "b:began", "a:moved", "b:moved", "a:ended"}));
  EXPECT_EQ(rig.touches.focus(1), nullptr);  // the finger is gone
  // Focus to nothing hands the finger back to hit testing.
  rig.touches.touch(TouchPhase::Began, 3, {50, 50}, 30);
  // The listener on a took the focus again when this finger went down; giving it up sends the next
  // move to b, which lies under it.
  rig.touches.setFocus(nullptr, 3);
  rig.touches.touch(TouchPhase::Moved, 3, {200, 50}, 40);
  EXPECT_EQ(rig.take(), (std::vector<std::string>{"a:began", "b:moved"}));
}

TEST(Tap, DownAndUpNearbyAndQuicklyIsATapAndADragIsNot) {
  struct Case {
    const char* what;
    Point up;
    int64_t upMs;
    Point via;  // a point the finger passes on the way
    bool tap;
  };
  // The wobble ends about 7.2 units from the start and remains a tap; 30 units do not. The last
  // case ends exactly where it began but passed a point 40 away, so straying on the way has to be
  // remembered rather than judged from the release point.
  const Case cases[] = {
      {"still", {100, 100}, 100, {100, 100}, true},
      {"small wobble", {106, 104}, 200, {103, 98}, true},
      {"held too long", {100, 100}, 900, {100, 100}, false},
      {"dragged away", {130, 100}, 100, {115, 100}, false},
      {"dragged and back", {100, 100}, 300, {140, 100}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig;
    rig.box(rig.stage.scenes(), "pad", 100, 100, 200, 200);
    rig.touches.touch(TouchPhase::Began, 1, {100, 100}, 0);
    rig.touches.touch(TouchPhase::Moved, 1, c.via, c.upMs / 2);
    rig.touches.touch(TouchPhase::Ended, 1, c.up, c.upMs);
    auto j = rig.take();
    // Counts the tap entries alone, since the journal also holds the began, moved and ended of the
    // same finger.
    EXPECT_EQ(std::count(j.begin(), j.end(), "pad:tap1"), c.tap ? 1 : 0);
  }
}

TEST(Tap, TwoQuickTapsCountAsADoubleTap) {
  Rig rig;
  rig.box(rig.stage.scenes(), "pad", 100, 100, 200, 200);
  // The second press comes 150 ms after the first release, at 50 and 200 ms. The tap is journalled
  // after the ended that completes it, so it stands last.
  for (int64_t t : {0, 200}) {
    rig.touches.touch(TouchPhase::Began, 1, {100, 100}, t);
    rig.touches.touch(TouchPhase::Ended, 1, {100, 100}, t + 50);
  }
  auto j = rig.take();
  EXPECT_EQ(j.back(), "pad:tap2");
}

TEST(Touch, AListenerMayRemoveItsOwnObjectOrOneBelow) {
  for (bool removeBelow : {false, true}) {
    SCOPED_TRACE(removeBelow);
    Rig rig;
    auto bottom = rig.box(rig.stage.scenes(), "bottom", 50, 50, 40, 40);
    auto top = rig.stage.scenes().add<Rectangle>(40, 40);
    top->setPosition(50, 50);
    // Watches the object without owning it, to show later whether it was really freed.
    std::weak_ptr<Rectangle> weakTop = top;
    // Runs for began and for ended while top is in the tree, so in the first case removeSelf is
    // called on bottom a second time when it has already left the tree.
    top->addTouchListener([&, removeBelow](const TouchEvent& e) {
      rig.journal.push_back(std::string("top:") + touchPhaseName(e.phase));
      if (removeBelow)
        bottom->removeSelf();
      else
        e.target->removeSelf();
      // Not consumed, so the touch would go on to the box below; that makes its silence or its
      // entries meaningful.
      return false;
    });
    // From here removeSelf drops the last lasting owner while the object's own listener is
    // running, so the dispatcher has to keep it alive until the call is over.
    top.reset();  // only the tree holds it now
    rig.touches.touch(TouchPhase::Began, 1, {50, 50}, 0);
    rig.touches.touch(TouchPhase::Ended, 1, {50, 50}, 10);
    if (removeBelow) {  // removed before its turn: it hears nothing
      EXPECT_EQ(rig.take(), (std::vector<std::string>{"top:began", "top:ended"}));
    } else {
      // The hold during dispatch is temporary: once the touches are done the object is gone. The
      // end then goes to bottom, which also saw the beginning, and so makes a tap there.
      EXPECT_TRUE(weakTop.expired());
      EXPECT_EQ(rig.take(), (std::vector<std::string>{"top:began", "bottom:began", "bottom:ended",
                                                      "bottom:tap1"}));
    }
  }
}

TEST(Keys, GoToTheNewestHandlerFirstAndUnconsumedKeysPassOn) {
  KeyDispatcher keys;
  std::vector<std::string> heard;
  keys.add([&](const KeyEvent& e) {
    heard.push_back("base:" + e.name);
    return e.name == "back";
  });
  // Declared ahead of the handler, which captures it by reference: the id is known only when add
  // returns, but the handler needs it to remove itself.
  uint64_t dialog = 0;
  dialog = keys.add([&](const KeyEvent& e) {
    heard.push_back("dialog:" + e.name);
    if (e.name == "back") keys.remove(dialog);  // a dialog closes on back
    return e.name == "back";
  });
  struct Case {
    const char* key;
    bool consumed;
    std::vector<std::string> heard;
  };
  // The order matters, as the cases share one dispatcher: the first "back" removes the dialog's
  // handler during its own call, so the second reaches the base handler, and "x" is heard by the
  // base alone.
  const Case cases[] = {
      {"a", false, {"dialog:a", "base:a"}},
      {"back", true, {"dialog:back"}},
      {"back", true, {"base:back"}},
      {"x", false, {"base:x"}},
  };
  for (const auto& c : cases) {
    heard.clear();
    EXPECT_EQ(keys.dispatch({c.key}), c.consumed) << c.key;
    EXPECT_EQ(heard, c.heard) << c.key;
  }
}

}  // namespace
}  // namespace tarvok::engine
