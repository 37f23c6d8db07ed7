#pragma once
// Coupons: codes the game's makers hand out. The game checks a typed code against a coupon list
// downloaded from its server (kept for a while and stored scrambled), honours each code's
// validity window on the network clock, and redeems each code at most once per installation.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/core/Scope.h"

namespace tarvok::engine {
class Http;
class Storage;
}  // namespace tarvok::engine

namespace tarvok::game {

class AppConfiguration;
class AppSettings;
class CommEventRecorder;
class NetworkClock;
class Popup;

struct CouponsServices {
  engine::Http& http;
  engine::Storage& storage;
  const AppConfiguration& appConfiguration;
  AppSettings& appSettings;
  CommEventRecorder& eventRecorder;
  const NetworkClock& networkClock;
  Popup& popup;
};

// What the check tells its caller as it goes.
struct CouponStatus {
  static constexpr const char* checking = "checking";
  static constexpr const char* failConnection = "failConnection";
  static constexpr const char* wrongCode = "wrongCode";
  static constexpr const char* success = "success";

  std::string status;
  std::optional<std::string> str;  // shown to the player
  nlohmann::json coupon;           // on success: {id, s?, e?, prize}
};

class Coupons {
 public:
  static constexpr const char* kTag = "coupons";
  // The downloaded list, as it came (still scrambled).
  static constexpr const char* kLocalCopy = "coupons_list";
  static constexpr const char* kDownloadedEvent = "couponDownloaded";
  // A list is a few hundred bytes per coupon; anything near this is not ours.
  static constexpr size_t kListCap = 256 * 1024;
  // What the coupon form lets through.
  static constexpr size_t kMinCodeLength = 3;
  static constexpr size_t kMaxCodeLength = 64;

  static constexpr const char* kCheckingText = "جاري الإتصال...";
  static constexpr const char* kFailConnectionText = "حدث خطأ: تحقق من إتصالك وحاول لاحقاً";
  static constexpr const char* kWrongCodeText = "كود كوبون غير صحيح أو انتهت صلاحيته";
  static constexpr const char* kExpiredText = "خطأ في الكود : إنتهت صلاحيته";
  static constexpr const char* kUsedText = "خطأ في الكود : تم إستخدامه من قبل";
  static constexpr const char* kSuccessText = "مبروك حصل على المكافأة !!";
  static constexpr const char* kNoClockTitle = "خطأ في الإتصال";
  static constexpr const char* kNoClockText =
      "تأكد من اتصالك بالإنترنت ثمّ إدخل اللعبة مرة أخرى حتى يتم الحصول علة المساعدات";
  static constexpr const char* kNoClockButton = "حسـناً";

  using StatusCallback = std::function<void(const CouponStatus&)>;
  using ListCallback = std::function<void(const std::optional<nlohmann::json>& list)>;

  explicit Coupons(const CouponsServices& services) : services_(services) {}
  Coupons(const Coupons&) = delete;
  Coupons& operator=(const Coupons&) = delete;

  // Checks the code and, when it is good, redeems it. Without the network clock the player is
  // told to reconnect in a popup and the callback is not called; otherwise it hears
  // "checking", then one of "failConnection", "wrongCode" or "success". A code shorter or
  // longer than the form allows is refused as a wrong code without asking the server. With an
  // owner, answers that come after it ended are dropped.
  void checkCoupon(const std::string& code, StatusCallback callback, engine::Owner owner = {});

  // The decoded list document: from memory or the local copy while the last download is
  // recent, otherwise downloaded anew. Nothing when it cannot be had.
  void getCouponList(ListCallback done, engine::Owner owner = {});

  // Whether a coupon with this code counts as used on this installation: while the stored list
  // still holds its marker, when the code is in it; once the marker is gone, always.
  bool isUsed(const std::string& code) const;

 private:
  void download(ListCallback done, engine::Owner owner);
  std::optional<nlohmann::json> readLocalCopy() const;
  void judge(const std::string& code, const nlohmann::json& list, const StatusCallback& callback);

  CouponsServices services_;
  std::optional<nlohmann::json> list_;
};

}  // namespace tarvok::game
