/*
 * Checks a typed code against a downloaded coupon list and marks it as used when it is accepted.
 * checkCoupon refuses bad lengths and an unsynced clock, getCouponList supplies the list from
 * memory, the local file or the server, and judge gives the verdict. The prize itself is not
 * granted here: the success callback receives the coupon record and acts on it. list_ and the
 * download event together decide whether a new download is needed.
 */
#include "game/rewards/coupons.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/net/Http.h"
#include "engine/storage/Storage.h"
#include "engine/time/Dates.h"
#include "game/config/app_configuration.h"
#include "game/config/scrambledText.h"
#include "game/persistence/app_settings.h"
#include "game/persistence/comm_eventRecorder.h"
#include "game/time/NetworkClock.h"
#include "game/ui/popup.h"

namespace tarvok::game {

namespace {

// Characters, not bytes: an Arabic letter is one character of the code.
size_t characters(const std::string& text) {
  // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so a code of three Arabic
  // letters takes six bytes but counts as 3 and meets the minimum.
  return static_cast<size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (uint8_t(c) & 0xC0) != 0x80; }));
}

// A window date as epoch seconds in UTC; nothing when absent, and `bad` when it is there but
// cannot be read.
std::optional<int64_t> windowDate(const nlohmann::json& coupon, const char* key, bool& bad) {
  auto it = coupon.find(key);
  if (it == coupon.end() || it->is_null()) return std::nullopt;
  if (it->is_string()) {
    if (auto fields = engine::dates::parseAny(it->get<std::string>())) {
      if (auto epoch = engine::dates::toEpochUtc(*fields)) return epoch;
    }
  }
  // The flag is only ever raised, never cleared, so one variable can serve both ends of a window.
  bad = true;
  return std::nullopt;
}

}  // namespace

bool Coupons::isUsed(const std::string& code) const {
  const nlohmann::json used = services_.appSettings.get(AppSettings::couponUsed);
  // A missing or damaged setting is treated like a list without its marker: no code can be
  // redeemed.
  if (!used.is_array()) return true;
  bool marker = false, listed = false;
  for (const auto& entry : used) {
    if (!entry.is_string()) continue;
    const auto& s = entry.get_ref<const std::string&>();
    if (s == AppSettings::kCouponMarker) marker = true;
    if (s == code) listed = true;
  }
  // A list that lost its marker was reset: every code counts as used.
  return !marker || listed;
}

void Coupons::checkCoupon(const std::string& code, StatusCallback callback, engine::Owner owner) {
  if (!callback) callback = [](const CouponStatus&) {};
  const size_t length = characters(code);
  if (length < kMinCodeLength || length > kMaxCodeLength) {
    engine::logLine(kTag, "a code of " + std::to_string(length) + " characters is refused");
    callback({CouponStatus::wrongCode, kWrongCodeText, nullptr});
    return;
  }
  if (!services_.networkClock.isSynced()) {
    PopupOptions o;
    o.width = "b";
    o.height = 400;
    o.title = kNoClockTitle;
    o.text = kNoClockText;
    o.positiveText = kNoClockButton;
    services_.popup.show(std::move(o));
    return;
  }
  // Reported before the list is asked for, because a cached list is answered within the call and
  // the verdict would otherwise come first.
  callback({CouponStatus::checking, kCheckingText, nullptr});
  getCouponList(
      [this, code, callback](const std::optional<nlohmann::json>& list) {
        if (!list) {
          callback({CouponStatus::failConnection, kFailConnectionText, nullptr});
          return;
        }
        judge(code, *list, callback);
      },
      owner);
}

