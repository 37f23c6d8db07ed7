#pragma once
// The play achievements: runs of levels solved with the first pin (combos), progress per
// puzzle topic and the one-off deeds. Everything reported while the player is signed out
// waits in the store "aches" and goes out after the next sign-in.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "game/persistence/comm_datasaver.h"

namespace tarvok::game {

class CommGGGameCenter;
class NetworkClock;

class Aches {
 public:
  static constexpr const char* kFileName = "aches";
  static constexpr const char* kTag = "Aches";
  // Levels up to this one teach the game: they count for no combo and no topic.
  static constexpr int64_t kCountedAbove = 10;
  static constexpr int64_t kAddictedDays = 7;
  static constexpr int64_t kLogoTapsKept = 5;
  static constexpr int64_t kFollowerTaps = 3;

  // The store's keys.
  static constexpr const char* currCombo = "currCombo";
  static constexpr const char* maxCombo = "maxCombo";
  static constexpr const char* achIdToInc = "achIdToInc";
  static constexpr const char* achIdToIncAgg = "achIdToIncAgg";
  static constexpr const char* logoTappedCount = "logoTappedCount";

  struct PuzzTypeInfo {
    int64_t count = 0;
    std::string title;  // the topic card's title
    std::string name;   // the topic's name on the card
  };

  Aches(CommGGGameCenter& gameCenter, IoUtils& io, const NetworkClock& clock, bool ios);
  Aches(const Aches&) = delete;
  Aches& operator=(const Aches&) = delete;

  // A solved level of the topic: a first-pin solve steps the topic and the run, any other
  // solve ends the run. The index (1..5) of a combo level the run just reached as a new best.
  std::optional<int> levelSolved(const std::optional<std::string>& topic, bool firstHit);
  // As the level scene asks after each solve: levels up to kCountedAbove count for nothing.
  std::optional<int> levelSolvedAt(int64_t level, const std::optional<std::string>& topic,
                                   bool firstHit);
  // A one-off (no value) or a progress step: on Android steps to add, on iOS the percentage
  // of completion reached. Queued while the player is signed out.
  void unlock(const std::string& key, std::optional<double> progress = std::nullopt);
  // Sends the queue; kept whole while the player is signed out.
  void submit();
  void aggregateOpens(int64_t days);
  void logoTapped();

  int64_t getCurrCombo() const;
  int64_t getMaxCombo() const;
  // 1 -> 5, 2 -> 10, 3 -> 20, 4 -> 30, 5 -> 50; nothing for another index.
  static std::optional<int64_t> getComboLevels(int index);
  bool isFilledPuzzType(const std::string& topic) const;
  // Nothing for a name that is no topic.
  std::optional<PuzzTypeInfo> getPuzzTypeInfo(const std::string& topic) const;
  // The solves a topic needs; nothing for a name that is no topic.
  static std::optional<int64_t> topicTarget(std::string_view topic);

  // The platform's identifier of an achievement key; nothing for a key the platform lacks.
  static std::optional<std::string> platformId(std::string_view key, bool ios);

  // Identifier -> queued value (a number, or true for a one-off).
  nlohmann::json queue() const;
  int64_t topicCount(const std::string& topic) const;

 private:
  int64_t readInt(const char* key) const;
  nlohmann::json readMap(const char* key) const;
  // Reports or queues one identifier with its value (true: completed).
  void report(const std::string& id, const nlohmann::json& value);

  CommGGGameCenter& gameCenter_;
  const NetworkClock& clock_;
  bool ios_;
  CommDatasaver store_;
};

}  // namespace tarvok::game
