/*
 * Turns the configured list of wall names into walls_, then passes later calls on to the
 * platform's offer wall service under those names. Showing goes through choose, which picks one
 * wall by holding a draw against the configured chances. The service is reached only on Android;
 * elsewhere these calls end after their log line.
 */
#include "game/ads/comm_offerwalls.h"

#include "engine/core/Log.h"
#include "game/ads/config_networks_ids.h"
#include "game/config/app_configuration.h"
#include "platform/ads.h"

namespace tarvok::game {

CommOfferwalls::CommOfferwalls(const AppConfiguration& config, const ConfigNetworksIds& ids,
                               platform::OfferwallService& service, bool android,
                               std::function<double()> draw)
    : config_(config), ids_(ids), service_(service), android_(android), draw_(std::move(draw)) {
  const auto names = config.get(AppConfiguration::offerwalls);
  if (!names.is_array()) return;
  for (auto& n : names) {
    // An entry that is not a string becomes an empty name, so it falls to the log line below
    // instead of throwing in get.
    const std::string name = n.is_string() ? n.get<std::string>() : std::string();
    if (name == "fyber" || name == "tapjoy")
      walls_.push_back(name);
    else
      engine::logLine(kTag, "unknown offer wall " + n.dump() + " skipped");
  }
}

bool CommOfferwalls::isEnabled() const {
  engine::logLine(kTag, "offerwall isEnabled " + std::to_string(!walls_.empty()));
  return !walls_.empty();
}

std::string CommOfferwalls::choose(double r) const {
  if (walls_.empty()) return "";
  if (walls_.size() == 1) return walls_.front();
  const auto chances = config_.get(AppConfiguration::offerwallProb);
  if (!chances.is_array()) return "";
  // The chances are read as running totals: the first one not below r wins. With walls fyber and
  // tapjoy and chances [0.3, 1.0], a draw of 0.2 gives fyber and 0.5 gives tapjoy; with [0.3, 0.6]
  // a draw of 0.8 gives no wall. An entry that is not a number is passed over, and a wall without
  // a chance of its own cannot be chosen here.
  for (size_t i = 0; i < walls_.size() && i < chances.size(); ++i)
    if (chances[i].is_number() && chances[i].get<double>() >= r) return walls_[i];
  return "";
}

void CommOfferwalls::show() {
  engine::logLine(kTag, "offerwall show");
  if (walls_.empty()) return;
  // choose ignores r for a single wall, so no draw is spent on it.
  const std::string wall = choose(walls_.size() > 1 && draw_ ? draw_() : 0.0);
  if (wall.empty() || !android_) return;
  service_.show(wall);
}

void CommOfferwalls::configure() {
  engine::logLine(kTag, "offerwall configure");
  if (!android_) return;
  for (auto& w : walls_) {
    if (w == "fyber") {
      engine::logLine(kTag, "init Fyber");
      nlohmann::json keys = nlohmann::json::object();
      keys["appId"] = ids_.fyber_app_id;
      keys["token"] = ids_.fyber_token;
      service_.configure(w, keys);
    } else {
      engine::logLine(kTag, "init Tapjoy");
      nlohmann::json keys = nlohmann::json::object();
      keys["appKey"] = ids_.tapjoy_appKey;
      service_.configure(w, keys);
    }
  }
}

void CommOfferwalls::load() {
  engine::logLine(kTag, "offerwall load");
  if (!android_) return;
  for (auto& w : walls_)
    if (w == "tapjoy") service_.load(w);
}

void CommOfferwalls::refreshCoins(std::function<void(int64_t)> done) {
  engine::logLine(kTag, "offerwall refreshCoins");
  if (!android_) return;
  for (auto& w : walls_) service_.refreshCoins(w, done);
}

}  // namespace tarvok::game
