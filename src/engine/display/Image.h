#pragma once
// A picture from a file in one of the game's folders. Without a display size it shows at its
// natural size (its pixels as content units); with one it is stretched to it, or fitted inside
// it keeping its proportions. A missing or corrupt file draws nothing (logged once per file)
// and has no natural size.
#include <string>

#include "engine/display/DisplayObject.h"

namespace tarvok::engine {

class Assets;

enum class ImageFit { Natural, Stretch, Fit };

class Image : public DisplayObject {
 public:
  Image(Assets& assets, std::string file, Folder folder = Folder::Resource);
  Image(Assets& assets, std::string file, Folder folder, double width, double height,
        ImageFit fit = ImageFit::Stretch);
  const char* typeName() const override { return "image"; }

  const std::string& file() const { return file_; }
  std::string describeImage() const override { return file_; }
  void picturesUsed(std::vector<std::pair<std::string, Folder>>& out) const override {
    DisplayObject::picturesUsed(out);
    out.emplace_back(file_, folder_);
  }
  Folder folder() const { return folder_; }
  bool loaded() const { return natural_.has_value(); }
  double naturalWidth() const { return natural_ ? natural_->w : 0; }
  double naturalHeight() const { return natural_ ? natural_->h : 0; }

  double width() const override { return size_.w; }
  double height() const override { return size_.h; }
  // Stretches the picture to w x h.
  void setSize(double w, double h);

  // Multiplies every pixel by a colour (a white picture takes the colour exactly); white, the
  // default, leaves the picture as it is.
  void setTint(const Color& c);
  const Color& tint() const { return tint_; }

  // Adds "width", "height" and the tint's "fill.r", "fill.g", "fill.b", "fill.a".
  std::optional<double> getProperty(std::string_view name) const override;
  bool setProperty(std::string_view name, double value) override;
  void draw(DrawContext& ctx) const override;

 private:
  struct Dim {
    double w = 0, h = 0;
  };
  std::string file_;
  Folder folder_;
  std::optional<Dim> natural_;
  Dim size_;
  Color tint_{1, 1, 1, 1};
};

}  // namespace tarvok::engine
