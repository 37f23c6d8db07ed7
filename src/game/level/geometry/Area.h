#pragma once
// An answer area in the picture frame: a circle or a polygon. Areas are never scaled or
// moved; touches are converted into the picture frame instead.
#include <optional>
#include <vector>

#include "game/level/catalogue/PuzzleRecord.h"

namespace tarvok::game {

class Area {
 public:
  enum class Type { Poly = 0, Circle = 1 };

  // A circle when `radius` is given, otherwise a polygon over `vertices`.
  Area(std::optional<double> radius, PicturePoint center, std::vector<double> vertices = {});
  static Area circle(double radius, PicturePoint center) { return Area(radius, center); }
  static Area polygon(std::vector<double> vertices, PicturePoint center) {
    return Area(std::nullopt, center, std::move(vertices));
  }
  // The areas of a puzzle record, in record order.
  static std::vector<Area> fromRecord(const PuzzleRecord& record);

  bool isPointIn(double x, double y) const;
  // 0 inside; otherwise the distance to the circle's edge or the polygon's nearest edge.
  double pointDistance(double x, double y) const;

  Type type = Type::Poly;
  double xCenter = 0, yCenter = 0;
  std::optional<double> radius;
  std::vector<double> vertices;
};

// A pin judged against a question's areas.
struct PinJudgement {
  double distance = 100000;       // 0 when correct
  std::optional<size_t> closest;  // index of the nearest area
  bool correct() const { return distance == 0; }
};

// Within `fixMargin` picture pixels of an area counts as inside it; on a tie the earlier area
// is the closest.
PinJudgement judgePin(double x, double y, const std::vector<Area>& areas, double fixMargin);

}  // namespace tarvok::game
