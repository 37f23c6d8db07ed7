#pragma once
// A time zone's offsets from UTC, read from the system's zone files (TZif, as in
// /usr/share/zoneinfo). The network clock turns the server's UTC time into the device's local
// time with it. An unknown or unreadable zone is UTC, with a console line.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tarvok::game {

class TimeZone {
 public:
  static constexpr const char* kZoneDir = "/usr/share/zoneinfo";

  TimeZone() = default;  // UTC
  static TimeZone load(const std::string& name, const std::filesystem::path& dir = kZoneDir);
  // From the bytes of a zone file; nothing usable gives UTC.
  static TimeZone parse(const std::string& bytes);
  static TimeZone fixed(int64_t offsetSeconds);

  // Local time minus UTC, in seconds, at a UTC instant.
  int64_t offsetAt(int64_t utcSeconds) const;
  bool valid() const { return !types_.empty(); }

 private:
  std::vector<int64_t> transitions_;  // UTC seconds, ascending
  std::vector<uint8_t> typeAt_;       // the offset type from each transition on
  std::vector<int64_t> types_;        // offsets of the types
  int64_t initial_ = 0;               // offset before the first transition
};

}  // namespace tarvok::game
