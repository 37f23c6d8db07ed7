/*
 * Settles a pick's answer at once and posts it to the loop for delivery.
 */
#include "platform/photoPicker.h"

#include <cstdio>
#include <cstdlib>

#include "engine/core/EventLog.h"
#include "engine/core/Loop.h"

namespace tarvok::platform {

void DesktopPhotoPicker::setNext(std::optional<std::filesystem::path> photo) {
  chosen_ = true;
  next_ = std::move(photo);
}

void DesktopPhotoPicker::pick(Picked done) {
  log_.record({{"kind", kEvent}});
  std::optional<std::filesystem::path> photo;
  // chosen_ tells a preset cancel from no preset at all, since next_ is empty in both cases.
  if (chosen_) {
    photo = next_;
  } else if (dialog_) {
    // The dialog runs inside this call, which waits for it; only the answer is posted.
    photo = dialog_();
  }
  loop_.post([done = std::move(done), photo] {
    if (done) done(photo);
  });
}

std::optional<std::filesystem::path> desktopFileDialog() {
  if (std::system("command -v zenity >/dev/null 2>&1") != 0) return std::nullopt;
  FILE* p = popen(
      "zenity --file-selection --title='Photo' --file-filter='*.jpg *.jpeg *.png' 2>/dev/null",
      "r");
  if (p == nullptr) return std::nullopt;
  std::string out;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p) != nullptr) out += buf;
  const int rc = pclose(p);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  // zenity ends with a non-zero code on a cancel, so its output counts only when the code is 0.
  if (rc != 0 || out.empty()) return std::nullopt;
  return std::filesystem::path(out);
}

}  // namespace tarvok::platform
