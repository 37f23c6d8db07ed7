/*
 * Runs the screens of the game one change at a time. Requests to go to a scene, show or hide an
 * overlay or remove scenes are queued, and step() takes them up in order, starting the next once
 * the running transition has ended. A transition keeps its start, length and names in running_;
 * advance() places the views from the clock and then calls the matching finish method, which a
 * request without a duration reaches directly. Scenes live in live_ under their names and can be
 * shown again without being rebuilt, while the single overlay is held apart with its own box on
 * the stage.
 */
#include "engine/scene/SceneManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/tween/Easing.h"

namespace tarvok::engine {
namespace {
constexpr std::string_view kTag = "scenes";

// Lies under a modal overlay's view: hit everywhere on the screen, draws nothing, swallows
// every touch and tap so the scene below hears none.
class ModalBlocker final : public DisplayObject {
 public:
  ModalBlocker(double w, double h) : w_(w), h_(h) {
    setAnchor(0, 0);
    setHitTestable(true);
    setName("modalBlocker");
    addTouchListener([](const TouchEvent&) { return true; });
    addTapListener([](const TapEvent&) { return true; });
  }
  const char* typeName() const override { return "blocker"; }
  double width() const override { return w_; }
  double height() const override { return h_; }

 private:
  // Fixed when the overlay starts, from the stage's content size at that moment.
  double w_, h_;
};
}  // namespace

const char* phaseName(Phase p) {
  return p == Phase::Will ? "will" : "did";
}

// Names match exactly, case included; an unknown one gives nullopt, so the caller can tell it from
// "none".
std::optional<SceneEffect> sceneEffectNamed(std::string_view name) {
  if (name == "none") return SceneEffect::None;
  if (name == "fade") return SceneEffect::Fade;
  if (name == "slideLeft") return SceneEffect::SlideLeft;
  if (name == "slideRight") return SceneEffect::SlideRight;
  return std::nullopt;
}

const char* sceneEffectName(SceneEffect e) {
  switch (e) {
    case SceneEffect::None:
      return "none";
    case SceneEffect::Fade:
      return "fade";
    case SceneEffect::SlideLeft:
      return "slideLeft";
    case SceneEffect::SlideRight:
      return "slideRight";
  }
  // Reached just by a value outside the enum; the switch covers each named effect.
  return "none";
}

SceneManager::SceneManager(const Clock& clock, Timers& timers, Stage& stage,
                           Transitions& transitions)
    : clock_(clock), timers_(timers), stage_(stage), transitions_(transitions) {}

// Scenes hold a plain pointer to their manager, so they get destroy() while its members still
// exist.
SceneManager::~SceneManager() {
  destroyAll();
}

// Requests and the transition go first, so nothing is left to refer to a destroyed scene by name.
// No hide phases are sent here, and the overlay's parent hears no overlayEnded.
void SceneManager::destroyAll() {
  queue_.clear();
  running_.reset();
  if (overlay_) {
    overlay_->destroy();
    if (overlayBox_) overlayBox_->removeSelf();
    overlay_.reset();
  }
  while (!live_.empty()) destroyScene(live_.begin()->first);
}

// A second registration under a name replaces the factory; a scene already built from the old one
// stays live.
void SceneManager::registerScene(std::string name, Factory factory) {
  factories_[std::move(name)] = std::move(factory);
}

bool SceneManager::isRegistered(std::string_view name) const {
  return factories_.find(name) != factories_.end();
}

// True means queued, not shown: the change starts in a later pass of step(), and a factory that
// makes no scene is then merely logged.
bool SceneManager::gotoScene(const std::string& name, SceneOptions options) {
  if (!isRegistered(name)) {
    logLine(kTag, "gotoScene: no scene named '" + name + "'");
    return false;
  }
  Request r{Request::Kind::Goto, name, std::move(options), {}, 0};
  queue_.push_back(std::move(r));
  return true;
}

bool SceneManager::showOverlay(const std::string& name, OverlayOptions options) {
  if (!isRegistered(name)) {
    logLine(kTag, "showOverlay: no scene named '" + name + "'");
    return false;
  }
  Request r{Request::Kind::ShowOverlay, name, {}, std::move(options), 0};
  queue_.push_back(std::move(r));
  return true;
}

// Needs no check here: if no overlay is up when the request's turn comes, startHideOverlay does
// nothing.
void SceneManager::hideOverlay(int64_t fadeMs) {
  queue_.push_back(Request{Request::Kind::HideOverlay, {}, {}, {}, fadeMs});
}

bool SceneManager::removeScene(const std::string& name) {
  if (!isRegistered(name)) {
    logLine(kTag, "removeScene: no scene named '" + name + "'");
    return false;
  }
  queue_.push_back(Request{Request::Kind::Remove, name, {}, {}, 0});
  return true;
}

void SceneManager::removeHidden() {
  queue_.push_back(Request{Request::Kind::RemoveHidden, {}, {}, {}, 0});
}

// Overlay fades do not count, so input is reported as blocked during scene changes alone.
bool SceneManager::inputBlocked() const {
  return running_.has_value() && running_->kind == Running::Kind::Change;
}

const std::string& SceneManager::overlayName() const {
  return overlayName_;
}

Scene* SceneManager::currentScene() {
  return find(current_);
}

Scene* SceneManager::find(std::string_view name) {
  auto it = live_.find(name);
  return it == live_.end() ? nullptr : it->second.get();
}

// The overlay is not listed, since it is held in overlay_ and not in live_.
std::vector<std::string> SceneManager::liveScenes() const {
  std::vector<std::string> out;
  for (const auto& [name, s] : live_) out.push_back(name);
  return out;
}

// The time at which step() next has something to finish or start: a transition begun at 1000 for
// 300 ms gives 1300 when asked at 1100, and 1350 when asked late at 1350. A queue with nothing
// running is due at once; nullopt means idle.
std::optional<int64_t> SceneManager::nextDueMs(int64_t nowMs) const {
  if (running_) return std::max(nowMs, running_->start + std::max<int64_t>(0, running_->time));
  if (!queue_.empty()) return nowMs;
  return std::nullopt;
}

void SceneManager::step(int64_t nowMs) {
  if (stepping_) return;  // a scene callback stepping the manager again: its turn is now
  stepping_ = true;
  // Only what was asked before this step: a request made by a callback below waits a step.
  size_t budget = queue_.size();
  // An unfinished transition ends the pass and leaves the queue waiting. One that finishes lets
  // the next request start in the same pass, so several requests without a duration can all be
  // done in one step.
  for (;;) {
    if (running_ && !advance(nowMs)) break;
    if (budget == 0 || queue_.empty()) break;
    Request r = std::move(queue_.front());
    queue_.pop_front();
    --budget;
    startRequest(r, nowMs);
  }
  stepping_ = false;
}

void SceneManager::startRequest(Request& r, int64_t nowMs) {
  switch (r.kind) {
    case Request::Kind::Goto:
      startChange(r.name, r.scene, nowMs);
      break;
    case Request::Kind::ShowOverlay:
      startOverlay(r.name, r.overlay, nowMs);
      break;
    case Request::Kind::HideOverlay:
      startHideOverlay(r.time, nowMs);
      break;
    case Request::Kind::Remove:
      if (r.name == current_) {
        logLine(kTag, "removeScene: '" + r.name + "' is on screen, kept");
      } else {
        destroyScene(r.name);
      }
      break;
    case Request::Kind::RemoveHidden: {
      // A copy of the names, because destroyScene erases from live_ during the loop.
      std::vector<std::string> names = liveScenes();
      for (const auto& n : names) {
        if (n != current_) destroyScene(n);
      }
      break;
    }
  }
}

// Call it just for a name that is not live: storing over an existing entry would discard that
// scene without its destroy(). The scene is put in live_ and its view on the stage before create()
// runs, so create() can already find it through the manager. The view stays hidden until
// startChange shows it.
Scene* SceneManager::instantiate(const std::string& name, const nlohmann::json& params) {
  auto f = factories_.find(name);
  if (f == factories_.end() || !f->second) return nullptr;
  std::unique_ptr<Scene> s = f->second();
  if (!s) {
    logLine(kTag, "the factory of '" + name + "' made no scene");
    return nullptr;
  }
  s->name_ = name;
  s->manager_ = this;
  s->view_ = std::make_shared<Group>();
  s->view_->setName("scene:" + name);
  s->view_->setVisible(false);
  stage_.scenes().insert(s->view_);
  Scene* raw = s.get();
  live_[name] = std::move(s);
  raw->create(*raw->view_, params);
  return raw;
}

void SceneManager::startChange(const std::string& name, SceneOptions& options, int64_t nowMs) {
  // Tested before the overlay is dropped, so asking for the current scene leaves its overlay up.
  if (name == current_ && find(name) != nullptr) {
    logLine(kTag, "gotoScene: '" + name + "' is already on screen");
    return;
  }
  // The overlay belongs to the scene being left.
  if (overlay_) dropOverlay();

  Scene* next = find(name);
  if (next == nullptr) next = instantiate(name, options.params);
  if (next == nullptr) return;

  // A copy, as current_ is overwritten below while the transition still needs the old name.
  const std::string from = current_;
  Running r{Running::Kind::Change,    nowMs, std::max<int64_t>(0, options.time),
            options.effect,           from,  name,
            std::move(options.params)};
  if (r.time == 0) r.effect = SceneEffect::None;

  next->view_->toFront();
  next->view_->setVisible(true);
  // Sets the starting position before show(Will), so the new scene does not appear at its final
  // place first.
  placeViews(r, 0);
  next->show(Phase::Will, r.params);
  if (Scene* prev = find(from)) prev->hide(Phase::Will);
  current_ = name;

  if (r.effect == SceneEffect::None) {
    finishChange(r);
  } else {
    running_ = std::move(r);
  }
}

void SceneManager::placeViews(const Running& r, double p) {
  Scene* prev = r.from.empty() ? nullptr : find(r.from);
  Scene* next = find(r.to);
  const double w = stage_.contentWidth();
  auto put = [](Scene* s, double x, double alpha) {
    if (s == nullptr) return;
    s->view_->setX(x);
    s->view_->setAlpha(alpha);
  };
  switch (r.effect) {
    case SceneEffect::None:
      put(next, 0, 1);
      break;
    case SceneEffect::Fade:
      // The old scene fades out over the first half, the new one in over the second.
      if (prev == nullptr) {
        put(next, 0, p);
      } else {
        // At p = 0.25 the old scene is at alpha 0.5 and the new one at 0; at p = 0.75 the old is
        // at 0 and the new at 0.5.
        put(prev, 0, p < 0.5 ? 1 - 2 * p : 0);
        put(next, 0, p < 0.5 ? 0 : 2 * p - 1);
      }
      break;
    case SceneEffect::SlideLeft:
    case SceneEffect::SlideRight: {
      const double e = easing::outQuad(p, 1, 0, 1);
      // slideLeft: the new scene enters from the right and pushes the old one out left.
      const double dir = r.effect == SceneEffect::SlideLeft ? 1 : -1;
      // The two views stay exactly one content width apart: with w = 400 and e = 0.75, slideLeft
      // puts the old at -300 and the new at 100.
      put(prev, -dir * w * e, 1);
      put(next, dir * w * (1 - e), 1);
      break;
    }
  }
}

// Returns true once the transition has ended and its finish method has run. Begun at 1000 for 400
// ms, it has p = 0.25 at 1100; a late step is clamped to 1, so views do not overshoot.
bool SceneManager::advance(int64_t nowMs) {
  Running& r = *running_;
  const double p =
      r.time <= 0 ? 1 : std::clamp(static_cast<double>(nowMs - r.start) / r.time, 0.0, 1.0);
  if (r.kind == Running::Kind::Change) {
    placeViews(r, p);
  } else if (overlayBox_) {
    overlayBox_->setAlpha(r.kind == Running::Kind::OverlayIn ? p : 1 - p);
  }
  if (p < 1) return false;
  // Moved out and cleared before the finish method, whose scene callbacks then see no transition
  // running. The reference r must not be used after the reset.
  Running done = std::move(r);
  running_.reset();
  switch (done.kind) {
    case Running::Kind::Change:
      finishChange(done);
      break;
    case Running::Kind::OverlayIn:
      finishOverlayIn(done);
      break;
    case Running::Kind::OverlayOut:
      finishOverlayOut();
      break;
  }
  return true;
}

void SceneManager::finishChange(const Running& r) {
  Scene* prev = r.from.empty() ? nullptr : find(r.from);
  if (prev != nullptr) {
    // Hidden, then put back to its resting place and full alpha, since the fade or slide left it
    // moved or clear and it may be shown again later.
    prev->view_->setVisible(false);
    prev->view_->setX(0);
    prev->view_->setAlpha(1);
  }
  if (Scene* next = find(r.to)) {
    next->view_->setX(0);
    next->view_->setAlpha(1);
  }
  if (prev != nullptr) prev->hide(Phase::Did);
  if (Scene* next = find(r.to)) next->show(Phase::Did, r.params);
  // Comes after both Did calls, so the old scene hears hide(Did) before destroy().
  if (destroyHidden_ && !r.from.empty() && r.from != current_) destroyScene(r.from);
}

void SceneManager::startOverlay(const std::string& name, OverlayOptions& options, int64_t nowMs) {
  if (overlay_) dropOverlay();  // one at a time: the new one replaces it
  auto f = factories_.find(name);
  if (f == factories_.end() || !f->second) return;
  std::unique_ptr<Scene> s = f->second();
  if (!s) {
    logLine(kTag, "the factory of overlay '" + name + "' made no scene");
    return;
  }
  s->name_ = name;
  s->manager_ = this;
  s->overlay_ = true;
  // Null when no scene is current; finishOverlayOut checks for that.
  s->parent_ = currentScene();
  overlayBox_ = std::make_shared<Group>();
  overlayBox_->setName("overlay:" + name);
  // Goes into the box before the view, so it lies beneath it, and leaves the stage along with the
  // box.
  if (options.isModal) {
    overlayBox_->insert(
        std::make_shared<ModalBlocker>(stage_.contentWidth(), stage_.contentHeight()));
  }
  s->view_ = std::make_shared<Group>();
  s->view_->setName("view:" + name);
  overlayBox_->insert(s->view_);
  const int64_t time = std::max<int64_t>(0, options.time);
  // The fade works on the box, so the scene's own view keeps its alpha.
  overlayBox_->setAlpha(time > 0 ? 0 : 1);
  stage_.overlay().insert(overlayBox_);
  overlay_ = std::move(s);
  overlayName_ = name;

  Scene* ov = overlay_.get();
  ov->create(*ov->view_, options.params);
  ov->show(Phase::Will, options.params);
  Running r{Running::Kind::OverlayIn, nowMs, time, SceneEffect::None, {}, name,
            std::move(options.params)};
  if (time == 0) {
    finishOverlayIn(r);
  } else {
    running_ = std::move(r);
  }
}

void SceneManager::finishOverlayIn(const Running& r) {
  if (overlayBox_) overlayBox_->setAlpha(1);
  if (overlay_) overlay_->show(Phase::Did, r.params);
}

// hide(Will) is sent before the fade and hide(Did) after it; with no duration both come in this
// call.
void SceneManager::startHideOverlay(int64_t time, int64_t nowMs) {
  if (!overlay_) return;
  overlay_->hide(Phase::Will);
  time = std::max<int64_t>(0, time);
  if (time == 0) {
    finishOverlayOut();
  } else {
    running_ = Running{Running::Kind::OverlayOut, nowMs, time, SceneEffect::None, {}, {}, {}};
  }
}

void SceneManager::finishOverlayOut() {
  if (!overlay_) return;
  overlay_->hide(Phase::Did);
  // Taken out of the members first, so destroy() and overlayEnded() find the manager with no
  // overlay.
  std::unique_ptr<Scene> ov = std::move(overlay_);
  std::shared_ptr<Group> box = std::move(overlayBox_);
  const std::string name = std::move(overlayName_);
  overlayName_.clear();
  // Read before ov is released, because the parent is told last, when the overlay is gone.
  Scene* parent = ov->parent_;
  ov->destroy();
  if (box) box->removeSelf();
  ++ended_;
  ov.reset();
  if (parent != nullptr) parent->overlayEnded(name);
}

// Takes the overlay down without a fade but with both hide phases, and its parent hears
// overlayEnded before the caller goes on.
void SceneManager::dropOverlay() {
  if (!overlay_) return;
  overlay_->hide(Phase::Will);
  finishOverlayOut();
}

void SceneManager::destroyScene(std::string name) {  // by value: callers pass map keys
  auto it = live_.find(name);
  if (it == live_.end()) return;
  std::unique_ptr<Scene> s = std::move(it->second);
  live_.erase(it);
  // Otherwise finishOverlayOut would later call overlayEnded on a scene that no longer exists.
  if (overlay_ && overlay_->parent_ == s.get()) overlay_->parent_ = nullptr;
  if (current_ == name) current_.clear();
  s->destroy();
  s->view_->removeSelf();
  ++ended_;
  // The scene's scope ends with it: its timers and transitions end quietly.
}

}  // namespace tarvok::engine
