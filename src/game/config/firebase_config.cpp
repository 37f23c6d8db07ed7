#include "game/config/firebase_config.h"

#include <cmath>

#include "engine/core/BoundedJson.h"
#include "platform/remoteConfig.h"

namespace tarvok::game {

double ttlHours(const ConfigSource& source, double defaultHours) {
  constexpr double kYearHours = 365 * 24;
  auto v = source.value("ParseTTL");
  if (!v || !v->is_number()) return defaultHours;
  const double h = v->get<double>();
  if (!std::isfinite(h) || h < 0 || h > kYearHours) return defaultHours;
  return h;
}

void FirebaseConfig::init(bool startupFlag) {
  service_.init(startupFlag);
}

void FirebaseConfig::refresh() {
  const double hours = ttlHours(*this, kDefaultTtlHours);
  service_.fetch(static_cast<int64_t>(std::llround(hours * 3600)));
}

std::optional<nlohmann::json> FirebaseConfig::value(const std::string& key) const {
  return decodeText(service_.text(key));
}

std::optional<nlohmann::json> FirebaseConfig::decodeText(const std::string& text) {
  if (text.empty()) return std::nullopt;
  if (auto v = engine::bounded_json::parse(text, engine::bounded_json::kConfig)) return *v;
  // Not JSON. A text that opens like an object, a list or a quoted text is a damaged value;
  // anything else is a plain text, whatever it begins with: a date "10 Dec 2021" or a
  // sentence starting with "true" is still the text the makers typed.
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return std::nullopt;
  const char c = text[first];
  if (c == '{' || c == '[' || c == '"') return std::nullopt;
  return nlohmann::json(text);
}

std::map<std::string, std::string> FirebaseConfig::textsOf(const nlohmann::json& values) {
  std::map<std::string, std::string> out;
  if (!values.is_object()) return out;
  for (const auto& [key, v] : values.items()) {
    if (v.is_null()) continue;
    if (v.is_string()) {
      const auto& text = v.get_ref<const std::string&>();
      if (decodeText(text) == v) {
        out[key] = text;
        continue;
      }
    }
    out[key] = v.dump();
  }
  return out;
}

}  // namespace tarvok::game
