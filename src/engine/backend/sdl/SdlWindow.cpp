/*
 * Shows the engine in an SDL window and runs the main loop until the window is closed, the engine
 * asks to exit or a set run time is over. Each pass waits for an event or the next frame time,
 * turns events into touches, keys, text and app events, and gives the engine a turn. When a frame
 * is due, the engine's pixels are copied through a streaming texture to the window.
 */
#include "engine/backend/sdl/SdlWindow.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "engine/Engine.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/input/TextInput.h"
#include "engine/render/Renderer.h"

namespace tarvok::engine {
namespace {

constexpr const char* kTag = "window";
// The finger ids must not overlap: 0 is the mouse, 100 and 101 are the simulated pinch, and real
// fingers count up from 1000.
constexpr int kMouseFinger = 0;
constexpr int kPinchA = 100, kPinchB = 101;
constexpr int kTouchBase = 1000;

struct Window {
  Engine& engine;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int texW = 0, texH = 0;
  Uint32 wakeEvent = 0;
  bool minimised = false;

  // Mouse as one finger, or, with ctrl held when the button went down, as a pinch around
  // the point where it went down.
  bool mouseDown = false;
  bool ctrlPinch = false;
  Point pinchCentre;
  // Maps SDL's finger id to the one the engine sees, from contact to lift. A finger put down again
  // gets a new number.
  std::map<SDL_FingerID, int64_t> fingers;
  int64_t nextFinger = kTouchBase;

  explicit Window(Engine& e) : engine(e) {}
  ~Window() {
    // Released in reverse order of creation: the texture belongs to the renderer, and the renderer
    // to the window.
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
  }

  // Window coordinates (points) to content units, through the drawable's pixel size.
  Point toContent(int x, int y) const {
    // On a high-density display the drawable has more pixels than the window has points: at 800
    // points and 1600 pixels, x = 100 becomes pixel 200.
    int ww = 1, wh = 1, pw = 1, ph = 1;
    SDL_GetWindowSize(window, &ww, &wh);
    SDL_GetRendererOutputSize(renderer, &pw, &ph);
    Point px{x * static_cast<double>(pw) / ww, y * static_cast<double>(ph) / wh};
    return engine.pixelToContent(px);
  }

  Point normalisedToContent(float nx, float ny) const {
    // SDL gives finger positions as fractions of the window, so 0.5 on a drawable 1600 wide is
    // pixel 800.
    int pw = 1, ph = 1;
    SDL_GetRendererOutputSize(renderer, &pw, &ph);
    return engine.pixelToContent({nx * pw, ny * ph});
  }

  void resize() {
    int pw = 0, ph = 0;
    SDL_GetRendererOutputSize(renderer, &pw, &ph);
    if (pw <= 0 || ph <= 0) return;
    engine.setOutputSize(pw, ph);
    // A texture cannot change its size, so a new one is made when the size differs. An expose
    // event at the same size keeps the texture and only redraws.
    if (pw != texW || ph != texH) {
      if (texture) SDL_DestroyTexture(texture);
      texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                  pw, ph);
      texW = pw;
      texH = ph;
    }
    // Forced, because a new texture holds no picture yet and an exposed window needs one even if
    // nothing in the scene changed.
    present(true);
  }

  void present(bool force) {
    // The engine renders in either case; force only keeps a false answer from ending the call
    // here.
    if (!engine.render(force) && !force) return;
    auto px = engine.pixels();
    // SDL_UpdateTexture without a rectangle reads pixels for the whole texture, so the buffer must
    // have exactly its size.
    if (!texture || !px.data || px.width != texW || px.height != texH) return;
    SDL_UpdateTexture(texture, nullptr, px.data, px.stride);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
  }

  void pinchStep(TouchPhase phase, Point centre, double distance) {
    engine.touch(phase, kPinchA, {centre.x - distance / 2, centre.y});
    engine.touch(phase, kPinchB, {centre.x + distance / 2, centre.y});
  }

  // Dragging right or down from where the button went down spreads the two fingers.
  double pinchSpread(int x, int y) const {
    Point p = toContent(x, y);
    // Starts from 200, the distance the pinch began with: 30 right and 20 down gives 250. The
    // floor of 20 keeps the fingers from meeting or crossing, as 300 to the left would otherwise
    // give -100.
    return std::max(20.0, 200 + (p.x - pinchCentre.x) + (p.y - pinchCentre.y));
  }

