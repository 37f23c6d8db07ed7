/*
 * Judges whether the catalogue's puzzles are fair to the player and distinct from one another, and
 * rates how hard they are. checkFairness() first sizes and hashes the pictures on several threads,
 * then walks the records in order and may report several problems for one. recipeAnswers()
 * prepares its recipes argument, which pairs with the catalogue by position, and
 * pictureFolderHash() builds its hash callback. catalogueDifficulty() runs on its own but shares
 * the geometry helpers. Distances are picture pixels until the narrowest screen's fit scale turns
 * them into content units.
 */
#include "Fairness.h"

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

namespace tarvok::tools {
namespace {

using nlohmann::json;
using Poly = std::vector<std::pair<double, double>>;

// Either a circle (cx, cy, r) or a polygon (poly), as the flag tells. shapes() fills it by
// position, so the order of the fields must not change without changing those initialisers.
struct Shape {
  bool circle = false;
  double cx = 0, cy = 0, r = 0;
  Poly poly;
  double width = 0;  // across its narrowest direction, filled in by shapes()
};

std::string num(double v) {
  std::ostringstream s;
  s << std::round(v * 10) / 10;
  return s.str();
}

std::optional<Poly> flatPoly(const json& j) {
  if (!j.is_array() || j.size() < 6 || j.size() % 2) return std::nullopt;
  Poly v;
  for (std::size_t i = 0; i + 1 < j.size(); i += 2) {
    if (!j[i].is_number() || !j[i + 1].is_number()) return std::nullopt;
    v.emplace_back(j[i].get<double>(), j[i + 1].get<double>());
  }
  return v;
}

// The answer areas in the game's precedence (polys, circle, polygon); empty when the record
// has none it can read (the soundness rules report that).
std::vector<Shape> shapes(const json& rec) {
  std::vector<Shape> out;
  if (rec.contains("polys") && rec["polys"].is_array()) {
    for (const json& p : rec["polys"])
      if (auto v = flatPoly(p)) out.push_back({false, 0, 0, 0, *v});
  } else if (rec.contains("r") && rec["r"].is_number() && rec.contains("center") &&
             rec["center"].is_object() && rec["center"].contains("x") &&
             rec["center"].contains("y")) {
    out.push_back(
        {true, rec["center"]["x"].get<double>(), rec["center"]["y"].get<double>(), rec["r"], {}});
  } else if (rec.contains("poly")) {
    if (auto v = flatPoly(rec["poly"])) out.push_back({false, 0, 0, 0, *v});
  }
  // Must run once all areas are collected: sameSpot(), the size test and the difficulty rating
  // read width and would otherwise see 0.
  for (Shape& sh : out) sh.width = sh.circle ? 2 * sh.r : areaAcross(sh.poly);
  return out;
}

bool inside(const Poly& v, double x, double y) {
  // Counts the edges crossed to the left of the point; an odd number means inside. In a square
  // from 0 to 10, the point (5, 5) crosses the left edge only.
  bool in = false;
  for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
    const auto [xi, yi] = v[i];
    const auto [xj, yj] = v[j];
    // An edge takes in its upper y but not its lower one, so a corner joining two rising edges
    // counts as one crossing. A horizontal edge fails both tests, which keeps yj - yi from being
    // zero in the division.
    if (((yi < y && y <= yj) || (yj < y && y <= yi)) && (xi <= x || xj <= x) &&
        xi + (y - yi) / (yj - yi) * (xj - xi) < x)
      in = !in;
  }
  return in;
}

double distance(const Shape& s, double x, double y) {
  if (s.circle) return std::max(0.0, std::hypot(x - s.cx, y - s.cy) - s.r);
  if (inside(s.poly, x, y)) return 0;
  double best = 1e18;
  for (std::size_t i = 0, j = s.poly.size() - 1; i < s.poly.size(); j = i++) {
    const auto [ax, ay] = s.poly[j];
    const auto [bx, by] = s.poly[i];
    const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
    // t is the nearest point's place along the edge, held to its ends: for the edge (0,0)-(10,0),
    // the point (13,4) gives 1.3, cut to 1, and a distance of 5. An edge of zero length is
    // measured as a single point.
    const double t = l2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / l2, 0.0, 1.0) : 0;
    best = std::min(best, std::hypot(ax + t * dx - x, ay + t * dy - y));
  }
  return best;
}

