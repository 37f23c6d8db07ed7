/*
 * Keeps a label's style together with the size and ink bounds measured from it. Setters that
 * affect the layout go through relayout, so the cached measurements stay in step with the style;
 * colour changes only mark the object dirty.
 */
#include "engine/display/Text.h"

#include <algorithm>

#include "engine/display/DrawContext.h"
#include "engine/display/Shapes.h"

namespace tarvok::engine {

Text::Text(Assets& assets, TextStyle style) : assets_(&assets), style_(std::move(style)) {
  relayout();
}

void Text::relayout() {
  size_ = assets_->measureText(style_);
  ink_ = assets_->measureInk(style_);
  markDirty();
}

void Text::setText(std::string text) {
  // Setting the same words again costs no measuring and no redraw.
  if (text == style_.text) return;
  style_.text = std::move(text);
  relayout();
}

void Text::setFont(std::string font) {
  style_.font = std::move(font);
  relayout();
}

void Text::setFontSize(double size) {
  // Keeps the size above zero, also for values arriving through setProperty("size").
  style_.size = std::max(0.1, size);
  relayout();
}

void Text::setWrapWidth(double w) {
  style_.wrapWidth = std::max(0.0, w);
  relayout();
}

void Text::setAlign(TextAlign align) {
  style_.align = align;
  relayout();
}

void Text::setColor(const Color& c) {
  style_.color = c;
  markDirty();
}

std::optional<double> Text::getProperty(std::string_view name) const {
  // Colour channels are tried first, and names unknown here fall through to the base class.
  if (auto v = colorChannel(style_.color, "fill", name)) return v;
  if (name == "size") return style_.size;
  return DisplayObject::getProperty(name);
}

bool Text::setProperty(std::string_view name, double value) {
  if (setColorChannel(style_.color, "fill", name, value)) {
    markDirty();
    return true;
  }
  if (name == "size") return setFontSize(value), true;
  return DisplayObject::setProperty(name, value);
}

void Text::draw(DrawContext& ctx) const {
  ctx.text(style_);
}

}  // namespace tarvok::engine
