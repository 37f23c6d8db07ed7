#pragma once
// A clock the player cannot set: the date and time come once from a web server's "Date"
// header, and from then on move with the device's time since boot. Until it has synced,
// every reward that depends on it is withheld.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/Scope.h"
#include "engine/time/Dates.h"

namespace tarvok::engine {
class Http;
struct HttpResponse;
class EventBus;
}  // namespace tarvok::engine

namespace tarvok::platform {
class Systemshare;
}

namespace tarvok::game {

// Once per run, at the moment the clock synchronises; `time` is the local sync time.
struct OnClockSynced {
  engine::dates::WallTime time;
};

class NetworkClock {
 public:
  // The time source when nothing else is asked for: a well-known server that always answers.
  static constexpr const char* kTimeSource = "https://www.google.com/";
  // A server's date is believed only within [kNotBefore, kNotAfter]: not before this build
  // was made (2026-12-01T00:00:00Z; moved forward with every release) and not more than 30
  // years after it (2056-12-01T00:00:00Z). A clock outside is broken or lying, and a reward
  // paid on it could never be taken back.
  static constexpr int64_t kNotBefore = 1796083200;
  static constexpr int64_t kNotAfter = 2742854400;
  // The time request gives up after this long, so a slow server never holds the game (or a
  // driver's advance) longer.
  static constexpr int64_t kTimeoutMs = 10000;

  // `timeSource` nothing: the clock never synchronises (no network use at all).
  // `zone`: the device's time zone, which turns the server's UTC time into local time.
  // `iosReadings`: time since boot reads in seconds.
  NetworkClock(engine::Http& http, const platform::Systemshare& systemshare,
               engine::EventBus& events, engine::dates::Zone zone, bool iosReadings,
               std::optional<std::string> timeSource);
  NetworkClock(const NetworkClock&) = delete;
  NetworkClock& operator=(const NetworkClock&) = delete;

  // Starts a synchronisation unless synced or one is outstanding; returns at once.
  void sync();
  bool isSynced() const { return synced_; }
  bool isSyncing() const { return syncing_; }
  std::optional<engine::dates::WallTime> localTime() const;
  std::optional<engine::dates::WallTime> UTCTime() const;
  // "%Y-%m-%d" of localTime().
  std::optional<std::string> todayDate() const;

 private:
  double bootMs() const;
  void answered(const engine::HttpResponse& res);

  engine::Http& http_;
  const platform::Systemshare& systemshare_;
  engine::EventBus& events_;
  engine::dates::Zone zone_;
  bool ios_;
  std::optional<std::string> source_;
  bool synced_ = false;
  bool syncing_ = false;
  engine::dates::WallTime syncLocal_;
  engine::dates::WallTime syncUtc_;
  double bootAtSync_ = 0;
  engine::Scope scope_;
};

}  // namespace tarvok::game
