#pragma once
// What follows a solved level over the next question: at most one of the combo card, the
// topic card, the question whether the player likes the game, the level milestone card and
// the progress card, the first that applies in that order. One that a higher one displaced
// comes after a later level, as its mark moves only when it is shown.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/display/DisplayObject.h"
#include "game/level/scene/LevelHooks.h"

namespace tarvok::game {

class ShareCard;
struct LevelServices;

enum class FollowUpKind { Combo, Topic, AppRating, Milestone, Progress };

// What decides the follow-up of a solve.
struct FollowUpFacts {
  int level = 0;
  std::optional<int> comboMilestone;  // 1..5
  std::optional<std::string> topicCard;
  int64_t appRatingAskedOn = 0;
  std::optional<int> milestoneCard;  // the level milestone card due (2..7)
};

// The first follow-up that applies; the progress card when nothing else does (it then
// decides on its own whether a new ten-level step has been passed).
FollowUpKind pickFollowUp(const FollowUpFacts& facts);
// The levels 8, 23 and 38, or the first level solved at or past each, ask once each.
bool appRatingDue(int level, int64_t askedOn);

// The card texts, counted the Arabic way.
std::string comboCardText(int64_t firstHits);
std::string topicCardText(int64_t count, const std::string& label);

// Shows the follow-up of a solve into parent and records it as shown; the card shown, if any,
// for the scene to keep.
std::unique_ptr<ShareCard> showFollowUp(LevelServices& services, engine::Group& parent,
                                        const SolvedInfo& info);

}  // namespace tarvok::game
