/*
 * Fetches a scrambled configuration file, keeps its unscrambled JSON in memory for lookups and its
 * raw text on disk. A refresh either downloads again or, while the last recorded download is
 * recent enough, fills an empty copy from disk. The download time is recorded by the completion,
 * which a failed or unusable download never reaches, so a failure leaves the next refresh free to
 * try again.
 */
#include "game/config/Farse.h"

#include "engine/core/Log.h"
#include "engine/net/Http.h"
#include "engine/storage/Storage.h"
#include "game/config/firebase_config.h"
#include "game/config/scrambledText.h"
#include "game/persistence/comm_eventRecorder.h"

namespace tarvok::game {

Farse::Farse(engine::Http& http, engine::Storage& storage, CommEventRecorder& recorder)
    : http_(http), storage_(storage), recorder_(recorder) {}

void Farse::report(const std::string& label) const {
  if (report_) report_(kTag, "Download", label);
}

std::optional<nlohmann::json> Farse::value(const std::string& key) const {
  auto it = copy_.find(key);
  if (it == copy_.end() || it->is_null() || (it->is_boolean() && !it->get<bool>())) {
    return std::nullopt;
  }
  return *it;
}

void Farse::download(std::function<void()> completion) {
  if (address_.empty()) {
    engine::logLine(kTag, "no address to download the configuration from");
    return;
  }
  engine::HttpRequest req;
  req.url = address_;
  req.maxBytes = kFileCap;
  report("start");
  engine::Owner owner = scope_.owner();
  http_.request(
      std::move(req),
      [this, completion = std::move(completion)](const engine::HttpResponse& res) {
        if (!res.success() || res.body.empty()) {
          report("erorr");
          engine::logLine(kTag, "the configuration file did not download: " +
                                    (res.ok ? "status " + std::to_string(res.status) : res.error));
          return;
        }
        report("success");
        std::string why;
        auto doc = ScrambledText::readJson(res.body, kFileCap, &why);
        if (!doc) {
          engine::logLine(kTag,
                          "the configuration file is unusable (" + why + "); keeping the last one");
          return;
        }
        // The copy is replaced before the write, so a failed write still leaves the new values in
        // use and still runs the completion. The raw body is stored because refresh() unscrambles
        // it again.
        copy_ = std::move(*doc);
        if (!storage_.write(engine::Folder::Documents, kCacheFile, res.body)) {
          engine::logLine(kTag, std::string("could not keep ") + kCacheFile);
        }
        if (completion) completion();
      },
      owner);
}

void Farse::refresh() {
  const auto since = recorder_.lastOccur(kLastRefresh);
  const double ttl = ttlHours(*this, kDefaultTtlHours);
  // The age comes in seconds and the limit in hours: with a limit of 2, an age of 7200 downloads
  // and 7199 does not.
  if (kDebug || !since || static_cast<double>(*since) / 3600.0 >= ttl) {
    download([this] { recorder_.record(kLastRefresh); });
    return;
  }
  if (!copy_.empty()) return;
  auto text = storage_.read(engine::Folder::Documents, kCacheFile);
  if (!text) return;
  std::string why;
  if (auto doc = ScrambledText::readJson(*text, kFileCap, &why)) {
    copy_ = std::move(*doc);
  } else {
    engine::logLine(kTag, std::string(kCacheFile) + " is unusable (" + why + "); ignored");
  }
}

}  // namespace tarvok::game
