/*
 * Runs the form on which a player picks a photo, types a line of text and sends both to the
 * backend. Typing goes through focus(), edit() and showField(); a photo goes through pickPhoto(),
 * onPicked() and savePhoto(). onSend() checks that both are there and asks for confirmation, then
 * upload() sends the saved picture and, once its address is back, the record that names it. The
 * spinner's visibility doubles as the busy flag, and closing_ shuts out further input. Late
 * answers are tied to scope_, and hideForm() ends by calling onClosed_.
 */
#include "game/menu/QuestionForm.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>
#include <vector>

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Timers.h"
#include "engine/display/Assets.h"
#include "engine/display/Image.h"
#include "engine/display/Shapes.h"
#include "engine/display/Stage.h"
#include "engine/display/Text.h"
#include "engine/input/TextInput.h"
#include "engine/render/Renderer.h"
#include "engine/storage/Storage.h"
#include "engine/tween/Transitions.h"
#include "game/backend/parse_mod_wrapper.h"
#include "game/config/app_configuration.h"
#include "game/config/comm_device.h"
#include "game/persistence/app_settings.h"
#include "game/ui/Sounds.h"
#include "game/ui/Toast.h"
#include "game/ui/popup.h"
#include "game/ui/textStyle.h"
#include "game/ui/utils.h"
#include "platform/photoPicker.h"

namespace tarvok::game {

namespace {

constexpr const char* kTag = "questionForm";
// The picked photo's own copy, beside the saved picture.
constexpr const char* kPickedName = "picked_photo";

// Bytes of the last UTF-8 character of s (1 for a stray byte).
constexpr const char* kElided = "…";

// Walks back from the end over continuation bytes (10xxxxxx), four bytes at most, so the two bytes
// D8 A8 of one Arabic letter give 2. An empty s gives 1, more than it holds, which is why edit()
// tests for emptiness before each erase.
size_t lastCharacter(const std::string& s) {
  size_t n = 1;
  while (n < s.size() && n < 4 && (static_cast<unsigned char>(s[s.size() - n]) & 0xC0) == 0x80) ++n;
  return n;
}

// Counts the bytes that start a character, those not of the form 10xxxxxx: 61 D8 A8 gives 2.
// Limits built on it are in code points, not bytes.
size_t characters(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace

// The comparison is strict: with a limit of 3, a stored count of 2 opens the form and 3 does not.
bool QuestionForm::mayOpen(const AppConfiguration& config, const AppSettings& settings) {
  return config.getInt(AppConfiguration::qUploadLimit) >
         settings.getInt(AppSettings::parseUploadCount);
}

void QuestionForm::showLimitPopup(Popup& popup) {
  PopupOptions o;
  o.width = "c";
  o.height = 460;
  o.title = kLimitTitle;
  o.text = kLimitText;
  o.positiveText = kLimitButton;
  popup.show(std::move(o));
}

std::string QuestionForm::edit(const std::string& text, const std::string& insert, int eraseBack,
                               size_t maxCharacters) {
  // Erasing comes first and the count is taken after it, so the freed room serves the new
  // characters: at 200 of 200, erasing one and inserting two keeps the first of the two.
  std::string out = text;
  for (int i = 0; i < eraseBack && !out.empty(); ++i) out.resize(out.size() - lastCharacter(out));
  size_t count = characters(out);
  for (size_t i = 0; i < insert.size();) {
    const auto b = static_cast<unsigned char>(insert[i]);
    // The lead byte's top bits give the length: D8 >> 5 is 6, so 2 bytes; E2 >> 4 is 14, so 3; F0
    // >> 3 is 30, so 4. A stray continuation byte gives 0.
    const size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > insert.size()) {
      ++i;  // a malformed byte
      continue;
    }
    bool ok = true;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(insert[i + k]) & 0xC0) != 0x80) ok = false;
    // Going on by one byte rather than n keeps a good character that follows a broken one: D8 41
    // loses the D8 and keeps the 41.
    if (!ok) {
      ++i;
      continue;
    }
    // Control characters (line breaks, tabs) have no place on one line.
    const bool control = n == 1 && (b < 0x20 || b == 0x7F);
    // At the limit the rest of the insert is passed over without being appended, so the cut falls
    // between whole characters.
    if (!control && count < maxCharacters) {
      out.append(insert, i, n);
      ++count;
    }
    i += n;
  }
  return out;
}

