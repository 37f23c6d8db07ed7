#pragma once
// The engine's own input messages. Backends translate their native events into these at the
// border; nothing above the backend sees an SDL type.
#include <cstdint>
#include <string>

#include "engine/core/Geometry.h"

namespace tarvok::engine {

class DisplayObject;

enum class TouchPhase { Began, Moved, Ended, Cancelled };

const char* touchPhaseName(TouchPhase p);

struct TouchEvent {
  TouchPhase phase = TouchPhase::Began;
  int64_t id = 0;                   // finger id
  Point pos;                        // content units
  Point start;                      // where this finger went down
  int64_t timeMs = 0;               // loop time
  DisplayObject* target = nullptr;  // the object whose listener is being called
};

struct TapEvent {
  Point pos;
  int numTaps = 1;
  DisplayObject* target = nullptr;
};

enum class KeyPhase { Down, Up };

struct KeyEvent {
  std::string name;  // "back" for the back key and Escape, else the key's own name
  KeyPhase phase = KeyPhase::Down;
};

}  // namespace tarvok::engine
