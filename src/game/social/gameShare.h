#pragma once
// Sharing the game itself to a network the player picked in the share dialog: the game's share
// picture is copied out of the resources into the documents folder (where the network's app
// can read it), and a moment later the invitation and the picture go to the native extension.
#include <cstdint>
#include <string>

#include "engine/core/Scope.h"

namespace tarvok::engine {
class Storage;
class Timers;
}  // namespace tarvok::engine

namespace tarvok::platform {
class Systemshare;
}

namespace tarvok::game {

class AppConfiguration;
class Utils;

struct GameShareServices {
  engine::Timers& timers;
  engine::Storage& storage;
  Utils& utils;
  platform::Systemshare& systemshare;
  const AppConfiguration& appConfiguration;
};

class GameShare {
 public:
  static constexpr const char* kTag = "gameShare";
  static constexpr const char* kPictureSource = "share_icon.png.txt";
  static constexpr const char* kPicture = "share_icon.png";
  static constexpr int64_t kDelayMs = 500;

  explicit GameShare(const GameShareServices& services) : services_(services) {}

  // Posts the invitation (ShareText::forGame) with the game's picture to `network`, 500 ms
  // from now. With an owner, a post whose owner ended before then is not made.
  void shareTo(const std::string& network, engine::Owner owner = {});
  // The platform's general share panel with the invitation of a network that is neither
  // Twitter nor Instagram (the text with its link).
  void sharePanel();

 private:
  GameShareServices services_;
};

}  // namespace tarvok::game
