#pragma once
// The celebration after a correct pin: a dialog over the darkened level scene with the level
// just solved, a filling pin, the game's name, the player's rank when it is fresh and, on
// one level in every block of `rateFreq`, a star rating of the question that has to be given
// before Next moves on. Next shows the following question in the same scene; what follows
// it (share cards, the rating prompt, progress cards) is handed to one callback.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Scope.h"
#include "engine/display/DisplayObject.h"
#include "game/common/sceneNavigation.h"
#include "game/level/scene/LevelHooks.h"

namespace tarvok::engine {
class Engine;
class Image;
class Rectangle;
class Text;
}  // namespace tarvok::engine

namespace tarvok::game {

class AppSettings;
class GameRandom;
class ProgressView;
class RatingStars;
class SceneLevel;
struct LevelServices;

// Arabic counting: the plural noun for 3 to 10 (taken modulo 100), the singular otherwise.
const char* countNoun(int64_t n, const char* plural, const char* singular);
// "قمت بإجتياز n مراحل !" or "... مرحلة !", the line of the level milestone cards.
std::string levelsPassedText(int64_t n);

// Whether solving `level` asks for a star rating of its question. The position inside each
// block of `rateFreq` levels is drawn once per frequency and kept in `rateLvlShift`.
bool isRateLevel(int level, int64_t rateFreq, AppSettings& settings, GameRandom& random);
// Whether the stored rank was fetched while solving one of the last three levels.
bool isRankFresh(int level, const AppSettings& settings);

class SolvedDialog {
 public:
  static constexpr const char* kGameName = "res/ui/dialog_gamename.png";
  static constexpr const char* kArrow = "res/ui/sett_arrow_rtl.png";
  static constexpr const char* kNextText = "التالي";
  static constexpr const char* kTitlePrefix = "قمت بحل مرحلة: ";
  static constexpr const char* kTitleSuffix = " !";
  static constexpr const char* kRankLabel = "مرتبتك بين اللاعبين:";
  static constexpr const char* kPastMillion = "بعد المليون!";
  static constexpr const char* kRatePrompt = "رجاء قم بتقييم السؤال !";

  static constexpr double kHeight = 450;
  static constexpr double kRatingExtra = 100;
  static constexpr double kRankExtra = 50;
  static constexpr double kRankAboveNext = 14;  // the rank line's centre over Next's top
  static constexpr double kOverlayOpacity = 0.6;
  static constexpr int64_t kOverlayDelayMs = 200;
  static constexpr int64_t kShowupDelayMs = 200;
  static constexpr int64_t kShowupMs = 500;
  static constexpr int64_t kGlowTurnMs = 40000;
  static constexpr double kMaskWidth = 560, kMaskHeight = 400;  // the narrow mask's artwork
  static constexpr double kGlowInset = 6;  // the glow stays inside the dialog's rim
  static constexpr int64_t kGlowInMs = 500;
  static constexpr int64_t kNextDelayMs = 1500;
  static constexpr int64_t kNextInMs = 400;
  static constexpr int64_t kGaugeDelayMs = 200;
  static constexpr int64_t kGaugeMs = 700;
  static constexpr int64_t kGameNameDelayMs = 1000;
  static constexpr int64_t kGameNameMs = 500;
  static constexpr int64_t kShakeMs = 250;
  static constexpr int64_t kRankCountDelayMs = 1500;
  static constexpr int64_t kRankCountMs = 1500;
  static constexpr int64_t kRankLabelDelayMs = 1400;
  static constexpr int64_t kRankLabelMs = 500;
  static constexpr int64_t kRankNumberDelayMs = 1900;
  static constexpr int64_t kPromptInMs = 1000;
  static constexpr int64_t kStarsDelayMs = 500;
  static constexpr int64_t kUngreyMs = 500;
  static constexpr int64_t kPulseUpMs = 900;
  static constexpr int64_t kPulseDownMs = 800;
  static constexpr int64_t kPulseDownDelayMs = 20;
  static constexpr int64_t kMillion = 1000000;  // stands for an unknown rank (-1)
  static constexpr int kStars = 5;

