#pragma once
// The level-count milestones (10, 30, 100, 200, 400, 600 and 800 levels): their progress on
// the game service, and the milestone share cards the level scene offers.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace tarvok::game {

class AppSettings;
class CommGGGameCenter;

class LevelsAchieve {
 public:
  static constexpr int kMilestones = 7;

  LevelsAchieve(CommGGGameCenter& gameCenter, AppSettings& settings, bool ios)
      : gameCenter_(gameCenter), settings_(settings), ios_(ios) {}

  // Reports the progress of every milestone the highest solved level moved since the last
  // report. True when it reported, false when nothing was new, nothing when signed out.
  std::optional<bool> solvedLevels(int64_t highestSolved);
  // The index (2..7) of the milestone card due at this level, or nothing.
  std::optional<int> levelShareCard(int64_t level) const;
  // The index and title of that card.
  std::optional<std::pair<int, std::string>> levelShareCardInfo(int64_t level) const;

  // The level count of milestone 1..7 (0 for another index).
  static int64_t milestoneLevels(int index);
  static std::optional<std::string> milestoneId(int index, bool ios);

 private:
  CommGGGameCenter& gameCenter_;
  AppSettings& settings_;
  bool ios_;
};

}  // namespace tarvok::game
