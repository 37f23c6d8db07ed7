/*
 * Grants the daily spin first, then updates the streak of opening days. Both take the date from
 * the network clock and keep their progress in the settings. The streak turns the stored day and
 * year into one running day number, so that a new year does not break it.
 */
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
  // A player who still holds a spin gets none, and the date stays unwritten, so today's spin can
  // still be granted by a later check.
  if (coins_.dailySpins() >= 1) return;
  auto today = clock_.todayDate();
  if (today && today != settings_.getText(AppSettings::wheelLastSpin)) {
    // The spin and its date count together or not at all.
    IoUtils::Transaction tx(settings_.io());
    coins_.update(Change{.dailySpins = 1});
    settings_.set(AppSettings::wheelLastSpin, *today);
  } else {
    // Changes nothing, but the listeners repaint.
    coins_.update(Change{.dailySpins = 0});
  }
}

namespace {

int64_t dayNumber(int year, int yearDay) {
  const auto first = engine::dates::toEpochUtc({.year = year, .month = 1, .day = 1});
  // yearDay counts from 1, hence the - 1: day 32 of 1970 gives 31.
  return first ? *first / 86400 + yearDay - 1 : 0;
}

bool leap(int64_t y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

}  // namespace

std::optional<int64_t> DailyChecks::nextStreak(int64_t day, int64_t last, int64_t count) {
  if (last == day) return std::nullopt;
  // A first opening stores 0, while a gap restarts at 1. With last 100 and count 4, day 101 gives
  // 5 and day 102 gives 1.
  if (last == 0) return 0;
  if (day - last == 1) return count + 1;
  return 1;
}

int64_t DailyChecks::lastDayNumber(int64_t yearDay, std::optional<int64_t> year,
                                   const DateTime& today) {
  // An impossible day yields 0, which nextStreak takes as never opened.
  if (yearDay < 1 || yearDay > 366) return 0;
  int64_t y = today.year;
  if (year && *year >= 1970 && *year <= today.year) {
    y = *year;
  } else if (yearDay > today.yearDay) {
    // With no usable year, day 365 read on day 1 of 2026 must belong to 2025, and the streak goes
    // on.
    y = today.year - 1;
  }
  if (yearDay == 366 && !leap(y)) return 0;
  return dayNumber(static_cast<int>(y), static_cast<int>(yearDay));
}

void DailyChecks::consecutiveDays() {
  auto now = clock_.localTime();
  if (!now) return;
  const DateTime today = engine::dates::fieldsOf(*now);
  const int64_t day = dayNumber(today.year, today.yearDay);
  std::optional<int64_t> storedYear;
  if (settings_.get(AppSettings::lastOpenedYear).is_number())
    storedYear = settings_.getInt(AppSettings::lastOpenedYear);
  const int64_t last =
      lastDayNumber(settings_.getInt(AppSettings::lastOpenedDay), storedYear, today);
  auto count = nextStreak(day, last, settings_.getInt(AppSettings::aggregateOpens));
  if (!count) return;
  if (*count >= kStreakReportAt && aggregateOpens_) {
    const int64_t n = *count;
    // The owner ties the delayed call to this object, whose members the lambda uses.
    timers_.after(
        kStreakReportDelayMs, [this, n] { aggregateOpens_(n); }, scope_.owner());
  }
  // Day, year and count belong together: a day saved without its year could be read as another
  // date.
  IoUtils::Transaction tx(settings_.io());
  settings_.set(AppSettings::lastOpenedDay, today.yearDay);
  settings_.set(AppSettings::lastOpenedYear, today.year);
  settings_.set(AppSettings::aggregateOpens, *count);
}

}  // namespace tarvok::game