std::pair<double, double> centre(const Shape& s) {
  if (s.circle) return {s.cx, s.cy};
  double x0 = 1e18, x1 = -1e18, y0 = 1e18, y1 = -1e18;
  for (const auto& [x, y] : s.poly) {
    x0 = std::min(x0, x);
    x1 = std::max(x1, x);
    y0 = std::min(y0, y);
    y1 = std::max(y1, y);
  }
  return {(x0 + x1) / 2, (y0 + y1) / 2};
}

// Whether two records want the same place: an area of each holds the middle of an area of the
// other, and the two are of a size (a small target inside a large one is another answer).
bool sameSpot(const std::vector<Shape>& a, const std::vector<Shape>& b, double margin) {
  for (const Shape& s : a)
    for (const Shape& t : b) {
      const auto [sx, sy] = centre(s);
      const auto [tx, ty] = centre(t);
      const double ws = s.width, wt = t.width;
      // Widths may differ by up to half of the smaller: 40 and 60 pass (60 <= 60), 40 and 61 do
      // not.
      if (distance(t, sx, sy) <= margin && distance(s, tx, ty) <= margin &&
          std::max(ws, wt) <= 1.5 * std::min(ws, wt))
        return true;
    }
  return false;
}

std::string answerOf(const std::string& kind, const json& p) {
  // The parameters that name what the player looks for; the rest (colours, seeds of the
  // scenery, decoys) do not change the answer.
  static const std::map<std::string, std::vector<std::string>> keys = {
      {"cards", {"options"}},
      {"flags", {"flags"}},
      {"map", {"country", "cities"}},
      {"body", {"part"}},
      {"mosque", {"part"}},
      {"keyboard", {"key"}},
      {"icons", {"target"}},
      {"find_item", {"target"}},
      {"field", {"sport", "target"}},
      {"clock", {"hour", "target"}},
      {"timeline", {"year"}},
      {"numberline", {"value"}},
      {"angle", {"deg"}},
      {"machine", {"kind", "a", "b", "n"}},
      {"shape_centre", {"shape"}},
  };
  const auto k = keys.find(kind);
  // An empty result means the parameters do not name the answer; recipeAnswers() turns it into
  // byPlace, and checkFairness() then leaves such a record out of the same-question test.
  if (k == keys.end() || !p.is_object()) return "";
  std::string out;
  // The keys are taken in table order, not the recipe's, so equal answers give equal strings: a
  // machine with only a 2 and b 3 gives a=2;b=3;. Absent keys are skipped.
  for (const std::string& key : k->second) {
    if (!p.contains(key)) continue;
    const json& v = p[key];
    // Lists name the answer first and the look-alikes after it.
    out += key + "=" + (v.is_array() && !v.empty() ? v[0].dump() : v.dump()) + ";";
  }
  return out;
}

}  // namespace

double areaAcross(const Poly& v) {
  if (v.empty()) return 0;
  double best = 1e18;
  // Tries 180 directions one degree apart and keeps the smallest extent; the other half turn would
  // repeat the same extents. A 100 by 20 rectangle gives 20. The true minimum may lie between two
  // steps, so the result errs on the wide side.
  for (int k = 0; k < 180; ++k) {
    const double a = k * 3.14159265358979323846 / 180, c = std::cos(a), s = std::sin(a);
    double lo = 1e18, hi = -1e18;
    for (const auto& [x, y] : v) {
      const double d = x * c + y * s;
      lo = std::min(lo, d);
      hi = std::max(hi, d);
    }
    best = std::min(best, hi - lo);
  }
  return best;
}

