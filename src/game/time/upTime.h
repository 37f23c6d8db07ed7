#pragma once
// The up-time account: seconds of the device's time since boot, carried across runs and,
// roughly, across device restarts. Attempt regeneration measures time away with it when the
// network clock has not synchronised. Only differences of it mean anything.
#include "game/persistence/app_settings.h"

namespace tarvok::platform {
class Systemshare;
}

namespace tarvok::game {

class UpTime {
 public:
  // Added to the native reading before it becomes milliseconds; it cancels out of every
  // difference and only shows in the restart rule.
  static constexpr double kOffset = 240;

  UpTime(AppSettings& settings, const platform::Systemshare& systemshare, bool iosReadings);

  // The device reading in milliseconds, offset included.
  double getCurrentUpTime() const;
  // The account in seconds at a reading (now when none is given).
  double getTime() const { return getTime(getCurrentUpTime()); }
  double getTime(double readingMs) const;
  // Re-bases the account at the current reading without changing its value (on suspend).
  void register_();
  // Carries the account over a device restart (the reading went below the stored base).
  void sync();

 private:
  AppSettings& settings_;
  const platform::Systemshare& systemshare_;
  bool ios_;
};

}  // namespace tarvok::game