std::optional<std::string> QuestionForm::refuse(const std::filesystem::path& photo) {
  std::error_code ec;
  // The error_code overload reports a missing file instead of throwing. An oversized file is
  // turned away before it is opened; exactly kMaxPhotoBytes, 16777216 bytes, still passes.
  const auto size = std::filesystem::file_size(photo, ec);
  if (ec) return "cannot read the photo";
  if (size == 0) return "an empty photo";
  if (size > kMaxPhotoBytes) return "a photo of " + std::to_string(size) + " bytes";
  std::ifstream in(photo, std::ios::binary);
  unsigned char head[8] = {0};
  in.read(reinterpret_cast<char*>(head), sizeof head);
  // The kind is told by the leading bytes, not by the file's name, and gcount() covers files
  // shorter than the signature. A right start does not prove that the rest decodes, so onPicked()
  // checks the decoded size as well.
  const bool jpeg = in.gcount() >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
  const bool png = in.gcount() == 8 && head[0] == 0x89 && head[1] == 'P' && head[2] == 'N' &&
                   head[3] == 'G' && head[4] == 0x0D && head[5] == 0x0A && head[6] == 0x1A &&
                   head[7] == 0x0A;
  if (!jpeg && !png) return "neither a JPEG nor a PNG";
  return std::nullopt;
}

