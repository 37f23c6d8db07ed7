#include "support/RenderFixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>

#include "game/persistence/app_consts.h"

namespace tarvok::test {
namespace {
// Unique per process and per live rig.
std::filesystem::path freshDir(const void* self) {
  auto dir = std::filesystem::path(testing::TempDir()) /
             ("tarvok_render_" + std::to_string(::getpid()) + "_" +
              std::to_string(reinterpret_cast<std::uintptr_t>(self)));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}
}  // namespace

RenderRig::RenderRig(int width, int height)
    : dir_(freshDir(this)),
      assets(
          [d = dir_](engine::Folder,
                     std::string_view name) -> std::optional<std::filesystem::path> {
            auto p = d / std::string(name);
            if (!std::filesystem::exists(p)) return std::nullopt;
            return p;
          },
          std::filesystem::path(TARVOK_RES_DIR) / "fonts", game::kDefaultFont),
      stage(width, height),
      renderer(assets) {
  renderer.setOutputSize(width, height);
}

RenderRig::~RenderRig() {
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

engine::PixelImage RenderRig::frame() {
  renderer.invalidate();
  renderer.render(stage);
  return renderer.frameImage();
}

}  // namespace tarvok::test
