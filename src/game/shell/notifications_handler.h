#pragma once
// Local reminders, scheduled at a delay from now. The push side (setup, pushed messages)
// belongs with the notifications service.
#include <cstdint>
#include <string>

#include "platform/localNotifications.h"

namespace tarvok::game {

class NotificationsHandler {
 public:
  explicit NotificationsHandler(platform::LocalNotifications& local) : local_(local) {}

  void scheduleNotification(double secondsFromNow, const platform::LocalNotification& n) {
    local_.schedule(secondsFromNow, n);
  }
  // Cancels every scheduled local notification.
  void cancelNotification() { local_.cancelAll(); }

 private:
  platform::LocalNotifications& local_;
};

}  // namespace tarvok::game
