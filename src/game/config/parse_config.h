#pragma once
// The backend's configuration as a source of configured values: the "params" object of the
// backend's configuration, kept in memory and, scrambled, in "parseConf2". A key is looked up
// first with the app's short key in front ("tarvokAnd_adsFsLevel"), then as it is, so one
// backend serves both platforms with overrides for either.
#include <cstddef>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/core/Scope.h"
#include "game/config/ConfigSource.h"

namespace tarvok::engine {
class Storage;
}  // namespace tarvok::engine

namespace tarvok::game {

class CommEventRecorder;
class GameRandom;

class ParseConfig final : public ConfigSource {
 public:
  static constexpr const char* kTag = "APP_CONF";
  static constexpr const char* kCacheFile = "parseConf2";
  static constexpr const char* kLastRefresh = "PARSE_LAST_REFRESH";
  static constexpr double kDefaultTtlHours = 4;
  // Fetches at every refresh when on; off in the shipped game.
  static constexpr bool kDebug = false;
  // A configuration is a few kilobytes; a cache near this is not ours.
  static constexpr size_t kCacheCap = 2 * 1024 * 1024;

  // The backend's answer to a configuration request: ok when an answer arrived and decoded
  // as JSON, then the decoded answer.
  using Answer = std::function<void(bool ok, const nlohmann::json& answer)>;
  using Request = std::function<void(Answer)>;

  ParseConfig(engine::Storage& storage, CommEventRecorder& recorder, GameRandom& random,
              std::string appShortKey);
  ParseConfig(const ParseConfig&) = delete;
  ParseConfig& operator=(const ParseConfig&) = delete;

  // How the backend is asked for its configuration. Without it, a fetch asks nobody.
  void setRequest(Request request) { request_ = std::move(request); }

  std::optional<nlohmann::json> value(const std::string& key) const override;
  // Asks the backend; a good answer replaces both copies, then `completion` runs. Any other
  // answer changes nothing and runs nothing.
  void fetch(std::function<void()> completion);
  // Fetches when the last successful fetch is "ParseTTL" hours old or more (or never was).
  void refresh() override;

 private:
  const nlohmann::json& copy() const;

  engine::Storage& storage_;
  CommEventRecorder& recorder_;
  GameRandom& random_;
  std::string prefix_;
  Request request_;
  mutable std::optional<nlohmann::json> copy_;
  engine::Scope scope_;
};

}  // namespace tarvok::game
