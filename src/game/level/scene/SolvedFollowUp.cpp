/*
 * Chooses what appears after a solved level and puts it on screen. showFollowUp collects the facts
 * from the settings and the achievement services, pickFollowUp ranks them without touching any
 * state, and the switch then shows the winner. The topic, rating and milestone branches also write
 * the setting that records them as shown.
 */
#include "game/level/scene/SolvedFollowUp.h"

#include <algorithm>

#include "game/achievements/Aches.h"
#include "game/achievements/levelsAchieve.h"
#include "game/common/arabicCounting.h"
#include "game/level/scene/LevelServices.h"
#include "game/level/scene/SolvedDialog.h"
#include "game/persistence/app_settings.h"
#include "game/social/appRater.h"
#include "game/social/shareCards.h"

namespace tarvok::game {

namespace {

constexpr int kRatingLevels[] = {8, 23, 38};
constexpr const char* kComboPicture = "res/ui/aches_combo";
constexpr const char* kTopicPicture = "res/ui/aches_topic_";
constexpr const char* kMilestonePicture = "res/ui/aches_p";

}  // namespace

// The mark is compared with each threshold, so one ask covers every threshold already passed. With
// askedOn 8, level 25 is due because of 23; once 25 is stored, nothing is due until 38.
bool appRatingDue(int level, int64_t askedOn) {
  return std::any_of(std::begin(kRatingLevels), std::end(kRatingLevels),
                     [&](int at) { return level >= at && askedOn < at; });
}

// A displaced follow-up keeps its old mark: at level 23 with askedOn 8, a topic card wins, and the
// rating is still due at level 24.
FollowUpKind pickFollowUp(const FollowUpFacts& f) {
  if (f.comboMilestone) return FollowUpKind::Combo;
  if (f.topicCard) return FollowUpKind::Topic;
  if (appRatingDue(f.level, f.appRatingAskedOn)) return FollowUpKind::AppRating;
  if (f.milestoneCard) return FollowUpKind::Milestone;
  return FollowUpKind::Progress;
}

std::string comboCardText(int64_t n) {
  return std::to_string(n) +
         (takesPluralNoun(n) ? " إجابات صحيحية من أول ضربة!" : " جواب صحيح من أول ضربة!");
}

std::string topicCardText(int64_t count, const std::string& label) {
  return "قمت بإجتياز " + std::to_string(count) + " أسئلة " + label + " من أول ضربة!";
}

std::unique_ptr<ShareCard> showFollowUp(LevelServices& services, engine::Group& parent,
                                        const SolvedInfo& info) {
  AppSettings& settings = services.appSettings;
  FollowUpFacts facts;
  facts.level = info.level;
  facts.comboMilestone = info.comboMilestone;
  // A topic without type info is dropped here, because the Topic case dereferences the same lookup
  // unchecked.
  if (info.topicCard && services.aches.getPuzzTypeInfo(*info.topicCard))
    facts.topicCard = info.topicCard;
  facts.appRatingAskedOn = settings.getInt(AppSettings::appRatingAskedOn);
  // Both lookups must succeed, as the Milestone case unpacks the card info without a check.
  if (services.levelsAchieve.levelShareCard(info.level) &&
      services.levelsAchieve.levelShareCardInfo(info.level))
    facts.milestoneCard = services.levelsAchieve.levelShareCard(info.level);

  ShareCards& cards = services.shareCards;
  switch (pickFollowUp(facts)) {
    case FollowUpKind::Combo: {
      const int m = *facts.comboMilestone;
      const int64_t n = Aches::getComboLevels(m).value_or(0);
      return cards.shareAch(parent, kComboPicture + std::to_string(m) + ".png",
                            ShareCards::kWellDone, comboCardText(n));
    }
    case FollowUpKind::Topic: {
      const std::string& topic = *facts.topicCard;
      const Aches::PuzzTypeInfo t = *services.aches.getPuzzTypeInfo(topic);
      auto card = cards.shareAch(parent, kTopicPicture + topic + ".png", t.title,
                                 topicCardText(t.count, t.name));
      nlohmann::json shown = settings.get(AppSettings::achPuzzTypeCards);
      // Any stored value that isn't an array is replaced by an empty list, since push_back throws
      // on a string or number.
      if (!shown.is_array()) shown = nlohmann::json::array();
      shown.push_back(topic);
      settings.set(AppSettings::achPuzzTypeCards, shown);
      return card;
    }
    case FollowUpKind::AppRating:
      // Stores the level just solved, not the threshold it met, which is what appRatingDue
      // compares against.
      settings.set(AppSettings::appRatingAskedOn, info.level);
      services.appRater.ratingMomentHappened();
      return nullptr;
    case FollowUpKind::Milestone: {
      const auto [index, title] = *services.levelsAchieve.levelShareCardInfo(info.level);
      auto card = cards.shareAch(parent, kMilestonePicture + std::to_string(index) + ".png", title,
                                 levelsPassedText(info.level));
      settings.set(AppSettings::achCardShared, info.level);
      return card;
    }
    case FollowUpKind::Progress:
      return cards.showStarCong(parent);
  }
  // Every case returns, so only a value outside the enum gets here.
  return nullptr;
}

}  // namespace tarvok::game
