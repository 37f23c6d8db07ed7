#pragma once
// Where configured values come from: the remote configuration service, the backend's
// configuration or the configuration file, one of them active in a run.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace tarvok::game {

class ConfigSource {
 public:
  virtual ~ConfigSource() = default;
  // The value under a remote key name; nothing when the source has none.
  virtual std::optional<nlohmann::json> value(const std::string& remoteKey) const = 0;
  // Brings the values up to date; answers may come later.
  virtual void refresh() {}
};

// Values from one JSON object, as they are (tests, and the --config file before it is typed
// into the remote configuration service).
class JsonConfigSource final : public ConfigSource {
 public:
  explicit JsonConfigSource(nlohmann::json values = nlohmann::json::object());
  // A file holding one JSON object. An unreadable file or one that is not an object gives
  // an empty source and a console line.
  static JsonConfigSource fromFile(const std::filesystem::path& path);

  std::optional<nlohmann::json> value(const std::string& remoteKey) const override;
  void setValues(nlohmann::json values);
  const nlohmann::json& values() const { return values_; }

 private:
  nlohmann::json values_;
};

}  // namespace tarvok::game
