/*
 * Joins a fixed Arabic lead, the configured hashtags and the configured post text, in that order.
 * No separator is added, so a space has to come from the parts themselves, as with the one ending
 * each lead.
 */
#include "game/social/shareText.h"

#include "game/config/app_configuration.h"

namespace tarvok::game {

// A network not named here gets the general lead and the linked text.
std::string ShareText::forGame(const std::string& network, const AppConfiguration& configuration) {
  std::string text = network == "twitter" ? kTwitterLead : kLead;
  text += configuration.getText(AppConfiguration::shareHashTags);
  text += configuration.getText(network == "instagram" ? AppConfiguration::socialTextNoLink
                                                       : AppConfiguration::socialPostText);
  return text;
}

std::string ShareText::forPanel(const AppConfiguration& configuration) {
  return kPanelLead + configuration.getText(AppConfiguration::shareHashTagsShort) +
         configuration.getText(AppConfiguration::socialPostText);
}

}  // namespace tarvok::game
