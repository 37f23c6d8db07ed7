/*
 * Decides what the avatar, the tip cards and the first level's tutorial say and show around a
 * question. levelIntro starts a level's guidance; during the tutorial filterTap and pinConfirmed
 * drive tutorialNext from step to step, and overlay_ being set is the sign that it is running.
 * reactToWrongPin and reactToSolve choose a remark, a line or a card afterwards. Timers are tied
 * to scope_, and the avatar's serial tells a late callback whether its own showing is still on,
 * since the avatar is shared.
 */
#include "game/level/scene/LevelGuidance.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/core/Clock.h"
#include "engine/display/Image.h"
#include "engine/display/Shapes.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/tween/Transitions.h"
#include "game/achievements/levelScores.h"
#include "game/config/app_configuration.h"
#include "game/level/scene/LevelServices.h"
#include "game/level/scene/QuestionPicture.h"
#include "game/level/scene/SceneLevel.h"
#include "game/persistence/app_settings.h"
#include "game/services/comm_analytics.h"
#include "game/ui/AvatarShow.h"
#include "game/ui/utils.h"

namespace tarvok::game {

namespace {

// The bands nearest the answer: band 2 is within 40 picture pixels.
constexpr int kClose = 2;

}  // namespace

namespace hand_tap {

std::shared_ptr<engine::Sprite> showSprite(engine::Engine& engine, engine::Group& parent, double x,
                                           double y) {
  // Built on the first call and shared by the sprites of later ones.
  static const auto sheet = [] {
    auto s = std::make_shared<engine::ImageSheet>();
    s->file = kSheet;
    s->sourceWidth = 172;
    s->sourceHeight = 236;
    s->frames = {
        {{174, 2, 172, 232}, 0, 0},
        {{2, 2, 170, 235}, 1, 1},
        {{348, 2, 169, 229}, 1, 7},
    };
    return std::shared_ptr<const engine::ImageSheet>(std::move(s));
  }();
  auto sprite = parent.add<engine::Sprite>(
      engine.assets(), sheet,
      std::vector<engine::SpriteSequence>{{kSequence, {1, 1, 2, 3, 3, 3, 3, 2}, kSequenceMs, 0}});
  sprite->setSequence(kSequence);
  sprite->setPosition(x, y);
  sprite->play();
  return sprite;
}

}  // namespace hand_tap

// Picks the remark on a wrong pin from the colour bands, where a lower band is nearer. The rules
// run from top to bottom and the first match wins, so their order matters. Bands 2 then 4 with
// three pins: further off and an odd count, so tempStupid, although the rule for every third pin
// would match too. Bands 4 then 5 with two pins match nothing, and the avatar stays silent.
std::optional<int> wrongPinComment(const std::vector<int>& bands, size_t pinsOnPicture) {
  if (bands.empty()) return std::nullopt;
  const int last = bands.back();
  // The pin before the last, when there is one.
  const bool hasPrev = bands.size() >= 2;
  const int prev = hasPrev ? bands[bands.size() - 2] : 0;
  const size_t c = pinsOnPicture;
  const bool odd = c % 2 == 1;
  if (last <= kClose && c == 1) return AvatarShow::tempClose;
  if (last <= kClose && hasPrev && last < prev && odd) return AvatarShow::tempClose;
  if (hasPrev && prev < last && odd) return AvatarShow::tempStupid;
  // Reached with 4, 7, 10... pins when the last two fell in the same band, neither of them close.
  if (c >= 4 && last > kClose && c % 3 == 1 && hasPrev && prev == last) {
    return AvatarShow::tempStupid;
  }
  if (c >= 3 && last > 3 && c % 3 == 0) return AvatarShow::tempNo;
  if (last <= 3 && !odd && c > 1) return AvatarShow::tempNo;
  return std::nullopt;
}

// The combo goes before the pin count: a combo of 6 gives tempSuper even after five pins. With a
// combo of 4, five pins give tempFinally, two to four tempGood and one tempVeryGood.
int solvePraise(int64_t combo, size_t pinsOnPicture) {
  if (combo > 0 && combo % 3 == 0) return AvatarShow::tempSuper;
  if (pinsOnPicture >= 5) return AvatarShow::tempFinally;
  if (pinsOnPicture > 1) return AvatarShow::tempGood;
  return AvatarShow::tempVeryGood;
}

// ---- the tip card

TipCard::TipCard(LevelServices& services, SceneLevel& scene, const std::string& picture,
                 const std::string& text)
    : services_(services), scene_(scene), picture_(picture) {
  engine::Engine& engine = services.engine;
  engine::Group& view = scene.view();
  const LevelLayout& layout = scene.layout();

  // Beside the card a tap closes it only once it has stood a while: a player tapping away at
  // the picture does not lose it unread.
  catcher_ = view.add<engine::Rectangle>(layout.width, layout.height);
  catcher_->setName("tipCardCatcher");
  catcher_->setFill({0, 0, 0, 1});
  catcher_->setPosition(layout.width / 2, layout.height / 2);
  catcher_->setAlpha(0);
  // The layer has to hold touches back from the start, while it is still at alpha 0 and fading in.
  catcher_->setHitTestable(true);
  catcher_->addTouchListener([](const engine::TouchEvent&) { return true; });
  catcher_->addTapListener([this](const engine::TapEvent&) {
    if (armed_) close();
    return true;
  });
  {
    engine::TransitionOptions o;
    o.time = kCatcherFadeMs;
    o.owner = scope_.owner();
    engine.transitions().to(*catcher_, {{"alpha", kCatcherOpacity}}, o);
  }
  // Owned by scope_, like the fade above, so that closing the card early drops it.
  engine.timers().after(
      kCatcherArmedMs, [this] { armed_ = true; }, scope_.owner());

  card_ = view.add<engine::Group>();
  card_->setName("tipCard");
  card_->setPosition(layout.width / 2, layout.height * kCentreShare);
  // Made before it joins the card, because its height decides the size of the background; it is
  // inserted after the background so as to lie over it.
  auto image = std::make_shared<engine::Image>(engine.assets(), picture);
  const double h = kHeightShare * (image->height() > 0 ? image->height() : 360);
  const DialogBg bg =
      services.utils.buildDialogBg(*card_, "a", h, true, [this](engine::Group&) { close(); });
  image->setName("tipCardPicture");
  card_->insert(image);
  if (bg.width > 0) card_->setScale(fitToScreen(bg.width, layout));
  services.utils.addShowupTransition(*card_, {.time = 500, .delay = kCardInDelayMs});

  AvatarShow& avatar = services.avatar;
  AvatarOptions o;
  o.parent = &view;
  o.exp = AvatarShow::TELLING;
  o.delay = kAvatarInMs;
  // The avatar may still be leaving after the card has gone.
  o.onTapped = [this, alive = scope_.owner()] {
    // Tested before anything of the card is touched: close() resets the scope, so an expired owner
    // means the card is closed or destroyed.
    if (!alive.expired()) close();
  };
  avatar.show(std::move(o));
  // Remembers which showing belongs to this card. If something else has shown the avatar since,
  // the timer below says nothing and close() leaves the avatar standing.
  avatar_ = avatar.serial();
  engine.timers().after(
      kSayMs,
      [this, text] {
        AvatarShow& a = services_.avatar;
        if (a.serial() == avatar_ && a.shown() && !a.leaving()) a.saySomething(text);
      },
      scope_.owner());

  back_ = services.sceneNavigation.overlayOnBack.set([this] {
    close();
    return true;
  });
}

// Takes down what is still in the view; hiding the avatar is left to close().
TipCard::~TipCard() {
  if (catcher_ && !catcher_->isRemoved()) catcher_->removeSelf();
  if (card_ && !card_->isRemoved()) card_->removeSelf();
}

// Reached from the card, the layer beside it, the avatar, the back action and the guidance, so a
// second call has to do nothing. The scope goes first: the pending line and the fade must not run
// on objects about to be removed.
void TipCard::close() {
  if (!open_) return;
  open_ = false;
  scope_.reset();
  back_.release();
  if (catcher_ && !catcher_->isRemoved()) catcher_->removeSelf();
  if (card_ && !card_->isRemoved()) card_->removeSelf();
  AvatarShow& avatar = services_.avatar;
  if (avatar.serial() == avatar_) avatar.hide();
}

// ---- the guidance

LevelGuidance::LevelGuidance(LevelServices& services, SceneLevel& scene)
    : engine_(services.engine), services_(services), scene_(scene) {}

LevelGuidance::~LevelGuidance() {
  card_.reset();
  if (overlay_ && !overlay_->isRemoved()) overlay_->removeSelf();
  if (hand_ && !hand_->isRemoved()) hand_->removeSelf();
}

// Rounds down on both sides of zero: 1999 ms is second 1, and -1 ms is second -1, where plain
// division would give 0.
int64_t LevelGuidance::nowSeconds() const {
  const int64_t ms = engine_.clock().wallMs();
  return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

void LevelGuidance::levelIntro(int level) {
  switch (level) {
    case 1:
      startTutorial();
      break;
    case 2:
      tell(kIntro2, kIntroInMs, kIntroSayMs, kIntro2HideMs, kIntroQuote);
      break;
    case 3:
      tell(kIntro3, kIntroInMs, kIntroSayMs, kIntro3HideMs, kIntroQuote);
      break;
    case 8:
    case 17:
      showTipCard(kPinchCard, kPinchText);
      break;
    default:
      break;
  }
}

// Shows the avatar and speaks the line sayMs later. `said` runs only once the line has really been
// spoken, so callers can put there what must not count for an unseen message.
void LevelGuidance::tell(const char* line, int64_t inMs, int64_t sayMs,
                         std::optional<int64_t> hideMs, int quoteSize, std::function<void()> said) {
  AvatarShow& avatar = services_.avatar;
  AvatarOptions o;
  o.parent = &scene_.view();
  o.exp = AvatarShow::TELLING;
  o.delay = inMs;
  o.hideAfter = hideMs;
  o.quoteSize = quoteSize;
  // Standing over the picture's lower corner, the figure takes the taps on it and goes: a tap
  // meant for it placed a candidate pin on the picture hidden behind it, and a second one
  // could spend a pin the player never saw.
  o.onTapped = [&avatar] { avatar.hide(); };
  avatar.show(std::move(o));
  // The avatar did not come up, so no timer is started and `said` never runs.
  if (!avatar.shown()) return;
  scene_.pinsCountToFront();
  // Read after show(), so that it names this showing and not the one before.
  const uint64_t serial = avatar.serial();
  engine_.timers().after(
      sayMs,
      [this, serial, line, said = std::move(said)] {
        AvatarShow& a = services_.avatar;
        // Replaced, tapped away or gone with the scene: the line is not said.
        if (a.serial() != serial || !a.shown() || a.leaving()) return;
        a.saySomething(line);
        if (said) said();
      },
      scope_.owner());
}

// ---- the tutorial

void LevelGuidance::startTutorial() {
  // Starts afresh: step 1 and no earlier step time, so the first tap on the avatar is not held
  // back by the gap between steps.
  step_ = 1;
  lastStep_.reset();
  if (overlay_ && !overlay_->isRemoved()) overlay_->removeSelf();
  // Between the picture and the header: the header stays bright above it.
  overlay_ = services_.utils.createBgOverlay(scene_.view(), kOverlayOpacity, kOverlayDelayMs);
  overlay_->setName("trainingOverlay");
  scene_.header().group().toFront();

  AvatarShow& avatar = services_.avatar;
  AvatarOptions o;
  o.parent = &scene_.view();
  o.exp = AvatarShow::MASTER;
  o.delay = kMasterInMs;
  o.quoteSize = kMasterQuote;
  o.hasCont = true;
  o.onTapped = [this, alive = scope_.owner()] {
    if (!alive.expired()) onTutorialAvatarTapped();
  };
  avatar.show(std::move(o));
  const uint64_t serial = avatar.serial();
  engine_.timers().after(
      kGreetMs,
      [this, serial] {
        AvatarShow& a = services_.avatar;
        // A player who tapped the avatar before it spoke has moved on already.
        if (a.serial() == serial && a.shown() && step_ == 1) a.saySomething(kGreeting, 0, true);
      },
      scope_.owner());
}

void LevelGuidance::onTutorialAvatarTapped() {
  // A second tap right after the first would skip a line unread.
  if (lastStep_ && nowSeconds() - *lastStep_ < kStepGapSeconds) return;
  // From kLastTapStep on, tapping the avatar no longer moves the tutorial; a tap on the target or
  // a confirmed pin does.
  if (step_ < kLastTapStep) tutorialNext();
}

void LevelGuidance::pulse(engine::DisplayObject& object) {
  // The transition runs from the enlarged or reduced scale back to the present one, so an object
  // shown at 0.8 settles at 0.8 again and not at 1.
  const double sx = object.xScale(), sy = object.yScale();
  engine::TransitionOptions o;
  o.time = kPulseMs;
  o.easing = "outBack";
  o.owner = scope_.owner();
  engine_.transitions().from(object, {{"xScale", sx * kPulseFrom}, {"yScale", sy * kPulseFrom}}, o);
}

// Plays the current step's effects, says its line and moves on. Called with step_ at 3 it shows
// the hand, says kStepLines[2] and leaves step_ at 4. At 5 no line is left, so the avatar goes and
// the overlay fades.
void LevelGuidance::tutorialNext() {
  lastStep_ = nowSeconds();
  services_.analytics.reportOnce("Q1-AV:" + std::to_string(step_));
  AvatarShow& avatar = services_.avatar;
  engine::Timers& timers = engine_.timers();
  switch (step_) {
    case 1:
      // The question and then the picture are lifted above the dimming overlay, each on its own
      // timer. A fired timer clears its handle first, so sceneHidden has only pending ones to
      // cancel, and each looks its object up when it fires, as it may not exist then.
      qouteTimer_ = timers.after(
          kQuoteTimerMs,
          [this] {
            qouteTimer_ = {};
            if (QuestionArea* area = scene_.questionArea()) {
              area->group().toFront();
              pulse(area->group());
            }
          },
          scope_.owner());
      qouteTimer2_ = timers.after(
          kQuoteTimer2Ms,
          [this] {
            qouteTimer2_ = {};
            if (QuestionPicture* picture = scene_.picture()) {
              picture->group()->toFront();
              pulse(*picture->group());
            }
            // The picture has just been brought to the front and would cover the avatar.
            services_.avatar.toFront();
          },
          scope_.owner());
      break;
    case 3: {
      if (hand_ && !hand_->isRemoved()) hand_->removeSelf();
      const LevelLayout& layout = scene_.layout();
      hand_ = hand_tap::showSprite(engine_, scene_.view(), 0, 0);
      hand_->setName("handTap");
      // Scales the hand with the screen: a layout twice kDesignHeight high doubles it. The
      // position follows later because it depends on the hand's size.
      const double s = layout.height / kDesignHeight;
      hand_->setScale(s);
      hand_->setPosition(layout.width / 2 + hand_->width() / 4,
                         layout.height / 2 + hand_->height() / 5);
      avatar.toFront();
      break;
    }
    case 4:
      if (hand_ && !hand_->isRemoved()) hand_->removeSelf();
      hand_.reset();
      break;
    default:
      break;
  }
  if (step_ >= 1 && step_ <= 4) {
    avatar.saySomething(kStepLines[step_ - 1], 0, step_ <= 2);
    ++step_;
    return;
  }
  avatar.hide();
  endTutorialOverlay();
}

// Fades the overlay out without waiting for it. overlay_ is emptied at once, so filterTap lets
// taps through while the layer is still visible.
void LevelGuidance::endTutorialOverlay() {
  if (hand_ && !hand_->isRemoved()) hand_->removeSelf();
  hand_.reset();
  if (!overlay_) return;
  std::shared_ptr<engine::Rectangle> overlay = std::move(overlay_);
  overlay_.reset();
  if (overlay->isRemoved()) return;
  // The fade-in may still be running and would work against this one on the same alpha.
  engine_.transitions().cancelObject(*overlay);
  engine::TransitionOptions o;
  o.time = kOverlayOutMs;
  // This transition has no owner and can outlast the guidance, so its callback holds a weak
  // pointer and no `this`.
  engine::DisplayWeak weak = overlay;
  o.onComplete = [weak] {
    if (auto gone = weak.lock(); gone && !gone->isRemoved()) gone->removeSelf();
  };
  engine_.transitions().to(*overlay, {{"alpha", 0}}, o);
  // Fading, it no longer stands in the player's way.
  overlay->setHitTestable(false);
}

// Outside the tutorial every tap goes on to the scene. During it, taps are ignored until
// kLastTapStep; after that only those on the first answer area pass.
LevelGuidance::Tap LevelGuidance::filterTap(engine::Point picturePoint) {
  if (!overlay_) return Tap::Scene;
  if (step_ < kLastTapStep) return Tap::Ignore;
  // Only a tap on the red target itself, without the usual tolerance.
  const std::vector<Area>& areas = scene_.correctAreas();
  if (areas.empty() || areas.front().pointDistance(picturePoint.x, picturePoint.y) > 0) {
    return Tap::Swallow;
  }
  // Only the first tap on the target advances the tutorial; later ones still reach the scene,
  // leaving step_ to pinConfirmed.
  if (step_ == kLastTapStep) tutorialNext();
  return Tap::Scene;
}

void LevelGuidance::pinConfirmed() {
  if (overlay_) tutorialNext();
}

void LevelGuidance::questionLeft() {
  if (card_) card_->close();
  // Removed at once, with no fade; emptying overlay_ also ends the tutorial for filterTap and
  // pinConfirmed.
  if (overlay_ && !overlay_->isRemoved()) overlay_->removeSelf();
  overlay_.reset();
  if (hand_ && !hand_->isRemoved()) hand_->removeSelf();
  hand_.reset();
}

void LevelGuidance::sceneHidden() {
  engine_.timers().cancel(qouteTimer_);
  engine_.timers().cancel(qouteTimer2_);
  qouteTimer_ = {};
  qouteTimer2_ = {};
  // Drops the remaining timers and pulses, such as an intro line not yet said. The card has a
  // scope of its own and must be closed separately.
  scope_.reset();
  if (card_) card_->close();
}

// ---- reactions

void LevelGuidance::showTipCard(const std::string& picture, const std::string& text) {
  // The old card leaves the view before the new one is built.
  card_.reset();
  card_ = std::make_unique<TipCard>(services_, scene_, picture, text);
}

// Gives a pin one response at most: the colours line at the second pin, the hints card at the
// fourth, otherwise a remark. The stored hintExpShow count keeps the explanations from coming
// back: the colours line needs it at 0, and the hints card stops once it passes
// kLastHintsReminder.
void LevelGuidance::reactToWrongPin() {
  const std::vector<int>& bands = scene_.pinsColors();
  if (bands.empty()) return;
  AppSettings& settings = services_.appSettings;
  const size_t n = bands.size();
  const int64_t explained = settings.getInt(AppSettings::hintExpShow);
  // The pin that spent the last one opened the out-of-pins panel, with its own avatar standing
  // on it: nothing is said over the panel's offers, and an explanation waits for a later pin.
  const bool panelOpen = scene_.noPinsOpen();
  if (n == 2 && explained == 0) {
    if (panelOpen) return;
    // Counted once it has been said: a player who left before it showed still gets it.
    tell(kColoursLine, kIntroInMs, kIntroSayMs, kColoursHideMs, kIntroQuote, [this] {
      AppSettings& s = services_.appSettings;
      s.set(AppSettings::hintExpShow, s.getInt(AppSettings::hintExpShow) + 1);
      // Holds the hints card back until the solve, when reactToSolve shows the colours card and
      // clears the flag.
      colourHelp_ = true;
    });
    return;
  }
  if (!colourHelp_ && n == 4 && explained <= kLastHintsReminder) {
    if (panelOpen) return;
    showTipCard(kHintsCard, kHintsText);
    settings.set(AppSettings::hintExpShow, explained + 1);
    return;
  }

  const int last = bands.back();
  // Bands 2 then 4 unlock "lost": the player was close and went away again.
  if (n >= 2 && bands[n - 2] <= kClose && last >= 4) services_.levelScores.unlock("lost");
  // The size test comes first, since end() - 3 needs three elements. Bands 1, 2, 2 unlock
  // "unlucky".
  if (n >= 3 && std::all_of(bands.end() - 3, bands.end(), [](int b) { return b <= kClose; })) {
    services_.levelScores.unlock("unlucky");
  }

  // Placed after the achievements, so that these still count under the open panel and only the
  // remark is dropped.
  if (panelOpen) return;
  if (auto temp = wrongPinComment(bands, scene_.placedPins().size())) {
    AvatarSayOptions o;
    o.avatarScale = kCommentScale;
    o.hideAfter = kCommentHideMs;
    o.onTapped = [this] { services_.avatar.hide(); };  // as the intro's, over the picture
    services_.avatar.sayTemp(&scene_.view(), *temp, std::move(o));
    scene_.pinsCountToFront();
  }
}

void LevelGuidance::reactToSolve() {
  if (colourHelp_) {
    // Cleared first, so the colours card takes the place of the praise for this solve only.
    colourHelp_ = false;
    showTipCard(kColoursCard, kColoursText);
    return;
  }
  const auto& puzzle = scene_.puzzle();
  if (!puzzle) return;
  const bool answerLine = puzzle->ansText && !puzzle->ansText->empty();
  // Levels 1 and 2 get no praise unless the puzzle has an answer text to tell.
  if (!answerLine && scene_.level() < 3) return;
  const int temp = solvePraise(services_.levelScores.currentCombo(), scene_.placedPins().size());
  AvatarSayOptions o;
  o.avatarScale = kCommentScale;
  o.silent = true;
  if (answerLine) o.say = kAnswerPrefix + *puzzle->ansText;
  services_.avatar.sayTemp(&scene_.view(), temp, std::move(o));
}

}  // namespace tarvok::game
