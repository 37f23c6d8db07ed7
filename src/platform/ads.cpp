/*
 * Plays ad requests out on timers: a call is recorded, its outcome looked up, and a one-shot timer
 * later sends the matching event to the one listener. A full-screen ad moves from loaded_ to
 * showing_ and ends in finishShow(), reached by its own timer or through closeShowing(), while
 * showSerial_ keeps timers of an ended show from touching the next. A banner is tracked apart in
 * bannerShown_, so it can stand beside a full-screen ad. Events sent before init() has set a
 * listener are dropped, and without attachScreen() the same events go out with nothing drawn.
 */
#include "platform/ads.h"

#include "engine/core/EventLog.h"
#include "engine/core/Timers.h"
#include "engine/display/Shapes.h"
#include "engine/display/Stage.h"
#include "engine/display/Text.h"

namespace tarvok::platform {

using nlohmann::json;

const char* adKindName(AdKind kind) {
  switch (kind) {
    case AdKind::Interstitial:
      return "interstitial";
    case AdKind::RewardedVideo:
      return "rewardedVideo";
    case AdKind::Banner:
      return "banner";
  }
  return "interstitial";
}

// Names are matched exactly, case included. "video" is accepted as a second name, but adKindName()
// gives back "rewardedVideo" for it.
std::optional<AdKind> adKindNamed(const std::string& name) {
  if (name == "interstitial") return AdKind::Interstitial;
  if (name == "rewardedVideo" || name == "video") return AdKind::RewardedVideo;
  if (name == "banner") return AdKind::Banner;
  return std::nullopt;
}

namespace {
// One table serves both directions of the lookup. An outcome without a row here could not be set
// by name, and nameOf() would report it as "fill".
constexpr std::pair<DesktopAdNetwork::Outcome, const char*> kOutcomes[] = {
    {DesktopAdNetwork::Outcome::Fill, "fill"},
    {DesktopAdNetwork::Outcome::NoFill, "noFill"},
    {DesktopAdNetwork::Outcome::FailLoad, "failLoad"},
    {DesktopAdNetwork::Outcome::FailShow, "failShow"},
    {DesktopAdNetwork::Outcome::CloseEarly, "closeEarly"},
    {DesktopAdNetwork::Outcome::WatchEnd, "watchEnd"},
    {DesktopAdNetwork::Outcome::NeverClose, "neverClose"},
};
}  // namespace

std::optional<DesktopAdNetwork::Outcome> DesktopAdNetwork::outcomeNamed(const std::string& name) {
  for (auto& [o, n] : kOutcomes)
    if (name == n) return o;
  return std::nullopt;
}

const char* DesktopAdNetwork::nameOf(Outcome outcome) {
  for (auto& [o, n] : kOutcomes)
    if (o == outcome) return n;
  return "fill";
}

std::optional<DesktopAdNetwork::Start> DesktopAdNetwork::startNamed(const std::string& name) {
  if (name == "normal") return Start::Normal;
  if (name == "slow") return Start::Slow;
  if (name == "never") return Start::Never;
  return std::nullopt;
}

void DesktopAdNetwork::record(json event) {
  events_.record(std::move(event));
}

void DesktopAdNetwork::later(int64_t ms, std::function<void()> fn) {
  timers_.performWithDelay(
      ms, [fn = std::move(fn)](const engine::TimerEvent&) { fn(); }, 1, scope_.owner());
}

void DesktopAdNetwork::send(const std::string& phase, AdKind kind, const std::string& unit,
                            bool isError, const std::string& error) {
  // The listener is looked up at sending time, so an event goes to whichever one the latest init()
  // set.
  if (!listener_) return;
  json data = {{"adUnitId", unit}, {"isError", isError}};
  if (!error.empty()) data["error"] = error;
  listener_(AdSdkEvent{phase, adKindName(kind), kProvider, data.dump()});
}

void DesktopAdNetwork::inject(const AdSdkEvent& event) {
  if (listener_) listener_(event);
}

void DesktopAdNetwork::init(AdSdkListener listener, bool testMode) {
  listener_ = std::move(listener);
  record({{"kind", "adInit"}, {"network", kProvider}, {"testMode", testMode}});
  // A repeated init() swaps the listener but starts no second timer, so "init" is announced at
  // most once.
  if (initCalled_) return;
  initCalled_ = true;
  // started_ then stays false, and loads made with ads on end in "not started".
  if (start_ == Start::Never) return;
  later(start_ == Start::Slow ? kSlowStartMs : kStartMs, [this] {
    started_ = true;
    if (listener_) listener_(AdSdkEvent{"init", "", kProvider, "{}"});
  });
}

void DesktopAdNetwork::setOutcome(AdKind kind, const std::string& unit, Outcome outcome) {
  outcomes_[{kind, unit}] = outcome;
}

// The most specific setting wins: the unit's own outcome, then the kind's default stored under the
// empty unit, then Fill.
DesktopAdNetwork::Outcome DesktopAdNetwork::outcomeFor(AdKind kind, const std::string& unit) const {
  if (auto it = outcomes_.find({kind, unit}); it != outcomes_.end()) return it->second;
  if (auto it = outcomes_.find({kind, ""}); it != outcomes_.end()) return it->second;
  return Outcome::Fill;
}

void DesktopAdNetwork::load(AdKind kind, const std::string& unit, bool consentGiven,
                            const std::string& placement) {
  // The outcome is fixed at the call, but adsOn_ and started_ are read when the timer fires. A
  // load made right after a normal init() therefore succeeds: the start comes at 500 ms, the
  // answer at 800 ms.
  const Outcome outcome = outcomeFor(kind, unit);
  record({{"kind", "adLoad"},
          {"ad", adKindName(kind)},
          {"placement", placement},
          {"network", kProvider},
          {"unit", unit},
          {"consent", consentGiven},
          {"outcome", adsOn_ ? nameOf(outcome) : "off"}});
  later(kLoadMs, [this, kind, unit, outcome] {
    if (!adsOn_) return send("failed", kind, unit, true, "no network");
    if (!started_) return send("failed", kind, unit, true, "not started");
    // Just these two outcomes stop a load. FailShow, CloseEarly, WatchEnd and NeverClose load
    // normally and take effect in show().
    if (outcome == Outcome::NoFill) return send("failed", kind, unit, true, "no fill");
    if (outcome == Outcome::FailLoad) return send("failed", kind, unit, true, "load failed");
    // A set holds one entry per kind and unit, so loading a unit twice before showing it still
    // gives one show.
    loaded_.insert({kind, unit});
    send("loaded", kind, unit);
  });
}

void DesktopAdNetwork::show(AdKind kind, const std::string& unit, const std::string& position,
                            const std::string& placement) {
  const Outcome outcome = outcomeFor(kind, unit);
  const bool loaded = loaded_.count({kind, unit}) > 0;
  record({{"kind", "adShow"},
          {"ad", adKindName(kind)},
          {"placement", placement},
          {"network", kProvider},
          {"unit", unit},
          {"position", position},
          {"loaded", loaded}});
  // A refused show leaves loaded_ as it was, so the ad can be tried again without another load.
  // Just one full-screen ad runs at a time, but a banner may be shown during it.
  if (!adsOn_ || !loaded || outcome == Outcome::FailShow || (showing_ && kind != AdKind::Banner)) {
    later(kShowMs, [this, kind, unit] { send("failed", kind, unit, true, "not shown"); });
    return;
  }
  if (kind == AdKind::Banner) {
    // The banner is not taken out of loaded_, so after hideBanner() it can be shown again without
    // a new load.
    bannerShown_ = unit;
    drawBanner();
    later(kShowMs, [this, unit] { send("displayed", AdKind::Banner, unit); });
    return;
  }
  // A full-screen ad is used up here, before it appears; the next show of this unit needs a fresh
  // load.
  loaded_.erase({kind, unit});
  showing_ = {kind, unit};
  // Starting and ending a show both raise the serial, and each timer below compares its own copy.
  // If show 1 is closed after 50 ms, the serial becomes 2, and the "displayed" timer at 100 ms
  // finds 1 and does nothing.
  const uint64_t serial = ++showSerial_;
  later(kShowMs, [this, kind, unit, outcome, serial] {
    if (serial != showSerial_) return;
    send("displayed", kind, unit);
    const bool video = kind == AdKind::RewardedVideo;
    drawCard(kind, video ? kVideoMs / 1000 : 0);
    if (video) {
      // Fires 15 times, once a second. The card was drawn with 15, these ticks redraw it with 14
      // down to 1, and the last brings left to 0 and draws nothing.
      timers_.performWithDelay(
          1000,
          [this, serial, left = kVideoMs / 1000](const engine::TimerEvent&) mutable {
            if (serial != showSerial_ || !showing_) return;
            if (--left > 0) drawCard(AdKind::RewardedVideo, left);
          },
          static_cast<int>(kVideoMs / 1000), scope_.owner());
    }
    // No closing timer is set, so the ad stays up until closeShowing() ends it, unpaid.
    if (outcome == Outcome::NeverClose) return;
    const bool early = outcome == Outcome::CloseEarly;
    // A video lasts 15000 ms, or 3000 ms when closed early; an interstitial 3000 ms, or 3000 / 3 =
    // 1000 ms.
    const int64_t ms = video ? (early ? kVideoEarlyMs : kVideoMs)
                             : (early ? kInterstitialCloseMs / 3 : kInterstitialCloseMs);
    later(ms, [this, kind, unit, serial, paid = video && !early] {
      if (serial == showSerial_ && showing_) finishShow(kind, unit, paid);
    });
  });
}

// The show is fully ended before any event goes out, so a listener that shows another loaded ad
// from inside "reward" or "closed" is not refused because of this one. "reward" comes before
// "closed", so the pay is known by the time the ad reports its end.
void DesktopAdNetwork::finishShow(AdKind kind, const std::string& unit, bool paid) {
  showing_.reset();
  ++showSerial_;
  removeCard();
  record({{"kind", "adClosed"}, {"ad", adKindName(kind)}, {"unit", unit}, {"paid", paid}});
  if (paid) send("reward", kind, unit);
  send("closed", kind, unit);
}

bool DesktopAdNetwork::closeShowing() {
  if (!showing_) return false;
  // Copies the pair: finishShow() takes the unit by reference and clears showing_ first, which
  // would otherwise destroy the string it still has to send.
  auto [kind, unit] = *showing_;
  finishShow(kind, unit, false);
  return true;
}

void DesktopAdNetwork::hideBanner() {
  record({{"kind", "adHide"}, {"ad", "banner"}, {"network", kProvider}});
  bannerShown_.reset();
  if (bannerView_) bannerView_->removeSelf();
  // Must be emptied as well as removed from the stage, since drawBanner() draws nothing while a
  // view is held.
  bannerView_.reset();
}

bool DesktopAdNetwork::isLoaded(AdKind kind, const std::string& unit) const {
  // Switching ads off hides loaded ads without forgetting them; switching them on again makes them
  // available as before.
  return adsOn_ && loaded_.count({kind, unit}) > 0;
}

double DesktopAdNetwork::bannerHeight(const std::string& unit) const {
  // The unit's banner size is known before one loads, as the network's fixed ad sizes are;
  // without a network there is none.
  return adsOn_ && !unit.empty() ? kBannerHeight : 0;
}

void DesktopAdNetwork::requestTrackingAuthorization() {
  record({{"kind", "adTracking"}, {"network", kProvider}});
}

void DesktopAdNetwork::configure(bool testMode, const std::string& testDeviceId) {
  record({{"kind", "consentConfigure"}, {"testMode", testMode}, {"testDevice", testDeviceId}});
}

void DesktopAdNetwork::loadForm() {
  record({{"kind", "consentForm"}, {"required", consentRequired_}});
}

void DesktopAdNetwork::requirement(std::function<void(const std::string&)> answer) {
  record({{"kind", "consentCheck"}});
  // The switches are read when the answer is given, so a change within these 100 ms still counts.
  later(kShowMs, [this, answer = std::move(answer)] {
    answer(!adsOn_ ? "Unknown" : consentRequired_ ? "ConsentRequired" : "ConsentNotRequired");
  });
}

void DesktopAdNetwork::configure(const std::string& network, const json& keys) {
  walls_[network] = keys;
  record({{"kind", "offerwallConfigure"}, {"network", network}});
}

void DesktopAdNetwork::show(const std::string& network) {
  record({{"kind", "offerwallShow"}, {"network", network}});
}

void DesktopAdNetwork::load(const std::string& network) {
  record({{"kind", "offerwallLoad"}, {"network", network}});
}

void DesktopAdNetwork::refreshCoins(const std::string& network, std::function<void(int64_t)> done) {
  record({{"kind", "offerwallRefresh"}, {"network", network}});
  // Reports 0 coins for every network; an empty callback is allowed.
  later(kShowMs, [done = std::move(done)] {
    if (done) done(0);
  });
}

json DesktopAdNetwork::state() const {
  json loaded = json::array();
  for (auto& [k, u] : loaded_) loaded.push_back({{"ad", adKindName(k)}, {"unit", u}});
  json out = {{"on", adsOn_}, {"started", started_}, {"loaded", loaded}};
  // The "showing" and "banner" keys are left out when there is nothing to report.
  if (showing_) out["showing"] = {{"ad", adKindName(showing_->first)}, {"unit", showing_->second}};
  if (bannerShown_) out["banner"] = *bannerShown_;
  return out;
}

namespace {
engine::Color hex(const char* h) {
  // Text that is not a colour gives a default Color instead of an error.
  return engine::Color::fromHex(h).value_or(engine::Color{});
}
}  // namespace

void DesktopAdNetwork::drawBanner() {
  // One strip serves all units, as it carries no unit name: showing a second banner over the first
  // changes bannerShown_ but not the drawing.
  if (!stage_ || !assets_ || bannerView_) return;
  const double w = stage_->contentWidth();
  // The inset is read once per drawing, so a later change is picked up after the banner is hidden
  // and shown again. With a height of 1000 and an inset of 40, h is 960 and the strip's centre
  // lies at 910.
  const double h = stage_->contentHeight() - (bottomInset_ ? bottomInset_() : 0);
  auto group = stage_->top().add<engine::Group>();
  group->setName("adBanner");
  auto strip = group->add<engine::Rectangle>(w, kBannerHeight);
  strip->setFill(hex("#f4d35e"));
  strip->setPosition(w / 2, h - kBannerHeight / 2);
  engine::TextStyle style;
  style.text = "إعلان تجريبي";
  style.size = 36;
  style.color = hex("#3d3b30");
  auto label = group->add<engine::Text>(*assets_, style);
  label->setPosition(w / 2, h - kBannerHeight / 2);
  bannerView_ = group;
}

void DesktopAdNetwork::drawCard(AdKind kind, int64_t secondsLeft) {
  if (!stage_ || !assets_) return;
  const double w = stage_->contentWidth(), h = stage_->contentHeight();
  // The card is built on the first call of a show; the calls each second replace just the
  // countdown text.
  if (!cardView_) {
    auto group = stage_->top().add<engine::Group>();
    auto back = group->add<engine::Rectangle>(w, h);
    back->setFill(hex("#20242b"));
    back->setPosition(w / 2, h / 2);
    // The card takes every touch and every tap while it is up, as a real ad's own screen
    // does: nothing reaches the game beneath it.
    back->addTouchListener([](const engine::TouchEvent&) { return true; });
    back->addTapListener([](const engine::TapEvent&) { return true; });
    engine::TextStyle title;
    title.text = kind == AdKind::RewardedVideo ? "فيديو تجريبي بمكافأة" : "إعلان تجريبي";
    title.size = 56;
    title.color = hex("#ffffff");
    group->add<engine::Text>(*assets_, title)->setPosition(w / 2, h * 0.42);
    auto close = group->add<engine::Circle>(36);
    close->setFill(hex("#e8e8e8"));
    close->setPosition(w - 70, 90);
    close->addTapListener([this](const engine::TapEvent&) { return closeShowing(); });
    engine::TextStyle cross;
    cross.text = "×";
    cross.size = 52;
    cross.color = hex("#20242b");
    auto x = group->add<engine::Text>(*assets_, cross);
    x->setPosition(w - 70, 88);
    // The cross lies over the circle and would otherwise be hit in its place, though the circle
    // holds the close listener.
    x->setHitTestable(false);
    cardView_ = group;
  }
  if (kind != AdKind::RewardedVideo) return;
  // The old text goes before the new one is added, or the numbers would pile up on each other.
  if (countdown_) countdown_->removeSelf();
  engine::TextStyle count;
  count.text = secondsLeft > 0 ? "المكافأة بعد " + std::to_string(secondsLeft) + " ث" : "";
  count.size = 40;
  count.color = hex("#f4d35e");
  // The cast is unchecked; it holds because cardView_ is set in this method alone, to a Group.
  auto group = std::static_pointer_cast<engine::Group>(cardView_);
  countdown_ = group->add<engine::Text>(*assets_, count);
  countdown_->setPosition(w / 2, h * 0.52);
}

void DesktopAdNetwork::removeCard() {
  if (cardView_) cardView_->removeSelf();
  // Both pointers are dropped so that the next show builds a new card; the countdown text is a
  // child of the card and leaves the stage with it.
  cardView_.reset();
  countdown_.reset();
}

}  // namespace tarvok::platform
