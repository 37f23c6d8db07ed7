#include "game/social/Browser.h"

#include "engine/core/Log.h"
#include "engine/system/System.h"
#include "game/config/comm_device.h"
#include "platform/systemshare.h"

namespace tarvok::game {

Browser::Browser(const CommDevice& device, engine::System& system,
                 platform::Systemshare& systemshare)
    : device_(device), system_(system), systemshare_(systemshare) {}

bool Browser::openURL(const std::string& address) {
  if (address.empty() || address == "xxx") return false;
  if (device_.isAndroid && address.find("instagram") != std::string::npos) {
    if (!systemshare_.isServiceInstalled("instagram")) {
      engine::logLine("Browser", "Instagram is not installed: nothing opened");
      return false;
    }
    systemshare_.openApp(address);
    return true;
  }
  // The system refuses unsafe addresses itself and logs them; the caller's rule is that an
  // address handed on counts as opened.
  system_.openURL(address);
  return true;
}

}  // namespace tarvok::game
