#pragma once
// The game's native extension: posting to a social network's app, the system share panel,
// which network apps are installed, opening an address in its app, and time since boot.
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace tarvok::engine {
class Storage;
class Clock;
class EventLog;
}  // namespace tarvok::engine

namespace tarvok::platform {

class Systemshare {
 public:
  virtual ~Systemshare() = default;
  // Hands the text and the picture (a full path in the documents folder) to the network's
  // app. Fire and forget: a failure is never reported.
  virtual void share(const std::string& network, const std::string& text,
                     const std::string& picturePath) = 0;
  virtual void systemSharePanel(const std::string& text) = 0;
  // A network name, or the network word found in an address.
  virtual bool isServiceInstalled(const std::string& network) const = 0;
  virtual void openApp(const std::string& address) = 0;
  // Time since boot: seconds on iOS, milliseconds elsewhere. Only grows until a restart.
  virtual double getUpTime() const = 0;
};

// The desktop stand-in. Posts go to the folder "outbox" in the documents folder (the text
// as JSON and a copy of the picture) and into the event log, where the headless driver
// reports them. Installed apps are the list given at start (--installed) or set later.
class DesktopSystemshare final : public Systemshare {
 public:
  using OpenAddress = std::function<void(const std::string&)>;
  static constexpr const char* kOutbox = "outbox";

  // `iosReadings`: the device profile is an iOS one, so time since boot reads in seconds.
  // `openAddress` opens an address in the system; without it the opening is only recorded.
  DesktopSystemshare(engine::Storage& storage, const engine::Clock& clock, engine::EventLog& events,
                     bool iosReadings, std::vector<std::string> installed = {},
                     OpenAddress openAddress = {});

  void share(const std::string& network, const std::string& text,
             const std::string& picturePath) override;
  void systemSharePanel(const std::string& text) override;
  bool isServiceInstalled(const std::string& network) const override;
  void openApp(const std::string& address) override;
  double getUpTime() const override;

  void setInstalled(const std::vector<std::string>& installed);
  // The installed apps, sorted.
  std::vector<std::string> installed() const { return {installed_.begin(), installed_.end()}; }

 private:
  std::string nextOutboxName();

  engine::Storage& storage_;
  const engine::Clock& clock_;
  engine::EventLog& events_;
  bool ios_;
  std::set<std::string> installed_;
  OpenAddress open_;
  int posted_ = 0;
};

}  // namespace tarvok::platform
