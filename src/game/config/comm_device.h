#pragma once
// The device classified once into the flags the game chooses its defaults, layouts and
// services by, and the logical content size every layout is drawn in.
#include <optional>
#include <string>

namespace tarvok::game {

// What the platform tells about the device.
struct DeviceFacts {
  std::string modelName;     // "iPhone", "iPad", "Nexus 5", "KFTT", ...
  std::string architecture;  // "iPhone10,3", "x86_64", "arm64-v8a", ...
  int pixelWidth = 0;
  int pixelHeight = 0;
  double widthInches = 0;  // physical display size; 0 when unknown
  double heightInches = 0;
  std::string versionText;  // the app's version, "4.32"
  struct Insets {
    double top = 0, left = 0, bottom = 0, right = 0;
  } safeArea;  // content units
  bool isSimulator = false;
};

struct ContentSize {
  int width = 800;
  int height = 1422;
  bool operator==(const ContentSize&) const = default;
};

class CommDevice {
 public:
  explicit CommDevice(DeviceFacts facts);
  // Whether a platform model name is an iOS device's ("iPhone", "iPad", ...).
  static bool isiOSModel(const std::string& modelName);

  bool isSimulator = false;
  bool isTall = false;
  bool isIphone4Size = false;
  bool isiOS = false;
  bool is_iPad = false;
  bool isIphoneX = false;
  bool isXcodeSim = false;
  bool isAndroid = false;
  bool isGoogle = false;
  bool isKindleFire = false;
  bool isNook = false;
  std::optional<double> androidHeightInches;
  bool isAndroidTablet = false;
  double safeAreaTop = 0;
  double safeAreaBottom = 0;

  // Keeps the platform's top and bottom safe-area insets.
  void calcSafeArea();
  // 1 in the simulator; otherwise the version text as a number, nothing if it is not one.
  std::optional<double> getMyReleaseNumber() const;
  ContentSize contentSize() const;

  const DeviceFacts& facts() const { return facts_; }

 private:
  DeviceFacts facts_;
};

}  // namespace tarvok::game
