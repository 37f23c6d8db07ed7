#pragma once
// The avatar's guidance on the level scene: the first level's tutorial over its dark overlay,
// the intros of the early levels and their tip cards, the comments after wrong pins (getting
// closer or not), the colour explanation and the hints reminder early in the game, the praise
// or the puzzle's answer line after a solve, and the two achievements some runs of wrong pins
// unlock. One LevelGuidance belongs to one visit of the level scene; the scene calls it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Scope.h"
#include "engine/core/Timers.h"
#include "engine/display/DisplayObject.h"
#include "game/common/sceneNavigation.h"

namespace tarvok::engine {
class Engine;
class Rectangle;
class Sprite;
}  // namespace tarvok::engine

namespace tarvok::game {

class SceneLevel;
struct LevelServices;

// The hand that taps, shown at the red target of the first level.
namespace hand_tap {
inline constexpr const char* kSheet = "res/avatar/hand_tap.png";
inline constexpr const char* kSequence = "allWay";
inline constexpr int64_t kSequenceMs = 900;
// In the given group at (x, y), its endless sequence playing.
std::shared_ptr<engine::Sprite> showSprite(engine::Engine& engine, engine::Group& parent, double x,
                                           double y);
}  // namespace hand_tap

// The comment a wrong pin gets, from the bands judged on the question (in order) and the
// number of pins standing on the picture; none when no rule fits.
std::optional<int> wrongPinComment(const std::vector<int>& bands, size_t pinsOnPicture);
// The praise of a solve: the first-hit run and the pins it took.
int solvePraise(int64_t combo, size_t pinsOnPicture);

// A card with a picture and the telling avatar saying a line over it; it closes by its close
// button, the back key, a tap on the avatar, or a tap beside it once it has stood a while.
class TipCard {
 public:
  static constexpr double kCatcherOpacity = 0.01;
  static constexpr int64_t kCatcherFadeMs = 600;
  static constexpr int64_t kCardInDelayMs = 400;
  static constexpr int64_t kAvatarInMs = 800;
  static constexpr int64_t kSayMs = 1500;
  static constexpr int64_t kCatcherArmedMs = 2500;  // a tap beside the card closes it from then
  static constexpr double kHeightShare = 1.2;       // of the picture's height
  static constexpr double kCentreShare = 1 / 2.5;   // of the screen's height

  TipCard(LevelServices& services, SceneLevel& scene, const std::string& picture,
          const std::string& text);
  ~TipCard();
  TipCard(const TipCard&) = delete;
  TipCard& operator=(const TipCard&) = delete;

  void close();
  bool open() const { return open_; }
  const std::string& picture() const { return picture_; }
  engine::Group* card() const { return card_.get(); }

 private:
  LevelServices& services_;
  SceneLevel& scene_;
  std::string picture_;
  engine::Scope scope_;
  BackSlot::Lease back_;
  std::shared_ptr<engine::Rectangle> catcher_;
  std::shared_ptr<engine::Group> card_;
  uint64_t avatar_ = 0;  // the serial of the avatar it showed
  bool armed_ = false;
  bool open_ = true;
};

class LevelGuidance {
 public:
  // The tutorial.
  static constexpr double kOverlayOpacity = 0.4;
  static constexpr int64_t kOverlayDelayMs = 1400;
  static constexpr int64_t kOverlayOutMs = 500;
  static constexpr int64_t kMasterInMs = 1200;
  static constexpr int kMasterQuote = 7;
  static constexpr int64_t kGreetMs = 2000;
  static constexpr int64_t kStepGapSeconds = 3;  // avatar taps closer than this are ignored
  static constexpr int kLastTapStep = 4;         // from this step on the avatar takes no tap
  static constexpr int64_t kQuoteTimerMs = 1000;
  static constexpr int64_t kQuoteTimer2Ms = 2500;
  static constexpr double kPulseFrom = 0.95;
  static constexpr int64_t kPulseMs = 500;
  static constexpr double kDesignHeight = 1422;
  static constexpr const char* kGreeting =
      "أهلا بك يا \"معلم\" !\n انا هنا لمساعدتك ... \n اضغط هنا للاستمرار";
  static constexpr const char* kStepLines[4] = {
      "في الأعلى يظهر نص السؤال\nوفي الأسفل صورة",
      "عليك معرفة منطقة الجواب الصحيح في الصورة\nاضغط هنا للاستمرار",
      "اضغط داخل المنطقة \nالحمراء في المركز\nليس بالضرورة الضغط تماماً في المركز",
      "الان إضغط على اشارة الصح لتأكيد الجواب",
  };

