#pragma once
// The phone's services the game calls, as the interfaces the platform layer defines. The app
// chooses and builds them for the device it runs on (the desktop stand-ins today) and hands
// them to the App, which keeps only these references: a phone build changes the app, not the
// game.
namespace tarvok::platform {
class AdSdk;
class ConsentPlatform;
class OfferwallService;
class PhotoPicker;
class AnalyticsService;
class CrashReporting;
class GameServices;
class LocalNotifications;
class PushNotifications;
class RemoteConfig;
class Store;
class StoreReview;
class Systemshare;
}  // namespace tarvok::platform

namespace tarvok::game {

struct PlatformServices {
  platform::CrashReporting& crashReporting;
  platform::AnalyticsService& analytics;
  platform::Systemshare& systemshare;
  platform::LocalNotifications& localNotifications;
  platform::PushNotifications& push;
  platform::GameServices& gameServices;
  platform::StoreReview& storeReview;
  platform::Store& store;
  platform::AdSdk& ads;
  platform::ConsentPlatform& consent;
  platform::OfferwallService& offerwalls;
  platform::RemoteConfig& remoteConfig;
  platform::PhotoPicker& photoPicker;
};

}  // namespace tarvok::game