QuestionForm::QuestionForm(QuestionFormServices services, engine::Group& view,
                           std::function<void()> onClosed)
    : s_(services), view_(view), onClosed_(std::move(onClosed)) {
  engine::Engine& engine = s_.engine;
  engine::Assets& assets = engine.assets();
  const double cw = engine.stage().contentWidth();
  const double ch = engine.stage().contentHeight();
  const std::string font = s_.utils.mainFont();
  countAtOpen_ = s_.appSettings.getInt(AppSettings::parseUploadCount);
  W_ = 0.7 * cw;
  H_ = 0.85 * ch;

  backdrop_ = s_.utils.createBgOverlay(view, 0.4);
  backdrop_->setName("questionBackdrop");
  back_ = s_.sceneNavigation.onBack.set([this] {
    hideForm();
    return true;
  });

  form_ = view.add<engine::Group>();
  form_->setName("questionForm");
  orgY_ = 0.5 * ch;
  form_->setPosition(cw / 2, orgY_);

  auto title = form_->add<engine::Text>(assets, textStyle(kTitle, font, 45));
  title->setName("questionTitle");
  title->setPosition(0, -H_ / 2 + 20);
  auto subtitle = form_->add<engine::Text>(assets, textStyle(kSubtitle, font, 38));
  subtitle->setPosition(0, title->y() + 0.4 * title->height());

  // The field: a white box that shows what was typed, or the placeholder.
  auto box = form_->add<engine::Rectangle>(W_, 70, 8);
  box->setName("questionField");
  box->setFill({1, 1, 1, 1});
  box->setPosition(0, 0.3 * H_);
  field_ =
      form_->add<engine::Text>(assets, textStyle(kPlaceholder, font, 32, {0.55, 0.55, 0.55, 1}));
  field_->setName("questionField.text");
  field_->setPosition(0, box->y());
  box->addTapListener([this](const engine::TapEvent&) {
    focus();
    return true;
  });
  // From here on H_ is the taller value: on a stage 1000 high it goes from 850 to 920. The title
  // and the field were placed with the smaller one, the hint, chooser, button and frame use the
  // larger, so moving a statement across this line moves its object.
  H_ += 70;

  hint_ = form_->add<engine::Text>(assets, textStyle(kHint, font, 34));
  hint_->setName("questionHint");
  hint_->setPosition(10, 0.35 * H_);
  hint_->addTapListener([this](const engine::TapEvent&) {
    focus();
    return true;
  });

  // The picture chooser: the arrow with a touch area twice its size, its label, the spinner.
  auto area = form_->add<engine::Rectangle>(400, 420);
  area->setName("questionPhotoArea");
  area->setPosition(0, -0.1 * H_);
  area->setFill({0, 0, 0, 0});
  area->setHitTestable(true);
  arrow_ =
      form_->add<engine::Image>(assets, "res/ui/up-arrow.png", engine::Folder::Resource, 200, 200);
  arrow_->setName("questionPhotoButton");
  arrow_->setPosition(0, -0.1 * H_);
  // Sized from the arrow, which did not exist when the area was added: 200 by 200 gives 400 by
  // 420.
  area->setSize(2 * arrow_->width(), 2.1 * arrow_->height());
  auto label = form_->add<engine::Text>(assets, textStyle(kAddPhoto, font, 38));
  label->setName("questionPhotoLabel");
  label->setPosition(0, arrow_->y() + arrow_->height() / 2 + label->height() / 2);
  area->addTapListener([this](const engine::TapEvent&) {
    pickPhoto();
    return true;
  });
  spinner_ = form_->add<engine::Image>(assets, "res/ui/geometry752.png");
  spinner_->setName("questionSpinner");
  spinner_->setPosition(arrow_->x(), arrow_->y());
  spinner_->setVisible(false);

  auto send = form_->add<engine::Group>();
  send->setName("questionSendButton");
  send->setPosition(0, 0.5 * H_ - 80);
  send->add<engine::Image>(assets, Utils::kButtonYes);
  send->add<engine::Text>(assets, textStyle(kSend, font, 36))->setPosition(0, -5);
  s_.utils.addTouchEffects(*send);
  send->addTapListener([this](const engine::TapEvent&) {
    onSend();
    return true;
  });

  // Built after the contents, so it has to be moved to index 0 below or it would cover them.
  auto bg = s_.utils.buildDialogBg(*form_, "c", H_, true, [this](engine::Group&) { hideForm(); });
  bg.group->setName("questionFormBg");
  // A tap on the form's own ground takes the keyboard away.
  bg.group->addTapListener([this](const engine::TapEvent&) {
    blur();
    return true;
  });
  form_->moveToIndex(bg.group.get(), 0);
  if (bg.closeIcon) bg.closeIcon->setName("questionClose");
  // bg.top may be absent, and W_ is then the width. With a top 800 wide and W_ 560 the hint gets
  // 710. setHint() fits the text to this width, so the first hint is set again once it is known.
  hintWidth_ = std::max(W_, (bg.top ? bg.top->width() : W_) - 90);
  setHint(kHint);
}

// The text input's callback holds this, so a form destroyed while focused must let go of it.
// blur() is not used, as it would also start a move of the form.
QuestionForm::~QuestionForm() {
  if (focus_ != 0) s_.engine.textInput().blur(focus_);
}

std::string QuestionForm::hintText() const {
  return hint_->text();
}

// The spinner is the state itself: whatever shows or hides it also blocks or allows picking and
// sending.
bool QuestionForm::uploading() const {
  return spinner_->isVisible();
}

void QuestionForm::setHint(const std::string& text) {
  hint_->setText(text);
  // The longer hints would run past the frame on a narrow screen.
  Utils::fixTextSize(*hint_, 34, hintWidth_, 2 * 34 * 1.6);
}

