#pragma once
// The game's composition root: owns one instance of every game module, builds them in the
// start-up order, and answers the application's lifecycle.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tarvok::engine {
class Engine;
}

namespace tarvok::game {

struct AppOptions {
  std::optional<uint64_t> seed;           // empty: the start time in seconds
  std::string configFile;                 // configuration values standing in for the remote ones
  std::vector<std::string> installed;     // social apps on the device
  std::optional<std::string> timeSource;  // "off", an address, or the build's constant
};

class App {
 public:
  App(engine::Engine& engine, AppOptions options);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // Runs the start-up sequence and opens the first scene.
  void start();

  // Adds the game's fields to the driver's "state" answer.
  void describeState(nlohmann::json& state) const;

 private:
  engine::Engine& engine_;
  AppOptions options_;
};

}  // namespace tarvok::game
