/*
 * Measures how far a pin lies from a puzzle's answer areas. fromRecord turns a record into circles
 * or polygons, pointDistance gives 0 inside one and the gap to its edge outside, and judgePin
 * keeps the smallest gap over the whole list. Nothing is changed by judging, so the same areas
 * serve pin after pin.
 */
#include "game/level/geometry/Area.h"

#include <cmath>
#include <limits>

namespace tarvok::game {

Area::Area(std::optional<double> r, PicturePoint center, std::vector<double> verts)
    : type(r ? Type::Circle : Type::Poly),
      xCenter(center.x),
      yCenter(center.y),
      radius(r),
      vertices(r ? std::vector<double>{} : std::move(verts)) {}

std::vector<Area> Area::fromRecord(const PuzzleRecord& record) {
  std::vector<Area> out;
  if (!record.polys.empty()) {
    for (size_t i = 0; i < record.polys.size(); ++i) {
      // A polygon without a centre of its own takes the record's.
      PicturePoint c = i < record.centers.size() ? record.centers[i] : record.center;
      out.push_back(polygon(record.polys[i], c));
    }
  } else if (record.r) {
    out.push_back(circle(*record.r, record.center));
  } else {
    out.push_back(polygon(record.poly, record.center));
  }
  return out;
}

bool Area::isPointIn(double x, double y) const {
  if (type == Type::Circle) {
    return std::hypot(x - xCenter, y - yCenter) <= radius.value_or(0);
  }
  const size_t n = vertices.size() / 2;
  if (n == 0) return false;
  bool inside = false;
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const double xi = vertices[2 * i], yi = vertices[2 * i + 1];
    const double xj = vertices[2 * j], yj = vertices[2 * j + 1];
    // Counts the edges crossed to the left of the point; an odd count means inside. Each edge
    // leaves out its lower y and includes its upper one, so a vertex shared by two edges is not
    // counted twice, and a horizontal edge fails here before yj - yi could divide by zero.
    if (((yi < y && y <= yj) || (yj < y && y <= yi)) && (xi <= x || xj <= x) &&
        xi + (y - yi) / (yj - yi) * (xj - xi) < x) {
      inside = !inside;
    }
  }
  return inside;
}

double Area::pointDistance(double x, double y) const {
  if (isPointIn(x, y)) return 0;
  if (type == Type::Circle) return std::hypot(x - xCenter, y - yCenter) - radius.value_or(0);
  const size_t n = vertices.size() / 2;
  if (n == 0) return std::numeric_limits<double>::infinity();
  double best = std::numeric_limits<double>::infinity();
  for (size_t i = 0; i < n; ++i) {
    const size_t k = (i + 1) % n;  // the closing edge joins the last vertex to the first
    const double ax = vertices[2 * i], ay = vertices[2 * i + 1];
    const double bx = vertices[2 * k], by = vertices[2 * k + 1];
    const double dx = bx - ax, dy = by - ay;
    const double len2 = dx * dx + dy * dy;
    double px = ax, py = ay;  // a zero-length edge is its end point
    if (len2 > 0) {
      // Where the point projects on the edge, as a share of its length. Edge (0,0)-(10,0) and
      // point (4,3): t = 40 / 100 = 0.4, foot (4,0), distance 3. Below 0 the start point stays the
      // nearest.
      const double t = ((x - ax) * dx + (y - ay) * dy) / len2;
      if (t > 1) {
        px = bx;
        py = by;
      } else if (t >= 0) {
        px = ax + t * dx;
        py = ay + t * dy;
      }
    }
    const double d2 = (x - px) * (x - px) + (y - py) * (y - py);
    if (d2 < best) best = d2;
  }
  return std::sqrt(best);
}

PinJudgement judgePin(double x, double y, const std::vector<Area>& areas, double fixMargin) {
  PinJudgement j;
  for (size_t i = 0; i < areas.size(); ++i) {
    double d = areas[i].pointDistance(x, y);
    if (d <= fixMargin) d = 0;
    // An area without vertices is infinitely far and cannot become the closest.
    if (d < j.distance) {
      j.distance = d;
      j.closest = i;
    }
  }
  return j;
}

}  // namespace tarvok::game
