#pragma once
// The get-hints dialog: the modal overlay that lists every way to earn more of one resource
// right now (the offers of HintUtils). It goes by its close icon, the back key, the share and
// buy rows (which open their dialogs over the scene below), and by any change of the wallet
// while no video is ready: after a video's reward it stays only when another can be watched.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Events.h"
#include "engine/core/Scope.h"
#include "engine/scene/Scene.h"
#include "game/common/sceneNavigation.h"

namespace tarvok::engine {
class Engine;
class Group;
}  // namespace tarvok::engine

namespace tarvok::game {

class AppSettings;
class HintUtils;
class RewardedVideoFace;
class Sounds;
class Utils;
struct Change;

struct GetHintsServices {
  engine::Engine& engine;
  Utils& utils;
  Sounds& sounds;
  AppSettings& appSettings;
  SceneNavigation& sceneNavigation;
  HintUtils& hintUtils;
  // Whether a video is ready decides whether a wallet change closes the dialog.
  RewardedVideoFace* video = nullptr;
  // The buy and share-for-reward dialogs, opened in the view of the scene below. Empty:
  // nothing opens (logged).
  std::function<void(engine::Group& view, std::function<void()> onClosed)> showBuyDialog;
  std::function<void(engine::Group& view, const Change& award, std::function<void()> onClosed)>
      showShareDialog;
};

class GetHints {
 public:
  static constexpr const char* kScene = "popup_GetHints";
  static constexpr const char* kTitle = "أضف مساعدات";
  static constexpr double kBackdropOpacity = 0.4;
  static constexpr int64_t kBackdropDelayMs = 200;
  static constexpr double kFirstRow = 150.0 / 2 + 120;
  static constexpr double kRowStep = 140;
  static constexpr double kTitleY = 75;
  static constexpr double kTitleSize = 52;
  static constexpr int64_t kHideFadeMs = 200;

  // Registers the overlay with the scene manager.
  explicit GetHints(GetHintsServices& services);
  GetHints(const GetHints&) = delete;
  GetHints& operator=(const GetHints&) = delete;

  // Opens the dialog over the current scene, every possible offer ("all") for a resource:
  // "pins", "hintRadar", "hintCompass" or "hintThree" (another is logged and taken as pins).
  void show(const std::string& lookfor);

  GetHintsServices& services() { return services_; }
  // What outlives one dialog: the opening of the buy or share dialog once it has gone.
  engine::Owner owner() const { return scope_.owner(); }

 private:
  GetHintsServices& services_;
  engine::Scope scope_;
};

// The overlay scene itself.
class PopupGetHints : public engine::Scene {
 public:
  explicit PopupGetHints(GetHints& module) : module_(module), s_(module.services()) {}

  void create(engine::Group& view, const nlohmann::json& params) override;
  void show(engine::Phase phase, const nlohmann::json& params) override;
  void hide(engine::Phase phase) override;
  void destroy() override;

  const std::string& lookfor() const { return lookfor_; }
  engine::Group* dialog() const { return group_.get(); }
  // The dismiss motion, then the overlay fades out; once it has, `then` runs when given.
  void dismiss(std::function<void()> then = {});

 private:
  void onOffer(const std::string& offer, const Change* award);

  GetHints& module_;
  GetHintsServices& s_;
  std::string lookfor_ = "pins";
  std::shared_ptr<engine::Group> group_;
  bool closing_ = false;
  std::function<void()> then_;
  engine::Subscription coins_;
  BackSlot::Lease back_;
};

}  // namespace tarvok::game
