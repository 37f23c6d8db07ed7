#pragma once
// The text of a post that invites friends to the game, by network: Twitter gets the short
// invitation, Instagram (which shows no links) the text without the link.
#include <string>

namespace tarvok::game {

class AppConfiguration;

struct ShareText {
  static constexpr const char* kTwitterLead = "إنضم الى ";
  static constexpr const char* kLead = "لا تفوتك هذه اللعبة الرائعة ";
  static constexpr const char* kPanelLead = "لا تفوتك هذه اللعبة ";

  // The invitation for `network` ("facebook", "twitter", "instagram", "whatsapp").
  static std::string forGame(const std::string& network, const AppConfiguration& configuration);
  // The invitation handed to the system's share panel, whose target is not known: the short
  // hashtags and the links.
  static std::string forPanel(const AppConfiguration& configuration);
};

}  // namespace tarvok::game
