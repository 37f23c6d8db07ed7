#pragma once
// A renderer over a stage in a fresh temporary resource folder, with the game's fonts.
#include <filesystem>
#include <memory>

#include "engine/display/Assets.h"
#include "engine/display/Stage.h"
#include "engine/render/PixelImage.h"
#include "engine/render/Renderer.h"
#include "support/TempFolder.h"

namespace tarvok::test {

class RenderRig {
 public:
  RenderRig(int width, int height);

  const std::filesystem::path& dir() const { return dir_; }
  // Writes a w x h picture whose pixel (x, y) is fn(x, y) (premultiplied 0xAARRGGBB).
  template <class Fn>
  void picture(const std::string& name, int w, int h, Fn fn) {
    engine::PixelImage img;
    img.width = w;
    img.height = h;
    img.argb.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) img.argb[static_cast<size_t>(y) * w + x] = fn(x, y);
    engine::writePng(img, dir_ / name);
  }
  engine::PixelImage frame();  // renders (forced) and returns the frame

  TempFolder folder_;  // the rig's resource folder
  std::filesystem::path dir_;
  engine::Assets assets;
  engine::Stage stage;
  engine::Renderer renderer;
};

}  // namespace tarvok::test
