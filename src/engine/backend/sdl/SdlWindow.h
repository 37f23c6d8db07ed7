#pragma once
// The desktop window: an SDL2 window that shows the engine's frames and turns the mouse, the
// touch screen and the keyboard into the engine's own input.
#include <cstdint>
#include <string>

namespace tarvok::engine {

class Engine;

struct WindowOptions {
  int width = 450, height = 800;  // pixels
  std::string title;              // the app names its window
  int64_t runMs = 0;              // > 0: close by itself after that long (a smoke test)
  std::string screenshotAtExit;   // when set, the last frame is written there as PNG
  bool statsAtExit = false;       // print the frame statistics to standard output at exit
};

// Runs until the window closes or the game asks to exit. Returns the exit status; 1 with a
// console line when no window can be opened.
int runWindow(Engine& engine, const WindowOptions& options);

}  // namespace tarvok::engine
