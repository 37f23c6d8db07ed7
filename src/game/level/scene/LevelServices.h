#pragma once
// What the level scene and the parts it owns (the hint buttons, the out-of-pins panel, the
// solved dialog) use: the engine and the game modules, by reference, and nothing more. The
// App builds one for the whole run; a test builds the scene with the modules it needs.
#include "game/ads/AdFaces.h"
#include "game/level/scene/LevelHooks.h"

namespace tarvok::engine {
class Engine;
}

namespace tarvok::game {

class Aches;
class AddCoins;
class AdBanner;
class AppConfiguration;
class AppRater;
class AppSettings;
class AvatarShow;
class CommAnalytics;
class CommDevice;
class CoinsManager;
class CrashReport;
class GameRandom;
class GetHints;
class HintUtils;
class ImageUtil;
class LevelMapper;
class LevelsAchieve;
class LevelScores;
class NotificationsHandler;
class PinGenerator;
class Popup;
class ShareCards;
class Sounds;
class Utils;
struct SceneNavigation;

// The scene's own parts, each on unless a test looks at the scene without it. Off, the scene
// does the least a player would expect on its own: a solve goes straight to the next
// question, running out of pins stops the picture taking pins while a popup says so, and the
// avatar neither guides nor comments.
struct LevelParts {
  bool solvedDialog = true;
  bool noPinsPanel = true;
  // The avatar's guidance and the first level's tutorial; off, levels play without them.
  bool guidance = true;
};

struct LevelServices {
  engine::Engine& engine;
  const CommDevice& commDevice;
  AppConfiguration& appConfiguration;
  AppSettings& appSettings;
  GameRandom& random;
  SceneNavigation& sceneNavigation;
  Utils& utils;
  Sounds& sounds;
  ImageUtil& imageUtil;
  Popup& popup;
  CoinsManager& coinsManager;
  PinGenerator& pinGenerator;
  LevelMapper& levelMapper;
  CommAnalytics& analytics;
  CrashReport& crashReport;
  LevelScores& levelScores;
  NotificationsHandler& notifications;
  AvatarShow& avatar;
  // The earning offers (the out-of-pins panel's best one) and the get-hints dialog.
  HintUtils& hintUtils;
  GetHints& getHints;
  // The cards after a solve and the question shared with friends.
  Aches& aches;
  LevelsAchieve& levelsAchieve;
  AppRater& appRater;
  ShareCards& shareCards;
  // The buy and share-for-reward dialogs.
  AddCoins& addCoins;
  AdBanner& adBanner;  // the maker's other apps, shown with the out-of-pins panel now and then
  // The interstitial "P1", the banner, the video kept loaded, the consent or tracking ask.
  LevelAds& ads;
  // The modules still to come.
  LevelHooks& hooks;
  LevelParts parts;
};

}  // namespace tarvok::game
