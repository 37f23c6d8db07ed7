/*
 * Turns the highest solved level into progress on a fixed table of milestones, and picks the share
 * card for a level from the same table. Reports depend on the level count saved by the previous
 * report, which tells what is new; cards depend on a separate saved count of the last milestone
 * shared. Milestone indexes start at 1, so each lookup subtracts one for the row.
 */
#include "game/achievements/levelsAchieve.h"

#include <algorithm>
#include <array>

#include "game/achievements/comm_GGGameCenter.h"
#include "game/persistence/app_settings.h"

namespace tarvok::game {

namespace {

struct Milestone {
  int64_t levels;
  const char* title;
  const char* androidId;
};

// Rows must stay in ascending order: solvedLevels takes the row before as a milestone's lower
// bound, and levelShareCard stops at the first goal reached from the top.
constexpr std::array<Milestone, LevelsAchieve::kMilestones> kMilestoneRows = {{
    {10, "بداية الطريق", "CgkIqorvilTarvokEAIQHw"},
    {30, "تستاهل دراجة", "CgkIqorvilTarvokEAIQIA"},
    {100, "تستاهل دراجة نارية", "CgkIqorvilTarvokEAIQIQ"},
    {200, "تستاهل سيارة", "CgkIqorvilTarvokEAIQIg"},
    {400, "تستاهل قطار", "CgkIqorvilTarvokEAIQIw"},
    {600, "تستاهل طيارة", "CgkIqorvilTarvokEAIQJA"},
    {800, "تستاهل مكوك", "CgkIqorvilTarvokEAIQJQ"},
}};

}  // namespace

// The 0 for index 0 gives the first milestone its lower bound in solvedLevels.
int64_t LevelsAchieve::milestoneLevels(int index) {
  if (index < 1 || index > kMilestones) return 0;
  return kMilestoneRows[static_cast<size_t>(index - 1)].levels;
}

std::optional<std::string> LevelsAchieve::milestoneId(int index, bool ios) {
  if (index < 1 || index > kMilestones) return std::nullopt;
  if (ios) return "tarvok_lvl" + std::to_string(milestoneLevels(index));
  return std::string(kMilestoneRows[static_cast<size_t>(index - 1)].androidId);
}

std::optional<bool> LevelsAchieve::solvedLevels(int64_t n) {
  if (!gameCenter_.isConnected()) return std::nullopt;
  const int64_t m = settings_.getInt(AppSettings::Ach_submitedLvls);
  if (n <= m) return false;
  // With m = 25 and n = 45, the goal of 100 gets 45 on both platforms, as a percentage on iOS and
  // as steps on Android. The goal of 30 gets 100 percent on iOS, but on Android only the 5 steps
  // still lacking. The goal of 10 was passed before, and those from 200 up have not begun.
  for (int i = kMilestones; i >= 1; --i) {
    const int64_t goal = milestoneLevels(i);
    const int64_t previous = milestoneLevels(i - 1);
    if (m >= goal || n < previous) continue;
    int64_t value = 0;
    if (ios_) {
      value = std::min<int64_t>(n * 100 / goal, 100);
    } else if (previous <= m) {
      // Steps were reported up to m before: add what is new.
      value = std::min(n - m, goal - m);
    } else {
      // The first report of this milestone: every level counts.
      value = std::min(n, goal);
    }
    if (value <= 0) continue;
    gameCenter_.unlockAchievement(*milestoneId(i, ios_), static_cast<double>(value));
  }
  // Saved after the loop, which needs the old count throughout; a repeated call with the same n
  // then adds no steps twice.
  settings_.set(AppSettings::Ach_submitedLvls, n);
  return true;
}

std::optional<int> LevelsAchieve::levelShareCard(int64_t level) const {
  for (int i = kMilestones; i >= 2; --i) {
    const int64_t goal = milestoneLevels(i);
    if (goal > level) continue;
    // Only the highest milestone reached is considered. At level 250 that is 200: if it was
    // already shared, no lower card is offered instead.
    if (goal > settings_.getInt(AppSettings::achCardShared)) return i;
    return std::nullopt;
  }
  return std::nullopt;
}

std::optional<std::pair<int, std::string>> LevelsAchieve::levelShareCardInfo(int64_t level) const {
  auto i = levelShareCard(level);
  if (!i) return std::nullopt;
  return std::make_pair(*i, std::string(kMilestoneRows[static_cast<size_t>(*i - 1)].title));
}

}  // namespace tarvok::game