PictureHash pictureFolderHash(std::string folder, int side) {
  // Shrinks a PNG to a grid of mean grey values and records whether each cell is brighter than its
  // right neighbour, giving side x side bits: 16 gives 256. Only the sign of the difference is
  // kept, so an even shift of brightness that does not clip leaves the bits as they are.
  return [folder = std::move(folder),
          side](const std::string& image) -> std::optional<std::vector<bool>> {
    cairo_surface_t* s = cairo_image_surface_create_from_png((folder + "/" + image).c_str());
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(s);
      return std::nullopt;
    }
    const cairo_format_t f = cairo_image_surface_get_format(s);
    if (f != CAIRO_FORMAT_ARGB32 && f != CAIRO_FORMAT_RGB24) {
      // Grey and palette pictures come out of cairo as A8 or A1; draw them onto RGB first.
      cairo_surface_t* rgb = cairo_image_surface_create(
          CAIRO_FORMAT_RGB24, cairo_image_surface_get_width(s), cairo_image_surface_get_height(s));
      cairo_t* cr = cairo_create(rgb);
      cairo_set_source_surface(cr, s, 0, 0);
      cairo_paint(cr);
      cairo_destroy(cr);
      cairo_surface_destroy(s);
      // s takes over the new surface, so the single destroy further down releases whichever one
      // was read.
      s = rgb;
    }
    // Cairo requires a flush before the pixels are read directly.
    cairo_surface_flush(s);
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* px = cairo_image_surface_get_data(s);
    // One more column than bits per row, since the last compared cell needs a right neighbour.
    const int gw = side + 1, gh = side;
    std::vector<double> sum(gw * gh, 0), count(gw * gh, 0);
    for (int y = 0; y < h; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(px + y * stride);
      const int gy = std::min(gh - 1, y * gh / h);
      for (int x = 0; x < w; ++x) {
        const std::uint32_t p = row[x];
        const double grey =
            0.299 * ((p >> 16) & 0xFF) + 0.587 * ((p >> 8) & 0xFF) + 0.114 * (p & 0xFF);
        const int g = gy * gw + std::min(gw - 1, x * gw / w);
        sum[g] += grey;
        count[g] += 1;
      }
    }
    cairo_surface_destroy(s);
    std::vector<bool> bits;
    for (int y = 0; y < gh; ++y)
      for (int x = 0; x < side; ++x) {
        const int a = y * gw + x;
        // A picture with fewer pixels than cells along a side leaves some cells empty; they count
        // as black instead of dividing by zero.
        const double l = count[a] ? sum[a] / count[a] : 0,
                     r = count[a + 1] ? sum[a + 1] / count[a + 1] : 0;
        bits.push_back(l > r);
      }
    return bits;
  };
}

// Returns one entry per recipe in the same order, or nullopt with error set. One bad recipe
// rejects the whole list, since a gap would shift the later entries against the catalogue.
std::optional<std::vector<RecipeAnswer>> recipeAnswers(std::string_view text, std::string& error) {
  json doc;
  try {
    doc = json::parse(text.begin(), text.end());
  } catch (const json::parse_error& e) {
    const auto [line, col] = lineAndColumn(text, e.byte > 0 ? e.byte - 1 : 0);
    error = "recipes do not decode as JSON at line " + std::to_string(line) + ", column " +
            std::to_string(col);
    return std::nullopt;
  }
  if (!doc.is_array()) {
    error = "the recipes are not a JSON array";
    return std::nullopt;
  }
  std::vector<RecipeAnswer> out;
  for (const json& r : doc) {
    if (!r.is_object() || !r.contains("kind") || !r["kind"].is_string()) {
      error = "recipe " + std::to_string(out.size() + 1) + " has no kind";
      return std::nullopt;
    }
    const std::string kind = r["kind"];
    std::string answer = answerOf(kind, r.contains("p") ? r["p"] : json::object());
    // Has to be read before answer is moved from on the next line.
    const bool byPlace = answer.empty();
    out.push_back({kind, std::move(answer), byPlace});
  }
  return out;
}

