#pragma once
// Where configured values come from. The remote configuration service is one source; the
// desktop's --config file stands in for it.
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

// Values from one JSON object: the desktop's stand-in for the remote service.
class JsonConfigSource final : public ConfigSource {
 public:
  explicit JsonConfigSource(nlohmann::json values = nlohmann::json::object());
  // A file holding one JSON object. An unreadable file or one that is not an object gives
  // an empty source and a console line.
  static JsonConfigSource fromFile(const std::filesystem::path& path);

  std::optional<nlohmann::json> value(const std::string& remoteKey) const override;
  void setValues(nlohmann::json values);

 private:
  nlohmann::json values_;
};

}  // namespace tarvok::game
