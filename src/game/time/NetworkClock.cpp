#include "game/time/NetworkClock.h"

#include <algorithm>

#include "engine/core/Events.h"
#include "engine/core/Log.h"
#include "engine/net/Http.h"
#include "platform/systemshare.h"

namespace tarvok::game {

NetworkClock::NetworkClock(engine::Http& http, const platform::Systemshare& systemshare,
                           engine::EventBus& events, engine::dates::Zone zone, bool iosReadings,
                           std::optional<std::string> timeSource)
    : http_(http),
      systemshare_(systemshare),
      events_(events),
      zone_(std::move(zone)),
      ios_(iosReadings),
      source_(std::move(timeSource)) {}

double NetworkClock::bootMs() const {
  const double reading = systemshare_.getUpTime();
  return ios_ ? reading * 1000.0 : reading;
}

void NetworkClock::sync() {
  if (synced_ || syncing_) return;
  if (!source_) {
    engine::logLine("NetworkClock", "NetworkClock: no time source; the clock stays unsynced");
    return;
  }
  syncing_ = true;
  engine::HttpRequest req;
  req.url = *source_;
  // Only the headers matter; a small cap keeps a large page from being read whole.
  req.maxBytes = 1024 * 1024;
  req.connectTimeoutMs = std::min<int64_t>(req.connectTimeoutMs, kTimeoutMs);
  req.totalTimeoutMs = kTimeoutMs;
  http_.request(
      std::move(req), [this](const engine::HttpResponse& res) { answered(res); }, scope_.owner());
}

void NetworkClock::answered(const engine::HttpResponse& res) {
  syncing_ = false;
  if (!res.ok) {
    engine::logLine("NetworkClock", "NetworkClock: Sync Network error!");
    return;
  }
  // An error page (a proxy's, a captive portal's) may carry any date: only a successful
  // answer tells the time.
  if (!res.success()) {
    engine::logLine("NetworkClock",
                    "the time source answered " + std::to_string(res.status) + "; not synced");
    return;
  }
  std::optional<std::string> date = res.header("date");
  if (!date) {
    engine::logLine("NetworkClock", "dateString is NIL !!!");
    return;
  }
  auto utc = engine::dates::parseHttpDate(*date);
  if (!utc) {
    engine::logLine("NetworkClock", "dateString is not a date: \"" + *date + "\"");
    return;
  }
  if (*utc < kNotBefore || *utc > kNotAfter) {
    engine::logLine("NetworkClock", "the date \"" + *date + "\" is out of bounds; not synced");
    return;
  }
  // The offset at the moment of syncing holds for the rest of the run: from here the clock
  // moves only with the time since boot.
  syncUtc_ = engine::dates::WallTime{static_cast<double>(*utc)};
  syncLocal_ = engine::dates::WallTime{static_cast<double>(*utc + zone_.offsetAt(*utc))};
  bootAtSync_ = bootMs();
  synced_ = true;
  events_.dispatch(OnClockSynced{syncLocal_});
}

std::optional<engine::dates::WallTime> NetworkClock::localTime() const {
  if (!synced_) return std::nullopt;
  return syncLocal_.plus((bootMs() - bootAtSync_) / 1000.0);
}

std::optional<engine::dates::WallTime> NetworkClock::UTCTime() const {
  if (!synced_) return std::nullopt;
  return syncUtc_.plus((bootMs() - bootAtSync_) / 1000.0);
}

std::optional<std::string> NetworkClock::todayDate() const {
  auto t = localTime();
  if (!t) return std::nullopt;
  return engine::dates::format(*t, "%Y-%m-%d");
}

}  // namespace tarvok::game
