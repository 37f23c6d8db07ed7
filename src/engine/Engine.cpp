#include "engine/Engine.h"

#include <chrono>
#include <cmath>
#include <optional>
#include <thread>

#include "engine/audio/Audio.h"
#include "engine/core/Clock.h"
#include "engine/core/EventLog.h"
#include "engine/core/Events.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/display/Assets.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/input/KeyDispatcher.h"
#include "engine/input/TextInput.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/net/CurlHttp.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/Storage.h"
#include "engine/system/DeviceProfile.h"
#include "engine/system/System.h"
#include "engine/tween/Transitions.h"

namespace tarvok::engine {
namespace {

constexpr const char* kTag = "engine";
// An advance that stops this many times in a row at one moment is caught in timers that keep
// re-arming themselves for now.
constexpr long kSameMomentLimit = 100'000;
// The real time one advance may take before it gives up.
constexpr int kRealTimeLimitS = 60;
constexpr double kDefaultFrameRate = 30;
constexpr double kDefaultCacheBytes = 48.0 * (1 << 20);

std::unique_ptr<Clock> makeClock(const EngineConfig& c) {
  if (c.headless) return std::make_unique<VirtualClock>(c.wallMs, c.bootMs, c.timeZone);
  return std::make_unique<RealClock>(c.timeZone);
}

DeviceProfile profileOf(const EngineConfig& c) {
  if (auto p = deviceProfileNamed(c.deviceName)) return *p;
  logLine(kTag, "unknown device profile " + c.deviceName + ", using desktop");
  return *deviceProfileNamed("desktop");
}

// The layouts are drawn for a portrait canvas 800 wide; the game sets its own content size
// from the device's flags before it builds a scene.
Size defaultContentSize(const DeviceProfile& d) {
  double aspect = static_cast<double>(d.pixelHeight) / d.pixelWidth;
  return {800, 800 * aspect};
}

template <class F>
void forEachSprite(DisplayObject& o, F&& f) {
  if (auto* s = dynamic_cast<Sprite*>(&o)) f(*s);
  if (auto* g = dynamic_cast<Group*>(&o)) {
    for (auto& c : g->children()) forEachSprite(*c, f);
  }
}

}  // namespace

struct Engine::Impl {
  explicit Impl(const EngineConfig& c)
      : device(profileOf(c)),
        clock(makeClock(c)),
        loop(*clock),
        stage(defaultContentSize(device).w, defaultContentSize(device).h),
        storage(c.documentsDir, c.temporaryDir, c.resourceDir),
        assets([this](Folder f, std::string_view name) { return storage.path(f, name); },
               c.resourceDir / "fonts", c.defaultFont),
        renderer(assets),
        transitions(*clock),
        input(stage),
        http(loop, &log),
        system(c.headless, device, log),
        scenes(*clock, loop.timers(), stage, transitions) {
    if (c.headless) {
      audio = std::make_unique<RecordingAudio>(log, storage);
    } else {
      audio = std::make_unique<SdlAudio>(storage);
    }
    // Scenes are built anew on every visit: a scene that has been left is discarded.
    scenes.setDestroyHiddenScenes(true);
  }

