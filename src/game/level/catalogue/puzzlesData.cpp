/*
 * Looks up the name or the topic of a puzzle type code in one fixed table, so the order of its
 * rows gives the codes their meaning.
 */
#include "game/level/catalogue/puzzlesData.h"

#include <array>

namespace tarvok::game {

namespace {

struct TypeRow {
  const char* name;
  const char* topic;
};

// Row t - 1 describes code t: t = 12 reads row 11, "flag". A row put anywhere but last renumbers
// the codes after it.
constexpr std::array<TypeRow, 17> kTypes = {{
    {"gen", "gen"},
    {"body", "gen"},
    {"tools", "gen"},
    {"part", "part"},
    {"sport", "sport"},
    {"map", "map"},
    {"find", "find"},
    {"math", "gen"},
    {"logo", "logo"},
    {"quiz", "quiz"},
    {"tech", "tech"},
    {"flag", "flag"},
    {"islam", "islam"},
    {"maze", "maze"},
    {"diff", "diff"},
    {"ball", "ball"},
    {"year", "gen"},
}};

}  // namespace

std::optional<std::string> PuzzlesData::typeName(int t) {
  if (t < 1 || t > 17) return std::nullopt;
  return kTypes[static_cast<size_t>(t - 1)].name;
}

std::optional<std::string> PuzzlesData::topicOf(int t) {
  if (t < 1 || t > 17) return std::nullopt;
  return kTypes[static_cast<size_t>(t - 1)].topic;
}

std::optional<std::string> PuzzlesData::getAchType(const PuzzleRecord& record) {
  return topicOf(record.t);
}

}  // namespace tarvok::game
