// puzzlegen: draws every puzzle picture of the catalogue from content/recipes.json and works
// out each record's answer geometry, decoys and radar disc from the same drawing.
//
//   puzzlegen --content DIR --out RESDIR [--stamp FILE]     draw pictures into RESDIR/x and
//                                                           fail when puzzles.json is stale
//   puzzlegen --content DIR --write-catalogue FILE           rewrite the catalogue
//   puzzlegen --content DIR --sheet DIR                      review pages, 30 puzzles each
#include <pango/pangocairo.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <thread>

#include "Check.h"
#include "Scene.h"
#include "game/level/geometry/Area.h"

namespace fs = std::filesystem;
using namespace tarvok::tools::puzzlegen;
using ojson = nlohmann::ordered_json;

namespace {

// One slot per recipe, filled by the worker that drew it and read by main after the threads have
// joined. A non-empty error means the other fields may be unfilled; png holds the encoded bytes
// and stays empty without --out.
struct Result {
  std::string error;
  std::string png;
  ojson record;
  cairo_surface_t* thumb = nullptr;  // review sheet cell, only with --sheet
};

// Rounds to the nearest half: 3.3 doubles to 6.6, rounds to 7 and gives 3.5. Ties go away from
// zero, so 0.25 gives 0.5 and -0.25 gives -0.5.
double round1(double v) {
  return std::round(v * 2) / 2;
}  // half pixels keep the file tidy

ojson jpt(Pt p) {
  return ojson{{"x", round1(p.x)}, {"y", round1(p.y)}};
}

// How far a point lies from an answer area, judged by the game's own code (0 inside).
double distanceTo(const Area& a, Pt p) {
  if (a.circle) return tarvok::game::Area::circle(a.r, {a.c.x, a.c.y}).pointDistance(p.x, p.y);
  std::vector<double> flat;
  for (const Pt& v : a.poly) {
    flat.push_back(v.x);
    flat.push_back(v.y);
  }
  // answerPoly leaves a polygon's c at the origin; tidyAreas fills it in, so buildRecord calls
  // this only after tidying.
  return tarvok::game::Area::polygon(std::move(flat), {a.c.x, a.c.y}).pointDistance(p.x, p.y);
}

// Centre of the bounding box, not the centroid, so extra vertices along one side do not pull it
// over. An empty list gives (0, 0), because the starting limits cancel out.
Pt boxCentre(const std::vector<Pt>& v) {
  double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
  for (const Pt& p : v) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  return {(x0 + x1) / 2, (y0 + y1) / 2};
}

// Radius a disc centred on c needs to hold the whole area. For a polygon the farthest point is
// always a vertex, so the edges need no check. A circle of radius 20 whose centre lies 30 away
// gives 50.
double reach(const Area& a, Pt c) {
  if (a.circle) return std::hypot(a.c.x - c.x, a.c.y - c.y) + a.r;
  double far = 0;
  for (const Pt& v : a.poly) far = std::max(far, std::hypot(v.x - c.x, v.y - c.y));
  return far;
}

// Clips a polygon to a box (Sutherland-Hodgman), so a road or field that runs off the edge
// still gives an answer area inside the part of the picture that shows in full.
std::vector<Pt> clipToBox(std::vector<Pt> v, double x0, double y0, double x1, double y1) {
  // One pass against one side of the box. An edge with one end inside and one outside adds its
  // crossing point, and cross is called only then, so its divisor is not zero. An empty polygon
  // skips the loop and stays empty.
  auto clip = [&](auto inside, auto cross) {
    std::vector<Pt> out;
    for (std::size_t i = 0; i < v.size(); ++i) {
      const Pt a = v[i], b = v[(i + 1) % v.size()];
      if (inside(a)) out.push_back(a);
      if (inside(a) != inside(b)) out.push_back(cross(a, b));
    }
    // v is this function's own copy, and replacing it feeds each pass with the result of the one
    // before.
    v = out;
  };
  auto atX = [](Pt a, Pt b, double x) {
    return Pt{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)};
  };
  auto atY = [](Pt a, Pt b, double y) {
    return Pt{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y};
  };
  // Points on the limit count as inside. With x0 = 0, the box (-10,0) (10,0) (10,5) (-10,5)
  // becomes (0,0) (10,0) (10,5) (0,5).
  clip([&](Pt a) { return a.x >= x0; }, [&](Pt a, Pt b) { return atX(a, b, x0); });
  clip([&](Pt a) { return a.x <= x1; }, [&](Pt a, Pt b) { return atX(a, b, x1); });
  clip([&](Pt a) { return a.y >= y0; }, [&](Pt a, Pt b) { return atY(a, b, y0); });
  clip([&](Pt a) { return a.y <= y1; }, [&](Pt a, Pt b) { return atY(a, b, y1); });
  return v;
}

