#pragma once
// What a display object draws with. The renderer fills it in; objects see only this small
// vocabulary (in their own local frame, geometry in [0, w] x [0, h]), never a Cairo type.
// Declared here, with the objects that draw; render/ implements it (DrawContext.cpp).
#include <string>
#include <string_view>

#include "engine/core/Geometry.h"

namespace tarvok::engine {

class DisplayObject;
enum class Folder;
struct TextStyle;

class DrawContext {
 public:
  struct State;
  explicit DrawContext(State& state) : s_(state) {}

  // Draws an object in the current frame: visibility, transform, alpha, mask and effect,
  // then the object's own draw().
  void drawObject(const DisplayObject& obj);

  // A rectangle at (0, 0) of w x h with rounded corners of the given radius (0: square).
  // A stroke of width 0 or a transparent colour is left out.
  void rect(double w, double h, double radius, const Color& fill, const Color& stroke,
            double strokeWidth);
  // A circle of radius r centred at (r, r).
  void circle(double r, const Color& fill, const Color& stroke, double strokeWidth);
  // The part src (picture pixels; an empty rect: the whole picture) stretched over dst.
  // A missing or unreadable picture draws nothing.
  // With a tint other than white, every pixel is multiplied by it.
  void picture(std::string_view file, Folder folder, Rect src, Rect dst,
               const Color& tint = Color{1, 1, 1, 1});
  // A laid-out text with its box at (0, 0).
  void text(const TextStyle& style);

 private:
  State& s_;
};

}  // namespace tarvok::engine
