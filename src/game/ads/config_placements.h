#pragma once
// The full-screen placements and their chains, built once from the configured network list:
// "enterance" and "P1" everywhere, "BACK" on Android.
#include <map>
#include <string>

#include "game/ads/comm_placement.h"

namespace tarvok::game {

class AppConfiguration;
struct ConfigNetworksIds;

struct ConfigPlacements {
  static constexpr const char* kEntrance = "enterance";
  static constexpr const char* kP1 = "P1";
  static constexpr const char* kBack = "BACK";
  static constexpr const char* kTag = "config_placements";

  // Unknown network names are skipped with a log line; a list of none gives empty chains.
  static std::map<std::string, CommPlacement> fsPlacements(AppConfiguration& config,
                                                           const ConfigNetworksIds& ids,
                                                           AdNetwork& admob, bool android);
};

}  // namespace tarvok::game
