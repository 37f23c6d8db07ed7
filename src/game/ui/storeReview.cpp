/*
 * Records each review request as an entry in the log.
 */
#include "game/ui/storeReview.h"

#include "engine/core/EventLog.h"

namespace tarvok::game {

void RecordedStoreReview::requestReview() {
  log_.record({{"kind", kEvent}});
}

}  // namespace tarvok::game
