/*
 * Decides which offers can be made for a resource, builds their buttons and carries out the taps.
 * The list and the single best button both pass through isPossible and then buildHintButton, whose
 * tap listener turns the icon and calls take. Share only hands its award to the caller's action,
 * while rate and follow go through countAndPayLater, which stores a due record and starts a timer.
 * That timer and payDueAwards both end in payDue, which removes the record before paying, so
 * whichever comes second finds nothing. Configured awards are validated on reading and fall back
 * to defaults.
 */
#include "game/offers/HintUtils.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Timers.h"
#include "engine/display/Image.h"
#include "engine/display/Text.h"
#include "engine/tween/Transitions.h"
#include "game/ads/AdFaces.h"
#include "game/config/app_configuration.h"
#include "game/persistence/JsonValue.h"
#include "game/persistence/app_settings.h"
#include "game/persistence/ioUtils.h"
#include "game/social/Browser.h"
#include "game/social/comm_follow.h"
#include "game/time/NetworkClock.h"
#include "game/ui/textStyle.h"
#include "game/ui/utils.h"
#include "game/wallet/coinsManager.h"

namespace tarvok::game {

namespace {

using nlohmann::json;

// Dark words on the pale bar.
constexpr engine::Color kInk{0.30, 0.30, 0.30, 1};

// A whole number from 0 up to the wallet's cap.
std::optional<int64_t> wholeAward(const json& v) {
  const auto d = json_value::number(v);
  // Fractions are refused before the range is looked at: 2.5 gives nothing rather than being
  // rounded to a payable amount.
  if (!d || *d != std::floor(*d)) return std::nullopt;
  return json_value::integerIn(v, 0, Resources::kMaxCount);
}

// Spins can be won by video but are not in kKinds, so the video award table accepts one key more
// than the offers do.
bool isVideoResource(const std::string& key) {
  return key == "spins" || HintUtils::isKind(key);
}

}  // namespace

HintUtils::HintUtils(HintUtilsServices services) : s_(services) {}

bool HintUtils::isKind(const std::string& kind) {
  return std::any_of(std::begin(kKinds), std::end(kKinds),
                     [&](const char* k) { return kind == k; });
}

const HintUtils::Look* HintUtils::lookOf(const std::string& offer) {
  for (const Look& look : kLooks) {
    if (offer == look.offer) return &look;
  }
  return nullptr;
}

const char* HintUtils::kindIcon(const std::string& kind) {
  if (kind == "hintRadar") return "res/ui/wheel_icon_hint_radar.png";
  if (kind == "hintCompass") return "res/ui/wheel_icon_hint_compass.png";
  if (kind == "hintThree") return "res/ui/wheel_icon_hint_1of3.png";
  return "res/ui/wheel_icon_hint_pin.png";
}

// An award of 3 reads "+3" and 0 reads "+0"; only exactly 1 loses its number.
std::string HintUtils::awardLabel(std::optional<int64_t> award) {
  if (!award) return "++";
  if (*award == 1) return "+";
  std::string label = "+";
  label += std::to_string(*award);
  return label;
}

// A name that matches no branch is credited as pins, so a caller holding an unchecked name must
// test it first, as payDue does with isKind.
Change HintUtils::changeOf(const std::string& kind, int64_t amount) {
  Change c;
  if (kind == "hintRadar") {
    c.hintRadar = amount;
  } else if (kind == "hintCompass") {
    c.hintCompass = amount;
  } else if (kind == "hintThree") {
    c.hintThree = amount;
  } else if (kind == "spins") {
    c.spins = amount;
  } else {
    c.pins = amount;
  }
  return c;
}

// One bad entry rejects the whole table: {"pins": 2, "gems": 1} falls back to the default table
// even though its pins entry is fine. An empty object is valid and gives 1 for any resource.
int64_t HintUtils::videoAwardOf(const AppConfiguration& configuration,
                                const std::string& resource) {
  const auto valid = [](const json& table) {
    if (!table.is_object()) return false;
    for (const auto& [key, value] : table.items()) {
      if (!isVideoResource(key) || !wholeAward(value)) return false;
    }
    return true;
  };
  json table = configuration.get(AppConfiguration::videoAward);
  if (!valid(table)) {
    engine::logLine(kTag,
                    "the video award is not a record of resources with whole numbers from "
                    "0 up; using its default");
    table = configuration.defaultOf(AppConfiguration::videoAward);
  }
  // The default table does not go through valid, so its shape and the entry found in it are
  // checked here, with 1 as the last resort.
  if (!table.is_object()) return 1;
  auto it = table.find(resource);
  if (it == table.end()) return 1;
  return wholeAward(*it).value_or(1);
}

std::optional<int64_t> HintUtils::award(const std::string& offer, const std::string& kind) const {
  if (offer == kDownload || offer == kBuy) return std::nullopt;
  if (offer == kWatch) return videoAwardOf(s_.appConfiguration, kind);
  const char* key =
      kind == "pins" ? AppConfiguration::socialPinAward : AppConfiguration::socialHintAward;
  const json value = s_.appConfiguration.get(key);
  // An unset value takes the fallback of 3 silently; this test comes before wholeAward so that
  // only a value that is present but wrong is logged.
  if (value.is_null()) return kSocialFallback;
  if (auto n = wholeAward(value)) return n;
  std::string message = key;
  message += " is not a whole number from 0 up; using its default";
  engine::logLine(kTag, message);
  return wholeAward(s_.appConfiguration.defaultOf(key)).value_or(kSocialFallback);
}

// Looks only at the current state and changes nothing, so the answer can differ from one call to
// the next as the clock synchronises, a counter rises or a video becomes ready. An unknown offer
// name is not possible.
bool HintUtils::isPossible(const std::string& offer, bool fullList) const {
  const bool synced = s_.networkClock.isSynced();
  if (offer == kRate) {
    return !s_.utils.withReviewGuy(2) && synced &&
           s_.appSettings.getInt(AppSettings::rateTimes) == 0;
  }
  if (offer == kFollow) {
    if (!synced || s_.appSettings.getInt(AppSettings::followUsCount) != 0) return false;
    const auto link = s_.commFollow.getMyNetworkLink();
    return link && !link->empty();
  }
  if (offer == kShare) {
    // With no shares yet both forms offer it; after one share only the full list does (1 < 2 but
    // not 1 < 1); after two neither does.
    return synced && s_.appSettings.getInt(AppSettings::shareTimes) < (fullList ? 2 : 1);
  }
  if (offer == kWatch) return s_.video && s_.video->isAvailable();
  if (offer == kDownload) return s_.offerwalls && s_.offerwalls->isEnabled();
  return offer == kBuy;
}

std::string HintUtils::nextOffer() const {
  for (const char* offer : kBestOrder) {
    if (isPossible(offer, false)) return offer;
  }
  // The loop ends at kBuy, which isPossible accepts unconditionally, so this return merely
  // completes the function.
  return kBuy;
}

std::vector<std::string> HintUtils::allOffers() const {
  std::vector<std::string> out;
  for (const char* offer : kListOrder) {
    if (isPossible(offer, true)) out.emplace_back(offer);
  }
  return out;
}

// Returns null, with nothing added to the parent, when the offer has no Look. The tap listener
// keeps its own copies of the offer, kind and action but a bare pointer to this object, so
// HintUtils must outlive the button.
engine::DisplayPtr HintUtils::buildHintButton(engine::Group& parent, const std::string& kind,
                                              const std::string& offer, Action action, double y) {
  const Look* look = lookOf(offer);
  if (!look) {
    engine::logLine(kTag, "no offer \"" + offer + "\"");
    return nullptr;
  }
  engine::Assets& assets = s_.engine.assets();
  auto button = parent.add<engine::Group>();
  button->setName(std::string("offer.") + offer);
  button->setPosition(0, y);

  auto bar = button->add<engine::Image>(assets, kBar);
  bar->setPosition(0, 3.5);
  auto disc = button->add<engine::Image>(assets, kDisc);
  disc->setPosition(177, 0);
  if (auto c = engine::Color::fromHex(look->color)) disc->setTint(*c);
  auto icon = button->add<engine::Image>(assets, look->icon);
  icon->setName("offerIcon");
  icon->setPosition(175, 0);

  engine::TextStyle labelStyle = textStyle(look->label, s_.utils.mainFont(), 35);
  labelStyle.color = kInk;
  auto label = button->add<engine::Text>(assets, labelStyle);
  label->setName("offerLabel");

  const bool pins = kind == "pins";
  const double side = pins ? 50 : 45;
  auto kindImage = button->add<engine::Image>(assets, kindIcon(kind));
  kindImage->setName("offerKind");
  kindImage->setSize(side, side);
  // For pins the icon's centre is -177 + 0.5 x 50 = -152, for a hint kind -177 + 0.6 x 45 = -150.
  // The award's right edge below follows from it: -152 - 25 - 4 = -181 for pins, -150 - 22.5 - 4 =
  // -176.5 for a hint.
  kindImage->setPosition(-177 + (pins ? 0.5 : 0.6) * side, 0);

  engine::TextStyle awardStyle = textStyle(awardLabel(award(offer, kind)), s_.utils.numFont(), 42);
  awardStyle.color = kInk;
  auto awardText = button->add<engine::Text>(assets, awardStyle);
  awardText->setName("offerAward");
  // Left of the kind's icon with a small gap, and inside the bar: a wide number is made smaller
  // rather than run over the icon or off the bar's end.
  const double right = kindImage->x() - side / 2 - kAwardGap;
  const double left = -bar->width() / 2 + kBarEnd;
  if (awardText->width() > right - left) {
    Utils::fixTextSize(*awardText, 42, right - left, bar->height());
  }
  // The width is read again here because fixTextSize may have shrunk the text; with the old width
  // the right edge would drift away from the icon.
  awardText->setPosition(right - awardText->width() / 2, 0);

  s_.utils.addTouchEffects(*button);
  // Held weakly, so the listener does not keep the icon alive once it has left the display tree.
  engine::DisplayWeak iconWeak = icon;
  button->addTapListener([this, offer, kind, action, iconWeak](const engine::TapEvent&) {
    if (auto i = iconWeak.lock()) {
      // One full turn of the icon.
      s_.engine.transitions().cancelObject(*i);
      // A finished turn ends at 360, from where another turn to 360 would not move; starting again
      // from 0 also gives a second quick tap its full turn.
      i->setRotation(0);
      engine::TransitionOptions o;
      o.time = kTurnMs;
      s_.engine.transitions().to(*i, {{"rotation", 360}}, o);
    }
    take(offer, kind, action);
    return true;
  });
  return button;
}

engine::DisplayPtr HintUtils::getNextHintButton(engine::Group& parent, const std::string& kind,
                                                Action action, double y) {
  return buildHintButton(parent, kind, nextOffer(), std::move(action), y);
}

HintUtils::ButtonList HintUtils::getAllHintButtons(engine::Group& parent, const std::string& kind,
                                                   Action action, double y, double step) {
  ButtonList list;
  double at = y;
  for (const std::string& offer : allOffers()) {
    if (auto b = buildHintButton(parent, kind, offer, action, at)) list.buttons.push_back(b);
    at += step;
  }
  // The end lies two thirds of a step below the last row's centre. With y = 100, step = 90 and
  // four rows, the last row is at 370 and the end is 100 + 360 - 30 = 430.
  list.end = y + static_cast<double>(list.buttons.size()) * step - step / 3;
  return list;
}

// Watch and download run the action before their own screen opens, so the caller can prepare; rate
// and follow run it after the tap has been counted. Any name not handled here, buy included, only
// reaches the action.
void HintUtils::take(const std::string& offer, const std::string& kind, const Action& action) {
  engine::logLine(kTag, "offer taken: " + offer + " for " + kind);
  if (offer == kWatch) {
    if (action) action(offer, nullptr);
    // Nothing shows when no video is ready, and nothing is paid.
    if (s_.video) s_.video->show();
  } else if (offer == kRate) {
    s_.utils.showRater();
    countAndPayLater(kRate, AppSettings::rateTimes, kind, kRateAwardMs);
    if (action) action(offer, nullptr);
  } else if (offer == kFollow) {
    if (const auto link = s_.commFollow.getMyNetworkLink()) s_.browser.openURL(*link);
    countAndPayLater(kFollow, AppSettings::followUsCount, kind, kFollowAwardMs);
    if (action) action(offer, nullptr);
  } else if (offer == kShare) {
    // The action gets a pointer to this local, valid only during the call; a caller that needs the
    // award later must copy it. Nothing is paid or counted here for a share.
    const Change award = changeOf(kind, this->award(kShare, kind).value_or(kSocialFallback));
    if (action) action(offer, &award);
  } else if (offer == kDownload) {
    if (action) action(offer, nullptr);
    if (s_.offerwalls) s_.offerwalls->show();
  } else {
    if (action) action(offer, nullptr);
  }
}

void HintUtils::countAndPayLater(const char* offer, const char* counter, const std::string& kind,
                                 int64_t delayMs) {
  AppSettings& settings = s_.appSettings;
  // The count before this tap decides everything below: at 0 the award is recorded and a timer
  // started, at 1 or more only the counter rises.
  const int64_t times = settings.getInt(counter);
  {
    // The count and the award due are stored together: a tap is paid once whatever happens.
    IoUtils::Transaction tx(settings.io());
    if (times == 0) {
      json due = settings.get(AppSettings::offerAwardsDue);
      if (!due.is_object()) due = json::object();
      due[offer] = changeOf(kind, award(offer, kind).value_or(kSocialFallback)).toJson();
      settings.set(AppSettings::offerAwardsDue, due);
    }
    settings.set(counter, times + 1);
  }
  if (times != 0) return;
  const std::string name = offer;
  // The timer passes just the offer's name, and payDue reads the amount from the settings. If the
  // timer never fires, the stored record is still there for payDueAwards.
  s_.engine.timers().after(
      delayMs, [this, name] { payDue(name); }, scope_.owner());
}

// May be called more than once for an offer: the first call erases the entry, and a later one
// returns at the lookup without paying.
void HintUtils::payDue(const std::string& offer) {
  AppSettings& settings = s_.appSettings;
  json due = settings.get(AppSettings::offerAwardsDue);
  if (!due.is_object() || !due.contains(offer)) return;
  // A copy, since the erase on the next line destroys the entry it comes from.
  const json record = due[offer];
  due.erase(offer);
  // Stays open until the function returns, so it spans both the removal of the record and the
  // wallet update.
  IoUtils::Transaction tx(settings.io());
  // When the last entry goes, null is stored instead of an empty object, which lets payDueAwards
  // return at once.
  settings.set(AppSettings::offerAwardsDue, due.empty() ? json() : due);
  // A stored award of anything but one known resource with a whole amount pays nothing.
  std::optional<int64_t> amount;
  std::string kind;
  // The order matters: the key is read only after the record is known to be an object with exactly
  // one entry.
  if (record.is_object() && record.size() == 1 && isKind(record.begin().key())) {
    kind = record.begin().key();
    amount = wholeAward(record.begin().value());
  }
  if (!amount) {
    engine::logLine(kTag, "a due " + offer + " award that is not an award was dropped");
    return;
  }
  s_.coinsManager.update(changeOf(kind, *amount));
}

// Pays without the usual delay, so it belongs at the start of a game; called while a timer is
// pending it would pay early, and the timer would then find nothing.
void HintUtils::payDueAwards() {
  const json due = s_.appSettings.get(AppSettings::offerAwardsDue);
  if (due.is_null()) return;
  if (!due.is_object()) {
    engine::logLine(kTag, "the due offer awards are not a record; dropped");
    s_.appSettings.set(AppSettings::offerAwardsDue, json());
    return;
  }
  std::vector<std::string> offers;
  for (const auto& [offer, record] : due.items()) offers.push_back(offer);
  for (const std::string& offer : offers) {
    if (offer != kRate && offer != kFollow) {
      engine::logLine(kTag, "a due award of no delayed offer (\"" + offer + "\") was dropped");
      // Read afresh because payDue may have changed the stored record earlier in this loop;
      // writing back the copy taken at the top would restore awards already paid.
      json rest = s_.appSettings.get(AppSettings::offerAwardsDue);
      rest.erase(offer);
      s_.appSettings.set(AppSettings::offerAwardsDue, rest.empty() ? json() : rest);
      continue;
    }
    engine::logLine(kTag, "the " + offer + " award a closed game left due is paid");
    payDue(offer);
  }
}

}  // namespace tarvok::game