std::vector<Problem> checkFairness(std::string_view catalogueText,
                                   const std::vector<RecipeAnswer>& recipes,
                                   const PictureProbe& probe, const PictureHash& hash,
                                   const QuestionLines& lines, const FairnessOptions& opt) {
  json doc;
  try {
    doc = json::parse(catalogueText.begin(), catalogueText.end());
  } catch (const json::parse_error&) {
    return {{0, "the catalogue does not decode as JSON"}};
  }
  if (!doc.is_array()) return {{0, "the catalogue is not a JSON array"}};
  // An empty recipes list is allowed and switches the same-question test off; otherwise entry i
  // must describe record i, so the counts must agree.
  if (!recipes.empty() && recipes.size() != doc.size())
    return {{0, "the catalogue has " + std::to_string(doc.size()) + " records but the recipes " +
                    std::to_string(recipes.size())}};
  const auto profiles = deviceProfiles();
  const DeviceProfile* narrowest = &profiles[0];
  for (const DeviceProfile& d : profiles)
    if (d.contentWidth < narrowest->contentWidth) narrowest = &d;

  std::vector<Problem> problems;
  std::vector<std::optional<std::vector<std::uint64_t>>> hashes(doc.size());
  std::vector<std::vector<Shape>> allAreas(doc.size());
  std::map<std::string, int> asked;  // question, kind and answer -> first position

  // Decoding the pictures is most of the work: done first, on every core.
  std::vector<std::optional<PictureSize>> sizes(doc.size());
  std::vector<std::optional<std::vector<bool>>> bitsOf(doc.size());
  {
    // The counter hands each index to one thread, which writes only the elements of sizes and
    // bitsOf at that index, so no lock is needed. probe and hash, however, are called from several
    // threads at the same time and must allow for it.
    std::atomic<std::size_t> nextRecord{0};
    auto work = [&] {
      for (std::size_t i; (i = nextRecord++) < doc.size();) {
        const json& rec = doc[i];
        if (!rec.is_object() || !rec.contains("image") || !rec["image"].is_string()) continue;
        sizes[i] = probe(rec["image"]);
        bitsOf[i] = hash(rec["image"]);
      }
    };
    // hardware_concurrency() may return 0, which the clamp raises to 1. The calling thread works
    // too, so n - 1 threads are started.
    const unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::vector<std::thread> pool;
    for (unsigned k = 1; k < n; ++k) pool.emplace_back(work);
    work();
    // The results are needed below and the threads hold references to locals of this block, so
    // they are joined before it ends.
    for (std::thread& t : pool) t.join();
  }
  for (std::size_t i = 0; i < doc.size(); ++i) {
    const int position = static_cast<int>(i + 1);
    const json& rec = doc[i];
    auto fail = [&](std::string why) { problems.push_back({position, std::move(why)}); };
    if (!rec.is_object() || !rec.contains("image") || !rec["image"].is_string() ||
        !rec.contains("q") || !rec["q"].is_string())
      continue;  // the soundness rules report these
    const std::string image = rec["image"], q = rec["q"];
    const auto& size = sizes[i];
    const auto areas = shapes(rec);
    allAreas[i] = areas;
    if (size && !areas.empty()) {
      // A pin counts up to the tolerance outside the area, on either side.
      double widest = 0;
      for (const Shape& s : areas) widest = std::max(widest, s.width + 2 * opt.fixMargin);
      const double zoom = rec.contains("maxScale") && rec["maxScale"].is_number()
                              ? rec["maxScale"].get<double>()
                              : 1.0;
      // A 24 px area with a margin of 8 counts as 40 px; on an 800x600 picture at iphonex's 657 /
      // 800 that is about 32.9 units, and a zoom of 2 makes it 65.7.
      const double onScreen = widest * narrowest->fitScale(*size) * zoom;
      if (onScreen < opt.minAnswerUnits)
        fail("answer area is " + num(onScreen) + " content units across on " + narrowest->name +
             " at zoom " + num(zoom) + ", less than " + num(opt.minAnswerUnits));
    }
    if (rec.contains("wrongPlaces") && rec["wrongPlaces"].is_array() && !areas.empty()) {
      std::vector<std::pair<double, double>> d;
      for (const json& p : rec["wrongPlaces"])
        if (p.is_object() && p.contains("x") && p.contains("y") && p["x"].is_number() &&
            p["y"].is_number())
          d.emplace_back(p["x"].get<double>(), p["y"].get<double>());
      auto band = [&](std::size_t k) {
        double best = 1e18;
        for (const Shape& s : areas) best = std::min(best, distance(s, d[k].first, d[k].second));
        return best - opt.fixMargin;
      };
      for (std::size_t a = 0; a < d.size(); ++a)
        for (std::size_t b = a + 1; b < d.size(); ++b) {
          const double apart = std::hypot(d[a].first - d[b].first, d[a].second - d[b].second);
          // Two pins close together with the third far off give the answer away: decoys 30 px
          // apart, the nearer one 50 px from the area, compare 30 with 50 - 8 = 42 and fail.
          const double fromAnswer = std::min(band(a), band(b));
          if (apart < fromAnswer)
            fail("decoys " + std::to_string(a + 1) + " and " + std::to_string(b + 1) + " are " +
                 num(apart) + " px apart but " + num(fromAnswer) +
                 " px from the answer's tolerance band: the answer stands out");
        }
    }
    if (const auto& bits = bitsOf[i]) {
      std::vector<std::uint64_t> packed((bits->size() + 63) / 64, 0);
      for (std::size_t k = 0; k < bits->size(); ++k)
        if ((*bits)[k]) packed[k / 64] |= std::uint64_t{1} << (k % 64);
      hashes[i] = std::move(packed);
    }
    // Only earlier records are looked at, so each pair is compared once and reported at the later
    // one. knownRepeats therefore has to list the earlier position first, both 1-based.
    if (!hashes[i])
      fail("picture " + image + " cannot be hashed (only PNG pictures are compared)");
    else
      for (std::size_t j = 0; j < i; ++j) {
        // One map serves many countries: the same picture with another answer is another
        // puzzle. A near-duplicate with the answer in the same place is a repeat.
        if (!hashes[j] || hashes[j]->size() != hashes[i]->size() ||
            !sameSpot(areas, allAreas[j], opt.fixMargin) ||
            std::count(opt.knownRepeats.begin(), opt.knownRepeats.end(),
                       std::make_pair(static_cast<int>(j + 1), position)))
          continue;
        // XOR leaves a 1 where the two hashes differ, and popcount adds them up; the equal word
        // counts checked above make k valid for both.
        int bits = 0;
        for (std::size_t k = 0; k < hashes[i]->size(); ++k)
          bits += std::popcount((*hashes[i])[k] ^ (*hashes[j])[k]);
        if (bits < opt.nearDuplicateBits)
          fail("picture " + image + " is a near-duplicate of puzzle " + std::to_string(j + 1) +
               "'s (" + doc[j]["image"].get<std::string>() + ", " + std::to_string(bits) + " of " +
               std::to_string(64 * hashes[i]->size()) + " hash bits differ)");
      }
    // Kinds drawn at random name no answer of their own: a repeat of theirs is the same
    // picture with the answer in the same place, which the near-duplicate rule catches.
    if (i < recipes.size() && !recipes[i].byPlace) {
      const std::string& answer = recipes[i].answer;
      const std::string key = q + "\n" + recipes[i].kind + "\n" + answer;
      // emplace() leaves an existing entry alone, so it->second stays the first position that
      // asked, even at a third repeat.
      const auto [it, fresh] = asked.emplace(key, position);
      if (!fresh)
        fail("asks the same question over the same kind of picture (" + recipes[i].kind +
             ") with the same answer as puzzle " + std::to_string(it->second));
    }
    if (lines)
      for (const DeviceProfile& d : profiles) {
        const int n = lines(q, d);
        if (n > opt.maxQuestionLines) {
          fail("question takes " + std::to_string(n) + " lines in the question area on " + d.name +
               ", more than " + std::to_string(opt.maxQuestionLines));
          break;
        }
      }
  }
  return problems;
}

}  // namespace tarvok::tools

