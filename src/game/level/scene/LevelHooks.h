#pragma once
// The level scene's hooks into the modules that do not exist yet: the get-hints dialog,
// the pins offers. Each is a plain callback that its module sets on the App's LevelHooks once it
// is built, and then replaces with a direct call from the scene through the module's own
// interface; the modules that exist (analytics, the crash log, achievements, game services,
// push, the hints, the out-of-pins panel, the solved dialog, the ads, the buy and
// share-for-reward dialogs, the avatar's guidance, the share cards) are reached that way
// already. An empty hook does the least a player would expect: nothing, or the buy offer for
// pins.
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
  // ---- what the out-of-pins panel offers, each empty until its module exists
  // The single best pins offer, built into parent at height y; its taps call action with the
  // offer's name ("watch", "share", "buy", ...) and, for "share", the award. No hook: the buy
  // offer, which is always possible.
  using OfferAction = std::function<void(const std::string& offer, const Change* award)>;
  std::function<engine::DisplayPtr(engine::Group& parent, double y, OfferAction action)>
      pinsOfferButton;
  // The store button: the get-hints dialog, every offer, looking for pins.
  std::function<void(SceneLevel& scene)> pinsStore;

  // ---- the get-hints dialog
  // A hint tapped with no credit left: the get-hints dialog, every offer, looking for that
  // kind ("hintCompass", "hintRadar", "hintThree"). No hook: nothing.
  std::function<void(SceneLevel& scene, const std::string& lookfor)> hintsStore;
  // The add-pins button: the get-hints dialog for pins.
  std::function<void(SceneLevel& scene)> addPins;
};

}  // namespace tarvok::game
