/*
 * Gives touch phases their lower-case names; a value outside the enumeration yields "?".
 */
#include "engine/core/InputEvents.h"

namespace tarvok::engine {

const char* touchPhaseName(TouchPhase p) {
  switch (p) {
    case TouchPhase::Began:
      return "began";
    case TouchPhase::Moved:
      return "moved";
    case TouchPhase::Ended:
      return "ended";
    case TouchPhase::Cancelled:
      return "cancelled";
  }
  return "?";
}

}  // namespace tarvok::engine
