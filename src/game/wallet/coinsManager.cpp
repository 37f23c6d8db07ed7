/*
 * Keeps the player's counts as one JSON record and changes them by signed deltas. An update reads
 * the record, applies the deltas within bounds, writes the whole record back and then dispatches
 * an event with the change and the new counts. No copy is held in memory, so the getters read the
 * store afresh.
 */
#include "game/wallet/coinsManager.h"

#include <algorithm>

#include "engine/core/Events.h"
#include "game/persistence/JsonValue.h"

namespace tarvok::game {

using nlohmann::json;

json Resources::toJson() const {
  return json{{"pins", pins},           {"hintRadar", hintRadar}, {"hintCompass", hintCompass},
              {"hintThree", hintThree}, {"spins", spins},         {"dailySpins", dailySpins}};
}

Resources Resources::fromJson(const json& v) {
  Resources r;
  if (!v.is_object()) return r;
  // Pins are never stored below 0; a credit spent past 0 by a caller may be.
  auto field = [&](const char* key, int64_t& out) {
    const int64_t lo = std::string_view(key) == "pins" ? 0 : -kMaxCount;
    // A rejected value leaves the default in place without touching the other fields: stored pins
    // of -5 read as 12, while spins of -5 stay -5.
    if (auto it = v.find(key); it != v.end()) {
      if (auto n = json_value::integerIn(*it, lo, kMaxCount)) out = *n;
    }
  };
  field("pins", r.pins);
  field("hintRadar", r.hintRadar);
  field("hintCompass", r.hintCompass);
  field("hintThree", r.hintThree);
  field("spins", r.spins);
  field("dailySpins", r.dailySpins);
  return r;
}

json Change::toJson() const {
  json j = json::object();
  auto put = [&](const char* key, const std::optional<int64_t>& v) {
    // An unset delta is left out, so reading the object back keeps "not set" apart from 0.
    if (v) j[key] = *v;
  };
  put("pins", pins);
  put("spins", spins);
  put("dailySpins", dailySpins);
  put("hints", hints);
  put("hintRadar", hintRadar);
  put("hintCompass", hintCompass);
  put("hintThree", hintThree);
  return j;
}

Change Change::fromJson(const json& v) {
  Change c;
  if (!v.is_object()) return c;
  auto field = [&](const char* key, std::optional<int64_t>& out) {
    if (auto it = v.find(key); it != v.end()) out = json_value::integer(*it);
  };
  field("pins", c.pins);
  field("spins", c.spins);
  field("dailySpins", c.dailySpins);
  field("hints", c.hints);
  field("hintRadar", c.hintRadar);
  field("hintCompass", c.hintCompass);
  field("hintThree", c.hintThree);
  return c;
}

CoinsManager::CoinsManager(IoUtils& io, engine::EventBus& events)
    : store_(io, kFileName), events_(events) {}

Resources CoinsManager::resources() const {
  return Resources::fromJson(store_.get(kKey));
}

namespace {

// A count after a change, within the wallet's bound whatever the change (a configured award
// or a stored count cannot overflow it). Pins never go below 0; the credits and spins are
// checked by their callers before they are spent.
int64_t applied(int64_t count, int64_t delta, int64_t floor = -Resources::kMaxCount) {
  // Bounding the delta first keeps the sum within two billion either way, so the addition cannot
  // overflow before the second clamp. Pins of 12 with a delta of -20 end at 0.
  const int64_t bounded = std::clamp<int64_t>(delta, -Resources::kMaxCount, Resources::kMaxCount);
  return std::clamp<int64_t>(count + bounded, floor, Resources::kMaxCount);
}

}  // namespace

// Takes the change by value because the hint fan-out alters it. An empty change still stores and
// dispatches.
void CoinsManager::update(Change change, std::optional<std::string> src) {
  Resources r = resources();
  if (change.pins) r.pins = applied(r.pins, *change.pins, 0);
  if (change.spins) r.spins = applied(r.spins, *change.spins);
  // A daily spin counts in both fields: from spins 1 and dailySpins 1, a change of spins 2 and
  // dailySpins 1 gives spins 4 and dailySpins 2.
  if (change.dailySpins) {
    r.dailySpins = applied(r.dailySpins, *change.dailySpins);
    r.spins = applied(r.spins, *change.dailySpins);
  }
  // The common delta replaces the single ones: hints 2 with hintRadar 5 adds 2 to each kind.
  if (change.hints) {
    change.hintRadar = change.hintCompass = change.hintThree = *change.hints;
  }
  if (change.hintRadar) r.hintRadar = applied(r.hintRadar, *change.hintRadar);
  if (change.hintCompass) r.hintCompass = applied(r.hintCompass, *change.hintCompass);
  if (change.hintThree) r.hintThree = applied(r.hintThree, *change.hintThree);
  // Stored before the dispatch, so a listener that asks for the counts gets the new ones. The
  // event carries the requested deltas, not the clamped effect, and hints stays set beside the
  // three kinds; a listener must not add up both.
  store_.set(kKey, r.toJson());
  events_.dispatch(OnCoinsChanged{change, r, std::move(src)});
}

}  // namespace tarvok::game
