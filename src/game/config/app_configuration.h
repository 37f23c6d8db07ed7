#pragma once
// The one place tunable values are read. Every key has an accessor constant whose value is
// the remote key name, and a built-in default (some follow the device); the active source
// may override any of them. A source value of another type than the default's falls back to
// the default, so a mistyped remote value cannot break a caller.
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "game/config/ConfigSource.h"

namespace tarvok::game {

class CommDevice;
class AppSettings;
class GameRandom;

class AppConfiguration {
 public:
  // Debug behaviour of the level order and the level scene; never read remotely.
  static constexpr bool VELDRASH_DEBUG = false;

  static constexpr const char* interstitialNetworks = "interstitialNetworks";
  static constexpr const char* bannerNetworks = "bannerNetworks";
  static constexpr const char* appAndroidLinkKey = "appAndroidLink";
  static constexpr const char* appIphoneLinkKey = "appIphoneLink";
  static constexpr const char* appPageLinkKey = "appPageLink";
  static constexpr const char* developerPageURL = "developerURL";
  static constexpr const char* appRatingPageKey = "appRatingPage";
  static constexpr const char* socialPostText = "socialPostText";
  static constexpr const char* shareHashTags = "shareHashTags";
  static constexpr const char* shareHashTagsShort = "shareHashTagsShort";
  static constexpr const char* socialTextNoLink = "socialTextNoLink";
  static constexpr const char* followUsLinks = "followUsLinks";
  static constexpr const char* logoLink = "logoLink";
  static constexpr const char* promoUpdates = "promoUpdates";
  static constexpr const char* promoContent = "promoContent";
  static constexpr const char* promoType = "promoType";
  static constexpr const char* promoLevelLimit = "promoLevelLimit";
  static constexpr const char* promoLink = "promoLink";
  static constexpr const char* promoShowAvatar = "promoShowAvatar";
  static constexpr const char* promoShowBanner = "promoShowBanner";
  static constexpr const char* preloadBanner = "preloadBanner";
  static constexpr const char* googleServiceChecks = "googleServiceChecks";
  static constexpr const char* useCrashLog = "useCrashLog";
  static constexpr const char* adsFsSpanSec = "adsFsSpanSec";
  static constexpr const char* adsFsSpanSecP1 = "adsFsSpanSecP1";
  static constexpr const char* adsFsResumeSpanSec = "adsFsResumeSpanSec";
  static constexpr const char* adsRecordClose = "adsRecordClose";
  static constexpr const char* adsFsLevel = "adsFsLevel";
  static constexpr const char* adsFreshSec = "adsFreshSec";
  static constexpr const char* adsFsReviewDate3 = "ReviewDate11";
  static constexpr const char* adsFsReviewDate4 = "ReviewDate12";
  static constexpr const char* adsBannerLevel = "adsBannerLevel";
  static constexpr const char* bannerAfterLevel = "bannerAfterLevel";
  static constexpr const char* bannerProb = "bannerProb";
  static constexpr const char* admobInitTimeout = "admobInitTimeout";
  static constexpr const char* ComboLBId = "ComboLBId";
  static constexpr const char* LevelLBId = "dailyLBId";
  static constexpr const char* gcAutoLoginLevel = "gcAutoLoginLevel";
  static constexpr const char* gcRefuseMemorySec = "gcRefuseMemorySec";
  static constexpr const char* videoAward = "videoAward";
  static constexpr const char* socialPinAward = "socialPinAward";
  static constexpr const char* socialHintAward = "socialHintAward";
  static constexpr const char* noBannerInShort = "noBannerInShort";
  static constexpr const char* bannerLimitH = "bannerLimitH";
  static constexpr const char* shareByPanel = "shareByPanel";
  static constexpr const char* adBannerList = "adBannerList";
  static constexpr const char* crossBackPlacement = "crossBackPlacement";
  static constexpr const char* crossBackFreq = "crossBackFreq";
  static constexpr const char* pinGenLimit = "pinGenLimit";
  static constexpr const char* pinGenTime = "pinGenTime";
  static constexpr const char* wheelPrizes = "wheelPrizes";
  static constexpr const char* idfaLevel = "idfaLevel3";
  static constexpr const char* showMyIfdaPopup = "showMyIfdaPopup3";
  static constexpr const char* idfaPopupMsg = "idfaPopupMsg3";
  static constexpr const char* idfaPlacements = "idfaPlacements3";
  static constexpr const char* consentAdmobLevel = "consentAdmobLevel3";
  static constexpr const char* consentMyPopupLevel = "consentMyPopupLevel3";
  static constexpr const char* consentMyTitle = "consentMyTitle3";
  static constexpr const char* consentMyMsg = "consentMyMsg3";
  static constexpr const char* consentMyOnlyEU = "consentMyOnlyEU3";
  static constexpr const char* consentPlacement = "consentPlacement3";
  static constexpr const char* consentMyOK = "consentMyOK3";
  static constexpr const char* consentMyPrivText = "consentMyPrivText3";
  static constexpr const char* consentMyToAdmob = "consentMyToAdmob3";
  static constexpr const char* offerwallProb = "offerwallProb2";
  static constexpr const char* offerwalls = "offerwalls";
  static constexpr const char* adsBannerCalc = "adsBannerCalc";
  static constexpr const char* adsBannerMargin = "adsBannerMargin";
  static constexpr const char* couponsLink = "couponsLink";
  static constexpr const char* couponCacheTime = "couponCacheTime";
  static constexpr const char* getCouponLink = "getCouponLink";
  static constexpr const char* skippedLevels = "skippedLevels";
  static constexpr const char* lvlMapLimit1 = "lvlMapLimit1";
  static constexpr const char* lvlMapLimit2 = "lvlMapLimit2";
  static constexpr const char* adbannerMarging = "adbannerMarging";
  static constexpr const char* rateFreq = "rateFreq";
  static constexpr const char* notiToggle = "notiToggle";
  static constexpr const char* fixMargin = "fixMargin";
  static constexpr const char* avatarSaysVer = "extraInfoVer";
  static constexpr const char* avatarSaysLink = "avatarSaysLink";
  static constexpr const char* qUploadLimit = "qUploadLimit";
  static constexpr const char* qUploadLevel = "qUploadLevel";
  static constexpr const char* showRankInGame = "showRankInGame";
  static constexpr const char* progressRestore = "progressRestore";
  static constexpr const char* privacyText = "privacyText";
  static constexpr const char* privacyUrl = "privacyUrl";
  static constexpr const char* firebaseAnalytics = "firebaseAnalytics";
  static constexpr const char* fbAnalyInit = "fbAnalyInit";
  // Declared with defaults, read by nobody yet.
  static constexpr const char* configSrc = "configSrc";
  static constexpr const char* videoNetworks = "videoNetworks";
  static constexpr const char* plusOneLink = "plusOneLink";
  static constexpr const char* promoted_app_ios = "promoted_app_ios";
  static constexpr const char* promoted_app_limit_ios = "promoted_app_limit_ios";
  static constexpr const char* promoted_app_android = "promoted_app_android";
  static constexpr const char* promoted_app_limit_android = "promoted_app_limit_android";
  static constexpr const char* madFailLimit = "madFailLimit2";
  static constexpr const char* madLowFreq = "madLowFreq2";
  static constexpr const char* adfalcon_and_gmt_begin = "adfalcon_and_gmt_begin";
  static constexpr const char* adfalcon_and_gmt_end = "adfalcon_and_gmt_end";
  static constexpr const char* adfalcon_ios_gmt_begin = "adfalcon_ios_gmt_begin";
  static constexpr const char* adfalcon_ios_gmt_end = "adfalcon_ios_gmt_end";
  static constexpr const char* showFyberHints = "showFyberHints";
  static constexpr const char* showFyberPins = "showFyberPins";
  static constexpr const char* showPlusOneLevel = "showPlusOneLevel";
  static constexpr const char* hintRevealLetCost = "hintRevealLetCost";
  static constexpr const char* hintVideoApply = "hintVideoApply";
  static constexpr const char* appInvite = "appInvite";
  static constexpr const char* smartShareBase = "smartShareBase";
  static constexpr const char* smartShareProg = "smartShareProg";
  static constexpr const char* smartShareGame = "smartShareGame";
  static constexpr const char* crossLevel = "crossLevel";
  static constexpr const char* crossPlacement = "crossPlacement";
  static constexpr const char* blackScreenWAtime = "blackScreenWAtime";
  static constexpr const char* farseLink = "farseLink";
  static constexpr const char* adsBannerCalc2 = "adsBannerCalc2";

