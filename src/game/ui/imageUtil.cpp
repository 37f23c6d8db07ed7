/*
 * Works out one scale for both axes, so pictures keep their proportions, and applies it either to
 * the size an image is made with or to an existing object's scale. The flip chains two width
 * transitions, the second started by the end of the first.
 */
#include "game/ui/imageUtil.h"

#include "engine/core/Log.h"
#include "engine/display/Image.h"
#include "engine/tween/Transitions.h"

namespace tarvok::game {

namespace {
bool positive(double w, double h, double W, double H) {
  return w > 0 && h > 0 && W > 0 && H > 0;
}
}  // namespace

double ImageUtil::coverScale(double w, double h, double W, double H) {
  if (!positive(w, h, W, H)) return 1;
  // A 100 x 200 picture over a 300 x 300 box: 1 < 2, so the width decides, the scale is 3 and the
  // result is 300 x 600.
  return H / W < h / w ? W / w : H / h;
}

double ImageUtil::fitScale(double w, double h, double W, double H) {
  if (!positive(w, h, W, H)) return 1;
  // The same picture inside the same box: 2 < 1 is false, so the height decides, the scale is 1.5
  // and the result is 150 x 300.
  return h / w < H / W ? W / w : H / h;
}

ImageUtil::Fitted ImageUtil::scaleFill(const std::string& path, double width, double height,
                                       double targetWidth, double targetHeight) {
  const double s = coverScale(width, height, targetWidth, targetHeight);
  // The scale goes into the image's own size here, so the returned scale is already applied and
  // must not be set on the image again.
  auto image = std::make_shared<engine::Image>(assets_, path, engine::Folder::Resource, width * s,
                                               height * s);
  return {image, s};
}

ImageUtil::Fitted ImageUtil::fitIn(const std::string& path, double maxWidth, double maxHeight,
                                   double x, double y, engine::Folder folder) {
  auto image = std::make_shared<engine::Image>(assets_, path, folder);
  if (!image->loaded()) {
    engine::logLine("imageUtil", "fitIn: cannot load " + path);
    return {nullptr, 1};
  }
  image->setPosition(x, y);
  const double s = fitInImg(*image, maxWidth, maxHeight);
  return {image, s};
}

double ImageUtil::fitInImg(engine::DisplayObject& object, double maxWidth, double maxHeight) {
  const double s = fitScale(object.width(), object.height(), maxWidth, maxHeight);
  object.setScale(s, s);
  return s;
}

void ImageUtil::flipMe(engine::DisplayObject& object, int64_t time,
                       std::function<void()> onComplete, int64_t delay) {
  // The object may go before the fold ends, so the callback holds it weakly; then the unfold and
  // onComplete are both skipped.
  engine::DisplayWeak weak = object.weak_from_this();
  engine::TransitionOptions fold;
  fold.time = time / 2;
  fold.delay = delay;
  fold.easing = "inExpo";
  fold.onComplete = [this, weak, time, done = std::move(onComplete)]() mutable {
    auto obj = weak.lock();
    if (!obj) return;
    engine::TransitionOptions unfold;
    // Takes the remainder, so an odd time still adds up: 301 ms folds in 150 and unfolds in 151.
    unfold.time = time - time / 2;
    unfold.easing = "outExpo";
    unfold.onComplete = std::move(done);
    transitions_.to(*obj, {{"xScale", 1}}, std::move(unfold));
  };
  transitions_.to(object, {{"xScale", 0.001}}, std::move(fold));
}

}  // namespace tarvok::game
