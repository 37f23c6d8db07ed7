/*
 * Each wallet change drops the scheduled reminders and, if the setting is on, schedules a fresh
 * set counted from that moment. Repeated calls therefore replace reminders instead of piling them
 * up.
 */
#include "game/shell/reminders.h"

#include "game/persistence/app_settings.h"
#include "game/wallet/pinGenerator.h"

namespace tarvok::game {

void Reminders::onCoinsChanged(const OnCoinsChanged& e) {
  const bool on = settings_.getBool(AppSettings::localNotiOn);
  // Cancelled even with reminders off, so switching them off silences what was scheduled.
  notifications_.cancelNotification();
  if (!on) return;
  const int64_t badge = pinGenerator_.getPinsLimit();
  const platform::LocalNotification pinsFull{kPinsFullText, badge, kSound};
  // The limit is inclusive: 5 pins schedule this reminder, 6 do not.
  if (e.resources.pins <= kPinsFullAtOrBelow) {
    notifications_.scheduleNotification(
        static_cast<double>(pinGenerator_.filledIn() + kPinsFullExtraSec), pinsFull);
  }
  // 86400 - 300 = 86100 seconds after this change, not at a fixed hour.
  notifications_.scheduleNotification(static_cast<double>(kDay - kEarlier), pinsFull);
  notifications_.scheduleNotification(static_cast<double>(3 * kDay - kEarlier), pinsFull);
  notifications_.scheduleNotification(static_cast<double>(7 * kDay - kEarlier),
                                      {kWhereAreYouText, badge, kSound});
}

}  // namespace tarvok::game