  AppConfiguration(const CommDevice& device, const AppSettings& settings, GameRandom& random);
  AppConfiguration(const AppConfiguration&) = delete;
  AppConfiguration& operator=(const AppConfiguration&) = delete;

  // Sources by the name the setting configSrc chooses them by. When the setting names none of
  // them, the source for any other name serves, or without one the first source added.
  // Without sources, the defaults alone answer.
  void addSource(std::string name, ConfigSource& source);
  void setOtherSource(ConfigSource& source);
  // Chooses the active source from the settings.
  void updateConfSrc();

  // The active source's value, or the default; nothing for no key or an unknown key that
  // the source lacks.
  nlohmann::json get(const std::string& key) const;
  int64_t getInt(const std::string& key) const;
  double getNumber(const std::string& key) const;
  bool getBool(const std::string& key) const;
  std::string getText(const std::string& key) const;
  // A weighted list of [threshold, choice] pairs gives one choice per run, drawn once; any
  // other value is returned as it is. Nothing when no threshold reaches the draw.
  nlohmann::json pick(const std::string& key);
  void refresh();

  nlohmann::json defaultOf(const std::string& key) const;

 private:
  struct Entry {
    nlohmann::json value;
    bool alsoText = false;    // a text is a valid override too ("xxx" switches)
    bool alsoList = false;    // a list is a valid override too
    bool alsoNumber = false;  // a number is a valid override too
    bool alsoObject = false;  // an object is a valid override too
    // A number that becomes a duration, a count, a level or a size has a sane range; a
    // remote value outside it is not used (the default holds, with a log line).
    std::optional<std::pair<double, double>> range;
  };
  void define(const char* key, nlohmann::json value, bool alsoText = false, bool alsoList = false);
  void bound(const char* key, double lo, double hi);
  ConfigSource* active() const;
  void choose() const;

  const AppSettings& settings_;
  GameRandom& random_;
  std::map<std::string, Entry> defaults_;
  std::vector<std::pair<std::string, ConfigSource*>> sources_;
  ConfigSource* other_ = nullptr;
  // Chosen on first use, so a read before the shell asks still sees the right source.
  mutable ConfigSource* active_ = nullptr;
  mutable bool chosen_ = false;
  std::map<std::string, nlohmann::json> picked_;
  mutable std::set<std::string> warned_;
};

}  // namespace tarvok::game
