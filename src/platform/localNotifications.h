#pragma once
// Local notifications: reminders the phone shows at a delay from now, even when the game is
// not running. The desktop stand-in keeps the schedule and reports every change to the event
// log, where the headless driver hands it out.
#include <cstdint>
#include <string>
#include <vector>

namespace tarvok::engine {
class Clock;
class EventLog;
}  // namespace tarvok::engine

namespace tarvok::platform {

struct LocalNotification {
  std::string alert;
  int64_t badge = 0;
  std::string sound;
};

class LocalNotifications {
 public:
  virtual ~LocalNotifications() = default;
  virtual void schedule(double secondsFromNow, const LocalNotification& notification) = 0;
  virtual void cancelAll() = 0;
};

class DesktopLocalNotifications final : public LocalNotifications {
 public:
  struct Scheduled {
    int64_t dueWallMs = 0;  // on the device's wall clock
    double seconds = 0;
    LocalNotification notification;
  };

  DesktopLocalNotifications(const engine::Clock& clock, engine::EventLog& events)
      : clock_(clock), events_(events) {}

  void schedule(double secondsFromNow, const LocalNotification& notification) override;
  void cancelAll() override;

  const std::vector<Scheduled>& pending() const { return pending_; }

 private:
  const engine::Clock& clock_;
  engine::EventLog& events_;
  std::vector<Scheduled> pending_;
};

}  // namespace tarvok::platform
