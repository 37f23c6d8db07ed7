#pragma once
// One puzzle of the catalogue. Every point, radius and vertex is in pixels of its picture at
// native size, origin at the picture's centre, y downwards.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace tarvok::game {

struct PicturePoint {
  double x = 0, y = 0;
  bool operator==(const PicturePoint&) const = default;
};

struct RadarHint {
  double opening = 0;
  double x = 0, y = 0;
};

struct CoverSpec {
  double radius = 0;
  double x = 0, y = 0;
};

struct PuzzleRecord {
  std::string q;
  std::string image;                       // file name in the resource folder "x"
  int t = 1;                               // type code 1..17
  std::optional<double> r;                 // circle answer
  std::vector<double> poly;                // polygon answer, flat x1, y1, x2, y2, ...
  PicturePoint center;                     // circle centre, or the polygon's bounding-box centre
  std::vector<std::vector<double>> polys;  // several polygon answers (replace r/poly)
  std::vector<PicturePoint> centers;
  std::optional<PicturePoint> hintCenter;
  std::optional<RadarHint> rad;
  std::vector<PicturePoint> wrongPlaces;
  std::vector<CoverSpec> covers;
  double maxScale = 2;
  std::optional<std::string> ansText;
  std::vector<PicturePoint> preFilledPlaces;

  int id = 0;             // the catalogue position, set when served
  nlohmann::json source;  // the record as the catalogue holds it

  bool hasRadar() const { return rad.has_value(); }
  bool hasWrongPlaces() const { return !wrongPlaces.empty(); }
  // The resource path of the picture.
  std::string imagePath() const { return "x/" + image; }
};

}  // namespace tarvok::game
