// Maps drawn from the Natural Earth extract: the answer is a real country outline, or the dot
// of a city among other dots.
#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "Scene.h"
#include "game/level/geometry/Area.h"

namespace tarvok::tools::puzzlegen {

namespace {

struct Projection {
  double lon0, lat1, kx, ky, ox, oy;
  Pt operator()(double lon, double lat) const {
    return {ox + (lon - lon0) * kx, oy + (lat1 - lat) * ky};
  }
};

double signedArea(const std::vector<Pt>& v) {
  double a = 0;
  for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i++)
    a += (v[j].x * v[i].y - v[i].x * v[j].y);
  return a / 2;
}

void simplify(const std::vector<Pt>& v, std::size_t a, std::size_t b, double eps,
              std::vector<bool>& keep) {
  double best = -1;
  std::size_t at = a;
  for (std::size_t i = a + 1; i < b; ++i) {
    const double dx = v[b].x - v[a].x, dy = v[b].y - v[a].y, l = std::hypot(dx, dy);
    const double d =
        l > 0 ? std::abs(dy * v[i].x - dx * v[i].y + v[b].x * v[a].y - v[b].y * v[a].x) / l
              : std::hypot(v[i].x - v[a].x, v[i].y - v[a].y);
    if (d > best) {
      best = d;
      at = i;
    }
  }
  if (best > eps) {
    keep[at] = true;
    simplify(v, a, at, eps, keep);
    simplify(v, at, b, eps, keep);
  }
}

std::vector<Pt> simplified(const std::vector<Pt>& v, double eps) {
  if (v.size() < 8) return v;
  std::vector<bool> keep(v.size(), false);
  keep[0] = keep[v.size() / 2] = keep[v.size() - 1] = true;
  simplify(v, 0, v.size() / 2, eps, keep);
  simplify(v, v.size() / 2, v.size() - 1, eps, keep);
  std::vector<Pt> out;
  for (std::size_t i = 0; i < v.size(); ++i)
    if (keep[i]) out.push_back(v[i]);
  return out;
}

bool inside(const std::vector<Pt>& v, Pt p) {
  std::vector<double> flat;
  for (const Pt& q : v) {
    flat.push_back(q.x);
    flat.push_back(q.y);
  }
  return game::Area::polygon(std::move(flat), {}).isPointIn(p.x, p.y);
}

double edgeDistance(const std::vector<Pt>& v, Pt p) {
  double best = 1e18;
  for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
    const double dx = v[i].x - v[j].x, dy = v[i].y - v[j].y, l2 = dx * dx + dy * dy;
    const double t =
        l2 > 0 ? std::clamp(((p.x - v[j].x) * dx + (p.y - v[j].y) * dy) / l2, 0.0, 1.0) : 0;
    best = std::min(best, std::hypot(v[j].x + t * dx - p.x, v[j].y + t * dy - p.y));
  }
  return best;
}

// The inside point farthest from the outline: where a compass should point for a country
// whose bounding box centre may fall in the sea or in a neighbour.
Pt interiorPoint(const std::vector<Pt>& v) {
  double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
  for (Pt q : v) {
    x0 = std::min(x0, q.x);
    x1 = std::max(x1, q.x);
    y0 = std::min(y0, q.y);
    y1 = std::max(y1, q.y);
  }
  Pt best{(x0 + x1) / 2, (y0 + y1) / 2};
  double bestD = -1;
  for (int i = 0; i <= 40; ++i)
    for (int j = 0; j <= 40; ++j) {
      const Pt q{x0 + (x1 - x0) * i / 40, y0 + (y1 - y0) * j / 40};
      if (!inside(v, q)) continue;
      const double d = edgeDistance(v, q);
      if (d > bestD) {
        bestD = d;
        best = q;
      }
    }
  return best;
}

// The outlines are in longitude and latitude, and a ring that crosses the date line jumps a
// whole turn of longitude where it does (Chukotka, Wrangel Island, a Fiji islet): drawn as it
// is, it strikes a line across the map and fills a band of sea as land. Carrying each point
// past the jump (to 180.5 rather than -179.5) keeps the ring in one piece; the map then draws
// it once more a turn east or west where its region needs that side. An edge along a pole
// (Antarctica's bottom) is a true edge of the flat map and stays.
bool alongPole(Pt a, Pt b) {
  return std::abs(a.y) >= 89.9 && std::abs(b.y) >= 89.9;
}

