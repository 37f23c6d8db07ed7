#include "game/level/widgets/ZoomTouch2.h"

#include <algorithm>
#include <cmath>

#include "engine/display/Shapes.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/tween/Transitions.h"

namespace tarvok::game {

using engine::Point;
using engine::TouchEvent;
using engine::TouchPhase;

struct ZoomTouch2::State : std::enable_shared_from_this<ZoomTouch2::State> {
  struct Dot {
    int64_t finger = 0;
    std::shared_ptr<engine::Circle> disc;
    double distance = 0, previousDistance = 0;
  };

  State(engine::Group& g, engine::TouchDispatcher& in, engine::Transitions& tr,
        const ZoomTouchReady& r, ZoomListener l, ZoomOptions o)
      : group(std::static_pointer_cast<engine::Group>(g.weak_from_this().lock())),
        input(in),
        transitions(tr),
        ready(r),
        listener(std::move(l)),
        options(o),
        scaleChange(g.xScale()),
        orgImageScale(g.xScale()),
        orgX(g.x()),
        orgY(g.y()) {}

  std::weak_ptr<engine::Group> group;
  engine::TouchDispatcher& input;
  engine::Transitions& transitions;
  const ZoomTouchReady& ready;
  ZoomListener listener;
  ZoomOptions options;
  double scaleChange, orgImageScale, orgX, orgY;
  int moveTimes = 0;
  bool hasZoom = false;
  Point previousCentroid;
  std::vector<Dot> dots;
  uint64_t groupListener = 0;
  engine::TransitionHandle resetTween;

  Point centroid() const {
    Point c;
    if (dots.empty()) return c;
    for (const auto& d : dots) c.x += d.disc->x(), c.y += d.disc->y();
    return {c.x / dots.size(), c.y / dots.size()};
  }
  static double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }
  static Point at(const Dot& d) { return {d.disc->x(), d.disc->y()}; }

  // Centroid and distances from the dots as they are now.
  void remeasure() {
    previousCentroid = centroid();
    for (auto& d : dots) d.distance = distance(at(d), previousCentroid);
  }

  void scaled(double s, bool animated) {
    if (listener.onScaled) listener.onScaled(s, s, animated);
  }

  Dot* dotOf(int64_t finger) {
    for (auto& d : dots) {
      if (d.finger == finger) return &d;
    }
    return nullptr;
  }

  bool began(const TouchEvent& ev) {
    if (!ready.isReady()) return false;
    // A finger we still track went down again (its end was lost): start it afresh.
    std::erase_if(dots, [&](const Dot& d) { return d.finger == ev.id; });
    Dot dot;
    dot.finger = ev.id;
    dot.disc = std::make_shared<engine::Circle>(kDotRadius);
    dot.disc->setVisible(false);
    dot.disc->setPosition(ev.pos.x, ev.pos.y);
    std::weak_ptr<State> self = weak_from_this();
    const int64_t finger = ev.id;
    dot.disc->addTouchListener([self, finger](const TouchEvent& e) {
      auto s = self.lock();
      return s ? s->dotTouched(finger, e) : false;
    });
    dots.push_back(std::move(dot));
    input.setFocus(dots.back().disc.get(), ev.id);
    moveTimes = 0;
    hasZoom = dots.size() > 1;
    remeasure();
    return false;  // not consumed: a tap must still reach the scene
  }

  bool dotTouched(int64_t finger, const TouchEvent& ev) {
    Dot* dot = dotOf(finger);
    if (!dot) return false;
    if (ev.phase == TouchPhase::Ended || ev.phase == TouchPhase::Cancelled) {
      // A lifted finger's dot goes even while input is off, or it would pin the centroid.
      std::erase_if(dots, [&](const Dot& d) { return d.finger == finger; });
      if (!ready.isReady()) return true;
      remeasure();
      if (scaleChange > options.maxScale) {
        scaleChange = options.maxScale;
        scaled(scaleChange, false);
      } else if (scaleChange < options.minScale) {
        scaleChange = options.minScale;
        scaled(scaleChange, false);
      }
      return true;
    }
    if (!ready.isReady()) return true;
    if (ev.phase == TouchPhase::Moved) {
      dot->disc->setPosition(ev.pos.x, ev.pos.y);
      moved();
    }
    return true;
  }

