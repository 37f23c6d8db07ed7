/*
 * Builds the chains that full-screen ads are tried from. One walk over the configured network
 * names fills the entrance and P1 chains side by side, so both try the networks in the configured
 * order, each with its own ad unit.
 */
#include "game/ads/config_placements.h"

#include "engine/core/Log.h"
#include "game/ads/config_networks_ids.h"
#include "game/config/app_configuration.h"

namespace tarvok::game {

std::map<std::string, CommPlacement> ConfigPlacements::fsPlacements(AppConfiguration& config,
                                                                    const ConfigNetworksIds& ids,
                                                                    AdNetwork& admob,
                                                                    bool android) {
  std::vector<CommPlacement::Entry> entrance, p1;
  const auto names = config.pick(AppConfiguration::interstitialNetworks);
  if (names.is_array()) {
    for (auto& n : names) {
      if (n.is_string() && n.get<std::string>() == "admob") {
        entrance.push_back({&admob, ids.admob_entrance_unit});
        p1.push_back({&admob, ids.admob_unit_p1});
      } else {
        engine::logLine(kTag, "unknown interstitial network " + n.dump() + " skipped");
      }
    }
  } else if (!names.is_null()) {
    // A null list counts as nothing configured and stays quiet; any other type is worth a log
    // line. Both leave the two chains empty.
    engine::logLine(kTag, "interstitial networks are not a list: " + names.dump());
  }
  std::map<std::string, CommPlacement> out;
  // Both placements are added even when their chains are empty, so a lookup by name still finds
  // them and getCurrent gives null.
  out.emplace(kEntrance, CommPlacement(kEntrance, std::move(entrance)));
  out.emplace(kP1, CommPlacement(kP1, std::move(p1)));
  if (android) {
    // BACK does not depend on the network list: its single entry is AdMob with the ad unit text
    // from the configuration.
    out.emplace(
        kBack,
        CommPlacement(kBack, {{&admob, config.getText(AppConfiguration::crossBackPlacement)}}));
  }
  return out;
}

}  // namespace tarvok::game
