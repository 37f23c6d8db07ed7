#pragma once
// Opens an address for the player. On Android an Instagram address goes to the Instagram app,
// and opens nothing when the app is missing; every other address goes to the system, which
// refuses what it cannot open safely (file:, data:, javascript:, no scheme).
#include <string>

namespace tarvok::engine {
class System;
}
namespace tarvok::platform {
class Systemshare;
}

namespace tarvok::game {

class CommDevice;

class Browser {
 public:
  Browser(const CommDevice& device, engine::System& system, platform::Systemshare& systemshare);

  // True when something was opened.
  bool openURL(const std::string& address);

 private:
  const CommDevice& device_;
  engine::System& system_;
  platform::Systemshare& systemshare_;
};

}  // namespace tarvok::game
