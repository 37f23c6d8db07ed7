/*
 * Answers every configuration read from a table of built-in defaults that the active source may
 * override. The constructor fills the table, then attaches extra accepted types and number ranges
 * to its entries. A read goes through get(), which picks the source on first use, asks it for the
 * key and checks the answer against the entry; the typed getters convert the result and fall back
 * to the default once more. The chosen source, the warned keys and the weighted choices are
 * remembered between calls, so a changed setting takes effect only after the source is chosen
 * again.
 */
#include "game/config/app_configuration.h"

#include "engine/core/Log.h"
#include "game/common/GameRandom.h"
#include "game/config/comm_device.h"
#include "game/persistence/JsonValue.h"
#include "game/persistence/app_settings.h"

namespace tarvok::game {

using nlohmann::json;

namespace {

// The maker's addresses. Store pages and handles are ours to choose; none of them is ever
// contacted by the game itself, only opened for the player.
constexpr const char* kAndroidStorePage =
    "https://play.google.com/store/apps/details?id=com.qorvil.tarvok";
constexpr const char* kAndroidStoreMarket = "market://details?id=com.qorvil.tarvok";
constexpr const char* kIosStorePage = "https://apps.apple.com/app/id6400000001";
constexpr const char* kIosReviewPage =
    "itms-apps://itunes.apple.com/app/id6400000001?action=write-review";
constexpr const char* kIosDeveloperPage = "https://apps.apple.com/developer/qorvil/id6400000000";
constexpr const char* kAndroidDeveloperPage =
    "https://play.google.com/store/apps/developer?id=Qorvil";
constexpr const char* kInstagramApp = "instagram://user?username=qorvil.games";
constexpr const char* kInstagramWeb = "https://www.instagram.com/qorvil.games/";
constexpr const char* kTwitterApp = "twitter://user?screen_name=qorvilgames";
constexpr const char* kFacebookIos = "fb://profile/100000000000001";
constexpr const char* kFacebookAndroid = "fb://page/100000000000001";
constexpr const char* kServerBase = "https://tarvok.qorvil.example/";

// The JSON library keeps signed, unsigned and fractional numbers as separate types. Treating them
// as one kind lets a remote 4 override the default 3.6 of bannerLimitH, while the text "4" is
// still refused.
bool sameKind(const json& a, const json& b) {
  if (a.is_number() && b.is_number()) return true;
  return a.type() == b.type();
}

}  // namespace

// Replaces the whole entry, so defining a key again would drop its range and its extra accepted
// types. Those have to be set after this call.
void AppConfiguration::define(const char* key, json value, bool alsoText, bool alsoList) {
  defaults_[key] = Entry{std::move(value), alsoText, alsoList};
}

// Both limits are themselves allowed. A key that has not been defined is passed over silently, so
// a bound() placed before its define() would have no effect. The default is not checked against
// the range.
void AppConfiguration::bound(const char* key, double lo, double hi) {
  auto it = defaults_.find(key);
  if (it != defaults_.end()) it->second.range = std::make_pair(lo, hi);
}

AppConfiguration::AppConfiguration(const CommDevice& device, const AppSettings& settings,
                                   GameRandom& random)
    : settings_(settings), random_(random) {
  // The device is looked at only here, so the defaults stay fixed for the life of the object. Each
  // choice below tests one flag; a device with neither flag set gets the second value of each.
  const bool ios = device.isiOS;
  const bool android = device.isAndroid;

  define(interstitialNetworks, json::array({"admob"}));
  define(bannerNetworks, json::array({"admob"}));
  define(appAndroidLinkKey, kAndroidStorePage);
  define(appIphoneLinkKey, kIosStorePage);
  define(appPageLinkKey, android ? kAndroidStorePage : kIosStorePage);
  define(developerPageURL, ios ? kIosDeveloperPage : kAndroidDeveloperPage);
  define(appRatingPageKey, ios ? kIosReviewPage : kAndroidStorePage);
  // The first piece has to be a std::string, since two plain character pointers cannot be added.
  define(socialPostText,
         std::string("\n#أيفون:") + kIosStorePage + "\n#اندرويد:" + kAndroidStorePage);
  define(shareHashTags, "#لعبة #طرفوك من #قورفيل");
  define(shareHashTagsShort, "#لعبة #طرفوك");
  define(socialTextNoLink, "\nإبحث عن #طرفوك في متجر التطبيقات #ايفون و #اندرويد \n");
  define(followUsLinks, ios ? json::array({kInstagramApp, kTwitterApp, kFacebookIos})
                            : json::array({kInstagramWeb, kTwitterApp, kFacebookAndroid}));
  define(logoLink, "follow");
  define(promoUpdates, 0);
  define(promoContent, "");
  define(promoType, "newVersion");
  define(promoLevelLimit, 0);
  define(promoLink, ios ? kInstagramApp : kInstagramWeb);
  define(promoShowAvatar, 10);
  define(promoShowBanner, false);
  define(preloadBanner, true);
  define(googleServiceChecks, android ? 3 : 0);
  define(useCrashLog, true);
  define(adsFsSpanSec, 120);
  define(adsFsSpanSecP1, 110);
  define(adsFsResumeSpanSec, 80);
  define(adsRecordClose, true);
  define(adsFsLevel, 4);
  define(adsFreshSec, 36000);
  define(adsFsReviewDate3, "10 Dec 2021 12:05:00");
  define(adsFsReviewDate4, "11 Dec 2021 20:59:00");
  define(adsBannerLevel, 2);
  define(bannerAfterLevel, 30);
  define(bannerProb, 50);
  // A text is let through by get() without a range check, because ranges apply to numbers only.
  define(admobInitTimeout, 35000, /*alsoText=*/true);
  define(ComboLBId, ios ? "tarvok_combo_leader" : "CgkIqorvilTarvokEAIQAg");
  define(LevelLBId, ios ? "tarvok_levels_leader" : "CgkIqorvilTarvokEAIQAQ");
  define(gcAutoLoginLevel, ios ? 0 : 10);
  define(gcRefuseMemorySec, 300);
  // An override replaces the whole object. Nothing is merged, so an award left out of the remote
  // value is not filled in from here.
  define(videoAward,
         json{{"pins", 2}, {"spins", 1}, {"hintRadar", 1}, {"hintThree", 1}, {"hintCompass", 1}});
  define(socialPinAward, 4);
  define(socialHintAward, 2);
  define(noBannerInShort, false);
  define(bannerLimitH, 3.6);
  define(shareByPanel, true);
  define(adBannerList, "xxx", false, /*alsoList=*/true);
  define(crossBackPlacement, "ca-app-pub-0000000000000000/1000000003");
  define(crossBackFreq, 100);
  define(pinGenLimit, 10);
  define(pinGenTime, 120);
  // The prob values add up to 100: 31 + 18 + 25 + 14 + 8 + 4.
  define(wheelPrizes, json::array({
                          json{{"prob", 31}, {"pins", 3}},
                          json{{"prob", 18}, {"pins", 6}},
                          json{{"prob", 25}, {"hCompass", 1}},
                          json{{"prob", 14}, {"hCompass", 1}, {"hThree", 1}},
                          json{{"prob", 8}, {"hRadar", 1}, {"hThree", 1}, {"hCompass", 1}},
                          json{{"prob", 4},
                               {"hRadar", 1},
                               {"hCompass", 1},
                               {"hThree", 1},
                               {"pins", 10},
                               {"surprise", true}},
                      }));
  define(idfaLevel, 0);
  define(showMyIfdaPopup, false);
  define(idfaPopupMsg, "لتحصل على إعلانات ملائمة لك بإمكانك ان تمنح مزودي الإعلانات بال IDFA");
  define(idfaPlacements, json::array({"enterance", "P1"}));
  define(consentAdmobLevel, -1);
  define(consentMyPopupLevel, -1);
  define(consentMyTitle, "سياسة الخصوصية");
  define(consentMyMsg, "لإستئناف اللعب عليك الموافقة");
  define(consentMyOnlyEU, false);
  define(consentPlacement, 2);
  define(consentMyOK, "حسناً");
  define(consentMyPrivText, "سياسة الخصوصية");
  define(consentMyToAdmob, true);
  // The first element is a plain number, not a pair, so pick() would return this list as it is,
  // without a draw.
  define(offerwallProb, json::array({1}));
  define(offerwalls, json::array());
  define(adsBannerCalc, "screen");
  define(adsBannerMargin, 0);
  define(couponsLink, std::string(kServerBase) + "coupons");
  define(couponCacheTime, 200);
  define(getCouponLink, "follow");
  define(skippedLevels, json::array());
  define(lvlMapLimit1, 36);
  define(lvlMapLimit2, 67);
  define(adbannerMarging, 25);
  define(rateFreq, 20);
  define(notiToggle, false);
  define(fixMargin, 8);
  define(avatarSaysVer, 1);
  define(avatarSaysLink, std::string(kServerBase) + "avatarSays");
  define(qUploadLimit, 3);
  define(qUploadLevel, 50);
  define(showRankInGame, true);
  define(progressRestore, false);
  define(privacyText, "سياسة الخصوصية");
  define(privacyUrl, "https://qorvil.example/privacy");
  define(firebaseAnalytics, true);
  define(fbAnalyInit, true);

  // This is only the default of a remote key. choose() takes the source's name from
  // AppSettings::configSrc instead.
  define(configSrc, "firebase");
  define(videoNetworks, json::array({"admobVideo"}));
  define(plusOneLink, kAndroidStoreMarket);
  define(promoted_app_ios, "");
  define(promoted_app_limit_ios, 0);
  define(promoted_app_android, "");
  define(promoted_app_limit_android, 0);
  define(madFailLimit, 10);
  define(madLowFreq, 10);
  define(adfalcon_and_gmt_begin, "0:0");
  define(adfalcon_and_gmt_end, "0:0");
  define(adfalcon_ios_gmt_begin, "0:0");
  define(adfalcon_ios_gmt_end, "0:0");
  define(showFyberHints, false);
  define(showFyberPins, false);
  define(showPlusOneLevel, 4);
  define(hintRevealLetCost, 1);
  define(hintVideoApply, false);
  define(appInvite, false);
  define(smartShareBase, std::string(kServerBase) + "s/base");
  define(smartShareProg, std::string(kServerBase) + "s/prog");
  define(smartShareGame, std::string(kServerBase) + "s/game");
  define(crossLevel, 100);
  define(crossPlacement, "ca-app-pub-0000000000000000/1000000004");
  define(blackScreenWAtime, 100);
  define(farseLink, std::string(kServerBase) + (ios ? "conf/ios" : "conf/android"));
  define(adsBannerCalc2, "sdk");

  // Keys whose values take more than one type: the news text carries a version number for
  // "newVersion" news; skipped levels come as a list by position or an object keyed by it.
  defaults_[promoContent].alsoNumber = true;
  // Set on the stored entry because define() has no parameter for it, and after define() because
  // that would overwrite it. The index operator would quietly create an entry with a null default
  // for a key not defined before.
  defaults_[skippedLevels].alsoObject = true;

  // Ranges of the numbers that become durations, counts, levels and sizes.
  constexpr double kDay = 86400, kYear = 365 * kDay;
  constexpr double kLevels = 100000;
  // Starting at 1 keeps zero out: a remote 0 or -5 gives the default 120 instead.
  bound(pinGenTime, 1, 30 * kDay);
  bound(pinGenLimit, 0, 1000);
  // -1 switches the entrance ad off (adsFsSpanSec) and keeps a loaded ad fresh for ever
  // (adsFreshSec).
  bound(adsFsSpanSec, -1, 30 * kDay);
  // Unlike adsFsSpanSec, these do not accept -1; a remote -1 falls back to 110 and 80.
  for (const char* key : {adsFsSpanSecP1, adsFsResumeSpanSec}) bound(key, 0, 30 * kDay);
  bound(adsFreshSec, -1, kYear);
  for (const char* key : {gcRefuseMemorySec, couponCacheTime}) bound(key, 0, kYear);
  bound(admobInitTimeout, 0, 600000);
  bound(blackScreenWAtime, 0, 60000);
  for (const char* key :
       {socialPinAward, socialHintAward, hintRevealLetCost, qUploadLimit, googleServiceChecks})
    bound(key, 0, 1000);
  bound(crossBackFreq, 0, 1000000);
  // Zero is out of range here too, and a remote 0 gives back the default 20.
  bound(rateFreq, 1, kLevels);
  for (const char* key : {lvlMapLimit1, lvlMapLimit2, promoShowAvatar, promoted_app_limit_ios,
                          promoted_app_limit_android})
    bound(key, 0, kLevels);
  // The lower limit of -1 has to stay for the consent levels, whose defaults are -1; with a limit
  // of 0 a source could not send that same value.
  for (const char* key : {adsFsLevel, adsBannerLevel, bannerAfterLevel, gcAutoLoginLevel, idfaLevel,
                          consentAdmobLevel, consentMyPopupLevel, showPlusOneLevel, crossLevel,
                          qUploadLevel, promoLevelLimit})
    bound(key, -1, kLevels);
  for (const char* key : {madFailLimit, madLowFreq}) bound(key, 0, 1000000);
  for (const char* key : {fixMargin, adbannerMarging, adsBannerMargin}) bound(key, 0, 1000);
  bound(bannerLimitH, 0, 100);
  bound(consentPlacement, 0, 100);
  for (const char* key : {promoUpdates, avatarSaysVer}) bound(key, 0, 1.0e9);
}

// Only the address is kept, so the source must outlive this object. The order of the calls
// matters, since the first source added is the last resort in choose(). Clearing chosen_ makes the
// next read choose again with the new source included.
void AppConfiguration::addSource(std::string name, ConfigSource& source) {
  sources_.emplace_back(std::move(name), &source);
  chosen_ = false;
}

// Holds one source only: a second call replaces the first. The source is not owned and must
// outlive this object.
void AppConfiguration::setOtherSource(ConfigSource& source) {
  other_ = &source;
  chosen_ = false;
}

// Needed after the setting changes, because active() keeps its earlier choice and does not look at
// the setting again by itself.
void AppConfiguration::updateConfSrc() {
  choose();
}

// Marks the choice as made before looking, so that finding no source is remembered too and reads
// go straight to the defaults. It is const because reads trigger it; the fields it changes are
// mutable. If two sources share a name, the one added first wins.
void AppConfiguration::choose() const {
  chosen_ = true;
  active_ = nullptr;
  if (sources_.empty() && !other_) return;
  auto wanted = settings_.getText(AppSettings::configSrc).value_or("");
  for (auto& [name, src] : sources_) {
    if (name == wanted) {
      active_ = src;
      return;
    }
  }
  // front() is valid here: without other_, the check at the top has already returned for an empty
  // list.
  active_ = other_ ? other_ : sources_.front().second;
}

ConfigSource* AppConfiguration::active() const {
  if (!chosen_) choose();
  return active_;
}

// Looks at the table alone, whatever the source holds. An unknown key gives a JSON null, which the
// typed getters turn into 0, false or an empty text.
json AppConfiguration::defaultOf(const std::string& key) const {
  auto it = defaults_.find(key);
  return it == defaults_.end() ? json() : it->second.value;
}

// The checks run in order: presence, known key, type, then range. A value that fails the type or
// range check is replaced by the default, never clamped or converted.
json AppConfiguration::get(const std::string& key) const {
  if (key.empty()) return nullptr;
  auto def = defaults_.find(key);
  std::optional<json> remote;
  if (auto* src = active()) remote = src->value(key);
  if (!remote || remote->is_null()) return def == defaults_.end() ? json() : def->second.value;
  // A key without a default has no type or range to be checked against, so the source's value goes
  // out as it came.
  if (def == defaults_.end()) return *remote;
  const Entry& e = def->second;
  // The default's own type is the rule and the flags widen it. For skippedLevels, whose default is
  // a list, an object passes as well but a number does not.
  const bool typeOk = sameKind(*remote, e.value) || (e.alsoText && remote->is_string()) ||
                      (e.alsoList && remote->is_array()) || (e.alsoNumber && remote->is_number()) ||
                      (e.alsoObject && remote->is_object());
  if (!typeOk) {
    // insert() reports true only the first time, so a value read over and over logs one line. The
    // range check below shares the set, so a key gets one line in all, even if it fails both ways
    // at different times.
    if (warned_.insert(key).second) {
      engine::logLine("app_configuration",
                      "\"" + key + "\" has a value of the wrong type; using its default");
    }
    return e.value;
  }
  if (e.range && remote->is_number()) {
    const auto n = json_value::number(*remote);
    // A number that cannot be read counts as out of range. For pinGenLimit, 0 and 1000 are
    // accepted, while 1001 gives the default 10.
    if (!n || *n < e.range->first || *n > e.range->second) {
      if (warned_.insert(key).second) {
        engine::logLine("app_configuration",
                        "\"" + key + "\" is out of its range; using its default");
      }
      return e.value;
    }
  }
  return *remote;
}

// get() may return a type other than a number where the entry allows it, such as a text for
// admobInitTimeout. When that does not convert to an integer, the built-in 35000 is used, and 0 is
// left for keys whose default does not convert either.
int64_t AppConfiguration::getInt(const std::string& key) const {
  if (auto v = json_value::integer(get(key))) return *v;
  return json_value::integer(defaultOf(key)).value_or(0);
}

// Falls back in the same two steps as getInt(), but keeps fractions, which a value like 3.6 needs.
double AppConfiguration::getNumber(const std::string& key) const {
  if (auto v = json_value::number(get(key))) return *v;
  return json_value::number(defaultOf(key)).value_or(0.0);
}

// An unknown key that the source lacks reads as false, so a mistyped key looks like a switch that
// is off.
bool AppConfiguration::getBool(const std::string& key) const {
  if (auto v = json_value::boolean(get(key))) return *v;
  return json_value::boolean(defaultOf(key)).value_or(false);
}

std::string AppConfiguration::getText(const std::string& key) const {
  if (auto v = json_value::text(get(key))) return *v;
  return json_value::text(defaultOf(key)).value_or("");
}

// The first result is stored under the key and returned from then on, so a refresh that brings
// another list does not change it during the run. This holds for plain values as well.
json AppConfiguration::pick(const std::string& key) {
  if (auto it = picked_.find(key); it != picked_.end()) return it->second;
  json value = get(key);
  json result = value;
  // Only the first element decides whether this is a weighted list. The draw comes from the shared
  // generator, so a plain value leaves the game's sequence of draws untouched.
  if (value.is_array() && !value.empty() && value.front().is_array()) {
    const int64_t r = random_.between(1, 100);
    result = nullptr;
    for (const auto& pair : value) {
      if (!pair.is_array() || pair.size() < 2) continue;
      auto threshold = json_value::number(pair[0]);
      // Thresholds are running totals, and the first one not below the draw wins. With [[30, "a"],
      // [100, "b"]], draws 1 to 30 give "a" and 31 to 100 give "b", a 30 and 70 percent split. The
      // pairs must be in rising order: with 100 first, "a" could never be chosen.
      if (threshold && *threshold >= static_cast<double>(r)) {
        result = pair[1];
        break;
      }
    }
    // With only [[40, "a"]], a draw of 41 ends here. The null is stored below like any other
    // result, so there is no second draw for the key.
    if (result.is_null()) {
      engine::logLine("app_configuration",
                      "\"" + key + "\": no threshold reaches " + std::to_string(r));
    }
  }
  picked_[key] = result;
  return result;
}

// Only the active source is brought up to date. With none chosen there is nothing to do, since the
// defaults do not change.
void AppConfiguration::refresh() {
  if (auto* src = active()) src->refresh();
}

}  // namespace tarvok::game