  // The intros.
  static constexpr int64_t kIntroInMs = 800;
  static constexpr int64_t kIntroSayMs = 1500;
  static constexpr int kIntroQuote = 3;
  static constexpr int64_t kIntro2HideMs = 4500;
  static constexpr int64_t kIntro3HideMs = 5500;
  static constexpr const char* kIntro2 = "أين منتصف الشارع بتقديرك? \n -- بالتقريب--";
  static constexpr const char* kIntro3 = "هتسوووا !! لا شيء!\n فقط تابع وحتماً ستستمتع باللعبة";
  static constexpr const char* kPinchCard = "res/avatar/pinch_zoom.png";
  static constexpr const char* kPinchText = "أنتبه ! \n يمكنك تكبير وتحريك الصورة";

  // After wrong pins and solves.
  static constexpr int64_t kColoursHideMs = 4000;
  static constexpr const char* kColoursLine = "إنتبه!\nالألوان تشير الى البعد عن الجواب الصحيح";
  static constexpr const char* kHintsCard = "res/avatar/hints.png";
  static constexpr const char* kHintsText = "لا تنسى استعمال المساعدات.\nجربها الآن!";
  static constexpr int64_t kLastHintsReminder = 4;  // while hintExpShow is at most this
  static constexpr const char* kColoursCard = "res/avatar/colors.png";
  static constexpr const char* kColoursText = "أنتبه ! \n الألوان تساعدك لايجاد الحل";
  static constexpr double kCommentScale = 0.8;
  static constexpr int64_t kCommentHideMs = 2000;
  static constexpr const char* kAnswerPrefix = "أحســــنت\n";

  LevelGuidance(LevelServices& services, SceneLevel& scene);
  ~LevelGuidance();
  LevelGuidance(const LevelGuidance&) = delete;
  LevelGuidance& operator=(const LevelGuidance&) = delete;

  // At every question of the levels up to 30.
  void levelIntro(int level);

  // What the tutorial makes of a tap on the picture.
  enum class Tap {
    Scene,    // the scene handles it as usual
    Ignore,   // it goes through without effect
    Swallow,  // it is taken and does nothing
  };
  Tap filterTap(engine::Point picturePoint);
  // A pin confirmed: the tutorial ends.
  void pinConfirmed();
  void tutorialNext();
  bool tutorialRunning() const { return overlay_ != nullptr; }
  int tutorialStep() const { return step_; }
  bool handShown() const { return hand_ != nullptr; }
  engine::Rectangle* overlay() const { return overlay_.get(); }

  // A wrong pin's feedback delay is over.
  void reactToWrongPin();
  // The solved dialog opens.
  void reactToSolve();
  // Next moves on from the solved dialog: a tutorial still standing goes.
  void questionLeft();
  // The scene hides: nothing pending fires any more.
  void sceneHidden();

  void showTipCard(const std::string& picture, const std::string& text);
  TipCard* tipCard() const { return card_ && card_->open() ? card_.get() : nullptr; }
  bool colourHelp() const { return colourHelp_; }

 private:
  void startTutorial();
  void onTutorialAvatarTapped();
  void endTutorialOverlay();
  void pulse(engine::DisplayObject& object);
  // The telling avatar comes in and says the line after sayMs; said() runs once it has.
  void tell(const char* line, int64_t inMs, int64_t sayMs, std::optional<int64_t> hideMs,
            int quoteSize, std::function<void()> said = {});
  int64_t nowSeconds() const;

  engine::Engine& engine_;
  LevelServices& services_;
  SceneLevel& scene_;
  engine::Scope scope_;
  // The tutorial.
  int step_ = 1;
  std::optional<int64_t> lastStep_;
  std::shared_ptr<engine::Rectangle> overlay_;
  std::shared_ptr<engine::Sprite> hand_;
  engine::TimerHandle qouteTimer_, qouteTimer2_;
  // The colour explanation was given on this question; its card follows the solve.
  bool colourHelp_ = false;
  std::unique_ptr<TipCard> card_;
};

}  // namespace tarvok::game
