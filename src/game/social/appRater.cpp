/*
 * Shows a yes-or-no popup while the recorded answers allow it, and records each answer as an event
 * that isDue() reads next time. No state is kept here beyond those events.
 */
#include "game/social/appRater.h"

#include "game/persistence/comm_eventRecorder.h"
#include "game/ui/popup.h"
#include "game/ui/utils.h"

namespace tarvok::game {

AppRater::AppRater(CommEventRecorder& events, Popup& popup, Utils& utils)
    : events_(events), popup_(popup), utils_(utils) {}

bool AppRater::isDue() const {
  return !events_.hasOccured(kAccepted) && events_.timesOccured(kRejected) < kMaxRejections;
}

void AppRater::ratingMomentHappened() {
  if (!isDue()) return;
  PopupOptions options;
  options.width = "b";
  options.height = 400;
  options.title = kTitle;
  options.titleSize = 45;
  options.text = kText;
  options.negativeText = kNo;
  options.positiveText = kYes;
  options.closeable = false;
  // The callback uses this object, so it must outlive the open popup.
  options.onComplete = [this](const std::string& button, const engine::TapEvent&) {
    if (button == "positive") {
      // Recorded before the rater opens, so the question ends whatever the player does there.
      events_.record(kAccepted);
      utils_.showRater();
    } else {
      events_.record(kRejected);
    }
  };
  popup_.show(std::move(options));
}

}  // namespace tarvok::game
