#pragma once
// The avatar's lines: the built-in sets, and a versioned set the game's server may send in
// their place. The downloaded set is kept scrambled in "avatarSays" as it came, but only once
// it has been read back whole and found sound; a set that does not unscramble, decode or
// check out is dropped with one console line and the lines at hand stay.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Scope.h"

namespace tarvok::engine {
class Http;
class Storage;
}  // namespace tarvok::engine

namespace tarvok::game {

class AppConfiguration;
class CommAnalytics;

// Eight lists of lines in template order, and optionally the expressions each template
// draws from (expression numbers 1 to 10) in place of its own.
struct AvatarLines {
  std::vector<std::vector<std::string>> info;
  std::vector<std::vector<int>> exps;  // empty: the templates' own expressions
};

struct AvatarSaysRecord {
  double version = 0;
  AvatarLines lines;
};

struct AvatarSaysServices {
  engine::Http& http;
  engine::Storage& storage;
  const AppConfiguration& appConfiguration;
  CommAnalytics& analytics;
  // Headless runs are tests and scripts: they download only from an address they were given,
  // never from the build's own.
  bool useBuiltInAddress = true;
};

class AvatarSays {
 public:
  static constexpr const char* kTag = "avatarSays";
  static constexpr const char* kFile = "avatarSays";
  // Where a download lands (temporary folder) until it has been checked.
  static constexpr const char* kDownloadFile = "avatarSays.download";
  // The set is a few kilobytes; anything near this is not ours.
  static constexpr size_t kCap = 64 * 1024;
  static constexpr size_t kTemplates = 8;
  static constexpr size_t kMaxLinesPerTemplate = 40;
  // A line is a bubble's worth: a few short rows.
  static constexpr size_t kMaxLineBytes = 240;
  static constexpr const char* kNoLink = "xxx";
  // Analytics of the download.
  static constexpr const char* kCategory = "AvatarSay";
  static constexpr const char* kAction = "Download";

  explicit AvatarSays(const AvatarSaysServices& services) : services_(services) {}
  AvatarSays(const AvatarSays&) = delete;
  AvatarSays& operator=(const AvatarSays&) = delete;

  // The downloaded lines at hand (current or stale), or nothing. Starts a download when the
  // stored set is missing or older than the configuration asks, unless one is under way.
  std::optional<AvatarLines> getAvatarSays();
  // Whether remote lines are in use at all (the address is not "xxx").
  bool enabled() const { return link().has_value(); }

  // The record a scrambled text holds; nothing, with the reason in `why`, when it does not
  // unscramble to a JSON object within the cap or does not have the record's shape.
  static std::optional<AvatarSaysRecord> parse(std::string_view scrambled,
                                               std::string* why = nullptr);

  bool downloading() const { return downloading_; }
  const std::optional<AvatarSaysRecord>& record() const { return record_; }

 private:
  // Where the lines come from; nothing when no remote lines are used.
  std::optional<std::string> link() const;
  bool current(const AvatarSaysRecord& r) const;
  void readStored();
  void download();
  void downloaded(bool ok, const std::string& error);

  AvatarSaysServices services_;
  std::optional<AvatarSaysRecord> record_;
  bool read_ = false;
  bool downloading_ = false;
  engine::Scope scope_;
};

}  // namespace tarvok::game
