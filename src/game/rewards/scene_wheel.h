#pragma once
// The fortune-wheel scene (scene_wheel): the wheel, the button that spins it (or, without
// spins, the buttons that earn one by a video or buy more), the player's counts in the header
// and the way home. One spin a day is granted by the shell's daily check.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Events.h"
#include "engine/core/Scope.h"
#include "engine/scene/Scene.h"
#include "game/ads/AdFaces.h"
#include "game/rewards/FortuneWheel.h"
#include "game/rewards/MorphingLabel.h"

namespace tarvok::engine {
class Engine;
class SceneManager;
class Text;
}  // namespace tarvok::engine

namespace tarvok::game {

class AddCoins;
class Aches;
class AppConfiguration;
class AppSettings;
class CoinsManager;
class CommAnalytics;
class CrashReport;
class CommDevice;
class CommEventRecorder;
class GameRandom;
class NetworkClock;
class Popup;
class Sounds;
class Utils;
struct OnCoinsChanged;
struct SceneNavigation;

struct WheelServices {
  engine::Engine& engine;
  const CommDevice& commDevice;
  AppConfiguration& appConfiguration;
  AppSettings& appSettings;
  CommEventRecorder& eventRecorder;
  GameRandom& random;
  SceneNavigation& sceneNavigation;
  Utils& utils;
  Sounds& sounds;
  Popup& popup;
  CoinsManager& coinsManager;
  const NetworkClock& networkClock;
  CommAnalytics& analytics;
  CrashReport& crashReport;
  Aches& aches;
  // The earn-a-spin video (none: the popup says there is no video) and the entrance ad on the
  // way home, unless one was shown within adsFsSpanSec.
  WheelAds& ads;
  // The buy dialog (iOS).
  AddCoins& addCoins;
};

class SceneWheel : public engine::Scene {
 public:
  static constexpr const char* kName = "scene_wheel";
  static constexpr const char* kDefaultReturn = "scene_main_menu";
  static constexpr const char* kSeenHelp = "seen wheel help";
  static constexpr int64_t kSlideMs = 300;
  static constexpr int64_t kShakeAfterMs = 600;
  static constexpr int64_t kMorphMs = 500;
  static constexpr double kHeaderHeight = 92;

  static constexpr const char* kSpinText = "تدوير";
  static constexpr const char* kVideoText = "تدوير إضافي";
  static constexpr const char* kVideoLine = "شاهد إعلان";
  static constexpr const char* kBuyText = "قم بشراء";
  static constexpr const char* kBuyLine = "تدويرات إضافية";
  static constexpr const char* kOk = "حسنا";
  static constexpr const char* kNoVideoTitle = "تدوير إضافي";
  static constexpr const char* kNoVideoText = "لا يتوفر فيديو حالياً, حالو لاحقاً";
  static constexpr const char* kBuyTitle = "شراء تدويرات إضافية";
  static constexpr const char* kBuySoonText = "سيتم إضافة هذه الامكانية قريباً";
  static constexpr const char* kHelpTitle = "دولاب المساعدات";
  static constexpr const char* kHelpText = "كل يوم ستحصل على فرصة جديدة لتدوير الدولاب";
  static constexpr const char* kNoClockText = "تأكد من إتصالك بإنترنت لتحصل على الدولاب اليومي";

  explicit SceneWheel(WheelServices& services);
  ~SceneWheel() override;

  void create(engine::Group& view, const nlohmann::json& params) override;
  void show(engine::Phase phase, const nlohmann::json& params) override;
  void hide(engine::Phase phase) override;

  FortuneWheel* wheel() const { return wheel_.get(); }
  // The slot the last spin of this visit drew (from 1); 0 before the first.
  int lastSlot() const { return wheel_ ? wheel_->lastSlot() : 0; }
  bool hasNewDay() const { return hasNewDay_; }
  const std::string& returnTo() const { return returnTo_; }

 private:
  void buildButtons(engine::Group& view, double scale);
  void buildHeader(engine::Group& view);
  void repaintCounters();
  void onSpinTap();
  void onVideoTap();
  void onBuyTap();
  void onHome();
  void spinComplete(const std::shared_ptr<Prize>& prize);
  void showOnly(engine::DisplayObject* button);
  void infoPopup(const char* title, const char* text);
  void onCoinsChanged(const OnCoinsChanged& e);

  WheelServices& services_;
  std::string returnTo_ = kDefaultReturn;
  nlohmann::json boardLevel_;
  bool hasNewDay_ = false;
  bool leaving_ = false;
  double wheelY_ = 0;

  std::shared_ptr<engine::Group> spinButton_, videoButton_, buyButton_;
  bool spinEnabled_ = true;
  bool takingSpin_ = false;
  std::unique_ptr<MorphingLabel> count_;
  struct Counter {
    std::shared_ptr<engine::Text> number;
    double room = 0;  // between the picture to its left (or the home button) and its own
  } radar_, compass_, three_, pins_;

  engine::Subscription coinsSub_;
  engine::Scope motions_;  // the scene's running animations, cancelled as it leaves
  std::unique_ptr<FortuneWheel> wheel_;
};

void registerSceneWheel(engine::SceneManager& scenes, WheelServices& services);

// Pays the prize of a turn whose spin was taken but whose prize the process did not live to
// pay (the wheel was turning when it died), once, at start-up.
void payPendingWheelPrize(AppSettings& settings, const PrizeServices& prizes, Aches& aches);

}  // namespace tarvok::game
