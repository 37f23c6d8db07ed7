/*
 * Reads the system clocks in milliseconds for the real clock, and moves the virtual clock's three
 * stored times by hand.
 */
#include "engine/core/Clock.h"

#include <chrono>
#include <ctime>

namespace tarvok::engine {
namespace {
// Whole milliseconds, the rest cut off: 12 s and 345678901 ns give 12345.
int64_t clockMs(clockid_t id) {
  timespec ts{};
  clock_gettime(id, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}
}  // namespace

RealClock::RealClock(std::string timeZone)
    : start_(clockMs(CLOCK_MONOTONIC)), timeZone_(std::move(timeZone)) {}

int64_t RealClock::wallMs() const {
  return clockMs(CLOCK_REALTIME);
}

int64_t RealClock::bootMs() const {
#ifdef CLOCK_BOOTTIME
  return clockMs(CLOCK_BOOTTIME);  // counts suspended time too, like a phone's up-time
#else
  return clockMs(CLOCK_MONOTONIC);
#endif
}

int64_t RealClock::loopMs() const {
  // Must read the same clock as the constructor did for start_, or the difference means nothing.
  return clockMs(CLOCK_MONOTONIC) - start_;
}

VirtualClock::VirtualClock(int64_t wallMs, int64_t bootMs, std::string timeZone)
    : wall_(wallMs), boot_(bootMs), timeZone_(std::move(timeZone)) {}

void VirtualClock::advance(int64_t ms) {
  // Zero and negative steps are ignored, so loop time cannot run backwards.
  if (ms <= 0) return;
  wall_ += ms;
  boot_ += ms;
  loop_ += ms;
}

}  // namespace tarvok::engine
