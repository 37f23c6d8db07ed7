/*
 * Answers text lookups from fetched values first and defaults second, and keeps the fetched ones
 * in a file between runs. fetch() starts a timer, arrive() copies server_ into current_ or
 * pending_ and saves, and init() on a later start moves pending_ into current_. The constructor
 * loads the file, so init() already sees what an earlier run left.
 */
#include "platform/remoteConfig.h"

#include "engine/core/BoundedJson.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Timers.h"
#include "engine/storage/Storage.h"

namespace tarvok::platform {

namespace {

constexpr const char* kTag = "remoteConfig";

using Texts = std::map<std::string, std::string>;

nlohmann::json toJson(const Texts& texts) {
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [k, v] : texts) out[k] = v;
  return out;
}

// Only the text entries of an object; anything else in a damaged copy is dropped.
Texts textsOf(const nlohmann::json& j) {
  Texts out;
  if (!j.is_object()) return out;
  for (const auto& [k, v] : j.items()) {
    if (v.is_string()) out[k] = v.get<std::string>();
  }
  return out;
}

}  // namespace

DesktopRemoteConfig::DesktopRemoteConfig(engine::Timers& timers, const engine::Clock& clock,
                                         engine::Storage& storage)
    : timers_(timers), clock_(clock), storage_(storage) {
  load();
}

void DesktopRemoteConfig::load() {
  auto text = storage_.read(engine::Folder::Documents, kFileName);
  if (!text) return;
  std::string why;
  auto doc = engine::bounded_json::parse(*text, {kFileCap}, &why);
  if (!doc || !doc->is_object()) {
    engine::logLine(kTag, std::string("the kept values are unusable") +
                              (why.empty() ? "" : ": " + why) + "; starting without them");
    return;
  }
  current_ = textsOf(doc->value("current", nlohmann::json()));
  // A missing entry leaves pending_ unset, while an empty object is a fetched set without keys,
  // which init() still makes current.
  if (auto it = doc->find("pending"); it != doc->end() && it->is_object()) {
    pending_ = textsOf(*it);
  }
  if (auto it = doc->find("lastFetchMs"); it != doc->end() && it->is_number_integer()) {
    lastFetchMs_ = it->get<int64_t>();
  }
}

void DesktopRemoteConfig::save() {
  nlohmann::json doc = {{"current", toJson(current_)}};
  if (pending_) doc["pending"] = toJson(*pending_);
  if (lastFetchMs_) doc["lastFetchMs"] = *lastFetchMs_;
  storage_.write(engine::Folder::Documents, kFileName, doc.dump());
}

void DesktopRemoteConfig::init(bool activateOnFetch) {
  activateOnFetch_ = activateOnFetch;
  // What an earlier run fetched becomes current now.
  if (pending_) {
    current_ = std::move(*pending_);
    pending_.reset();
    // Saved at once, or the next start would load the same pending values again.
    save();
  }
}

void DesktopRemoteConfig::setDefaults(Texts values) {
  defaults_ = std::move(values);
}

void DesktopRemoteConfig::fetch(int64_t minIntervalSec) {
  ++asked_;
  const int64_t now = clock_.wallMs();
  // With an interval of 60 and a last fetch at 100000 ms, a call at 130000 is skipped and one at
  // 160000 goes ahead. A clock set back gives a negative age, which fetches too instead of waiting
  // for the old time to come round.
  if (lastFetchMs_ && now - *lastFetchMs_ >= 0 && now - *lastFetchMs_ < minIntervalSec * 1000) {
    ++skipped_;
    return;
  }
  timers_.after(
      kAnswerMs, [this] { arrive(); }, scope_.owner());
}

void DesktopRemoteConfig::arrive() {
  if (!online_) {
    // lastFetchMs_ stays as it was, so a failure does not hold back the next fetch.
    ++failed_;
    engine::logLine(kTag, "fetch failed: no network");
    return;
  }
  ++done_;
  lastFetchMs_ = clock_.wallMs();
  if (activateOnFetch_) {
    current_ = server_;
    // An older pending set must go, or the next init() would put it over these newer values.
    pending_.reset();
  } else {
    pending_ = server_;
  }
  save();
}

std::string DesktopRemoteConfig::text(const std::string& key) const {
  // A fetched empty text still wins over the default; only a missing key falls through.
  if (auto it = current_.find(key); it != current_.end()) return it->second;
  if (auto it = defaults_.find(key); it != defaults_.end()) return it->second;
  return "";
}

// current_ and pending_ keep the old text until the next arrive() that succeeds.
void DesktopRemoteConfig::setServerValue(const std::string& key, std::optional<std::string> text) {
  if (text) {
    server_[key] = std::move(*text);
  } else {
    server_.erase(key);
  }
}

nlohmann::json DesktopRemoteConfig::state() const {
  nlohmann::json out = {
      {"server", toJson(server_)},
      {"current", toJson(current_)},
      {"defaults", toJson(defaults_)},
      {"online", online_},
      {"activateOnFetch", activateOnFetch_},
      {"fetches",
       {{"asked", asked_}, {"done", done_}, {"skipped", skipped_}, {"failed", failed_}}}};
  out["pending"] = pending_ ? toJson(*pending_) : nlohmann::json();
  out["lastFetchMs"] = lastFetchMs_ ? nlohmann::json(*lastFetchMs_) : nlohmann::json();
  return out;
}

}  // namespace tarvok::platform
