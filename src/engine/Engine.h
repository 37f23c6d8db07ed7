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
  // Pixels per content unit of the driver's screenshots, unless a shot asks for its own.
  double shotScale = 1;
  // Frames a second the window draws, and `advance` renders when asked to. Not a positive
  // number: the default, with a log line.
  double frameRate = 30;
  // Bytes the decoded pictures and their screen-sized copies may take together. Not a positive
  // number: the default, with a log line.
  double cacheBudgetBytes = 48.0 * (1 << 20);
  // The longest real time advance waits for web answers already in flight (milliseconds).
  int64_t settleLimitMs = 10000;
  // The font of texts whose font is unknown or not given (a file stem of resources/fonts);
  // empty: the first font by name.
  std::string defaultFont;
};

// How an advance went: the time reached, or why it stopped short.
struct AdvanceResult {
  bool reached = true;
  std::string error;
  explicit operator bool() const { return reached; }
};

struct AdvanceOptions {
  // Draw a frame at the frame rate, as the window would (the renderer's statistics then count
  // them). Without it frames are drawn only for a screenshot.
  bool render = false;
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

  // Headless: moves the virtual clock by ms. It jumps from one due moment to the next (a
  // timer, a transition beginning or ending, a scene change ending) and steps the animations
  // there; with options.render it also draws a frame at the frame rate while anything
  // animates or changed. Waits (in real time, bounded by settleLimitMs for the requests in
  // flight together) for web answers already on their way, so a run is repeatable. Answers
  // why when the time cannot be reached (timers that keep firing at one moment, or frame
  // listeners that need every frame of a span too long to step).
  AdvanceResult advance(int64_t ms, AdvanceOptions options = {});

  // Milliseconds between two frames at the default frame rate, and at the configured one.
  static constexpr int64_t kFrameMs = 1000 / 30;
  int64_t frameMs() const;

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
  // The whole content area at `scale` pixels per content unit, whatever the frame's own scale.
  bool screenshot(const std::filesystem::path& file, double scale);
  bool exitRequested() const;
  // Lets go of every decoded picture the display tree no longer draws from, as when a scene
  // goes: for a screen that replaces its content in place (the next question of a level).
  void releaseUnusedPictures();

 private:
  void trimPictures();
  struct Impl;
  EngineConfig config_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tarvok::engine
