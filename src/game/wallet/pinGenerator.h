#pragma once
// Pins refill by themselves: below the configured limit one pin is built every configured
// number of seconds, one at a time. While in the foreground a countdown shows the pin under
// construction; on coming back, the pins built meanwhile are credited. Time away is measured
// on the network clock where it can be, else on the up-time account, so setting the device
// clock forward gains nothing.
#include <cstdint>
#include <memory>

#include "game/wallet/countDown.h"

namespace tarvok::engine {
class Timers;
class EventBus;
}  // namespace tarvok::engine

namespace tarvok::game {

class AppConfiguration;
class AppSettings;
class CoinsManager;
class NetworkClock;
class UpTime;

class PinGenerator {
 public:
  static constexpr const char* kSource = "timeGen";

  PinGenerator(CoinsManager& coins, const AppConfiguration& config, AppSettings& settings,
               const NetworkClock& clock, const UpTime& upTime, engine::Timers& timers,
               engine::EventBus& events);
  ~PinGenerator();
  PinGenerator(const PinGenerator&) = delete;
  PinGenerator& operator=(const PinGenerator&) = delete;

  int64_t getPinBuildTime() const;
  int64_t getPinsLimit() const;
  // Seconds until the wallet is full, a whole build for every missing pin.
  int64_t filledIn() const;
  void pinUsed();
  // Catch-up: credits what was built while away and resumes the pin under construction.
  void gameResumed();
  void gamePaused();

  bool building() const { return countdown_ != nullptr; }
  // Ticks left on the running countdown (0 when none runs).
  int64_t remain() const { return countdown_ ? countdown_->remain() : 0; }
  // Seconds until the next pin is built: the running countdown's, or, before the catch-up
  // has resumed it, what the mark says; 0 when the wallet is full.
  int64_t nextPinIn() const;

 private:
  void setMark(double offsetSec = 0);
  double sinceMark() const;
  void startCountdown(double seconds);
  void pinBuilt();

  CoinsManager& coins_;
  const AppConfiguration& config_;
  AppSettings& settings_;
  const NetworkClock& clock_;
  const UpTime& upTime_;
  engine::Timers& timers_;
  engine::EventBus& events_;
  std::unique_ptr<CountDown> countdown_;
  // A finished countdown is dropped at the next start, not inside its own last tick.
  std::unique_ptr<CountDown> finished_;
};

}  // namespace tarvok::game
