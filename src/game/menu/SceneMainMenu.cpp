/*
 * Builds the home screen, plays its timed entrance and leads from its buttons to the levels, the
 * wheel, sharing, the settings panel and the forms. create() lays out the view and starts the
 * animations; show() and hide() then follow the scene manager's two phases, preparing banners and
 * sign-in on the way in and stopping motion on the way out. Timers and transitions of the entrance
 * belong to motions_, which hide() resets, while the release of closed forms belongs to lasting_.
 * leaving_ turns down navigation and new forms once the scene has begun to go.
 */
#include "game/menu/SceneMainMenu.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Timers.h"
#include "engine/display/Image.h"
#include "engine/display/Shapes.h"
#include "engine/display/Stage.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/scene/SceneManager.h"
#include "engine/system/System.h"
#include "engine/tween/Transitions.h"
#include "game/achievements/Aches.h"
#include "game/achievements/comm_GGGameCenter.h"
#include "game/common/sceneNavigation.h"
#include "game/config/app_configuration.h"
#include "game/config/comm_device.h"
#include "game/menu/CouponForm.h"
#include "game/menu/ProgressRestore.h"
#include "game/menu/QuestionForm.h"
#include "game/menu/SettingsPanel.h"
#include "game/news/logoPromotion.h"
#include "game/offers/popup_GetHints.h"
#include "game/persistence/app_settings.h"
#include "game/services/comm_analytics.h"
#include "game/services/crash_report.h"
#include "game/social/Browser.h"
#include "game/social/comm_follow.h"
#include "game/social/gameShare.h"
#include "game/social/shareDialog.h"
#include "game/store/AddCoins.h"
#include "game/ui/Panel.h"
#include "game/ui/Sounds.h"
#include "game/ui/utils.h"
#include "game/wallet/coinsManager.h"