  void wheel(const SDL_MouseWheelEvent& w) {
    int mx = 0, my = 0;
    SDL_GetMouseState(&mx, &my);
    Point c = toContent(mx, my);
    // Each wheel event is a complete pinch of its own: one notch up spreads 200 to 220, one notch
    // down closes it to about 182. preciseY carries parts of a notch and is preferred when it is
    // not 0.
    double d0 = 200, d1 = d0 * std::pow(1.1, w.preciseY != 0 ? w.preciseY : w.y);
    pinchStep(TouchPhase::Began, c, d0);
    pinchStep(TouchPhase::Moved, c, d1);
    pinchStep(TouchPhase::Ended, c, d1);
  }

  // Returns false for SDL_QUIT alone, which ends the loop in runWindow.
  bool handle(const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT:
        engine.appEvent(AppEvent::Kind::Exit);
        return false;
      case SDL_WINDOWEVENT:
        // The minimised flag makes Suspend and Resume alternate, even when one restore brings both
        // a RESTORED and a SHOWN event.
        if (e.window.event == SDL_WINDOWEVENT_MINIMIZED && !minimised) {
          minimised = true;
          engine.appEvent(AppEvent::Kind::Suspend);
        } else if ((e.window.event == SDL_WINDOWEVENT_RESTORED ||
                    e.window.event == SDL_WINDOWEVENT_SHOWN) &&
                   minimised) {
          minimised = false;
          engine.appEvent(AppEvent::Kind::Resume);
        } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                   e.window.event == SDL_WINDOWEVENT_EXPOSED) {
          resize();
        }
        return true;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID) break;
        mouseDown = true;
        // Ctrl is read only at the press. Releasing it during the drag changes nothing, so the
        // touch ends under the same finger ids it began with.
        ctrlPinch = (SDL_GetModState() & KMOD_CTRL) != 0;
        if (ctrlPinch) {
          pinchCentre = toContent(e.button.x, e.button.y);
          pinchStep(TouchPhase::Began, pinchCentre, 200);
        } else {
          engine.touch(TouchPhase::Began, kMouseFinger, toContent(e.button.x, e.button.y));
        }
        return true;
      case SDL_MOUSEMOTION:
        if (!mouseDown || e.motion.which == SDL_TOUCH_MOUSEID) break;
        if (ctrlPinch) {
          pinchStep(TouchPhase::Moved, pinchCentre, pinchSpread(e.motion.x, e.motion.y));
        } else {
          engine.touch(TouchPhase::Moved, kMouseFinger, toContent(e.motion.x, e.motion.y));
        }
        return true;
      case SDL_MOUSEBUTTONUP:
        // A release without a recorded press is ignored, so the engine gets no Ended without a
        // Began.
        if (e.button.button != SDL_BUTTON_LEFT || !mouseDown) break;
        mouseDown = false;
        if (ctrlPinch) {
          pinchStep(TouchPhase::Ended, pinchCentre, pinchSpread(e.button.x, e.button.y));
        } else {
          engine.touch(TouchPhase::Ended, kMouseFinger, toContent(e.button.x, e.button.y));
        }
        return true;
      case SDL_MOUSEWHEEL:
        wheel(e.wheel);
        return true;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        auto it = fingers.find(e.tfinger.fingerId);
        if (it == fingers.end()) {
          // Motion or lift of a finger whose contact was not seen is dropped.
          if (e.type != SDL_FINGERDOWN) break;
          it = fingers.emplace(e.tfinger.fingerId, nextFinger++).first;
        }
        TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                           : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                    : TouchPhase::Moved;
        engine.touch(phase, it->second, normalisedToContent(e.tfinger.x, e.tfinger.y));
        // Erased only after the touch is sent, since that call reads the id through the iterator.
        if (phase == TouchPhase::Ended) fingers.erase(it);
        return true;
      }
      case SDL_TEXTINPUT:
        engine.textInput().type(e.text.text);
        return true;
      case SDL_KEYDOWN: {
        SDL_Keycode k = e.key.keysym.sym;
        // Tested before the repeat check below, so holding Backspace keeps erasing.
        if (engine.textInput().active() && k == SDLK_BACKSPACE) {
          engine.textInput().eraseBack();  // in a text field Backspace edits, it is not back
          return true;
        }
        if (e.key.repeat) break;
        std::string name;
        if (k == SDLK_ESCAPE || k == SDLK_BACKSPACE || k == SDLK_AC_BACK) {
          name = "back";
        } else {
          // Other keys go by SDL's own name in lower case, "Space" becoming "space"; a key without
          // a name is not sent.
          name = SDL_GetKeyName(k);
          std::transform(name.begin(), name.end(), name.begin(),
                         [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
        }
        if (!name.empty()) engine.key(name);
        return true;
      }
      default:
        break;
    }
    return true;
  }
};

}  // namespace

