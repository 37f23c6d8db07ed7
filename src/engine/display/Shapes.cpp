/*
 * Gives rectangles and circles their colours, sizes, hit tests and drawing calls. A property name
 * is tried from the most derived class down: the shape's own sizes, then the fill and stroke of
 * Shape, then DisplayObject, whose answer is final. Sizes below 0 become 0 on every path, and the
 * setters mark the object dirty without comparing old and new values.
 */
#include "engine/display/Shapes.h"

#include <algorithm>

#include "engine/display/DrawContext.h"

namespace tarvok::engine {

std::optional<double> colorChannel(const Color& c, std::string_view prefix, std::string_view name) {
  // The length test comes first, so the index of the dot is in range. "fill.r" passes with 4 + 2 =
  // 6 characters, "fill.red" fails on length, and "fill.x" passes here but matches no channel
  // below.
  if (name.size() != prefix.size() + 2 || !name.starts_with(prefix) || name[prefix.size()] != '.') {
    return std::nullopt;
  }
  switch (name.back()) {
    case 'r':
      return c.r;
    case 'g':
      return c.g;
    case 'b':
      return c.b;
    case 'a':
      return c.a;
  }
  return std::nullopt;
}

bool setColorChannel(Color& c, std::string_view prefix, std::string_view name, double v) {
  if (name.size() != prefix.size() + 2 || !name.starts_with(prefix) || name[prefix.size()] != '.') {
    return false;
  }
  // Writes by name are held to 0..1, so a transition that overshoots cannot leave the range;
  // setFill() and setStroke() store colours as given.
  v = std::clamp(v, 0.0, 1.0);
  switch (name.back()) {
    case 'r':
      c.r = v;
      return true;
    case 'g':
      c.g = v;
      return true;
    case 'b':
      c.b = v;
      return true;
    case 'a':
      c.a = v;
      return true;
  }
  return false;
}

void Shape::setFill(const Color& c) {
  fill_ = c;
  markDirty();
}

void Shape::setStroke(const Color& c, double width) {
  stroke_ = c;
  strokeWidth_ = std::max(0.0, width);
  markDirty();
}

std::optional<double> Shape::getProperty(std::string_view name) const {
  if (auto v = colorChannel(fill_, "fill", name)) return v;
  if (auto v = colorChannel(stroke_, "stroke", name)) return v;
  if (name == "strokeWidth") return strokeWidth_;
  return DisplayObject::getProperty(name);
}

bool Shape::setProperty(std::string_view name, double value) {
  // The stroke is tried only when the fill declines the name. "strokeWidth" fits neither pattern
  // and gets its own case below.
  if (setColorChannel(fill_, "fill", name, value) ||
      setColorChannel(stroke_, "stroke", name, value)) {
    markDirty();
    return true;
  }
  if (name == "strokeWidth") {
    strokeWidth_ = std::max(0.0, value);
    markDirty();
    return true;
  }
  return DisplayObject::setProperty(name, value);
}

Rectangle::Rectangle(double width, double height, double cornerRadius)
    : w_(std::max(0.0, width)), h_(std::max(0.0, height)), radius_(std::max(0.0, cornerRadius)) {}

void Rectangle::setSize(double w, double h) {
  w_ = std::max(0.0, w);
  h_ = std::max(0.0, h);
  markDirty();
}

void Rectangle::setCornerRadius(double r) {
  radius_ = std::max(0.0, r);
  markDirty();
}

std::optional<double> Rectangle::getProperty(std::string_view name) const {
  if (name == "width") return w_;
  if (name == "height") return h_;
  if (name == "radius") return radius_;
  return Shape::getProperty(name);
}

bool Rectangle::setProperty(std::string_view name, double value) {
  if (name == "width") return setSize(value, h_), true;
  if (name == "height") return setSize(w_, value), true;
  if (name == "radius") return setCornerRadius(value), true;
  return Shape::setProperty(name, value);
}

void Rectangle::draw(DrawContext& ctx) const {
  ctx.rect(w_, h_, radius_, fill(), stroke(), strokeWidth());
}

// Edges count as inside, and so do the corners cut off by the radius; a stroke reaching outside
// the box does not.
bool Rectangle::hitsLocal(Point p) const {
  return p.x >= 0 && p.y >= 0 && p.x <= w_ && p.y <= h_;
}

Circle::Circle(double radius) : r_(std::max(0.0, radius)) {}

void Circle::setRadius(double r) {
  r_ = std::max(0.0, r);
  markDirty();
}

std::optional<double> Circle::getProperty(std::string_view name) const {
  if (name == "radius") return r_;
  return Shape::getProperty(name);
}

bool Circle::setProperty(std::string_view name, double value) {
  if (name == "radius") return setRadius(value), true;
  return Shape::setProperty(name, value);
}

void Circle::draw(DrawContext& ctx) const {
  ctx.circle(r_, fill(), stroke(), strokeWidth());
}

// The centre is at (r, r) because the local frame starts at the top left of the bounds. Comparing
// squares avoids a root: with r = 10, (10, 0) gives 100 <= 100 and hits, while (2, 2) gives 128
// and misses.
bool Circle::hitsLocal(Point p) const {
  const double dx = p.x - r_, dy = p.y - r_;
  return dx * dx + dy * dy <= r_ * r_;
}

}  // namespace tarvok::engine
