#include "game/config/comm_device.h"

#include <charconv>
#include <cmath>

namespace tarvok::game {

namespace {

bool startsWith(const std::string& s, const char* prefix) {
  return s.rfind(prefix, 0) == 0;
}

// The whole text as a number (leading and trailing spaces allowed), as a script's
// tonumber reads it.
std::optional<double> wholeNumber(const std::string& text) {
  size_t b = text.find_first_not_of(" \t");
  size_t e = text.find_last_not_of(" \t");
  if (b == std::string::npos) return std::nullopt;
  const char* first = text.data() + b;
  const char* last = text.data() + e + 1;
  double v = 0;
  auto [ptr, ec] = std::from_chars(first, last, v);
  if (ec != std::errc() || ptr != last || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace

bool CommDevice::isiOSModel(const std::string& modelName) {
  return startsWith(modelName, "iP");
}

CommDevice::CommDevice(DeviceFacts facts) : facts_(std::move(facts)) {
  const auto& f = facts_;
  isSimulator = f.isSimulator;
  isTall = f.pixelWidth > 0 && static_cast<double>(f.pixelHeight) / f.pixelWidth >= 2.0;
  isIphone4Size = f.pixelWidth == 640 && f.pixelHeight == 960;
  isiOS = isiOSModel(f.modelName);
  isAndroid = !isiOS;
  if (isiOS) {
    is_iPad = startsWith(f.modelName, "iPad");
    isXcodeSim = f.architecture == "x86_64";
    if (!is_iPad) {
      // The generation is in characters 7 and 8 of "iPhoneNN,V". Two characters that do
      // not read as a number (an unknown text, or a one-digit generation with its comma)
      // count as notched, as the safe choice for the layout.
      std::string head = f.architecture.substr(0, 8);
      std::string gen = head.size() >= 7 ? head.substr(6, 2) : std::string();
      auto n = wholeNumber(gen);
      isIphoneX = f.pixelHeight == 2436 || !n || *n >= 10;
    }
  } else {
    isKindleFire =
        f.modelName == "Kindle Fire" || f.modelName == "WFJWI" || startsWith(f.modelName, "KF");
    isNook = startsWith(f.modelName, "Nook") || startsWith(f.modelName, "BNRV");
    isGoogle = !isKindleFire && !isNook;
    if (!isSimulator) {
      if (f.heightInches > 0) androidHeightInches = f.heightInches;
      isAndroidTablet =
          std::sqrt(f.widthInches * f.widthInches + f.heightInches * f.heightInches) > 6.5;
    }
  }
}

void CommDevice::calcSafeArea() {
  safeAreaTop = facts_.safeArea.top;
  safeAreaBottom = facts_.safeArea.bottom;
}

std::optional<double> CommDevice::getMyReleaseNumber() const {
  if (isSimulator) return 1.0;
  return wholeNumber(facts_.versionText);
}

ContentSize CommDevice::contentSize() const {
  if (facts_.pixelWidth <= 0 || facts_.pixelHeight <= 0) return {};
  const double aspect = static_cast<double>(facts_.pixelHeight) / facts_.pixelWidth;
  if (is_iPad || isTall || (androidHeightInches && *androidHeightInches >= 3.9)) {
    return {static_cast<int>(std::lround(1422 / aspect)), 1422};
  }
  return {800, static_cast<int>(std::lround(800 * aspect))};
}

}  // namespace tarvok::game