void QuestionForm::showField() {
  if (text_.empty()) {
    field_->setText(kPlaceholder);
    field_->setColor({0.55, 0.55, 0.55, 1});
  } else {
    field_->setText(text_);
    field_->setColor({0.1, 0.1, 0.1, 1});
  }
  const double room = W_ - 24;
  Utils::fixTextSize(*field_, 32, room, 66);
  if (text_.empty() || field_->width() <= room) return;
  // Too long for the box even at the smallest size: like a one-line field scrolled to its
  // caret, the box shows the end being typed, after an ellipsis standing for the rest.
  std::vector<size_t> starts;  // where each character begins
  // Notes where characters start, so that the cut below cannot split one into broken bytes.
  for (size_t i = 0; i < text_.size(); ++i)
    if ((static_cast<unsigned char>(text_[i]) & 0xC0) != 0x80) starts.push_back(i);
  auto tail = [&](size_t k) { return kElided + text_.substr(starts[k]); };
  size_t lo = 1, hi = starts.size();  // lo: the fewest characters dropped that may fit
  // Halves the range to find the fewest dropped characters that fit, relying on a shorter tail
  // being no wider. With 10 characters of which 4 must go: 5 fits, 3 does not, 4 fits, and lo ends
  // at 4.
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    field_->setText(tail(mid));
    if (field_->width() <= room) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  // lo reaches starts.size() when even the last character is too wide beside the ellipsis, or when
  // there is just one character; the ellipsis then stands alone.
  field_->setText(lo < starts.size() ? tail(lo) : std::string(kElided));
}

void QuestionForm::focus() {
  if (closing_ || focus_ != 0) return;
  focus_ = s_.engine.textInput().focus([this](const engine::TextEdit& e) {
    // The keyboard's "done" key ends the editing.
    const bool done =
        e.insert.find('\n') != std::string::npos || e.insert.find('\r') != std::string::npos;
    // edit() drops the line break itself, so whatever came with it is kept and shown before blur()
    // ends the editing.
    text_ = edit(text_, e.insert, e.eraseBack, kMaxCharacters);
    showField();
    if (done) blur();
  });
  moveForKeyboard(true);
}

void QuestionForm::blur() {
  if (focus_ == 0) return;
  s_.engine.textInput().blur(focus_);
  focus_ = 0;
  moveForKeyboard(false);
}

void QuestionForm::moveForKeyboard(bool up) {
  // Only a phone's keyboard rises over the form; the desktop types without one.
  if (s_.commDevice.isSimulator || closing_) return;
  const double ch = s_.engine.stage().contentHeight();
  engine::TransitionOptions o;
  o.time = 250;
  o.easing = "outQuad";
  o.owner = scope_.owner();
  // Both targets are absolute, so repeated or interrupted moves cannot add up: on a stage 1000
  // high y goes between 500 and 200.
  s_.engine.transitions().to(*form_, {{"y", up ? orgY_ - 0.3 * ch : orgY_}}, o);
}

void QuestionForm::pickPhoto() {
  if (closing_ || uploading()) return;
  s_.photoPicker.pick([this, alive = engine::Owner(scope_.owner())](
                          const std::optional<std::filesystem::path>& photo) {
    // The picker is given no owner and may answer after the form is gone, so this is tested before
    // the form is touched.
    if (alive.expired()) return;
    onPicked(photo);
  });
}

