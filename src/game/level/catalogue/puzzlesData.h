#pragma once
// Puzzle type codes and the topic each one counts for in the topic achievements.
#include <optional>
#include <string>

#include "game/level/catalogue/PuzzleRecord.h"

namespace tarvok::game {

class PuzzlesData {
 public:
  // "gen", "body", ... "year" for t = 1..17; nothing otherwise.
  static std::optional<std::string> typeName(int t);
  // The topic of the record's type; body, tools, math and year count as gen.
  static std::optional<std::string> getAchType(const PuzzleRecord& record);
  static std::optional<std::string> topicOf(int t);
};

}  // namespace tarvok::game
