#pragma once
// The settings store "settings1" and its vocabulary. Each accessor constant holds the stored
// key name (soundOn is stored as "soundKey", notiAsked as "notiAsked2"). Defaults are given
// at read time and never written by themselves.
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "game/persistence/comm_datasaver.h"

namespace tarvok::game {

class AppSettings {
 public:
  static constexpr const char* kFileName = "settings1";

  static constexpr const char* maxSolvedLevelKey = "maxSolvedLevelKey";
  static constexpr const char* soundOn = "soundKey";
  static constexpr const char* promosShown = "promosShown";
  static constexpr const char* headersShown = "headersShown";
  static constexpr const char* progressShared = "progressShared";
  static constexpr const char* hintForProgShare = "hintForProgShare";
  static constexpr const char* appRatingAskedOn = "appRatingAskedOn";
  static constexpr const char* rateTimes = "rateTimes";
  static constexpr const char* followUsCount = "followUsCount";
  static constexpr const char* followSuggested = "followSuggested";
  static constexpr const char* rateSuggested = "rateSuggested";
  static constexpr const char* shareTimes = "shareTimes";
  static constexpr const char* shareSuggested = "shareSuggested";
  static constexpr const char* purchased = "purchased";
  static constexpr const char* configSrc = "configSrc";
  static constexpr const char* googleServiceCheckCount = "googleServiceCheckCount";
  static constexpr const char* wheelLastSpin = "wheelLastSpin";
  static constexpr const char* totalUpTime = "totalUpTime";
  static constexpr const char* sessionUpTime = "sessionUpTime";
  static constexpr const char* pinGenLastTime = "pinGenLastTime";
  static constexpr const char* pinGenLastUpTime = "pinGenLastUpTime";
  static constexpr const char* VidwatchedFor = "VidwatchedFor";
  static constexpr const char* localNotiOn = "localNotiOn";
  static constexpr const char* couponUsed = "couponUsed";
  static constexpr const char* purchaseNoAds = "purchaseNoAds";
  static constexpr const char* noPinsPaused = "noPinsPaused";
  static constexpr const char* placedPins = "placedPins";
  // The spent one-of-three of the unsolved current question: {"level", "id", "points"}, the
  // suggestions not yet confirmed in picture points; nothing when none is spent.
  static constexpr const char* spentOneOfThree = "spentOneOfThree";
  // The prize record of a wheel turn whose spin is taken and whose prize is not yet paid;
  // nothing between turns. A turn cut short by the process dying is paid at the next start.
  static constexpr const char* wheelPendingPrize = "wheelPendingPrize";
  // The rate and follow awards counted and not yet paid: {"rate": award, "follow": award};
  // nothing when none is due. One a closed game left due is paid at the next start.
  static constexpr const char* offerAwardsDue = "offerAwardsDue";
  static constexpr const char* rateLvlShift = "rateLvlShift";
  static constexpr const char* prevRateFreq = "prevRateFreq";
  static constexpr const char* combos = "combos";
  static constexpr const char* maxCombos = "maxCombos";
  static constexpr const char* usedPins = "usedPins";
  static constexpr const char* Ach_submitedLvls = "Ach_submitedLvls";
  static constexpr const char* lastOpenedDay = "lastOpenedDay";
  // The year of lastOpenedDay (a day of the year), so that a run of days crosses the year's
  // end whatever its length.
  static constexpr const char* lastOpenedYear = "lastOpenedYear";
  static constexpr const char* aggregateOpens = "aggregateOpens";
  static constexpr const char* achCardShared = "achCardShared";
  static constexpr const char* achPuzzTypeCards = "achPuzzTypeCards";
  static constexpr const char* hintExpShow = "hintExpShow";
  static constexpr const char* hintUseExplain = "hintUseExplain";
  // Set once the marks of hintUseExplain are written only when the avatar has said its line.
  // Marks stored before then were written while nothing showed them: they are forgiven once.
  static constexpr const char* hintUseExplainShown = "hintUseExplainShown";
  static constexpr const char* parseUploadEntry = "parseUploadEntry";
  static constexpr const char* parseUploadCount = "parseUploadCount";
  static constexpr const char* rankNum = "rankNum";
  static constexpr const char* rankOnLevel = "rankOnLevel";
  static constexpr const char* notiAsked = "notiAsked2";
  static constexpr const char* consentMyShown = "consentMyShown";
  // Declared with defaults, read by nobody yet.
  static constexpr const char* appOpens = "appOpens";
  static constexpr const char* playVersion = "playVersion";
  static constexpr const char* hintThreeCount = "hintThreeCount";
  static constexpr const char* hintCompassCount = "hintCompassCount";
  static constexpr const char* hintRadarCount = "hintRadarCount";
  static constexpr const char* FyberFor = "FyberFor";
  static constexpr const char* zoomUsed = "zoomUsed";
  static constexpr const char* hintUsed = "hintUsed";
  static constexpr const char* madFailCount = "madFailCount";
  static constexpr const char* updateShown = "updateShown";

  // The first entry of couponUsed's default: seven characters that no coupon id can be
  // (coupon ids never carry '~').
  static constexpr const char* kCouponMarker = "~noCpn~";

  // The highest level a player can reach, and so the bound of every stored level.
  static constexpr int64_t kLevelCap = 100000;
  // Counts the game keeps (pins spent, opens, shares) never reach this; a stored count above
  // it was not written by the game.
  static constexpr int64_t kCountCap = 1000000000;

  explicit AppSettings(IoUtils& io);

  // The stored value, or the key's default (null for keys without one). A stored value whose
  // type differs from the default's counts as absent.
  nlohmann::json get(const std::string& key) const;
  void set(const std::string& key, nlohmann::json value);

  // Typed reads; nothing only when neither the store nor the default has such a value. A
  // stored number outside its key's range (see `rangeOf`) counts as absent.
  int64_t getInt(const std::string& key) const;
  double getNumber(const std::string& key) const;
  bool getBool(const std::string& key) const;
  std::optional<std::string> getText(const std::string& key) const;

  nlohmann::json defaultOf(const std::string& key) const;
  struct Range {
    double lo, hi;
  };
  // The range of a numeric key; keys without one take any finite number.
  std::optional<Range> rangeOf(const std::string& key) const;
  const CommDatasaver& store() const { return store_; }
  IoUtils& io() const { return store_.io(); }

 private:
  CommDatasaver store_;
  nlohmann::json defaults_;
  std::map<std::string, Range> ranges_;
};

}  // namespace tarvok::game
