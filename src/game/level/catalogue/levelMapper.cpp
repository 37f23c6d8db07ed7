#include "game/level/catalogue/levelMapper.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engine/core/Log.h"
#include "game/common/GameRandom.h"
#include "game/config/app_configuration.h"
#include "game/persistence/JsonValue.h"
#include "game/persistence/app_settings.h"

namespace tarvok::game {

using nlohmann::json;

namespace {

// A level or position written as decimal text ("37"), as an object-keyed map holds it.
std::optional<int> decimalKey(const std::string& key) {
  if (key.empty() || key.size() > 9) return std::nullopt;
  for (char c : key) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  int v = std::atoi(key.c_str());
  return v >= 1 ? std::optional<int>(v) : std::nullopt;
}

std::optional<int> positiveInt(const json& v) {
  auto n = json_value::integer(v);
  if (!n || *n < 1 || *n > 1000000000) return std::nullopt;
  return static_cast<int>(*n);
}

constexpr int kLevelCap = static_cast<int>(AppSettings::kLevelCap);

}  // namespace

LevelMapper::LevelMapper(const Catalogue& catalogue, IoUtils& io, const AppConfiguration& config,
                         GameRandom& random, bool debug)
    : catalogue_(catalogue),
      config_(config),
      random_(random),
      debug_(debug),
      store_(io, kFileName) {}

void LevelMapper::load() {
  if (loaded_) return;
  loaded_ = true;
  // The map: element k of an array is level k + 1 (nulls are gaps); an object is keyed by the
  // level in decimal. Only levels up to the level cap mapped to positions inside the
  // catalogue are mappings; anything else is dropped, as if the level had never been dealt
  // (it is dealt again when it opens).
  json stored = store_.get(kMapKey);
  auto keep = [&](std::optional<int> level, std::optional<int> pos) {
    if (level && pos && *level <= kLevelCap && *pos <= maxLevel()) map_[*level] = *pos;
  };
  if (stored.is_array()) {
    const size_t n = std::min<size_t>(stored.size(), static_cast<size_t>(kLevelCap));
    for (size_t i = 0; i < n; ++i) keep(static_cast<int>(i) + 1, positiveInt(stored[i]));
  } else if (stored.is_object()) {
    for (auto& [key, value] : stored.items()) keep(decimalKey(key), positiveInt(value));
  }
  // Skipped positions, read once: a list indexed by position (element k is position k + 1),
  // or an object keyed by position; an entry that is present and not false skips.
  json skip = config_.get(AppConfiguration::skippedLevels);
  auto marks = [](const json& v) { return !v.is_null() && !(v.is_boolean() && !v.get<bool>()); };
  if (skip.is_array()) {
    for (size_t i = 0; i < skip.size(); ++i) {
      if (marks(skip[i])) skipped_.insert(static_cast<int>(i) + 1);
    }
  } else if (skip.is_object()) {
    for (auto& [key, value] : skip.items()) {
      if (auto pos = decimalKey(key); pos && marks(value)) skipped_.insert(*pos);
    }
  }
}

const std::map<int, int>& LevelMapper::levelsMap() {
  load();
  return map_;
}

bool LevelMapper::skipped(int position) const {
  return skipped_.count(position) > 0;
}

std::set<int> LevelMapper::usedPositions() const {
  std::set<int> used;
  for (const auto& [level, pos] : map_) used.insert(pos);
  return used;
}

// A position left out of the catalogue for a bad record is never dealt: it has no puzzle.
bool LevelMapper::playable(int position, const std::set<int>& used) const {
  return !used.count(position) && !skipped(position) && catalogue_.at(position) != nullptr;
}

void LevelMapper::store() {
  json arr = json::array();
  if (!map_.empty()) {
    const int last = map_.rbegin()->first;
    for (int level = 1; level <= last; ++level) {
      auto it = map_.find(level);
      arr.push_back(it == map_.end() ? json() : json(it->second));
    }
  }
  store_.set(kMapKey, std::move(arr));
}

std::optional<int> LevelMapper::draw() {
  const int limit2 = static_cast<int>(config_.getInt(AppConfiguration::lvlMapLimit2));
  const auto used = usedPositions();
  std::vector<int> early, late;
  for (int p = 1; p <= maxLevel(); ++p) {
    if (!playable(p, used)) continue;
    (p <= limit2 ? early : late).push_back(p);
  }
  const auto& from = early.empty() ? late : early;
  if (from.empty()) return std::nullopt;
  return from[static_cast<size_t>(random_.between(0, static_cast<int64_t>(from.size()) - 1))];
}

std::optional<int> LevelMapper::inOrder(int level) const {
  const auto used = usedPositions();
  // Its own position serves a fixed level even when skipped; past it, the next usable one.
  if (catalogue_.at(level) && !used.count(level)) return level;
  for (int p = level + 1; p <= maxLevel(); ++p) {
    if (playable(p, used)) return p;
  }
  return std::nullopt;
}

std::optional<PuzzleRecord> LevelMapper::getLevel(int level) {
  if (level < 1 || level > kLevelCap) return std::nullopt;
  int position = 0;
  if (debug_) {
    position = level;
  } else {
    load();
    const bool fixed = level <= config_.getInt(AppConfiguration::lvlMapLimit1);
    auto it = map_.find(level);
    if (it != map_.end() && catalogue_.at(it->second)) {
      position = it->second;
    } else {
      // A level not dealt yet, or dealt a record that an update of the catalogue has made
      // unusable. The early levels follow the catalogue; one whose record cannot be used
      // takes the next usable record in that order, so that no bad record can stop a player.
      // Every stored level keeps its position. Stored like a draw, so that a later change of
      // the limit leaves them where they were.
      if (it != map_.end()) map_.erase(it);
      auto chosen = fixed ? inOrder(level) : draw();
      if (!chosen) return std::nullopt;
      position = *chosen;
      map_[level] = position;
      store();
    }
  }
  const PuzzleRecord* rec = catalogue_.at(position);
  if (!rec) return std::nullopt;
  PuzzleRecord served = *rec;
  served.id = position;
  return served;
}

bool LevelMapper::hasNext() {
  load();
  const auto used = usedPositions();
  for (int p = 1; p <= maxLevel(); ++p) {
    if (playable(p, used)) return true;
  }
  return false;
}

}  // namespace tarvok::game
