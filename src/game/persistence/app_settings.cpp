/*
 * Lays defaults and allowed ranges over a key-value store. The constructor opens the store, then
 * fills defaults_ and ranges_, which nothing changes afterwards. A read asks the store first and
 * falls back to defaultOf when the value is absent, of the wrong type or, in getInt and getNumber,
 * out of range. Writes go through unchecked, so a bad value is caught only when it is read, and it
 * stays in the store until something overwrites it.
 */
#include "game/persistence/app_settings.h"

#include "game/persistence/JsonValue.h"

namespace tarvok::game {

using nlohmann::json;

namespace {

// Two JSON values are of one kind when a reader expecting the one can take the other.
bool sameKind(const json& a, const json& b) {
  // The library types numbers as signed, unsigned or floating: a default written as 0 is signed
  // while a parsed 5 is unsigned, so comparing types alone would reject good stored numbers.
  if (a.is_number() && b.is_number()) return true;
  return a.type() == b.type();
}

}  // namespace

AppSettings::AppSettings(IoUtils& io) : store_(io, kFileName) {
  // Each entry is a pair starting with a string, which makes the library build an object; a single
  // entry of another shape would turn the whole list into an array, where no key is found.
  defaults_ = json{
      {maxSolvedLevelKey, 0},
      {soundOn, true},
      {promosShown, 0},
      {headersShown, 0},
      {progressShared, 0},
      {hintForProgShare, 0},
      {appRatingAskedOn, 0},
      {rateTimes, 0},
      {followUsCount, 0},
      {followSuggested, 0},
      {rateSuggested, 0},
      {shareTimes, 0},
      {shareSuggested, 0},
      {purchased, 0},
      {configSrc, "firebase"},
      {googleServiceCheckCount, 0},
      {totalUpTime, 0},
      {sessionUpTime, 0},
      {pinGenLastUpTime, 0},
      {VidwatchedFor, "pins"},
      {localNotiOn, true},
      {couponUsed, json::array({kCouponMarker})},
      {purchaseNoAds, false},
      {noPinsPaused, false},
      {placedPins, json::array()},
      {rateLvlShift, 0},
      {prevRateFreq, 0},
      {combos, 0},
      {maxCombos, 0},
      {usedPins, 0},
      {Ach_submitedLvls, 0},
      {lastOpenedDay, 0},
      {aggregateOpens, 0},
      {achCardShared, 1},
      {achPuzzTypeCards, json::array()},
      {hintExpShow, 0},
      {hintUseExplain, json::array({false, false, false, 0})},
      {hintUseExplainShown, false},
      {parseUploadCount, 0},
      {rankNum, 0},
      {rankOnLevel, -10},
      {appOpens, 1},
      {hintThreeCount, 1},
      {hintCompassCount, 4},
      {hintRadarCount, 0},
      {FyberFor, "pins"},
      {zoomUsed, 0},
      {hintUsed, 0},
      {madFailCount, 0},
      {updateShown, true},
  };
  // wheelLastSpin, pinGenLastTime, parseUploadEntry, notiAsked, consentMyShown,
  // offerAwardsDue and playVersion default to nothing.

  // What the game can reach: levels and level-bound counts within the level cap, counts
  // within the count cap, up-time in seconds (and the session's loop milliseconds) within a
  // few centuries.
  const double level = static_cast<double>(kLevelCap);
  const double count = static_cast<double>(kCountCap);
  constexpr double kUpSeconds = 1.0e10;
  for (const char* key : {maxSolvedLevelKey, combos, maxCombos, Ach_submitedLvls, achCardShared})
    ranges_[key] = {0, level};
  // The low end takes in the default, -10.
  ranges_[rankOnLevel] = {-10, level};
  ranges_[rankNum] = {-1, count};  // -1: the board did not know the player
  for (const char* key : {usedPins, aggregateOpens, rateLvlShift, prevRateFreq, promosShown,
                          headersShown, progressShared, hintForProgShare, rateTimes, followUsCount,
                          shareTimes, purchased, googleServiceCheckCount, parseUploadCount,
                          hintExpShow, appOpens, zoomUsed, hintUsed, madFailCount})
    ranges_[key] = {0, count};
  ranges_[totalUpTime] = {0, kUpSeconds};
  ranges_[sessionUpTime] = {0, kUpSeconds * 1000};
  // The mark may stand up to one build before the up-time it was set at.
  ranges_[pinGenLastUpTime] = {-kUpSeconds, kUpSeconds};
  ranges_[lastOpenedDay] = {0, 366};
  // This key has no default, so a stored 1969 makes getInt answer 0.
  ranges_[lastOpenedYear] = {1970, 9999};
}

std::optional<AppSettings::Range> AppSettings::rangeOf(const std::string& key) const {
  auto it = ranges_.find(key);
  if (it == ranges_.end()) return std::nullopt;
  return it->second;
}

json AppSettings::defaultOf(const std::string& key) const {
  auto it = defaults_.find(key);
  return it == defaults_.end() ? json() : *it;
}

json AppSettings::get(const std::string& key) const {
  json def = defaultOf(key);
  json v = store_.get(key);
  if (v.is_null()) return def;
  // Only the type is checked here, not the range: a stored combos of -5 comes back as -5, while
  // getInt gives 0. A key without a default takes any type.
  if (!def.is_null() && !sameKind(v, def)) return def;
  return v;
}

void AppSettings::set(const std::string& key, json value) {
  // A null value erases the key, so later reads give the default again.
  store_.set(key, std::move(value));
}

int64_t AppSettings::getInt(const std::string& key) const {
  if (auto v = json_value::integer(store_.get(key))) {
    auto range = rangeOf(key);
    // The fraction is already cut when the range is checked: a stored combos of 100000.7 passes as
    // 100000, while getNumber refuses it and gives 0.
    if (!range || (static_cast<double>(*v) >= range->lo && static_cast<double>(*v) <= range->hi))
      return *v;
  }
  return json_value::integer(defaultOf(key)).value_or(0);
}

double AppSettings::getNumber(const std::string& key) const {
  if (auto v = json_value::number(store_.get(key))) {
    auto range = rangeOf(key);
    if (!range || (*v >= range->lo && *v <= range->hi)) return *v;
  }
  return json_value::number(defaultOf(key)).value_or(0.0);
}

bool AppSettings::getBool(const std::string& key) const {
  if (auto v = json_value::boolean(store_.get(key))) return *v;
  return json_value::boolean(defaultOf(key)).value_or(false);
}

std::optional<std::string> AppSettings::getText(const std::string& key) const {
  // Text has no last fallback, unlike the other typed reads, so a key without a text default can
  // give nothing.
  if (auto v = json_value::text(store_.get(key))) return v;
  return json_value::text(defaultOf(key));
}

}  // namespace tarvok::game
