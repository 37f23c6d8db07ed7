/*
 * Reads a list of puzzle records from a file, a text or decoded JSON, checking each record field
 * by field. load passes its text to parse, parse passes its JSON to fromJson, and fromJson hands
 * each entry to parseRecord. The helpers report a bad field by throwing Bad, which parseRecord
 * turns into an empty result with a reason. A refused or later dropped record leaves an empty
 * slot, so the positions of the others never shift.
 */
#include "game/level/catalogue/Catalogue.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/core/BoundedJson.h"
#include "engine/core/Log.h"

namespace tarvok::game {

using nlohmann::json;

namespace {

// A field that fails reading: the message names it.
struct Bad {
  std::string why;
};

// The type test must come first: get<double> throws the JSON library's own exception on a
// non-number, and parseRecord catches only Bad.
bool finite(const json& v) {
  return v.is_number() && std::isfinite(v.get<double>());
}

double number(const json& rec, const char* key) {
  auto it = rec.find(key);
  if (it == rec.end()) throw Bad{std::string("field \"") + key + "\" is missing"};
  if (!finite(*it)) throw Bad{std::string("field \"") + key + "\" is not a number"};
  return it->get<double>();
}

PicturePoint point(const json& v, const std::string& what) {
  // The contains tests guard the lookups after them, because operator[] on a const object requires
  // the key to exist.
  if (!v.is_object() || !v.contains("x") || !v.contains("y") || !finite(v["x"]) ||
      !finite(v["y"])) {
    throw Bad{what + " is not a point {x, y}"};
  }
  return {v["x"].get<double>(), v["y"].get<double>()};
}

std::vector<double> vertices(const json& v, const std::string& what) {
  // The list is flat, x and y in turn, so six numbers make a triangle and seven are refused.
  if (!v.is_array() || v.size() < 6 || v.size() % 2 != 0) {
    throw Bad{what + " is not a list of at least three x, y pairs"};
  }
  std::vector<double> out;
  out.reserve(v.size());
  for (const auto& n : v) {
    if (!finite(n)) throw Bad{what + " holds a value that is not a number"};
    out.push_back(n.get<double>());
  }
  return out;
}

// An empty list is accepted here; a caller that needs entries has to check for itself. A failing
// entry is named with its zero-based index.
std::vector<PicturePoint> points(const json& v, const std::string& what) {
  if (!v.is_array()) throw Bad{what + " is not a list"};
  std::vector<PicturePoint> out;
  for (size_t i = 0; i < v.size(); ++i)
    out.push_back(point(v[i], what + "[" + std::to_string(i) + "]"));
  return out;
}

std::string text(const json& rec, const char* key) {
  auto it = rec.find(key);
  if (it == rec.end()) throw Bad{std::string("field \"") + key + "\" is missing"};
  if (!it->is_string() || it->get<std::string>().empty()) {
    throw Bad{std::string("field \"") + key + "\" is not a text"};
  }
  return it->get<std::string>();
}

// The text cut to at most `max` bytes, never inside a character.
std::string cut(std::string s, size_t max) {
  if (s.size() <= max) return s;
  // s[end] is the first byte to be dropped. While it is a UTF-8 continuation byte the cut would
  // split a character, so the end moves back: "abcé" is five bytes, and a limit of 4 gives "abc".
  size_t end = max;
  while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
  s.resize(end);
  return s;
}

PuzzleRecord read(const json& rec) {
  if (!rec.is_object()) throw Bad{"not an object"};
  PuzzleRecord p;
  p.q = cut(text(rec, "q"), Catalogue::kMaxQuestionBytes);
  // text already refused an empty question, but cutting malformed UTF-8 can walk back to the start
  // and leave nothing.
  if (p.q.empty()) throw Bad{"field \"q\" is not a text"};
  p.image = text(rec, "image");
  // An overlong name is refused instead of cut, since a shortened one would name a different file.
  if (p.image.size() > Catalogue::kMaxImageBytes) throw Bad{"field \"image\" is too long"};
  // Two dots are refused anywhere in the name, so "a..b.png" fails as well. front() needs the
  // non-empty string that text guarantees.
  if (p.image.find("..") != std::string::npos || p.image.front() == '/') {
    throw Bad{"field \"image\" is not a file name"};
  }
  double t = number(rec, "t");
  // The whole-number and range tests come before the cast, so it loses nothing: 3.0 passes, 3.5
  // and 18 do not.
  if (t != std::floor(t) || t < 1 || t > 17) throw Bad{"field \"t\" is not a type code 1..17"};
  p.t = static_cast<int>(t);

  // The first area found wins, in the order polys, r, poly, and the others are not read. A
  // malformed polys refuses the record even when a good r stands beside it.
  if (rec.contains("polys")) {
    const json& polys = rec["polys"];
    if (!polys.is_array() || polys.empty()) throw Bad{"field \"polys\" is not a list of polygons"};
    for (size_t i = 0; i < polys.size(); ++i) {
      p.polys.push_back(vertices(polys[i], "polys[" + std::to_string(i) + "]"));
    }
    if (!rec.contains("centers")) throw Bad{"field \"centers\" is missing"};
    p.centers = points(rec["centers"], "centers");
    // Centers pair with polygons by index. As polys is not empty, equal sizes also guarantee that
    // front() below has an element.
    if (p.centers.size() != p.polys.size()) {
      throw Bad{"field \"centers\" does not match \"polys\" one for one"};
    }
    p.center = p.centers.front();
  } else if (rec.contains("r")) {
    p.r = number(rec, "r");
    // A radius of zero is accepted.
    if (*p.r < 0) throw Bad{"field \"r\" is negative"};
    if (!rec.contains("center")) throw Bad{"field \"center\" is missing"};
    p.center = point(rec["center"], "field \"center\"");
  } else if (rec.contains("poly")) {
    p.poly = vertices(rec["poly"], "field \"poly\"");
    if (!rec.contains("center")) throw Bad{"field \"center\" is missing"};
    p.center = point(rec["center"], "field \"center\"");
  } else {
    throw Bad{"no answer area (\"r\", \"poly\" or \"polys\")"};
  }

  // From here on an absent field keeps the record's default, while a present but malformed one
  // still refuses the whole record, except for preFilledPlaces.
  if (rec.contains("hintCenter")) p.hintCenter = point(rec["hintCenter"], "field \"hintCenter\"");
  if (rec.contains("rad")) {
    const json& r = rec["rad"];
    if (!r.is_object()) throw Bad{"field \"rad\" is not {opening, x, y}"};
    p.rad = RadarHint{number(r, "opening"), number(r, "x"), number(r, "y")};
  }
  if (rec.contains("wrongPlaces"))
    p.wrongPlaces = points(rec["wrongPlaces"], "field \"wrongPlaces\"");
  if (rec.contains("covers")) {
    const json& cs = rec["covers"];
    if (!cs.is_array()) throw Bad{"field \"covers\" is not a list"};
    for (const auto& c : cs) {
      if (!c.is_object()) throw Bad{"field \"covers\" holds an entry that is not {radius, x, y}"};
      p.covers.push_back({number(c, "radius"), number(c, "x"), number(c, "y")});
    }
  }
  if (rec.contains("maxScale")) {
    p.maxScale = number(rec, "maxScale");
    if (p.maxScale <= 0) throw Bad{"field \"maxScale\" is not positive"};
  }
  // Unlike the question, this text may be empty, so it does not go through text().
  if (rec.contains("ansText")) {
    if (!rec["ansText"].is_string()) throw Bad{"field \"ansText\" is not a text"};
    p.ansText = cut(rec["ansText"].get<std::string>(), Catalogue::kMaxQuestionBytes);
  }
  // Carried by some records and unused by the game: kept when readable, never a reason to
  // leave a record out.
  if (rec.contains("preFilledPlaces")) {
    try {
      p.preFilledPlaces = points(rec["preFilledPlaces"], "preFilledPlaces");
    } catch (const Bad&) {
      p.preFilledPlaces.clear();
    }
  }
  // The copy holds the record as it came, including the uncut question and fields not read here.
  p.source = rec;
  return p;
}

}  // namespace

// `why` is written only on failure, so a caller's string keeps its old content on success.
std::optional<PuzzleRecord> Catalogue::parseRecord(const json& record, std::string* why) {
  try {
    return read(record);
  } catch (const Bad& bad) {
    if (why) *why = bad.why;
    return std::nullopt;
  }
}

Catalogue Catalogue::fromJson(const json& records) {
  std::vector<std::optional<PuzzleRecord>> out;
  if (!records.is_array()) {
    engine::logLine("puzzles", "the catalogue is not a list of records");
    return Catalogue();
  }
  out.reserve(records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    std::string why;
    auto rec = parseRecord(records[i], &why);
    if (!rec) {
      engine::logLine("puzzles", "record " + std::to_string(i + 1) + " skipped: " + why);
    }
    // Refused records are pushed too, as empty slots: if the second of three fails, at(2) gives
    // null and at(3) still gives the third.
    out.push_back(std::move(rec));
  }
  return Catalogue(std::move(out));
}

Catalogue Catalogue::parse(std::string_view text) {
  std::string why;
  auto v = engine::bounded_json::parse(text, engine::bounded_json::kCatalogue, &why);
  if (!v) {
    engine::logLine("puzzles", "the catalogue is unusable: " + why);
    return Catalogue();
  }
  return fromJson(*v);
}

// A failure at any stage is logged and gives an empty catalogue, so callers get no exception or
// error code for an unreadable or malformed file.
Catalogue Catalogue::load(const std::filesystem::path& path) {
  std::string why;
  auto text = engine::bounded_json::readText(path, engine::bounded_json::kCatalogueBytes, &why);
  if (!text) {
    engine::logLine("puzzles", path.string() + " " + why);
    return Catalogue();
  }
  return parse(*text);
}

// Slots already empty are neither tested nor counted, so the result is the number dropped by this
// call alone.
int Catalogue::leaveOutWithoutPicture(const std::function<bool(const PuzzleRecord&)>& present) {
  int dropped = 0;
  for (size_t i = 0; i < records_.size(); ++i) {
    if (!records_[i] || present(*records_[i])) continue;
    engine::logLine("puzzles", "record " + std::to_string(i + 1) + " left out: no picture " +
                                   records_[i]->imagePath());
    // The slot is emptied, not erased, to keep later positions. A pointer that at() gave out for
    // this record is invalid from here on.
    records_[i].reset();
    ++dropped;
  }
  return dropped;
}

// Positions count from 1, matching the numbers in the log. Null means out of range or an empty
// slot, so callers must test the result even for a position within size().
const PuzzleRecord* Catalogue::at(int position) const {
  if (position < 1 || position > size()) return nullptr;
  const auto& r = records_[static_cast<size_t>(position - 1)];
  return r ? &*r : nullptr;
}

}  // namespace tarvok::game
