#pragma once
// The coupon form over the home screen: a one-line field for the code (Arabic and Latin letters
// and digits), the send button that has the code checked, the check's status line and spinner,
// the link that tells where coupons are given out, and the prize once a code pays.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Scope.h"
#include "game/common/sceneNavigation.h"

namespace tarvok::engine {
class Engine;
class Group;
class Image;
class Rectangle;
class Text;
}  // namespace tarvok::engine

namespace tarvok::game {

class Aches;
class AppConfiguration;
class Browser;
class CommAnalytics;
class CoinsManager;
class Coupons;
class Sounds;
class Utils;
struct CouponStatus;

struct CouponFormServices {
  engine::Engine& engine;
  const AppConfiguration& appConfiguration;
  SceneNavigation& sceneNavigation;
  Utils& utils;
  Sounds& sounds;
  CommAnalytics& analytics;
  Aches& aches;
  CoinsManager& coinsManager;
  Coupons& coupons;
  // The maker's follow link (the get-coupons link's "follow"). Empty: nothing opens (logged).
  std::function<void()> openFollow;
  // Opens the get-coupons link (an Instagram address goes to its app on Android).
  Browser& browser;
};

class CouponForm {
 public:
  static constexpr const char* kTitle = "كوبونات";
  static constexpr const char* kSubtitle = "أدخل كوبون لتحصل على محاولات مجانية";
  static constexpr const char* kSend = "أرسل";
  static constexpr const char* kGetCoupons = "تابعنا وأحصل على كوبونات";
  static constexpr size_t kMinBytes = 3;
  static constexpr size_t kMaxCharacters = 64;
  static constexpr int64_t kPrizeAfterMs = 800;
  static constexpr int64_t kSpinMs = 1200;
  static constexpr double kFieldTextSize = 32;
  static constexpr double kFieldPadding = 12;  // the code's room inside each side of the box

  // Opens the form in `view`; `onClosed` runs once it is gone.
  CouponForm(CouponFormServices services, engine::Group& view, std::function<void()> onClosed);
  ~CouponForm();
  CouponForm(const CouponForm&) = delete;
  CouponForm& operator=(const CouponForm&) = delete;

  // Takes the keyboard away and shrinks the form out after the delay.
  void hideForm(int64_t delayMs = 0);
  const std::string& code() const { return code_; }
  std::string statusText() const;
  bool checking() const { return checking_; }
  // Whether the field has the keyboard.
  bool focused() const { return focus_ != 0; }

  // The letters the field keeps: Arabic and Latin letters and digits (Arabic-Indic too).
  static bool allowed(char32_t c);
  // What typing `insert` after erasing `eraseBack` characters leaves of `text`.
  static std::string edit(const std::string& text, const std::string& insert, int eraseBack,
                          size_t maxCharacters);

 private:
  void focus();
  // The code in the field, made smaller for a long one; one too long even so shows its end,
  // where the player types.
  void showCode();
  void onSend();
  void onStatus(const CouponStatus& s);
  void showSpinner(bool on);

  CouponFormServices s_;
  engine::Group& view_;
  std::function<void()> onClosed_;
  std::string code_;
  bool checking_ = false;
  bool closing_ = false;
  uint64_t focus_ = 0;
  double y_ = 0;
  double fieldRoom_ = 0;
  std::shared_ptr<engine::Rectangle> backdrop_;
  std::shared_ptr<engine::Group> form_, getCoupons_;
  std::shared_ptr<engine::Text> field_, status_;
  std::shared_ptr<engine::Image> spinner_;
  std::shared_ptr<std::function<void()>> spin_;
  BackSlot::Lease back_;
  engine::Scope scope_;
};

}  // namespace tarvok::game
