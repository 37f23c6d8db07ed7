#pragma once
// Dates and times: parsing the forms the game meets (HTTP "Date" headers, "%Y-%m-%d", the
// "%F-%T" form of its stores, the coupon and configuration dates), conversion between UTC
// and a time zone's local time, formatting, day of the year and differences. Times are whole
// seconds since the Unix epoch. Nothing here throws: bad input gives nothing.
//
// Time zones are read from the system's zone files (TZif, /usr/share/zoneinfo) into an
// immutable Zone value; nothing touches the process's TZ or the C library's current zone, so
// every call is safe from any thread. The functions that take a zone name read its file on
// each call; code that converts often keeps a Zone.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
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

// A reading of a wall clock with no zone attached: seconds, fractions kept, since 1970-01-01
// 00:00:00 on that same clock. A local time taken once from a zone and then carried forward,
// or a local mark read back from text, is such a value; the difference of two is plain
// subtraction.
struct WallTime {
  double seconds = 0;

  WallTime plus(double s) const { return {seconds + s}; }
  // The whole second the reading is in (rounded down, also before 1970).
  int64_t wholeSeconds() const { return static_cast<int64_t>(std::floor(seconds)); }
  bool operator==(const WallTime&) const = default;
};

// A time zone: its offsets from UTC over time. Cheap to copy and immutable, so one loaded
// zone can be shared by any number of readers. The default value is UTC.
class Zone {
 public:
  static constexpr const char* kZoneDir = "/usr/share/zoneinfo";

  Zone();
  // A zone that is always `offsetSeconds` east of UTC.
  static Zone fixed(int64_t offsetSeconds, std::string abbreviation = {});
  // A zone by its name ("Asia/Riyadh"), read from the zone files under `dir`. "UTC", "GMT"
  // and "Etc/UTC" need no file. Nothing for an unknown or unreadable zone, and for a name
  // that would reach outside `dir` (absolute, "..", a link leading out, odd characters).
  static std::optional<Zone> load(std::string_view name,
                                  const std::filesystem::path& dir = kZoneDir);
  // From the bytes of a zone file (TZif versions 1 to 4); nothing when they are not one.
  // Past the file's last transition its closing rule (a POSIX TZ string) gives the
  // offsets; a file without one keeps its last offset.
  static std::optional<Zone> fromTzif(std::string_view bytes, std::string name = {});

  const std::string& name() const;
  // Seconds east of UTC at that moment.
  int64_t offsetAt(int64_t epochSeconds) const;
  // The zone's short name at that moment ("CET", "+03"); may be empty for a fixed zone.
  std::string abbreviationAt(int64_t epochSeconds) const;
  bool isDaylightTimeAt(int64_t epochSeconds) const;
  DateTime localOf(int64_t epochSeconds) const;
  // Local fields to epoch seconds. A local time that a clock change repeats gives the earlier
  // moment; one that a change skips is read with the offset in force before the change (so
  // 02:30 in a skipped hour lands at 03:30 after it). Nothing for a field out of range.
  std::optional<int64_t> fromLocal(const DateTime& local) const;
  // strftime patterns on the local time; %Z and %z give this zone's abbreviation and offset.
  std::string format(int64_t epochSeconds, std::string_view pattern) const;

  struct Data;

 private:
  explicit Zone(std::shared_ptr<const Data> data) : data_(std::move(data)) {}
  std::shared_ptr<const Data> data_;
};

// Parses `text` whole against a format of %Y %m %d %e %H %M %S %F (%Y-%m-%d) %T (%H:%M:%S)
// %b (Jan..Dec) %a (Sun..Sat, checked for form only) %Z (GMT or UTC) %% and literal
// characters; a space in the format matches one or more spaces. Ranges are checked (no
// 31 April, 29 February only in leap years).
std::optional<DateTime> parse(std::string_view text, std::string_view format);

// "Sun, 06 Nov 1994 08:49:37 GMT" (the form of an HTTP "Date" header) to epoch seconds.
// Spaces and line ends around the text are ignored, and so is a missing weekday.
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

// Whether `zone` names a time zone this machine knows ("UTC", "Asia/Riyadh"); the same names
// as Zone::load.
bool knownZone(std::string_view zone);
// The local time in a zone; nothing for an unknown zone.
std::optional<DateTime> localOf(int64_t epochSeconds, std::string_view zone);
// Local fields in a zone to epoch seconds (a time that a clock change skips or repeats is
// resolved as Zone::fromLocal says); nothing for an unknown zone or a field out of range.
std::optional<int64_t> fromLocal(const DateTime& local, std::string_view zone);
// Seconds east of UTC in the zone at that moment.
std::optional<int64_t> utcOffset(int64_t epochSeconds, std::string_view zone);

// strftime patterns, in a zone (UTC by default); empty for an unknown zone or a pattern that
// yields nothing.
std::string format(int64_t epochSeconds, std::string_view pattern, std::string_view zone = "UTC");
std::string formatFields(const DateTime& fields, std::string_view pattern);

// The fields of a wall-clock reading (its whole second), and back; nothing for a field out of
// range.
inline DateTime fieldsOf(const WallTime& t) {
  return utcOf(t.wholeSeconds());
}
std::optional<WallTime> wallTimeOf(const DateTime& fields);
// strftime patterns on a wall-clock reading as it stands (no zone is applied).
std::string format(const WallTime& t, std::string_view pattern);
// Text in `format` (as parse) to a wall-clock reading.
std::optional<WallTime> parseWallTime(std::string_view text, std::string_view format);

inline int64_t addSeconds(int64_t epochSeconds, int64_t seconds) {
  return epochSeconds + seconds;
}
inline int64_t diffSeconds(int64_t later, int64_t earlier) {
  return later - earlier;
}

}  // namespace dates
}  // namespace tarvok::engine
