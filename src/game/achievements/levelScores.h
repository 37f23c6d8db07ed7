#pragma once
// What a solved level means for the achievements and the game service: the topic and
// first-hit achievements of levels above 10, whether a topic's share card is due, the pin
// achievements, and the leaderboards with the player's rank. The level scene calls this after
// every solve and every wrong pin.
#include <cstdint>
#include <optional>
#include <string>

namespace tarvok::game {

class Aches;
class AppConfiguration;
class AppSettings;
class CommGGGameCenter;

class LevelScores {
 public:
  LevelScores(Aches& aches, CommGGGameCenter& gameCenter, const AppConfiguration& config,
              AppSettings& settings)
      : aches_(aches), gameCenter_(gameCenter), config_(config), settings_(settings) {}
  LevelScores(const LevelScores&) = delete;
  LevelScores& operator=(const LevelScores&) = delete;

  // A solved level's topic and first-hit run step their achievements: the combo milestone.
  std::optional<int> levelSolved(const std::string& topic, bool firstHit);
  // A topic's card is offered once: due while the topic is filled and not yet among
  // `achPuzzTypeCards` (the solved dialog adds it there when shown).
  bool topicCardDue(const std::string& topic) const;
  // "farm5", "farm10", ...
  void unlock(const std::string& achievement);
  // The first-hit run, counted over the levels where topics count.
  int64_t currentCombo() const;
  // Signed in: the level goes to the levels board (none when level is 0, past the
  // catalogue's last level), a new best run to the combo board, and with `showRankInGame`
  // the player's rank on the levels board is kept in `rankNum` and `rankOnLevel`.
  void submitScores(int level, int combos, bool newBestCombo);

 private:
  Aches& aches_;
  CommGGGameCenter& gameCenter_;
  const AppConfiguration& config_;
  AppSettings& settings_;
};

}  // namespace tarvok::game
