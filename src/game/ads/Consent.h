#pragma once
// Consent for personalised ads, both ways and switched on remotely by level: the consent form
// of the network's consent platform, and the game's own notice the player accepts to go on,
// optionally followed by the network's form.
#include <cstdint>
#include <functional>
#include <string>

#include "game/ads/AdFaces.h"

namespace tarvok::platform {
class ConsentPlatform;
}
namespace tarvok::engine {
class System;
}

namespace tarvok::game {

class AppConfiguration;
class AppSettings;
class CommDevice;

// The own notice as the popup draws it: sizes in content pixels of an 800-wide screen.
struct ConsentNotice {
  std::string title;
  std::string message;
  std::string ok;
  std::string privacyText;  // empty: no link
  double width = 720;
  double height = 0;  // message height + 275 (+ link height + 25)
  double messageWidth = 670;
  double messageSize = 45;
  double linkSize = 40;
  double linkUnderline = 4;
  double linkOverhang = 12;
  double buttonWidth = 300;
  double buttonTextSize = 50;
  double titleSize = 60;
  bool closeable = false;
  std::function<void()> openPrivacy;  // the link's tap
  std::function<void()> onOk;
};

class Consent : public ConsentAsk {
 public:
  using ConsentAsk::Placement;
  static constexpr const char* kTag = "Consent";
  // The notice's text colour: a blue that reads on the dialog's light paper.
  static constexpr const char* kTextColor = "#1f5fa8";

  struct Deps {
    const AppConfiguration& config;
    AppSettings& settings;
    const CommDevice& device;
    platform::ConsentPlatform& platform;
    engine::System* system = nullptr;
    std::function<int64_t()> solvedLevels;
    // Lays out the texts (height of a message and of the link at their sizes and width).
    std::function<double(const std::string& text, double size, double width)> textHeight;
    std::function<void(ConsentNotice)> showNotice;
    std::string testDeviceId;
  };

  explicit Consent(Deps deps);

  bool possibleShowConsent(Placement moment) override;
  void showAdmobConsent();
  void isConsentRequired(std::function<void()> required);
  void showMyConsent();

 private:
  void ownNoticeStep();
  Deps deps_;
};

}  // namespace tarvok::game