void Coupons::judge(const std::string& code, const nlohmann::json& list,
                    const StatusCallback& callback) {
  // Holds the reason given if no entry succeeds. The loop goes on after a failed match, so a code
  // listed twice, once expired and once still open, is accepted; if all matches fail, the last
  // one's reason is shown.
  std::string message = kWrongCodeText;
  const auto now = services_.networkClock.UTCTime();
  auto coupons = list.find("coupons");
  if (coupons != list.end() && coupons->is_array()) {
    for (const nlohmann::json& coupon : *coupons) {
      if (!coupon.is_object()) continue;
      auto id = coupon.find("id");
      if (id == coupon.end() || !id->is_string() || id->get<std::string>() != code) continue;
      bool unreadable = false;
      const auto s = windowDate(coupon, "s", unreadable);
      const auto e = windowDate(coupon, "e", unreadable);
      const double t = now ? now->seconds : 0;
      // A window that cannot be read is no window the coupon is inside.
      if (unreadable || !now || (s && t < static_cast<double>(*s)) ||
          (e && t > static_cast<double>(*e))) {
        if (unreadable) engine::logLine(kTag, "coupon " + code + " has an unreadable date");
        message = kExpiredText;
        continue;
      }
      if (isUsed(code)) {
        message = kUsedText;
        continue;
      }
      nlohmann::json used = services_.appSettings.get(AppSettings::couponUsed);
      if (!used.is_array()) used = nlohmann::json::array();
      // The code is added to the stored list, not to a new one, because a list without its marker
      // would make every code count as used.
      used.push_back(code);
      // Stored before the callback runs, so checking the same code again from there already finds
      // it used.
      services_.appSettings.set(AppSettings::couponUsed, used);
      callback({CouponStatus::success, kSuccessText, coupon});
      return;
    }
  }
  callback({CouponStatus::wrongCode, message, nullptr});
}

std::optional<nlohmann::json> Coupons::readLocalCopy() const {
  auto text = services_.storage.read(engine::Folder::Documents, kLocalCopy);
  if (!text) return std::nullopt;
  std::string why;
  auto doc = ScrambledText::readJson(*text, kListCap, &why);
  if (!doc) engine::logLine(kTag, "the coupon list is unusable: " + why);
  return doc;
}

void Coupons::getCouponList(ListCallback done, engine::Owner owner) {
  if (!done) return;
  const int64_t cacheSec = services_.appConfiguration.getInt(AppConfiguration::couponCacheTime);
  if (services_.eventRecorder.hasOccurredRecently(kDownloadedEvent, cacheSec)) {
    if (list_) {
      done(list_);
      return;
    }
    // After a restart the memory is empty but the file may still be recent. If it cannot be
    // decoded, control falls through to a fresh download.
    if (auto local = readLocalCopy()) {
      list_ = local;
      done(list_);
      return;
    }
  }
  download(std::move(done), owner);
}

void Coupons::download(ListCallback done, engine::Owner owner) {
  // Forgotten up front, so a failed download cannot leave an old list in memory.
  list_.reset();
  auto target = services_.storage.path(engine::Folder::Documents, kLocalCopy);
  if (!target) {
    engine::logLine(kTag, "no place for the coupon list");
    done(std::nullopt);
    return;
  }
  engine::HttpRequest req;
  req.url = services_.appConfiguration.getText(AppConfiguration::couponsLink);
  req.toFile = *target;
  req.maxBytes = kListCap;
  // The handler uses this object when the answer arrives, so it must still exist then.
  services_.http.request(
      std::move(req),
      [this, done](const engine::HttpResponse& res) {
        if (!res.success()) {
          engine::logLine(kTag, "the coupon list did not download: " +
                                    (res.ok ? "status " + std::to_string(res.status) : res.error));
          done(std::nullopt);
          return;
        }
        // The answer is read back from the file it was saved to, so a fresh list passes the same
        // size cap and decoding as a cached one.
        auto doc = readLocalCopy();
        if (!doc) {
          done(std::nullopt);
          return;
        }
        list_ = doc;
        // Recorded only once the list has been decoded, so an unusable answer does not start the
        // cache period and the next call tries again.
        services_.eventRecorder.record(kDownloadedEvent);
        done(list_);
      },
      owner);
}

}  // namespace tarvok::game
