#pragma once
// The avatar: the game's host, springing in at the lower right with one of ten expressions
// and a speech bubble, and springing out again. One is on screen at a time; a new one
// replaces the old at once. Its stock lines are built in; a downloaded set (AvatarSays)
// replaces them from the run after it arrived.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Scope.h"
#include "engine/core/Timers.h"
#include "engine/display/DisplayObject.h"
#include "game/ui/AvatarSays.h"

namespace tarvok::engine {
class Assets;
class Sprite;
class Stage;
class Text;
class Transitions;
}  // namespace tarvok::engine

namespace tarvok::game {

class AppConfiguration;
class CommDevice;
class GameRandom;
class Sounds;
class Utils;

// The ticking expression's sprite: five frames trimmed from 486 x 649, one endless sequence.
namespace avatar_ticking {
inline constexpr const char* kSheet = "res/avatar/ticking.png";
inline constexpr const char* kSequence = "allWay";
inline constexpr int64_t kSequenceMs = 1500;
// In the given group, the sequence selected and not yet playing.
std::shared_ptr<engine::Sprite> showSprite(engine::Assets& assets, engine::Group& parent);
}  // namespace avatar_ticking

struct AvatarServices {
  engine::Stage& stage;
  engine::Assets& assets;
  engine::Transitions& transitions;
  engine::Timers& timers;
  Sounds& sounds;
  Utils& utils;
  GameRandom& random;
  const AppConfiguration& appConfiguration;
  AvatarSays& avatarSays;
  const CommDevice& commDevice;  // the bottom safe-area inset
};

struct AvatarOptions {
  engine::Group* parent = nullptr;  // none: above every scene, through scene changes
  int exp = 9;                      // TELLING
  int64_t delay = 0;
  std::optional<int64_t> hideAfter;
  int quoteSize = 2;
  bool hasCont = false;
  std::function<void()> onTapped;  // none: taps go through
  double avatarScale = 1;
  bool silent = false;
};

struct AvatarSayOptions {
  std::optional<int> exp;
  std::optional<std::string> say;
  std::optional<int64_t> hideAfter;
  double avatarScale = 1;
  bool silent = false;
  std::function<void()> onTapped;  // none: taps go through
};

class AvatarShow {
 public:
  static constexpr const char* kTag = "avatar";
  // Expressions.
  static constexpr int COLD_WELL_DONE = 1, DISAPPOINTED = 2, EXCITED = 3, FINALLY = 4, NO_PINS = 5,
                       SUPER_DONE = 6, TICKING = 7, WELL_DONE = 8, TELLING = 9, MASTER = 10;
  // Templates.
  static constexpr int tempSuper = 1, tempVeryGood = 2, tempGood = 3, tempFinally = 4,
                       tempClose = 5, tempTell = 6, tempNo = 7, tempStupid = 8;

  static constexpr double kDesignWidth = 800;
  static constexpr double kFullScaleShare = 0.9;
  static constexpr int64_t kSpringMs = 1200;
  static constexpr int64_t kAppearSoundMs = 500;
  static constexpr int64_t kTickingExtraMs = 1000;
  static constexpr int64_t kShrinkMs = 300;
  static constexpr int64_t kSayPauseMs = 100;
  static constexpr int64_t kGrowMs = 400;
  static constexpr int64_t kTempSayMs = 500;
  static constexpr double kHiddenBubbleScale = 0.01;
  static constexpr double kTextSize = 26;
  static constexpr const char* kTextFont = "DroidArabicKufi-Bold";
  static constexpr double kTextShare = 0.8;  // of the bubble's width
  // The line's middle, of the bubble's width from its right edge: the middle of the body,
  // which the tail's corner keeps short of the picture's right edge.
  static constexpr double kTextX = -0.52;
  // The bubble's body, above its tail: its middle (from the picture's middle) and the share
  // of the picture's height a line may fill; the continuation mark sits low in the body.
  static constexpr double kBodyMiddle = -0.11;
  static constexpr double kBodyShare = 0.6;
  static constexpr double kContY = 0.16;
  static constexpr double kEdgeMargin = 8;  // the bubble keeps this clear of the left edge
  static constexpr std::array<int, 5> kQuoteSizes = {2, 3, 4, 6, 7};

  explicit AvatarShow(const AvatarServices& services);
  ~AvatarShow();
  AvatarShow(const AvatarShow&) = delete;
  AvatarShow& operator=(const AvatarShow&) = delete;

  // The image of an expression ("" for the ticking sprite and for numbers outside 1..10).
  static std::string imageOf(int exp);
  static bool validExpression(int exp) { return exp >= 1 && exp <= 10; }
  // 1 on screens at least 0.9 of the design width wide, smaller below.
  static double deviceScale(double contentWidth);
  // The built-in lines and each template's expressions.
  static const AvatarLines& builtInLines();

  void show(AvatarOptions options);
  void saySomething(const std::string& text, int64_t delay = 0, bool continued = false);
  void sayTemp(engine::Group* parent, int temp, AvatarSayOptions options = {});
  void hide(bool immediate = false, int64_t delay = 0);
  void toFront();
  void clear();

  // What is on screen, for the driver and tests.
  bool shown() const { return group_ != nullptr && !group_->isRemoved(); }
  bool leaving() const { return leaving_; }
  int expression() const { return exp_; }
  const std::string& line() const { return line_; }
  int quoteSize() const { return quoteSize_; }
  // Counts the shows of the run: tells one avatar from the next.
  uint64_t serial() const { return serial_; }
  engine::Group* group() const { return group_.get(); }
  // The lines in use this run (chosen on first use).
  const AvatarLines& lines();

 private:
  void remove();
  // Forgets an avatar that went with its parent.
  void dropIfGone();
  void placeBubble(int quoteSize);
  // The tap at a content point falls on the bubble or on the drawn figure.
  bool takesTap(engine::Point pos) const;
  void putText(const std::string& text, int64_t delay, bool continued);
  int fittingQuote(const std::string& text, int from, bool continued) const;

  AvatarServices services_;
  std::optional<AvatarLines> lines_;
  std::shared_ptr<engine::Group> group_;
  engine::DisplayPtr avatar_;
  std::shared_ptr<engine::Sprite> sprite_;
  std::shared_ptr<engine::Group> bubble_;
  engine::DisplayPtr bubbleImage_, cont_;
  std::shared_ptr<engine::Text> text_;
  engine::TimerHandle hideTimer_;
  engine::Scope scope_;  // one avatar's timers and delayed calls
  double scale_ = 1;     // the avatar's own scale
  double finalX_ = 0;
  int exp_ = 0;
  int quoteSize_ = 2;
  bool hasCont_ = false;
  bool leaving_ = false;
  uint64_t serial_ = 0;
  std::string line_;
};

}  // namespace tarvok::game