// Rounds the areas the way they are written, so later steps see the record's numbers.
void tidyAreas(std::vector<Area>& areas) {
  // Circles go to half pixels, polygon corners to whole ones. The centre is taken after the
  // corners are rounded, so it falls on a whole or half pixel and jpt writes it unchanged: corners
  // at 0 and 5 give 2.5.
  for (Area& a : areas) {
    if (a.circle) {
      a.c = {round1(a.c.x), round1(a.c.y)};
      a.r = round1(a.r);
    } else {
      for (Pt& p : a.poly) p = {std::round(p.x), std::round(p.y)};
      a.c = boxCentre(a.poly);
    }
  }
}

// Changes s.areas in place, and the later steps rely on that. The order of draws from rng is part
// of the result: the radar takes two numbers, then the decoys take theirs, so an added or moved
// draw changes the records. A missing q, image or t throws, which the worker turns into that
// recipe's error.
ojson buildRecord(const json& recipe, Scene& s, Rng& rng) {
  // Inside the picture and clear of its faded edge on every screen (a pixel to spare for the
  // rounding to whole pixels).
  double x0 = -s.w / 2.0 + 1, y0 = -s.h / 2.0 + 1, x1 = s.w / 2.0 - 1, y1 = s.h / 2.0 - 1;
  // Intersects the clear boxes of all frames, so the tightest limit on each side wins. A clear.x0
  // of -140.3 gives ceil -140, then -139.
  for (const auto& f : tarvok::tools::fadeFrames()) {
    const auto clear = f.clearOfFade({s.w, s.h});
    x0 = std::max(x0, std::ceil(clear.x0) + 1);
    y0 = std::max(y0, std::ceil(clear.y0) + 1);
    x1 = std::min(x1, std::floor(clear.x1) - 1);
    y1 = std::min(y1, std::floor(clear.y1) - 1);
  }
  // Only polygons are clipped; a circle keeps its full radius.
  for (Area& a : s.areas)
    if (!a.circle) a.poly = clipToBox(a.poly, x0, y0, x1, y1);
  // Must follow the clipping, whose crossing points are fractional.
  tidyAreas(s.areas);
  ojson rec;
  rec["q"] = recipe.at("q");
  rec["image"] = recipe.at("image");
  rec["t"] = recipe.at("t");
  // The keys tell the shape: r with center for a single circle, poly with center for a single
  // polygon, polys with centers for several areas. makeThumb tells them apart by the same keys.
  // The caller has already turned away a scene with no areas.
  if (s.areas.size() == 1 && s.areas[0].circle) {
    rec["r"] = s.areas[0].r;
    rec["center"] = jpt(s.areas[0].c);
  } else if (s.areas.size() == 1) {
    ojson flat = ojson::array();
    for (Pt p : s.areas[0].poly) {
      flat.push_back(p.x);
      flat.push_back(p.y);
    }
    rec["poly"] = flat;
    rec["center"] = jpt(s.areas[0].c);
  } else {
    ojson polys = ojson::array(), centers = ojson::array();
    for (Area& a : s.areas) {
      if (a.circle) {  // a circle among several areas is written as a 16-gon
        std::vector<Pt> v;
        for (int k = 0; k < 16; ++k)
          v.push_back({std::round(a.c.x + a.r * std::cos(k * kPi / 8)),
                       std::round(a.c.y + a.r * std::sin(k * kPi / 8))});
        // Replaces the circle in s.areas itself, so the radar and decoy distances below are
        // measured against the polygon that was written, not the circle it came from.
        a = Area{false, boxCentre(v), 0, v};
      }
      ojson flat = ojson::array();
      for (Pt p : a.poly) {
        flat.push_back(p.x);
        flat.push_back(p.y);
      }
      polys.push_back(flat);
      centers.push_back(jpt(a.c));
    }
    rec["polys"] = polys;
    rec["centers"] = centers;
  }
  const double hw = s.w / 2.0, hh = s.h / 2.0;
  if (s.hint) rec["hintCenter"] = jpt(*s.hint);

  // Radar: a disc around the first area, shifted off its centre so that it narrows the search
  // without pointing at the answer, wide enough on the narrowest screen.
  if (param(recipe, "rad", true)) {
    // With several areas the radar covers the first one only.
    const Area& a = s.areas[0];
    const Pt ac = a.circle ? a.c : boxCentre(a.poly);
    const double ra = reach(a, ac);
    // Direction and length are drawn separately. The length is 30 to 100 percent of a base, which
    // is the answer's reach held between 25 and 90 unless the generator set radarShift. A reach of
    // 20 gives a base of 25 and a shift of 7.5 to 25; a reach of 200 gives 27 to 90.
    const double ang = rng.uniform(0, 2 * kPi);
    const double len =
        rng.uniform(0.3, 1.0) * s.radarShift.value_or(std::max(25.0, std::min(90.0, ra)));
    Pt dc{ac.x + len * std::cos(ang), ac.y + len * std::sin(ang)};
    // Keeps the disc's centre at least 10 pixels inside the picture. std::clamp needs its lower
    // limit not above the upper one, so the picture must be at least 20 pixels each way.
    dc.x = std::clamp(dc.x, -hw + 10, hw - 10);
    dc.y = std::clamp(dc.y, -hh + 10, hh - 10);
    dc = {round1(dc.x), round1(dc.y)};
    double narrowest = 1e9;
    for (const auto& d : tarvok::tools::deviceProfiles())
      narrowest = std::min(narrowest, d.radarRadius(1.0, {s.w, s.h}));
    // Measured from the final centre, after clamping and rounding, with 8 pixels to spare and a
    // radius of at least 100. The opening is a share of the narrowest full radius, rounded up so
    // the disc does not shrink: need 130 with narrowest 400 is 0.325, stored as 0.33, or 132
    // pixels.
    const double need = std::max(reach(a, dc) + 8, 100.0);
    const double opening = std::ceil(need / narrowest * 100) / 100;
    // An answer that would need a larger opening gets no radar entry at all.
    if (opening <= 0.6) rec["rad"] = ojson{{"opening", opening}, {"x", dc.x}, {"y", dc.y}};
  }

  // Decoys: the generator's own look-alikes first, random places after, all well clear.
  if (param(recipe, "three", true)) {
    // The 60 random places are drawn however many decoys the generator gave, so the number of its
    // decoys does not shift the draw that follows.
    std::vector<Pt> cand = s.decoys;
    for (int k = 0; k < 60; ++k)
      cand.push_back({rng.uniform(-hw + 40, hw - 40), rng.uniform(-hh + 40, hh - 40)});
    // Some pictures draw three candidates and keep two (below); the draw stays as it was so
    // that no other record's decoys or pictures move.
    const std::size_t want = rng.chance(0.5) ? 3 : 2;
    std::vector<Pt> chosen;
    for (Pt p : cand) {
      // Rounded before the tests, so the distances checked are those of the written point.
      p = {round1(p.x), round1(p.y)};
      if (chosen.size() >= want) break;
      if (p.x < -hw + 15 || p.x > hw - 15 || p.y < -hh + 15 || p.y > hh - 15) continue;
      // Decoys lie as far from each other as from the answer's tolerance band, so that the
      // answer is not the odd one out of the three.
      auto band = [&](Pt q) {
        // Distance to the nearest of all areas, less a tolerance of 8 pixels.
        double d = 1e18;
        for (const Area& a : s.areas) d = std::min(d, distanceTo(a, q));
        return d - 8;
      };
      // A band above 32 means more than 40 pixels from every area.
      bool ok = band(p) > 32;
      for (Pt q : chosen) {
        // Two decoys must be over 50 pixels apart and at least as far apart as the nearer one is
        // from the band. Bands of 100 and 90 need 90 pixels between them; bands of 52 and 42 need
        // just over 50. A repeated point is 0 apart and drops out.
        const double apart = std::hypot(p.x - q.x, p.y - q.y);
        ok = ok && apart > 50 && apart >= std::min(band(p), band(q));
      }
      if (ok) chosen.push_back(p);
    }
    // One of three: the answer and two decoys. Where three were drawn, the two nearest the
    // answer stay (all of them lie well outside it), so the choice stays a real one.
    if (chosen.size() > 2) {
      auto nearness = [&](Pt p) {
        double d = 1e18;
        for (const Area& a : s.areas) d = std::min(d, distanceTo(a, p));
        return d;
      };
      std::vector<std::size_t> order(chosen.size());
      for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
      // Sorts indices rather than points, with ties kept in the order chosen.
      std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return nearness(chosen[a]) < nearness(chosen[b]);
      });
      order.resize(2);
      // Puts the two survivors back in the order they were chosen. Distances 80, 50, 120 sort to
      // indices 1, 0, 2; cutting to two leaves 1, 0, and this makes it 0, 1.
      std::sort(order.begin(), order.end());
      chosen = {chosen[order[0]], chosen[order[1]]};
    }
    ojson w = ojson::array();
    for (Pt p : chosen) w.push_back(jpt(p));
    // With fewer than two places found, the record has no wrongPlaces key.
    if (w.size() >= 2) rec["wrongPlaces"] = w;
  }
  if (!s.covers.empty()) {
    ojson cs = ojson::array();
    for (const Cover& c : s.covers)
      cs.push_back({{"radius", round1(c.r)}, {"x", round1(c.c.x)}, {"y", round1(c.c.y)}});
    rec["covers"] = cs;
  }
  // The recipe's own value wins over the one the generator set.
  if (recipe.contains("maxScale"))
    rec["maxScale"] = recipe["maxScale"];
  else if (s.maxScale)
    rec["maxScale"] = *s.maxScale;
  if (recipe.contains("ansText")) rec["ansText"] = recipe["ansText"];
  return rec;
}

