#include "engine/system/DeviceProfile.h"

namespace tarvok::engine {
namespace {

std::vector<DeviceProfile> profiles() {
  // Physical sizes are the screens' own (a 5.5-inch phone is 2.7 × 4.8 inches); safe areas are
  // in pixels, as the platform reports them.
  return {
      {"desktop", "Desktop Simulator", "x86_64", 450, 800, 2.8, 5.0, "1.0", {}, true},
      {"iphone4", "iPhone", "iPhone3,1", 640, 960, 2.0, 3.0, "1.0", {}, false},
      {"iphonex", "iPhone", "iPhone10,3", 1125, 2436, 2.79, 6.05, "1.0", {132, 0, 102, 0}, false},
      {"ipad", "iPad", "iPad7,5", 1536, 2048, 5.82, 7.76, "1.0", {}, false},
      {"android", "Pixel 2", "aarch64", 1080, 1920, 2.7, 4.8, "1.0", {}, false},
      {"android-small", "GT-S5570", "armv7l", 480, 800, 1.8, 3.0, "1.0", {}, false},
      {"kindle", "KFTHWI", "armv7l", 1200, 1920, 3.71, 5.94, "1.0", {}, false},
  };
}

}  // namespace

std::optional<DeviceProfile> deviceProfileNamed(std::string_view name) {
  for (auto& p : profiles()) {
    if (p.name == name) return p;
  }
  return std::nullopt;
}

std::vector<std::string> deviceProfileNames() {
  std::vector<std::string> out;
  for (auto& p : profiles()) out.push_back(p.name);
  return out;
}

}  // namespace tarvok::engine
