/*
 * Passes the results of a solved level on: achievement steps go straight to Aches, while board
 * scores are sent only when signed in. The player's rank comes back through a callback that writes
 * it to the settings.
 */
#include "game/achievements/levelScores.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "game/achievements/Aches.h"
#include "game/achievements/comm_GGGameCenter.h"
#include "game/config/app_configuration.h"
#include "game/persistence/JsonValue.h"
#include "game/persistence/app_settings.h"

namespace tarvok::game {

std::optional<int> LevelScores::levelSolved(const std::string& topic, bool firstHit) {
  return aches_.levelSolved(topic, firstHit);
}

bool LevelScores::topicCardDue(const std::string& topic) const {
  if (!aches_.isFilledPuzzType(topic)) return false;
  const nlohmann::json shown = settings_.get(AppSettings::achPuzzTypeCards);
  // A stored value that is not an array counts as no card shown yet.
  return !shown.is_array() || std::find(shown.begin(), shown.end(), topic) == shown.end();
}

void LevelScores::unlock(const std::string& achievement) {
  aches_.unlock(achievement);
}

int64_t LevelScores::currentCombo() const {
  return aches_.getCurrCombo();
}

void LevelScores::submitScores(int level, int combos, bool newBestCombo) {
  if (!gameCenter_.isConnected()) return;
  const std::string levelsBoard = config_.getText(AppConfiguration::LevelLBId);
  if (config_.getBool(AppConfiguration::showRankInGame)) {
    AppSettings& settings = settings_;
    // The answer may come after this call has returned, so the callback holds the settings
    // themselves and nothing of this object.
    gameCenter_.loadLocalPlayerScore(levelsBoard, [&settings](const nlohmann::json& entry) {
      const auto rank = entry.is_object() && entry.contains("rank")
                            ? json_value::integer(entry["rank"])
                            : std::nullopt;
      // An answer without a rank, such as the score of 0 that iOS gives a player with no entry,
      // leaves the stored rank as it was.
      if (!rank) return;
      settings.set(AppSettings::rankNum, *rank);
      settings.set(AppSettings::rankOnLevel, settings.getInt(AppSettings::maxSolvedLevelKey));
    });
  }
  if (level > 0) gameCenter_.setHighScore(levelsBoard, level);
  if (newBestCombo) {
    gameCenter_.setHighScore(config_.getText(AppConfiguration::ComboLBId), combos);
  }
}

}  // namespace tarvok::game
