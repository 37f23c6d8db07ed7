/*
 * Fills a fixed JSON object once at construction and answers lookups from it; only the appShortKey
 * entry depends on the platform flag.
 */
#include "game/persistence/app_consts.h"

namespace tarvok::game {

AppConsts::AppConsts(bool isiOS)
    : values_{{font, kDefaultFont},
              {numFont, "Hind-Bold"},
              {levelTitleFont, "Hayah"},
              {questionText, "DroidArabicKufi-Bold"},
              {appShortKey, isiOS ? "tarvokIos_" : "tarvokAnd_"},
              {appName, "tarvok"}} {}

nlohmann::json AppConsts::get(const std::string& name) const {
  auto it = values_.find(name);
  // An unknown name gives JSON null.
  return it == values_.end() ? nlohmann::json() : *it;
}

}  // namespace tarvok::game
