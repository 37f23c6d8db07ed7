/*
 * Answers lookups from one in-memory JSON object, which is filled from the cache file on first use
 * and replaced whole by a good backend answer. refresh decides by the age of the last recorded
 * success whether to call fetch, and fetch stamps that success through its completion. The
 * time-to-live is itself looked up in the same object, so a new answer can change when the next
 * fetch is due.
 */
#include "game/config/parse_config.h"

#include "engine/core/Log.h"
#include "engine/storage/Storage.h"
#include "game/config/base64.h"
#include "game/config/firebase_config.h"
#include "game/config/scrambledText.h"
#include "game/persistence/comm_eventRecorder.h"

namespace tarvok::game {

ParseConfig::ParseConfig(engine::Storage& storage, CommEventRecorder& recorder, GameRandom& random,
                         std::string appShortKey)
    : storage_(storage), recorder_(recorder), random_(random), prefix_(std::move(appShortKey)) {}

const nlohmann::json& ParseConfig::copy() const {
  // The empty object is set before reading, so an unusable file is not read again at each lookup.
  if (!copy_) {
    // First use: the copy the last good fetch left. Absent, damaged or tampered: empty.
    copy_ = nlohmann::json::object();
    if (auto text = storage_.read(engine::Folder::Documents, kCacheFile)) {
      std::string why;
      if (auto doc = ScrambledText::readJson(*text, kCacheCap, &why)) {
        copy_ = std::move(*doc);
      } else {
        engine::logLine(kTag, std::string(kCacheFile) + " is unusable (" + why + "); ignored");
      }
    }
  }
  return *copy_;
}

std::optional<nlohmann::json> ParseConfig::value(const std::string& key) const {
  const auto& params = copy();
  // A null under the prefixed name does not hide the plain key; the search moves on to it.
  for (const std::string& name : {prefix_ + key, key}) {
    auto it = params.find(name);
    if (it != params.end() && !it->is_null()) return *it;
  }
  return std::nullopt;
}

void ParseConfig::fetch(std::function<void()> completion) {
  if (!request_) {
    engine::logLine(kTag, "no backend to ask");
    return;
  }
  engine::Owner owner = scope_.owner();
  request_(
      [this, owner, completion = std::move(completion)](bool ok, const nlohmann::json& answer) {
        // The answer may come after this object is gone, so this check must precede any use of a
        // member.
        if (owner.expired()) return;
        if (!ok || !answer.is_object()) {
          engine::logLine(kTag, "the configuration did not come; keeping the last one");
          return;
        }
        auto params = answer.find("params");
        if (params == answer.end() || !params->is_object()) {
          engine::logLine(kTag, "the answer carries no params object; keeping the last one");
          return;
        }
        copy_ = *params;
        Base64 scrambler(random_);
        // A failed write is only logged: the new values already serve from memory, and completion
        // still runs.
        if (!storage_.write(engine::Folder::Documents, kCacheFile,
                            scrambler.encodeEncrypt(copy_->dump()))) {
          engine::logLine(kTag, std::string("could not keep ") + kCacheFile);
        }
        if (completion) completion();
      });
}

void ParseConfig::refresh() {
  const auto since = recorder_.lastOccur(kLastRefresh);
  const double ttl = ttlHours(*this, kDefaultTtlHours);
  // The recorded age is in seconds: with 4 hours, 14399 is still fresh and 14400 is due.
  const bool due = kDebug || !since || static_cast<double>(*since) / 3600.0 >= ttl;
  if (!due) {
    engine::logLine(kTag, "up to date.");
    return;
  }
  // Recording only on completion leaves a failed fetch due at the next refresh.
  fetch([this] { recorder_.record(kLastRefresh); });
}

}  // namespace tarvok::game
