#pragma once
// Dates and times: parsing the forms the game meets (HTTP "Date" headers, "%Y-%m-%d", the
// "%F-%T" form of its stores, the coupon and configuration dates), conversion between UTC
// and a time zone's local time, formatting, day of the year and differences. Times are whole
// seconds since the Unix epoch. Nothing here throws: bad input gives nothing.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarvok::engine {

struct DateTime {
  int year = 1970, month = 1, day = 1;  // month 1..12, day 1..31
  int hour = 0, minute = 0, second = 0;
  int weekday = 4;  // 0 = Sunday (read-only: filled in by conversions)
  int yearDay = 1;  // 1..366 (read-only: filled in by conversions)
  bool operator==(const DateTime& o) const {
    return year == o.year && month == o.month && day == o.day && hour == o.hour &&
           minute == o.minute && second == o.second;
  }
};

namespace dates {

// Parses `text` whole against a format of %Y %m %d %e %H %M %S %F (%Y-%m-%d) %T (%H:%M:%S)
// %b (Jan..Dec) %a (Sun..Sat, checked for form only) %Z (GMT or UTC) %% and literal
// characters; a space in the format matches one or more spaces. Ranges are checked (no
// 31 April, 29 February only in leap years).
std::optional<DateTime> parse(std::string_view text, std::string_view format);

// "Sun, 06 Nov 1994 08:49:37 GMT" (the form of an HTTP "Date" header) to epoch seconds.
std::optional<int64_t> parseHttpDate(std::string_view text);
// Tries the game's forms in turn: HTTP date, "%Y-%m-%d-%H:%M:%S", "%Y-%m-%d %H:%M:%S",
// "%d %b %Y %H:%M:%S", "%Y-%m-%d"; the fields as read (no zone applied).
std::optional<DateTime> parseAny(std::string_view text);

bool isLeapYear(int year);
int daysInMonth(int year, int month);
// 1..366.
int dayOfYear(int year, int month, int day);

// The fields read as UTC, to epoch seconds; nothing when a field is out of range.
std::optional<int64_t> toEpochUtc(const DateTime& utc);
DateTime utcOf(int64_t epochSeconds);

// Whether `zone` names a time zone this machine knows ("UTC", "Asia/Riyadh").
bool knownZone(std::string_view zone);
// The local time in a zone; nothing for an unknown zone.
std::optional<DateTime> localOf(int64_t epochSeconds, std::string_view zone);
// Local fields in a zone to epoch seconds (a time that a clock change skips or repeats is
// resolved as the system does); nothing for an unknown zone or a field out of range.
std::optional<int64_t> fromLocal(const DateTime& local, std::string_view zone);
// Seconds east of UTC in the zone at that moment.
std::optional<int64_t> utcOffset(int64_t epochSeconds, std::string_view zone);

// strftime patterns, in a zone (UTC by default); empty for an unknown zone or a pattern that
// yields nothing.
std::string format(int64_t epochSeconds, std::string_view pattern, std::string_view zone = "UTC");
std::string formatFields(const DateTime& fields, std::string_view pattern);

inline int64_t addSeconds(int64_t epochSeconds, int64_t seconds) { return epochSeconds + seconds; }
inline int64_t diffSeconds(int64_t later, int64_t earlier) { return later - earlier; }

}  // namespace dates
}  // namespace tarvok::engine
