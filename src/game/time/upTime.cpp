/*
 * Keeps a total of seconds in the settings beside the reading it was taken at, and derives the
 * present value from the two.
 */
#include "game/time/upTime.h"

#include "platform/systemshare.h"

namespace tarvok::game {

UpTime::UpTime(AppSettings& settings, const platform::Systemshare& systemshare, bool iosReadings)
    : settings_(settings), systemshare_(systemshare), ios_(iosReadings) {}

double UpTime::getCurrentUpTime() const {
  const double reading = systemshare_.getUpTime();
  return ios_ ? (reading + kOffset) * 1000.0 : reading + kOffset;
}

double UpTime::getTime(double readingMs) const {
  return settings_.getNumber(AppSettings::totalUpTime) +
         (readingMs - settings_.getNumber(AppSettings::sessionUpTime)) / 1000.0;
}

void UpTime::register_() {
  // One reading serves both entries, and the total is worked out before the base it depends on is
  // replaced.
  const double t = getCurrentUpTime();
  settings_.set(AppSettings::totalUpTime, getTime(t));
  settings_.set(AppSettings::sessionUpTime, t);
}

void UpTime::sync() {
  const double t = getCurrentUpTime();
  if (t < settings_.getNumber(AppSettings::sessionUpTime)) {
    // Time between the last base and the restart is not counted: a total of 500 with t at 300000
    // becomes 800.
    settings_.set(AppSettings::totalUpTime,
                  settings_.getNumber(AppSettings::totalUpTime) + t / 1000.0);
    settings_.set(AppSettings::sessionUpTime, t);
  }
}

}  // namespace tarvok::game
