/*
 * Converts between calendar fields, text and seconds since 1970 in UTC. Text goes through parse(),
 * which checks the fields and fills in weekday and day of year; toEpochUtc() and utcOf() then
 * cross between fields and seconds by way of a day number. The calls that take a zone name load
 * the Zone and hand the work to it, giving an empty result when it does not load. Wall times carry
 * no zone: their fields are counted as if they were UTC.
 */
#include "engine/time/Dates.h"

#include <cctype>
#include <ctime>

#include "engine/time/DatesDetail.h"

namespace tarvok::engine::dates {
namespace {

constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// Reads exactly `width` digits (or 1..width when `loose`).
bool digits(std::string_view& s, int width, int& out, bool loose = false) {
  // With width 2, "7:" gives 7 when loose and fails otherwise. Digits read before a failure are
  // already gone from s, but out is left alone.
  int n = 0, v = 0;
  while (n < width && !s.empty() && std::isdigit(static_cast<unsigned char>(s[0]))) {
    v = v * 10 + (s[0] - '0');
    s.remove_prefix(1);
    ++n;
  }
  if (n == 0 || (!loose && n != width)) return false;
  out = v;
  return true;
}

// Matches the first three letters in any case and gives the index from 0. Only those three are
// consumed, so "March" leaves "ch" behind.
bool word(std::string_view& s, const char* const* table, int count, int& out) {
  if (s.size() < 3) return false;
  for (int i = 0; i < count; ++i) {
    bool same = true;
    for (int k = 0; k < 3; ++k) {
      same = same && std::tolower(static_cast<unsigned char>(s[k])) ==
                         std::tolower(static_cast<unsigned char>(table[i][k]));
    }
    if (same) {
      s.remove_prefix(3);
      out = i;
      return true;
    }
  }
  return false;
}

// The month is checked before the day, whose limit depends on it. Second 60 is let through for
// leap seconds.
bool valid(const DateTime& d) {
  return d.month >= 1 && d.month <= 12 && d.day >= 1 && d.day <= daysInMonth(d.year, d.month) &&
         d.hour >= 0 && d.hour <= 23 && d.minute >= 0 && d.minute <= 59 && d.second >= 0 &&
         d.second <= 60;
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, which puts the leap day at the very end; January and February
  // belong to the year before.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Days since 1 March. The -3 wraps around in unsigned arithmetic and still comes out right:
  // March gives 0, January 10. For 1970-01-01, doy is 306, doe 135080 and era 4, so the sum is
  // 719468 and the result 0.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The civil date of a day number since 1970-01-01.
void civilFromDays(int64_t z, int& year, int& month, int& day) {
  z += 719468;
  // An era is 400 years, or 146097 days. Division truncates toward zero, so negative values are
  // shifted first to keep doe within 0..146096.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Takes the leap days out before dividing by 365. On the last day of an era, 146096 - 100 + 4 -
  // 1 = 145999 gives year 399, where a plain division would give 400.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // mp counts months from March = 0. Day 306 gives mp 10, which is January, and day 1.
  const int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

// Rounds toward minus infinity: -1 / 86400 gives -1 instead of 0, so times before 1970 fall on the
// day before.
int64_t floorDiv(int64_t a, int64_t b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

std::string strftimeOf(const std::tm& tm, std::string_view pattern) {
  std::string pat(pattern);
  char buf[256];
  // strftime returns 0 when the text does not fit the buffer, and the result is then empty. The
  // pattern was copied because strftime needs a terminated string.
  size_t n = std::strftime(buf, sizeof buf, pat.c_str(), &tm);
  return std::string(buf, n);
}

}  // namespace

bool isLeapYear(int y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysInMonth(int year, int month) {
  static constexpr int kDaysIn[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && isLeapYear(year) ? 29 : kDaysIn[month - 1];
}

// Counts from 1: 1 March 2024 is 31 + 29 + 1 = 61.
int dayOfYear(int year, int month, int day) {
  int n = day;
  for (int m = 1; m < month; ++m) n += daysInMonth(year, m);
  return n;
}

// The pattern must account for the whole text, and the first mismatch ends the parse. Numbers
// other than %Y, %F and %T may have one digit or two.
std::optional<DateTime> parse(std::string_view s, std::string_view f) {
  DateTime d;
  int weekdayRead = -1;
  while (!f.empty()) {
    char c = f[0];
    f.remove_prefix(1);
    if (c == ' ') {
      // One space in the pattern takes a run of spaces in the text, but at least one must be
      // there.
      if (s.empty() || s[0] != ' ') return std::nullopt;
      while (!s.empty() && s[0] == ' ') s.remove_prefix(1);
      continue;
    }
    if (c != '%') {
      if (s.empty() || s[0] != c) return std::nullopt;
      s.remove_prefix(1);
      continue;
    }
    if (f.empty()) return std::nullopt;
    char spec = f[0];
    f.remove_prefix(1);
    bool ok = true;
    switch (spec) {
      case 'Y':
        ok = digits(s, 4, d.year);
        break;
      case 'm':
        ok = digits(s, 2, d.month, true);
        break;
      case 'd':
        ok = digits(s, 2, d.day, true);
        break;
      case 'e':
        while (!s.empty() && s[0] == ' ') s.remove_prefix(1);
        ok = digits(s, 2, d.day, true);
        break;
      case 'H':
        ok = digits(s, 2, d.hour, true);
        break;
      case 'M':
        ok = digits(s, 2, d.minute, true);
        break;
      case 'S':
        ok = digits(s, 2, d.second, true);
        break;
      case 'F': {
        // The nested parse must use up its input, so it gets just ten characters. "2024-03-05"
        // fits; "2024-3-5" is too short and is refused.
        auto r = parse(s.substr(0, std::min<size_t>(s.size(), 10)), "%Y-%m-%d");
        ok = r.has_value() && s.size() >= 10;
        if (ok) d.year = r->year, d.month = r->month, d.day = r->day, s.remove_prefix(10);
        break;
      }
      case 'T': {
        // Strict two-digit fields: "9:05:00" fails here but passes "%H:%M:%S". Each step runs only
        // if the one before it succeeded.
        ok = digits(s, 2, d.hour) && !s.empty() && s[0] == ':';
        if (ok) s.remove_prefix(1), ok = digits(s, 2, d.minute) && !s.empty() && s[0] == ':';
        if (ok) s.remove_prefix(1), ok = digits(s, 2, d.second);
        break;
      }
      case 'b': {
        int m = 0;
        ok = word(s, kMonths, 12, m);
        d.month = m + 1;
        break;
      }
      case 'a':
        ok = word(s, kDays, 7, weekdayRead);
        break;
      case 'Z':
        if (s.substr(0, 3) == "GMT" || s.substr(0, 3) == "UTC")
          s.remove_prefix(3);
        else
          ok = false;
        break;
      case '%':
        ok = !s.empty() && s[0] == '%';
        if (ok) s.remove_prefix(1);
        break;
      default:
        ok = false;
    }
    if (!ok) return std::nullopt;
  }
  // Range checks wait until here because the length of a month depends on the year, which the
  // pattern may read last.
  if (!s.empty() || !valid(d)) return std::nullopt;
  d.yearDay = dayOfYear(d.year, d.month, d.day);
  // 1970-01-01 was a Thursday, 4 counting from Sunday = 0. The remainder lies in -6..6, so adding
  // 11 (4 + 7) keeps the sum positive: day -1 gives 10 % 7 = 3, Wednesday.
  d.weekday = static_cast<int>(
      ((daysFromCivil(d.year, static_cast<unsigned>(d.month), static_cast<unsigned>(d.day)) % 7) +
       11) %
      7);
  return d;
}

std::optional<int64_t> parseHttpDate(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  auto d = parse(text, "%a, %d %b %Y %H:%M:%S %Z");
  // The weekday may be absent, but the zone word is required by both patterns.
  if (!d) d = parse(text, "%d %b %Y %H:%M:%S %Z");
  if (!d) return std::nullopt;
  return toEpochUtc(*d);
}

std::optional<DateTime> parseAny(std::string_view text) {
  // Each pattern has to match the whole text, so the bare date at the end cannot swallow a text
  // that also has a time.
  for (const char* f : {"%a, %d %b %Y %H:%M:%S %Z", "%Y-%m-%d-%H:%M:%S", "%Y-%m-%d %H:%M:%S",
                        "%d %b %Y %H:%M:%S", "%Y-%m-%d"}) {
    if (auto d = parse(text, f)) return d;
  }
  return std::nullopt;
}

std::optional<int64_t> toEpochUtc(const DateTime& u) {
  if (!valid(u)) return std::nullopt;
  int64_t days =
      daysFromCivil(u.year, static_cast<unsigned>(u.month), static_cast<unsigned>(u.day));
  // Second 60 runs into the next minute: 23:59:60 gives the same value as the following midnight.
  return days * 86400 + u.hour * 3600 + u.minute * 60 + u.second;
}

DateTime utcOf(int64_t t) {
  // Flooring keeps secs within 0..86399: t = -1 becomes day -1 and second 86399, or 1969-12-31
  // 23:59:59.
  const int64_t days = floorDiv(t, 86400);
  const int64_t secs = t - days * 86400;
  DateTime d;
  civilFromDays(days, d.year, d.month, d.day);
  d.hour = static_cast<int>(secs / 3600);
  d.minute = static_cast<int>(secs / 60 % 60);
  d.second = static_cast<int>(secs % 60);
  d.weekday = static_cast<int>(((days % 7) + 11) % 7);
  d.yearDay = dayOfYear(d.year, d.month, d.day);
  return d;
}

bool knownZone(std::string_view zone) {
  return Zone::load(zone).has_value();
}

std::optional<DateTime> localOf(int64_t t, std::string_view zone) {
  auto z = Zone::load(zone);
  if (!z) return std::nullopt;
  return z->localOf(t);
}

std::optional<int64_t> fromLocal(const DateTime& local, std::string_view zone) {
  auto z = Zone::load(zone);
  if (!z) return std::nullopt;
  return z->fromLocal(local);
}

std::optional<int64_t> utcOffset(int64_t t, std::string_view zone) {
  auto z = Zone::load(zone);
  if (!z) return std::nullopt;
  return z->offsetAt(t);
}

std::string formatFields(const DateTime& fields, std::string_view pattern) {
  // The fields are printed as given, with no zone shift; weekday and yearDay must already be
  // filled in, as strftime does not work them out.
  return strftimeOf(detail::toTm(fields), pattern);
}

std::string format(int64_t t, std::string_view pattern, std::string_view zone) {
  auto z = Zone::load(zone);
  if (!z) return {};
  return z->format(t, pattern);
}

std::optional<WallTime> wallTimeOf(const DateTime& fields) {
  auto t = toEpochUtc(fields);
  if (!t) return std::nullopt;
  // Invalid fields never become a wall time, as toEpochUtc() refuses them first.
  return WallTime{static_cast<double>(*t)};
}

std::string format(const WallTime& t, std::string_view pattern) {
  return formatFields(fieldsOf(t), pattern);
}

std::optional<WallTime> parseWallTime(std::string_view text, std::string_view fmt) {
  auto d = parse(text, fmt);
  if (!d) return std::nullopt;
  return wallTimeOf(*d);
}

namespace detail {

std::tm toTm(const DateTime& d) {
  std::tm tm{};
  // tm counts years from 1900 and months and year days from 0: 5 March 2024 becomes 124, 2 and 5,
  // with yearDay 65 stored as 64.
  tm.tm_year = d.year - 1900;
  tm.tm_mon = d.month - 1;
  tm.tm_mday = d.day;
  tm.tm_hour = d.hour;
  tm.tm_min = d.minute;
  tm.tm_sec = d.second;
  tm.tm_wday = d.weekday;
  tm.tm_yday = d.yearDay - 1;
  // A negative value means that daylight saving is unknown, as the fields alone do not tell.
  tm.tm_isdst = -1;
  return tm;
}

}  // namespace detail
}  // namespace tarvok::engine::dates
