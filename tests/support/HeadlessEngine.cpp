/*
 * Fills the configuration from two folders and the options; both TempFolder objects must outlive
 * the engine's use of them, since their destructors delete the directories.
 */
#include "support/HeadlessEngine.h"

#include "game/persistence/app_consts.h"

namespace tarvok::test {

engine::EngineConfig headlessConfig(const TempFolder& docs, const TempFolder& tmp,
                                    const HeadlessOptions& options) {
  engine::EngineConfig c;
  c.headless = true;
  c.documentsDir = docs.path();
  c.temporaryDir = tmp.path();
  c.resourceDir = TARVOK_RES_DIR;
  c.deviceName = options.device;
  c.wallMs = options.wallMs;
  c.defaultFont = game::kDefaultFont;
  return c;
}

}  // namespace tarvok::test
