/*
 * Builds the coupon dialog and carries a code from typing to prize. Keyboard edits pass through a
 * filter into code_, which is then redrawn; sending hands code_ to the coupon check, whose answers
 * drive the spinner, the status line and the outcome. A success grants the prize, schedules its
 * dialog on the menu's view and closes the form after the same delay. Closing happens once:
 * closing_ is set first and from then on blocks typing focus, sending and a second close.
 */
#include "game/menu/CouponForm.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Timers.h"
#include "engine/display/Image.h"
#include "engine/display/Shapes.h"
#include "engine/display/Stage.h"
#include "engine/display/Text.h"
#include "engine/input/TextInput.h"
#include "engine/system/System.h"
#include "engine/tween/Transitions.h"
#include "game/achievements/Aches.h"
#include "game/config/app_configuration.h"
#include "game/rewards/coupons.h"
#include "game/rewards/prize.h"
#include "game/services/comm_analytics.h"
#include "game/social/Browser.h"
#include "game/ui/Sounds.h"
#include "game/ui/textStyle.h"
#include "game/ui/utils.h"

namespace tarvok::game {

namespace {

constexpr const char* kTag = "couponForm";

// UTF-8 into code points; a malformed byte is dropped.
std::vector<char32_t> decode(const std::string& s) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the length: 110xxxxx starts two bytes, 1110xxxx three,
    // 11110xxx four. A stray continuation byte gives 0.
    int n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    // A sequence cut short by the end of the string is skipped too, which keeps s[i + k] below in
    // range.
    if (n == 0 || i + n > s.size()) {
      ++i;
      continue;
    }
    // Strips the length bits: for n = 2 the mask is 0x1f, so D8 A3 gives 0x18, then 0x18 << 6 |
    // 0x23 = U+0623.
    char32_t c = n == 1 ? b : b & (0x7f >> n);
    bool ok = true;
    for (int k = 1; k < n; ++k) {
      const auto t = static_cast<unsigned char>(s[i + k]);
      if ((t >> 6) != 2) ok = false;
      c = (c << 6) | (t & 0x3f);
    }
    // After a broken sequence only one byte is skipped, so a good character that starts inside it
    // is still read.
    i += ok ? n : 1;
    if (ok) out.push_back(c);
  }
  return out;
}

// The reverse of decode: each code point takes the shortest form that holds it, so U+0623 becomes
// D8 A3 again.
std::string encode(const std::vector<char32_t>& cs) {
  std::string out;
  for (char32_t c : cs) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xc0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xe0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
      out += static_cast<char>(0x80 | (c & 0x3f));
    } else {
      out += static_cast<char>(0xf0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
      out += static_cast<char>(0x80 | (c & 0x3f));
    }
  }
  return out;
}

}  // namespace

