/*
 * Reads a zone file's bytes into transition times and the offsets that hold from each, then finds
 * an offset by binary search. load filters the name and hands the file's bytes to parse, which
 * returns an empty zone when it cannot use them; load then falls back to fixed(0). No method
 * changes a zone once it is built.
 */
#include "game/time/TimeZone.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"

namespace tarvok::game {

namespace {

// A read past the end returns 0 and clears ok, which is never set again, so callers can read a run
// of fields and check once.
struct Reader {
  const std::string& b;
  size_t at = 0;
  bool ok = true;
  int64_t be(size_t n) {
    if (at + n > b.size()) {
      ok = false;
      return 0;
    }
    uint64_t v = 0;
    for (size_t i = 0; i < n; ++i) v = (v << 8) | static_cast<uint8_t>(b[at + i]);
    at += n;
    // Sign-extend 4- and 8-byte values.
    if (n == 4) return static_cast<int32_t>(static_cast<uint32_t>(v));
    return static_cast<int64_t>(v);
  }
  void skip(size_t n) {
    if (at + n > b.size()) ok = false;
    at = std::min(b.size(), at + n);
  }
};

struct Header {
  char version = 0;
  int64_t isut = 0, isstd = 0, leap = 0, time = 0, type = 0, chars = 0;
};

bool header(Reader& r, Header& h) {
  if (r.at + 44 > r.b.size() || r.b.compare(r.at, 4, "TZif") != 0) return false;
  h.version = r.b[r.at + 4];
  r.skip(20);
  h.isut = r.be(4);
  h.isstd = r.be(4);
  h.leap = r.be(4);
  h.time = r.be(4);
  h.type = r.be(4);
  h.chars = r.be(4);
  // be sign-extends four bytes, so a count of 2^31 or more arrives negative and is refused. Types
  // stay under 256 because each transition names its type in one byte.
  return r.ok && h.time >= 0 && h.type > 0 && h.type < 256 && h.leap >= 0 && h.chars >= 0 &&
         h.isut >= 0 && h.isstd >= 0;
}

}  // namespace

TimeZone TimeZone::fixed(int64_t offsetSeconds) {
  TimeZone z;
  z.types_ = {offsetSeconds};
  z.initial_ = offsetSeconds;
  return z;
}

TimeZone TimeZone::parse(const std::string& bytes) {
  Reader r{bytes};
  Header h;
  if (!header(r, h)) return TimeZone();
  size_t timeSize = 4;
  if (h.version >= '2') {
    // Skip the 32-bit block; the 64-bit one that follows covers every date.
    r.skip(static_cast<size_t>(h.time * 5 + h.type * 6 + h.chars + h.leap * 8 + h.isstd + h.isut));
    if (!r.ok || !header(r, h)) return TimeZone();
    timeSize = 8;
  }
  TimeZone z;
  for (int64_t i = 0; i < h.time; ++i) z.transitions_.push_back(r.be(timeSize));
  for (int64_t i = 0; i < h.time; ++i) z.typeAt_.push_back(static_cast<uint8_t>(r.be(1)));
  for (int64_t i = 0; i < h.type; ++i) {
    z.types_.push_back(r.be(4));
    r.skip(2);  // isdst, abbreviation index
  }
  if (!r.ok) return TimeZone();
  // offsetAt indexes types_ with these bytes unchecked, so they are checked here.
  for (uint8_t t : z.typeAt_) {
    if (t >= z.types_.size()) return TimeZone();
  }
  z.initial_ = z.types_.front();
  return z;
}

TimeZone TimeZone::load(const std::string& name, const std::filesystem::path& dir) {
  if (name.empty() || name == "UTC" || name == "GMT") return fixed(0);
  if (name.front() == '/' || name.find("..") != std::string::npos) {
    engine::logLine("TimeZone", "refused zone name \"" + name + "\"; using UTC");
    return fixed(0);
  }
  std::ifstream in(dir / name, std::ios::binary);
  std::stringstream ss;
  if (in) ss << in.rdbuf();
  // A file that did not open leaves an empty text, which parse turns into an invalid zone.
  TimeZone z = parse(ss.str());
  if (!z.valid()) {
    engine::logLine("TimeZone", "unknown zone \"" + name + "\"; using UTC");
    return fixed(0);
  }
  return z;
}

int64_t TimeZone::offsetAt(int64_t utc) const {
  if (types_.empty()) return 0;
  // The transition just before the first later one is in force, and one exactly at utc already
  // counts. With transitions 100 and 200, 99 gives initial_, 150 uses typeAt_[0] and 200 uses
  // typeAt_[1].
  auto it = std::upper_bound(transitions_.begin(), transitions_.end(), utc);
  if (it == transitions_.begin()) return initial_;
  return types_[typeAt_[static_cast<size_t>(it - transitions_.begin() - 1)]];
}

}  // namespace tarvok::game
