/*
 * Runs the fullscreen ads of all placements, each with its own chain of networks and its own
 * status. load asks the first network of a chain, and onEvent carries the placement on from there:
 * to the next network on a failure, to the screen if a show is waiting, and to a reload after a
 * close. busy_ marks a load that is to be shown as soon as it arrives; other forced shows queue up
 * meanwhile. The recorder's time stamps decide how far apart ads are and whether a loaded one is
 * still fresh.
 */
#include "game/ads/comm_fullscreenAds.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Timers.h"
#include "game/config/app_configuration.h"
#include "game/config/comm_device.h"
#include "game/persistence/app_settings.h"
#include "game/persistence/comm_eventRecorder.h"
#include "game/services/crash_report.h"

namespace tarvok::game {

using Status = CommPlacement::Status;

CommFullscreenAds::CommFullscreenAds(Deps deps, std::map<std::string, CommPlacement> placements)
    : deps_(std::move(deps)), placements_(std::move(placements)) {
  // Read once here, so a later change of the setting does not reach this object.
  freshSec_ = deps_.config.getInt(AppConfiguration::adsFreshSec);
  std::set<std::string> names;
  for (auto& [_, p] : placements_)
    for (AdNetwork* n : p.getNetworks())
      if (n && names.insert(n->name()).second) networks_.push_back(n);
}

void CommFullscreenAds::warnOnce(const std::string& what) {
  if (warned_.insert(what).second) engine::logLine(kTag, what + ": ignored");
}

void CommFullscreenAds::crashLog(const std::string& text) {
  if (deps_.crashLog) deps_.crashLog->log(text);
}

CommPlacement* CommFullscreenAds::find(const std::string& name) {
  auto it = placements_.find(name);
  if (it == placements_.end()) {
    engine::logLine(kTag, "no such placement " + name);
    return nullptr;
  }
  return &it->second;
}

const CommPlacement* CommFullscreenAds::placement(const std::string& name) const {
  auto it = placements_.find(name);
  return it == placements_.end() ? nullptr : &it->second;
}

bool CommFullscreenAds::noAds() const {
  return deps_.settings.getBool(AppSettings::purchaseNoAds);
}

int64_t CommFullscreenAds::currentLevel() const {
  return (deps_.solvedLevels ? deps_.solvedLevels() : 0) + 1;
}

// -1 means that a loaded ad does not go stale. Otherwise the load must have been recorded within
// the last freshSec_ seconds.
bool CommFullscreenAds::fresh(const CommPlacement& p) const {
  if (freshSec_ == -1) return true;
  return deps_.recorder.hasOccurredRecently(std::string(kLoaded) + p.name, freshSec_);
}

void CommFullscreenAds::init(std::function<void(const std::string&)> shown) {
  shownCallback_ = std::move(shown);
  for (AdNetwork* n : networks_) n->init([this](const AdEvent& e) { onEvent(e); });
}

void CommFullscreenAds::load(const std::string& name) {
  CommPlacement* p = find(name);
  if (!p || noAds()) return;
  // A load under way is not repeated, but its result can still be shown, because show sets toShow
  // before calling here.
  if (p->status == Status::Loading) return;
  if (p->status == Status::Loaded && fresh(*p)) return;
  // An earlier failure may have left the placement further down its chain, so each new load starts
  // from the first network again.
  p->moveToFirst();
  const auto* entry = p->getCurrent();
  if (!entry) return;  // an empty chain: no ad for this placement
  entry->network->loadFullscreen(entry->id, false, p->name);
  p->status = Status::Loading;
}

void CommFullscreenAds::show(const std::string& name, bool onlyIfLoaded, bool refreshIfStale) {
  CommPlacement* p = find(name);
  if (!p || noAds()) return;
  crashLog("show " + name);
  if (busy_) {
    // A show that accepts only a loaded ad is dropped rather than queued, as its moment will have
    // passed.
    if (!onlyIfLoaded) queue_.push_back(name);
    return;
  }
  if (p->status == Status::Loaded) {
    if (!refreshIfStale || fresh(*p)) {
      if (const auto* entry = p->getCurrent()) entry->network->showFullscreen(entry->id, p->name);
      return;
    }
    crashLog("refresh Ad " + name);
    busy_ = true;
    // Set before the load so that the loaded event puts the new ad straight on the screen.
    p->toShow = true;
    load(name);
    return;
  }
  if (!onlyIfLoaded) {
    // With an empty chain no event would ever come to clear busy_, and later shows would be held
    // back.
    if (p->interstitials.empty()) return;
    busy_ = true;
    p->toShow = true;
    load(name);
  }
}

void CommFullscreenAds::showImmediateWithSpan(const std::string& name, int64_t spanSec,
                                              bool refreshIfStale) {
  // kShown is shared by all placements, so an ad from one of them also delays the others.
  if (deps_.recorder.hasOccurredRecently(kShown, spanSec)) return;
  show(name, true, refreshIfStale);
}

bool CommFullscreenAds::isLoaded(const std::string& name) const {
  const CommPlacement* p = placement(name);
  if (!p) return false;
  const auto* entry = p->getCurrent();
  return entry && entry->network->isloadedFullscreen(entry->id);
}

void CommFullscreenAds::forget(CommPlacement& p) {
  p.status = Status::None;
}

void CommFullscreenAds::closed(CommPlacement& p) {
  showing_.reset();
  // Makes the time-out that was set at the showing outdated, so it cannot close the placement a
  // second time.
  ++showSerial_;
  p.status = Status::Closed;
  // Recording the close as well makes the span count from the end of the ad instead of its start.
  if (deps_.config.getBool(AppConfiguration::adsRecordClose)) deps_.recorder.record(kShown);
  if (noAds()) return;
  engine::logLine(kTag, "reload " + p.name);
  load(p.name);
}

void CommFullscreenAds::onEvent(const AdEvent& e) {
  engine::logLine(kTag, "fullscreenAdCB called " + e.type + " " + e.provider + " " + e.placement);
  CommPlacement* p = nullptr;
  // Events carry a network's unit id, not a placement name, so the placement is found by searching
  // the chains.
  for (auto& [_, candidate] : placements_)
    if (candidate.includes(e.placement)) {
      p = &candidate;
      break;
    }
  if (!p) {
    if (e.type == "fail") {
      // Nothing may stay stuck on a failure nobody can place.
      busy_ = false;
      queue_.clear();
      engine::logLine(kTag, "placement is null");
      for (auto& [_, each] : placements_) forget(each);
    } else {
      warnOnce("event for unknown unit " + e.placement);
    }
    return;
  }
  if (e.type == "shown") {
    busy_ = false;
    // Shows that waited while this ad was loading are dropped, so that they do not follow right
    // behind it.
    queue_.clear();
    forget(*p);
    deps_.recorder.record(kShown);
    showing_ = p->name;
    // Ties the time-out to this one showing. If ad 1 has closed and ad 2 is up, the serial has
    // moved on and the timer of ad 1 does nothing.
    const uint64_t serial = ++showSerial_;
    deps_.timers.performWithDelay(
        kClosedTimeoutMs,
        [this, serial, name = p->name](const engine::TimerEvent&) {
          if (serial != showSerial_ || !showing_) return;
          engine::logLine(kTag, "no close from " + name + ": given up");
          // Treated like a real close, so the placement is loaded again even if the network never
          // reports one.
          if (CommPlacement* q = find(name)) closed(*q);
        },
        1, scope_.owner());
    if (shownCallback_) shownCallback_(p->name);
  } else if (e.type == "fail") {
    // With two networks, the first failure loads from the second, and the next failure leaves no
    // current entry. Only then is the placement given up and the next queued show started.
    p->moveToNext();
    if (const auto* entry = p->getCurrent()) {
      p->status = Status::Loading;
      entry->network->loadFullscreen(entry->id, false, p->name);
      return;
    }
    forget(*p);
    busy_ = false;
    if (!queue_.empty()) {
      std::string next = queue_.front();
      queue_.pop_front();
      show(next, false, false);
    }
  } else if (e.type == "loaded") {
    p->status = Status::Loaded;
    if (p->toShow) {
      p->toShow = false;
      if (const auto* entry = p->getCurrent()) entry->network->showFullscreen(entry->id, p->name);
    } else {
      // This is the time stamp that fresh reads; an ad shown straight away does not need it.
      deps_.recorder.record(std::string(kLoaded) + p->name);
    }
  } else if (e.type == "closed") {
    closed(*p);
  }
}

bool CommFullscreenAds::showIDFA(const std::string& name) {
  if (!deps_.device.isiOS || trackingDeclined_) return false;
  const int64_t level = deps_.config.getInt(AppConfiguration::idfaLevel);
  // -1 switches the request off. With a level of 3, two solved levels are enough, since
  // currentLevel adds one.
  if (level == -1 || currentLevel() < level) return false;
  const auto names = deps_.config.get(AppConfiguration::idfaPlacements);
  if (!names.is_array() ||
      std::find(names.begin(), names.end(), nlohmann::json(name)) == names.end())
    return false;
  CommPlacement* p = find(name);
  const auto* entry = p ? p->getCurrent() : nullptr;
  AdNetwork* network = entry ? entry->network : nullptr;
  const std::string unit = entry ? entry->id : "";
  // Holds the network and unit by value, because the player may answer the popup after this method
  // has returned.
  auto ask = [network, unit] {
    if (network) network->showIDFA(unit);
  };
  // The game's own popup comes up once and is recorded before it is shown; later calls go directly
  // to the network's request.
  if (deps_.config.getBool(AppConfiguration::showMyIfdaPopup) &&
      !deps_.recorder.hasOccured(kIdfaShown)) {
    deps_.recorder.record(kIdfaShown);
    const bool tall = deps_.device.isTall;
    TrackingAsk a;
    a.title = "التحكّم في الإعلانات";
    a.text = deps_.config.getText(AppConfiguration::idfaPopupMsg);
    a.positive = "إعلانات ملائمة لك";
    a.negative = "إعلانات عامّة";
    a.width = 650;
    a.height = tall ? 570 : 580;
    a.buttonWidth = tall ? 420 : 470;
    a.buttonTextSize = tall ? 46 : 50;
    a.titleSize = tall ? 60 : 65;
    a.onPositive = ask;
    // A refusal ends the asking for the life of this object: showIDFA returns false from then on.
    a.onNegative = [this] { trackingDeclined_ = true; };
    if (deps_.showTrackingAsk)
      deps_.showTrackingAsk(std::move(a));
    else
      ask();
  } else {
    ask();
  }
  return true;
}

void CommFullscreenAds::pause() {
  for (AdNetwork* n : networks_) n->pauseFullscreen();
}

void CommFullscreenAds::resume() {
  for (AdNetwork* n : networks_) n->resumeFullscreen();
}

bool CommFullscreenAds::onBackPressed() {
  // Stops at the first network that handles the key, so the others do not see the same press.
  for (AdNetwork* n : networks_)
    if (n->onBackPressed()) return true;
  return false;
}

// Only loads the entrance ad; entranceMoment shows it later if it has arrived. Nothing is loaded
// when the span is -1, the level is too low or the game was suspended within the resume span.
void CommFullscreenAds::startOrResume() {
  const auto& c = deps_.config;
  if (c.getInt(AppConfiguration::adsFsSpanSec) == -1) return;
  if (currentLevel() < c.getInt(AppConfiguration::adsFsLevel)) return;
  if (deps_.recorder.hasOccurredRecently(kSuspended,
                                         c.getInt(AppConfiguration::adsFsResumeSpanSec)))
    return;
  if (noAds()) return;
  load("enterance");
}

void CommFullscreenAds::entranceMoment() {
  showImmediateWithSpan("enterance", deps_.config.getInt(AppConfiguration::adsFsSpanSec), false);
}

void CommFullscreenAds::questionShown() {
  if (noAds()) return;
  load("P1");
}

void CommFullscreenAds::levelMoment() {
  const int64_t span = deps_.config.getInt(AppConfiguration::adsFsSpanSecP1);
  const int64_t solved = deps_.solvedLevels ? deps_.solvedLevels() : 0;
  // Compares solved levels without adding one: with adsFsLevel at 10, ten levels must be solved,
  // while startOrResume is content with nine.
  const bool paced = solved >= deps_.config.getInt(AppConfiguration::adsFsLevel) && !noAds();
  const bool review =
      deps_.device.isiOS && deps_.inFirstReviewWindow && deps_.inFirstReviewWindow();
  // The review case lifts the level condition but not the span, and show still refuses for players
  // without ads.
  if (paced || review) showImmediateWithSpan("P1", span, false);
}

}  // namespace tarvok::game
