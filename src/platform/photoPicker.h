#pragma once
// The platform's photo picker: the player chooses a picture from the saved photos and the game
// gets its file, later, or nothing when the player cancelled. The desktop stand-in offers the
// file the driver's `platform photo` chose, or else asks the desktop's file dialog when the
// window has one; every opening is recorded in the event log ("photoPicker").
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace tarvok::engine {
class EventLog;
class Loop;
}  // namespace tarvok::engine

namespace tarvok::platform {

class PhotoPicker {
 public:
  using Picked = std::function<void(const std::optional<std::filesystem::path>& photo)>;
  virtual ~PhotoPicker() = default;
  // Opens the picker on the saved-photos album; the answer never comes inside this call.
  virtual void pick(Picked done) = 0;
};

class DesktopPhotoPicker final : public PhotoPicker {
 public:
  static constexpr const char* kEvent = "photoPicker";
  // The desktop's own file chooser; nothing when the player cancelled or there is none.
  using Dialog = std::function<std::optional<std::filesystem::path>()>;

  DesktopPhotoPicker(engine::Loop& loop, engine::EventLog& log, Dialog dialog = {})
      : loop_(loop), log_(log), dialog_(std::move(dialog)) {}

  // What every following pick answers: the file, or a cancel (nothing). Until set, the dialog
  // decides, and without one every pick is a cancel.
  void setNext(std::optional<std::filesystem::path> photo);
  void pick(Picked done) override;

 private:
  engine::Loop& loop_;
  engine::EventLog& log_;
  Dialog dialog_;
  bool chosen_ = false;
  std::optional<std::filesystem::path> next_;
};

// A file chooser over the desktop's `zenity`, for JPEG and PNG pictures; nothing when it is not
// installed or the player cancelled.
std::optional<std::filesystem::path> desktopFileDialog();

}  // namespace tarvok::platform
