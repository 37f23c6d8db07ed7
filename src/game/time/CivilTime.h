#pragma once
// Calendar arithmetic on wall-clock date-times without a zone: the network clock's local time
// and the stored build marks are such values. A value is the number of seconds (fractions
// kept) since 1970-01-01 00:00:00 on the same wall clock. Conversion between UTC and a time
// zone is the zone's business (a ZoneOffset); everything here is zone-free.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tarvok::game {

struct CivilDate {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
};

struct CivilDateTime {
  double seconds = 0;  // since 1970-01-01 00:00:00 on this wall clock

  CivilDateTime plus(double s) const { return {seconds + s}; }
  bool operator==(const CivilDateTime&) const = default;
};

// Offset of local time from UTC, in seconds, at a UTC instant (seconds since the epoch).
using ZoneOffset = std::function<int64_t(int64_t utcSeconds)>;

namespace civil {

int64_t daysFromCivil(int year, int month, int day);
CivilDate civilFromDays(int64_t days);

CivilDateTime make(int year, int month, int day, int hour = 0, int minute = 0, double second = 0);
CivilDate dateOf(const CivilDateTime& t);
// 1..366.
int dayOfYear(const CivilDateTime& t);
// "%Y-%m-%d", e.g. 2019-03-07.
std::string formatDate(const CivilDateTime& t);
// "%F-%T", e.g. 2019-03-07-18:05:09 (fractions of a second dropped).
std::string formatDateTimeMark(const CivilDateTime& t);
// Reads the "%F-%T" form back; nothing when it is not one.
std::optional<CivilDateTime> parseDateTimeMark(std::string_view text);
// An HTTP date such as "Sun, 06 Nov 1994 08:49:37 GMT" as UTC seconds since the epoch; the
// weekday is optional and not checked. Nothing when it does not parse or names a day that
// does not exist.
std::optional<int64_t> parseHttpDate(std::string_view text);

}  // namespace civil
}  // namespace tarvok::game
