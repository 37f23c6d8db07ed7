#pragma once
// The game on a headless engine, as a player meets it: the whole App started, the real
// buttons touched through the engine, the virtual clock advanced, and what is on the stage
// and which sounds were heard read back by name and text.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/lib/DesktopPlatform.h"
#include "engine/Engine.h"
#include "engine/core/EventLog.h"
#include "engine/core/Log.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Image.h"
#include "engine/display/Stage.h"
#include "engine/display/Text.h"
#include "engine/scene/SceneManager.h"
#include "game/persistence/app_settings.h"
#include "game/shell/App.h"
#include "support/DriverProcess.h"
#include "support/FindNamed.h"
#include "support/HeadlessEngine.h"

namespace tarvok::game::uitest {

// The engine of the UI tests: a headless engine whose clock starts at 2026-12-22T10:00:00Z.
inline engine::EngineConfig headlessConfig(const test::TempFolder& docs,
                                           const test::TempFolder& tmp, const std::string& device) {
  return test::headlessConfig(docs, tmp, {.device = device, .wallMs = 1'797'933'600'000});
}

struct Game {
  explicit Game(const std::string& device = "desktop") : Game(device, {}) {}
  // With social apps installed and configuration values standing in for the remote ones.
  Game(const std::string& device, std::vector<std::string> installed,
       const nlohmann::json& config = nlohmann::json::object())
      : engine(headlessConfig(docs, tmp, device)),
        platform(engine, std::move(installed)),
        app(engine, platform.services(),
            AppOptions{.seed = 1, .configFile = writeConfig(tmp, config)}) {
    app.start();
    engine.advance(0);
    engine.eventLog().take();  // start-up's own side effects are not what these tests watch
  }
  static std::string writeConfig(const test::TempFolder& folder, const nlohmann::json& config) {
    if (config.empty()) return {};
    const std::string path = folder.path() + "/config.json";
    std::ofstream(path) << config.dump();
    return path;
  }
  // The platform's side effects of one kind since the last call (the others are dropped).
  std::vector<nlohmann::json> events(const std::string& kind) {
    std::vector<nlohmann::json> out;
    for (const auto& e : engine.eventLog().take()) {
      if (e.value("kind", "") == kind) out.push_back(e);
    }
    return out;
  }

  test::TempFolder docs, tmp;
  engine::LogCapture quiet;  // the start-up logs its catalogue and clock; tests read none of it
  engine::Engine engine;
  app::DesktopPlatform platform;
  App app;

  void advance(int64_t ms) { engine.advance(ms); }
  engine::Stage& stage() { return engine.stage(); }
  std::string overlay() { return engine.scenes().overlayName(); }

  // Every object in the tree that satisfies pred, in drawing order, live ones only.
  std::vector<engine::DisplayPtr> all(
      const std::function<bool(const engine::DisplayObject&)>& pred) {
    return test::allMatching(stage().root(), pred);
  }
  // The topmost object of that name: of a dialog shown twice, the newer one.
  engine::DisplayPtr named(const std::string& name) {
    return test::lastNamed(stage().root(), name);
  }
  std::vector<std::string> texts() {
    std::vector<std::string> out;
    for (const auto& o : all([](const engine::DisplayObject& o) {
           return !o.describeText().empty() && o.isEffectivelyVisible();
         })) {
      out.push_back(o->describeText());
    }
    return out;
  }
  bool shows(const std::string& text) {
    for (const auto& t : texts()) {
      if (t == text) return true;
    }
    return false;
  }
  // The picture files drawn inside an object (itself included).
  std::vector<std::string> imagesIn(const engine::DisplayObject& root) {
    std::vector<std::string> out;
    std::function<void(const engine::DisplayObject&)> walk = [&](const engine::DisplayObject& o) {
      if (!o.describeImage().empty()) out.push_back(o.describeImage());
      if (auto* g = dynamic_cast<const engine::Group*>(&o)) {
        for (const auto& c : g->children()) walk(*c);
      }
    };
    walk(root);
    return out;
  }

  // A finger down and up at the object's centre.
  void tap(const engine::DisplayObject& o) {
    const engine::Rect b = o.contentBounds();
    tapAt({b.x + b.w / 2, b.y + b.h / 2});
  }
  void tapAt(engine::Point p) {
    engine.touch(engine::TouchPhase::Began, 0, p);
    engine.touch(engine::TouchPhase::Ended, 0, p);
  }
  bool back() { return engine.key("back"); }

  // The files of the sounds heard since the last call.
  std::vector<std::string> sounds() {
    std::vector<std::string> out;
    for (const auto& e : engine.eventLog().take()) {
      if (e.value("kind", "") == "sound") out.push_back(e.value("file", ""));
    }
    return out;
  }
  void soundSwitch(bool on) { app.appSettings().set(AppSettings::soundOn, on); }
};

}  // namespace tarvok::game::uitest