  DeviceProfile device;
  std::unique_ptr<Clock> clock;
  Loop loop;
  EventBus events;
  EventLog log;
  Stage stage;
  Storage storage;
  Assets assets;
  Renderer renderer;
  Transitions transitions;
  TouchDispatcher input;
  KeyDispatcher keys;
  TextInput text;
  CurlHttp http;
  DesktopSystem system;
  std::unique_ptr<Audio> audio;
  // Last, so it goes first: the scenes still alive at shutdown are destroyed while every
  // service they may give back in destroy() (keys, text field, sounds, requests) still exists.
  SceneManager scenes;
  int64_t frameMs = kFrameMs;
  uint64_t scenesEndedSeen = 0;
  int64_t nextFrameMs = 0;
  bool frameArmed = false;
  // The loop time of the last stop whose animations were stepped.
  int64_t settledAt = -1;
  std::optional<std::chrono::steady_clock::time_point> settleDeadline;
};

Engine::Engine(EngineConfig config) : config_(std::move(config)) {
  if (!(config_.frameRate > 0) || !std::isfinite(config_.frameRate)) {
    logLine(kTag, "the frame rate must be a positive number; using 30");
    config_.frameRate = kDefaultFrameRate;
  }
  if (!(config_.cacheBudgetBytes > 0) || !std::isfinite(config_.cacheBudgetBytes)) {
    logLine(kTag, "the picture budget must be a positive number; using 48 MB");
    config_.cacheBudgetBytes = kDefaultCacheBytes;
  }
  impl_ = std::make_unique<Impl>(config_);
  impl_->frameMs = std::clamp<int64_t>(std::llround(1000 / config_.frameRate), 1, 1000);
  impl_->assets.setBudget(static_cast<size_t>(std::min(config_.cacheBudgetBytes, 1e15)));
  impl_->renderer.setCacheBudget(static_cast<size_t>(std::min(config_.cacheBudgetBytes, 1e15)));
  const Stage& s = impl_->stage;
  setContentSize(s.contentWidth(), s.contentHeight());
}

void Engine::setContentSize(double width, double height) {
  if (!(width > 0) || !(height > 0)) {
    logLine(kTag, "refused a content size without area");
    return;
  }
  impl_->stage.setContentSize(width, height);
  if (config_.headless) {
    impl_->renderer.setOutputSize(static_cast<int>(width * config_.renderScale + 0.5),
                                  static_cast<int>(height * config_.renderScale + 0.5));
  }
}

Engine::~Engine() = default;

Clock& Engine::clock() {
  return *impl_->clock;
}
VirtualClock* Engine::virtualClock() {
  return dynamic_cast<VirtualClock*>(impl_->clock.get());
}
Loop& Engine::loop() {
  return impl_->loop;
}
Timers& Engine::timers() {
  return impl_->loop.timers();
}
EventBus& Engine::events() {
  return impl_->events;
}
EventLog& Engine::eventLog() {
  return impl_->log;
}
Stage& Engine::stage() {
  return impl_->stage;
}
Storage& Engine::storage() {
  return impl_->storage;
}
Http& Engine::http() {
  return impl_->http;
}
Transitions& Engine::transitions() {
  return impl_->transitions;
}
SceneManager& Engine::scenes() {
  return impl_->scenes;
}
TouchDispatcher& Engine::input() {
  return impl_->input;
}
KeyDispatcher& Engine::keys() {
  return impl_->keys;
}
TextInput& Engine::textInput() {
  return impl_->text;
}
Assets& Engine::assets() {
  return impl_->assets;
}
Renderer& Engine::renderer() {
  return impl_->renderer;
}
Audio& Engine::audio() {
  return *impl_->audio;
}
System& Engine::system() {
  return impl_->system;
}
const DeviceProfile& Engine::device() const {
  return impl_->device;
}

void Engine::turn() {
  impl_->loop.drainInbox();
  const int64_t now = impl_->clock->loopMs();
  impl_->loop.timers().fire(now);
  impl_->scenes.step(now);
  trimPictures();
}

void Engine::trimPictures() {
  // A scene that went takes its pictures with it; otherwise the least recently used go while
  // the decoded pictures are over their budget.
  Impl& m = *impl_;
  const uint64_t ended = m.scenes.scenesEnded();
  if (ended != m.scenesEndedSeen) {
    m.scenesEndedSeen = ended;
    m.assets.trim(m.stage.root(), true);
  } else if (m.assets.overBudget()) {
    m.assets.trim(m.stage.root(), false);
  }
}

void Engine::releaseUnusedPictures() {
  impl_->assets.trim(impl_->stage.root(), true);
}

void Engine::frame() {
  const int64_t now = impl_->clock->loopMs();
  impl_->transitions.step(now);
  advanceSprites(impl_->stage.root(), now);
  impl_->events.dispatch(FrameEvent{now});
  impl_->scenes.step(now);
  trimPictures();
}

bool Engine::animating() const {
  if (impl_->transitions.size() > 0 || impl_->scenes.busy()) return true;
  if (impl_->events.listeners(typeid(FrameEvent)) > 0) return true;
  bool playing = false;
  forEachSprite(impl_->stage.root(), [&playing](Sprite& s) { playing = playing || s.isPlaying(); });
  return playing;
}

int64_t Engine::frameMs() const {
  return impl_->frameMs;
}

AdvanceResult Engine::advance(int64_t ms, AdvanceOptions options) {
  VirtualClock* vc = virtualClock();
  if (vc == nullptr) return {false, "advance is for headless runs only"};
  Impl& m = *impl_;
  const auto realStart = std::chrono::steady_clock::now();
  // Web answers on their way arrive before virtual time moves on: a request takes no virtual
  // time, so a run gives the same result however fast the server answers. Requests in flight
  // together are waited for at most settleLimitMs in all, over every advance: a server that
  // never answers holds the game up once, not on every advance until its time-out.
  auto settle = [this, &m] {
    if (m.loop.backgroundWork() == 0) {
      m.settleDeadline.reset();
      return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (!m.settleDeadline) {
      m.settleDeadline =
          now + std::chrono::milliseconds(std::max<int64_t>(0, config_.settleLimitMs));
    }
    while (m.loop.backgroundWork() > 0 && std::chrono::steady_clock::now() < *m.settleDeadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (m.loop.backgroundWork() == 0) m.settleDeadline.reset();
    turn();
  };
  settle();
  turn();

  const int64_t fms = m.frameMs;
  const int64_t target = vc->loopMs() + std::max<int64_t>(0, ms);
  int64_t lastNow = vc->loopMs();
  long still = 0;  // stops in a row without the clock moving
  for (uint64_t stops = 0;; ++stops) {
    settle();
    const int64_t now = vc->loopMs();
    if (now != lastNow) {
      lastNow = now;
      still = 0;
    } else if (++still > kSameMomentLimit) {
      return {false, "timers keep firing at " + std::to_string(now) + " ms; stopped there"};
    }
    if ((stops & 1023) == 0 &&
        std::chrono::steady_clock::now() - realStart > std::chrono::seconds(kRealTimeLimitS)) {
      return {false, "stopped at " + std::to_string(now) + " ms after " +
                         std::to_string(kRealTimeLimitS) +
                         " s of real time: something needs every frame of the span"};
    }
    // Frames are drawn at the frame rate, as the window would, only when asked for; frame
    // listeners get every frame whatever the option. Everything else moves by time alone, so
    // it is stepped only where something is due.
    const bool everyFrame = m.events.listeners(typeid(FrameEvent)) > 0;
    const bool wantFrames =
        everyFrame ||
        (options.render && (animating() || m.stage.root().isDirty() || m.renderer.owesFrame()));
    if (wantFrames && !m.frameArmed) {
      m.nextFrameMs = now + fms;
      m.frameArmed = true;
    } else if (!wantFrames) {
      m.frameArmed = false;
    }

    int64_t next = target;
    auto soonest = [&](std::optional<int64_t> at) {
      if (at) next = std::min(next, std::max(now, *at));
    };
    soonest(m.loop.timers().nextDueMs());
    soonest(m.transitions.nextEventMs());
    soonest(m.scenes.nextDueMs(now));
    if (m.frameArmed) soonest(m.nextFrameMs);
    if (now >= target && m.settledAt == now && m.loop.inboxEmpty()) {
      auto dueNow = [now](std::optional<int64_t> at) { return at && *at <= now; };
      if (!dueNow(m.loop.timers().nextDueMs()) && !dueNow(m.transitions.nextEventMs()) &&
          !dueNow(m.scenes.nextDueMs(now)) && !(m.frameArmed && m.nextFrameMs <= now)) {
        return {};
      }
    }
    if (next > now) vc->advance(next - now);
    turn();
    // Animations are stepped to the moment reached: their values depend on time alone.
    frame();
    m.settledAt = vc->loopMs();
    if (m.frameArmed && vc->loopMs() >= m.nextFrameMs) {
      if (options.render) m.renderer.render(m.stage);
      m.nextFrameMs += fms;
      if (m.nextFrameMs <= vc->loopMs()) m.nextFrameMs = vc->loopMs() + fms;
    }
  }
}

void Engine::touch(TouchPhase phase, int64_t finger, Point content) {
  if (impl_->scenes.inputBlocked()) return;  // no touches while scenes slide
  impl_->input.touch(phase, finger, content, impl_->clock->loopMs());
}

bool Engine::key(const std::string& rawName) {
  // Escape is the desktop's back key: the game hears one name for both.
  const std::string name = rawName == "escape" ? "back" : rawName;
  KeyEvent down{name, KeyPhase::Down};
  bool consumed = impl_->keys.dispatch(down);
  KeyEvent up{name, KeyPhase::Up};
  impl_->keys.dispatch(up);
  return consumed;
}

void Engine::appEvent(AppEvent::Kind kind) {
  if (kind == AppEvent::Kind::Suspend) impl_->audio->stopAll();
  impl_->events.dispatch(AppEvent{kind});
}

void Engine::setOutputSize(int widthPx, int heightPx) {
  impl_->renderer.setOutputSize(widthPx, heightPx);
}

bool Engine::render(bool force) {
  if (force) impl_->renderer.invalidate();
  return impl_->renderer.render(impl_->stage);
}

Engine::FramePixels Engine::pixels() const {
  FrameView v = impl_->renderer.pixels();
  return {v.data, v.width, v.height, v.stride};
}

Point Engine::pixelToContent(Point px) const {
  return impl_->renderer.pixelToContent(px);
}

bool Engine::screenshot(const std::filesystem::path& file) {
  // Everything is drawn anew: a screenshot never depends on what earlier frames left.
  impl_->renderer.redrawAll(impl_->stage);
  return impl_->renderer.writePng(file);
}

bool Engine::screenshot(const std::filesystem::path& file, double scale) {
  return impl_->renderer.captureStage(impl_->stage, scale, file);
}

bool Engine::exitRequested() const {
  return impl_->system.exitRequested();
}

}  // namespace tarvok::engine
