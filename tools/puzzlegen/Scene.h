// Drawing surface and answer bookkeeping shared by every puzzle generator.
//
// A generator draws in the picture frame of the catalogue (origin at the picture's centre, y
// down, one unit per pixel), so the answer areas it records are already in record coordinates.
#pragma once

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "common/SeededRandom.h"

namespace tarvok::tools::puzzlegen {

using nlohmann::json;

struct Pt {
  double x = 0, y = 0;
};

struct Area {
  bool circle = false;
  Pt c;
  double r = 0;
  std::vector<Pt> poly;
};

struct Cover {
  double r = 0;
  Pt c;
};

using Rng = tarvok::tools::SeededRandom;

std::uint64_t hashName(const std::string& s);

// Country outlines in longitude/latitude, loaded once from content/geo.
struct GeoData {
  std::map<std::string, std::vector<std::vector<Pt>>> countries;
  std::string problem;  // why there are no outlines (the file is missing or does not decode)
};

struct Context {
  const GeoData* geo = nullptr;
};

struct Rgb {
  double r = 0, g = 0, b = 0;
};
Rgb hex(const std::string& h);

class Scene {
 public:
  Scene(int width, int height, std::uint64_t seed, const Context& ctx);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const int w, h;
  cairo_surface_t* surface;
  cairo_t* cr;
  Rng rng;
  const Context& ctx;

  std::vector<Area> areas;
  std::optional<Pt> hint;
  std::vector<Pt> decoys;  // candidate decoys, best first
  std::vector<Cover> covers;
  std::optional<double> maxScale;
  // How far the radar disc may stray from the answer's centre. Large answers set it low: the
  // disc must hold the whole answer, so every pixel of shift widens it by a pixel.
  std::optional<double> radarShift;

  double left() const { return -w / 2.0; }
  double top() const { return -h / 2.0; }

  // Colours and shapes.
  void color(const std::string& hexColor, double alpha = 1);
  void background(const std::string& hexColor);
  void rect(double x, double y, double rw, double rh, const std::string& c);
  void roundRect(double x, double y, double rw, double rh, double radius, const std::string& c);
  void disc(double x, double y, double r, const std::string& c);
  void ring(double x, double y, double r, double width, const std::string& c);
  void line(double x0, double y0, double x1, double y1, double width, const std::string& c);
  void polygon(const std::vector<Pt>& v, const std::string& c);
  void polygonPath(const std::vector<Pt>& v);
  // Text centred on (x, y); Arabic shaped and laid out right to left.
  void text(const std::string& s, double x, double y, double size, const std::string& c,
            bool bold = true, const std::string& family = "Noto Kufi Arabic", double maxWidth = 0);

  // Answers.
  void answerCircle(Pt c, double r) { areas.push_back({true, c, r, {}}); }
  void answerPoly(std::vector<Pt> v) { areas.push_back({false, {}, 0, std::move(v)}); }
  void answerBox(double x0, double y0, double x1, double y1) {
    answerPoly({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
  }
  void decoy(Pt p) { decoys.push_back(p); }
};

using Generator = void (*)(Scene&, const json& params);

struct GeneratorEntry {
  const char* kind;
  Generator fn;
  int width, height;
};

// Every picture kind the catalogue can name in its recipes.
const GeneratorEntry* findGenerator(const std::string& kind);
std::vector<GeneratorEntry> allGenerators();

// Declared per generator file; collected in Registry.cpp.
#define TARVOK_PUZZLE_GENERATOR(name) void name(Scene& s, const json& p)

// Read a parameter with a default.
template <class T>
T param(const json& p, const char* key, T fallback) {
  if (p.is_object() && p.contains(key)) {
    try {
      return p.at(key).get<T>();
    } catch (const json::exception&) {
      return fallback;
    }
  }
  return fallback;
}

constexpr double kPi = 3.14159265358979323846;

}  // namespace tarvok::tools::puzzlegen
