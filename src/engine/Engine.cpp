#include "engine/Engine.h"

#include <chrono>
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
// How long advance waits, in real time, for web answers already in flight.
constexpr auto kSettleLimit = std::chrono::seconds(10);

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
  int64_t nextFrameMs = 0;
  bool wasAnimating = false;
};

Engine::Engine(EngineConfig config) : config_(std::move(config)) {
  impl_ = std::make_unique<Impl>(config_);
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
}

void Engine::frame() {
  const int64_t now = impl_->clock->loopMs();
  impl_->transitions.step(now);
  advanceSprites(impl_->stage.root(), now);
  impl_->events.dispatch(FrameEvent{now});
  impl_->scenes.step(now);
}

bool Engine::animating() const {
  if (impl_->transitions.size() > 0 || impl_->scenes.busy()) return true;
  if (impl_->events.listeners(typeid(FrameEvent)) > 0) return true;
  bool playing = false;
  forEachSprite(impl_->stage.root(), [&playing](Sprite& s) { playing = playing || s.isPlaying(); });
  return playing;
}

void Engine::advance(int64_t ms) {
  VirtualClock* vc = virtualClock();
  if (vc == nullptr) {
    logLine(kTag, "advance is for headless runs only");
    return;
  }
  // Web answers on their way arrive before virtual time moves on: a request takes no virtual
  // time, so a run gives the same result however fast the server answers.
  auto settle = [this] {
    if (impl_->loop.backgroundWork() == 0) return;
    auto deadline = std::chrono::steady_clock::now() + kSettleLimit;
    while (impl_->loop.backgroundWork() > 0 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    turn();
  };
  settle();
  turn();

  const int64_t target = vc->loopMs() + ms;
  // Jump from one due timer or frame to the next; frames only while something animates.
  for (long guard = 0; guard < 10'000'000; ++guard) {
    settle();
    const int64_t now = vc->loopMs();
    const bool anim = animating();
    if (anim && !impl_->wasAnimating) impl_->nextFrameMs = now + kFrameMs;
    impl_->wasAnimating = anim;

    int64_t next = target;
    if (auto due = impl_->loop.timers().nextDueMs()) next = std::min(next, std::max(now, *due));
    if (anim) next = std::min(next, std::max(now, impl_->nextFrameMs));
    if (next > now) {
      vc->advance(next - now);
    } else if (now >= target) {
      const auto due = impl_->loop.timers().nextDueMs();
      const bool timerDue = due && *due <= now;
      const bool frameDue = anim && impl_->nextFrameMs <= now;
      if (!timerDue && !frameDue) return;
    }
    turn();
    if (anim && vc->loopMs() >= impl_->nextFrameMs) {
      frame();
      impl_->nextFrameMs += kFrameMs;
    }
  }
  logLine(kTag, "advance stopped: timers keep starting at the same moment");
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
  impl_->renderer.render(impl_->stage);
  return impl_->renderer.writePng(file);
}

bool Engine::exitRequested() const {
  return impl_->system.exitRequested();
}

}  // namespace tarvok::engine
