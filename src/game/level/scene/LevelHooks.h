#pragma once
// The level scene's hooks into modules that do not exist yet. Every module the scene uses
// exists now (analytics, the crash log, achievements, game services, push, the hints, the
// out-of-pins panel, the solved dialog, the ads, the earning offers, the get-hints dialog, the
// buy and share-for-reward dialogs, the avatar's guidance, the share cards) and is reached by a
// direct call; a module still to come would add its plain callback here, and an empty one does
// the least a player would expect: nothing.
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
  // An offer's tap: its name ("watch", "share", "buy", ...) and, for "share", the award.
  using OfferAction = std::function<void(const std::string& offer, const Change* award)>;
};

}  // namespace tarvok::game
