#pragma once
// Which catalogue record serves as level n. The first levels follow the catalogue; later ones
// are drawn from the puzzles not yet played, the early part of the catalogue first. Every
// decision is stored ("level_mapper", key "map"), so a level keeps its puzzle across restarts.
#include <map>
#include <optional>
#include <set>

#include "game/level/catalogue/Catalogue.h"
#include "game/persistence/comm_datasaver.h"

namespace tarvok::game {

class AppConfiguration;
class GameRandom;

class LevelMapper {
 public:
  static constexpr const char* kFileName = "level_mapper";
  static constexpr const char* kMapKey = "map";

  LevelMapper(const Catalogue& catalogue, IoUtils& io, const AppConfiguration& config,
              GameRandom& random, bool debug = false);

  // The catalogue size.
  int maxLevel() const { return catalogue_.size(); }
  // The puzzle of a level (id set to its position), mapping it on first request; nothing
  // when no puzzle is left for it. A level whose position holds no usable record takes the
  // record the order gives next (a fixed early level: the next usable one in the catalogue;
  // a later level: a new draw), and keeps it.
  std::optional<PuzzleRecord> getLevel(int level);
  // True while some usable position is neither mapped nor skipped.
  bool hasNext();

  const std::map<int, int>& levelsMap();

 private:
  void load();
  bool skipped(int position) const;
  bool playable(int position, const std::set<int>& used) const;
  std::set<int> usedPositions() const;
  // A position not yet dealt, drawn from the early part of the catalogue first.
  std::optional<int> draw();
  // A fixed early level's position: its own, else the next usable one not yet dealt.
  std::optional<int> inOrder(int level) const;
  void store();

  const Catalogue& catalogue_;
  const AppConfiguration& config_;
  GameRandom& random_;
  bool debug_;
  CommDatasaver store_;
  bool loaded_ = false;
  std::map<int, int> map_;  // level -> catalogue position
  std::set<int> skipped_;
};

}  // namespace tarvok::game
