// Time zones from the system's zone files. A file (TZif) holds a table of moments at which the
// zone's offset changed, the offsets themselves, and, since version 2, a closing POSIX TZ
// string ("CET-1CEST,M3.5.0,M10.5.0/3") that gives the changes after the table ends. Reading
// the file ourselves keeps conversions free of the C library's one process-wide zone.
#include <algorithm>
#include <cctype>
#include <climits>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "engine/time/Dates.h"
#include "engine/time/DatesDetail.h"

namespace tarvok::engine::dates {

namespace {

struct LocalType {
  int64_t offset = 0;
  bool dst = false;
  std::string abbreviation;
};

// A day of the year in a POSIX rule: "Jn" (1..365, 29 February never counted), "n" (0..365)
// or "Mm.w.d" (weekday d of week w of month m, week 5 being the last).
struct RuleDay {
  enum Kind { Julian1, Julian0, MonthWeekDay } kind = MonthWeekDay;
  int a = 0, b = 0, c = 0;
  int64_t time = 7200;  // local seconds after midnight, -167 h to 167 h
};

struct PosixRule {
  LocalType standard;
  LocalType daylight;
  bool hasDaylight = false;
  RuleDay start, end;
};

constexpr int64_t kDay = 86400;

int64_t floorDiv(int64_t a, int64_t b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// ---- The POSIX TZ string -----------------------------------------------------------------

struct TzText {
  std::string_view s;
  bool ok = true;

  bool more() const { return ok && !s.empty(); }
  char peek() const { return s.empty() ? '\0' : s[0]; }
  bool eat(char c) {
    if (peek() != c) return false;
    s.remove_prefix(1);
    return true;
  }
  std::string name() {
    std::string out;
    if (eat('<')) {
      while (!s.empty() && s[0] != '>') out += s[0], s.remove_prefix(1);
      if (!eat('>')) ok = false;
    } else {
      while (!s.empty() && std::isalpha(static_cast<unsigned char>(s[0]))) {
        out += s[0], s.remove_prefix(1);
      }
    }
    if (out.size() < 3) ok = false;
    return out;
  }
  int number(int maxDigits) {
    int n = 0, v = 0;
    while (n < maxDigits && !s.empty() && std::isdigit(static_cast<unsigned char>(s[0]))) {
      v = v * 10 + (s[0] - '0');
      s.remove_prefix(1);
      ++n;
    }
    if (n == 0) ok = false;
    return v;
  }
  // [+-]h[hh][:mm[:ss]] in seconds.
  int64_t duration() {
    int64_t sign = 1;
    if (eat('-'))
      sign = -1;
    else
      eat('+');
    int64_t v = number(3) * 3600;
    if (eat(':')) {
      v += number(2) * 60;
      if (eat(':')) v += number(2);
    }
    if (v > 167 * 3600) ok = false;
    return sign * v;
  }
  RuleDay day() {
    RuleDay r;
    if (eat('J')) {
      r.kind = RuleDay::Julian1;
      r.a = number(3);
      ok = ok && r.a >= 1 && r.a <= 365;
    } else if (eat('M')) {
      r.kind = RuleDay::MonthWeekDay;
      r.a = number(2);
      ok = ok && eat('.');
      r.b = number(1);
      ok = ok && eat('.');
      r.c = number(1);
      ok = ok && r.a >= 1 && r.a <= 12 && r.b >= 1 && r.b <= 5 && r.c >= 0 && r.c <= 6;
    } else {
      r.kind = RuleDay::Julian0;
      r.a = number(3);
      ok = ok && r.a <= 365;
    }
    if (eat('/')) r.time = duration();
    return r;
  }
};

std::optional<PosixRule> parsePosixRule(std::string_view text) {
  TzText t{text};
  PosixRule r;
  r.standard.abbreviation = t.name();
  // POSIX offsets count west of Greenwich.
  r.standard.offset = -t.duration();
  if (t.more()) {
    r.hasDaylight = true;
    r.daylight.dst = true;
    r.daylight.abbreviation = t.name();
    r.daylight.offset = r.standard.offset + 3600;
    if (t.more() && t.peek() != ',') r.daylight.offset = -t.duration();
    if (t.more()) {
      t.ok = t.ok && t.eat(',');
      r.start = t.day();
      t.ok = t.ok && t.eat(',');
      r.end = t.day();
    } else {
      // No dates given: the rule most systems fall back to (second Sunday of March to the
      // first Sunday of November, at 02:00).
      r.start = {RuleDay::MonthWeekDay, 3, 2, 0, 7200};
      r.end = {RuleDay::MonthWeekDay, 11, 1, 0, 7200};
    }
  }
  if (!t.ok || !t.s.empty()) return std::nullopt;
  return r;
}

bool leap(int64_t y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// Day number since 1970-01-01 of a rule's day in a year.
int64_t ruleDayIn(int64_t year, const RuleDay& r) {
  const int64_t jan1 = daysFromCivil(year, 1, 1);
  switch (r.kind) {
    case RuleDay::Julian1:
      return jan1 + r.a - 1 + (leap(year) && r.a >= 60 ? 1 : 0);
    case RuleDay::Julian0:
      return jan1 + r.a;
    case RuleDay::MonthWeekDay:
      break;
  }
  static constexpr int kDaysIn[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const int dim = r.a == 2 && leap(year) ? 29 : kDaysIn[r.a - 1];
  const int64_t first = daysFromCivil(year, r.a, 1);
  const int64_t firstWeekday = ((first % 7) + 11) % 7;  // 0 = Sunday
  int64_t day = 1 + (r.c - firstWeekday + 7) % 7 + (r.b - 1) * 7;
  while (day > dim) day -= 7;
  return first + day - 1;
}

struct Change {
  int64_t at;
  const LocalType* to;
};

// The rule's two changes in a year, as UTC moments.
void ruleChangesIn(const PosixRule& r, int64_t year, std::vector<Change>& out) {
  if (!r.hasDaylight) return;
  out.push_back({ruleDayIn(year, r.start) * kDay + r.start.time - r.standard.offset, &r.daylight});
  out.push_back({ruleDayIn(year, r.end) * kDay + r.end.time - r.daylight.offset, &r.standard});
}

int64_t yearOf(int64_t t) {
  // Close enough to pick the years whose changes matter; callers look one year either side.
  return 1970 + floorDiv(t, 31556952);
}

// ---- The zone file -----------------------------------------------------------------------

struct Bytes {
  std::string_view b;
  size_t at = 0;
  bool ok = true;

  bool has(uint64_t n) const { return ok && n <= b.size() - at; }
  int64_t be(size_t n) {
    if (!has(n)) {
      ok = false;
      return 0;
    }
    uint64_t v = 0;
    for (size_t i = 0; i < n; ++i) v = (v << 8) | static_cast<uint8_t>(b[at + i]);
    at += n;
    if (n == 4) return static_cast<int32_t>(static_cast<uint32_t>(v));
    return static_cast<int64_t>(v);
  }
  void skip(uint64_t n) {
    if (!has(n))
      ok = false;
    else
      at += static_cast<size_t>(n);
  }
};

struct Header {
  char version = 0;
  int64_t isut = 0, isstd = 0, leap = 0, time = 0, type = 0, chars = 0;

  // The bytes of the data block that follows, with `timeSize`-byte moments.
  uint64_t blockSize(uint64_t timeSize) const {
    return static_cast<uint64_t>(time) * (timeSize + 1) + static_cast<uint64_t>(type) * 6 +
           static_cast<uint64_t>(chars) + static_cast<uint64_t>(leap) * (timeSize + 4) +
           static_cast<uint64_t>(isstd) + static_cast<uint64_t>(isut);
  }
};

bool readHeader(Bytes& r, Header& h) {
  if (!r.has(44) || r.b.substr(r.at, 4) != "TZif") return false;
  h.version = r.b[r.at + 4];
  r.skip(20);
  h.isut = r.be(4);
  h.isstd = r.be(4);
  h.leap = r.be(4);
  h.time = r.be(4);
  h.type = r.be(4);
  h.chars = r.be(4);
  return r.ok && h.time >= 0 && h.type > 0 && h.type < 256 && h.leap >= 0 && h.chars > 0 &&
         (h.isut == 0 || h.isut == h.type) && (h.isstd == 0 || h.isstd == h.type);
}

}  // namespace

struct Zone::Data {
  std::string name;
  std::vector<int64_t> transitions;  // UTC moments, ascending
  std::vector<uint8_t> typeAt;       // the type in force from each transition on
  std::vector<LocalType> types;      // types[0] holds before the first transition
  std::optional<PosixRule> rule;     // after the last transition

  const LocalType& at(int64_t t) const {
    auto it = std::upper_bound(transitions.begin(), transitions.end(), t);
    const LocalType* table =
        it == transitions.begin()
            ? &types.front()
            : &types[typeAt[static_cast<size_t>(it - transitions.begin() - 1)]];
    if (!rule || it != transitions.end()) return *table;
    if (!rule->hasDaylight) return rule->standard;
    // Past the table: the latest of the rule's changes up to t (and after the table's end).
    const int64_t after = transitions.empty() ? INT64_MIN : transitions.back();
    std::vector<Change> changes;
    const int64_t y = yearOf(t);
    for (int64_t year = y - 1; year <= y + 1; ++year) ruleChangesIn(*rule, year, changes);
    const Change* best = nullptr;
    for (const auto& c : changes) {
      if (c.at <= t && c.at > after && (!best || c.at > best->at)) best = &c;
    }
    if (best) return *best->to;
    return transitions.empty() ? rule->standard : *table;
  }

  // Every moment in [from, to] at which the offset may change.
  std::vector<int64_t> changesBetween(int64_t from, int64_t to) const {
    std::vector<int64_t> out(std::lower_bound(transitions.begin(), transitions.end(), from),
                             std::upper_bound(transitions.begin(), transitions.end(), to));
    if (rule && rule->hasDaylight) {
      const int64_t after = transitions.empty() ? INT64_MIN : transitions.back();
      std::vector<Change> changes;
      for (int64_t year = yearOf(from) - 1; year <= yearOf(to) + 1; ++year) {
        ruleChangesIn(*rule, year, changes);
      }
      for (const auto& c : changes) {
        if (c.at > after && c.at >= from && c.at <= to) out.push_back(c.at);
      }
    }
    return out;
  }
};

namespace {

std::shared_ptr<const Zone::Data> fixedData(int64_t offset, std::string abbreviation,
                                            std::string name) {
  auto d = std::make_shared<Zone::Data>();
  d->name = std::move(name);
  d->types.push_back({offset, false, std::move(abbreviation)});
  return d;
}

bool isUtcName(std::string_view name) {
  return name == "UTC" || name == "GMT" || name == "Etc/UTC";
}

// IANA names are letters, digits and "/_-+"; anything else is not a zone to look up.
bool safeName(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.find("..") != std::string_view::npos) {
    return false;
  }
  return std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '_' || c == '-' ||
           c == '+';
  });
}

}  // namespace

Zone::Zone() : data_(fixedData(0, "UTC", "UTC")) {}

Zone Zone::fixed(int64_t offsetSeconds, std::string abbreviation) {
  return Zone(fixedData(offsetSeconds, std::move(abbreviation), {}));
}

std::optional<Zone> Zone::fromTzif(std::string_view bytes, std::string name) {
  Bytes r{bytes};
  Header h;
  if (!readHeader(r, h)) return std::nullopt;
  size_t timeSize = 4;
  if (h.version >= '2') {
    // The 32-bit block comes first; the 64-bit one after it covers every date.
    r.skip(h.blockSize(4));
    if (!r.ok || !readHeader(r, h)) return std::nullopt;
    timeSize = 8;
  }
  if (!r.has(h.blockSize(timeSize))) return std::nullopt;
  auto d = std::make_shared<Data>();
  d->name = std::move(name);
  d->transitions.reserve(static_cast<size_t>(h.time));
  for (int64_t i = 0; i < h.time; ++i) d->transitions.push_back(r.be(timeSize));
  for (int64_t i = 0; i < h.time; ++i) d->typeAt.push_back(static_cast<uint8_t>(r.be(1)));
  struct Raw {
    int64_t offset;
    bool dst;
    size_t abbr;
  };
  std::vector<Raw> raw;
  for (int64_t i = 0; i < h.type; ++i) {
    const int64_t offset = r.be(4);
    const bool dst = r.be(1) != 0;
    raw.push_back({offset, dst, static_cast<size_t>(r.be(1))});
  }
  const std::string_view chars = bytes.substr(r.at, static_cast<size_t>(h.chars));
  r.skip(static_cast<uint64_t>(h.chars));
  r.skip(static_cast<uint64_t>(h.leap) * (timeSize + 4) + static_cast<uint64_t>(h.isstd) +
         static_cast<uint64_t>(h.isut));
  if (!r.ok || !std::is_sorted(d->transitions.begin(), d->transitions.end())) return std::nullopt;
  for (uint8_t t : d->typeAt) {
    if (t >= raw.size()) return std::nullopt;
  }
  for (const Raw& t : raw) {
    // Offsets beyond a day either way are not a real zone's.
    if (t.abbr >= chars.size() || t.offset < -93600 || t.offset > 93600) return std::nullopt;
    std::string_view abbr = chars.substr(t.abbr);
    abbr = abbr.substr(0, abbr.find('\0'));
    d->types.push_back({t.offset, t.dst, std::string(abbr)});
  }
  if (timeSize == 8 && r.has(1) && bytes[r.at] == '\n') {
    const std::string_view rest = bytes.substr(r.at + 1);
    const size_t close = rest.find('\n');
    // An empty footer means the file knows nothing past its table; an unreadable one is
    // treated the same way, keeping the last offset.
    if (close != std::string_view::npos && close > 0)
      d->rule = parsePosixRule(rest.substr(0, close));
  }
  return Zone(std::move(d));
}

std::optional<Zone> Zone::load(std::string_view name, const std::filesystem::path& dir) {
  if (isUtcName(name)) return Zone(fixedData(0, "UTC", std::string(name)));
  if (!safeName(name)) return std::nullopt;
  std::error_code ec;
  const std::filesystem::path root = std::filesystem::canonical(dir, ec);
  if (ec) return std::nullopt;
  const std::filesystem::path file = std::filesystem::canonical(root / std::string(name), ec);
  if (ec) return std::nullopt;
  // A link may lead out of the zone folder; only files inside it are zones.
  auto [rootEnd, fileIt] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
  if (rootEnd != root.end() || !std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  constexpr std::uintmax_t kMaxBytes = 1 << 20;
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec || size > kMaxBytes) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return fromTzif(bytes, std::string(name));
}

const std::string& Zone::name() const {
  return data_->name;
}

int64_t Zone::offsetAt(int64_t t) const {
  return data_->at(t).offset;
}

std::string Zone::abbreviationAt(int64_t t) const {
  return data_->at(t).abbreviation;
}

bool Zone::isDaylightTimeAt(int64_t t) const {
  return data_->at(t).dst;
}

DateTime Zone::localOf(int64_t t) const {
  return utcOf(t + offsetAt(t));
}

std::optional<int64_t> Zone::fromLocal(const DateTime& local) const {
  const auto wall = toEpochUtc(local);
  if (!wall) return std::nullopt;
  const int64_t L = *wall;
  // Offsets stay within a day and change at most a few times in two days; the moments that
  // show L on the clock are among L minus each offset in force near it.
  constexpr int64_t kNear = 2 * kDay;
  const std::vector<int64_t> changes = data_->changesBetween(L - kNear, L + kNear);
  std::vector<int64_t> offsets{offsetAt(L - kNear)};
  for (int64_t c : changes) offsets.push_back(offsetAt(c));
  std::optional<int64_t> best;
  for (int64_t o : offsets) {
    const int64_t t = L - o;
    if (offsetAt(t) == o && (!best || t < *best)) best = t;
  }
  if (best) return best;
  // Skipped by a change: read with the offset from before it.
  for (int64_t c : changes) {
    const int64_t before = offsetAt(c - 1), after = offsetAt(c);
    if (c + before <= L && L < c + after) return L - before;
  }
  return L - offsetAt(L);
}

std::string Zone::format(int64_t t, std::string_view pattern) const {
  const LocalType& type = data_->at(t);
  const DateTime d = utcOf(t + type.offset);
  std::tm tm = detail::toTm(d);
  tm.tm_isdst = type.dst ? 1 : 0;
  tm.tm_gmtoff = static_cast<long>(type.offset);
  tm.tm_zone = type.abbreviation.c_str();
  std::string pat(pattern);
  char buf[256];
  const size_t n = std::strftime(buf, sizeof buf, pat.c_str(), &tm);
  return std::string(buf, n);
}

}  // namespace tarvok::engine::dates
