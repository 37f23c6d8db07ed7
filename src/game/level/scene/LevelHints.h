#pragma once
// The three in-level hints and their buttons at the left of the bottom bar. Each hint costs
// one credit of its own kind; with none left a tap asks for the get-hints dialog instead.
// The compass turns every placed pin to point at the answer, the radar darkens the picture
// but for a lit disc holding the answer, one-of-three offers the answer among decoys as free
// suggestions. One LevelHints belongs to one visit of the level scene.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Events.h"
#include "engine/core/Scope.h"
#include "engine/display/DisplayObject.h"
#include "game/level/catalogue/PuzzleRecord.h"

namespace tarvok::engine {
class Engine;
class Rectangle;
}  // namespace tarvok::engine

namespace tarvok::game {

class HintButton;
class PinLocator;
class SceneLevel;
struct LevelHooks;
struct LevelServices;

// Where the hints aim: hintCenter, else the closest area's centre of a several-area puzzle,
// else the answer's centre.
PicturePoint hintTarget(const PuzzleRecord& record, size_t closestArea);
// The compass turn of a pin at `pin` towards `target`, in degrees within -180..180.
double compassAngle(PicturePoint target, PicturePoint pin);

class LevelHints {
 public:
  static constexpr const char* kThreeIcon = "res/ui/wheel_icon_hint_1of3.png";
  static constexpr const char* kRadarIcon = "res/ui/wheel_icon_hint_radar.png";
  static constexpr const char* kCompassIcon = "res/ui/wheel_icon_hint_compass.png";
  static constexpr double kFirstX = 75, kStep = 120;  // from the bar's left edge, design units
  static constexpr double kButtonScale = 0.9;

  static constexpr const char* kThreeLine = "الجواب الصحيح في واحدة من هذه الامكانيات";
  static constexpr const char* kRadarLine = "الجواب الصحيح في المنطقة المضاءة";
  static constexpr const char* kCompassLine = "الدبابيس تشير الى منطقة الجواب الصحيح";
  static constexpr const char* kEmptyTip = "نفذت المساعدات؟!\nاضغط على المساعدة وسيتم تجديدها...";
  static constexpr int kEmptyTipQuote = 4;
  static constexpr int64_t kEmptyTipTimes = 2;
  // The avatar that explains: in after 700 ms, the line at 1500 ms, away after 5000 ms.
  static constexpr int64_t kTellInMs = 700;
  static constexpr int64_t kTellSayMs = 1500;
  static constexpr int64_t kTellHideMs = 5000;

  static constexpr int64_t kCompassTurnMs = 500;
  static constexpr int64_t kRadarHoldMs = 3000;
  static constexpr int64_t kRadarFirstHoldMs = 6000;  // the first radar is explained meanwhile
  static constexpr int64_t kRadarNarrowMs = 500;
  static constexpr int64_t kRadarSoftenMs = 200;
  static constexpr int64_t kRadarWidenMs = 500;
  static constexpr double kShadeAlpha = 0.8;
  static constexpr double kShadeSoftness = 0.07;
  static constexpr double kShadeSoftnessEnd = 0.05;
  static constexpr int64_t kSuggestionStepMs = 200;
  static constexpr double kSuggestionSize = 0.7;

  LevelHints(LevelServices& services, SceneLevel& scene, engine::Group& bar, double scaleRatio);
  ~LevelHints();
  LevelHints(const LevelHints&) = delete;
  LevelHints& operator=(const LevelHints&) = delete;

  void questionShown(bool wrongPlaces, bool radar);
  void pinJudged();
  // The buttons' counts; every wallet change sets them.
  void setCounts(int64_t three, int64_t radar, int64_t compass);

  void useCompass();
  void useRadar();
  void useOneOfThree();
  // The lit disc over the picture; nothing when the puzzle has no radar hint.
  void activateRadar();

  HintButton& threeButton() const { return *three_; }
  HintButton& radarButton() const { return *radar_; }
  HintButton& compassButton() const { return *compass_; }
  engine::Rectangle* shade() const { return shade_.get(); }
  const std::vector<std::shared_ptr<PinLocator>>& suggestions() const { return suggestions_; }

 private:
  // Whether the hint (flag index in hintUseExplain) was explained already.
  bool explained(size_t flag) const;
  // The avatar explains the hint; its mark is written once the line is said.
  void explain(size_t flag, const char* line);
  // The telling avatar says the line; `said` runs when it has, and not when the avatar went
  // first (tapped away, replaced, or the scene left).
  void tell(const char* line, int quoteSize, std::function<void()> said);
  // Marks stored before marks meant a shown line are forgiven, once in the game's life.
  void forgiveUnshownMarks();
  void askForCredits(const char* kind);
  void onSuggestionConfirmed(PinLocator& suggestion);
  // The suggestions at picture points, appearing one after the other.
  void showSuggestions(const std::vector<PicturePoint>& points);
  // Keeps the spent hint and the suggestions still standing for the next visit.
  void storeSuggestions() const;
  // The one-of-three spent on this question on an earlier visit, if any.
  void restoreOneOfThree();
  void emptyHintsTip();
  PicturePoint target() const;

  engine::Engine& engine_;
  LevelServices& services_;
  LevelHooks& hooks_;
  SceneLevel& scene_;
  engine::Owner sceneOwner_;
  std::unique_ptr<HintButton> three_, radar_, compass_;
  std::shared_ptr<engine::Rectangle> shade_;
  std::shared_ptr<engine::Group> suggestionsGroup_;
  std::vector<std::shared_ptr<PinLocator>> suggestions_;
  engine::Scope question_;  // the radar's hold ends with the question
  engine::Subscription wallet_;
};

}  // namespace tarvok::game
