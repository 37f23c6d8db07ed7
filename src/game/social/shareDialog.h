#pragma once
// The share dialog: offers the social networks whose apps are on the device (Facebook always)
// and tells its caller which one the player picked. The caller composes the post and hands it
// to the native extension; the dialog stays open after a pick until the caller or the player
// closes it.
//
// The returned dialog is the caller's to keep: its view lives in the display tree, and
// dropping the last reference takes the view and the back-key handler away at once.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Scope.h"
#include "engine/display/DisplayObject.h"
#include "game/common/sceneNavigation.h"

namespace tarvok::engine {
class Engine;
class Rectangle;
}  // namespace tarvok::engine

namespace tarvok::game {

class ShareDialog;
class ShareTargets;
class Utils;

struct ShareDialogServices {
  engine::Engine& engine;
  Utils& utils;
  const ShareTargets& shareTargets;
  SceneNavigation& sceneNavigation;
};

struct ShareDialogOptions {
  // The group the dialog is drawn into; without it, the stage's top layer.
  engine::Group* parent = nullptr;
  std::optional<std::string> title;   // first line, size 54
  std::optional<std::string> title2;  // second line, size 40
  // The player picked a network ("facebook", "twitter", "instagram", "whatsapp").
  std::function<void(ShareDialog&, const std::string& network)> onComplete;
  // The player closed the dialog with its close icon.
  std::function<void(ShareDialog&)> onCancelled;
  bool inRow = false;       // round icons side by side instead of a list
  double height = 300;      // row form: the icon row's height
  int64_t iconDelay = 250;  // row form: ms before the icons come in
  double textHeight = 0;    // extra height above the texts
};

class ShareDialog : public std::enable_shared_from_this<ShareDialog> {
 public:
  static constexpr double kTitleSize = 54;
  static constexpr double kTitle2Size = 40;
  static constexpr double kNameSize = 45;
  static constexpr double kRowStep = 135;
  static constexpr double kNameGap = 20;  // between a network's name and its icon
  static constexpr double kRowTop = 115.0 / 2;
  static constexpr double kBackdropOpacity = 0.4;
  static constexpr int64_t kShowMs = 450;
  static constexpr int64_t kRemoveMs = 250;
  static constexpr double kFromScale = 0.02;
  static constexpr int64_t kPickGuardMs = 3000;
  // The least room left on each side of the frame on a narrow screen.
  static constexpr double kScreenMargin = 8;

  // Builds and shows the dialog.
  static std::shared_ptr<ShareDialog> newDialog(const ShareDialogServices& services,
                                                ShareDialogOptions options);
  ~ShareDialog();
  ShareDialog(const ShareDialog&) = delete;
  ShareDialog& operator=(const ShareDialog&) = delete;

  // Shows or hides the dialog and its backdrop together.
  void setIsVisible(bool visible);
  // Lets go of the back key, takes the backdrop away and shrinks the dialog out.
  void removeDialog();
  bool isOpen() const { return open_; }

  // The networks offered, in the order shown.
  const std::vector<std::string>& offered() const { return offered_; }
  engine::Group* view() const;

 private:
  ShareDialog(const ShareDialogServices& services, ShareDialogOptions options);
  void build();
  double buildTexts(engine::Group& group);
  double buildList(engine::Group& group, double t);
  double buildRow(engine::Group& group, double t);
  void picked(const std::string& network);

  ShareDialogServices services_;
  ShareDialogOptions options_;
  std::shared_ptr<engine::Group> group_;
  std::shared_ptr<engine::Rectangle> backdrop_;
  std::vector<std::string> offered_;
  std::optional<int64_t> lastPickMs_;
  bool open_ = true;
  double fit_ = 1;
  BackSlot::Lease back_;
  engine::Scope scope_;
};

}  // namespace tarvok::game
