/*
 * Walks the configured addresses in the order of kNetworks and keeps the first usable one with its
 * network's name. Once kept, the link is returned without reading the configuration again.
 */
#include "game/social/comm_follow.h"

#include "engine/core/Log.h"
#include "game/config/app_configuration.h"
#include "platform/systemshare.h"

namespace tarvok::game {

CommFollow::CommFollow(const AppConfiguration& configuration,
                       const platform::Systemshare& systemshare)
    : configuration_(configuration), systemshare_(systemshare) {}

std::optional<std::string> CommFollow::getMyNetworkLink() {
  if (link_) return link_;
  const nlohmann::json links = configuration_.get(AppConfiguration::followUsLinks);
  if (!links.is_array()) {
    engine::logLine("comm_follow", "followUsLinks is not a list: no follow link");
    return std::nullopt;
  }
  // Addresses pair with networks by position, and the shorter list sets the end. With "xxx" first
  // and a number second, only the third entry, Facebook, can qualify.
  for (size_t i = 0; i < std::size(kNetworks) && i < links.size(); ++i) {
    if (!links[i].is_string()) continue;
    const std::string address = links[i].get<std::string>();
    if (address.empty() || address == kSwitchedOff) continue;
    if (!systemshare_.isServiceInstalled(kNetworks[i].name)) continue;
    link_ = address;
    name_ = kNetworks[i].arabicName;
    return link_;
  }
  return std::nullopt;
}

}  // namespace tarvok::game