namespace tarvok::game {

namespace {

constexpr const char* kTag = "scene_main_menu";
constexpr const char* kLevelScene = "scene_level";
constexpr const char* kWheelScene = "scene_wheel";
// One mask picture serves the cracks, the shadow and the fire; they differ in its offset and
// scale.
constexpr const char* kMask = "res/ui/circlemask.png";

}  // namespace

SceneMainMenu::SceneMainMenu(MenuServices& services) : services_(services) {}

// Defined here, where the types held by std::unique_ptr are complete, as their deletion needs.
SceneMainMenu::~SceneMainMenu() = default;

void SceneMainMenu::create(engine::Group& view, const nlohmann::json&) {
  engine::Engine& engine = services_.engine;
  // Scale against a height of 1422: a stage 1422 high gives 1, one 711 high gives 0.5. The logo,
  // the title and the play button are sized by it, while the footer and the top buttons keep fixed
  // measures.
  s_ = engine.stage().contentHeight() / 1422;
  restore_ = std::make_unique<ProgressRestore>(RestoreServices{
      .engine = engine,
      .commDevice = services_.commDevice,
      .appConfiguration = services_.appConfiguration,
      .appSettings = services_.appSettings,
      .networkClock = services_.networkClock,
      .analytics = services_.analytics,
      .gameCenter = services_.gameCenter,
      .popup = services_.popup,
      .checkGooglePlayServices = services_.hooks.checkGooglePlayServices,
  });
  // The order of these calls is also the stacking order, apart from the play glow, which is put at
  // the back. createTopButtons() must run before the settings panel is made below, since the panel
  // is given *settingsButton_.
  buildFooter(view);
  buildPlay(view);
  createTopButtons(view);
  entranceAnim(view);
  buildTitle(view);
  showDailyWheel();
  buildLogoTag(view);

  std::vector<SettingsRow> rows;
  rows.push_back({"shareGameRow", "أرسل اللعبة", "res/ui/sett_icon_sharegame.png",
                  [this] { shareGame(); }, true});
  rows.push_back({"followRow", "تابع قورفيل", "res/ui/sett_icon_followus.png",
                  [this] { openFollow(); }, false});
  const bool couponsRow = !services_.utils.withReviewGuy(2);
  if (couponsRow) {
    rows.push_back(
        {"couponsRow", "كوبونات", "res/ui/sett_icon_coupon.png", [this] { createForm(); }, true});
  }
  rows.push_back({"freeHintsRow", "مساعدات مجانية", "res/ui/sett_icon_getpins.png",
                  [this] { services_.getHints.show("pins"); }, true});
  rows.push_back({"otherGamesRow", "العاب قورفيل", "res/ui/sett_icon_othergames.png",
                  [this] {
                    services_.engine.system().openURL(
                        services_.appConfiguration.getText(AppConfiguration::developerPageURL));
                  },
                  false});
  // Decided once, as the scene is created: the player must have solved up to qUploadLevel, and a
  // limit of 0 takes the row away altogether. Whether the allowance is used up is asked at each
  // tap, in showSendQuestion().
  const bool questionRow = services_.appSettings.getInt(AppSettings::maxSolvedLevelKey) >=
                               services_.appConfiguration.getInt(AppConfiguration::qUploadLevel) &&
                           services_.appConfiguration.getInt(AppConfiguration::qUploadLimit) > 0;
  if (questionRow) {
    rows.push_back({"sendQuestionRow", "أضف سؤال", "res/ui/sett_icon_sendq.png",
                    [this] { showSendQuestion(); }, true});
  }
  rows.push_back({"restoreRow", "استرجع تقدمك", "res/ui/sett_icon_restore.png",
                  [this] { restore_->startRestore(); }, true});
  panel_ = std::make_unique<SettingsPanel>(
      SettingsPanelServices{engine, services_.appConfiguration, services_.appSettings,
                            services_.sceneNavigation, services_.utils, services_.sounds,
                            services_.analytics, services_.notifications, services_.browser,
                            services_.commDevice.safeAreaTop, services_.commDevice.safeAreaBottom},
      view, *settingsButton_, std::move(rows));

  // Keeps the wheel in step with the spins while the menu lives: gaining the first spin colours it
  // and spending the last one greys it. hide() drops the subscription.
  coinsSub_ = engine.events().subscribe<OnCoinsChanged>(
      [this](const OnCoinsChanged& e) { showWheel(e.resources.spins > 0); });
}

void SceneMainMenu::buildFooter(engine::Group& view) {
  engine::Engine& engine = services_.engine;
  const double W = engine.stage().contentWidth();
  const double H = engine.stage().contentHeight();
  const double bottom = services_.commDevice.safeAreaBottom;
  auto footer = view.add<engine::Image>(engine.assets(), "res/ui/footer_dark.png",
                                        engine::Folder::Resource, W, 224);
  footer->setName("footer");
  // The picture is placed by its centre, half of 224 above the inset. With H 1422 and an inset of
  // 34 the centre is at 1276 and the footer spans 1164 to 1388; the strip below fills 1388 to
  // 1422.
  footer->setPosition(W / 2, H - bottom - 112);
  if (bottom > 0) {
    auto strip = view.add<engine::Rectangle>(W, bottom);
    strip->setName("footerInset");
    strip->setFill({0, 0, 0, 1});
    strip->setAlpha(0.35);
    strip->setPosition(W / 2, H - bottom / 2);
  }
}

void SceneMainMenu::buildPlay(engine::Group& view) {
  engine::Engine& engine = services_.engine;
  const double W = engine.stage().contentWidth();
  const double H = engine.stage().contentHeight();
  // The footer's top edge, on which the button and its glow are centred; it repeats the 224 of
  // buildFooter(), so the two must change together.
  const double footerTop = H - services_.commDevice.safeAreaBottom - 224;
  auto glow = view.add<engine::Image>(engine.assets(), "res/ui/play_glow.png");
  glow->setName("playGlow");
  glow->setPosition(W / 2, footerTop);
  // The glow lies behind everything else of the scene.
  view.insert(0, glow);

  auto play = view.add<engine::Image>(engine.assets(), "res/ui/button_play.png",
                                      engine::Folder::Resource, 276 * s_, 276 * s_);
  play->setName("playButton");
  play->setPosition(W / 2, footerTop);
  services_.utils.addTouchEffects(*play);
  play->addTapListener([this](const engine::TapEvent&) {
    onPlay();
    return true;
  });
  services_.utils.beatTransition(*play, 2000, 3100, 4);

  engine::Transitions& tw = engine.transitions();
  engine::TransitionOptions grow;
  grow.time = 250;
  grow.delay = 2700;
  grow.easingFn = &Utils::inOutCubicOvershoot;
  grow.owner = motions_.owner();
  tw.to(*glow, {{"xScale", 1.1}, {"yScale", 1.1}}, grow);
  // Starts at 2950, just as the growth ends (2700 + 250). Both drive the same scales, so a change
  // to one time needs the other moved too.
  engine::TransitionOptions back;
  back.time = 100;
  back.delay = 2950;
  back.owner = motions_.owner();
  tw.to(*glow, {{"xScale", 1}, {"yScale", 1}}, back);
}

std::shared_ptr<engine::Image> SceneMainMenu::topButton(engine::Group& view, const char* picture,
                                                        const char* name, double x, double y,
                                                        std::function<void()> act) {
  auto b = view.add<engine::Image>(services_.engine.assets(), picture);
  b->setName(name);
  b->setPosition(x, y);
  services_.utils.addTouchEffects(*b);
  b->addTapListener([act = std::move(act)](const engine::TapEvent&) {
    act();
    return true;
  });
  return b;
}

void SceneMainMenu::createTopButtons(engine::Group& view) {
  const double W = services_.engine.stage().contentWidth();
  const double y = 50 + services_.commDevice.safeAreaTop;
  topButton(view, "res/ui/button_achievements.png", "achievementsButton", W - 40, y,
            [this] { restore_->onAchievements(); });
  topButton(view, "res/ui/button_leaderboards.png", "leaderboardsButton", W - 40 - 80, y,
            [this] { restore_->onLeaderboards(); });
  topButton(view, "res/ui/button_sharegame.png", "shareButton", 140, y, [this] { shareGame(); });

  settingsButton_ =
      view.add<engine::Image>(services_.engine.assets(), "res/ui/button_settings.png");
  settingsButton_->setName("settingsButton");
  settingsButton_->setPosition(50, y);
  // The settings image is turned by the panel; its larger invisible area takes the taps and
  // drags the panel.
  auto area = services_.utils.addTouchArea({.parent = &view,
                                            .object = settingsButton_.get(),
                                            .widthMult = 1.8,
                                            .heightMult = 2,
                                            .sound = "tap",
                                            .onTap = [this](const engine::TapEvent&) {
                                              // The area exists before create() has made the
                                              // panel, hence the test.
                                              if (panel_) panel_->toggle();
                                            }});
  area->setName("settingsButton.touch");
  // Shared storage for the finger's last position, as the listener's own captures are const
  // between calls. The area is held weakly because a strong pointer inside its own listener would
  // keep it alive for good.
  auto lastX = std::make_shared<double>(0);
  std::weak_ptr<engine::Rectangle> weakArea = area;
  area->addTouchListener([this, lastX, weakArea](const engine::TouchEvent& t) {
    auto a = weakArea.lock();
    if (!a || !panel_) return false;
    engine::TouchDispatcher& input = services_.engine.input();
    switch (t.phase) {
      case engine::TouchPhase::Began:
        *lastX = t.pos.x;
        // Keeps this finger's events coming to the area after it slides off; the release under
        // Ended and Cancelled must match it.
        input.setFocus(a.get(), t.id);
        break;
      case engine::TouchPhase::Moved:
        // The panel gets steps, not totals: a finger going from 50 to 62 and on to 70 sends 12 and
        // then 8.
        panel_->dragBy(t.pos.x - *lastX);
        *lastX = t.pos.x;
        break;
      case engine::TouchPhase::Ended:
      // A cancelled touch ends like a lifted one, or the panel could stop halfway and the focus
      // stay taken. The distance is measured from the start: 25 units settle the panel, 8 are left
      // to the tap listener, which toggles it.
      case engine::TouchPhase::Cancelled:
        // A drag ends at the nearer end; a plain tap leaves it to the tap.
        if (std::abs(t.pos.x - t.start.x) > 10) panel_->settle();
        input.setFocus(nullptr, t.id);
        break;
    }
    // False leaves the touch open, so the same press can still count as a tap.
    return false;
  });
}

// Plays the logo's entrance as one timeline whose delays all count from this call: the pin falls
// from 1100 to 1400, the cracks open at 1360, the shake comes at 1450, the cracks spread from 1530
// and the fire follows at 2300. Sounds run on separate timers that repeat those numbers, so
// shifting a step means changing both.
void SceneMainMenu::entranceAnim(engine::Group& view) {
  engine::Engine& engine = services_.engine;
  engine::Assets& assets = engine.assets();
  engine::Transitions& tw = engine.transitions();
  engine::Timers& timers = engine.timers();
  const double cx = engine.stage().contentWidth() / 2;
  const double Ly = 465 * s_;
  const double pw = 621 * s_, ph = 575 * s_;
  // Pieces share one centre, and the large ones one size, so that they line up as a single
  // picture. Later pieces lie over earlier ones, which puts the fire behind the board.
  auto piece = [&](const char* file, const char* name, double w, double h) {
    auto p = view.add<engine::Image>(assets, file, engine::Folder::Resource, w, h);
    p->setName(name);
    p->setPosition(cx, Ly);
    return p;
  };
  auto fire = piece("res/ui/logo_piece_fire.png", "logoFire", pw, ph);
  // The fire waits unseen until it breaks out (its closed mask would still show a sliver).
  fire->setVisible(false);
  auto board = piece("res/ui/logo_piece_board.png", "logoBoard", pw, ph);
  auto cracks = piece("res/ui/logo_piece_boardwithcracks.png", "logoCracks", pw, ph);
  cracks->setMask(engine::MaskSpec{kMask, engine::Folder::Resource, 0, 80, 0.01, 0.01});
  auto light = piece("res/ui/logo_piece_light.png", "logoLight", pw, ph);
  light->setAlpha(0);
  const double shadowH = 133 * s_;
  auto shadow = piece("res/ui/logo_piece_pinshadow.png", "logoShadow", 272 * s_, shadowH);
  shadow->setPosition(cx, Ly + 15 * s_);
  // The fire's mask stands half the shadow's height below the shadow's centre.
  fire->setMask(
      engine::MaskSpec{kMask, engine::Folder::Resource, 0, 15 * s_ + shadowH / 2, 4, 0.01});
  // A group, so that the pin and its tip fall together while the tip can fade by itself.
  auto pin = view.add<engine::Group>();
  pin->setName("logoPin");
  pin->setPosition(cx, -150);
  pin->add<engine::Image>(assets, "res/ui/logo_piece_pin.png", engine::Folder::Resource, pw, ph);
  auto tip = pin->add<engine::Image>(assets, "res/ui/logo_piece_pin_low.png",
                                     engine::Folder::Resource, 22 * s_, 11 * s_);
  // Measured from the top of the pin's picture: at s_ 1 its half height is 287.5, so the tip sits
  // 94.5 below the centre.
  tip->setPosition(-1.5, -ph / 2 + 382 * s_);

  // One owner for the whole entrance, so hide() can stop what has not yet run.
  const engine::Owner owner = motions_.owner();
  auto opts = [&](int64_t time, int64_t delay, const char* easing) {
    engine::TransitionOptions o;
    o.time = time;
    o.delay = delay;
    o.easing = easing;
    o.owner = owner;
    return o;
  };
  // 1. The pin drops in.
  tw.to(*pin, {{"y", Ly}}, opts(300, 1100, "inQuad"));
  timers.after(
      1100,
      [this] {
        services_.sounds.play(Sounds::entraPinFillFly);
        services_.sounds.play(Sounds::entraPinFill);
      },
      owner);
  // 2. Its shadow slides into place while its mask opens.
  const double shadowY = shadow->y();
  // Starts 0.9 of its height above its place: at s_ 1 it slides from 360.3 down to 480 with the
  // falling pin.
  shadow->setY(shadowY - 0.9 * shadowH);
  shadow->setMask(engine::MaskSpec{kMask, engine::Folder::Resource, 0, shadowH / 2, 2 * s_, 0.01});
  tw.to(*shadow, {{"y", shadowY}}, opts(300, 1100, "inQuad"));
  tw.to(*shadow, {{"maskScaleY", 2 * s_}}, opts(380, 1100, "inQuad"));
  // 3. The tip goes as the pin lands.
  tw.to(*tip, {{"alpha", 0}}, opts(10, 1340, "linear"));
  // 4. The board cracks.
  tw.to(*cracks, {{"maskScaleX", 0.25}, {"maskScaleY", 0.25}}, opts(60, 1360, "inQuad"));
  // 5. The board and the whole screen shake and come to rest where they were.
  timers.after(
      1450,
      [this, board] {
        engine::TransitionOptions shake;
        shake.time = 150;
        shake.easingFn = services_.utils.shakeEasing();
        shake.owner = motions_.owner();
        // The target is the x it already has, so the easing alone makes the movement and nothing
        // has to be put back afterwards.
        services_.engine.transitions().to(*board, {{"x", board->x()}}, shake);
        services_.engine.transitions().to(this->view(), {{"x", this->view().x()}}, shake);
      },
      owner);
  // 6. The cracks spread.
  tw.to(*cracks, {{"maskScaleX", 3}, {"maskScaleY", 3}}, opts(1000, 1530, "inQuad"));
  // This sound goes with the second opening of the cracks. The first one, 60 ms from 1360, is over
  // by then, which matters because both drive the same mask scales.
  timers.after(
      1530, [this] { services_.sounds.play(Sounds::entraCrack); }, owner);
  // 7. The fire breaks out; the shadow goes, the light comes.
  tw.to(*fire, {{"maskScaleY", 4}}, opts(300, 2300, "inQuad"));
  timers.after(
      2300,
      [this, shadow, light, fire] {
        fire->setVisible(true);
        services_.sounds.play(Sounds::entraFlame);
        engine::TransitionOptions out;
        out.time = 200;
        out.owner = motions_.owner();
        // Held weakly, so the callback does not keep the shadow alive if the scene is torn down
        // during the fade.
        std::weak_ptr<engine::Image> weak = shadow;
        out.onComplete = [weak] {
          if (auto s = weak.lock()) s->removeSelf();
        };
        services_.engine.transitions().to(*shadow, {{"alpha", 0}}, out);
        engine::TransitionOptions in;
        in.time = 300;
        in.owner = motions_.owner();
        services_.engine.transitions().to(*light, {{"alpha", 0.7}}, in);
      },
      owner);
}

void SceneMainMenu::buildTitle(engine::Group& view) {
  engine::Engine& engine = services_.engine;
  const double W = engine.stage().contentWidth();
  const double H = engine.stage().contentHeight();
  const double cx = W / 2;
  const double y = H / 2 + 110 * s_;
  const double w1 = 240 * s_, w2 = 251 * s_;
  auto first = view.add<engine::Image>(engine.assets(), "res/ui/game_title_1.png",
                                       engine::Folder::Resource, w1, 130 * s_);
  first->setName("title1");
  auto second = view.add<engine::Image>(engine.assets(), "res/ui/game_title_2.png",
                                        engine::Folder::Resource, w2, 130 * s_);
  second->setName("title2");
  // The halves are two windows onto the one word, meeting at one seam: where the second settles
  // (50 left of where it slides to) its right edge is the first's left edge (the layout's 6
  // units left a bare strip of 6 - 5.5 s), and the seam falls on a whole unit, so on the screen
  // no column is half of each picture, which would show as a faint crack.
  const double seam = std::round(cx - w1 / 2 + w2 / 2);
  const double secondX = seam - w2 / 2 + 50;
  // With W 800 and s_ 1 the seam is round(400 - 120 + 125.5) = 406. The second word slides to
  // 330.5 and settles at 280.5, its right edge at 406; the first is centred on 526, its left edge
  // at 406.
  const double firstX = seam + w1 / 2;
  // Each word waits hidden for its slide: the second is wider than the first, so where it waits
  // (half the first's width left of the screen) its right edge stood 5.5 units on the screen, a
  // dark notch at the left edge through the first 1.9 s of every entrance.
  first->setPosition(W + w2 / 2, y);
  first->setVisible(false);
  second->setPosition(-w1 / 2, y);
  second->setVisible(false);
  engine::Transitions& tw = engine.transitions();
  engine::TransitionOptions in2;
  in2.time = 350;
  in2.delay = 1900;
  in2.owner = motions_.owner();
  tw.to(*second, {{"x", secondX}}, in2);
  // Both words are shown as the second sets off. The first still waits until 2300, but its left
  // edge is 5.5 s_ beyond the right side of the screen, so it cannot be seen early.
  engine.timers().after(
      1900,
      [first, second] {
        first->setVisible(true);
        second->setVisible(true);
      },
      motions_.owner());
  engine::TransitionOptions in1;
  in1.time = 400;
  in1.delay = 2300;
  in1.easingFn = &Utils::overShoot;
  in1.owner = motions_.owner();
  tw.to(*first, {{"x", firstX}}, in1);
  // The last 50 units to the left, from 2560 to 2710, while the first word is arriving. It must
  // start after the earlier slide ends at 2250, since both drive the second word's x.
  engine::TransitionOptions step;
  step.time = 150;
  step.delay = 2560;
  step.owner = motions_.owner();
  tw.to(*second, {{"x", secondX - 50}}, step);
}

void SceneMainMenu::buildLogoTag(engine::Group& view) {
  // The maker's tag, with its news when there is some; every tap is counted.
  const double H = services_.engine.stage().contentHeight();
  services_.logoPromotion.show(
      view, H - 100 - services_.commDevice.safeAreaBottom, kLogoDelayMs, false, [this] {
        // The tag is run by the shared logoPromotion service and this callback holds the scene, so
        // hide() has to take the tag down before the scene goes.
        services_.aches.logoTapped();
        services_.analytics.report(
            "Logo", "tapped",
            std::to_string(services_.appConfiguration.getInt(AppConfiguration::promoUpdates)));
      });
}

void SceneMainMenu::showDailyWheel() {
  showWheel(services_.coinsManager.spins() > 0);
}

// The two states have different pictures, so a change replaces the image and its listeners. An
// unchanged state returns early, or every change of coins would rebuild the wheel and restart its
// turn. The first call always builds, as wheel_ is still empty.
void SceneMainMenu::showWheel(bool active) {
  if (wheel_ && active == wheelActive_) return;
  engine::Engine& engine = services_.engine;
  if (wheel_) wheel_->removeSelf();
  wheelActive_ = active;
  wheel_ = view().add<engine::Image>(
      engine.assets(), active ? "res/ui/mainmenu_wheel.png" : "res/ui/mainmenu_wheel_gray.png");
  wheel_->setName("wheelButton");
  // Centred on the right edge of the screen, so half of it shows, and standing on the inset: with
  // H 1422, a height of 200 and an inset of 34, y is 1288 and the lower edge 1388.
  wheel_->setPosition(
      engine.stage().contentWidth(),
      engine.stage().contentHeight() - wheel_->height() / 2 - services_.commDevice.safeAreaBottom);
  services_.utils.addTouchEffects(*wheel_);
  wheel_->addTapListener([this](const engine::TapEvent&) {
    onWheel();
    return true;
  });
  if (active) {
    wheelTurn_ =
        turnEndlessly(services_.engine.transitions(), wheel_, kWheelTurnMs, motions_.owner());
  } else {
    // Lets go of the turn that belonged to the coloured image removed above.
    wheelTurn_.reset();
  }
}

void SceneMainMenu::onPlay() {
  // hide() sets leaving_ as the slide begins, so a second tap during it asks for neither another
  // ad nor another scene change.
  if (leaving_) return;
  if (services_.ads.fullscreen)
    services_.ads.fullscreen->showImmediateWithSpan(
        "enterance", services_.appConfiguration.getInt(AppConfiguration::adsFsSpanSec), false);
  goTo(kLevelScene);
}

void SceneMainMenu::onWheel() {
  if (leaving_) return;
  goTo(kWheelScene);
}

void SceneMainMenu::goTo(const std::string& scene) {
  engine::SceneOptions o;
  o.effect = engine::SceneEffect::SlideLeft;
  o.time = kSlideMs;
  manager().gotoScene(scene, o);
}

void SceneMainMenu::shareGame() {
  // The achievement comes whatever the player does meanwhile, even after leaving the menu.
  Aches& aches = services_.aches;
  // Given no owner on purpose, so leaving does not cancel it. It must then not hold this, which
  // may be gone when it fires; it captures the achievements service instead.
  services_.engine.timers().after(kShareAchievementMs, [&aches] { aches.unlock("share"); });
  const CommDevice& d = services_.commDevice;
  // An iPad always gets the dialog, other iOS devices get it when shareByPanel is off, and the
  // remaining platforms go straight to the share panel.
  if (d.isiOS &&
      (d.is_iPad || !services_.appConfiguration.getBool(AppConfiguration::shareByPanel))) {
    if (shareDialog_ && shareDialog_->isOpen()) return;
    ShareDialogOptions o;
    o.parent = &view();
    o.title = kShareTitle;
    o.title2 = kShareTitle2;
    o.onComplete = [this](ShareDialog&, const std::string& network) {
      // The dialog stays open after a pick.
      services_.gameShare.shareTo(network, motions_.owner());
    };
    o.onCancelled = [this](ShareDialog& dialog) { dialog.removeDialog(); };
    shareDialog_ = ShareDialog::newDialog(services_.shareDialogServices, std::move(o));
    return;
  }
  services_.gameShare.sharePanel();
}

void SceneMainMenu::showBuyDialog() {
  services_.addCoins.showBuyDialog(view());
}

void SceneMainMenu::showShareDialog(const nlohmann::json& reward) {
  services_.addCoins.showShareDialog(view(), Change::fromJson(reward));
}

void SceneMainMenu::openFollow() {
  if (const auto link = services_.commFollow.getMyNetworkLink()) {
    services_.browser.openURL(*link);
  } else {
    engine::logLine(kTag, "no follow network is on this device; nothing opens");
  }
}

void SceneMainMenu::showSendQuestion() {
  // One form at a time: each pointer stays set until its form has closed completely, so a tap
  // during the closing motion is turned down too.
  if (couponForm_ || questionForm_ || leaving_) return;
  if (!QuestionForm::mayOpen(services_.appConfiguration, services_.appSettings)) {
    QuestionForm::showLimitPopup(services_.popup);
    return;
  }
  questionForm_ = std::make_unique<QuestionForm>(
      QuestionFormServices{services_.engine, services_.commDevice, services_.appConfiguration,
                           services_.appSettings, services_.sceneNavigation, services_.utils,
                           services_.sounds, services_.popup, services_.toast, services_.parse,
                           services_.photoPicker},
      view(), [this] {
        // This runs inside the form's own completion code, so destroying the form here would pull
        // it from under its caller; a timer of 0 puts that off. The owner is lasting_ because
        // hide() resets motions_, and a form closing at that moment would then not be released.
        services_.engine.timers().after(
            0, [this] { questionForm_.reset(); }, lasting_.owner());
      });
}

void SceneMainMenu::createForm() {
  if (couponForm_ || questionForm_ || leaving_) return;
  couponForm_ = std::make_unique<CouponForm>(
      CouponFormServices{services_.engine, services_.appConfiguration, services_.sceneNavigation,
                         services_.utils, services_.sounds, services_.analytics, services_.aches,
                         services_.coinsManager, services_.coupons, [this] { openFollow(); },
                         services_.browser},
      view(), [this] {
        // Let go of the form once its own closing motion has finished running.
        services_.engine.timers().after(
            0, [this] { couponForm_.reset(); }, lasting_.owner());
      });
}

// The first match wins, in this order. A form counts as open until its pointer is reset, its
// closing motion included, while the panel and the share dialog are asked for their own state.
std::string SceneMainMenu::openPanel() const {
  if (couponForm_) return "couponForm";
  if (questionForm_) return "questionForm";
  if (panel_ && panel_->shown()) return "settings";
  if (shareDialog_ && shareDialog_->isOpen()) return "shareDialog";
  return "";
}

void SceneMainMenu::show(engine::Phase phase, const nlohmann::json&) {
  if (phase == engine::Phase::Will) {
    // The end of the way back: the back key here follows the leave rule.
    services_.sceneNavigation.returnTo.reset();
    // No banner on the home screen; one loaded for the screens after it.
    if (services_.ads.banner) {
      services_.ads.banner->hide();
      // Loaded ahead only when the configuration wants it and the player has not bought the game
      // free of ads.
      if (services_.appConfiguration.getBool(AppConfiguration::preloadBanner) &&
          !services_.appSettings.getBool(AppSettings::purchaseNoAds))
        services_.ads.banner->load();
    }
    return;
  }
  // The second phase, with the menu on screen: the scenes left behind are removed, then the
  // prompts may come. The refusal listener is needed only while the player is signed out.
  manager().removeHidden();
  restore_->showUpdateDialog();
  if (!services_.gameCenter.isConnected()) restore_->listenForRefusal();
}

void SceneMainMenu::hide(engine::Phase phase) {
  if (phase == engine::Phase::Will) {
    // Set before anything else is taken down, so that taps during the slide find navigation and
    // the forms closed.
    leaving_ = true;
    services_.logoPromotion.hideIfNoPromo();
    if (panel_ && (panel_->shown() || panel_->panel().completeState() == "shown"))
      panel_->hideSlidingPanel(true);
    // Cancels whatever the entrance still had to do: leaving 1500 ms in means that the crack and
    // flame sounds, due at 1530 and 2300, do not play over the next scene. The coin subscription
    // goes as well, since showWheel() would start a new turn on a leaving scene.
    motions_.reset();
    coinsSub_.reset();
    return;
  }
  services_.crashReport.log("scene_main_menu did hide");
  services_.logoPromotion.hide();
  // Kept last, as it may end this object. The next visit gets a new scene from the registered
  // factory, which is why leaving_ is not cleared anywhere here.
  manager().removeScene(name());
}

void registerSceneMainMenu(engine::SceneManager& scenes, MenuServices& services) {
  // The factory keeps a reference to services, as does each scene it makes, so services must
  // outlive the manager's use of both.
  scenes.registerScene(SceneMainMenu::kName,
                       [&services] { return std::make_unique<SceneMainMenu>(services); });
}

}  // namespace tarvok::game
