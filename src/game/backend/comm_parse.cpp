/*
 * Looks up the platform's backend values and starts the client with them; a client already started
 * spares the lookup.
 */
#include "game/backend/comm_parse.h"

#include "game/ads/config_networks_ids.h"
#include "game/backend/parse_mod_wrapper.h"
#include "game/config/comm_device.h"

namespace tarvok::game {

void CommParse::init() {
  if (wrapper_.started()) return;
  const auto ids = ConfigNetworksIds::forPlatform(device_.isiOS, config_);
  wrapper_.init(ids.parseUrl, ids.parseAppId, ids.parseRestKey);
}

}  // namespace tarvok::game
