#pragma once
// Draws a stage into an image in memory at the output's pixel size. Content units map to
// pixels by one uniform scale, centred (letterboxed) in the output. Both the window and the
// headless backend show this image, so a headless screenshot is what a player sees.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "engine/core/Geometry.h"
#include "engine/render/PixelImage.h"

namespace tarvok::engine {

class Assets;
class DisplayObject;
class Stage;

// The last frame: premultiplied ARGB32 in native byte order (SDL_PIXELFORMAT_ARGB8888).
struct FrameView {
  const unsigned char* data = nullptr;
  int width = 0, height = 0, stride = 0;
};

class Renderer {
 public:
  explicit Renderer(Assets& assets);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // The output in pixels (a window's drawable size, or the headless screenshot size).
  void setOutputSize(int pixelWidth, int pixelHeight);
  int outputWidth() const;
  int outputHeight() const;
  // Pixels per content unit and the letterbox offset, as of the last frame drawn.
  double scale() const;
  Point offset() const;
  // A pixel of the output in content units (for mapping the mouse).
  Point pixelToContent(Point pixel) const;

  // Draws the stage when something changed since the last frame or the output changed.
  // True when a frame was drawn.
  bool render(Stage& stage);
  // The next render draws even when nothing changed.
  void invalidate();

  FrameView pixels() const;
  PixelImage frameImage() const;
  bool writePng(const std::filesystem::path& path) const;

  // Draws an object alone (its transform inside its parents, without the parents' alpha)
  // into its content bounds at `scale` pixels per content unit.
  std::optional<PixelImage> captureImage(const DisplayObject& obj, double scale);
  bool capture(const DisplayObject& obj, double scale, const std::filesystem::path& path);
  // The whole stage at `scale` pixels per content unit, without letterbox.
  std::optional<PixelImage> captureStageImage(Stage& stage, double scale);
  bool captureStage(Stage& stage, double scale, const std::filesystem::path& path);

  // Resampled-picture cache: on by default; off resamples every picture each frame.
  void setCaching(bool on);
  size_t cachedBytes() const;
  size_t framesDrawn() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tarvok::engine
