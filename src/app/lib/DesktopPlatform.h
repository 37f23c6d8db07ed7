#pragma once
// The platform's services on the desktop: the stand-ins that record what the game asked of
// the phone in the event log, chosen and built here and handed to the game as the platform's
// interfaces. The driver's "platform" command steers them, and the driver's "state" reports
// what they hold. A phone build replaces this file, not the game.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/shell/PlatformServices.h"
#include "platform/ads.h"
#include "platform/analytics.h"
#include "platform/gameServices.h"
#include "platform/localNotifications.h"
#include "platform/photoPicker.h"
#include "platform/pushNotifications.h"
#include "platform/remoteConfig.h"
#include "platform/store.h"
#include "platform/storeReview.h"
#include "platform/systemshare.h"

namespace tarvok::engine {
class Engine;
class Driver;
struct DriverReply;
}  // namespace tarvok::engine

namespace tarvok::app {

class DesktopPlatform {
 public:
  // installed: the social apps on the device (--installed).
  // adsOn false (--ads off): every ad request fails, as on a device without a network.
  DesktopPlatform(engine::Engine& engine, std::vector<std::string> installed = {},
                  bool adsOn = true);
  DesktopPlatform(const DesktopPlatform&) = delete;
  DesktopPlatform& operator=(const DesktopPlatform&) = delete;

  game::PlatformServices services();

  // Adds the stand-ins' fields to the driver's "state" answer: "installed", "push", "ads",
  // "store" and "remoteConfig".
  void describeState(nlohmann::json& state) const;
  // Adds "platform" {service, ...}: installed, gameServices, push, pushToken, ads, store,
  // remoteConfig, photo.
  void addDriverCommands(engine::Driver& driver);

  platform::DesktopCrashReporting crashReporting;
  platform::DesktopAnalytics analytics;
  platform::DesktopSystemshare systemshare;
  platform::DesktopLocalNotifications localNotifications;
  platform::DesktopPushNotifications push;
  platform::DesktopGameServices gameServices;
  platform::DesktopStoreReview storeReview;
  platform::DesktopStore store;
  platform::DesktopAdNetwork ads;
  platform::DesktopRemoteConfig remoteConfig;
  platform::DesktopPhotoPicker photoPicker;

 private:
  engine::DriverReply command(const nlohmann::json& c);
  engine::DriverReply installedCommand(const nlohmann::json& c);
  engine::DriverReply gameServicesCommand(const nlohmann::json& c);
  engine::DriverReply pushCommand(const nlohmann::json& c);
  engine::DriverReply pushTokenCommand(const nlohmann::json& c);
  engine::DriverReply adsCommand(const nlohmann::json& c);
  engine::DriverReply remoteConfigCommand(const nlohmann::json& c);
  engine::DriverReply photoCommand(const nlohmann::json& c);
  engine::DriverReply storeCommand(const nlohmann::json& c);
};

}  // namespace tarvok::app
