#pragma once
// The platform's remote configuration service: one text value per key, set by the makers on
// the service's side, fetched by the app no more often than it asks, and kept by the service
// between runs.
//
// The desktop stand-in holds the service's side in memory (the driver's "platform
// remoteConfig" sets it; --config gives the in-app values), answers a fetch 400 ms later on the
// virtual clock, and keeps what it fetched in its own file in the documents folder.
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/core/Scope.h"

namespace tarvok::engine {
class Clock;
class Storage;
class Timers;
}  // namespace tarvok::engine

namespace tarvok::platform {

class RemoteConfig {
 public:
  virtual ~RemoteConfig() = default;
  // activateOnFetch on: fetched values become current as soon as they arrive. Off: they are
  // kept and become current at the next start of the app, so a run never sees its values
  // change under it.
  virtual void init(bool activateOnFetch) = 0;
  // The app's own values, current for every key the fetched values lack.
  virtual void setDefaults(std::map<std::string, std::string> values) = 0;
  // Asks the service for its values; skipped when the last successful fetch is younger than
  // minIntervalSec. The outcome is not reported.
  virtual void fetch(int64_t minIntervalSec) = 0;
  // The current text of the key; empty when there is none.
  virtual std::string text(const std::string& key) const = 0;
};

class DesktopRemoteConfig final : public RemoteConfig {
 public:
  // The stand-in's own file in the documents folder.
  static constexpr const char* kFileName = "remoteConfigService";
  static constexpr int64_t kAnswerMs = 400;
  // A service's whole set of values is small; a stored copy over this is not ours.
  static constexpr size_t kFileCap = 1024 * 1024;

  DesktopRemoteConfig(engine::Timers& timers, const engine::Clock& clock, engine::Storage& storage);
  DesktopRemoteConfig(const DesktopRemoteConfig&) = delete;
  DesktopRemoteConfig& operator=(const DesktopRemoteConfig&) = delete;

  void init(bool activateOnFetch) override;
  void setDefaults(std::map<std::string, std::string> values) override;
  void fetch(int64_t minIntervalSec) override;
  std::string text(const std::string& key) const override;

  // The service's side. A null value removes the key.
  void setServerValue(const std::string& key, std::optional<std::string> text);
  // Off: every fetch fails, as without a network.
  void setOnline(bool on) { online_ = on; }

  // For the driver's state: server, fetched, pending, defaults, online, fetches (asked, done,
  // skipped, failed), lastFetchMs.
  nlohmann::json state() const;

 private:
  void load();
  void save();
  void arrive();

  engine::Timers& timers_;
  const engine::Clock& clock_;
  engine::Storage& storage_;
  bool activateOnFetch_ = false;
  bool online_ = true;
  std::map<std::string, std::string> server_, defaults_, current_;
  std::optional<std::map<std::string, std::string>> pending_;
  std::optional<int64_t> lastFetchMs_;
  int asked_ = 0, done_ = 0, skipped_ = 0, failed_ = 0;
  engine::Scope scope_;
};

}  // namespace tarvok::platform
