/*
 * Builds the wheel scene and carries a turn from the tap to the payout. The tap starts the wheel,
 * then takes a spin from the wallet and stores the drawn prize's record as pending, in one
 * transaction; when the wheel reports the end of the turn, the prize is granted and the record
 * cleared, in another. A record still stored at start-up marks a turn that was never paid, and
 * payPendingWheelPrize settles it. Wallet changes reach the counters and the spin button through
 * the OnCoinsChanged subscription. Leaving ends the subscription and the timers before a running
 * turn is finished early.
 */
#include "game/rewards/scene_wheel.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Timers.h"
#include "engine/display/Image.h"
#include "engine/display/Shapes.h"
#include "engine/display/Stage.h"
#include "engine/display/Text.h"
#include "engine/scene/SceneManager.h"
#include "engine/tween/Transitions.h"
#include "game/achievements/Aches.h"
#include "game/common/sceneNavigation.h"
#include "game/config/app_configuration.h"
#include "game/config/comm_device.h"
#include "game/persistence/app_settings.h"
#include "game/persistence/comm_eventRecorder.h"
#include "game/persistence/ioUtils.h"
#include "game/rewards/prize.h"
#include "game/services/comm_analytics.h"
#include "game/services/crash_report.h"
#include "game/store/AddCoins.h"
#include "game/time/NetworkClock.h"
#include "game/ui/Sounds.h"
#include "game/ui/popup.h"
#include "game/ui/textStyle.h"
#include "game/ui/utils.h"
#include "game/wallet/coinsManager.h"

