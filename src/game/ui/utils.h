#pragma once
// The toolkit every screen builds its dialogs from: the three-slice dialog background, the
// darkening backdrop, the show-up and dismiss motions, the press effect of tappable objects,
// invisible touch areas, the prize dialog; and the game's own easing curves, the shake and
// heart-beat motions, text fitting and colour blending.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display/DisplayObject.h"
#include "engine/tween/Easing.h"
#include "game/persistence/app_consts.h"

namespace tarvok::engine {
class Assets;
class Clock;
class Storage;
class System;
class Timers;
class Image;
class Rectangle;
class SceneManager;
class Stage;
class Text;
class TouchDispatcher;
class Transitions;
}  // namespace tarvok::engine

namespace tarvok::platform {
class StoreReview;
}

namespace tarvok::game {

class AppConfiguration;
class CommDevice;
class GameRandom;
class ShareTargets;
class Sounds;
struct SceneNavigation;

// The three slices of a dialog's frame and its close icon.
struct DialogBg {
  std::shared_ptr<engine::Group> group;
  std::shared_ptr<engine::Image> top, mid, bot;
  std::shared_ptr<engine::Image> closeIcon;  // only when asked for
  double width = 0;                          // of the widest slice
};

struct ShowupSettings {
  int64_t time = 500;
  int64_t delay = 0;
  std::function<void()> onComplete;
};

struct DismissSettings {
  int64_t delay = 0;
  std::function<void()> onComplete;
};

struct TouchEffectOptions {
  bool noSound = false;
  std::string touchSound;  // empty: the tap sound
};

struct TouchAreaSettings {
  engine::Group* parent = nullptr;
  engine::DisplayObject* object = nullptr;
  double widthMult = 1, heightMult = 1;
  std::string sound = "tap";
  std::function<void(const engine::TapEvent&)> onTap;
};

struct ShakeSettings {
  double angle = 15;  // degrees, from one side to the other
  int count = 6;
  int64_t time = 50;
  int64_t delay = 0;
  double angleStep = 0;  // added to the angle after every cycle
  int64_t timeStep = 0;  // added to the time after every cycle
};

// The services of the utilities that reach beyond the screen: configuration, clock, files,
// the system and the share targets. The App connects them once it has built them.
struct UtilsServices {
  const AppConfiguration* configuration = nullptr;
  const engine::Clock* clock = nullptr;
  engine::Timers* timers = nullptr;
  engine::Storage* storage = nullptr;
  engine::System* system = nullptr;
  platform::StoreReview* storeReview = nullptr;
  const ShareTargets* shareTargets = nullptr;
};

// What copyFile did.
enum class CopyResult {
  NoSource,      // the source does not exist (or its name is unsafe)
  KeptExisting,  // the destination exists and overwriting was not asked for
  Failed,        // opening, reading or writing failed; the destination is as it was
  Copied,
};

// What the prize dialog needs of a prize: its own drawing and the few facts that decide the
// count label and the surprise reveal.
class PrizeView {
 public:
  struct Drawing {
    std::shared_ptr<engine::DisplayObject> view;
    bool isLong = false;
    double left = 0;  // the drawing's left edge, relative to its position
  };
  virtual ~PrizeView() = default;
  // Draws the prize into `group`; long drawings are scaled by scaleForLong.
  virtual Drawing draw(engine::Group& group, double scaleForLong) = 0;
  virtual int64_t count() const = 0;
  virtual bool surprise() const = 0;
  virtual void clearSurprise() = 0;
};

class Utils {
 public:
  static constexpr const char* kCloseIcon = "res/ui/button_close.png";
  static constexpr const char* kButtonNext = "res/ui/dialog_button_next.png";
  static constexpr const char* kButtonYes = "res/ui/dialog_button_yes.png";
  static constexpr const char* kButtonNo = "res/ui/dialog_button_no.png";
  static constexpr const char* kGlow = "res/ui/dialog_glow.png";
  static constexpr const char* kNarrowMask = "res/ui/dialog_narrow_mask.png";
  static constexpr const char* kPrizeButtonText = "رائـع";
  // The slices overlap the nominal height by this rim above and below.
  static constexpr double kRim = 21;
  static constexpr int64_t kBackdropFadeMs = 600;
  static constexpr int64_t kDismissMs = 250;
  static constexpr int64_t kPopupHideFadeMs = 200;
  static constexpr double kPressScale = 0.9;
  static constexpr int64_t kPressMs = 50;
  static constexpr int64_t kReleaseMs = 65;

  Utils(engine::Transitions& transitions, engine::TouchDispatcher& input, engine::Stage& stage,
        engine::Assets& assets, Sounds& sounds, const CommDevice& device,
        SceneNavigation& navigation, GameRandom& random);
  Utils(const Utils&) = delete;
  Utils& operator=(const Utils&) = delete;

  // ---- easing curves (t elapsed, d duration, b start, c change)
  // Backs off by about 11 % of the change, then overshoots by as much before settling.
  static double inOutCubicOvershoot(double t, double d, double b, double c);
  // Starts flat, peaks near 108 % at four fifths of the way and lands exactly.
  static double overShoot(double t, double d, double b, double c);
  // A jitter around the start that calms from +-2.5 to +-0.5; the change is not used, so a
  // shake with no change leaves the object where it was. Draws from the game's generator.
  engine::Easing shakeEasing() const;

