#pragma once
// Fixed application constants; nothing of it is stored.
#include <nlohmann/json.hpp>
#include <string>

namespace tarvok::game {

class AppConsts {
 public:
  static constexpr const char* font = "font";
  static constexpr const char* numFont = "numFont";
  static constexpr const char* levelTitleFont = "levelTitleFont";
  static constexpr const char* questionText = "questionText";
  static constexpr const char* appShortKey = "appShortKey";
  static constexpr const char* appName = "appName";

  explicit AppConsts(bool isiOS);
  // Nothing for a name outside the table.
  nlohmann::json get(const std::string& name) const;

 private:
  nlohmann::json values_;
};

}  // namespace tarvok::game