namespace tarvok::game {

namespace {

constexpr const char* kTag = "scene_wheel";
constexpr const char* kFooter = "res/ui/wheel_footer_dark.png";
constexpr const char* kHome = "res/ui/button_home.png";
constexpr const char* kSpinPicture = "res/ui/wheel_button_spin.png";
constexpr const char* kVideoPicture = "res/ui/wheel_button_spinagain.png";
constexpr const char* kBuyPicture = "res/ui/wheel_button_spinbuy.png";
// Room for a counter's number left of its picture.
constexpr double kNumberRoom = 56;
// Full size of a header number; repaintCounters starts from it each time before it shrinks a wide
// one.
constexpr double kNumberSize = 45;
constexpr double kNumberGap = 6;  // between a count and the picture or button to its left

}  // namespace

SceneWheel::SceneWheel(WheelServices& services) : services_(services) {}

SceneWheel::~SceneWheel() = default;

// Lays out the scene from back to front, since later additions lie above earlier ones. Parameters
// are optional: without them the way home leads to kDefaultReturn.
void SceneWheel::create(engine::Group& view, const nlohmann::json& params) {
  if (params.is_object()) {
    if (auto r = params.find("returnTo"); r != params.end() && r->is_string() && !r->empty())
      returnTo_ = r->get<std::string>();
    // Kept as raw JSON, whatever its type, because the scene only hands it back in onHome.
    if (auto b = params.find("boardLevel"); b != params.end()) boardLevel_ = *b;
  }
  engine::Engine& engine = services_.engine;
  const double W = engine.stage().contentWidth();
  const double H = engine.stage().contentHeight();
  // Below a content width of 720 the wheel and buttons shrink with the width: 640 gives 0.25 +
  // 0.75 * 0.8 = 0.85. From 720 up they keep their full size.
  const double scale = W < 0.9 * 800 ? 0.25 + 0.75 * W / 800 : 1;

  // The footer lies behind everything.
  auto footer = view.add<engine::Image>(engine.assets(), kFooter, engine::Folder::Resource, W, 221);
  footer->setName("wheelFooter");
  footer->setPosition(W / 2, H - 221.0 / 2);

  const nlohmann::json prizes =
      FortuneWheel::prizeList(services_.appConfiguration.get(AppConfiguration::wheelPrizes),
                              services_.appConfiguration.defaultOf(AppConfiguration::wheelPrizes));
  auto holder = view.add<engine::Group>();
  holder->setName("wheelHolder");
  // Kept in a member because spinComplete places the prize dialog by it, long after this layout is
  // done.
  wheelY_ = H * 2 / 5;
  holder->setPosition(W / 2, wheelY_);
  holder->setScale(scale);
  FortuneWheelServices ws{engine, services_.random, services_.sounds, services_.utils,
                          PrizeServices{engine.assets(), services_.coinsManager}};
  // The callback holds a bare pointer to the scene. That works because the scene owns the wheel
  // and declares it last, so the wheel is destroyed before the members the callback uses.
  wheel_ = std::make_unique<FortuneWheel>(
      ws, *holder, prizes,
      FortuneWheelSettings{[this](std::shared_ptr<Prize> prize, int) { spinComplete(prize); }});

  // Any spin in the wallet at opening counts here, daily or not. It entitles the visit to one
  // video offer, which spinComplete uses up.
  hasNewDay_ = services_.coinsManager.spins() > 0;
  buildButtons(view, scale);
  buildHeader(view);
  // Subscribed last, because the handler touches the buttons and counters built just above.
  coinsSub_ = engine.events().subscribe<OnCoinsChanged>(
      [this](const OnCoinsChanged& e) { onCoinsChanged(e); });
}

// Builds three buttons at nearly the same spot. They overlap, so showOnly must keep just one of
// them visible at a time.
void SceneWheel::buildButtons(engine::Group& view, double scale) {
  engine::Engine& engine = services_.engine;
  Utils& utils = services_.utils;
  const double W = engine.stage().contentWidth();
  const double y = engine.stage().contentHeight() * 3 / 4;

  spinButton_ = view.add<engine::Group>();
  spinButton_->setName("spinButton");
  spinButton_->setPosition(W / 2, y);
  spinButton_->setScale(scale);
  spinButton_->add<engine::Image>(engine.assets(), kSpinPicture);
  spinButton_->add<engine::Text>(engine.assets(), textStyle(kSpinText, utils.mainFont(), 60))
      ->setPosition(36, -12);
  count_ = MorphingLabel::newLabel(engine.assets(), engine.transitions(), *spinButton_,
                                   textStyle("", utils.numFont(), 60));
  count_->label().setName("spinCount");
  // The count stands left of the word, clear of it.
  count_->label().setPosition(-100, -6);
  count_->setText(std::to_string(services_.coinsManager.spins()));
  Utils::fixTextSize(count_->label(), 60, 80, 80);
  utils.addTouchEffects(*spinButton_);
  spinButton_->addTapListener([this](const engine::TapEvent&) {
    onSpinTap();
    return true;
  });

  videoButton_ = view.add<engine::Group>();
  videoButton_->setName("videoSpinButton");
  videoButton_->setPosition(W / 2 + 5, y);
  videoButton_->setScale(scale);
  videoButton_->add<engine::Image>(engine.assets(), kVideoPicture);
  auto videoText =
      videoButton_->add<engine::Text>(engine.assets(), textStyle(kVideoText, utils.mainFont(), 46));
  videoText->setPosition(40, -26);
  videoButton_->add<engine::Text>(engine.assets(), textStyle(kVideoLine, utils.mainFont(), 32))
      ->setPosition(40, -26 + videoText->height() / 2 + 10);
  utils.addTouchEffects(*videoButton_);
  videoButton_->addTapListener([this](const engine::TapEvent&) {
    onVideoTap();
    return true;
  });

  buyButton_ = view.add<engine::Group>();
  buyButton_->setName("buySpinsButton");
  buyButton_->setPosition(W / 2, y);
  buyButton_->setScale(scale);
  buyButton_->add<engine::Image>(engine.assets(), kBuyPicture);
  auto buyText =
      buyButton_->add<engine::Text>(engine.assets(), textStyle(kBuyText, utils.mainFont(), 32));
  buyText->setPosition(40, -32 + 8);
  buyButton_->add<engine::Text>(engine.assets(), textStyle(kBuyLine, utils.mainFont(), 38))
      ->setPosition(40, -32 + 8 + buyText->height() / 2 + 20);
  utils.addTouchEffects(*buyButton_);
  buyButton_->addTapListener([this](const engine::TapEvent&) {
    onBuyTap();
    return true;
  });

  // The video button is not offered on opening; it can appear only after a turn has used up the
  // spins.
  showOnly(services_.coinsManager.spins() > 0 ? spinButton_.get() : buyButton_.get());
}

// Builds the translucent bar, the home button and four counters. The bar grows by the safe area's
// top inset, and its contents are centred in the part below that inset.
void SceneWheel::buildHeader(engine::Group& view) {
  engine::Engine& engine = services_.engine;
  const double W = engine.stage().contentWidth();
  const double top = services_.commDevice.safeAreaTop;
  const double barH = kHeaderHeight + top;
  auto bar = view.add<engine::Rectangle>(W, barH);
  bar->setName("wheelHeader");
  bar->setFill({0, 0, 0, 1});
  bar->setAlpha(0.35);
  bar->setPosition(W / 2, barH / 2);

  const double midY = top + kHeaderHeight / 2;
  const double homeSize = 0.7 * kHeaderHeight;
  auto home =
      view.add<engine::Image>(engine.assets(), kHome, engine::Folder::Resource, homeSize, homeSize);
  home->setName("homeButton");
  home->setPosition(0.7 * homeSize, midY);
  services_.utils
      .addTouchArea({.parent = &view,
                     .object = home.get(),
                     .widthMult = 1.3,
                     .heightMult = 1.2,
                     .sound = "tap",
                     .onTap = [this](const engine::TapEvent&) { onHome(); }})
      ->setName("homeButton.touch");

  struct Spec {
    const char* picture;
    const char* name;
    Counter* counter;
  };
  // Listed from right to left: the radar counter sits at the screen's right edge and the pins end
  // up nearest the home button. The room calculation below relies on this order.
  const Spec specs[] = {{"res/ui/wheel_icon_hint_radar.png", "counterRadar", &radar_},
                        {"res/ui/wheel_icon_hint_compass.png", "counterCompass", &compass_},
                        {"res/ui/wheel_icon_hint_1of3.png", "counterThree", &three_},
                        {"res/ui/wheel_icon_pin.png", "counterPins", &pins_}};
  double x = 0;
  bool first = true;
  std::vector<double> iconRight;
  for (const Spec& s : specs) {
    auto icon = view.add<engine::Image>(engine.assets(), s.picture);
    icon->setName(s.name);
    const double w = icon->width();
    // Each picture steps left from the one before, leaving room for that one's number. At a width
    // of 800 with pictures 60 wide, the first centre is 800 - 36 = 764 and the second 764 - 1.2 *
    // (60 + 56) = 624.8.
    x = first ? W - 0.6 * w : x - 1.2 * (w + kNumberRoom);
    first = false;
    icon->setPosition(x, midY);
    iconRight.push_back(x + w / 2);
    s.counter->number = view.add<engine::Text>(
        engine.assets(), textStyle("0", services_.utils.numFont(), kNumberSize));
    std::string numberName = s.name;
    numberName.append(".count");
    s.counter->number->setName(numberName);
    // Anchored at its right edge, so more digits extend the number to the left and its distance
    // from its own picture stays the same.
    s.counter->number->setAnchor(1, 0.5);
    s.counter->number->setPosition(x - w / 2 - 6, midY + 3);
  }
  // A number reaches left towards the next picture, the last one towards the home button.
  const double homeRight = home->x() + homeSize / 2;
  // A second pass is needed because a number's limit is the right edge of the next picture, which
  // is not yet placed while its own is being laid out. In the example above, the first number ends
  // at 764 - 30 - 6 = 728, the next picture at 654.8, and the room is 728 - 654.8 - 6 = 67.2.
  for (size_t i = 0; i < std::size(specs); ++i) {
    const double left = i + 1 < std::size(specs) ? iconRight[i + 1] : homeRight;
    specs[i].counter->room = specs[i].counter->number->x() - left - kNumberGap;
  }
  repaintCounters();
}

// Rereads the balances from the wallet instead of taking them from an event, so buildHeader can
// use it for the first painting as well.
void SceneWheel::repaintCounters() {
  const Resources r = services_.coinsManager.resources();
  // A count too wide for its room (a hundred pins and more on a narrow phone) shrinks rather
  // than run over the picture or the home button to its left.
  auto show = [](Counter& c, int64_t value) {
    c.number->setText(std::to_string(value));
    // Back to full size before measuring; otherwise a number that once shrank would stay small
    // after its value became short again.
    c.number->setFontSize(kNumberSize);
    if (c.room > 0 && c.number->width() > c.room) {
      Utils::fixTextSize(*c.number, kNumberSize, c.room, 2 * kNumberSize);
    }
  };
  show(radar_, r.hintRadar);
  show(compass_, r.hintCompass);
  show(three_, r.hintThree);
  show(pins_, r.pins);
}

// Compares by identity, so a pointer to none of the three buttons hides them all.
void SceneWheel::showOnly(engine::DisplayObject* button) {
  spinButton_->setVisible(button == spinButton_.get());
  videoButton_->setVisible(button == videoButton_.get());
  buyButton_->setVisible(button == buyButton_.get());
}

// Acts only once the scene is on screen. The shake and the popups would otherwise start during the
// transition.
void SceneWheel::show(engine::Phase phase, const nlohmann::json&) {
  if (phase == engine::Phase::Will) return;
  services_.crashReport.log("scene_wheel did show");
  manager().removeHidden();
  services_.sceneNavigation.returnTo = returnTo_;
  services_.sceneNavigation.onBack.drop();
  // The timer belongs to motions_, which hide resets, so it cannot fire into a scene that is
  // leaving.
  services_.engine.timers().after(
      kShakeAfterMs,
      [this] {
        // Asked when the timer fires, not when it is set: a quick tap may have spent the last spin
        // in between.
        if (services_.coinsManager.spins() > 0 && spinButton_->isVisible())
          services_.utils.shakeIt(*spinButton_);
      },
      motions_.owner());
  // At most one popup per showing. The general help comes first, once per recorded mark; the hint
  // about the connection waits for a later visit that has no spins and no synced clock.
  if (!services_.eventRecorder.hasOccured(kSeenHelp)) {
    infoPopup(kHelpTitle, kHelpText);
    services_.eventRecorder.record(kSeenHelp);
  } else if (services_.coinsManager.spins() <= 0 && !services_.networkClock.isSynced()) {
    infoPopup(kHelpTitle, kNoClockText);
  }
}

// Works in two steps: before the transition it settles what is owed, after it the scene is taken
// down.
void SceneWheel::hide(engine::Phase phase) {
  if (phase == engine::Phase::Will) {
    // Set before finishNow, so that spinComplete pays the prize but leaves the buttons alone and
    // opens no dialog over a departing scene.
    leaving_ = true;
    // Dropped before the payout below, so the wallet change it causes no longer repaints this
    // scene.
    coinsSub_.reset();
    motions_.reset();
    // A turn cut short by leaving still pays: its spin was taken when it began.
    if (wheel_ && wheel_->spinning()) {
      engine::logLine(kTag, "left while the wheel turned; its prize is granted");
      wheel_->finishNow();
    }
    return;
  }
  // By now a running turn was already finished in the first step, so nothing unpaid is cancelled
  // here.
  if (wheel_) wheel_->cancel();
  manager().removeScene(name());
}

void SceneWheel::infoPopup(const char* title, const char* text) {
  PopupOptions o{.width = std::string("a"),
                 .height = 400,
                 .title = std::string(title),
                 .text = std::string(text),
                 .positiveText = std::string(kOk)};
  services_.popup.show(std::move(o));
}

// Starts a turn and charges for it. spinEnabled_ stays false from here until spinComplete sets it
// again, which keeps a second tap from taking another spin during the same turn.
void SceneWheel::onSpinTap() {
  CoinsManager& coins = services_.coinsManager;
  if (!spinEnabled_ || leaving_ || coins.spins() <= 0 || !wheel_ || wheel_->spinning()) return;
  spinEnabled_ = false;
  Change take;
  // Daily spins are used up before the others.
  if (coins.dailySpins() > 0) {
    take.dailySpins = -1;
  } else {
    take.spins = -1;
  }
  // The wheel starts before anything is charged: a refused start costs no spin, and the slot must
  // be drawn before its prize can be stored below.
  if (!wheel_->spin()) {
    spinEnabled_ = true;
    return;
  }
  {
    // The spin taken and the prize it drew are written together, so a turn cut short by the
    // process dying is paid at the next start, never lost and never paid twice.
    IoUtils::Transaction tx(services_.appSettings.io());
    // The count morphs to the new number; the wallet's own announcement of it must not set it
    // first, or the morph would find nothing to change.
    takingSpin_ = true;
    coins.update(take);
    takingSpin_ = false;
    // The raw record is stored because payPendingWheelPrize rebuilds the prize from it in a new
    // process, where this wheel no longer exists.
    services_.appSettings.set(AppSettings::wheelPendingPrize,
                              wheel_->prizeAt(wheel_->lastSlot())->record());
  }
  count_->morphText(std::to_string(coins.spins()), kMorphMs);
  services_.analytics.reportOnce("Wheel");
}

// Called when a turn ends, also when hide cuts it short. Payment comes first and unconditionally;
// what follows concerns only the screen.
void SceneWheel::spinComplete(const std::shared_ptr<Prize>& prize) {
  {
    // The prize and the achievement it earns are written together.
    IoUtils::Transaction tx(services_.appSettings.io());
    prize->grant();
    if (prize->surprise()) services_.aches.unlock("lucky");
    // Null means nothing is pending. Clearing it in the same transaction as the grant keeps the
    // next start from paying this prize again.
    services_.appSettings.set(AppSettings::wheelPendingPrize, nlohmann::json());
  }
  // The prize is already paid at this point, so returning early skips only the buttons and the
  // dialog.
  if (leaving_ || manager().currentSceneName() != kName) return;
  spinEnabled_ = true;
  if (services_.coinsManager.spins() <= 0) {
    // One video offer per visit. Opened with one spin, the scene offers a video after that turn;
    // once the earned spin is used too, the buy button appears. If no video is available, the
    // offer is not used up.
    if (hasNewDay_ && services_.ads.video && services_.ads.video->isAvailable()) {
      showOnly(videoButton_.get());
      hasNewDay_ = false;
    } else {
      showOnly(buyButton_.get());
    }
  }
  // The dialog opens the gift on a copy: the slot stays a surprise for the next spin.
  services_.utils.showPrizeDialog(view(), std::make_shared<Prize>(*prize), wheelY_);
}

// Only opens the video; the spin it earns is not added here. When one arrives in the wallet,
// onCoinsChanged brings the spin button back.
void SceneWheel::onVideoTap() {
  if (services_.coinsManager.spins() > 0) return;
  if (services_.ads.video && services_.ads.video->isAvailable()) {
    // Written before the ad opens, so the purpose is already stored while the video runs.
    services_.appSettings.set(AppSettings::VidwatchedFor, "spins");
    services_.ads.video->show();
    return;
  }
  infoPopup(kNoVideoTitle, kNoVideoText);
}

// Purchases open only on iOS; elsewhere a popup says that buying will come later.
void SceneWheel::onBuyTap() {
  if (services_.commDevice.isiOS) {
    services_.addCoins.showBuyDialog(view());
    return;
  }
  infoPopup(kBuyTitle, kBuySoonText);
}

void SceneWheel::onHome() {
  // Once the transition has begun, further taps must not request the ad or the scene change again.
  if (leaving_) return;
  if (services_.ads.fullscreen)
    services_.ads.fullscreen->showImmediateWithSpan(
        "enterance", services_.appConfiguration.getInt(AppConfiguration::adsFsSpanSec), false);
  services_.sceneNavigation.onBack.drop();
  engine::SceneOptions o;
  o.effect = engine::SceneEffect::SlideRight;
  o.time = kSlideMs;
  // The level goes back under the key puzzleIndex, although it arrived as boardLevel. It is null
  // if the scene was opened without one.
  o.params = {{"puzzleIndex", boardLevel_}};
  manager().gotoScene(returnTo_, o);
}

// At zero spins the buttons are left as they are: taking the last spin announces zero while the
// wheel still turns, and spinComplete chooses the next button when it stops. Prizes show up in the
// header through this event, so spinComplete does not repaint the counters itself.
void SceneWheel::onCoinsChanged(const OnCoinsChanged& e) {
  if (e.resources.spins > 0) {
    showOnly(spinButton_.get());
    if (!takingSpin_) count_->setText(std::to_string(e.resources.spins));
  }
  repaintCounters();
}

// Must run before a new turn can begin, because onSpinTap overwrites the stored record.
void payPendingWheelPrize(AppSettings& settings, const PrizeServices& prizes, Aches& aches) {
  const nlohmann::json record = settings.get(AppSettings::wheelPendingPrize);
  if (record.is_null()) return;
  IoUtils::Transaction tx(settings.io());
  if (Prize::isRecord(record)) {
    // Grants and unlocks just as spinComplete does; a change to the payout there belongs here too.
    Prize prize(prizes, record);
    prize.grant();
    if (prize.surprise()) aches.unlock("lucky");
    engine::logLine(kTag, "the prize of a turn cut short was paid");
  } else {
    engine::logLine(kTag, "a pending prize that is not a prize record was dropped");
  }
  // Reached for paid and for dropped records alike, so an unusable one is not met again at every
  // start.
  settings.set(AppSettings::wheelPendingPrize, nlohmann::json());
}

// The factory keeps a reference to the services, so they must outlive the registration. Each call
// builds a new scene with fresh state.
void registerSceneWheel(engine::SceneManager& scenes, WheelServices& services) {
  scenes.registerScene(SceneWheel::kName,
                       [&services] { return std::make_unique<SceneWheel>(services); });
}

}  // namespace tarvok::game
