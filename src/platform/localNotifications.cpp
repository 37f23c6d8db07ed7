/*
 * Keeps scheduled reminders in a list and records each change. Entries stay there past their due
 * time, until cancelAll() empties the list.
 */
#include "platform/localNotifications.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/Clock.h"
#include "engine/core/EventLog.h"

namespace tarvok::platform {

// The delay is rounded to whole milliseconds: 1.5 seconds falls due 1500 ms after the current
// wall-clock time.
void DesktopLocalNotifications::schedule(double secondsFromNow, const LocalNotification& n) {
  pending_.push_back({clock_.wallMs() + static_cast<int64_t>(std::llround(secondsFromNow * 1000)),
                      secondsFromNow, n});
  events_.record({{"kind", "notificationScheduled"},
                  {"seconds", secondsFromNow},
                  {"alert", n.alert},
                  {"badge", n.badge},
                  {"sound", n.sound}});
}

void DesktopLocalNotifications::cancelAll() {
  pending_.clear();
  events_.record({{"kind", "notificationsCancelled"}});
}

}  // namespace tarvok::platform
