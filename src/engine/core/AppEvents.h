#pragma once
// Events the engine itself dispatches on the app-wide bus.
#include <cstdint>
#include <string>

namespace tarvok::engine {

// The application's lifecycle, as a phone reports it.
struct AppEvent {
  enum class Kind { Start, Resume, Suspend, Exit };
  Kind kind = Kind::Start;
};

inline const char* appEventName(AppEvent::Kind k) {
  switch (k) {
    case AppEvent::Kind::Start:
      return "applicationStart";
    case AppEvent::Kind::Resume:
      return "applicationResume";
    case AppEvent::Kind::Suspend:
      return "applicationSuspend";
    case AppEvent::Kind::Exit:
      return "applicationExit";
  }
  return "?";
}

// Once per frame, before drawing. Subscribing keeps frames stepping in headless runs.
struct FrameEvent {
  int64_t timeMs = 0;
};

}  // namespace tarvok::engine
