/*
 * Fills one ConfigNetworksIds from built-in constants. The ad network, analytics and consent ids
 * mostly come from the branch for the platform, while the four backend values can be replaced by
 * the configuration. The result is a plain copy, so a configuration value that changes later is
 * seen only by calling forPlatform again.
 */
#include "game/ads/config_networks_ids.h"

#include "game/config/app_configuration.h"

namespace tarvok::game {

namespace {
// Takes the configured value only when it is a non-empty string; anything else yields the
// fallback. With parseAppId set to the number 7 or to an empty string, iOS still gets
// "tarvok-ios".
std::string configured(const AppConfiguration& config, const char* key, std::string fallback) {
  const auto v = config.get(key);
  if (v.is_string() && !v.get<std::string>().empty()) return v.get<std::string>();
  return fallback;
}
}  // namespace

ConfigNetworksIds ConfigNetworksIds::forPlatform(bool ios, const AppConfiguration& config) {
  ConfigNetworksIds ids;
  if (ios) {
    ids.admob_entrance_unit = "ca-app-pub-0000000000000000/2000000001";
    ids.admob_unit_p1 = "ca-app-pub-0000000000000000/2000000002";
    ids.admob_ingame_banner = "ca-app-pub-0000000000000000/2000000004";
    ids.admobVideo_unitId = "ca-app-pub-0000000000000000/2000000005";
    ids.admob_app_id = "ca-app-pub-0000000000000000~2000000000";
    ids.analytics_property_id = "UA-00000000-2";
    ids.chartboost_app_id = "tarvok-ios-cb";
    ids.chartboost_signature = "tarvok-ios-cb-signature";
    ids.adfalcon_site_id = "tarvok-ios-adfalcon";
    ids.adcolony_app_id = "tarvok-ios-adcolony";
    ids.vungle_app_id = "tarvok-ios-vungle";
    ids.unityads_game_id = "2000000";
    ids.consent_test_device = "00000000-0000-0000-0000-000000000002";
  } else {
    ids.admob_entrance_unit = "ca-app-pub-0000000000000000/1000000001";
    ids.admob_unit_p1 = "ca-app-pub-0000000000000000/1000000002";
    ids.admob_ingame_banner = "ca-app-pub-0000000000000000/1000000004";
    ids.admobVideo_unitId = "ca-app-pub-0000000000000000/1000000005";
    ids.admob_app_id = "ca-app-pub-0000000000000000~1000000000";
    ids.analytics_property_id = "UA-00000000-1";
    ids.chartboost_app_id = "tarvok-android-cb";
    ids.chartboost_signature = "tarvok-android-cb-signature";
    ids.adfalcon_site_id = "tarvok-android-adfalcon";
    ids.adcolony_app_id = "tarvok-android-adcolony";
    ids.vungle_app_id = "tarvok-android-vungle";
    ids.unityads_game_id = "1000000";
    ids.consent_test_device = "0000000000000000000000000000000A";
  }
  // Of these four, only the application id has a fallback that differs by platform.
  ids.parseUrl = configured(config, "parseUrl", "https://backend.qorvil.example/parse");
  ids.parseAppId = configured(config, "parseAppId", ios ? "tarvok-ios" : "tarvok-android");
  ids.parseRestKey = configured(config, "parseRestKey", " ");
  ids.parseClKey = configured(config, "parseClKey", " ");
  // Both platforms share the Fyber values. tapjoy_appKey and chartboost_location are not set in
  // this function and keep what the struct gives them.
  ids.fyber_app_id = "100000";
  ids.fyber_token = "tarvok-fyber-token";
  return ids;
}

}  // namespace tarvok::game