// Cairo hands over the PNG in pieces, in order; closure is the string that collects them.
cairo_status_t appendPng(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// Here x is the left edge of a column of the given width and y the top of the text, which is
// centred in the column and wraps when too long. The layout keeps its own copy of the font
// description, so both objects are released here.
void sheetText(cairo_t* cr, const std::string& s, double x, double y, double width, double size) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* fd = pango_font_description_from_string("Noto Kufi Arabic Bold");
  pango_font_description_set_absolute_size(fd, size * PANGO_SCALE);
  pango_layout_set_font_description(layout, fd);
  pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
  pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
  pango_layout_set_text(layout, s.c_str(), -1);
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, layout);
  pango_font_description_free(fd);
  g_object_unref(layout);
}

// The 300 pixel picture area leaves 15 on each side of the cell and 60 above and below for the
// captions.
constexpr int kCellW = 330, kCellH = 420, kThumb = 300;

// One cell of the review sheet: the picture small, with the answer areas, decoys, hint target,
// covers and the radar disc of the narrowest screen drawn over it.
cairo_surface_t* makeThumb(Scene& s, const ojson& rec, int position) {
  // Returned to the caller, who must destroy it; main does so once the cell is on its page.
  cairo_surface_t* t = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kCellW, kCellH);
  cairo_t* cr = cairo_create(t);
  cairo_set_source_rgb(cr, 0.93, 0.93, 0.9);
  cairo_paint(cr);
  // Fits the longer side and centres the other. A 600 by 400 picture gets k = 0.5, so it is 300 by
  // 200 and starts at (15, 110).
  const double k = std::min(kThumb / double(s.w), kThumb / double(s.h));
  const double ox = 15 + (kThumb - s.w * k) / 2, oy = 60 + (kThumb - s.h * k) / 2;
  cairo_save(cr);
  cairo_translate(cr, ox, oy);
  cairo_scale(cr, k, k);
  cairo_set_source_surface(cr, s.surface, 0, 0);
  cairo_paint(cr);
  // Moves the origin to the picture's centre, so the record's coordinates can be drawn as they
  // stand.
  cairo_translate(cr, s.w / 2.0, s.h / 2.0);
  // Sizes divided by k come out the same on the sheet whatever the picture's scale: this line is 2
  // sheet pixels wide.
  cairo_set_line_width(cr, 2 / k);
  auto drawArea = [&](const ojson& flat) {
    cairo_new_path(cr);
    for (std::size_t i = 0; i + 1 < flat.size(); i += 2)
      cairo_line_to(cr, flat[i].get<double>(), flat[i + 1].get<double>());
    cairo_close_path(cr);
  };
  cairo_set_source_rgba(cr, 0, 0.5, 1, 0.45);
  if (rec.contains("polys")) {
    for (const auto& p : rec["polys"]) {
      drawArea(p);
      cairo_fill(cr);
    }
  } else if (rec.contains("r")) {
    cairo_arc(cr, rec["center"]["x"].get<double>(), rec["center"]["y"].get<double>(),
              rec["r"].get<double>(), 0, 2 * kPi);
    cairo_fill(cr);
  } else {
    drawArea(rec["poly"]);
    cairo_fill(cr);
  }
  if (rec.contains("rad")) {
    // Must be the same minimum buildRecord divided by, or the drawn circle would not match the
    // stored opening.
    double narrowest = 1e9;
    for (const auto& d : tarvok::tools::deviceProfiles())
      narrowest = std::min(narrowest, d.radarRadius(1.0, {s.w, s.h}));
    cairo_set_source_rgba(cr, 1, 0.75, 0, 0.9);
    cairo_arc(cr, rec["rad"]["x"].get<double>(), rec["rad"]["y"].get<double>(),
              rec["rad"]["opening"].get<double>() * narrowest, 0, 2 * kPi);
    cairo_stroke(cr);
  }
  if (rec.contains("covers"))
    for (const auto& c : rec["covers"]) {
      cairo_set_source_rgba(cr, 0.3, 0.3, 0.3, 0.8);
      cairo_arc(cr, c["x"].get<double>(), c["y"].get<double>(), c["radius"].get<double>(), 0,
                2 * kPi);
      cairo_stroke(cr);
    }
  if (rec.contains("wrongPlaces"))
    for (const auto& p : rec["wrongPlaces"]) {
      const double x = p["x"], y = p["y"], d = 9 / k;
      cairo_set_source_rgb(cr, 0.9, 0, 0);
      cairo_move_to(cr, x - d, y - d);
      cairo_line_to(cr, x + d, y + d);
      cairo_move_to(cr, x + d, y - d);
      cairo_line_to(cr, x - d, y + d);
      cairo_stroke(cr);
    }
  if (rec.contains("hintCenter")) {
    cairo_set_source_rgb(cr, 0, 0.7, 0);
    cairo_arc(cr, rec["hintCenter"]["x"].get<double>(), rec["hintCenter"]["y"].get<double>(), 6 / k,
              0, 2 * kPi);
    cairo_fill(cr);
  }
  // Back to cell coordinates, so the captions are not scaled or moved with the picture.
  cairo_restore(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  sheetText(cr,
            std::to_string(position) + "  t" + std::to_string(rec["t"].get<int>()) + "  " +
                rec["image"].get<std::string>(),
            5, 2, kCellW - 10, 14);
  sheetText(cr, rec["q"].get<std::string>(), 5, 22, kCellW - 10, 14);
  if (rec.contains("ansText"))
    sheetText(cr, rec["ansText"].get<std::string>(), 5, 365, kCellW - 10, 12);
  cairo_destroy(cr);
  return t;
}

