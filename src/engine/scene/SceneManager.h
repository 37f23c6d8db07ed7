#pragma once
// The scene manager: named scenes, changes between them with an effect, and one overlay at a
// time above the current scene.
//
// Every request (goto, overlay show/hide, removals) is queued and carried out by step(), at the
// frame boundary, never in the middle of a scene callback or a walk of the tree; a request made
// during a step waits for the next one. Requests run in order, and one that takes time (an
// effect or a fade) holds the later ones back until it has finished.
//
// A change from A to B runs:
//   B create (when not alive yet), B show(will), A hide(will), the effect (both views move),
//   A hide(did), B show(did), and then A destroy when hidden scenes are discarded.
// Scene views live under Stage::scenes(), overlay views under Stage::overlay().
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Timers.h"
#include "engine/display/Stage.h"
#include "engine/scene/Scene.h"
#include "engine/tween/Transitions.h"

namespace tarvok::engine {

enum class SceneEffect { None, Fade, SlideLeft, SlideRight };

// "none", "fade", "slideLeft", "slideRight".
std::optional<SceneEffect> sceneEffectNamed(std::string_view name);
const char* sceneEffectName(SceneEffect e);

struct SceneOptions {
  SceneEffect effect = SceneEffect::None;
  int64_t time = 0;  // ms; 0 changes at once whatever the effect
  nlohmann::json params;
};

struct OverlayOptions {
  int64_t time = 0;  // fade-in ms
  nlohmann::json params;
  // Lays a full-screen hit-testable blocker under the overlay's view, so that no touch or tap
  // reaches the scene below.
  bool isModal = false;
};

class SceneManager {
 public:
  using Factory = std::function<std::unique_ptr<Scene>()>;

  SceneManager(const Clock& clock, Timers& timers, Stage& stage, Transitions& transitions);
  ~SceneManager();  // destroys the overlay and every live scene
  SceneManager(const SceneManager&) = delete;
  SceneManager& operator=(const SceneManager&) = delete;

  // A later registration under the same name replaces the factory (live scenes stay).
  void registerScene(std::string name, Factory factory);
  bool isRegistered(std::string_view name) const;

  // False (and logged) when the name is not registered; otherwise queued.
  bool gotoScene(const std::string& name, SceneOptions options = {});
  // Shows the named scene as the overlay over the current scene. A visible overlay is hidden
  // and destroyed first (no fade): the new one replaces it.
  bool showOverlay(const std::string& name, OverlayOptions options = {});
  // Hides the overlay (fading out over fadeMs) and destroys it; its parent scene is told.
  void hideOverlay(int64_t fadeMs = 0);
  // Destroys a hidden live scene (the current one is refused). False when the name is unknown.
  bool removeScene(const std::string& name);
  // Destroys every live scene but the current one.
  void removeHidden();
  // Ends everything at once, the overlay first, without effects and without showing anything
  // in their place: for the end of the program, while what the scenes use still exists.
  void destroyAll();
  // When on, a scene that has been left is destroyed right after its hide(did), so every
  // visit builds it anew.
  void setDestroyHiddenScenes(bool on) { destroyHidden_ = on; }
  bool destroysHiddenScenes() const { return destroyHidden_; }

  // Carries out queued requests and moves a running effect or fade; nowMs is loop time.
  void step(int64_t nowMs);

  // True while a scene change effect is running: the input dispatcher drops touches then.
  bool inputBlocked() const;
  // A change or fade is running or requests are waiting.
  // How many scenes and overlays have been destroyed so far (what they drew can go).
  uint64_t scenesEnded() const { return ended_; }
  bool busy() const { return running_.has_value() || !queue_.empty(); }
  // When the manager next has something to do: a queued request now, a running change at its
  // end; nothing while idle.
  std::optional<int64_t> nextDueMs(int64_t nowMs) const;

  // Empty when there is none.
  const std::string& currentSceneName() const { return current_; }
  const std::string& overlayName() const;
  Scene* currentScene();
  Scene* overlay() { return overlay_.get(); }
  // A live (created, not destroyed) scene by name.
  Scene* find(std::string_view name);
  std::vector<std::string> liveScenes() const;

  const Clock& clock() const { return clock_; }
  Timers& timers() { return timers_; }
  Transitions& transitions() { return transitions_; }
  Stage& stage() { return stage_; }

 private:
  struct Request {
    enum class Kind { Goto, ShowOverlay, HideOverlay, Remove, RemoveHidden } kind;
    std::string name;
    SceneOptions scene;
    OverlayOptions overlay;
    int64_t time = 0;
  };
  struct Running {
    enum class Kind { Change, OverlayIn, OverlayOut } kind;
    int64_t start = 0;
    int64_t time = 0;
    SceneEffect effect = SceneEffect::None;
    std::string from, to;
    nlohmann::json params;
  };

  void startRequest(Request& r, int64_t nowMs);
  void startChange(const std::string& name, SceneOptions& options, int64_t nowMs);
  void startOverlay(const std::string& name, OverlayOptions& options, int64_t nowMs);
  void startHideOverlay(int64_t time, int64_t nowMs);
  // True once the running change or fade has finished.
  bool advance(int64_t nowMs);
  void placeViews(const Running& r, double progress);
  void finishChange(const Running& r);
  void finishOverlayIn(const Running& r);
  void finishOverlayOut();
  // Ends a visible overlay at once: hide(will), hide(did), destroy, parent told.
  void dropOverlay();
  Scene* instantiate(const std::string& name, const nlohmann::json& params);
  void destroyScene(std::string name);

  const Clock& clock_;
  Timers& timers_;
  Stage& stage_;
  Transitions& transitions_;
  std::map<std::string, Factory, std::less<>> factories_;
  std::map<std::string, std::unique_ptr<Scene>, std::less<>> live_;
  std::string current_;
  std::unique_ptr<Scene> overlay_;
  std::shared_ptr<Group> overlayBox_;
  std::string overlayName_;
  std::deque<Request> queue_;
  std::optional<Running> running_;
  bool destroyHidden_ = false;
  bool stepping_ = false;
  uint64_t ended_ = 0;
};

}  // namespace tarvok::engine
