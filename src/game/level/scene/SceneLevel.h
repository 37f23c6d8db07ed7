#pragma once
// The play screen. It shows the current level's question and picture, takes a candidate pin
// from a tap on the picture, judges each confirmed pin against the answer areas, charges one
// pin for each wrong one (kept across restarts) and, two seconds after a correct one, records
// the level as solved and moves on. The bars, the question area and the picture are their
// own panels; the markers and the zoom handler are the level widgets. The scene owns its hint
// buttons, its out-of-pins panel and its solved dialog, and reaches every other module
// through its LevelServices (the ones still to come through LevelHooks).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Events.h"
#include "engine/core/Timers.h"
#include "engine/scene/Scene.h"
#include "game/level/catalogue/PuzzleRecord.h"
#include "game/level/geometry/Area.h"
#include "game/level/scene/LevelHooks.h"
#include "game/level/scene/LevelPanels.h"
#include "game/level/scene/LevelServices.h"
#include "game/level/widgets/MarkerServices.h"
#include "game/level/widgets/ZoomTouch2.h"
#include "game/level/widgets/tapPicture.h"

namespace tarvok::engine {
class Engine;
class Image;
class SceneManager;
}  // namespace tarvok::engine

namespace tarvok::game {

class LevelGuidance;
class LevelHints;
class NoPinsPanel;
class PinLocator;
class PlacedPin;
class QuestionShare;
class ShareCard;
class QuestionPicture;
class SolvedDialog;
struct OnCoinsChanged;

class SceneLevel : public engine::Scene {
 public:
  static constexpr const char* kName = "scene_level";
  static constexpr int64_t kCorrectFeedbackMs = 2000;
  static constexpr int64_t kWrongFeedbackMs = 1500;
  static constexpr int64_t kFarFeedbackMs = 500;  // a pin in the farthest band
  static constexpr int64_t kNoPuzzleLeaveMs = 500;
  static constexpr int64_t kLeaveSlideMs = 300;
  static constexpr int64_t kBarSlideMs = 400;  // the bottom bar into the banner's room
  static constexpr double kPinSize = 100;
  static constexpr int kLastIntroLevel = 30;
  static constexpr int kFirstRestoredLevel = 4;  // from here on the wrong pins come back
  // The wrong pins kept for a question: the latest ones, the oldest going first ("farm10"
  // counts ten of them, so never fewer than that).
  static constexpr size_t kMaxStoredPins = 50;
  // A stored pin farther out than this from the picture's centre was not placed by the game
  // (no picture is this large, in its own pixels or in the group's frame).
  static constexpr double kMaxStoredOffset = 10000;
  static constexpr int kFirstZoomLevel = 2;
  static constexpr int kFirstTopicLevel = 11;
  static constexpr const char* kMagnifier = "res/ui/button_zoom_out.png";
  static constexpr const char* kSuggestionsGroup = "suggestions";  // one-of-three, in qGroup
  static constexpr const char* kSolvedDialogFrame = "solvedDialogFrame";
  static constexpr const char* kNoPinsPanel = "noPinsPanel";
  static constexpr const char* kNoPinsText = "لم يعد لديك محاولات !";
  static constexpr const char* kNoPinsOk = "حسناً";
  static constexpr const char* kShareCardFrame = "shareCardFrame";
  static constexpr const char* kShareDialog = "shareDialog";
  static constexpr double kCompletedBannerHeight = 220;
  static constexpr double kCompletedBannerMargin = 8;

  // homeScene: where the home button and the back key lead.
  SceneLevel(LevelServices& services, std::string homeScene);
  ~SceneLevel() override;

  void create(engine::Group& view, const nlohmann::json& params) override;
  void show(engine::Phase phase, const nlohmann::json& params) override;
  void hide(engine::Phase phase) override;

  // The current level's question; false when there is no puzzle for it.
  bool showQuestion();
  void cleanQuestion();
  struct PinResult {
    std::shared_ptr<PlacedPin> pin;
    bool correct = false;
  };
  // Judges and places a pin at a point of the picture group; sound: the delayed pin sound.
  PinResult addPinAt(double x, double y);
  void onCorrectAnswer();
  // A one-of-three suggestion confirmed at a point of the picture group: judged and heated
  // like any pin, but free, not counted and not kept; a correct one solves the level after
  // the feedback delay.
  PinResult placeSuggestion(double x, double y);
  // Leaves with a slide to the right (the home button, a level without a puzzle).
  void leaveTo(const std::string& scene);