  void moved() {
    ++moveTimes;
    // The first moves of one finger keep a slightly moving tap a tap. The centroid stays where
    // the finger went down, so that a drag then catches up with the finger.
    if (dots.size() == 1 && moveTimes <= kTapMoves) return;
    hasZoom = true;
    const Point c = centroid();
    for (auto& d : dots) {
      d.previousDistance = d.distance;
      d.distance = distance(at(d), previousCentroid);
    }
    bool zoomed = false;
    double ratio = 1;
    if (dots.size() >= 2) {
      double sum = 0;
      int counted = 0;
      for (const auto& d : dots) {
        // Two fingers on one point have no spread to compare.
        if (d.previousDistance > 0) sum += d.distance / d.previousDistance, ++counted;
      }
      ratio = counted > 0 ? sum / counted : 1;
      const double proposed = scaleChange * ratio;
      if (proposed > options.maxScale * kOvershoot || proposed < options.minScale / kOvershoot) {
        return;  // past the overshoot: this move neither zooms nor drags
      }
      scaleChange = proposed;
      scaled(scaleChange, false);
      zoomed = true;
    }
    auto g = group.lock();
    if (!g || g->isRemoved()) return;
    const engine::Rect bounds = g->localBounds();
    const double x = g->x(), y = g->y();
    // The picture point under the fingers stays under them: it scales about the previous
    // centroid and follows the centroid's move.
    const double nx = c.x - (previousCentroid.x - x) * ratio;
    if (accept(nx, x, bounds.w * 0.5 * g->xScale(), options.leftLimit, options.rightLimit)) {
      g->setX(nx);
    }
    const double ny = c.y - (previousCentroid.y - y) * ratio;
    if (accept(ny, y, bounds.h * 0.5 * g->yScale(), options.topLimit, options.bottomLimit)) {
      g->setY(ny);
    }
    if (!zoomed && listener.onMoved) listener.onMoved(g->x(), g->y());
    previousCentroid = c;
  }

  // A move along one axis is taken when it brings an uncovered edge back toward its limit,
  // or when the picture keeps covering the band between the limits (with some slack).
  static bool accept(double next, double now, double half, double low, double high) {
    const double lo = next - half, hi = next + half;
    return (lo > low && next < now) || (hi < high && next > now) ||
           (lo < low + kSlack && hi > high - kSlack);
  }
};

ZoomTouch2::ZoomTouch2(engine::Group& group, engine::TouchDispatcher& input,
                       engine::Transitions& transitions, const ZoomTouchReady& ready,
                       ZoomListener listener, ZoomOptions options)
    : state_(
          std::make_shared<State>(group, input, transitions, ready, std::move(listener), options)) {
  std::weak_ptr<State> self = state_;
  state_->groupListener = group.addTouchListener([self](const TouchEvent& ev) {
    auto s = self.lock();
    if (!s || ev.phase != TouchPhase::Began) return false;
    return s->began(ev);
  });
}

ZoomTouch2::~ZoomTouch2() {
  if (auto g = state_->group.lock()) g->removeListener(state_->groupListener);
  // The dots go with the state; a finger focused on one drops the rest of its gesture.
  for (const auto& d : state_->dots) d.disc->removeSelf();
}

bool ZoomTouch2::inZoom() const {
  return state_->hasZoom;
}
double ZoomTouch2::scaleChange() const {
  return state_->scaleChange;
}
const ZoomOptions& ZoomTouch2::options() const {
  return state_->options;
}
size_t ZoomTouch2::fingers() const {
  return state_->dots.size();
}

void ZoomTouch2::reset() {
  State& s = *state_;
  s.scaleChange = s.orgImageScale;
  if (auto g = s.group.lock(); g && !g->isRemoved()) {
    s.transitions.cancel(s.resetTween);
    engine::TransitionOptions o;
    o.time = kResetMs;
    o.easing = "inCirc";  // in step with the scale, which the scene animates the same way
    s.resetTween = s.transitions.to(*g, {{"x", s.orgX}, {"y", s.orgY}}, o);
  }
  s.scaled(s.scaleChange, true);
  s.moveTimes = 0;
}

void ZoomTouch2::scaleGroup(engine::Group& group, engine::Transitions& transitions, double s,
                            bool animated) {
  if (!std::isfinite(s) || s <= 0) return;
  if (!animated) {
    group.setScale(s);
    return;
  }
  engine::TransitionOptions o;
  o.time = kResetMs;
  o.easing = "inCirc";
  transitions.to(group, {{"xScale", s}, {"yScale", s}}, o);
}

}  // namespace tarvok::game
