#pragma once
// The remote configuration service as a source of configured values: one text per key, which
// is JSON when it decodes as JSON and a plain text otherwise, so the makers type numbers,
// lists and switches as they are and texts without quotes.
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "game/config/ConfigSource.h"

namespace tarvok::platform {
class RemoteConfig;
}

namespace tarvok::game {

class FirebaseConfig final : public ConfigSource {
 public:
  static constexpr const char* kTag = "firebase_config";
  // Hours between fetches unless "ParseTTL" says otherwise.
  static constexpr double kDefaultTtlHours = 4;

  explicit FirebaseConfig(platform::RemoteConfig& service) : service_(service) {}

  // Starts the service; with the flag on, fetched values are current as soon as they arrive.
  void init(bool startupFlag);
  // Asks the service to fetch, unless its copy is younger than the time-to-live.
  void refresh() override;
  std::optional<nlohmann::json> value(const std::string& key) const override;

  // What a text of the service means: nothing for an empty text; the decoded JSON value
  // (false and 0 included); the text itself for a plain text ("follow", "10 Dec 2021
  // 12:05:00"); nothing for a damaged object, list or quoted text.
  static std::optional<nlohmann::json> decodeText(const std::string& text);
  // The texts to type into the service so that each value of the object reads back as
  // itself: a text as it is when it reads back so, anything else as its JSON. Nulls are left
  // out.
  static std::map<std::string, std::string> textsOf(const nlohmann::json& values);

 private:
  platform::RemoteConfig& service_;
};

// The time-to-live of a source in hours: its "ParseTTL" when that is a number of hours from 0
// to a year, the source's own default otherwise.
double ttlHours(const ConfigSource& source, double defaultHours);

}  // namespace tarvok::game
