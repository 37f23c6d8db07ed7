#pragma once
// What the level scene hands to the modules around it: hints, the out-of-pins panel, the
// solved dialog, the avatar, ads, analytics, achievements, game services and share cards.
// Each hook is a plain callback that the module sets on the App's LevelHooks when it exists.
// An empty hook means the scene does the least a player would expect on its own: the solved
// step goes straight to the next question, running out of pins stops the picture taking
// pins and a popup says so, and the rest does nothing.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/display/DisplayObject.h"

namespace tarvok::game {

class SceneLevel;
struct Change;

// What the solved dialog is opened with.
struct SolvedInfo {
  int level = 0;
  int puzzleId = 0;
  int pins = 0;  // pins on the picture, the correct one included
  bool firstHit = false;
  std::optional<int> comboMilestone;     // 1..5 when the first-hit run set a new best
  std::optional<std::string> topicCard;  // a topic whose share card is due
};

struct LevelHooks {
  // ---- ads (interstitial placement "P1", banner, rewarded video)
  // Preloads the level-play interstitial and a rewarded video for the next question.
  std::function<void()> preloadAds;
  // The interstitial pacing rule, run when leaving, on Next and when the pins run out.
  std::function<void()> possiblyShowAd;
  // As the scene is about to show: the tracking-authorisation ask or the consent popup.
  std::function<void()> onWillShow;
  // The banner at the bottom; its height is the room the bottom bar leaves for it.
  // No hook: no banner and no room.
  std::function<std::optional<double>()> bannerHeight;
  std::function<void(bool show)> showBanner;

  // ---- analytics and the crash log
  std::function<void(const std::string& category, const std::string& action,
                     const std::string& label, std::optional<double> value)>
      report;
  // Reported once per installation.
  std::function<void(const std::string& key)> reportOnce;
  std::function<void(const std::string& line)> breadcrumb;

  // ---- achievements and game services
  // The topic and first-hit achievements of a solved level above 10: the combo milestone.
  std::function<std::optional<int>(const std::string& topic, bool firstHit)> levelSolved;
  // Whether the topic's share card is due (its topic is filled and not yet shown).
  std::function<bool(const std::string& topic)> topicCardDue;
  std::function<void(const std::string& achievement)> unlock;
  // Leaderboards and the rank; nothing when not signed in.
  std::function<void(int level, int combos, bool newBestCombo)> submitScores;
  std::function<void(int level)> progressTag;

  // ---- the solved dialog; call next() to show the following question
  std::function<void(SceneLevel& scene, const SolvedInfo& info, std::function<void()> next)>
      showSolved;
  // No puzzle is left: the game-completed card. No hook: a popup.
  std::function<void(SceneLevel& scene)> showCompleted;

  // ---- the out-of-pins panel. No hook: the picture takes no pins and a popup says so.
  std::function<void(SceneLevel& scene, int64_t pins)> showNoPins;
  std::function<void(SceneLevel& scene, int64_t pins)> updateNoPinsWithPins;
  // The panel's countdown follows the regeneration tick while it is open.
  std::function<void(int64_t remain)> noPinsTick;
  std::function<bool()> noPinsOpen;
  // What the panel offers, each empty until its module exists.
  // The single best pins offer, built into parent at height y; its taps call action with the
  // offer's name ("watch", "share", "buy", ...) and, for "share", the award. No hook: the buy
  // offer, which is always possible.
  using OfferAction = std::function<void(const std::string& offer, const Change* award)>;
  std::function<engine::DisplayPtr(engine::Group& parent, double y, OfferAction action)>
      pinsOfferButton;
  std::function<void(SceneLevel& scene, const Change& award)> showShareDialog;
  std::function<void(SceneLevel& scene)> showBuyDialog;
  // The store button: the get-hints dialog, every offer, looking for pins.
  std::function<void(SceneLevel& scene)> pinsStore;
  // The house banner shown with the panel now and then, and taken away with it.
  std::function<void(SceneLevel& scene, double height, double y)> showHouseBanner;
  std::function<void()> hideHouseBanner;

  // ---- hints: the three buttons of the bottom bar and the question's own hints
  // Builds the three hint buttons into the bar (disabled, with the wallet's counts).
  std::function<void(SceneLevel& scene, engine::Group& bar, double scaleRatio)> buildHintButtons;
  // A new question: whether it offers the one-of-three and radar hints.
  std::function<void(SceneLevel& scene, bool wrongPlaces, bool radar)> questionShown;
  // A pin was judged: the compass can point from it.
  std::function<void(SceneLevel& scene)> pinJudged;
  // The wallet changed: the buttons' counts.
  std::function<void(int64_t three, int64_t radar, int64_t compass)> hintCounts;
  // A hint tapped with no credit left: the get-hints dialog, every offer, looking for that
  // kind ("hintCompass", "hintRadar", "hintThree"). No hook: nothing.
  std::function<void(SceneLevel& scene, const std::string& lookfor)> hintsStore;
  // The avatar tells the player a line about the hints (a first use, or that they ran out).
  // No hook: nothing.
  std::function<void(SceneLevel& scene, const std::string& line, std::optional<int> quoteSize)>
      hintTell;
  // The add-pins button: the get-hints dialog for pins.
  std::function<void(SceneLevel& scene)> addPins;
  // The share button of the header: the share-the-question dialog.
  std::function<void(SceneLevel& scene)> shareQuestion;

  // ---- the avatar and the first-level tutorial
  // The intro of levels up to 30.
  std::function<void(SceneLevel& scene, int level)> levelIntro;
  // A wrong pin's comment by its heat band, once its feedback delay is over.
  std::function<void(SceneLevel& scene, int band)> wrongPinReaction;
  // The tutorial's say on a tap on the picture (picture frame): nothing to let the scene
  // decide, true to swallow it, false to let it pass.
  std::function<std::optional<bool>(engine::Point picturePoint)> tutorialTapFilter;
  std::function<void()> tutorialPinConfirmed;
  // The scene is leaving: the avatar goes, the tutorial's timers stop.
  std::function<void()> clearAvatar;
};

}  // namespace tarvok::game