namespace tarvok::tools {

std::vector<Difficulty> catalogueDifficulty(std::string_view catalogueText,
                                            const PictureProbe& probe, double fixMargin) {
  json doc;
  try {
    doc = json::parse(catalogueText.begin(), catalogueText.end());
  } catch (const json::parse_error&) {
    return {};
  }
  if (!doc.is_array()) return {};
  const auto profiles = deviceProfiles();
  const DeviceProfile* narrowest = &profiles[0];
  for (const DeviceProfile& d : profiles)
    if (d.contentWidth < narrowest->contentWidth) narrowest = &d;
  std::vector<Difficulty> out;
  for (const json& rec : doc) {
    Difficulty d;
    const auto areas = rec.is_object() ? shapes(rec) : std::vector<Shape>{};
    const auto size = rec.is_object() && rec.contains("image") && rec["image"].is_string()
                          ? probe(rec["image"])
                          : std::nullopt;
    // A record without readable areas or a picture size still gets a default entry, so entry i of
    // the result belongs to record i.
    if (areas.empty() || !size) {
      out.push_back(d);
      continue;
    }
    const double fit = narrowest->fitScale(*size);
    for (const Shape& s : areas)
      d.answerUnits = std::max(d.answerUnits, (s.width + 2 * fixMargin) * fit);
    // Stands for no decoy at all, so the nearness test below adds no point when there are none.
    d.decoyUnits = 1e9;
    if (rec.contains("wrongPlaces") && rec["wrongPlaces"].is_array())
      for (const json& p : rec["wrongPlaces"]) {
        if (!p.is_object() || !p.contains("x") || !p.contains("y") || !p["x"].is_number() ||
            !p["y"].is_number())
          continue;
        double near = 1e18;
        for (const Shape& s : areas) near = std::min(near, distance(s, p["x"], p["y"]));
        d.decoyUnits = std::min(d.decoyUnits, (near - fixMargin) * fit);
      }
    d.zoom = rec.contains("maxScale") && rec["maxScale"].is_number() ? rec["maxScale"].get<double>()
                                                                     : 1.0;
    // Each true test adds one, from 0 to 5: 70 units across, a decoy at 50 and zoom 2 give 1 + 1 +
    // 0 + 1 + 1 = 4. Zoom earns its own point and is not multiplied into answerUnits, unlike the
    // size test in checkFairness().
    d.points = (d.answerUnits < 160) + (d.answerUnits < 80) + (d.answerUnits < 40) +
               (d.decoyUnits < 60) + (d.zoom > 1);
    out.push_back(d);
  }
  return out;
}

}  // namespace tarvok::tools
