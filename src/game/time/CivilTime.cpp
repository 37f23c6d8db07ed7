/*
 * Turns calendar dates into day counts and back, and builds the text forms on top. Formatting
 * rounds seconds down to a day number and passes it through civilFromDays; parsing cuts the text
 * at its separators, checks the ranges and returns through daysFromCivil. The two conversions are
 * inverses and must change together. Only the parsers check their input: make and daysFromCivil
 * take their arguments as given.
 */
#include "game/time/CivilTime.h"

#include <cmath>
#include <cstdio>

namespace tarvok::game::civil {

namespace {

constexpr int64_t kDay = 86400;

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}

// Whole digits only; nothing for an empty or non-digit piece.
std::optional<int> digits(std::string_view s) {
  // Nine digits at most keep v within a 32-bit int: 999999999 fits, ten digits might not.
  if (s.empty() || s.size() > 9) return std::nullopt;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return v;
}

bool validDate(int y, int mo, int d) {
  // The month test must stay ahead of daysInMonth, which would otherwise index outside its table.
  return y >= 1 && y <= 9999 && mo >= 1 && mo <= 12 && d >= 1 && d <= daysInMonth(y, mo);
}

// Second 60 is let through for leap seconds; the callers' sums carry it over, so 23:59:60 becomes
// 00:00:00 of the next day.
bool validTime(int h, int mi, int s) {
  return h >= 0 && h < 24 && mi >= 0 && mi < 60 && s >= 0 && s <= 60;
}

int64_t wholeSeconds(const CivilDateTime& t) {
  return static_cast<int64_t>(std::floor(t.seconds));
}

// Rounds down, where plain division would round towards zero: second -1 gives (-1 - 86399) / 86400
// = -1, the last day of 1969.
int64_t dayNumber(const CivilDateTime& t) {
  const int64_t s = wholeSeconds(t);
  return (s >= 0 ? s : s - (kDay - 1)) / kDay;
}

std::string_view trim(std::string_view v) {
  while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
  while (!v.empty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '\r')) {
    v.remove_suffix(1);
  }
  return v;
}

}  // namespace

// Days from 1970-01-01 in the proleptic Gregorian calendar (H. Hinnant's algorithm).
int64_t daysFromCivil(int y, int m, int d) {
  // January and February count with the year before, so that a leap day ends the shifted year. For
  // 1970-01-01 the year becomes 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080
  // - 719468 is 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

CivilDate civilFromDays(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // The last correction keeps day 146096, the leap day that ends an era, in year 399: 145999 / 365
  // is 399, while 146000 / 365 would be 400.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  // mp counts from March as 0, so 10 is January and 11 February; for those two the next line adds
  // the year back.
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int y = static_cast<int>(yoe + era * 400 + (m <= 2));
  return {y, m, d};
}

CivilDateTime make(int year, int month, int day, int hour, int minute, double second) {
  return {static_cast<double>(daysFromCivil(year, month, day) * kDay + hour * 3600 +
                              minute * 60) +
          second};
}

CivilDate dateOf(const CivilDateTime& t) { return civilFromDays(dayNumber(t)); }

int dayOfYear(const CivilDateTime& t) {
  const CivilDate d = dateOf(t);
  return static_cast<int>(dayNumber(t) - daysFromCivil(d.year, 1, 1)) + 1;
}

std::string formatDate(const CivilDateTime& t) {
  const CivilDate d = dateOf(t);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
  return buf;
}

std::string formatDateTimeMark(const CivilDateTime& t) {
  const CivilDate d = dateOf(t);
  // Counted from the rounded-down day, so it stays within 0 to 86399 before 1970 too: second -1
  // gives 86399, or 23:59:59.
  const int64_t secOfDay = wholeSeconds(t) - dayNumber(t) * kDay;
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d-%02d:%02d:%02d", d.year, d.month, d.day,
                static_cast<int>(secOfDay / 3600), static_cast<int>(secOfDay / 60 % 60),
                static_cast<int>(secOfDay % 60));
  return buf;
}

std::optional<CivilDateTime> parseDateTimeMark(std::string_view s) {
  // YYYY-MM-DD-HH:MM:SS
  if (s.size() != 19 || s[4] != '-' || s[7] != '-' || s[10] != '-' || s[13] != ':' ||
      s[16] != ':') {
    return std::nullopt;
  }
  auto y = digits(s.substr(0, 4)), mo = digits(s.substr(5, 2)), d = digits(s.substr(8, 2));
  auto h = digits(s.substr(11, 2)), mi = digits(s.substr(14, 2)), se = digits(s.substr(17, 2));
  if (!y || !mo || !d || !h || !mi || !se) return std::nullopt;
  if (!validDate(*y, *mo, *d) || !validTime(*h, *mi, *se)) return std::nullopt;
  return make(*y, *mo, *d, *h, *mi, *se);
}

std::optional<int64_t> parseHttpDate(std::string_view s) {
  s = trim(s);
  if (auto comma = s.find(','); comma != std::string_view::npos) s = s.substr(comma + 1);
  // DD Mon YYYY HH:MM:SS GMT
  std::string_view parts[5];
  // Each round trims and then cuts at the next space, so a run of spaces counts as one. Once the
  // text is used up the remaining parts are empty and fail the tests below.
  for (auto& part : parts) {
    s = trim(s);
    const size_t sp = s.find(' ');
    part = s.substr(0, sp);
    s = sp == std::string_view::npos ? std::string_view() : s.substr(sp);
  }
  if (!trim(s).empty()) return std::nullopt;
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  int month = 0;
  for (int i = 0; i < 12; ++i) {
    if (parts[1] == kMonths[i]) month = i + 1;
  }
  auto day = digits(parts[0]), year = digits(parts[2]);
  const auto hms = parts[3];
  if (!month || !day || !year || hms.size() != 8 || hms[2] != ':' || hms[5] != ':') {
    return std::nullopt;
  }
  if (parts[4] != "GMT" && parts[4] != "UTC") return std::nullopt;
  auto h = digits(hms.substr(0, 2)), mi = digits(hms.substr(3, 2)), se = digits(hms.substr(6, 2));
  if (!h || !mi || !se || !validDate(*year, month, *day) || !validTime(*h, *mi, *se)) {
    return std::nullopt;
  }
  return daysFromCivil(*year, month, *day) * kDay + *h * 3600 + *mi * 60 + *se;
}

}  // namespace tarvok::game::civil
