#pragma once
// The home screen (scene_main_menu): the animated logo and title, the beating play button, the
// top row (settings, sharing the game, leaderboards, achievements), the daily-wheel button and
// the maker's logo tag. It leads to the level scene, the wheel, the settings panel and the
// progress restore. Built afresh on every visit, so every return replays the entrance.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Events.h"
#include "engine/core/Scope.h"
#include "engine/scene/Scene.h"
#include "game/ads/AdFaces.h"

namespace tarvok::engine {
class Engine;
class Group;
class Image;
class SceneManager;
}  // namespace tarvok::engine

namespace tarvok::platform {
class PhotoPicker;
}  // namespace tarvok::platform

namespace tarvok::game {

class AddCoins;
class Aches;
class AppConfiguration;
class AppSettings;
class Browser;
class CoinsManager;
class CouponForm;
class Coupons;
class CommAnalytics;
class CommDevice;
class CommFollow;
class CommGGGameCenter;
class CrashReport;
class GameShare;
class GetHints;
class LogoPromotion;
class NetworkClock;
class NotificationsHandler;
class Popup;
class ParseModWrapper;
class ProgressRestore;
class QuestionForm;
class SettingsPanel;
class ShareDialog;
class Sounds;
class Toast;
class Utils;
struct OnCoinsChanged;
struct SceneNavigation;
struct ShareDialogServices;

// What the menu asks of modules still to come. Each empty hook does the least a player would
// expect, as noted.
struct MenuHooks {
  // The platform's check that the game services' runtime is present and current. Empty: none.
  std::function<void()> checkGooglePlayServices;
};

struct MenuServices {
  engine::Engine& engine;
  const CommDevice& commDevice;
  AppConfiguration& appConfiguration;
  AppSettings& appSettings;
  SceneNavigation& sceneNavigation;
  Utils& utils;
  Sounds& sounds;
  Popup& popup;
  CoinsManager& coinsManager;
  const NetworkClock& networkClock;
  CommAnalytics& analytics;
  CrashReport& crashReport;
  Aches& aches;
  LogoPromotion& logoPromotion;
  CommGGGameCenter& gameCenter;
  NotificationsHandler& notifications;
  GameShare& gameShare;
  const ShareDialogServices& shareDialogServices;
  Coupons& coupons;
  // The maker's follow link and the address opener; the get-hints dialog.
  CommFollow& commFollow;
  Browser& browser;
  GetHints& getHints;
  // The buy and share-for-reward dialogs.
  AddCoins& addCoins;
  MenuAds& ads;
  MenuHooks& hooks;
  Toast& toast;
  ParseModWrapper& parse;
  platform::PhotoPicker& photoPicker;
};

class SceneMainMenu : public engine::Scene {
 public:
  static constexpr const char* kName = "scene_main_menu";
  static constexpr double kHeaderHeight = 100;
  static constexpr int64_t kSlideMs = 300;
  static constexpr int64_t kShareAchievementMs = 8000;
  static constexpr int64_t kWheelTurnMs = 4000;
  static constexpr int64_t kLogoDelayMs = 2000;
  static constexpr const char* kShareTitle = "أنشر اللعبة";
  static constexpr const char* kShareTitle2 = "ولا تبخل على أحبابك";

  explicit SceneMainMenu(MenuServices& services);
  ~SceneMainMenu() override;

  void create(engine::Group& view, const nlohmann::json& params) override;
  void show(engine::Phase phase, const nlohmann::json& params) override;
  void hide(engine::Phase phase) override;

  // Replaces the wheel button: turning when active, grey and still otherwise.
  void showWheel(bool active);
  void showDailyWheel();
  // Sharing the game: the share button and the settings panel's first row.
  void shareGame();
  // The coupon form (createForm); nothing while one is open.
  void createForm();
  CouponForm* couponForm() const { return couponForm_.get(); }
  // The question form (showSendQuestion); past the question limit, the "try later" popup
  // instead. Nothing while a form is open.
  void showSendQuestion();
  QuestionForm* questionForm() const { return questionForm_.get(); }
  void showBuyDialog();
  void showShareDialog(const nlohmann::json& reward);
  // The maker's account on a social network whose app is on the device; nothing when none.
  void openFollow();

  bool wheelActive() const { return wheelActive_; }
  SettingsPanel* panel() const { return panel_.get(); }
  ProgressRestore& restore() { return *restore_; }
  const ProgressRestore& restoreRef() const { return *restore_; }
  engine::Image* settingsButton() const { return settingsButton_.get(); }
  ShareDialog* shareDialog() const { return shareDialog_.get(); }
  // What the driver reports as the open panel or form: "settings", "couponForm",
  // "questionForm", "shareDialog" or "".
  std::string openPanel() const;

 private:
  void buildFooter(engine::Group& view);
  void buildPlay(engine::Group& view);
  void createTopButtons(engine::Group& view);
  void entranceAnim(engine::Group& view);
  void buildTitle(engine::Group& view);
  void buildLogoTag(engine::Group& view);
  void onPlay();
  void onWheel();
  void goTo(const std::string& scene);
  // A button that plays tap when pressed and acts when released.
  std::shared_ptr<engine::Image> topButton(engine::Group& view, const char* picture,
                                           const char* name, double x, double y,
                                           std::function<void()> act);

  MenuServices& services_;
  double s_ = 1;  // content height / 1422
  bool leaving_ = false;
  bool wheelActive_ = false;
  std::shared_ptr<engine::Image> wheel_;
  std::shared_ptr<std::function<void()>> wheelTurn_;
  std::shared_ptr<engine::Image> settingsButton_;
  engine::Subscription coinsSub_;
  engine::Scope motions_;  // the scene's running motions and timers, ended as it leaves
  engine::Scope lasting_;  // what outlives a leave (the share achievement)
  std::shared_ptr<ShareDialog> shareDialog_;
  std::unique_ptr<ProgressRestore> restore_;
  std::unique_ptr<CouponForm> couponForm_;
  std::unique_ptr<QuestionForm> questionForm_;
  std::unique_ptr<SettingsPanel> panel_;
};

void registerSceneMainMenu(engine::SceneManager& scenes, MenuServices& services);

}  // namespace tarvok::game
