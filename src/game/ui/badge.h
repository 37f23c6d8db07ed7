#pragma once
// A round number tag (the count on a hint button). It pops in the first time its number
// becomes positive, vanishes at once at zero, and otherwise just changes its number.
#include <cstdint>
#include <memory>

#include "engine/display/DisplayObject.h"

namespace tarvok::engine {
class Image;
class Text;
}  // namespace tarvok::engine

namespace tarvok::game {

class Utils;

class Badge {
 public:
  static constexpr const char* kTag = "res/ui/hint_number_tag.png";
  static constexpr int64_t kPopMs = 500;
  static constexpr double kPopFrom = 0.1;
  static constexpr double kTextLift = 2;

  // The tag stands at (x, y) in `parent`, twice `size` across; starts transparent and shows
  // `number` (popping in after `delayMs` when it is positive).
  Badge(engine::Group& parent, Utils& utils, double x, double y, double size, int64_t number,
        int64_t delayMs = 0);
  Badge(const Badge&) = delete;
  Badge& operator=(const Badge&) = delete;

  void setNumber(int64_t n);

  engine::Group& view() { return *view_; }
  std::shared_ptr<engine::Group> viewPtr() { return view_; }
  const engine::Text& text() const { return *text_; }

 private:
  Utils& utils_;
  int64_t delayMs_;
  std::shared_ptr<engine::Group> view_;
  std::shared_ptr<engine::Image> tag_;
  std::shared_ptr<engine::Text> text_;
};

}  // namespace tarvok::game
