#pragma once
// The maker's logo tag on the home screen, and the news it carries. The configuration
// announces news by number (promoUpdates); while the player has not had the current number
// the tag slides in with a badge, the avatar teases the news once per number, and a tap with
// a synchronised clock delivers it: a link, a text message, the new-version message or a
// picture downloaded for the occasion. Without news the tag is the maker's link.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Scope.h"
#include "engine/display/DisplayObject.h"
#include "game/common/sceneNavigation.h"

namespace tarvok::engine {
class Engine;
class Image;
}  // namespace tarvok::engine

namespace tarvok::game {

class AdBanner;
class AppConfiguration;
class AppSettings;
class AvatarShow;
class Badge;
class Browser;
class CommDevice;
class CommFollow;
class ImageUtil;
class NetworkClock;
class Popup;
class Utils;

struct LogoPromotionServices {
  engine::Engine& engine;
  const AppConfiguration& appConfiguration;
  AppSettings& appSettings;
  const NetworkClock& networkClock;
  const CommDevice& commDevice;
  Browser& browser;
  CommFollow& commFollow;
  Popup& popup;
  Utils& utils;
  ImageUtil& imageUtil;
  AvatarShow& avatar;
  AdBanner& adBanner;
  SceneNavigation& sceneNavigation;
};

class LogoPromotion {
 public:
  static constexpr const char* kTag = "logoPromotion";
  static constexpr const char* kPicture = "res/ui/tag_quorvel.png";
  static constexpr const char* kPromoFile = "promo";
  static constexpr size_t kPromoCap = 8 * 1024 * 1024;
  static constexpr double kBadgeSize = 45;
  static constexpr int64_t kBadgeDelayMs = 100;
  static constexpr int64_t kSlideInMs = 300;
  static constexpr int64_t kSlideOutMs = 500;
  static constexpr int64_t kBannerHideDelayMs = 500;
  // The teaser.
  static constexpr int64_t kAvatarHideAfterMs = 5000;
  static constexpr int kAvatarQuoteSize = 6;
  static constexpr int64_t kAvatarDelayMs = 500;
  static constexpr int64_t kSayDelayMs = 1000;
  static constexpr double kTeaserBannerHeight = 200;
  static constexpr int64_t kTeaserBannerHideAfterMs = 5000;
  // The picture dialog.
  static constexpr double kPictureMaxWidth = 720;
  static constexpr double kPictureSideMargin = 80;    // the design's: 720 on an 800 wide screen
  static constexpr double kPictureHeightShare = 1.1;  // of the content width
  static constexpr double kPictureFrameShare = 1.21;  // of the fitted picture's height
  static constexpr double kPictureBackdrop = 0.6;
  static constexpr int64_t kPictureBackdropMs = 500;
  static constexpr int64_t kPictureGrowMs = 800;
  static constexpr int64_t kPictureFadeMs = 200;
  static constexpr int64_t kPictureDelayMs = 200;

  // Texts.
  static constexpr const char* kOfflineTitle = "تعذّر الإتصال";
  static constexpr const char* kOfflineText = "تحقق من اتصالك بالانترنت ثم حاول مرة أخرى";
  static constexpr const char* kOk = "حسنـــاً";
  static constexpr const char* kYes = "نعم";
  static constexpr const char* kNo = "لا";
  static constexpr const char* kNewsTitle = "أخبار قورفيل";
  static constexpr const char* kVersionTitle = "نسخة جديدة";
  static constexpr const char* kVersionText =
      "تحديث جديد بإنتظارك حمله لتحصل على آخر الاضافات والتجديدات";
  static constexpr const char* kVersionSay = "يوجد تحديث للعبة مع ميزات جديدة, حمله الآن!";
  static constexpr const char* kNewsSay = "هناك خبر من قورفيل, إضغط على الأيقونة بالأسفل";

  explicit LogoPromotion(const LogoPromotionServices& services);
  ~LogoPromotion();
  LogoPromotion(const LogoPromotion&) = delete;
  LogoPromotion& operator=(const LogoPromotion&) = delete;

  // The tag in `parent` at height y; with news it slides in after `delay` ms. Nothing when a
  // tag is up, or when only news is wanted and there is none. onTap runs after each tap that
  // is not stopped by a missing network clock.
  void show(engine::Group& parent, double y, int64_t delay, bool onlyWithNews,
            std::function<void()> onTap = {});
  // Takes the tag (and a banner it showed) away.
  void hide();
  // hide, for a tag without news; one with news only stops moving (its screen is leaving).
  void hideIfNoPromo();

  // Whether the configuration holds news for this player now.
  bool hasNews() const;

  // What is on screen, for tests and the driver.
  engine::Group* tag() const;
  bool badged() const { return badge_ != nullptr; }
  bool pictureShown() const { return dialog_ != nullptr && !dialog_->isRemoved(); }
  void closePicture();

 private:
  void onTagTap();
  void deliver();
  void teaser();
  void downloadPicture();
  void showPicture();
  void openPromoLink();

  LogoPromotionServices services_;
  // Weak: the tag lives in its parent's tree (the home screen's view) and goes with it.
  std::weak_ptr<engine::Group> tag_;
  double tagWidth_ = 0;
  std::unique_ptr<Badge> badge_;
  std::function<void()> onTap_;
  int64_t updatesCount_ = 0;
  std::weak_ptr<engine::Group> banner_;  // the teaser's banner while it may be up
  std::shared_ptr<engine::Group> dialog_;
  BackSlot::Lease dialogBack_;
  engine::Scope tagScope_;       // the tag's motions and the teaser
  engine::Scope deliveryScope_;  // the picture's download and its dialog
};

}  // namespace tarvok::game