// Reads bytes unchanged, which the exact comparisons in main depend on. When the file cannot be
// opened, out is left as it was.
bool readText(const fs::path& p, std::string& out) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  std::stringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

// A failure here does not stop the run: the reason goes into problem, which generators can reach
// through their Context.
GeoData loadGeo(const fs::path& file) {
  GeoData g;
  std::string text;
  if (!readText(file, text)) {
    g.problem = "the map data " + file.string() + " cannot be read";
    return g;
  }
  // With exceptions off, broken text gives a discarded value, which is not an object, so one test
  // catches both bad JSON and a wrong top-level type.
  const json doc = json::parse(text, nullptr, false);
  if (!doc.is_object()) {
    g.problem = "the map data " + file.string() + " does not decode";
    return g;
  }
  // Each country holds a list of rings, and each ring is a flat list of alternating longitude and
  // latitude.
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    std::vector<std::vector<Pt>> rings;
    for (const auto& ring : it.value()) {
      std::vector<Pt> pts;
      for (std::size_t i = 0; i + 1 < ring.size(); i += 2)
        pts.push_back({ring[i].get<double>(), ring[i + 1].get<double>()});
      rings.push_back(std::move(pts));
    }
    g.countries[it.key()] = std::move(rings);
  }
  return g;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path content, out, stamp, writeCatalogue, sheet;
  // hardware_concurrency may return 0 when the count is unknown; the floor of 2 covers that.
  int jobs = static_cast<int>(std::max(2u, std::thread::hardware_concurrency()));
  // Options are read in name and value pairs; a pair with an unknown name is passed over.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--content")
      content = argv[i + 1];
    else if (a == "--out")
      out = argv[i + 1];
    else if (a == "--stamp")
      stamp = argv[i + 1];
    else if (a == "--write-catalogue")
      writeCatalogue = argv[i + 1];
    else if (a == "--sheet")
      sheet = argv[i + 1];
    else if (a == "--jobs")
      jobs = std::max(1, std::atoi(argv[i + 1]));
  }
  if (content.empty()) {
    std::cerr << "usage: puzzlegen --content DIR [--out RESDIR] [--write-catalogue FILE] [--sheet "
                 "DIR] [--jobs N]\n";
    return 2;
  }
  std::string recipesText;
  if (!readText(content / "recipes.json", recipesText)) {
    std::cerr << "puzzlegen: " << (content / "recipes.json") << " cannot be read\n";
    return 1;
  }
  json recipes;
  try {
    recipes = json::parse(recipesText);
  } catch (const json::parse_error& e) {
    // The parser counts bytes from 1 and lineAndColumn is given an offset from 0; a count of 0
    // stays 0.
    const auto [line, col] = tarvok::tools::lineAndColumn(recipesText, e.byte > 0 ? e.byte - 1 : 0);
    std::cerr << content / "recipes.json"
              << ": does not decode as JSON at line " << line << ", column " << col << "\n";
    return 1;
  }
  if (!recipes.is_array()) {
    std::cerr << "puzzlegen: recipes.json is not an array\n";
    return 1;
  }
  const GeoData geo = loadGeo(content / "geo" / "countries.json");
  const Context ctx{&geo};

  // Sized before the threads start and not resized while they run. Each worker writes only to the
  // slot whose index it claimed, so no lock is needed.
  std::vector<Result> results(recipes.size());
  std::atomic<std::size_t> nextIndex{0};
  auto work = [&]() {
    // The atomic increment gives each index to one worker. Every worker ends on one claim past the
    // end, so 10 recipes and 4 workers leave the counter at 14.
    for (std::size_t i; (i = nextIndex++) < recipes.size();) {
      Result& r = results[i];
      const json& rc = recipes[i];
      // An exception that left a thread's function would end the whole program, so it is caught
      // here and kept as this recipe's error.
      try {
        const std::string kind = rc.at("kind");
        const GeneratorEntry* g = findGenerator(kind);
        if (!g) {
          r.error = "unknown kind " + kind;
          continue;
        }
        const json params = rc.value("p", json::object());
        const std::string image = rc.at("image");
        // The seed comes from the image name and the recipe's optional seed, not from position or
        // thread, so reordering recipes does not change a picture. A seed of 0 leaves the name's
        // hash as it is.
        Scene s(param(params, "w", g->width), param(params, "h", g->height),
                hashName(image) ^ param<std::uint64_t>(params, "seed", 0), ctx);
        g->fn(s, params);
        if (s.areas.empty()) {
          r.error = "generator drew no answer";
          continue;
        }
        // A separate stream from the scene's, so a generator that draws more or fewer numbers does
        // not disturb the radar and decoy draws.
        Rng rng(hashName(image + "#hints"));
        r.record = buildRecord(rc, s, rng);
        cairo_surface_flush(s.surface);
        // Kept in memory; files are written only once every recipe has succeeded.
        if (!out.empty()) cairo_surface_write_to_png_stream(s.surface, appendPng, &r.png);
        if (!sheet.empty()) r.thumb = makeThumb(s, r.record, static_cast<int>(i + 1));
      } catch (const std::exception& e) {
        r.error = e.what();
      }
    }
  };
  std::vector<std::thread> pool;
  for (int k = 0; k < jobs; ++k) pool.emplace_back(work);
  for (auto& t : pool) t.join();

  int failures = 0;
  ojson catalogue = ojson::array();
  for (std::size_t i = 0; i < results.size(); ++i) {
    // Reported after the join, so messages come in recipe order whichever thread finished first.
    if (!results[i].error.empty()) {
      std::cerr << "puzzlegen: recipe " << i + 1 << ": " << results[i].error << "\n";
      ++failures;
    }
    catalogue.push_back(results[i].record);
  }
  // Stops before anything is written. The cleanup below also relies on it: every record that gets
  // past here names its image, so a failed recipe cannot have its old picture removed.
  if (failures) return 1;

  // One record per line: diffs stay readable and positions are easy to find.
  std::string catalogueText = "[\n";
  // The false leaves Arabic text as plain UTF-8 instead of escapes. The ordered JSON type keeps
  // keys in the order buildRecord added them, so equal input gives equal text.
  for (std::size_t i = 0; i < catalogue.size(); ++i)
    catalogueText += catalogue[i].dump(-1, ' ', false) + (i + 1 < catalogue.size() ? ",\n" : "\n");
  catalogueText += "]\n";

  // Comes before the comparison below, so one run can rewrite the catalogue and then pass the
  // check.
  if (!writeCatalogue.empty()) {
    std::ofstream o(writeCatalogue, std::ios::binary);
    o << catalogueText;
    if (!o) {
      std::cerr << "puzzlegen: cannot write " << writeCatalogue << "\n";
      return 1;
    }
  }
  if (!out.empty()) {
    fs::create_directories(out / "x");
    for (const Result& r : results) {
      const fs::path p = out / "x" / r.record["image"].get<std::string>();
      std::string old;
      if (readText(p, old) && old == r.png) continue;  // unchanged pictures keep their dates
      std::ofstream o(p, std::ios::binary);
      o << r.png;
      if (!o) {
        std::cerr << "puzzlegen: cannot write " << p << "\n";
        return 1;
      }
    }
    // The folder is ours: pictures no record names any more are removed.
    std::set<std::string> named;
    for (const Result& r : results) named.insert(r.record["image"].get<std::string>());
    for (const auto& e : fs::directory_iterator(out / "x"))
      if (e.is_regular_file() && !named.count(e.path().filename().string())) fs::remove(e.path());
    // A missing file leaves this empty, which cannot equal text starting with a bracket, so it is
    // reported as a mismatch. The pictures have been written by then, but the stamp has not.
    std::string committed;
    readText(content / "puzzles.json", committed);
    if (committed != catalogueText) {
      std::cerr << "puzzlegen: " << (content / "puzzles.json")
                << " does not match content/recipes.json; rerun puzzlegen --content content "
                   "--write-catalogue content/puzzles.json\n";
      return 1;
    }
  }
  if (!sheet.empty()) {
    fs::create_directories(sheet);
    constexpr int cols = 5, rows = 6;
    // 65 puzzles make three pages of 30, 30 and 5; cells left over stay white.
    for (std::size_t first = 0, page = 1; first < results.size(); first += cols * rows, ++page) {
      cairo_surface_t* pg =
          cairo_image_surface_create(CAIRO_FORMAT_RGB24, cols * kCellW, rows * kCellH);
      cairo_t* cr = cairo_create(pg);
      cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_paint(cr);
      for (std::size_t k = 0; k < cols * rows && first + k < results.size(); ++k) {
        // Right to left, like the game's pages.
        const double x = (cols - 1 - int(k % cols)) * kCellW, y = int(k / cols) * kCellH;
        // Cell 0 lands at x = 1320, y = 0 in the top right corner; cell 7 is in column 2 of row 1,
        // at x = 660, y = 420.
        cairo_set_source_surface(cr, results[first + k].thumb, x, y);
        cairo_paint(cr);
        // Gives up the reference makeThumb returned; the page's context holds its own until its
        // source changes.
        cairo_surface_destroy(results[first + k].thumb);
      }
      cairo_destroy(cr);
      char name[32];
      std::snprintf(name, sizeof name, "sheet-%02zu.png", page);
      cairo_surface_write_to_png(pg, (sheet / name).string().c_str());
      cairo_surface_destroy(pg);
    }
  }
  // Written last, so a run that returned early with an error leaves the stamp untouched.
  if (!stamp.empty()) std::ofstream(stamp) << recipes.size() << " puzzles\n";
  return 0;
}
