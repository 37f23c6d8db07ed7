#pragma once
// What the device tells about itself: the facts a phone's platform reports, for each screen
// the desktop build can stand in for. The game classifies the device from these facts.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvok::engine {

struct SafeArea {
  double top = 0, left = 0, bottom = 0, right = 0;  // pixels
};

struct DeviceProfile {
  std::string name;          // the profile's own name ("iphonex")
  std::string model;         // the platform's model name ("iPhone", "KFTHWI")
  std::string architecture;  // the platform's architecture text ("iPhone10,3", "x86_64")
  int pixelWidth = 0, pixelHeight = 0;
  double widthInches = 0, heightInches = 0;  // the display's physical size
  std::string version;                       // the app's version text
  SafeArea safeArea;
  bool isSimulator = false;  // the desktop simulator rather than a real device
};

// Profiles: desktop (the default), iphone4, iphonex, ipad, android, android-small, kindle.
std::optional<DeviceProfile> deviceProfileNamed(std::string_view name);
std::vector<std::string> deviceProfileNames();

}  // namespace tarvok::engine
