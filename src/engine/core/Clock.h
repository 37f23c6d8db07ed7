#pragma once
// The three times the game reads. The wall clock is the device's own (the player may set it);
// time since boot cannot be set by the player; loop time drives timers, transitions and frames.
#include <cstdint>
#include <string>

namespace tarvok::engine {

class Clock {
 public:
  virtual ~Clock() = default;
  // Device wall clock, milliseconds since the Unix epoch (UTC).
  virtual int64_t wallMs() const = 0;
  // Time since the device booted, milliseconds.
  virtual int64_t bootMs() const = 0;
  // Milliseconds since the loop started; monotonic.
  virtual int64_t loopMs() const = 0;
  // The device's time zone, an IANA name such as "Asia/Riyadh".
  virtual const std::string& timeZone() const = 0;

  int64_t wallSeconds() const { return wallMs() / 1000; }
};

// The real clocks of the machine.
class RealClock final : public Clock {
 public:
  explicit RealClock(std::string timeZone);
  int64_t wallMs() const override;
  int64_t bootMs() const override;
  int64_t loopMs() const override;
  const std::string& timeZone() const override { return timeZone_; }

 private:
  int64_t start_;
  std::string timeZone_;
};

// A clock that moves only when told: headless runs and tests.
class VirtualClock final : public Clock {
 public:
  VirtualClock(int64_t wallMs, int64_t bootMs, std::string timeZone = "UTC");
  int64_t wallMs() const override { return wall_; }
  int64_t bootMs() const override { return boot_; }
  int64_t loopMs() const override { return loop_; }
  const std::string& timeZone() const override { return timeZone_; }

  // All three times move together.
  void advance(int64_t ms);
  // The player changes the device clock; boot and loop times are unaffected.
  void setWallMs(int64_t ms) { wall_ = ms; }
  // A device restart: time since boot starts again.
  void setBootMs(int64_t ms) { boot_ = ms; }
  void setTimeZone(std::string tz) { timeZone_ = std::move(tz); }

 private:
  int64_t wall_;
  int64_t boot_;
  int64_t loop_ = 0;
  std::string timeZone_;
};

}  // namespace tarvok::engine
