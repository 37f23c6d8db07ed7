#include "game/config/ConfigSource.h"

#include <fstream>
#include <sstream>

#include "engine/core/Log.h"

namespace tarvok::game {

JsonConfigSource::JsonConfigSource(nlohmann::json values) {
  setValues(std::move(values));
}

void JsonConfigSource::setValues(nlohmann::json values) {
  values_ = values.is_object() ? std::move(values) : nlohmann::json::object();
}

JsonConfigSource JsonConfigSource::fromFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    engine::logLine("app_configuration", "cannot read " + path.string());
    return JsonConfigSource();
  }
  std::stringstream ss;
  ss << in.rdbuf();
  auto v = nlohmann::json::parse(ss.str(), nullptr, false);
  if (v.is_discarded() || !v.is_object()) {
    engine::logLine("app_configuration", path.string() + " is not a JSON object; ignored");
    return JsonConfigSource();
  }
  return JsonConfigSource(std::move(v));
}

std::optional<nlohmann::json> JsonConfigSource::value(const std::string& remoteKey) const {
  auto it = values_.find(remoteKey);
  if (it == values_.end() || it->is_null()) return std::nullopt;
  return *it;
}

}  // namespace tarvok::game
