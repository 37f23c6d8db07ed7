#pragma once
// Vector shapes: a rectangle (optionally with rounded corners) and a circle, each with a fill
// and an optional stroke. Colour channels are transition properties: "fill.r" ... "stroke.a".
#include "engine/display/DisplayObject.h"

namespace tarvok::engine {

// Fill and stroke shared by the shapes.
class Shape : public DisplayObject {
 public:
  const Color& fill() const { return fill_; }
  void setFill(const Color& c);
  const Color& stroke() const { return stroke_; }
  void setStroke(const Color& c, double width);
  double strokeWidth() const { return strokeWidth_; }
  // Half the stroke reaches outside the geometry.
  Rect paintBounds() const override {
    const Rect b = localBounds();
    const double g = strokeWidth_ > 0 ? strokeWidth_ / 2 + 1 : 0;
    return {b.x - g, b.y - g, b.w + 2 * g, b.h + 2 * g};
  }

  std::optional<double> getProperty(std::string_view name) const override;
  bool setProperty(std::string_view name, double value) override;

 private:
  Color fill_{1, 1, 1, 1};
  Color stroke_{0, 0, 0, 0};
  double strokeWidth_ = 0;
};

// Named Rectangle because Rect is the geometry value type.
class Rectangle : public Shape {
 public:
  Rectangle(double width, double height, double cornerRadius = 0);
  const char* typeName() const override { return "rect"; }

  double width() const override { return w_; }
  double height() const override { return h_; }
  void setSize(double w, double h);
  double cornerRadius() const { return radius_; }
  void setCornerRadius(double r);

  // Adds "width", "height", "radius".
  std::optional<double> getProperty(std::string_view name) const override;
  bool setProperty(std::string_view name, double value) override;
  void draw(DrawContext& ctx) const override;
  bool hitsLocal(Point local) const override;

 private:
  double w_, h_, radius_;
};

// A circle of the given radius; its bounds are the 2r square, so the default centre anchor
// puts the circle's centre on its position.
class Circle : public Shape {
 public:
  explicit Circle(double radius);
  const char* typeName() const override { return "circle"; }

  double width() const override { return 2 * r_; }
  double height() const override { return 2 * r_; }
  double radius() const { return r_; }
  void setRadius(double r);

  // Adds "radius".
  std::optional<double> getProperty(std::string_view name) const override;
  bool setProperty(std::string_view name, double value) override;
  void draw(DrawContext& ctx) const override;
  bool hitsLocal(Point local) const override;

 private:
  double r_;
};

// Shared by every object with colour channels: "<prefix>.r" etc. into c.
std::optional<double> colorChannel(const Color& c, std::string_view prefix, std::string_view name);
bool setColorChannel(Color& c, std::string_view prefix, std::string_view name, double v);

}  // namespace tarvok::engine
