/*
 * Keeps the level scene's banner going over an ordered chain of networks. show starts with the
 * first entry, and a failure reported back moves on to the next until the chain runs out.
 * requested_ marks an open request: it blocks a second show and makes failures that arrive after
 * hide count for nothing. Players who bought the removal of ads get neither loads nor shows.
 */
#include "game/ads/comm_bannerNetworks.h"

#include "engine/core/Log.h"
#include "game/config/app_configuration.h"
#include "game/config/comm_device.h"
#include "game/persistence/app_settings.h"

namespace tarvok::game {

CommBannerNetworks::CommBannerNetworks(AppConfiguration& config, const AppSettings& settings,
                                       AdNetwork& admob, const std::string& admobUnit)
    : config_(config), settings_(settings) {
  const auto names = config.pick(AppConfiguration::bannerNetworks);
  // Leaves the chain empty, which load and show treat as having no banner.
  if (!names.is_array()) return;
  for (auto& n : names) {
    if (n.is_string() && n.get<std::string>() == "admob")
      chain_.push_back({&admob, admobUnit});
    else
      engine::logLine(kTag, "unknown banner network " + n.dump() + " skipped");
  }
}

CommBannerNetworks::CommBannerNetworks(AppConfiguration& config, const AppSettings& settings,
                                       std::vector<Entry> chain)
    : config_(config), settings_(settings), chain_(std::move(chain)) {}

bool CommBannerNetworks::noAds() const {
  return settings_.getBool(AppSettings::purchaseNoAds);
}

// Only the first network is loaded ahead; later ones are asked when a failure reaches them.
void CommBannerNetworks::load() {
  if (noAds() || chain_.empty()) return;
  chain_.front().network->loadBanner(chain_.front().unit);
}

void CommBannerNetworks::show(const std::string& position) {
  if (noAds() || requested_) return;
  position_ = position;
  index_ = 0;
  const Entry* e = current();
  if (!e) return;  // no banner network configured
  engine::logLine(kTag, "requesting banner from " + e->network->name());
  e->network->showBanner(
      e->unit, [this](const std::string& n) { failed(n); }, position_);
  requested_ = true;
  visible_ = true;
}

// With two entries, the first failure moves index_ from 0 to 1 and asks the second network. A
// failure there clears both flags, so a later show may begin again from index 0.
void CommBannerNetworks::failed(const std::string& network) {
  if (!requested_) return;
  if (index_ + 1 < chain_.size()) {
    engine::logLine(kTag, network + " failed");
    ++index_;
    const Entry* e = current();
    engine::logLine(kTag, "moving to " + e->network->name());
    e->network->showBanner(
        e->unit, [this](const std::string& n) { failed(n); }, position_);
    return;
  }
  requested_ = false;
  visible_ = false;
}

// index_ stays where it is, so Height still measures the network used last.
void CommBannerNetworks::hide() {
  if (const Entry* e = current()) e->network->hideBanner();
  requested_ = false;
  visible_ = false;
}

// The margin is added even without a network: a height of 150 and a margin of 10 give 160, an
// empty chain gives 10.
double CommBannerNetworks::Height() const {
  const Entry* e = current();
  const double h = (e ? e->network->heightInPixels(e->unit) : 0) +
                   config_.getNumber(AppConfiguration::adsBannerMargin);
  engine::logLine(kTag, "bannerHeight " + std::to_string(h));
  return h;
}

void CommBannerNetworks::pause() {
  for (auto& e : chain_) e.network->pauseBanner();
}

void CommBannerNetworks::resume() {
  for (auto& e : chain_) e.network->resumeBanner();
}

// On Android the result comes from the banner's Height, so for this class it includes the
// configured margin.
double CommBannerNetworks::levelRoom(const CommDevice& device, const BannerFace& banner) {
  if (device.isAndroid) return banner.Height();
  if (device.is_iPad) return 122;
  if (device.isIphone4Size) return 111;
  return 115;
}

bool CommBannerNetworks::sceneShowsAds(const CommDevice& device, const AppConfiguration& config,
                                       const AppSettings& settings) {
  if (settings.getBool(AppSettings::purchaseNoAds)) return false;
  if (device.isIphone4Size && config.getBool(AppConfiguration::noBannerInShort)) return false;
  // A device whose height in inches is unknown passes. The limit itself passes too: with 4.5, a
  // height of 4.4 gets no ads and 4.5 does.
  if (device.isAndroid && device.androidHeightInches &&
      *device.androidHeightInches < config.getNumber(AppConfiguration::bannerLimitH))
    return false;
  return true;
}

}  // namespace tarvok::game
