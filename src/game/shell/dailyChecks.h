#pragma once
// Once per start, with the network clock synchronised: the daily free spin and the count of
// consecutive days on which the game was opened.
#include <cstdint>
#include <functional>
#include <optional>

#include "engine/core/Scope.h"
#include "engine/time/Dates.h"

namespace tarvok::engine {
class Timers;
}

namespace tarvok::game {

using engine::DateTime;
class AppSettings;
class CoinsManager;
class NetworkClock;

class DailyChecks {
 public:
  static constexpr int64_t kStreakReportAt = 5;
  static constexpr int64_t kStreakReportDelayMs = 3000;

  // `aggregateOpens` reports a streak of 5 or more days to the achievements.
  DailyChecks(CoinsManager& coins, AppSettings& settings, const NetworkClock& clock,
              engine::Timers& timers, std::function<void(int64_t)> aggregateOpens = {})
      : coins_(coins),
        settings_(settings),
        clock_(clock),
        timers_(timers),
        aggregateOpens_(std::move(aggregateOpens)) {}

  void checkDailyWheel();

  // The streak rule alone, on calendar day numbers (days since 1970-01-01; `last` 0: never
  // opened): the new count for day `day` after `last` with `count`, or nothing when it is the
  // same day (nothing to save).
  static std::optional<int64_t> nextStreak(int64_t day, int64_t last, int64_t count);
  // The calendar day number of the stored last opening: its day of the year, in
  // `lastOpenedYear` when that is stored, else (as stored before the year was kept) in the
  // latest year that does not put it after `today`. 0 when nothing is stored.
  static int64_t lastDayNumber(int64_t yearDay, std::optional<int64_t> year, const DateTime& today);

 private:
  void dailySpin();
  void consecutiveDays();

  CoinsManager& coins_;
  AppSettings& settings_;
  const NetworkClock& clock_;
  engine::Timers& timers_;
  std::function<void(int64_t)> aggregateOpens_;
  engine::Scope scope_;
};

}  // namespace tarvok::game
