#pragma once
// One run of the whole game over a documents folder that outlives it, on a virtual clock, for
// the configuration's tests: restarts over the same folder keep the caches and the refresh
// times, as on a phone.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "app/lib/DesktopPlatform.h"
#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "game/common/GameRandom.h"
#include "game/config/app_configuration.h"
#include "game/config/base64.h"
#include "game/shell/App.h"
#include "support/HeadlessEngine.h"
#include "support/TempFolder.h"

namespace tarvok::game::configtest {

inline constexpr int64_t kHourMs = 3600 * 1000;

inline std::string scrambled(const nlohmann::json& doc) {
  GameRandom random(7);
  return Base64(random).encodeEncrypt(doc.dump());
}

inline std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// One run of the game over a documents folder that outlives it.
struct GameRun {
  GameRun(const test::TempFolder& docs, const std::string& device, int64_t wallMs,
          const nlohmann::json& config)
      : engine([&] {
          engine::EngineConfig c = test::headlessConfig(docs, tmp, {.device = device});
          c.wallMs = wallMs;
          return c;
        }()),
        platform(engine),
        app(engine, platform.services(),
            AppOptions{.seed = 1, .configFile = writeConfig(config), .timeSource = "off"}) {
    app.start();
    engine.advance(1000);
  }
  std::string writeConfig(const nlohmann::json& config) {
    const std::string path = (tmp / "config.json").string();
    std::ofstream(path) << config.dump();
    return path;
  }
  nlohmann::json get(const std::string& key) { return app.appConfiguration().get(key); }
  // The player leaves the game and comes back; what the refresh asks for arrives.
  void suspendAndResume() {
    engine.appEvent(engine::AppEvent::Kind::Suspend);
    engine.advance(100);
    engine.appEvent(engine::AppEvent::Kind::Resume);
    engine.advance(2000);
  }

  test::TempFolder tmp;
  engine::LogCapture quiet;
  engine::Engine engine;
  app::DesktopPlatform platform;
  App app;
};

}  // namespace tarvok::game::configtest
