#pragma once
// The game's message dialog: an optional title, a message and up to two buttons, shown as the
// scene manager's modal overlay ("popup_scene") above the current scene. Showing a popup while
// another overlay is visible replaces it.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Scope.h"
#include "engine/display/DisplayObject.h"
#include "game/ui/Sounds.h"

namespace tarvok::engine {
class SceneManager;
class Timers;
}  // namespace tarvok::engine

namespace tarvok::game {

class Utils;
struct SceneNavigation;

struct PopupOptions {
  // The dialog style: "a", "b", "c" (or "narrow"); the dialog is as wide as its top slice.
  std::string width;
  // Nominal height; empty: the message's height laid out 500 wide, plus the margins.
  std::optional<double> height;
  std::optional<std::string> title;
  double titleSize = 50;
  std::string text;  // may hold line breaks
  double textFontSize = 40;
  // A button is drawn for each label given.
  std::optional<std::string> positiveText;
  std::optional<std::string> negativeText;
  // After a button tap, once the popup is gone: "positive" or "negative", and the tap.
  std::function<void(const std::string& buttonId, const engine::TapEvent& tap)> onComplete;
  // A width in content pixels: the frame's slices are stretched to it and the message wraps
  // inside it. Empty: the style's own width.
  std::optional<double> widthPx;
  // A group the caller laid out around its own centre (texts, a link), placed below the message
  // (or where the message goes when there is none); the automatic height makes room for it.
  std::shared_ptr<engine::Group> content;
  // The buttons one above the other in the frame's lower part, the positive one on top,
  // rather than side by side on its lower edge.
  bool stackedButtons = false;
  // The button picture stretched to this width, and the label's size. Empty: as drawn, 44.
  std::optional<double> buttonWidth;
  std::optional<double> buttonTextSize;
  // Extra objects placed into the dialog (a spinning loading picture, say).
  std::vector<engine::DisplayPtr> elements;
  bool hasCancel = false;      // the close icon at the top right
  bool buttonsInside = false;  // buttons inside the frame rather than on its lower edge
  // Played as the popup comes in; nothing (or empty) keeps it silent.
  std::optional<std::string> sound = std::string(Sounds::dialogAppear);
  bool closeable = true;  // whether the back key closes it
};

class Popup {
 public:
  static constexpr const char* kScene = "popup_scene";
  static constexpr const char* kPositive = "positive";
  static constexpr const char* kNegative = "negative";
  static constexpr int64_t kFadeInMs = 150;
  static constexpr int64_t kBackFadeMs = 200;     // the back key: a fade, no shrink
  static constexpr int64_t kTapHideFadeMs = 100;  // after a button's shrink
  static constexpr int64_t kCallbackMs = 400;     // from the tap to onComplete
  static constexpr int64_t kGrowMs = 250;
  static constexpr double kGrowFrom = 0.02;
  static constexpr double kBackdropOpacity = 0.6;
  static constexpr double kMessageWidth = 500;
  static constexpr double kMarginY = 95;
  static constexpr double kInsideExtra = 114;
  static constexpr double kButtonFontSize = 44;
  // Stacked buttons: the gap between them and from the frame's lower edge.
  static constexpr double kStackGap = 20;
  static constexpr double kStackBottom = 40;
  // The gap between the message and the content group below it.
  static constexpr double kContentGap = 25;

  Popup(engine::SceneManager& scenes, engine::Timers& timers, Utils& utils,
        SceneNavigation& navigation);
  Popup(const Popup&) = delete;
  Popup& operator=(const Popup&) = delete;

  // Queues the popup; it is built and faded in (150 ms) at the next scene step.
  void show(PopupOptions options);

  Utils& utils() { return utils_; }
  SceneNavigation& navigation() { return navigation_; }
  // Calls onComplete 400 ms after a tap; the timer outlives the overlay, which is gone by then.
  void completeLater(std::function<void(const std::string&, const engine::TapEvent&)> onComplete,
                     std::string buttonId, engine::TapEvent tap);

 private:
  engine::SceneManager& scenes_;
  engine::Timers& timers_;
  Utils& utils_;
  SceneNavigation& navigation_;
  // Options waiting for their overlay to be built, in the order show was called.
  std::deque<PopupOptions> pending_;
  engine::Scope scope_;
};

}  // namespace tarvok::game
