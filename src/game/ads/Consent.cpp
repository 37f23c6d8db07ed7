/*
 * Chooses whether the player is asked for consent at a given moment, and by which route.
 * possibleShowConsent compares remote settings with the player's level and tries the consent
 * platform's form first, the game's own notice second. The notice can be limited to players for
 * whom the platform reports consent as required. It is built once, after which a settings flag
 * skips it and leaves just the optional step to the form.
 */
#include "game/ads/Consent.h"

#include "engine/core/Log.h"
#include "engine/system/System.h"
#include "game/config/app_configuration.h"
#include "game/config/comm_device.h"
#include "game/persistence/app_settings.h"
#include "platform/ads.h"

namespace tarvok::game {

Consent::Consent(Deps deps) : deps_(std::move(deps)) {
  deps_.platform.configure(/*testMode=*/false, deps_.testDeviceId);
}

// The level is the one being played: 4 solved levels give 5, so a threshold of 5 fires and 6 does
// not. A negative threshold switches its route off. True means that a route was started, not that
// a dialog appeared, since the own notice may have been shown before.
bool Consent::possibleShowConsent(Placement moment) {
  if (deps_.config.getInt(AppConfiguration::consentPlacement) != static_cast<int64_t>(moment))
    return false;
  const int64_t level = (deps_.solvedLevels ? deps_.solvedLevels() : 0) + 1;
  const int64_t admob = deps_.config.getInt(AppConfiguration::consentAdmobLevel);
  if (admob >= 0 && admob <= level) {
    showAdmobConsent();
    return true;
  }
  const int64_t mine = deps_.config.getInt(AppConfiguration::consentMyPopupLevel);
  if (mine >= 0 && mine <= level) {
    showMyConsent();
    return true;
  }
  return false;
}

void Consent::showAdmobConsent() {
  deps_.platform.loadForm();
}

void Consent::isConsentRequired(std::function<void()> required) {
  deps_.platform.requirement([required = std::move(required)](const std::string& answer) {
    if (answer == "ConsentRequired" && required) required();
  });
}

void Consent::showMyConsent() {
  if (!deps_.config.getBool(AppConfiguration::consentMyOnlyEU)) {
    ownNoticeStep();
    return;
  }
  // The callback captures this object, which must still exist when the platform answers.
  isConsentRequired([this] { ownNoticeStep(); });
}

void Consent::ownNoticeStep() {
  const bool toAdmob = deps_.config.getBool(AppConfiguration::consentMyToAdmob);
  if (deps_.settings.getBool(AppSettings::consentMyShown)) {
    if (toAdmob) showAdmobConsent();
    return;
  }
  ConsentNotice n;
  n.title = deps_.config.getText(AppConfiguration::consentMyTitle);
  n.message = deps_.config.getText(AppConfiguration::consentMyMsg);
  n.ok = deps_.config.getText(AppConfiguration::consentMyOK);
  n.privacyText = deps_.config.getText(AppConfiguration::consentMyPrivText);
  n.messageWidth = 670.0 * deps_.device.contentSize().width / 800.0;
  n.titleSize = deps_.device.isTall ? 58 : 60;
  auto measure = [this](const std::string& t, double size, double width) {
    return deps_.textHeight ? deps_.textHeight(t, size, width) : size * 1.3;
  };
  // Without textHeight a text counts as one line: size 45 gives 58.5, so the height is 333.5; a
  // link of size 40 adds 52 + 25.
  n.height = measure(n.message, n.messageSize, n.messageWidth) + 275;
  if (!n.privacyText.empty()) {
    n.height += measure(n.privacyText, n.linkSize, n.messageWidth) + 25;
    const std::string url = deps_.config.getText(AppConfiguration::privacyUrl);
    n.openPrivacy = [this, url] {
      if (deps_.system) deps_.system->openURL(url);
    };
  }
  if (toAdmob) n.onOk = [this] { showAdmobConsent(); };
  deps_.settings.set(AppSettings::consentMyShown, true);
  if (deps_.showNotice) {
    deps_.showNotice(std::move(n));
  } else {
    engine::logLine(kTag, "no way to show the consent notice");
  }
}

}  // namespace tarvok::game
