#include "game/shell/videoReward.h"

#include "engine/core/Log.h"
#include "game/config/app_configuration.h"
#include "game/offers/HintUtils.h"
#include "game/persistence/app_settings.h"
#include "game/wallet/coinsManager.h"

namespace tarvok::game {

void VideoReward::paid() {
  const std::string resource = settings_.getText(AppSettings::VidwatchedFor).value_or("pins");
  // The same amount as the offer's label showed.
  const int64_t amount = HintUtils::videoAwardOf(config_, resource);
  Change change;
  if (resource == "pins") {
    change.pins = amount;
  } else if (resource == "spins") {
    change.spins = amount;
  } else if (resource == "hintRadar") {
    change.hintRadar = amount;
  } else if (resource == "hintCompass") {
    change.hintCompass = amount;
  } else if (resource == "hintThree") {
    change.hintThree = amount;
  } else {
    // Not a resource: the video still counts as paid, in pins, so the player loses nothing.
    engine::logLine("videoReward", "unknown resource \"" + resource + "\"; paying pins");
    change.pins = HintUtils::videoAwardOf(config_, "pins");
  }
  coins_.update(change, std::string(kSource));
  if (playSound_) playSound_(kSound);
}

}  // namespace tarvok::game
