/*
 * Forwards AdNetwork calls to the shared wrapper and keeps just two flags of its own, one that
 * lets init through a single time and one that lets hideBanner through only after a showBanner.
 */
#include "game/ads/comm_admobNetwork.h"

namespace tarvok::game {

void CommAdmobNetwork::init(AdListener listener) {
  if (started_) return;
  started_ = true;
  wrapper_.initFullscreen(std::move(listener));
}

void CommAdmobNetwork::loadFullscreen(const std::string& unit, bool /*tracking*/,
                                      const std::string& placement) {
  wrapper_.loadFullscreen(unit, placement);
}

void CommAdmobNetwork::showFullscreen(const std::string& unit, const std::string& placement) {
  wrapper_.showFullscreen(unit, placement);
}

bool CommAdmobNetwork::isloadedFullscreen(const std::string& unit) const {
  return wrapper_.isloadedFullscreen(unit);
}

void CommAdmobNetwork::showIDFA(const std::string& /*unit*/) {
  wrapper_.requestTracking();
}

void CommAdmobNetwork::loadBanner(const std::string& unit) {
  wrapper_.loadBanner(unit);
}

void CommAdmobNetwork::showBanner(const std::string& unit,
                                  std::function<void(const std::string&)> failed,
                                  const std::string& /*position: always the bottom*/) {
  bannerShown_ = true;
  // The wrapper reports every banner event here, loads included, so failures are filtered out; the
  // caller gets the network's name, not the unit.
  wrapper_.showBanner(unit, [this, failed = std::move(failed)](const AdEvent& e) {
    if (e.type == "fail" && e.provider == "admob" && failed) failed(name());
  });
}

void CommAdmobNetwork::hideBanner() {
  // A failed banner leaves the flag set, so hiding still reaches the wrapper and resets its banner
  // target.
  if (!bannerShown_) return;
  bannerShown_ = false;
  wrapper_.hideBanner();
}

double CommAdmobNetwork::heightInPixels(const std::string& unit) const {
  return wrapper_.bannerHeight(unit);
}

}  // namespace tarvok::game
