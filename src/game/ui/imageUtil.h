#pragma once
// Pictures sized to a box: covering it (cropped by the screen) or fitting inside it (whole,
// with margins), and the card flip.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/display/DisplayObject.h"

namespace tarvok::engine {
class Assets;
class Image;
class Transitions;
}  // namespace tarvok::engine

namespace tarvok::game {

class ImageUtil {
 public:
  struct Fitted {
    std::shared_ptr<engine::Image> image;  // null when the file could not be loaded (fitIn)
    double scale = 1;
  };

  ImageUtil(engine::Assets& assets, engine::Transitions& transitions)
      : assets_(assets), transitions_(transitions) {}

  // The scale that makes a w x h picture cover a W x H box (one side matches, the other
  // overflows), and the one that makes it fit inside (one side matches, the other is short).
  // 1 when any size is not positive.
  static double coverScale(double w, double h, double W, double H);
  static double fitScale(double w, double h, double W, double H);

  // The picture stretched to (w x s) by (h x s), covering the target box.
  Fitted scaleFill(const std::string& path, double width, double height, double targetWidth,
                   double targetHeight);
  // The picture at its natural size at (x, y), scaled to fit inside the box.
  Fitted fitIn(const std::string& path, double maxWidth, double maxHeight, double x, double y,
               engine::Folder folder = engine::Folder::Resource);
  // Scales an existing object (by its unscaled size) to fit inside the box; the scale.
  double fitInImg(engine::DisplayObject& object, double maxWidth, double maxHeight);

  // A card turning over: after the delay the width folds to nothing (in-expo), then unfolds
  // (out-expo), each in half the time; onComplete runs at the end.
  void flipMe(engine::DisplayObject& object, int64_t time, std::function<void()> onComplete = {},
              int64_t delay = 0);

 private:
  engine::Assets& assets_;
  engine::Transitions& transitions_;
};

}  // namespace tarvok::game
