#pragma once
// Covers: discs that hide parts of a picture until a pin lands on them. This is their
// geometry and state; the level scene draws each one ("res/ui/cover.png", 2 × radius wide,
// centred on the disc) and plays the opening when pinPlaced names it. Covers take no part in
// judging.
#include <vector>

#include "game/level/geometry/Area.h"

namespace tarvok::game {

class Covers {
 public:
  static constexpr const char* kPicture = "res/ui/cover.png";
  // Opening: shrink to 0.3 and fade out over 500 ms after 100 ms, ease in-out sine.
  static constexpr double kOpenScale = 0.3;
  static constexpr int kOpenDelayMs = 100;
  static constexpr int kOpenTimeMs = 500;

  explicit Covers(const std::vector<CoverSpec>& covers);

  // A pin at (x, y) in the picture frame: the indices of the covers it opens now (those
  // whose disc holds the point and that were still closed), in record order.
  std::vector<size_t> pinPlaced(double x, double y);

  size_t size() const { return areas_.size(); }
  const Area& area(size_t i) const { return areas_[i]; }
  bool isOpen(size_t i) const { return open_[i]; }

 private:
  std::vector<Area> areas_;
  std::vector<bool> open_;
};

}  // namespace tarvok::game