void QuestionForm::onPicked(const std::optional<std::filesystem::path>& photo) {
  if (closing_ || !photo) return;  // cancelled
  if (auto why = refuse(*photo)) {
    engine::logLine(kTag, "photo refused: " + *why);
    stage_ = "failed";
    s_.toast.show(kFailed, ToastOptions{.duration = kFailedToastMs,
                                        .yOffset = 0.6 * s_.engine.stage().contentHeight()});
    return;
  }
  // The form shows its own copy, so the album's file may change or go meanwhile.
  auto copy = s_.engine.storage().path(engine::Folder::Temporary, kPickedName);
  std::error_code ec;
  if (copy)
    std::filesystem::copy_file(*photo, *copy, std::filesystem::copy_options::overwrite_existing,
                               ec);
  if (!copy || ec) {
    engine::logLine(kTag, "cannot keep the photo");
    return;
  }
  // Each pick reuses the same file name, so the assets must forget it or the earlier picture could
  // be shown for the new file.
  s_.engine.assets().forget(kPickedName, engine::Folder::Temporary);
  auto picture =
      std::make_shared<engine::Image>(s_.engine.assets(), kPickedName, engine::Folder::Temporary);
  if (picture->width() <= 0 || picture->height() <= 0 || picture->width() > kMaxPhotoSide ||
      picture->height() > kMaxPhotoSide) {
    engine::logLine(kTag, "photo refused: it does not decode, or it is too large");
    stage_ = "failed";
    s_.toast.show(kFailed, ToastOptions{.duration = kFailedToastMs,
                                        .yOffset = 0.6 * s_.engine.stage().contentHeight()});
    return;
  }
  // Reached once the new picture has passed its checks, so a refused pick leaves the earlier photo
  // in place. The reset drops that photo's pending save, and saved_ goes back to false so that
  // upload() does not send the earlier image under the new photo.
  if (photo_) photo_->removeSelf();
  photoScope_.reset();
  saved_ = false;
  stage_ = "editing";
  photo_ = picture;
  photo_->setName("questionPhoto");
  form_->insert(photo_);
  const double cw = s_.engine.stage().contentWidth();
  // Fitted inside the box, as large as it goes.
  photoScale_ = std::min(0.88 * cw / photo_->width(), 0.62 * H_ / photo_->height());
  // With a stage 800 wide and H_ 1279, a photo of 1600 by 1200 gets min(0.44, 0.66) = 0.44 and is
  // drawn 704 by 528. Small photos are enlarged the same way.
  photo_->setScale(photoScale_);
  photo_->setPosition(0, -0.06 * H_);
  // In front of the chooser, behind the spinner.
  form_->moveToIndex(photo_.get(),
                     form_->indexOf(spinner_.get()).value_or(form_->numChildren() - 1));
  setHint(kHintPhoto);
  s_.engine.timers().after(
      kSaveAfterMs, [this] { savePhoto(); }, photoScope_.owner());
}

void QuestionForm::savePhoto() {
  if (!photo_) return;
  auto target = s_.engine.storage().path(engine::Folder::Temporary, kImageName);
  if (!target) return;
  // As drawn on the form, at the photo's own resolution (at most kMaxSavedSide a side).
  const double sx = photo_->width() * photoScale_, sy = photo_->height() * photoScale_;
  double scale = photoScale_ > 0 ? 1 / photoScale_ : 1;
  // A 4000 by 3000 photo drawn at 0.2 measures 800 by 600. Full resolution would need a scale of
  // 5, but 2048 / 800 caps it at 2.56, which gives 2048 by 1536.
  scale = std::min(scale, kMaxSavedSide / std::max({1.0, sx, sy}));
  scale = std::max(scale, 0.1);
  saved_ = s_.engine.renderer().capture(*photo_, scale, *target);
  if (!saved_) engine::logLine(kTag, "the photo could not be saved");
}

void QuestionForm::onSend() {
  if (closing_ || uploading()) return;
  const double ch = s_.engine.stage().contentHeight();
  if (!photo_) {
    s_.toast.show(kNoPhoto, ToastOptions{.duration = kNoPhotoToastMs, .yOffset = 0.6 * ch});
    setHint(kNoPhoto);
    return;
  }
  if (text_.empty()) {
    s_.toast.show(kNoText, ToastOptions{.duration = kNoPhotoToastMs, .yOffset = 0.7 * ch});
    setHint(kNoText);
    return;
  }
  blur();
  setHint(kCheck);
  PopupOptions o;
  o.width = "b";
  o.height = 460;
  o.title = kConfirmTitle;
  o.text = kConfirmText;
  o.negativeText = kConfirmSend;
  o.positiveText = kConfirmEdit;
  o.onComplete = [this, alive = engine::Owner(scope_.owner())](const std::string& button,
                                                               const engine::TapEvent&) {
    // Sending sits on the negative button; the positive one goes back to editing. The popup can
    // outlast the form, hence the test of alive.
    if (alive.expired() || button != "negative") return;
    upload();
  };
  s_.popup.show(std::move(o));
}

