/*
 * Turns each rating request into one record in the event log.
 */
#include "platform/storeReview.h"

#include "engine/core/EventLog.h"

namespace tarvok::platform {

void DesktopStoreReview::requestReview() {
  log_.record({{"kind", kEvent}});
}

}  // namespace tarvok::platform
