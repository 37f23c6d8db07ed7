/*
 * Stamps named events with the wall clock and counts them, under two keys per event in one store.
 * Reads check both values: a bad time counts as no occurrence and a bad count as zero.
 */
#include "game/persistence/comm_eventRecorder.h"

#include "engine/core/Clock.h"
#include "game/persistence/JsonValue.h"
#include "game/persistence/app_settings.h"

namespace tarvok::game {

CommEventRecorder::CommEventRecorder(IoUtils& io, const engine::Clock& clock)
    : clock_(clock), store_(io, kFileName) {}

void CommEventRecorder::record(const std::string& name) {
  store_.set(name, clock_.wallSeconds());
  incTimesOccured(name);
}

std::optional<int64_t> CommEventRecorder::lastOccur(const std::string& name) const {
  // Seconds of the device's clock: a stored time outside 1970 to the year 5000 was not ours.
  auto at = json_value::integerIn(store_.get(name), 0, 100000000000);
  if (!at) return std::nullopt;
  return clock_.wallSeconds() - *at;
}

bool CommEventRecorder::hasOccurredRecently(const std::string& name, int64_t spanSec) const {
  auto elapsed = lastOccur(name);
  // A negative elapsed time also passes: with the clock set back 50 seconds, -50 is within a span
  // of 60.
  return elapsed && *elapsed <= spanSec;
}

bool CommEventRecorder::hasOccured(const std::string& name) const {
  // Goes by the count alone, whatever time is stored.
  return timesOccured(name) > 0;
}

int64_t CommEventRecorder::timesOccured(const std::string& name) const {
  return json_value::integerIn(store_.get(name + "_n"), 0, AppSettings::kCountCap).value_or(0);
}

void CommEventRecorder::incTimesOccured(const std::string& name) {
  // An unusable stored count reads as 0, so counting restarts at 1.
  store_.set(name + "_n", timesOccured(name) + 1);
}

}  // namespace tarvok::game
