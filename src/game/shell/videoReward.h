#pragma once
// What a rewarded video pays when it was watched to the end: the resource the setting
// VidwatchedFor names, by its configured videoAward (1 when the award has no entry for it).
#include <functional>
#include <string>

namespace tarvok::game {

class AppConfiguration;
class AppSettings;
class CoinsManager;

class VideoReward {
 public:
  static constexpr const char* kSource = "video";
  static constexpr const char* kSound = "spinAward";

  VideoReward(const AppSettings& settings, const AppConfiguration& config, CoinsManager& coins,
              std::function<void(const std::string& sound)> playSound = {})
      : settings_(settings), config_(config), coins_(coins), playSound_(std::move(playSound)) {}

  void paid();

 private:
  const AppSettings& settings_;
  const AppConfiguration& config_;
  CoinsManager& coins_;
  std::function<void(const std::string&)> playSound_;
};

}  // namespace tarvok::game
