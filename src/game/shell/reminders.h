#pragma once
// The local reminders, rebuilt after every wallet change while the game is in the
// foreground: a "pins are full" reminder when few pins are left, and return reminders after
// one, three and seven days (each less five minutes).
#include "game/services/notifications_handler.h"
#include "game/wallet/coinsManager.h"

namespace tarvok::game {

class AppSettings;
class PinGenerator;

class Reminders {
 public:
  static constexpr const char* kPinsFullText = "لقد إمتلأ رصيدك من المحاولات, العب الآن !";
  static constexpr const char* kWhereAreYouText = "أين أنت يا معلم! نحن بإنتظارك!";
  static constexpr const char* kSound = "noti.mp3";
  static constexpr int64_t kPinsFullAtOrBelow = 5;
  static constexpr int64_t kPinsFullExtraSec = 60;
  static constexpr int64_t kDay = 86400;
  static constexpr int64_t kEarlier = 300;

  Reminders(const AppSettings& settings, const PinGenerator& pinGenerator,
            NotificationsHandler& notifications)
      : settings_(settings), pinGenerator_(pinGenerator), notifications_(notifications) {}

  void onCoinsChanged(const OnCoinsChanged& e);

 private:
  const AppSettings& settings_;
  const PinGenerator& pinGenerator_;
  NotificationsHandler& notifications_;
};

}  // namespace tarvok::game
