#pragma once
// Every ad unit, network key and backend key of the game, per platform.
#include <string>

namespace tarvok::game {

class AppConfiguration;

struct ConfigNetworksIds {
  std::string admob_entrance_unit;
  std::string admob_unit_p1;
  std::string admob_ingame_banner;
  std::string admobVideo_unitId;
  std::string admob_app_id;
  std::string parseUrl;
  std::string parseAppId;
  std::string parseRestKey;
  std::string parseClKey;
  std::string fyber_app_id;
  std::string fyber_token;
  std::string tapjoy_appKey;  // no value
  std::string analytics_property_id;
  std::string chartboost_app_id;
  std::string chartboost_signature;
  std::string chartboost_location = "Startup";
  std::string adfalcon_site_id;
  std::string adcolony_app_id;
  std::string vungle_app_id;
  std::string unityads_game_id;
  // The consent platform's test device.
  std::string consent_test_device;

  // The backend keys come from the configuration when it sets them.
  static ConfigNetworksIds forPlatform(bool ios, const AppConfiguration& config);
};

}  // namespace tarvok::game
