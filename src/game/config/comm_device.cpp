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

// A phone is notched when its screen has a notch (or an island): the screen's pixel height
// tells, as every notched iPhone has one of its own (1792 the XR and 11, 2340 the minis, 2436
// the X, XS and 11 Pro, 2688 the XS Max and 11 Pro Max, and every screen taller than that); the
// phones without one are 1334 (the 6 to 8 and the SEs), 1920 (the Plus models) and smaller.
// With the height unknown, the generation of "iPhoneN,V" tells: the X (10,3 and 10,6) and
// every generation from 11 on, but the second and third SE (12,8 and 14,6).
bool hasNotch(const std::string& architecture, int pixelHeight) {
  if (pixelHeight > 0) return pixelHeight == 1792 || pixelHeight == 2340 || pixelHeight >= 2436;
  constexpr std::string_view kPrefix = "iPhone";
  if (architecture.rfind(kPrefix, 0) != 0) return false;
  const auto comma = architecture.find(',');
  if (comma == std::string::npos) return false;
  auto gen = wholeNumber(architecture.substr(kPrefix.size(), comma - kPrefix.size()));
  auto variant = wholeNumber(architecture.substr(comma + 1));
  if (!gen || !variant) return false;
  if (*gen == 10) return *variant == 3 || *variant == 6;
  if ((*gen == 12 && *variant == 8) || (*gen == 14 && *variant == 6)) return false;
  return *gen >= 11;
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
      isIphoneX = hasNotch(f.architecture, f.pixelHeight);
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