void QuestionForm::upload() {
  if (closing_ || uploading() || !photo_) return;
  if (!saved_) savePhoto();  // sent before its save was due
  // From here uploading() is true, so each way out below has to hide the spinner again or the form
  // would stay blocked.
  showSpinner(true);
  stage_ = "uploading";
  setHint(kUploading);
  auto saved = s_.engine.storage().path(engine::Folder::Temporary, kImageName);
  if (!saved_ || !saved) {
    engine::logLine(kTag, "no saved photo to send");
    uploadFailed();
    return;
  }
  const auto dir = saved->parent_path();
  // The field can still be edited while the picture travels, so the text is copied as it was when
  // sent.
  const std::string text = text_;
  s_.parse.uploadImage(
      kImageName, dir,
      [this, text](bool ok, const nlohmann::json& answer, const ParseDetails&) {
        // The order matters: [] on a const json without the key is undefined, and get on a value
        // of another type throws.
        if (!ok || !answer.contains("url") || !answer["url"].is_string() ||
            answer["url"].get<std::string>().empty()) {
          uploadFailed();
          return;
        }
        s_.parse.sendObject(
            kClassName, {{"url", answer["url"]}, {"text", text}},
            [this](bool made, const nlohmann::json& object, const ParseDetails& details) {
              if (!made || details.error || !object.contains("objectId") ||
                  !object["objectId"].is_string()) {
                // Recorded nowhere: the form stays as it was for another try.
                engine::logLine(kTag, "the question was not recorded");
                showSpinner(false);
                stage_ = "editing";
                setHint(kCheck);
                return;
              }
              s_.appSettings.set(AppSettings::parseUploadEntry, object["objectId"]);
              // Counted after the record is confirmed, so failed tries cost nothing. With a limit
              // of 3, opening at 2 stores 3, and mayOpen() then refuses the next form.
              s_.appSettings.set(AppSettings::parseUploadCount, countAtOpen_ + 1);
              showSpinner(false);
              stage_ = "thanks";
              setHint(kThanksHint);
              PopupOptions o;
              o.width = "b";
              o.height = 420;
              o.title = kThanksTitle;
              o.text = kThanksText;
              o.positiveText = kThanksButton;
              o.onComplete = [this, alive = engine::Owner(scope_.owner())](
                                 const std::string&, const engine::TapEvent&) {
                if (!alive.expired()) hideForm();
              };
              s_.popup.show(std::move(o));
            },
            scope_.owner());
      },
      scope_.owner());
}

void QuestionForm::uploadFailed() {
  stage_ = "failed";
  s_.toast.show(kFailed, ToastOptions{.duration = kFailedToastMs,
                                      .yOffset = 0.6 * s_.engine.stage().contentHeight()});
  showSpinner(false);
  // The waiting line would stay without anything to wait for.
  setHint(kCheck);
}

void QuestionForm::showSpinner(bool on) {
  spinner_->setVisible(on);
  if (!on) {
    spin_.reset();
    return;
  }
  form_->moveToIndex(spinner_.get(), form_->numChildren() - 1);
  spin_ = turnEndlessly(s_.engine.transitions(), spinner_, kSpinMs, scope_.owner());
}

void QuestionForm::hideForm(int64_t delayMs) {
  if (closing_) return;
  // blur() must come before closing_ is set, because moveForKeyboard() does nothing on a closing
  // form. closing_ then keeps a second call from starting another dismissal.
  blur();
  closing_ = true;
  back_.release();
  s_.utils.addDismissTransition(*form_, DismissSettings{.delay = delayMs, .onComplete = [this] {
                                                          if (backdrop_) backdrop_->removeSelf();
                                                          form_->removeSelf();
                                                          if (onClosed_)
                                                            onClosed_();  // may destroy this
                                                        }});
}

}  // namespace tarvok::game
