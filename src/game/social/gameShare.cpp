/*
 * Prepares the picture and text at once, then hands them to the share extension after a delay. A
 * failed copy costs the post its picture, not the post itself.
 */
#include "game/social/gameShare.h"

#include "engine/core/Log.h"
#include "engine/core/Timers.h"
#include "engine/storage/Storage.h"
#include "game/social/shareText.h"
#include "game/ui/utils.h"
#include "platform/systemshare.h"

namespace tarvok::game {

void GameShare::shareTo(const std::string& network, engine::Owner owner) {
  const CopyResult copied = services_.utils.copyFile(kPictureSource, std::nullopt, kPicture,
                                                     engine::Folder::Documents, true);
  if (copied != CopyResult::Copied)
    engine::logLine(kTag, "the share picture could not be copied; the post goes without it");
  auto path = services_.storage.path(engine::Folder::Documents, kPicture);
  // Empty when the copy failed or the folder gave no path.
  const std::string picture = copied == CopyResult::Copied && path ? path->string() : "";
  const std::string text = ShareText::forGame(network, services_.appConfiguration);
  platform::Systemshare& share = services_.systemshare;
  // The strings are held by value and this object is not captured, so only the share extension
  // must still exist when the timer fires.
  services_.timers.after(
      kDelayMs, [&share, network, text, picture] { share.share(network, text, picture); }, owner);
}

void GameShare::sharePanel() {
  services_.systemshare.systemSharePanel(ShareText::forPanel(services_.appConfiguration));
}

}  // namespace tarvok::game
