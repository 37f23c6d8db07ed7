/*
 * Builds a renderer that finds pictures in a temporary folder and fonts in the build's resources.
 */
#include "support/RenderFixture.h"

#include <gtest/gtest.h>

#include "game/persistence/app_consts.h"

namespace tarvok::test {
// Members initialise in declaration order: dir_ needs folder_, the lookup copies dir_, and
// renderer needs assets.
RenderRig::RenderRig(int width, int height)
    : dir_(folder_.path()),
      assets(
          [d = dir_](engine::Folder,
                     std::string_view name) -> std::optional<std::filesystem::path> {
            // The folder argument is ignored, so pictures resolve by name alone.
            auto p = d / std::string(name);
            if (!std::filesystem::exists(p)) return std::nullopt;
            return p;
          },
          std::filesystem::path(TARVOK_RES_DIR) / "fonts", game::kDefaultFont),
      stage(width, height),
      renderer(assets) {
  renderer.setOutputSize(width, height);
}

engine::PixelImage RenderRig::frame() {
  renderer.invalidate();
  renderer.render(stage);
  return renderer.frameImage();
}

}  // namespace tarvok::test