  // ---- motions
  // Rocks the rotation count times; returns the ms until it is back at 0.
  int64_t shakeIt(engine::DisplayObject& object, ShakeSettings settings = {});
  // A heart beat, count times, one every 1.5 periods from the delay on; returns the start of
  // each beat (ms from now).
  std::vector<int64_t> beatTransition(engine::DisplayObject& object, int64_t period,
                                      int64_t delay = 0, int count = 6);
  // From half its scale and transparent to what it has now.
  void addShowupTransition(engine::DisplayObject& object, ShowupSettings settings = {});
  // To 20 % scale and transparent in 250 ms (in-back).
  void addDismissTransition(engine::DisplayObject& object, DismissSettings settings = {});
  // The dismiss motion on the dialog's view, then the overlay hides with a 200 ms fade.
  void dismissPopup(engine::SceneManager& scenes, engine::DisplayObject& view);

  // ---- text and colour
  // Largest font size from 20 to maxSize (to within 1) at which the text fits the box.
  static void fixTextSize(engine::Text& text, double maxSize, double maxWidth, double maxHeight);
  // weight x first + (1 - weight) x second, channel by channel.
  static std::string blendingRGB(const std::string& first, const std::string& second,
                                 double weight);

  // ---- builders
  // The dialog frame of a style ("a", "b", "c", "narrow"; "c" draws as "b" on a tall device)
  // spanning `height` plus the rim, centred on the group's origin inside `parent`.
  DialogBg buildDialogBg(engine::Group& parent, const std::string& style, double height,
                         bool hasClose = false,
                         std::function<void(engine::Group&)> closeHandler = {},
                         const std::optional<std::string>& topImage = std::nullopt);
  // A black full-screen backdrop that swallows every touch and tap, fading in to `opacity`
  // over 600 ms after the delay.
  std::shared_ptr<engine::Rectangle> createBgOverlay(engine::Group& parent, double opacity = 0.3,
                                                     int64_t delay = 0);
  // The press effect: the touch sound as the finger goes down, the object shrinks to 90 %
  // while pressed and springs back on release. Every touch phase is consumed; taps stay the
  // caller's.
  void addTouchEffects(engine::DisplayObject& object, TouchEffectOptions options = {});
  void removeTouchEffects(engine::DisplayObject& object);
  bool hasTouchEffects(const engine::DisplayObject& object) const;
  // An invisible hit-testable rectangle of the object's size times the multipliers, centred
  // on the object, that sounds when touched and calls onTap on a tap.
  std::shared_ptr<engine::Rectangle> addTouchArea(const TouchAreaSettings& settings);
  // The celebration of a granted prize, drawn into `parent` at height y; while it is open the
  // back key closes it through the scene's dialog hook.
  void showPrizeDialog(engine::Group& parent, std::shared_ptr<PrizeView> prize, double y);

  // ---- the share-icon row and small utilities
  // The round icons of the installed share targets (Facebook, Twitter, Instagram, WhatsApp,
  // in that order) in a row at height y of `dialog`, growing in one after another from
  // `delayMs` on. A tap calls onTap with the dialog and the target's name; further taps
  // within 3 s are ignored. `width` is the caller's, not used for the layout.
  static constexpr double kShareSlot = 131;
  static constexpr int64_t kShareStepMs = 150;
  static constexpr int64_t kShareGrowMs = 500;
  static constexpr int64_t kShareGuardMs = 3000;
  std::shared_ptr<engine::Group> getShareIcons(
      engine::Group& dialog, double y, double width, int64_t delayMs,
      std::function<void(engine::Group& dialog, const std::string& name)> onTap);
  // The store-review window: always false on Android; elsewhere true while the configured
  // end date (1: the first window, anything else: the second), read as local time, is still
  // ahead. An empty date or "xxx" means no window.
  bool withReviewGuy(int which) const;
  // Copies a file whole. No source folder: the resources. The destination appears only
  // whole (it is written aside and renamed over).
  CopyResult copyFile(const std::string& source, std::optional<engine::Folder> sourceFolder,
                      const std::string& destination, engine::Folder destinationFolder,
                      bool overwrite) const;
  // The platform's own rating request where it has one (iOS 10.3 on), else the configured
  // rating page.
  void showRater();
  void connect(const UtilsServices& services) { services_ = services; }

  const std::string& mainFont() const { return mainFont_; }
  const std::string& numFont() const { return numFont_; }
  const std::string& questionFont() const { return questionFont_; }
  // The style actually drawn on this device.
  std::string dialogStyle(const std::string& style) const;

  engine::Transitions& transitions() { return transitions_; }
  engine::Stage& stage() { return stage_; }
  engine::Assets& assets() { return assets_; }
  Sounds& sounds() { return sounds_; }

 private:
  std::shared_ptr<engine::Group> drawPrize(engine::Group& dialog, PrizeView& prize, bool firstPass);

  engine::Transitions& transitions_;
  engine::TouchDispatcher& input_;
  engine::Stage& stage_;
  engine::Assets& assets_;
  Sounds& sounds_;
  const CommDevice& device_;
  SceneNavigation& navigation_;
  GameRandom& random_;
  std::string mainFont_, numFont_, questionFont_;
  UtilsServices services_;

  struct Effect {
    engine::DisplayWeak object;
    uint64_t listener = 0;
  };
  std::map<const engine::DisplayObject*, Effect> effects_;
};

}  // namespace tarvok::game