std::vector<Pt> acrossDateLine(const std::vector<Pt>& ring) {
  std::vector<Pt> out;
  out.reserve(ring.size());
  double shift = 0;
  for (const Pt& ll : ring) {
    Pt q{ll.x + shift, ll.y};
    if (!out.empty() && !alongPole(out.back(), q) && std::abs(q.x - out.back().x) > 180) {
      const double turns = std::round((q.x - out.back().x) / 360);
      shift -= 360 * turns;
      q.x -= 360 * turns;
    }
    out.push_back(q);
  }
  return out;
}

// A ring that still jumps half a turn or more between two points would be drawn across the
// whole map: refuse it rather than ship the picture.
void requireContinuous(const std::vector<Pt>& ring, const std::string& country) {
  auto deg = [](double v) {
    std::ostringstream o;
    o << v;
    return o.str();
  };
  for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
    if (!alongPole(ring[j], ring[i]) && std::abs(ring[i].x - ring[j].x) >= 180)
      throw std::runtime_error("an outline of " + country + " jumps from longitude " +
                               deg(ring[j].x) + " to " + deg(ring[i].x) + " at latitude " +
                               deg(ring[i].y) + " (it crosses the date line)");
}

}  // namespace

TARVOK_PUZZLE_GENERATOR(gen_map) {
  if (s.ctx.geo->countries.empty())
    throw std::runtime_error(s.ctx.geo->problem.empty() ? "the map data has no outlines"
                                                        : s.ctx.geo->problem);
  const auto region = p.at("region").get<std::vector<double>>();  // lon0, lon1, lat0, lat1
  const double lon0 = region[0], lon1 = region[1], lat0 = region[2], lat1 = region[3];
  const double cosLat = std::cos((lat0 + lat1) / 2 * kPi / 180);
  const double spanX = (lon1 - lon0) * cosLat, spanY = lat1 - lat0;
  const double k = std::min(s.w / spanX, s.h / spanY);
  Projection proj{
      lon0, lat1, k * cosLat, k, s.left() + (s.w - spanX * k) / 2, s.top() + (s.h - spanY * k) / 2};
  s.background("#a8dadc");
  const std::string target = param<std::string>(p, "country", "");
  const std::string highlight = param<std::string>(p, "fill", "#f1e9d2");
  std::vector<Pt> answer;
  double answerArea = 0;
  std::vector<Pt> neighbours;
  for (const auto& [name, rings] : s.ctx.geo->countries) {
    for (const auto& raw : rings) {
      const std::vector<Pt> ring = acrossDateLine(raw);
      requireContinuous(ring, name);
      for (const double turn : {-360.0, 0.0, 360.0}) {
        std::vector<Pt> v;
        bool near = false;
        for (Pt ll : ring) {
          const Pt q = proj(ll.x + turn, ll.y);
          v.push_back(q);
          near = near || (std::abs(q.x) < s.w && std::abs(q.y) < s.h);
        }
        if (!near || v.size() < 3) continue;
        s.polygon(v, highlight);
        s.polygonPath(v);
        s.color("#6c757d");
        cairo_set_line_width(s.cr, 1.4);
        cairo_stroke(s.cr);
        const double a = std::abs(signedArea(v));
        if (name == target && a > answerArea) {
          answerArea = a;
          answer = v;
        } else if (name != target && a > 2500) {
          const Pt c = interiorPoint(simplified(v, 2));
          if (std::abs(c.x) < s.w / 2.0 - 30 && std::abs(c.y) < s.h / 2.0 - 30)
            neighbours.push_back(c);
        }
      }
    }
  }
  // A thin frame like a printed atlas page.
  cairo_new_path(s.cr);
  cairo_rectangle(s.cr, s.left() + 3, s.top() + 3, s.w - 6, s.h - 6);
  s.color("#457b9d");
  cairo_set_line_width(s.cr, 6);
  cairo_stroke(s.cr);
  if (p.contains("cities")) {
    // Dots without names; the first is the answer.
    bool first = true;
    for (const auto& c : p["cities"]) {
      const Pt q = proj(c[0].get<double>(), c[1].get<double>());
      s.disc(q.x, q.y, 9, "#d62828");
      s.ring(q.x, q.y, 9, 3, "#ffffff");
      if (first)
        s.answerCircle(q, param(p, "tol", 20.0));
      else
        s.decoys.insert(s.decoys.begin(), q);
      first = false;
    }
    if (param(p, "zoom", false)) s.maxScale = 3;
    return;
  }
  if (answer.empty()) throw std::runtime_error("country " + target + " not in the map data");
  const auto outline = simplified(answer, 1.2);
  s.answerPoly(outline);
  s.hint = interiorPoint(outline);
  for (Pt q : neighbours) s.decoy(q);
  if (answerArea < 3000) s.maxScale = 3;
}

}  // namespace tarvok::tools::puzzlegen