  // Builds the dialog over the scene and plays its entrance; next() shows the following
  // question once Next is accepted, followUp() then runs over it. The scene owns the dialog:
  // it goes with the scene's view, and takes its hold on the back key with it.
  SolvedDialog(LevelServices& services, SceneLevel& scene, const SolvedInfo& info,
               std::function<void()> next,
               std::function<void(SceneLevel&, const SolvedInfo&)> followUp);
  ~SolvedDialog();
  SolvedDialog(const SolvedDialog&) = delete;
  SolvedDialog& operator=(const SolvedDialog&) = delete;

  // The Next button: refused (the stars spin, the prompt pulses) while a required rating is
  // missing; otherwise the dialog goes and the following question shows.
  void onNext();

  const SolvedInfo& info() const { return info_; }
  bool ratingRequired() const { return rating_; }
  bool rankShown() const { return rankShown_; }
  // The stars given to this question, none before the first choice.
  std::optional<int> rating() const { return stars_rating_; }
  // Next has been accepted and the dialog is gone.
  bool closed() const { return closed_; }
  // The starting value of the rank's count-down for a rank.
  static int64_t rankCountStart(int64_t rank);

  engine::Group& dialog() const { return *dialog_; }
  // Holds the dialog at its place and scales it to fit the screen.
  engine::Group& frame() const { return *frame_; }
  engine::Rectangle& overlay() const { return *overlay_; }
  engine::Group& nextButton() const { return *next_; }
  // The greyed face of Next, while a rating is still missing; none without rating.
  engine::Group* greyNext() const { return grey_.get(); }
  engine::Text& title() const { return *title_; }
  engine::Text* rankNumber() const { return rankNumber_.get(); }
  engine::Text* prompt() const { return prompt_.get(); }
  RatingStars* stars() const { return stars_.get(); }

 private:
  void build();
  std::shared_ptr<engine::Group> buildNextFace(engine::Group& parent);
  void buildRank(double h);
  void gameNameArrived();
  void addRatingPrompt();
  void onRated(int stars, bool first);
  void turnGlow();

  engine::Engine& engine_;
  LevelServices& services_;
  SceneLevel& scene_;
  SolvedInfo info_;
  std::function<void()> next_fn_;
  std::function<void(SceneLevel&, const SolvedInfo&)> followUp_;
  engine::Scope scope_;
  // The back key stays with the dialog while it is on screen.
  BackSlot::Lease back_;
  bool rating_ = false;
  bool rankShown_ = false;
  bool closed_ = false;
  double h_ = kHeight;
  double nextHeight_ = 0;
  std::optional<int> stars_rating_;

  std::shared_ptr<engine::Rectangle> overlay_;
  std::shared_ptr<engine::Group> frame_, dialog_, glowHolder_, next_, grey_;
  std::shared_ptr<engine::Image> glow_, gameName_;
  std::shared_ptr<engine::Text> title_, rankLabel_, rankNumber_, prompt_;
  std::shared_ptr<ProgressView> gauge_;
  std::shared_ptr<RatingStars> stars_;
};

// The row of stars a question is rated with: every touch phase on a star (down, sliding
// over it, up) makes its index the rating; stars up to it turn full.
struct RatingStarsOptions {
  double height = 50;   // of a star
  double padding = 10;  // between stars
  int count = 5;
  bool clickable = true;
  std::function<void(int rating, bool first)> onRatingChanged;
};

class RatingStars : public engine::Group {
 public:
  static constexpr const char* kFull = "res/ui/rate_star_full.png";
  static constexpr const char* kEmpty = "res/ui/rate_star_empty.png";
  static constexpr double kHiddenScale = 0.1;
  static constexpr double kTurn = 216;
  static constexpr int64_t kTurnMs = 1300;

  static std::shared_ptr<RatingStars> create(engine::Engine& engine, RatingStarsOptions options);
  RatingStars(engine::Engine& engine, RatingStarsOptions options);

  std::optional<int> getRating() const { return rating_; }
  // Every star turns a further 216 degrees.
  void rotate();
  void select(int index);
  size_t count() const { return stars_.size(); }
  engine::Group& star(size_t i) const { return *stars_.at(i).group; }
  bool isFull(size_t i) const { return stars_.at(i).full; }

 private:
  void build();
  struct Star {
    std::shared_ptr<engine::Group> group;
    std::shared_ptr<engine::Image> fullImage, empty;
    bool full = false;
  };
  void setFull(Star& s, bool on);

  engine::Engine& engine_;
  RatingStarsOptions options_;
  std::vector<Star> stars_;
  std::optional<int> rating_;
};

}  // namespace tarvok::game
