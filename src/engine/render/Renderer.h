#pragma once
// Draws a stage into an image in memory at the output's pixel size. Content units map to
// pixels by one uniform scale, centred (letterboxed) in the output. Both the window and the
// headless backend show this image, so a headless screenshot is what a player sees.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/render/PixelImage.h"

namespace tarvok::engine {

class Assets;
class DisplayObject;
class Stage;

// What the frames drawn since the last takeStats cost: how many, their render times
// (milliseconds, the median, the 95th percentile and the longest) and the pixels repainted.
struct FrameStats {
  size_t frames = 0;
  double p50Ms = 0, p95Ms = 0, maxMs = 0;
  double repaintedPixels = 0;      // all the frames together
  double lastRepaintedPixels = 0;  // the last frame drawn (0 when none)
  int width = 0, height = 0;       // the output's pixel size
  // Each frame in the order drawn: its render time (ms) and the pixels it repainted.
  std::vector<std::pair<double, double>> each;
};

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
  // Only the areas that changed are repainted (a few rectangles around the objects moved,
  // added, removed or changed); most of the screen changed, all of it. True when a frame was
  // drawn.
  bool render(Stage& stage);
  // The next render repaints everything, even when nothing changed.
  void invalidate();
  // Whether the last frame owes the next one work: something shown provisionally (a kept layer
  // rescaled while a pinch moved it) is drawn properly once its scale holds, even when nothing
  // changes meanwhile, as the window's next frame does.
  bool owesFrame() const;
  // Repaints everything now (a screenshot); not counted in the frame statistics.
  void redrawAll(Stage& stage);
  // The areas the last frame repainted, in output pixels (empty when it drew nothing).
  const std::vector<Rect>& lastDamage() const;
  // Repaint everything on every frame (damage tracking off); for checks and measurements.
  void setDamageTracking(bool on);
  FrameStats takeStats();
  // Bytes the screen-sized copies (pictures, layers, masks) may take; the least recently used
  // go first. A copy larger than the whole budget is not kept: it is drawn directly.
  void setCacheBudget(size_t bytes);
  // Masks and irises drawn the straightforward, slow way; for checks and measurements.
  void setReferenceDrawing(bool on);

  FrameView pixels() const;
  PixelImage frameImage() const;
  bool writePng(const std::filesystem::path& path) const;

  // Draws an object alone (its transform inside its parents, without the parents' alpha)
  // into its content bounds at `scale` pixels per content unit.
  std::optional<PixelImage> captureImage(const DisplayObject& obj, double scale);
  // As JPEG when the file's extension says so, otherwise as PNG.
  bool capture(const DisplayObject& obj, double scale, const std::filesystem::path& path);
  // The whole stage at `scale` pixels per content unit, without letterbox.
  std::optional<PixelImage> captureStageImage(Stage& stage, double scale);
  bool captureStage(Stage& stage, double scale, const std::filesystem::path& path);

  // Resampled-picture cache: on by default; off resamples every picture each frame.
  void setCaching(bool on);
  size_t cachedBytes() const;
  size_t framesDrawn() const;
  // Picture copies drawn over the pixels of a copy that went before (for checks).
  size_t copiesOverKeptPixels() const;
  // Frames that copied back what lies under the first object changed, kept from an earlier
  // frame (nothing under it changed), and drew only from that object on.
  size_t framesFromBackdrop() const;
  // Pixels not copied back from the backdrop, as a picture drawn over them covers them opaque
  // (a panel's background sliding in over the faded scene), all frames together.
  double pixelsCoveredOpaque() const;
  // Kept layers brought up to date by redrawing only the areas that changed inside them.
  size_t layersRedrawnInPart() const;
  // Parts of kept layers drawn after the frame that kept them (a pan bringing them into view).
  size_t keptPartsDrawnLater() const;
  // Kept layers taken back whole from the copy kept before a pinch (the scale back to its own).
  size_t layersTakenBack() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tarvok::engine
