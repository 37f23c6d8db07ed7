#pragma once
// A text label laid out by Pango: Arabic is shaped and runs right to left. Its width and
// height are those of the layout (the wrap width, when one is set, by the lines' height).
// "fill.r/g/b/a" animate its colour and "size" its font size.
#include <string>

#include "engine/display/Assets.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/TextStyle.h"

namespace tarvok::engine {

class Text : public DisplayObject {
 public:
  Text(Assets& assets, TextStyle style);
  const char* typeName() const override { return "text"; }

  const TextStyle& style() const { return style_; }
  const std::string& text() const { return style_.text; }
  std::string describeText() const override { return style_.text; }
  void setText(std::string text);
  void setFont(std::string font);
  void setFontSize(double size);
  void setWrapWidth(double w);
  void setAlign(TextAlign align);
  void setColor(const Color& c);

  double width() const override { return size_.w; }
  double height() const override { return size_.h; }
  // Where its glyphs put paint, in its local frame (empty for no text).
  Rect inkBounds() const { return style_.text.empty() ? Rect{} : ink_; }
  // Accents and swashes may reach beyond the layout's box.
  Rect paintBounds() const override {
    const double g = style_.size * 0.6 + 2;
    return {-g, -g, size_.w + 2 * g, size_.h + 2 * g};
  }

  std::optional<double> getProperty(std::string_view name) const override;
  bool setProperty(std::string_view name, double value) override;
  void draw(DrawContext& ctx) const override;

 private:
  void relayout();
  Assets* assets_;
  TextStyle style_;
  Size size_;
  Rect ink_;
};

}  // namespace tarvok::engine
