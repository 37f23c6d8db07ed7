#pragma once
// The configuration file as a source of configured values: a file on the makers' server whose
// whole content is the scrambled text of one JSON object. The last good download is kept, as
// it came, in "gc". A key whose value is false counts as absent here.
#include <cstddef>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/core/Scope.h"
#include "game/config/ConfigSource.h"

namespace tarvok::engine {
class Http;
class Storage;
}  // namespace tarvok::engine

namespace tarvok::game {

class CommEventRecorder;

class Farse final : public ConfigSource {
 public:
  static constexpr const char* kTag = "Farse";
  static constexpr const char* kCacheFile = "gc";
  static constexpr const char* kLastRefresh = "FARSE_LAST_REFRESH";
  static constexpr double kDefaultTtlHours = 2;
  // Downloads at every refresh when on; off in the shipped game.
  static constexpr bool kDebug = false;
  // The file is a few kilobytes; anything near this is not ours.
  static constexpr size_t kFileCap = 2 * 1024 * 1024;

  // An analytics record: category, action, label.
  using Report = std::function<void(const std::string&, const std::string&, const std::string&)>;

  Farse(engine::Http& http, engine::Storage& storage, CommEventRecorder& recorder);
  Farse(const Farse&) = delete;
  Farse& operator=(const Farse&) = delete;

  void init(std::string address) { address_ = std::move(address); }
  void setReport(Report report) { report_ = std::move(report); }

  std::optional<nlohmann::json> value(const std::string& key) const override;
  // Downloads the file; a file that unscrambles to a JSON object becomes the copy and is kept
  // in "gc", then `completion` runs. Anything else changes nothing.
  void download(std::function<void()> completion);
  // Downloads when the last good download is "ParseTTL" hours old or more (or never was);
  // otherwise fills an empty copy from "gc".
  void refresh() override;

 private:
  void report(const std::string& label) const;

  engine::Http& http_;
  engine::Storage& storage_;
  CommEventRecorder& recorder_;
  std::string address_;
  Report report_;
  nlohmann::json copy_ = nlohmann::json::object();
  engine::Scope scope_;
};

}  // namespace tarvok::game
