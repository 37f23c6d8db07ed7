#include "game/shell/dailyChecks.h"

#include "engine/core/Timers.h"
#include "game/persistence/app_settings.h"
#include "game/time/NetworkClock.h"
#include "game/wallet/coinsManager.h"

namespace tarvok::game {

void DailyChecks::checkDailyWheel() {
  dailySpin();
  consecutiveDays();
}

void DailyChecks::dailySpin() {
  if (coins_.dailySpins() >= 1) return;
  auto today = clock_.todayDate();
  if (today && today != settings_.getText(AppSettings::wheelLastSpin)) {
    coins_.update(Change{.dailySpins = 1});
    settings_.set(AppSettings::wheelLastSpin, *today);
  } else {
    // Changes nothing, but the listeners repaint.
    coins_.update(Change{.dailySpins = 0});
  }
}

std::optional<int64_t> DailyChecks::nextStreak(int64_t day, int64_t last, int64_t count) {
  if (last == day) return std::nullopt;
  if (last == 0) return 0;
  // Day 365 to day 1 is consecutive; day 366 of a leap year to day 1 is not.
  if (((day + 365 - last) % 365 + 365) % 365 == 1) return count + 1;
  return 1;
}

void DailyChecks::consecutiveDays() {
  auto now = clock_.localTime();
  if (!now) return;
  const int64_t day = engine::dates::fieldsOf(*now).yearDay;
  auto count = nextStreak(day, settings_.getInt(AppSettings::lastOpenedDay),
                          settings_.getInt(AppSettings::aggregateOpens));
  if (!count) return;
  if (*count >= kStreakReportAt && aggregateOpens_) {
    const int64_t n = *count;
    timers_.after(
        kStreakReportDelayMs, [this, n] { aggregateOpens_(n); }, scope_.owner());
  }
  settings_.set(AppSettings::lastOpenedDay, day);
  settings_.set(AppSettings::aggregateOpens, *count);
}

}  // namespace tarvok::game
