/*
 * Shows one picture file through DrawContext at a size first settled in the constructor. The
 * natural size is asked of Assets once, there, and without it draw() does nothing. Size and tint
 * can change later by setter or by property name, which marks the object dirty; names not known
 * here pass on to DisplayObject.
 */
#include "engine/display/Image.h"

#include <algorithm>

#include "engine/display/Assets.h"
#include "engine/display/DrawContext.h"

namespace tarvok::engine {

Image::Image(Assets& assets, std::string file, Folder folder)
    : Image(assets, std::move(file), folder, 0, 0, ImageFit::Natural) {}

Image::Image(Assets& assets, std::string file, Folder folder, double width, double height,
             ImageFit fit)
    : file_(std::move(file)), folder_(folder) {
  if (auto s = assets.imageSize(file_, folder_)) natural_ = Dim{s->w, s->h};
  switch (fit) {
    case ImageFit::Natural:
      if (natural_) size_ = *natural_;
      break;
    case ImageFit::Stretch:
      // The given box is used even without a picture, so the object then has bounds but draws
      // nothing.
      size_ = {std::max(0.0, width), std::max(0.0, height)};
      break;
    case ImageFit::Fit:
      if (natural_ && natural_->w > 0 && natural_->h > 0) {
        // The smaller ratio keeps both sides inside the box: 200 x 100 in 100 x 100 gives min(0.5,
        // 1) = 0.5, so 100 x 50.
        const double s = std::min(width / natural_->w, height / natural_->h);
        size_ = {natural_->w * std::max(0.0, s), natural_->h * std::max(0.0, s)};
      }
      break;
  }
}

void Image::setSize(double w, double h) {
  size_ = {std::max(0.0, w), std::max(0.0, h)};
  markDirty();
}

void Image::setTint(const Color& c) {
  tint_ = c;
  markDirty();
}

namespace {
double* tintChannel(Color& c, std::string_view name) {
  if (name == "fill.r") return &c.r;
  if (name == "fill.g") return &c.g;
  if (name == "fill.b") return &c.b;
  if (name == "fill.a") return &c.a;
  return nullptr;
}
}  // namespace

std::optional<double> Image::getProperty(std::string_view name) const {
  // tintChannel() hands out a writable pointer, so this const method looks into a copy.
  Color copy = tint_;
  if (double* ch = tintChannel(copy, name)) return *ch;
  if (name == "width") return size_.w;
  if (name == "height") return size_.h;
  return DisplayObject::getProperty(name);
}

bool Image::setProperty(std::string_view name, double value) {
  if (double* ch = tintChannel(tint_, name)) {
    *ch = std::clamp(value, 0.0, 1.0);
    markDirty();
    return true;
  }
  if (name == "width") return setSize(value, size_.h), true;
  if (name == "height") return setSize(size_.w, value), true;
  return DisplayObject::setProperty(name, value);
}

void Image::draw(DrawContext& ctx) const {
  if (!natural_) return;
  ctx.picture(file_, folder_, {}, {0, 0, size_.w, size_.h}, tint_);
}

}  // namespace tarvok::engine
