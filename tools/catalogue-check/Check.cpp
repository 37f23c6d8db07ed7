/*
 * Parses the puzzle catalogue and tests each record against the picture it names and a table of
 * screens, giving at most one reason per record. checkCatalogue() reports a text that is not a
 * non-empty JSON array as one problem at position 0; otherwise it hands the elements in order to
 * checkRecord(), sharing one set of picture names across the run. Picture sizes come through the
 * PictureProbe callback, and pictureFolderProbe() builds one that reads a folder. Areas are in
 * picture pixels about the picture's centre, so the screen figures are turned into that frame
 * before they are compared.
 */
#include "Check.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "common/QuestionFade.h"
#include "game/level/geometry/Area.h"

namespace tarvok::tools {
namespace {

using game::Area;
using nlohmann::json;

struct Pt {
  double x = 0, y = 0;
};

// Farthest point of an area from a centre: the disc around that centre holds the area when
// its radius reaches this far.
double reach(const Area& a, Pt c) {
  if (a.radius) return std::hypot(a.xCenter - c.x, a.yCenter - c.y) + *a.radius;
  double far = 0;
  // Distance from a point peaks at a corner of a polygon, so the vertices alone settle it. The
  // list alternates x and y, and writing the bound as i + 1 < size keeps an empty list from
  // wrapping the unsigned arithmetic.
  for (std::size_t i = 0; i + 1 < a.vertices.size(); i += 2)
    far = std::max(far, std::hypot(a.vertices[i] - c.x, a.vertices[i + 1] - c.y));
  return far;
}

// The game's own polygon from the check's vertex list.
Area polygonArea(const std::vector<Pt>& v, Pt c) {
  std::vector<double> flat;
  for (const Pt& p : v) {
    flat.push_back(p.x);
    flat.push_back(p.y);
  }
  return Area::polygon(std::move(flat), {c.x, c.y});
}

std::string num(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

bool isNumber(const json& j) {
  return j.is_number();
}

std::optional<Pt> point(const json& j) {
  if (!j.is_object() || !j.contains("x") || !j.contains("y") || !j["x"].is_number() ||
      !j["y"].is_number())
    return std::nullopt;
  return Pt{j["x"].get<double>(), j["y"].get<double>()};
}

std::optional<std::vector<Pt>> vertices(const json& j) {
  if (!j.is_array() || j.size() < 6 || j.size() % 2 != 0) return std::nullopt;
  std::vector<Pt> v;
  for (std::size_t i = 0; i < j.size(); i += 2) {
    if (!j[i].is_number() || !j[i + 1].is_number()) return std::nullopt;
    v.push_back({j[i].get<double>(), j[i + 1].get<double>()});
  }
  return v;
}

Pt boxCentre(const std::vector<Pt>& v) {
  // Reads v[0], so the list must not be empty; vertices() lets nothing shorter than three points
  // through. The result is the middle of the extent, not the mean of the corners: (0,0), (10,0),
  // (0,4) give (5, 2).
  double x0 = v[0].x, x1 = v[0].x, y0 = v[0].y, y1 = v[0].y;
  for (const Pt& p : v) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  return {(x0 + x1) / 2, (y0 + y1) / 2};
}

// Counts letters by script, decoding UTF-8 by hand (the questions are short).
void countLetters(std::string_view s, int& arabic, int& latin) {
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    unsigned cp = c;
    int n = 1;
    // The lead byte tells the sequence length and holds the top bits of the code point; each
    // following byte adds six. D8 A7 gives 0x18 << 6 | 0x27 = 0x627, an Arabic letter. A byte from
    // 0x80 to 0xBF in lead position passes as a single unit and counts for neither script.
    if (c >= 0xF0) {
      cp = c & 0x07;
      n = 4;
    } else if (c >= 0xE0) {
      cp = c & 0x0F;
      n = 3;
    } else if (c >= 0xC0) {
      cp = c & 0x1F;
      n = 2;
    }
    for (int k = 1; k < n && i + k < s.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    i += n;
    if ((cp >= 0x0621 && cp <= 0x064A) || (cp >= 0x0671 && cp <= 0x06D3))
      ++arabic;
    else if ((cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z'))
      ++latin;
  }
}

std::size_t charCount(std::string_view s) {
  std::size_t n = 0;
  // Continuation bytes have the form 10xxxxxx; counting the others counts code points, so a
  // two-byte Arabic letter adds one towards the limits in checkRecord().
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

const std::set<std::string>& knownFields() {
  // checkRecord() refuses a key that is not listed here, so a misspelt optional field is reported
  // rather than skipped, and a new catalogue field has to be added here first.
  static const std::set<std::string> fields = {
      "q",           "image",  "t",        "r",          "poly",
      "center",      "polys",  "centers",  "hintCenter", "rad",
      "wrongPlaces", "covers", "maxScale", "ansText",    "preFilledPlaces"};
  return fields;
}

// Checks one record; the first problem found is its reason.
std::optional<std::string> checkRecord(const json& rec, const PictureProbe& probe,
                                       const CheckOptions& opt,
                                       std::set<std::string>& picturesSeen) {
  if (!rec.is_object()) return "record is not an object";
  for (auto it = rec.begin(); it != rec.end(); ++it)
    if (!knownFields().count(it.key())) return "unknown field \"" + it.key() + "\"";

  if (!rec.contains("q") || !rec["q"].is_string() || rec["q"].get<std::string>().empty())
    return "question \"q\" missing or not text";
  const std::string q = rec["q"];
  int arabic = 0, latin = 0;
  countLetters(q, arabic, latin);
  // At least three Arabic letters, and no more than one Latin letter to three Arabic: with 9
  // Arabic letters, 3 Latin ones pass (9 > 9 is false) and 4 fail (12 > 9).
  if (arabic < 3 || latin * 3 > arabic) return "question is not Arabic text";
  if (charCount(q) > opt.maxQuestionChars)
    return "question longer than " + std::to_string(opt.maxQuestionChars) + " characters";

  if (!rec.contains("t") || !rec["t"].is_number_integer() || rec["t"].get<int>() < 1 ||
      rec["t"].get<int>() > 17)
    return "type \"t\" missing or not an integer 1..17";

  if (!rec.contains("image") || !rec["image"].is_string()) return "image missing";
  const std::string image = rec["image"];
  if (charCount(image) > opt.maxImageChars)
    return "image name longer than " + std::to_string(opt.maxImageChars) + " characters";
  const auto dot = image.rfind('.');
  const std::string ext = dot == std::string::npos ? "" : image.substr(dot);
  if (ext != ".png" && ext != ".jpg" && ext != ".jpeg")
    return "image " + image + " is not PNG or JPEG";
  // insert() reports false for a name already in the set. The name is entered before the later
  // tests run, so a record that fails one of them still claims its picture; one that failed
  // earlier on does not.
  if (!picturesSeen.insert(image).second)
    return "picture " + image + " is shared with an earlier record";
  const auto size = probe(image);
  if (!size) return "picture " + image + " is missing or does not decode";
  // With the origin at the centre, an 800-pixel-wide picture spans x from -400 to 400; halving as
  // a double keeps the half pixel of odd sizes.
  const double hw = size->width / 2.0, hh = size->height / 2.0;
  auto inPicture = [&](Pt p) { return p.x >= -hw && p.x <= hw && p.y >= -hh && p.y <= hh; };
  const std::string frame =
      " the picture (" + std::to_string(size->width) + "x" + std::to_string(size->height) + ")";

  // Answer areas, in the precedence the game uses: polys, then a circle, then a polygon.
  std::vector<Area> areas;
  // The chosen branch is final: malformed polys fail the record instead of falling through to r or
  // poly. The later tests rely on areas being non-empty, which the closing else guarantees.
  if (rec.contains("polys")) {
    const json& ps = rec["polys"];
    if (!ps.is_array() || ps.empty()) return "polys is not a list of polygons";
    if (!rec.contains("centers") || !rec["centers"].is_array() ||
        rec["centers"].size() != ps.size())
      return "centers does not match polys";
    for (std::size_t i = 0; i < ps.size(); ++i) {
      auto v = vertices(ps[i]);
      if (!v) return "polys entry " + std::to_string(i + 1) + " is not a vertex list";
      auto c = point(rec["centers"][i]);
      if (!c) return "centers entry " + std::to_string(i + 1) + " is not a point";
      const Pt bc = boxCentre(*v);
      if (std::abs(bc.x - c->x) > 0.01 || std::abs(bc.y - c->y) > 0.01)
        return "centers entry " + std::to_string(i + 1) + " is not the bounding-box centre (" +
               num(bc.x) + ", " + num(bc.y) + ")";
      areas.push_back(polygonArea(*v, *c));
    }
  } else if (rec.contains("r")) {
    if (!isNumber(rec["r"]) || rec["r"].get<double>() <= 0) return "radius r is not positive";
    auto c = rec.contains("center") ? point(rec["center"]) : std::nullopt;
    if (!c) return "circle without a center";
    areas.push_back(Area::circle(rec["r"].get<double>(), {c->x, c->y}));
  } else if (rec.contains("poly")) {
    auto v = vertices(rec["poly"]);
    if (!v) return "poly is not a vertex list";
    auto c = rec.contains("center") ? point(rec["center"]) : std::nullopt;
    if (!c) return "polygon without a center";
    const Pt bc = boxCentre(*v);
    if (std::abs(bc.x - c->x) > 0.01 || std::abs(bc.y - c->y) > 0.01)
      return "center is not the polygon's bounding-box centre (" + num(bc.x) + ", " + num(bc.y) +
             ")";
    areas.push_back(polygonArea(*v, *c));
  } else {
    return "no answer area (r, poly or polys)";
  }
  for (std::size_t i = 0; i < areas.size(); ++i) {
    const Area& a = areas[i];
    const std::string which =
        areas.size() > 1 ? "answer area " + std::to_string(i + 1) : "answer area";
    if (a.radius) {
      const double r = *a.radius;
      if (a.xCenter - r < -hw || a.xCenter + r > hw || a.yCenter - r < -hh || a.yCenter + r > hh)
        return which + " leaves" + frame;
    } else {
      for (std::size_t k = 0; k + 1 < a.vertices.size(); k += 2) {
        const Pt p{a.vertices[k], a.vertices[k + 1]};
        if (!inPicture(p))
          return which + " leaves" + frame + " at (" + num(p.x) + ", " + num(p.y) + ")";
      }
    }
  }

  // An answer must show in full: none of it under the fade at the picture's edge.
  for (const PictureFrame& f : fadeFrames()) {
    const PictureFrame::Box clear = f.clearOfFade(*size);
    for (std::size_t i = 0; i < areas.size(); ++i) {
      const Area& a = areas[i];
      // The box starts from the centre given to polygonArea(), already matched to the middle of
      // the bounding box, so for a polygon it only seeds the minimum and maximum.
      double x0 = a.xCenter, x1 = a.xCenter, y0 = a.yCenter, y1 = a.yCenter;
      if (a.radius) {
        x0 -= *a.radius;
        x1 += *a.radius;
        y0 -= *a.radius;
        y1 += *a.radius;
      } else {
        for (std::size_t k = 0; k + 1 < a.vertices.size(); k += 2) {
          x0 = std::min(x0, a.vertices[k]);
          x1 = std::max(x1, a.vertices[k]);
          y0 = std::min(y0, a.vertices[k + 1]);
          y1 = std::max(y1, a.vertices[k + 1]);
        }
      }
      if (x0 < clear.x0 || x1 > clear.x1 || y0 < clear.y0 || y1 > clear.y1) {
        const std::string which =
            areas.size() > 1 ? "answer area " + std::to_string(i + 1) : "answer area";
        return which + " reaches into the faded edge on " + f.name + " (it spans " +
               num(std::round(x0)) + ".." + num(std::round(x1)) + " x " + num(std::round(y0)) +
               ".." + num(std::round(y1)) + "; the picture shows in full over " +
               num(std::ceil(clear.x0)) + ".." + num(std::floor(clear.x1)) + " x " +
               num(std::ceil(clear.y0)) + ".." + num(std::floor(clear.y1)) + ")";
      }
    }
  }

  if (rec.contains("hintCenter")) {
    auto h = point(rec["hintCenter"]);
    if (!h) return "hintCenter is not a point";
    if (!inPicture(*h)) return "hintCenter lies outside" + frame;
  }

  if (rec.contains("rad")) {
    const json& rad = rec["rad"];
    if (!rad.is_object() || !rad.contains("opening") || !isNumber(rad["opening"]) || !point(rad))
      return "rad is not {opening, x, y}";
    const double opening = rad["opening"];
    if (opening <= 0 || opening > 1) return "rad opening outside 0..1";
    const Pt c = *point(rad);
    if (!inPicture(c)) return "radar disc centre lies outside" + frame;
    // With several areas any one of them answers, so the disc must hold one of them whole.
    for (const DeviceProfile& d : deviceProfiles()) {
      const double radius = d.radarRadius(opening, *size);
      // reach() gives the disc size each area needs. The radius grows with the content width, so
      // the narrowest screen sets the limit: opening 0.25 gives 164 px at 657 wide and 200 px at
      // 800.
      const bool holds = std::any_of(areas.begin(), areas.end(),
                                     [&](const Area& a) { return reach(a, c) <= radius; });
      if (!holds)
        return "radar disc (radius " + num(std::round(radius)) + " px on " + d.name +
               ") does not contain the answer area";
    }
  }

  if (rec.contains("wrongPlaces")) {
    const json& w = rec["wrongPlaces"];
    // One of three shows the answer and every decoy: two decoys make the three pins.
    if (!w.is_array() || w.size() != 2) return "wrongPlaces must hold two points";
    // With the defaults this is 8 + 20 = 28: a decoy measured at exactly 28 px is refused, one at
    // 29 passes.
    const double clear = opt.fixMargin + opt.decoyClearance;
    for (std::size_t i = 0; i < w.size(); ++i) {
      auto p = point(w[i]);
      if (!p) return "wrongPlaces entry " + std::to_string(i + 1) + " is not a point";
      if (!inPicture(*p)) return "decoy " + std::to_string(i + 1) + " lies outside" + frame;
      for (const Area& a : areas)
        if (a.pointDistance(p->x, p->y) <= clear)
          return "decoy " + std::to_string(i + 1) + " is within " + num(clear) +
                 " px of an answer area";
    }
  }

  if (rec.contains("covers")) {
    const json& cs = rec["covers"];
    if (!cs.is_array() || cs.empty()) return "covers is not a list";
    for (std::size_t i = 0; i < cs.size(); ++i) {
      auto c = point(cs[i]);
      if (!c || !cs[i].contains("radius") || !isNumber(cs[i]["radius"]) ||
          cs[i]["radius"].get<double>() <= 0)
        return "cover " + std::to_string(i + 1) + " is not {radius, x, y}";
      const double r = cs[i]["radius"];
      if (c->x - r < -hw || c->x + r > hw || c->y - r < -hh || c->y + r > hh)
        return "cover " + std::to_string(i + 1) + " leaves" + frame;
    }
  }

  if (rec.contains("maxScale") &&
      (!isNumber(rec["maxScale"]) || rec["maxScale"].get<double>() < 1 ||
       rec["maxScale"].get<double>() > 8))
    return "maxScale is not a number in 1..8";
  if (rec.contains("ansText") && !rec["ansText"].is_string()) return "ansText is not text";
  if (rec.contains("ansText") && charCount(rec["ansText"].get<std::string>()) > opt.maxAnswerChars)
    return "ansText longer than " + std::to_string(opt.maxAnswerChars) + " characters";
  return std::nullopt;
}

std::optional<PictureSize> jpegSize(std::ifstream& in) {
  auto byte = [&]() { return in.get(); };
  // A JPEG opens with FF D8. get() returns -1 at the end of the file, so a short or empty file
  // fails here or in the marker tests below instead of yielding a size.
  if (byte() != 0xFF || byte() != 0xD8) return std::nullopt;
  while (in) {
    int m = byte();
    if (m != 0xFF) return std::nullopt;
    while (m == 0xFF) m = byte();
    if (m == 0xD9 || m < 0) return std::nullopt;
    const int len = (byte() << 8) | byte();
    if (len < 2) return std::nullopt;
    // C0 to CF are frame headers that carry the size, except C4 (Huffman tables), C8 (reserved)
    // and CC (arithmetic coding conditioning).
    if ((m >= 0xC0 && m <= 0xCF) && m != 0xC4 && m != 0xC8 && m != 0xCC) {
      byte();
      const int h = (byte() << 8) | byte();
      const int w = (byte() << 8) | byte();
      if (w <= 0 || h <= 0 || !in) return std::nullopt;
      return PictureSize{w, h};
    }
    // The length counts its own two bytes, which are already read: a segment of length 16 has 14
    // left before the next marker.
    in.seekg(len - 2, std::ios::cur);
  }
  return std::nullopt;
}

}  // namespace

PictureProbe pictureFolderProbe(std::string folder) {
  // The returned function owns its copy of the folder name, so it may outlive the caller's string.
  // A missing file, a failed decode and an unreadable header all give nullopt.
  return [folder = std::move(folder)](const std::string& image) -> std::optional<PictureSize> {
    const std::string path = folder + "/" + image;
    if (image.size() > 4 && image.substr(image.size() - 4) == ".png") {
      cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
      std::optional<PictureSize> size;
      if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS)
        size = PictureSize{cairo_image_surface_get_width(s), cairo_image_surface_get_height(s)};
      // The surface is destroyed on failure too: cairo hands back an error surface rather than
      // null, and destroying it is allowed.
      cairo_surface_destroy(s);
      return size;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return jpegSize(in);
  };
}

double DeviceProfile::fitScale(const PictureSize& p) const {
  if (p.width <= 0 || p.height <= 0) return 1;
  const double boxW = contentWidth, boxH = pictureAreaHeight;
  // Takes the smaller of the two scales so the whole picture fits: 400x300 in an 800x900 box has
  // 0.75 < 1.125, so width decides and scale 2 makes it 800x600.
  return (static_cast<double>(p.height) / p.width < boxH / boxW) ? boxW / p.width : boxH / p.height;
}

double DeviceProfile::radarRadius(double opening, const PictureSize& p) const {
  const double f = fitScale(p);
  // f cancels apart from rounding, so the picture's size has no real say: opening 0.25 on an
  // 800-wide screen gives 200 px.
  return opening * f * contentWidth / f;
}

std::vector<DeviceProfile> deviceProfiles() {
  // Content size from the device rules (1422 high on tall screens, tablets and Android phones
  // of 3.9" or more, else 800 wide). The picture area is the content height less the header,
  // question area, bottom bar, banner and insets; the question artwork's height is taken as
  // 190 units, close enough for the fit scale shown in reports.
  struct Raw {
    const char* name;
    double pw, ph;
    bool tallRule;  // content is 1422 high
    double banner, topInset, bottomInset;
  };
  const Raw raw[] = {
      {"desktop", 450, 800, false, 115, 0, 0},    {"iphone4", 640, 960, false, 111, 0, 0},
      {"iphonex", 1125, 2436, true, 115, 77, 60}, {"ipad", 1536, 2048, true, 122, 0, 0},
      {"android", 1080, 1920, true, 100, 0, 0},   {"android-small", 480, 800, false, 0, 0, 0},
      {"kindle", 1200, 1920, true, 100, 0, 0},
  };
  std::vector<DeviceProfile> out;
  for (const Raw& r : raw) {
    const double aspect = r.ph / r.pw;
    DeviceProfile d;
    d.name = r.name;
    if (r.tallRule) {
      d.contentHeight = 1422;
      // For iphonex the aspect is 2436 / 1125 = 2.165, and 1422 / 2.165 rounds to 657, the
      // narrowest width in the table.
      d.contentWidth = std::round(1422 / aspect);
    } else {
      d.contentWidth = 800;
      d.contentHeight = 800 * aspect;
    }
    // Scales the 95 and 68 unit parts below, but only once the width drops under nine tenths of
    // 800: 657 gives 0.82, while 800 and more stay at 1.
    const double sr = d.contentWidth / 800 < 0.9 ? d.contentWidth / 800 : 1;
    const double imageTop = 200 + 0.6 * r.topInset + 95 * sr;
    const double barCentre = d.contentHeight - r.banner - 25 - 68 * sr - r.bottomInset;
    // For iphonex, 1166.2 - 55.8 - 324.2 leaves about 786 units. The floor of 100 keeps the
    // height, and so the fit scale, positive on a very flat screen.
    d.pictureAreaHeight = std::max(100.0, barCentre - 68 * sr - imageTop);
    out.push_back(d);
  }
  return out;
}

PictureFrame::Box PictureFrame::clearOfFade(const PictureSize& p) const {
  const double areaH = bottom - top;
  // Same rule as DeviceProfile::fitScale(), but on this frame's own area: at 657 x 917.89 an
  // 800x600 picture is scaled by 657 / 800 = 0.82.
  const double fit = (static_cast<double>(p.height) / p.width < areaH / width) ? width / p.width
                                                                               : areaH / p.height;
  // The fade in the picture group's frame (origin at the area's centre), then in pixels.
  const double fadeH = bottom - kFadeTrim;
  // The mask is stretched over the fade's rectangle, so its band widens separately along x and y
  // in proportion to that rectangle's sides.
  const double bandX = fade::kBand * width / fade::kMaskPixels;
  const double bandY = fade::kBand * fadeH / fade::kMaskPixels;
  // y grows downwards. With bottom at 1225.74 the fade is 1153.74 high and runs from -668.87 to
  // 484.87, so it is not centred on the picture and the top and bottom limits differ.
  const double fadeTop = -kFadeAbove - fadeH / 2, fadeBottom = -kFadeAbove + fadeH / 2;
  return {(-width / 2 + bandX) / fit, (fadeTop + bandY) / fit, (width / 2 - bandX) / fit,
          (fadeBottom - bandY) / fit};
}

// The width 657 repeats what deviceProfiles() works out for iphonex. These are literals, so a
// change to that table does not reach them.
std::vector<PictureFrame> fadeFrames() {
  // iphonex: the question plate ends at 307.85 and the bottom bar starts at 1225.74; a banner
  // (115 units) lifts the bar by its height.
  return {{"iphonex", 657, 307.85, 1225.74}, {"iphonex with a banner", 657, 307.85, 1110.74}};
}

std::pair<int, int> lineAndColumn(std::string_view text, std::size_t byteOffset) {
  int line = 1, col = 1;
  for (std::size_t i = 0; i < text.size() && i < byteOffset; ++i) {
    if (text[i] == '\n') {
      ++line;
      col = 1;
    } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      ++col;
    }
  }
  return {line, col};
}

std::vector<Problem> checkCatalogue(std::string_view jsonText, const PictureProbe& probe,
                                    const CheckOptions& options) {
  json doc;
  try {
    doc = json::parse(jsonText.begin(), jsonText.end());
  } catch (const json::parse_error& e) {
    // The parser's byte is one past the offending character.
    const auto [line, col] = lineAndColumn(jsonText, e.byte > 0 ? e.byte - 1 : 0);
    return {{0, "does not decode as JSON at line " + std::to_string(line) + ", column " +
                    std::to_string(col)}};
  }
  if (!doc.is_array()) return {{0, "the catalogue is not a JSON array"}};
  if (doc.empty()) return {{0, "the catalogue is empty"}};
  std::vector<Problem> problems;
  // Shared by all records and filled in catalogue order, so of two records with one picture the
  // later is reported.
  std::set<std::string> seen;
  for (std::size_t i = 0; i < doc.size(); ++i)
    if (auto why = checkRecord(doc[i], probe, options, seen))
      problems.push_back({static_cast<int>(i + 1), *why});
  return problems;
}

std::string formatProblem(const Problem& p) {
  if (p.position == 0) return "catalogue: " + p.reason;
  return "puzzle " + std::to_string(p.position) + ": " + p.reason;
}

}  // namespace tarvok::tools
