#pragma once
// The question form over the home screen: a player who likes the game sends the makers a new
// puzzle, a photo from the album and a short text. The photo is shown on the form and saved,
// as drawn, as "image.jpg" in the temporary folder; sending uploads it to the backend and
// records an `uploads` object with its address and the text. Each installation may send a
// configured number of questions.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Scope.h"
#include "game/common/sceneNavigation.h"
#include "game/ui/endlessTurn.h"

namespace tarvok::engine {
class Engine;
class Group;
class Image;
class Rectangle;
class Text;
}  // namespace tarvok::engine

namespace tarvok::platform {
class PhotoPicker;
}  // namespace tarvok::platform

namespace tarvok::game {

class AppConfiguration;
class AppSettings;
class CommDevice;
class ParseModWrapper;
class Popup;
class Sounds;
class Toast;
class Utils;

struct QuestionFormServices {
  engine::Engine& engine;
  const CommDevice& commDevice;
  const AppConfiguration& appConfiguration;
  AppSettings& appSettings;
  SceneNavigation& sceneNavigation;
  Utils& utils;
  Sounds& sounds;
  Popup& popup;
  Toast& toast;
  ParseModWrapper& parse;
  platform::PhotoPicker& photoPicker;
};

class QuestionForm {
 public:
  static constexpr const char* kTitle = "أحببت اللعبة ?!";
  static constexpr const char* kSubtitle = "\nساعدنا وارسل لنا اسئلة جديدة ومميزة";
  static constexpr const char* kPlaceholder = "نص السؤال...";
  static constexpr const char* kHint = "أدخل صورة اللغز ونص ملائم ثم اضغط أرسل";
  static constexpr const char* kHintPhoto = "الان قم بادخال نص قصير عن السؤال";
  static constexpr const char* kAddPhoto = "اضف صورة";
  static constexpr const char* kNoPhoto = "قم بالضغط على الايقونة لاختيار الصورة";
  static constexpr const char* kNoText = "رجاء قم بكتابة نص السؤال";
  static constexpr const char* kCheck = "رجاء تاكد من جودة السؤال لننشر مراحل جديدة";
  static constexpr const char* kUploading = "يتم رفع اللغز إنتظر...";
  static constexpr const char* kThanksHint = "شكراً لك";
  static constexpr const char* kFailed = "فشل في الارسال, حاول لاحقاً";
  static constexpr const char* kSend = "أرسل";
  static constexpr const char* kLimitTitle = "حاول لاحقاً!";
  static constexpr const char* kLimitText =
      "يتم التدقيق في الاسئلة السابقة\n لارسال اسئلة جديدة رجاءً حاول لاحقا\nشكراً";
  static constexpr const char* kLimitButton = "حســــناً";
  static constexpr const char* kConfirmTitle = "رجاءً!";
  static constexpr const char* kConfirmText =
      "لنتمكن من تطوير اللعبة, رجاء تاكد من ان محتوى اللغز ملائم !\nشكراً";
  static constexpr const char* kConfirmSend = "أرسل";
  static constexpr const char* kConfirmEdit = "تعديل";
  static constexpr const char* kThanksTitle = "شكراً لك!";
  static constexpr const char* kThanksText =
      "تم رفع السؤال ! \n سيتم التدقيق في السؤال\nواضافته الى اللعبة";
  static constexpr const char* kThanksButton = "تــم";

  static constexpr const char* kClassName = "uploads";
  static constexpr const char* kImageName = "image.jpg";
  // A picked photo larger than this, or not a JPEG or PNG, is refused as it is picked.
  static constexpr size_t kMaxPhotoBytes = 16 * 1024 * 1024;
  static constexpr int kMaxPhotoSide = 8192;
  // The saved picture's longest side at most.
  static constexpr int kMaxSavedSide = 2048;
  static constexpr size_t kMaxCharacters = 200;
  static constexpr int64_t kSaveAfterMs = 100;
  static constexpr int64_t kSpinMs = 1200;
  static constexpr int64_t kNoPhotoToastMs = 1500;
  static constexpr int64_t kFailedToastMs = 1300;

  // Whether another question may be sent (qUploadLimit above parseUploadCount). When not, the
  // "try later" popup shows instead of the form.
  static bool mayOpen(const AppConfiguration& config, const AppSettings& settings);
  static void showLimitPopup(Popup& popup);

  // Opens the form in `view`; `onClosed` runs once it is gone.
  QuestionForm(QuestionFormServices services, engine::Group& view, std::function<void()> onClosed);
  ~QuestionForm();
  QuestionForm(const QuestionForm&) = delete;
  QuestionForm& operator=(const QuestionForm&) = delete;

  // Takes the keyboard away and shrinks the form out after the delay.
  void hideForm(int64_t delayMs = 0);

  const std::string& text() const { return text_; }
  std::string hintText() const;
  bool hasPhoto() const { return photo_ != nullptr; }
  bool uploading() const;
  bool focused() const { return focus_ != 0; }
  // "editing", "uploading", "thanks" or "failed": what the player was last shown.
  const std::string& stage() const { return stage_; }

  // What typing `insert` after erasing `eraseBack` characters leaves of `text`: any printable
  // character, up to `maxCharacters`.
  static std::string edit(const std::string& text, const std::string& insert, int eraseBack,
                          size_t maxCharacters);
  // Nothing when the file may be offered to the form, else why not (too large, not a JPEG or
  // PNG by its first bytes).
  static std::optional<std::string> refuse(const std::filesystem::path& photo);

 private:
  void focus();
  void blur();
  void moveForKeyboard(bool up);
  void pickPhoto();
  void onPicked(const std::optional<std::filesystem::path>& photo);
  void savePhoto();
  void onSend();
  void upload();
  void uploadFailed();
  void showSpinner(bool on);
  void setHint(const std::string& text);
  void showField();

  QuestionFormServices s_;
  engine::Group& view_;
  std::function<void()> onClosed_;
  int64_t countAtOpen_ = 0;
  std::string text_;
  std::string stage_ = "editing";
  bool closing_ = false;
  bool saved_ = false;
  uint64_t focus_ = 0;
  double W_ = 0, H_ = 0, orgY_ = 0, photoScale_ = 1, hintWidth_ = 0;
  std::shared_ptr<engine::Rectangle> backdrop_;
  std::shared_ptr<engine::Group> form_;
  std::shared_ptr<engine::Text> field_, hint_;
  std::shared_ptr<engine::Image> arrow_, spinner_, photo_;
  EndlessTurn spin_;
  BackSlot::Lease back_;
  engine::Scope scope_;
  engine::Scope photoScope_;  // the pending save of the current photo
};

}  // namespace tarvok::game
