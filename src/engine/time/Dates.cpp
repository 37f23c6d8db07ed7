#include "engine/time/Dates.h"

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <mutex>

namespace tarvok::engine::dates {
namespace {

constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// Reads exactly `width` digits (or 1..width when `loose`).
bool digits(std::string_view& s, int width, int& out, bool loose = false) {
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

bool valid(const DateTime& d) {
  return d.month >= 1 && d.month <= 12 && d.day >= 1 && d.day <= daysInMonth(d.year, d.month) &&
         d.hour >= 0 && d.hour <= 23 && d.minute >= 0 && d.minute <= 59 && d.second >= 0 &&
         d.second <= 60;
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

DateTime fromTm(const std::tm& tm) {
  DateTime d;
  d.year = tm.tm_year + 1900;
  d.month = tm.tm_mon + 1;
  d.day = tm.tm_mday;
  d.hour = tm.tm_hour;
  d.minute = tm.tm_min;
  d.second = tm.tm_sec;
  d.weekday = tm.tm_wday;
  d.yearDay = tm.tm_yday + 1;
  return d;
}

std::tm toTm(const DateTime& d) {
  std::tm tm{};
  tm.tm_year = d.year - 1900;
  tm.tm_mon = d.month - 1;
  tm.tm_mday = d.day;
  tm.tm_hour = d.hour;
  tm.tm_min = d.minute;
  tm.tm_sec = d.second;
  tm.tm_wday = d.weekday;
  tm.tm_yday = d.yearDay - 1;
  tm.tm_isdst = -1;
  return tm;
}

bool isUtc(std::string_view zone) { return zone == "UTC" || zone == "GMT" || zone == "Etc/UTC"; }

// The C library keeps one current zone for the process. Conversions in another zone switch
// it under this lock and put it back, so the rest of the program never sees the change.
std::mutex& zoneMutex() {
  static std::mutex m;
  return m;
}

class ZoneSwitch {
 public:
  explicit ZoneSwitch(std::string_view zone) : lock_(zoneMutex()) {
    if (const char* old = std::getenv("TZ")) old_ = old, hadOld_ = true;
    std::string value(1, ':');
    value.append(zone.data(), zone.size());
    setenv("TZ", value.c_str(), 1);
    tzset();
  }
  ~ZoneSwitch() {
    if (hadOld_) setenv("TZ", old_.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }
  ZoneSwitch(const ZoneSwitch&) = delete;
  ZoneSwitch& operator=(const ZoneSwitch&) = delete;

 private:
  std::lock_guard<std::mutex> lock_;
  std::string old_;
  bool hadOld_ = false;
};

}  // namespace

bool isLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int year, int month) {
  static constexpr int kDaysIn[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && isLeapYear(year) ? 29 : kDaysIn[month - 1];
}

int dayOfYear(int year, int month, int day) {
  int n = day;
  for (int m = 1; m < month; ++m) n += daysInMonth(year, m);
  return n;
}

std::optional<DateTime> parse(std::string_view s, std::string_view f) {
  DateTime d;
  int weekdayRead = -1;
  while (!f.empty()) {
    char c = f[0];
    f.remove_prefix(1);
    if (c == ' ') {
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
      case 'Y': ok = digits(s, 4, d.year); break;
      case 'm': ok = digits(s, 2, d.month, true); break;
      case 'd': ok = digits(s, 2, d.day, true); break;
      case 'e':
        while (!s.empty() && s[0] == ' ') s.remove_prefix(1);
        ok = digits(s, 2, d.day, true);
        break;
      case 'H': ok = digits(s, 2, d.hour, true); break;
      case 'M': ok = digits(s, 2, d.minute, true); break;
      case 'S': ok = digits(s, 2, d.second, true); break;
      case 'F': {
        auto r = parse(s.substr(0, std::min<size_t>(s.size(), 10)), "%Y-%m-%d");
        ok = r.has_value() && s.size() >= 10;
        if (ok) d.year = r->year, d.month = r->month, d.day = r->day, s.remove_prefix(10);
        break;
      }
      case 'T': {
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
      case 'a': ok = word(s, kDays, 7, weekdayRead); break;
      case 'Z':
        if (s.substr(0, 3) == "GMT" || s.substr(0, 3) == "UTC") s.remove_prefix(3);
        else ok = false;
        break;
      case '%':
        ok = !s.empty() && s[0] == '%';
        if (ok) s.remove_prefix(1);
        break;
      default: ok = false;
    }
    if (!ok) return std::nullopt;
  }
  if (!s.empty() || !valid(d)) return std::nullopt;
  d.yearDay = dayOfYear(d.year, d.month, d.day);
  d.weekday = static_cast<int>(((daysFromCivil(d.year, static_cast<unsigned>(d.month),
                                               static_cast<unsigned>(d.day)) % 7) + 11) % 7);
  return d;
}

std::optional<int64_t> parseHttpDate(std::string_view text) {
  auto d = parse(text, "%a, %d %b %Y %H:%M:%S %Z");
  if (!d) return std::nullopt;
  return toEpochUtc(*d);
}

std::optional<DateTime> parseAny(std::string_view text) {
  for (const char* f : {"%a, %d %b %Y %H:%M:%S %Z", "%Y-%m-%d-%H:%M:%S", "%Y-%m-%d %H:%M:%S",
                        "%d %b %Y %H:%M:%S", "%Y-%m-%d"}) {
    if (auto d = parse(text, f)) return d;
  }
  return std::nullopt;
}

std::optional<int64_t> toEpochUtc(const DateTime& u) {
  if (!valid(u)) return std::nullopt;
  int64_t days = daysFromCivil(u.year, static_cast<unsigned>(u.month), static_cast<unsigned>(u.day));
  return days * 86400 + u.hour * 3600 + u.minute * 60 + u.second;
}

DateTime utcOf(int64_t t) {
  std::time_t tt = static_cast<std::time_t>(t);
  std::tm tm{};
  gmtime_r(&tt, &tm);
  return fromTm(tm);
}

bool knownZone(std::string_view zone) {
  if (isUtc(zone)) return true;
  if (zone.empty() || zone[0] == '/' || zone.find("..") != std::string_view::npos) return false;
  std::error_code ec;
  return std::filesystem::is_regular_file(
      std::filesystem::path("/usr/share/zoneinfo") / std::string(zone), ec);
}

std::optional<DateTime> localOf(int64_t t, std::string_view zone) {
  if (isUtc(zone)) return utcOf(t);
  if (!knownZone(zone)) return std::nullopt;
  ZoneSwitch sw(zone);
  std::time_t tt = static_cast<std::time_t>(t);
  std::tm tm{};
  if (localtime_r(&tt, &tm) == nullptr) return std::nullopt;
  return fromTm(tm);
}

std::optional<int64_t> fromLocal(const DateTime& local, std::string_view zone) {
  if (isUtc(zone)) return toEpochUtc(local);
  if (!valid(local) || !knownZone(zone)) return std::nullopt;
  ZoneSwitch sw(zone);
  std::tm tm = toTm(local);
  std::time_t t = mktime(&tm);
  if (t == static_cast<std::time_t>(-1) && !(local.year == 1969 || local.year == 1970)) {
    return std::nullopt;
  }
  return static_cast<int64_t>(t);
}

std::optional<int64_t> utcOffset(int64_t t, std::string_view zone) {
  auto local = localOf(t, zone);
  if (!local) return std::nullopt;
  return *toEpochUtc(*local) - t;
}

std::string formatFields(const DateTime& fields, std::string_view pattern) {
  std::tm tm = toTm(fields);
  std::string pat(pattern);
  char buf[256];
  size_t n = std::strftime(buf, sizeof buf, pat.c_str(), &tm);
  return std::string(buf, n);
}

std::string format(int64_t t, std::string_view pattern, std::string_view zone) {
  auto local = localOf(t, zone);
  if (!local) return {};
  return formatFields(*local, pattern);
}

}  // namespace tarvok::engine::dates
