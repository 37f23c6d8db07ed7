#pragma once
// The engine as one object: it owns the clock, the loop, the display, the services and the
// backends' shared state, and hands out references. The game's App receives an Engine& and
// passes each module only the services it needs.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/AppEvents.h"
#include "engine/core/Geometry.h"
#include "engine/core/InputEvents.h"

namespace tarvok::engine {

class Clock;
class VirtualClock;
class Loop;
class Timers;
class EventBus;
class EventLog;
class Stage;
class Storage;
class Http;
class Transitions;
class SceneManager;
class TouchDispatcher;
class KeyDispatcher;
class TextInput;
class Assets;
class Renderer;
class Audio;
class System;
struct DeviceProfile;

struct EngineConfig {
  bool headless = false;
  std::filesystem::path documentsDir;
  std::filesystem::path temporaryDir;
  std::filesystem::path resourceDir;
  std::string deviceName = "desktop";
  // Headless: the virtual clock's start.
  int64_t wallMs = 0;
  int64_t bootMs = 3600000;
  std::string timeZone = "UTC";
  // Pixels per content unit of the rendered frame (headless screenshots); the window renders
  // at its own pixel size.
  double renderScale = 0.5;
  // The font of texts whose font is unknown or not given (a file stem of resources/fonts);
  // empty: the first font by name.
  std::string defaultFont;
};

class Engine {
 public:
  explicit Engine(EngineConfig config);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  const EngineConfig& config() const { return config_; }
  Clock& clock();
  VirtualClock* virtualClock();  // headless only
  Loop& loop();
  Timers& timers();
  EventBus& events();
  EventLog& eventLog();
  Stage& stage();
  Storage& storage();
  Http& http();
  Transitions& transitions();
  SceneManager& scenes();
  TouchDispatcher& input();
  KeyDispatcher& keys();
  TextInput& textInput();
  Assets& assets();
  Renderer& renderer();
  Audio& audio();
  System& system();
  const DeviceProfile& device() const;

  // One turn at the clock's current time: what other threads posted, due timers, queued
  // scene changes. Frames are stepped separately.
  void turn();
  // One frame: transitions, sprites, frame listeners; draws when something changed.
  void frame();
  // Whether anything animates, so a headless run must step frames.
  bool animating() const;

  // Headless: moves the virtual clock by ms, firing timers at their due times and stepping
  // frames at 30 a second while anything animates. Waits (in real time, bounded) for web
  // answers already in flight so a run is repeatable.
  void advance(int64_t ms);

  static constexpr int64_t kFrameMs = 1000 / 30;

  // ---- what backends feed in
  // A finger at a point in content units.
  void touch(TouchPhase phase, int64_t finger, Point content);
  // A key pressed and released; true when something consumed it.
  bool key(const std::string& name);
  // The application's lifecycle: dispatched on the event bus.
  void appEvent(AppEvent::Kind kind);

  // ---- what backends read out
  struct FramePixels {
    const unsigned char* data = nullptr;  // premultiplied ARGB32, native byte order
    int width = 0, height = 0, stride = 0;
  };
  // The logical screen every layout is made for, fixed once at start-up before any scene is
  // built; headless, the rendered frame follows it at the render scale.
  void setContentSize(double width, double height);
  // The output's size in pixels; content is letterboxed into it at one scale.
  void setOutputSize(int widthPx, int heightPx);
  // Draws the frame when something changed (or when forced); true when it drew.
  bool render(bool force = false);
  FramePixels pixels() const;
  Point pixelToContent(Point px) const;
  // Writes the current frame (drawn first when needed) as PNG.
  bool screenshot(const std::filesystem::path& file);
  bool exitRequested() const;

 private:
  struct Impl;
  EngineConfig config_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tarvok::engine
