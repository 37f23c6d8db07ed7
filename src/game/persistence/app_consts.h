#pragma once
// Fixed application constants; nothing of it is stored.
#include <nlohmann/json.hpp>
#include <string>

namespace tarvok::game {

// The font of every text that names none, and the game's name as its window shows it.
inline constexpr const char* kDefaultFont = "JannaLT-Regular";
inline constexpr const char* kGameTitle = "طرفوك";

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