  int level() const { return level_; }
  const std::optional<PuzzleRecord>& puzzle() const { return puzzle_; }
  // The picture as shown now, for the driver's tapPicture.
  std::optional<PictureView> pictureView() const;
  // The dialog or panel open over the scene: "solved", "noPins", or none.
  std::optional<std::string> openDialog() const;
  // What the driver's state tells of the scene: dialog, zoom, candidate, hints, pinTimer.
  void describe(nlohmann::json& state) const;
  PinLocator* candidate() const { return candidate_.get(); }
  const std::vector<std::shared_ptr<PlacedPin>>& placedPins() const { return placed_; }
  const std::vector<int>& pinsColors() const { return pinsColors_; }
  bool feedbackRunning() const;
  // A correct pin's delay before the level is recorded is running.
  bool solving() const;
  // The answer area closest to the last judged pin of this question (the first before any).
  size_t closestArea() const { return closestArea_; }
  const std::vector<Area>& correctAreas() const { return correctAreas_; }
  QuestionPicture* picture() const { return picture_.get(); }
  QuestionArea* questionArea() const { return questionArea_.get(); }
  // The pins ran out and nothing has refilled them: the picture takes no pins.
  bool outOfPins() const { return outOfPins_; }
  const ZoomTouch2* zoom() const { return zoom_.get(); }
  // For the panels other modules lay over the scene.
  const LevelLayout& layout() const { return layout_; }
  LevelHeader& header() const { return *header_; }
  // The header, the bottom bar and the magnifier in front of everything else in the view.
  void keepBarsInFront();
  // The pins count in front of the avatar that has just come to speak over the open scene
  // (not over a dialog, whose dim it would stand out of): its lower right is where the count is.
  void pinsCountToFront();
  // Whether the scene keeps a banner of its own at the bottom.
  bool toShowAd() const { return toShowAd_; }
  // The parts the scene owns, while they exist.
  LevelHints* hints() const { return hints_.get(); }
  LevelGuidance* guidance() const { return guidance_.get(); }
  NoPinsPanel* noPinsPanel() const { return noPins_.get(); }
  SolvedDialog* solvedDialog() const { return solved_.get(); }
  // The out-of-pins panel is open and the player has not continued.
  bool noPinsOpen() const;
  // What the last solve of this visit handed to the solved step.
  const std::optional<SolvedInfo>& lastSolved() const { return lastSolved_; }
  // The share card over the scene (a solve's follow-up, the game completed), while it exists.
  ShareCard* shareCard() const { return card_.get(); }
  // The share-the-question dialog and its capture, once the header's button was tapped.
  QuestionShare* questionShare() const { return questionShare_.get(); }

 private:
  void buildBars();
  bool onPictureTapped(const engine::TapEvent& tap);
  void onPinConfirmed(PinLocator& candidate);
  void onPinDismissed();
  void savePlacedPins();
  void restorePlacedPins();
  void schedulePinSound(int band);
  void flashPins(bool on);
  void nextQuestion();
  void showFollowUp(const SolvedInfo& info);
  void showCompleted();
  void onCoinsChanged(const OnCoinsChanged& e);
  void onAdsRemoved();
  void onPinGenTick(int64_t remain);
  void showNoPins(int64_t pins);
  void updateNoPinsWithPins(int64_t pins);
  void onScaled(double s, bool animated);
  void adjustHeaders();
  void hideHeaders();
  void showHeaders();
  void resetImage();
  double zoomScale() const;
  void report(const std::string& category, const std::string& action, const std::string& label,
              std::optional<double> value = std::nullopt);
  void reportOnce(const std::string& key);

  engine::Engine& engine_;
  LevelServices& services_;
  LevelHooks& hooks_;
  std::string home_;
  MarkerServices markers_;
  LevelLayout layout_;
  engine::Group* view_ = nullptr;
  bool toShowAd_ = false;

  std::unique_ptr<LevelHeader> header_;
  std::unique_ptr<BottomBar> bottomBar_;
  std::unique_ptr<QuestionArea> questionArea_;
  std::unique_ptr<QuestionPicture> picture_;
  std::unique_ptr<ZoomTouch2> zoom_;
  ZoomTouchReady zoomReady_;
  std::shared_ptr<engine::Image> magnifier_;

  int level_ = 0;
  std::optional<PuzzleRecord> puzzle_;
  std::vector<Area> correctAreas_;
  size_t closestArea_ = 0;
  std::shared_ptr<PinLocator> candidate_;
  std::vector<std::shared_ptr<PlacedPin>> placed_;
  std::vector<int> pinsColors_;
  int currColor_ = 0;
  engine::TimerHandle answerFeedTimer_, pinPlacingTimer_, correctTimer_;
  bool outOfPins_ = false;
  PictureTap lastTap_;

  engine::Subscription coinsSub_, tickSub_, adsSub_;
  std::optional<SolvedInfo> lastSolved_;

  // Last, so that they go first: each holds on to the scene and its view.
  std::unique_ptr<LevelHints> hints_;
  std::unique_ptr<LevelGuidance> guidance_;
  std::unique_ptr<NoPinsPanel> noPins_;
  std::unique_ptr<SolvedDialog> solved_;
  std::unique_ptr<ShareCard> card_;
  std::unique_ptr<QuestionShare> questionShare_;
};

// Registers the level scene; every visit builds it anew on the same services.
void registerSceneLevel(engine::SceneManager& scenes, LevelServices& services,
                        std::string homeScene);

}  // namespace tarvok::game
