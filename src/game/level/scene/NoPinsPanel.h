#pragma once
// The out-of-pins panel: when the wallet has no pin left it covers the lower part of the level
// scene, counts down to the next regenerated pin, offers one way to get pins at once and the
// store, and lets the player continue as soon as a pin exists. Its open state is kept in
// `noPinsPaused`, so leaving the scene or closing the game does not get the player past it:
// the scene opens it again on every visit until the player continues or the pins reach 4.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Scope.h"
#include "engine/display/DisplayObject.h"

namespace tarvok::engine {
class Engine;
class Image;
class Rectangle;
class Text;
}  // namespace tarvok::engine

namespace tarvok::game {

class ProgressView;
class SceneLevel;
struct Change;
struct LevelHooks;
struct LevelServices;

// The panel's title for a number of pins, counted the Arabic way: one, two, three to ten
// (plural) and eleven on (singular again).
std::string pinsLeftText(int64_t pins);

class NoPinsPanel {
 public:
  static constexpr const char* kBackground = "res/ui/nopins_dialog.png";
  static constexpr const char* kAvatar = "res/ui/avatar_nopins.png";
  static constexpr const char* kContinue = "res/ui/button_nopins_continue.png";
  static constexpr const char* kMarket = "res/ui/nopins_button_market.png";

  static constexpr const char* kNoPinsTitle = "لم يعد لديك محاولات !";
  static constexpr const char* kWaitText = "...أو إنتظر...";
  static constexpr const char* kContinueText = "تابع اللعب";
  static constexpr const char* kOfferText = " أضف محاولات ";
  static constexpr const char* kMarketText = "المتجر";

  static constexpr double kHeight = 562;  // plus the bottom inset
  // The colour of the background picture's foot.
  static constexpr engine::Color kFootColor{0x10 / 255.0, 0x3e / 255.0, 0x46 / 255.0, 1};
  static constexpr double kOverlayOpacity = 0.3;
  static constexpr int64_t kSlideInMs = 1200;
  static constexpr int64_t kSlideOutMs = 500;
  static constexpr int64_t kAvatarMs = 1200;
  static constexpr int64_t kWaitOutAfterMs = 1000;
  static constexpr int64_t kContinueInAfterMs = 1400;
  static constexpr int64_t kSwapMs = 400;
  static constexpr int64_t kBeatPeriodMs = 2000;
  static constexpr int64_t kBeatDelayMs = 500;
  static constexpr int kBeats = 4;
  static constexpr double kHiddenScale = 0.1;
  static constexpr double kAvatarMinShare = 0.5;  // the smallest the avatar is made to fit
  static constexpr int64_t kAvatarUpTo = 3;       // pins at which the avatar still comes
  static constexpr int64_t kClosesAt = 4;         // pins that close the panel by themselves
  static constexpr double kHouseBannerHeight = 200;
  static constexpr double kHouseBannerTop = 120;
  static constexpr double kHouseBannerBelowHeader = 20;
  static constexpr double kTitleWidth = 0.9;     // the widest the title is, of the screen's width
  static constexpr double kCountdownBelow = 68;  // the countdown's centre under the gauge's tip

  // Builds the panel over the scene and slides it in; `noPinsPaused` is set. The scene owns
  // the panel: it goes with the scene's view.
  NoPinsPanel(LevelServices& services, SceneLevel& scene, int64_t pins);
  ~NoPinsPanel();
  NoPinsPanel(const NoPinsPanel&) = delete;
  NoPinsPanel& operator=(const NoPinsPanel&) = delete;

  // After every wallet change while open: the first pin turns waiting into continuing, 4 or
  // more close it.
  void updateWithPins(int64_t pins);
  // The regeneration tick: seconds to the next pin on the gauge.
  void tick(int64_t remain);
  // Clears `noPinsPaused` and slides the panel away; the continue button does this.
  void remove();
  // The ads were bought away while it stands: the panel (and the avatar on it) go down in `ms`
  // onto the room the banner below it leaves.
  void bannerGone(int64_t ms);
  // The player has continued (it may still be sliding away).
  bool closing() const { return closing_; }
  bool houseBannerShown() const { return houseBanner_; }

  engine::Group& panel() const { return *panel_; }
  engine::Rectangle& overlay() const { return *overlay_; }
  engine::Text& title() const { return *title_; }
  engine::Image* avatar() const { return avatar_.get(); }
  engine::Group& waitGroup() const { return *wait_; }
  engine::Text& countdown() const { return *countdown_; }
  ProgressView& gauge() const { return *gauge_; }
  engine::Group& continueGroup() const { return *continue_; }
  engine::Image& continueButton() const { return *continueButton_; }
  engine::DisplayObject& offerButton() const { return *offer_; }
  engine::Image& storeButton() const { return *store_; }

 private:
  void build(int64_t pins);
  void buildOffer(double y);
  // The title for the pins on one line, at size or smaller where it would not fit.
  void setTitle(int64_t pins, double size);
  // Scales the panel's contents down about its top centre when they would come closer to
  // an edge than the screen margin.
  void fitContent();
  void onOffer(const std::string& offer, const Change* award);

  engine::Engine& engine_;
  LevelServices& services_;
  LevelHooks& hooks_;
  SceneLevel& scene_;
  engine::Scope scope_;
  bool sceneBanner_ = false;  // the scene keeps a banner of its own
  bool bannerShown_ = false;
  bool houseBanner_ = false;
  double top_ = 0;         // where the panel's top edge stands
  double bannerRoom_ = 0;  // the banner's room below it
  std::weak_ptr<engine::Group> houseBannerGroup_;
  bool closing_ = false;
  bool swapping_ = false;  // the waiting group is on its way out

  std::shared_ptr<engine::Rectangle> overlay_;
  std::shared_ptr<engine::Group> panel_, content_, wait_, continue_;
  std::shared_ptr<engine::Text> title_, countdown_;
  std::shared_ptr<engine::Image> avatar_, continueButton_, store_;
  std::shared_ptr<ProgressView> gauge_;
  engine::DisplayPtr offer_;
};

}  // namespace tarvok::game
