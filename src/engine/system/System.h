#pragma once
// The operating system's services the game calls: opening an address, asking to exit, the
// status bar and immersive mode, the device's facts.
#include <string>

#include "engine/system/DeviceProfile.h"

namespace tarvok::engine {

class EventLog;

class System {
 public:
  virtual ~System() = default;
  // Opens an address with the system (a web page, a store page, another app). False when the
  // address is refused or cannot be handed over.
  virtual bool openURL(const std::string& address) = 0;
  virtual void requestExit() = 0;
  virtual bool exitRequested() const = 0;
  virtual void setStatusBarHidden(bool hidden) = 0;
  virtual bool statusBarHidden() const = 0;
  virtual void setImmersive(bool on) = 0;
  virtual bool immersive() const = 0;
  virtual const DeviceProfile& device() const = 0;
  SafeArea safeArea() const { return device().safeArea; }
};

// The desktop: addresses go to xdg-open (an argument vector, never a shell); headless runs
// record them and launch nothing. The status bar and immersive mode mean nothing on a desktop
// and are only remembered.
class DesktopSystem final : public System {
 public:
  DesktopSystem(bool headless, DeviceProfile device, EventLog& log);

  bool openURL(const std::string& address) override;
  void requestExit() override;
  bool exitRequested() const override { return exit_; }
  void setStatusBarHidden(bool hidden) override { statusBarHidden_ = hidden; }
  bool statusBarHidden() const override { return statusBarHidden_; }
  void setImmersive(bool on) override { immersive_ = on; }
  bool immersive() const override { return immersive_; }
  const DeviceProfile& device() const override { return device_; }

  // Addresses the system may open: a scheme and nothing that reads as a file or an option.
  static bool acceptableAddress(const std::string& address);

 private:
  bool headless_;
  DeviceProfile device_;
  EventLog& log_;
  bool exit_ = false;
  bool statusBarHidden_ = false;
  bool immersive_ = false;
};

}  // namespace tarvok::engine