bool CouponForm::allowed(char32_t c) {
  if ((c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z')) return true;
  // Arabic letters, and the Arabic-Indic and Eastern digits.
  if (c >= 0x0621 && c <= 0x064A) return true;
  if (c >= 0x0660 && c <= 0x0669) return true;
  if (c >= 0x06F0 && c <= 0x06F9) return true;
  // Single letters outside the range above, such as peh (U+067E) and gaf (U+06AF).
  return c == 0x0671 || c == 0x067E || c == 0x0686 || c == 0x06A4 || c == 0x06AF || c == 0x06A9 ||
         c == 0x06CC;
}

// Works on code points, so one erase removes a whole Arabic letter and not half of its bytes.
// Erasing comes before inserting, and refused characters take up no room: "ab1" with one erased
// and "-2" inserted gives "ab2".
std::string CouponForm::edit(const std::string& text, const std::string& insert, int eraseBack,
                             size_t maxCharacters) {
  std::vector<char32_t> cs = decode(text);
  for (int i = 0; i < eraseBack && !cs.empty(); ++i) cs.pop_back();
  for (char32_t c : decode(insert)) {
    if (cs.size() >= maxCharacters) break;
    if (allowed(c)) cs.push_back(c);
  }
  return encode(cs);
}

CouponForm::CouponForm(CouponFormServices services, engine::Group& view,
                       std::function<void()> onClosed)
    : s_(services), view_(view), onClosed_(std::move(onClosed)) {
  engine::Engine& engine = s_.engine;
  engine::Assets& assets = engine.assets();
  const double cw = engine.stage().contentWidth();
  const double ch = engine.stage().contentHeight();
  const std::string font = s_.utils.mainFont();
  // The row is margin, field, margin, button, margin. With cw = 1000, W is 680 and m is 35, which
  // leaves I = 575, split into a field of 356.5 and a button slot of 218.5.
  const double W = 0.68 * cw;
  const double m = 0.035 * cw;
  const double I = W - 3 * m;
  const double F = 0.62 * I;
  const double B = I - F;

  backdrop_ = s_.utils.createBgOverlay(view, 0.4);
  backdrop_->setName("couponBackdrop");
  back_ = s_.sceneNavigation.onBack.set([this] {
    hideForm();
    return true;
  });

  form_ = view.add<engine::Group>();
  form_->setName("couponForm");
  form_->setPosition(cw / 2, 0.3 * ch);

  auto title = form_->add<engine::Text>(assets, textStyle(kTitle, font, 50));
  title->setPosition(0, -245 + m);
  auto subtitle = form_->add<engine::Text>(assets, textStyle(kSubtitle, font, 34));
  subtitle->setPosition(0, title->y() + 0.7 * title->height());
  // The centre line of the field and the send button; the status, the spinner and the get-coupons
  // button are placed down from it.
  y_ = subtitle->y() + 1.6 * subtitle->height() + 37.5;

  // The field: a white box that shows what was typed, right to left.
  auto box = form_->add<engine::Rectangle>(F, 75, 8);
  box->setName("couponField");
  box->setFill({1, 1, 1, 1});
  box->setPosition(-W / 2 + m + F / 2, y_);
  field_ =
      form_->add<engine::Text>(assets, textStyle("", font, kFieldTextSize, {0.1, 0.1, 0.1, 1}));
  fieldRoom_ = F - 2 * kFieldPadding;
  field_->setName("couponField.text");
  field_->setPosition(box->x(), y_);
  box->addTapListener([this](const engine::TapEvent&) {
    focus();
    return true;
  });
  focus();

  status_ = form_->add<engine::Text>(assets, textStyle("", font, 34));
  status_->setName("couponStatus");
  status_->setPosition(10, y_ + 80);
  spinner_ =
      form_->add<engine::Image>(assets, "res/ui/loading.png", engine::Folder::Resource, 60, 60);
  spinner_->setName("couponSpinner");
  spinner_->setPosition(10, y_ + 90);
  spinner_->setVisible(false);

  auto send = form_->add<engine::Group>();
  send->setName("couponSendButton");
  // Centres the button in its slot: with cw = 1000 the slot starts at 86.5 and the field ends at
  // 51.5, one margin apart.
  send->setPosition(W / 2 - m - B / 2, y_);
  auto sendImg = send->add<engine::Image>(assets, Utils::kButtonYes);
  // Only ever shrinks the button, and the inner max keeps a picture of zero width from dividing by
  // zero.
  const double fit = std::min(1.0, B / std::max(1.0, sendImg->width()));
  send->setScale(fit);
  send->add<engine::Text>(assets, textStyle(kSend, font, 36))->setPosition(0, -5);
  s_.utils.addTouchEffects(*send);
  send->addTapListener([this](const engine::TapEvent&) {
    onSend();
    return true;
  });

  getCoupons_ = form_->add<engine::Group>();
  getCoupons_->setName("getCouponsButton");
  auto getImg = getCoupons_->add<engine::Image>(assets, "res/ui/coupon_button_get.png");
  // Below the status line, which it would otherwise cover.
  getCoupons_->setPosition(
      0, std::max(y_ + 1.6 * sendImg->height() * fit, y_ + 80 + 30 + getImg->height() / 2));
  auto icon = getCoupons_->add<engine::Image>(assets, "res/ui/sett_icon_coupon.png");
  icon->setPosition(-0.36 * getImg->width(), -5);
  // The words fill what the icon leaves of the button.
  const double textLeft = icon->x() + icon->width() / 2 + 8;
  const double textRight = getImg->width() / 2 - 16;
  auto words = getCoupons_->add<engine::Text>(assets, textStyle(kGetCoupons, font, 37));
  Utils::fixTextSize(*words, 37, textRight - textLeft, getImg->height());
  words->setPosition((textLeft + textRight) / 2, -8);
  s_.utils.addTouchEffects(*getCoupons_);
  getCoupons_->addTapListener([this](const engine::TapEvent&) {
    // The link is read at each tap, not when the form opens. The word "follow" selects the
    // callback; any other text is opened as an address.
    const std::string link = s_.appConfiguration.getText(AppConfiguration::getCouponLink);
    if (link == "follow") {
      if (s_.openFollow) {
        s_.openFollow();
      } else {
        engine::logLine(kTag, "the follow link is not built yet");
      }
    } else {
      s_.browser.openURL(link);
    }
    return true;
  });

  auto bg = s_.utils.buildDialogBg(*form_, "c", 565, true, [this](engine::Group&) { hideForm(); });
  bg.group->setName("couponFormBg");
  // The background is built after the content, so it has to move to the back or it would cover the
  // field and buttons.
  form_->moveToIndex(bg.group.get(), 0);
  if (bg.closeIcon) bg.closeIcon->setName("couponClose");
}

// The keyboard callback captures this, so it must not outlive the form. After hideForm focus_ is
// already 0 and there is nothing left to blur.
CouponForm::~CouponForm() {
  if (focus_ != 0) s_.engine.textInput().blur(focus_);
}

void CouponForm::focus() {
  // The box can still be tapped while the form shrinks away; this keeps the keyboard from coming
  // back.
  if (closing_) return;
  focus_ = s_.engine.textInput().focus([this](const engine::TextEdit& e) {
    code_ = edit(code_, e.insert, e.eraseBack, kMaxCharacters);
    showCode();
  });
}

// Starts again from the whole code at full size, because the last call may have shrunk or cut the
// text and the code may be shorter now.
void CouponForm::showCode() {
  field_->setText(code_);
  field_->setFontSize(kFieldTextSize);
  if (field_->width() <= fieldRoom_) return;
  Utils::fixTextSize(*field_, kFieldTextSize, fieldRoom_, 4 * kFieldTextSize);
  size_t from = 0;
  // Only the shown text is cut; code_ keeps every character for sending.
  while (field_->width() > fieldRoom_ && from < code_.size()) {
    // One character at a time from the start (past its UTF-8 continuation bytes).
    do {
      ++from;
    } while (from < code_.size() && (static_cast<unsigned char>(code_[from]) & 0xC0) == 0x80);
    field_->setText(code_.substr(from));
  }
}

std::string CouponForm::statusText() const {
  return status_->text();
}

void CouponForm::onSend() {
  if (closing_ || checking_ || spinner_->isVisible()) return;
  // The minimum counts bytes, not characters: two Arabic letters are four bytes and pass, two
  // Latin letters do not.
  if (code_.size() < kMinBytes) return;
  // The callback captures this, so it is tied to the form's scope.
  s_.coupons.checkCoupon(
      code_, [this](const CouponStatus& st) { onStatus(st); }, scope_.owner());
}

void CouponForm::showSpinner(bool on) {
  spinner_->setVisible(on);
  if (!on) {
    spin_.reset();
    return;
  }
  spin_ = turnEndlessly(s_.engine.transitions(), spinner_, kSpinMs, scope_.owner());
}

// Runs for the interim "checking" state as well as for the result, so checking_ and the spinner
// follow each answer.
void CouponForm::onStatus(const CouponStatus& st) {
  checking_ = st.status == CouponStatus::checking;
  showSpinner(checking_);
  // An answer without text leaves the earlier status line standing.
  if (st.str) status_->setText(*st.str);
  if (st.status == CouponStatus::wrongCode) {
    s_.utils.shakeIt(*getCoupons_, ShakeSettings{.angle = 4, .count = 4});
  } else if (st.status == CouponStatus::success) {
    auto prize = std::make_shared<Prize>(PrizeServices{s_.engine.assets(), s_.coinsManager},
                                         st.coupon.value("prize", nlohmann::json::object()));
    // Granted now rather than when the dialog opens, so the grant does not depend on the menu
    // still being there after the delay.
    prize->grant();
    const nlohmann::json id = st.coupon.value("id", nlohmann::json());
    // A string id is reported bare, since dump would put quotes round it; a number such as 42
    // becomes "42" and a missing id "null".
    s_.analytics.report("Coupons", "granted", id.is_string() ? id.get<std::string>() : id.dump());
    s_.aches.unlock("coupon");
    // Taken out of the form so that the timer's lambda need not capture this.
    Utils& utils = s_.utils;
    engine::Group& view = view_;
    const double y = s_.engine.stage().contentHeight() / 2;
    // The prize dialog lies in the menu's view and outlives the form, which closes meanwhile.
    s_.engine.timers().after(
        kPrizeAfterMs, [&utils, &view, prize, y] { utils.showPrizeDialog(view, prize, y); },
        engine::Owner(view.shared_from_this()));
    hideForm(kPrizeAfterMs);
  }
}

void CouponForm::hideForm(int64_t delayMs) {
  // The close icon, the back button and a paid coupon all end here. Once a success has started the
  // delayed close, a tap on the close icon changes nothing.
  if (closing_) return;
  closing_ = true;
  back_.release();
  if (focus_ != 0) s_.engine.textInput().blur(focus_);
  focus_ = 0;
  // onClosed_ has to stay the last step, as no member may be touched after it.
  s_.utils.addDismissTransition(*form_, DismissSettings{.delay = delayMs, .onComplete = [this] {
                                                          if (backdrop_) backdrop_->removeSelf();
                                                          form_->removeSelf();
                                                          if (onClosed_)
                                                            onClosed_();  // may destroy this
                                                        }});
}

}  // namespace tarvok::game
