/*
 * Holds configured values as one JSON object that lookups can search. Whatever comes in passes
 * through setValues(), which turns a value that is not an object into an empty one, so fromFile()
 * can fail without its caller having to check.
 */
#include "game/config/ConfigSource.h"

#include <fstream>
#include <sstream>

#include "engine/core/BoundedJson.h"
#include "engine/core/Log.h"

namespace tarvok::game {

JsonConfigSource::JsonConfigSource(nlohmann::json values) {
  setValues(std::move(values));
}

void JsonConfigSource::setValues(nlohmann::json values) {
  values_ = values.is_object() ? std::move(values) : nlohmann::json::object();
}

JsonConfigSource JsonConfigSource::fromFile(const std::filesystem::path& path) {
  std::string why;
  auto v = engine::bounded_json::readFile(path, engine::bounded_json::kConfig, &why);
  if (!v) {
    engine::logLine("app_configuration", path.string() + " " + why + "; ignored");
    return JsonConfigSource();
  }
  if (!v->is_object()) {
    engine::logLine("app_configuration", path.string() + " is not a JSON object; ignored");
    return JsonConfigSource();
  }
  return JsonConfigSource(std::move(*v));
}

std::optional<nlohmann::json> JsonConfigSource::value(const std::string& remoteKey) const {
  auto it = values_.find(remoteKey);
  // A null stored under a key counts as no value, so the caller goes on to its own default.
  if (it == values_.end() || it->is_null()) return std::nullopt;
  return *it;
}

}  // namespace tarvok::game