int runWindow(Engine& engine, const WindowOptions& options) {
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches arrive as fingers only
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
    logLine(kTag, std::string("cannot open a window: ") + SDL_GetError());
    return 1;
  }
  int status = 0;
  {
    // The enclosing block destroys w before SDL_Quit, while its handles can still be released.
    Window w(engine);
    w.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                SDL_WINDOWPOS_CENTERED, options.width, options.height,
                                SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (w.window) w.renderer = SDL_CreateRenderer(w.window, -1, 0);
    if (w.window && !w.renderer) {
      w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!w.window || !w.renderer) {
      logLine(kTag, std::string("cannot open a window: ") + SDL_GetError());
      status = 1;
    } else {
      SDL_SetRenderDrawColor(w.renderer, 0, 0, 0, 255);
      SDL_StopTextInput();
      w.wakeEvent = SDL_RegisterEvents(1);
      engine.loop().setWakeup([ev = w.wakeEvent] {
        SDL_Event e{};
        e.type = ev;
        SDL_PushEvent(&e);  // thread-safe: wakes the wait below when a web answer arrives
      });
      // Gives the engine its output size and makes the texture; without it present would have
      // nothing to copy into.
      w.resize();
      int64_t nextFrame = engine.clock().loopMs();
      bool running = true;
      const int64_t started = engine.clock().loopMs();
      while (running && !engine.exitRequested()) {
        int64_t now = engine.clock().loopMs();
        if (options.runMs > 0 && now - started >= options.runMs) break;
        // With 16 ms frames, a frame due in 10 ms waits 10 and an overdue one 0.
        int wait = static_cast<int>(std::clamp<int64_t>(nextFrame - now, 0, engine.frameMs()));
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, wait)) {
          // Drains the queue, so a burst of events shares one turn.
          do {
            running = w.handle(e) && running;
          } while (running && SDL_PollEvent(&e));
        }
        engine.turn();
        // The keyboard sends text only while a field has focus.
        if (engine.textInput().active() != (SDL_IsTextInputActive() == SDL_TRUE)) {
          if (engine.textInput().active())
            SDL_StartTextInput();
          else
            SDL_StopTextInput();
        }
        now = engine.clock().loopMs();
        // With 16 ms frames and nextFrame at 100, a pass at 103 sets 116, while a pass at 150 sets
        // 151 and drops the missed frames.
        if (now >= nextFrame) {
          // Skip frames we are late for rather than running them back to back.
          nextFrame = std::max(nextFrame + engine.frameMs(), now + 1);
          engine.frame();
          // While minimised the engine's frame still runs and only the drawing is left out.
          if (!w.minimised) w.present(false);
        }
      }
      // Cleared before SDL shuts down, so that a late wakeup does not push an event into it.
      engine.loop().setWakeup({});
      if (options.statsAtExit) {
        const FrameStats st = engine.renderer().takeStats();
        std::printf("frames %zu p50_ms %.3f p95_ms %.3f max_ms %.3f repainted_px %.0f size %dx%d\n",
                    st.frames, st.p50Ms, st.p95Ms, st.maxMs, st.repaintedPixels, st.width,
                    st.height);
      }
      if (!options.screenshotAtExit.empty() && !engine.screenshot(options.screenshotAtExit)) {
        status = 1;
      }
    }
  }
  SDL_Quit();
  return status;
}

}  // namespace tarvok::engine
