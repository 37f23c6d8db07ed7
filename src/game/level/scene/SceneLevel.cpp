#include "game/level/scene/SceneLevel.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/display/Image.h"
#include "engine/display/Stage.h"
#include "engine/display/Text.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/scene/SceneManager.h"
#include "engine/tween/Transitions.h"
#include "game/achievements/levelScores.h"
#include "game/ads/comm_bannerNetworks.h"
#include "game/common/sceneNavigation.h"
#include "game/config/app_configuration.h"
#include "game/config/comm_device.h"
#include "game/level/catalogue/levelMapper.h"
#include "game/level/catalogue/puzzlesData.h"
#include "game/level/scene/HintButton.h"
#include "game/level/scene/LevelGuidance.h"
#include "game/level/scene/LevelHints.h"
#include "game/level/scene/NoPinsPanel.h"
#include "game/level/scene/QuestionPicture.h"
#include "game/level/scene/SolvedDialog.h"
#include "game/level/scene/SolvedFollowUp.h"
#include "game/level/widgets/pinHeat.h"
#include "game/level/widgets/pinLocator.h"
#include "game/level/widgets/placedPin.h"
#include "game/news/AdBanner.h"
#include "game/offers/popup_GetHints.h"
#include "game/persistence/JsonValue.h"
#include "game/persistence/app_settings.h"
#include "game/services/comm_analytics.h"
#include "game/services/crash_report.h"
#include "game/services/notifications_handler.h"
#include "game/social/shareCards.h"
#include "game/store/AddCoins.h"
#include "game/ui/AvatarShow.h"
#include "game/ui/Sounds.h"
#include "game/ui/imageUtil.h"
#include "game/ui/popup.h"
#include "game/ui/utils.h"
#include "game/wallet/coinsManager.h"
#include "game/wallet/countDown.h"
#include "game/wallet/pinGenerator.h"

namespace tarvok::game {

namespace {

constexpr const char* kTag = "scene_level";
constexpr double kMagnifierY = 300;
constexpr double kMagnifierOff = 60;  // its x is this far past the right edge, or inside it
constexpr int64_t kMagnifierInMs = 600;
constexpr int64_t kMagnifierInDelayMs = 200;
constexpr int64_t kMagnifierOutMs = 400;
constexpr double kZoomMin = 0.9;
constexpr double kZoomBand = 0.06;

}  // namespace

SceneLevel::SceneLevel(LevelServices& services, std::string homeScene)
    : engine_(services.engine),
      services_(services),
      hooks_(services.hooks),
      home_(std::move(homeScene)),
      markers_{engine_.assets(), engine_.transitions(), engine_.input(),
               [&sounds = services.sounds](const std::string& name) { sounds.play(name); }} {}

SceneLevel::~SceneLevel() {
  // The cards, the dialog, the panel and the hints leave the view first; then the zoom handler lets
  // go of the picture group before the panels take it off the view.
  questionShare_.reset();
  card_.reset();
  solved_.reset();
  noPins_.reset();
  guidance_.reset();
  hints_.reset();
  zoom_.reset();
}

void SceneLevel::create(engine::Group& view, const nlohmann::json&) {
  view_ = &view;
  const engine::Stage& stage = engine_.stage();
  const CommDevice& device = services_.commDevice;
  layout_.width = stage.contentWidth();
  layout_.height = stage.contentHeight();
  layout_.topInset = device.safeAreaTop;
  layout_.bottomInset = device.safeAreaBottom;
  layout_.tall = layout_.height >= 2 * layout_.width;

  // Banners are for players who did not buy them away, on screens with room for one.
  const AppConfiguration& config = services_.appConfiguration;
  bool noBannerDevice = false;
  if (device.isiOS) {
    noBannerDevice = device.isIphone4Size && config.getBool(AppConfiguration::noBannerInShort);
  } else if (device.isAndroid && !device.isSimulator && device.androidHeightInches) {
    noBannerDevice = *device.androidHeightInches < config.getNumber(AppConfiguration::bannerLimitH);
  }
  toShowAd_ = !services_.appSettings.getBool(AppSettings::purchaseNoAds) && !noBannerDevice;

  buildBars();
  // The pin being built shows at once, not only from the countdown's next tick.
  if (const int64_t next = services_.pinGenerator.nextPinIn(); next > 0) {
    bottomBar_->setRemain(next, services_.pinGenerator.getPinBuildTime());
  }
  tickSub_ = engine_.events().subscribe<pinGenTick>(
      [this](const pinGenTick& t) { onPinGenTick(t.remain); });
  adsSub_ =
      engine_.events().subscribe<OnAdsRemoved>([this](const OnAdsRemoved&) { onAdsRemoved(); });

  magnifier_ = view.add<engine::Image>(engine_.assets(), kMagnifier);
  magnifier_->setName("magnifier");
  magnifier_->setPosition(layout_.width + kMagnifierOff, kMagnifierY);
  services_.utils.addTouchEffects(*magnifier_, {.noSound = true, .touchSound = {}});
  magnifier_->addTapListener([this](const engine::TapEvent&) {
    resetImage();
    return true;
  });

  if (!showQuestion()) return;
  if (level_ >= kFirstRestoredLevel) {
    bottomBar_->toFront();
    restorePlacedPins();
  }
}

void SceneLevel::buildBars() {
  header_ = std::make_unique<LevelHeader>(
      *view_, layout_, engine_.assets(), services_.utils, [this] { leaveTo(home_); },
      [this] {
        services_.sounds.play(Sounds::dialogAppear);
        questionShare_ =
            services_.shareCards.shareQuestion(*view_, LevelHeader::kHeight + layout_.topInset);
      });
  std::optional<double> banner = toShowAd_ && services_.ads.banner
                                     ? std::optional<double>(CommBannerNetworks::levelRoom(
                                           services_.commDevice, *services_.ads.banner))
                                     : std::nullopt;
  bottomBar_ = std::make_unique<BottomBar>(
      *view_, layout_, markers_, services_.utils, services_.utils.numFont(), banner.value_or(0),
      services_.appConfiguration.getNumber(AppConfiguration::adbannerMarging), [this] {
        // A video ready for the dialog's "watch" row.
        if (services_.ads.video) services_.ads.video->load();
        services_.getHints.show("pins");
      });
  bottomBar_->setPins(services_.coinsManager.pins());
  hints_ =
      std::make_unique<LevelHints>(services_, *this, bottomBar_->group(), layout_.scaleRatio());
  if (services_.parts.guidance) guidance_ = std::make_unique<LevelGuidance>(services_, *this);
}

void SceneLevel::show(engine::Phase phase, const nlohmann::json&) {
  if (phase == engine::Phase::Will) {
    services_.sceneNavigation.returnTo = home_;
    // The tracking explanation when it is due, else the consent ask of a finished level.
    LevelAds& ads = services_.ads;
    if (!(ads.fullscreen && ads.fullscreen->showIDFA("P1")) && ads.consent)
      ads.consent->possibleShowConsent(ConsentAsk::Placement::LevelFinished);
    return;
  }
  services_.crashReport.log("scene_level did show");
  coinsSub_ = engine_.events().subscribe<OnCoinsChanged>(
      [this](const OnCoinsChanged& e) { onCoinsChanged(e); });
  const int64_t pins = services_.coinsManager.pins();
  if (pins <= 0 || services_.appSettings.getBool(AppSettings::noPinsPaused)) showNoPins(pins);
}

void SceneLevel::hide(engine::Phase phase) {
  if (phase == engine::Phase::Will) {
    services_.avatar.clear();
    if (guidance_) guidance_->sceneHidden();
    // A correct pin whose delay had not run out is not recorded: the level comes back.
    engine_.timers().cancel(answerFeedTimer_);
    engine_.timers().cancel(pinPlacingTimer_);
    engine_.timers().cancel(correctTimer_);
    answerFeedTimer_ = {};
    pinPlacingTimer_ = {};
    correctTimer_ = {};
    coinsSub_.reset();
    zoomReady_.setReady(false);
    return;
  }
  // Every visit builds the scene anew.
  manager().removeScene(name());
}

bool SceneLevel::showQuestion() {
  // A fresh "P1" and a video loaded with every question.
  if (services_.ads.fullscreen) services_.ads.fullscreen->questionShown();
  if (services_.ads.video) services_.ads.video->load();
  AppSettings& settings = services_.appSettings;
  level_ = static_cast<int>(settings.getInt(AppSettings::maxSolvedLevelKey)) + 1;
  puzzle_ = services_.levelMapper.getLevel(level_);
  if (level_ == 1) reportOnce("Q1-open");
  if (services_.ads.banner && toShowAd_ &&
      level_ >= services_.appConfiguration.getInt(AppConfiguration::adsBannerLevel)) {
    services_.ads.banner->show();
  }

  if (candidate_) candidate_->removeSelf();
  candidate_.reset();
  engine_.timers().cancel(answerFeedTimer_);
  engine_.timers().cancel(correctTimer_);
  answerFeedTimer_ = {};
  correctTimer_ = {};

  if (!puzzle_) {
    // Nothing of the last question stays live: no picture to pin, no hint to spend.
    cleanQuestion();
    header_->setLevel(std::nullopt);
    if (hints_) hints_->questionShown(false, false);
    if (!services_.levelMapper.hasNext()) {
      showCompleted();
    } else {
      engine::logLine(kTag, "no puzzle for level " + std::to_string(level_));
      engine_.timers().after(
          kNoPuzzleLeaveMs, [this] { leaveTo(home_); }, owner());
    }
    return false;
  }

  header_->setLevel(level_);
  cleanQuestion();
  // The previous question's pictures go with it: a long session holds only the current one.
  engine_.releaseUnusedPictures();
  questionArea_ =
      std::make_unique<QuestionArea>(*view_, layout_, engine_.assets(), engine_.transitions(),
                                     services_.utils.questionFont(), puzzle_->q);
  correctAreas_ = Area::fromRecord(*puzzle_);
  closestArea_ = 0;
  picture_ = std::make_unique<QuestionPicture>(
      *view_, layout_, services_.imageUtil, engine_.transitions(), *puzzle_,
      questionArea_->imageTop(), bottomBar_->imageBottom());
  zoomReady_.setReady(false);

  if (level_ >= kFirstZoomLevel) {
    ZoomOptions zo;
    zo.maxScale = puzzle_->maxScale;
    zo.minScale = kZoomMin;
    zo.leftLimit = 0;
    zo.rightLimit = layout_.width;
    zo.topLimit = questionArea_->imageTop() + kZoomBand * layout_.height;
    zo.bottomLimit = bottomBar_->imageBottom() - kZoomBand * layout_.height;
    ZoomListener zl;
    zl.onMoved = [this](double, double) { adjustHeaders(); };
    zl.onScaled = [this](double s, double, bool animated) { onScaled(s, animated); };
    zoom_ = std::make_unique<ZoomTouch2>(*picture_->group(), engine_.input(), engine_.transitions(),
                                         zoomReady_, std::move(zl), zo);
  }
  picture_->group()->addTapListener(
      [this](const engine::TapEvent& t) { return onPictureTapped(t); });

  // The question grows in while the picture slides in from the right; zoom waits for both.
  questionArea_->animateIn([this] { zoomReady_.setReady(true); });
  picture_->slideIn();

  // The bars stay above the picture, whatever it zooms to.
  keepBarsInFront();
  if (level_ <= kLastIntroLevel && guidance_) guidance_->levelIntro(level_);
  if (hints_) hints_->questionShown(puzzle_->hasWrongPlaces(), puzzle_->hasRadar());
  return true;
}

void SceneLevel::cleanQuestion() {
  services_.avatar.hide();
  if (magnifier_) {
    engine::TransitionOptions o;
    o.time = kMagnifierOutMs;
    o.easing = "inOutSine";
    engine_.transitions().to(*magnifier_, {{"x", layout_.width + kMagnifierOff}}, o);
  }
  pinsColors_.clear();
  currColor_ = 0;
  if (candidate_) candidate_->removeSelf();
  candidate_.reset();
  placed_.clear();
  zoom_.reset();
  picture_.reset();
  questionArea_.reset();
}

void SceneLevel::keepBarsInFront() {
  if (header_) header_->group().toFront();
  if (bottomBar_) bottomBar_->toFront();
  if (magnifier_) magnifier_->toFront();
}

void SceneLevel::onAdsRemoved() {
  // The banner went with the purchase, and its room below the bar goes now, not at the next
  // visit: the bar slides down into it, and from the next question on the picture fills the
  // area (the current one keeps its fit, so its pins stay on their points).
  // An out-of-pins panel standing on the banner goes down with it.
  if (noPinsOpen()) noPins_->bannerGone(kBarSlideMs);
  if (!toShowAd_) return;
  toShowAd_ = false;
  if (bottomBar_) bottomBar_->setBannerSpace(0, engine_.transitions(), kBarSlideMs);
}

void SceneLevel::pinsCountToFront() {
  if (bottomBar_ && !openDialog()) bottomBar_->count().toFront();
}

std::optional<PictureView> SceneLevel::pictureView() const {
  if (!picture_) return std::nullopt;
  return PictureView{picture_->group(), picture_->fitScale(),
                     [this, alive = owner()] { return alive.expired() ? PictureTap{} : lastTap_; }};
}

std::optional<std::string> SceneLevel::openDialog() const {
  if (!view_) return std::nullopt;
  for (const auto& c : view_->children()) {
    if (c->isRemoved()) continue;
    if (c->name() == kSolvedDialogFrame) return std::string("solved");
    if (c->name() == kNoPinsPanel) return std::string("noPins");
    if (c->name() == kShareCardFrame) return std::string("shareCard");
    if (c->name() == kShareDialog && questionShare_ && questionShare_->isOpen())
      return std::string("shareQuestion");
  }
  return std::nullopt;
}

void SceneLevel::describe(nlohmann::json& state) const {
  state["dialog"] = openDialog() ? nlohmann::json(*openDialog()) : nlohmann::json();
  state["zoom"] = picture_ ? nlohmann::json(zoomScale()) : nlohmann::json();
  nlohmann::json candidate;
  if (candidate_ && candidate_->isActive() && picture_) {
    const engine::Point p = picture_->toPictureFrame({candidate_->x(), candidate_->y()});
    const engine::Point screen =
        picture_->group()->localToContent({candidate_->x(), candidate_->y()});
    candidate = {{"x", p.x}, {"y", p.y}, {"screen", {screen.x, screen.y}}};
  }
  state["candidate"] = std::move(candidate);
  nlohmann::json card;
  if (card_ && card_->isOpen()) {
    card = {{"kind", card_->kind() == ShareCard::Kind::Progress ? "progress" : "achievement"},
            {"text", card_->shareText()}};
    if (!card_->capturePath().empty()) card["capture"] = card_->capturePath();
  }
  state["shareCard"] = std::move(card);
  // As the player sees them: a dimmed button takes no tap.
  nlohmann::json hints = nlohmann::json::object();
  if (bottomBar_) {
    for (const char* name : {"hintThree", "hintRadar", "hintCompass"}) {
      for (const auto& c : bottomBar_->group().children()) {
        if (c->name() != name || c->isRemoved()) continue;
        if (const auto* g = dynamic_cast<const engine::Group*>(c.get()))
          hints[name] = HintButton::looksEnabled(*g);
      }
    }
  }
  state["hints"] = std::move(hints);
  nlohmann::json tutorial;
  if (guidance_ && guidance_->tutorialRunning()) {
    tutorial = {{"step", guidance_->tutorialStep()}, {"hand", guidance_->handShown()}};
  }
  state["tutorial"] = std::move(tutorial);
  state["tipCard"] = guidance_ && guidance_->tipCard()
                         ? nlohmann::json(guidance_->tipCard()->picture())
                         : nlohmann::json();
  state["pinTimer"] = bottomBar_ && bottomBar_->timer().isVisible()
                          ? nlohmann::json(bottomBar_->timer().text())
                          : nlohmann::json();
}

bool SceneLevel::feedbackRunning() const {
  return engine_.timers().isActive(answerFeedTimer_) || solving();
}

bool SceneLevel::solving() const {
  return engine_.timers().isActive(correctTimer_);
}

double SceneLevel::zoomScale() const {
  return picture_ && picture_->group()->xScale() > 0 ? picture_->group()->xScale() : 1;
}

bool SceneLevel::onPictureTapped(const engine::TapEvent& tap) {
  ++lastTap_.serial;
  lastTap_.refused.clear();
  auto refuse = [this](const char* why, bool swallowed) {
    lastTap_.refused = why;
    return swallowed;
  };
  if (!picture_) return refuse("no picture", false);
  if (feedbackRunning()) return refuse("a confirmed pin's feedback is running", false);
  auto local = picture_->group()->contentToLocal(tap.pos);
  if (!local) return refuse("the picture is scaled to nothing", false);
  if (guidance_) {
    switch (guidance_->filterTap(picture_->toPictureFrame(*local))) {
      case LevelGuidance::Tap::Ignore:
        return refuse("the tutorial has not come to the picture yet", false);
      case LevelGuidance::Tap::Swallow:
        return refuse("the tutorial takes only taps inside its answer area", true);
      case LevelGuidance::Tap::Scene:
        break;
    }
  }
  if (zoom_ && zoom_->inZoom()) return refuse("the tap ended a zoom or drag", true);
  // With no pin left the picture takes none; the out-of-pins step has said so.
  if (outOfPins_ || services_.coinsManager.pins() <= 0) return refuse("no pins left", true);

  const double s = zoomScale();
  if (!candidate_) {
    PinLocatorOptions o;
    o.parent = picture_->group().get();
    o.x = local->x;
    o.y = local->y;
    o.scale = s;
    o.confirmTapped = [this](PinLocator& c) { onPinConfirmed(c); };
    o.dismissTapped = [this] { onPinDismissed(); };
    candidate_ = PinLocator::create(markers_, o);
    candidate_->setName("candidate");
    candidate_->toFront();
    flashPins(true);
  }
  candidate_->setPosition(local->x, local->y);
  candidate_->setScale(1 / s);
  services_.sounds.play(Sounds::placePin);
  return true;
}

SceneLevel::PinResult SceneLevel::addPinAt(double x, double y) {
  PinResult out;
  if (!picture_) return out;
  const engine::Point p = picture_->toPictureFrame({x, y});
  const PinJudgement j = judgePin(
      p.x, p.y, correctAreas_, services_.appConfiguration.getNumber(AppConfiguration::fixMargin));
  if (j.closest) closestArea_ = *j.closest;
  const PinHeat heat = pinHeat(j.distance);

  PlacedPinOptions o;
  o.parent = &picture_->pins();
  o.x = x;
  o.y = y;
  o.width = kPinSize;
  o.height = kPinSize;
  out.pin = PlacedPin::create(markers_, o);
  out.pin->setName("placedPin");
  out.pin->setHeat(heat.fill, heat.color);
  pinsColors_.push_back(heat.band);
  currColor_ = heat.band;
  out.pin->scaleAnchor(1 / zoomScale());
  placed_.push_back(out.pin);

  out.correct = j.correct();
  // A solved level has nothing left for the compass to point at.
  if (hints_ && !out.correct && !solving()) hints_->pinJudged();
  picture_->pinPlaced(p);
  return out;
}

void SceneLevel::onPinConfirmed(PinLocator& candidate) {
  // The pin spent, its count and the stored wrong pins are written together.
  IoUtils::Transaction tx(services_.appSettings.io());
  candidate.confirmedEffect();
  const PinResult r = addPinAt(candidate.x(), candidate.y());
  AppSettings& settings = services_.appSettings;
  settings.set(AppSettings::usedPins, settings.getInt(AppSettings::usedPins) + 1);
  schedulePinSound(currColor_);

  if (r.correct) {
    settings.set(AppSettings::placedPins, nlohmann::json::array());
    if (r.pin) r.pin->setVisible(false);
    correctTimer_ = engine_.timers().after(
        kCorrectFeedbackMs,
        [this] {
          correctTimer_ = {};
          onCorrectAnswer();
        },
        owner());
  } else {
    services_.coinsManager.update(Change{.pins = -1});
    services_.pinGenerator.pinUsed();
    savePlacedPins();
    const int band = currColor_;
    answerFeedTimer_ = engine_.timers().after(
        band <= 4 ? kWrongFeedbackMs : kFarFeedbackMs,
        [this] {
          answerFeedTimer_ = {};
          if (guidance_) guidance_->reactToWrongPin();
        },
        owner());
    if (placed_.size() == 5) services_.levelScores.unlock("farm5");
    if (placed_.size() == 10) services_.levelScores.unlock("farm10");
  }
  flashPins(false);
  candidate_.reset();
  if (guidance_) guidance_->pinConfirmed();
}

SceneLevel::PinResult SceneLevel::placeSuggestion(double x, double y) {
  if (solving()) return {};
  const PinResult r = addPinAt(x, y);
  // A wrong suggestion stays on the picture like any wrong pin, on later visits too.
  if (!r.correct) savePlacedPins();
  schedulePinSound(currColor_);
  if (r.correct) {
    if (r.pin) r.pin->setVisible(false);
    // A wrong pin's delay may still run: it ends with its own action, this one solves.
    correctTimer_ = engine_.timers().after(
        kCorrectFeedbackMs,
        [this] {
          correctTimer_ = {};
          onCorrectAnswer();
        },
        owner());
  }
  flashPins(false);
  return r;
}

void SceneLevel::onPinDismissed() {
  if (candidate_) candidate_->dismissEffect();
  candidate_.reset();
  flashPins(false);
}

void SceneLevel::flashPins(bool on) {
  for (const auto& pin : placed_) {
    if (!pin->isVisible()) continue;
    if (on) {
      pin->flash();
    } else {
      pin->stopFlash();
    }
  }
}

void SceneLevel::schedulePinSound(int band) {
  engine_.timers().cancel(pinPlacingTimer_);
  const PinSound sound = pinSoundFor(band);
  pinPlacingTimer_ = engine_.timers().after(
      sound.delayMs,
      [this, sound] {
        pinPlacingTimer_ = {};
        if (sound.far) {
          services_.sounds.play(Sounds::pinPlacedFar);
        } else {
          services_.sounds.playPinFill(sound.fillFraction);
        }
      },
      owner());
}

void SceneLevel::savePlacedPins() {
  if (!picture_) return;
  // Picture points, which do not depend on how large this screen shows the picture.
  nlohmann::json points = nlohmann::json::array();
  for (const auto& pin : placed_) {
    const engine::Point p = picture_->toPictureFrame(pin->point());
    points.push_back({{"x", p.x}, {"y", p.y}});
  }
  if (points.size() > kMaxStoredPins) {
    points.erase(points.begin(), points.end() - static_cast<std::ptrdiff_t>(kMaxStoredPins));
  }
  services_.appSettings.set(AppSettings::placedPins, std::move(points));
}

void SceneLevel::restorePlacedPins() {
  if (!picture_) return;
  const nlohmann::json points = services_.appSettings.get(AppSettings::placedPins);
  if (!points.is_array()) return;
  // The latest ones only: a list written before the cap may hold hundreds.
  const size_t first = points.size() > kMaxStoredPins ? points.size() - kMaxStoredPins : 0;
  bool earlierForm = false;
  for (size_t i = first; i < points.size(); ++i) {
    const auto& p = points[i];
    // A coordinate farther out than any picture reaches was not placed by the game.
    auto coordinate = [](const nlohmann::json& v) -> std::optional<double> {
      auto n = json_value::number(v);
      if (!n || std::fabs(*n) > kMaxStoredOffset) return std::nullopt;
      return n;
    };
    std::optional<engine::Point> group;
    if (p.is_object() && p.contains("x") && p.contains("y")) {
      auto x = coordinate(p["x"]), y = coordinate(p["y"]);
      if (x && y) group = picture_->toGroupFrame({*x, *y});
    } else if (p.is_array() && p.size() == 2) {
      // Earlier builds kept [x, y] in the picture group's frame, at the fit of their own run,
      // which on the same screen is this run's fit: taken as it is, and rewritten below.
      auto x = coordinate(p[0]), y = coordinate(p[1]);
      if (x && y) {
        group = engine::Point{*x, *y};
        earlierForm = true;
      }
    }
    if (!group) {
      engine::logLine(kTag, "a stored pin is not a point: " +
                                p.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
      continue;
    }
    addPinAt(group->x, group->y);
  }
  if (earlierForm) savePlacedPins();
}

void SceneLevel::onCorrectAnswer() {
  if (!puzzle_) return;
  AppSettings& settings = services_.appSettings;
  // The solved level, its first-hit run and what the achievements count of it are written
  // together.
  IoUtils::Transaction tx(settings.io());
  settings.set(AppSettings::maxSolvedLevelKey, level_);
  // Whatever solved it, nothing of this question is kept for the next.
  settings.set(AppSettings::placedPins, nlohmann::json::array());
  settings.set(AppSettings::spentOneOfThree, nlohmann::json());

  SolvedInfo info;
  info.level = level_;
  info.puzzleId = puzzle_->id;
  info.pins = static_cast<int>(placed_.size());
  info.firstHit = info.pins == 1;

  // The first-hit run: any solve with more than one pin ends it.
  int64_t combos = 0;
  bool newBest = false;
  if (info.firstHit) {
    combos = settings.getInt(AppSettings::combos) + 1;
    if (combos == settings.getInt(AppSettings::maxCombos) + 1) {
      settings.set(AppSettings::maxCombos, combos);
      newBest = true;
    }
  }
  settings.set(AppSettings::combos, combos);
  // Past the catalogue's last level the levels board gets nothing.
  const int boarded = level_ <= services_.levelMapper.maxLevel() ? level_ : 0;
  services_.levelScores.submitScores(boarded, static_cast<int>(combos), newBest);

  if (level_ >= kFirstTopicLevel) {
    if (auto topic = PuzzlesData::getAchType(*puzzle_)) {
      info.comboMilestone = services_.levelScores.levelSolved(*topic, info.firstHit);
      if (services_.levelScores.topicCardDue(*topic)) info.topicCard = *topic;
    }
  }

  report("prog", "solved", "levIndx_" + std::to_string(level_));
  report("Diff", "d", "levId_" + std::to_string(puzzle_->id), info.pins);
  if (!services_.commDevice.isSimulator && (level_ == 1 || level_ == 10 || level_ % 100 == 0)) {
    services_.notifications.setTag("userProgress", std::to_string(level_));
  }

  lastSolved_ = info;
  if (services_.parts.solvedDialog) {
    solved_.reset();
    solved_ = std::make_unique<SolvedDialog>(
        services_, *this, info, [this] { nextQuestion(); },
        [this](SceneLevel&, const SolvedInfo& solved) { showFollowUp(solved); });
  } else {
    nextQuestion();
  }
}

void SceneLevel::showFollowUp(const SolvedInfo& info) {
  // With no question left the game-completed card stands alone.
  if (!puzzle_) return;
  // A card of an earlier level the player left open goes before the next one shows.
  card_.reset();
  card_ = game::showFollowUp(services_, *view_, info);
}

void SceneLevel::showCompleted() {
  card_.reset();
  card_ = services_.shareCards.shareCompleted(*view_, level_ - 1);
  // The maker's other apps in the room under the card: their icons' top edge 40 below the
  // card and clear of its share icons, which straddle its bottom edge; three icons side by
  // side fit the screen's width.
  const engine::Group& frame = card_->frame();
  const double bottom = frame.y() + card_->height() / 2 * frame.yScale();
  const double free = layout_.height - bottom;
  const double gap = 0.04 * layout_.width;
  AdBannerOptions o;
  o.height = std::min({kCompletedBannerHeight, 0.6 * free,
                       (layout_.width - 2 * kCompletedBannerMargin - 2 * gap) / AdBanner::kIcons});
  if (o.height <= 0) return;
  double top = layout_.height - free + 40;
  // Measured in the card's own frame: the card is still growing in.
  if (const engine::Group* icons = card_->icons()) {
    const engine::Rect r = icons->localBounds();
    if (!r.empty()) top = std::max(top, frame.y() + (icons->y() + r.y + r.h) * frame.yScale() + 10);
  }
  // ... and above the bottom bar: icons and their titles under them stood over the bar's counts.
  // An icon's title is centred 0.55 of the icon's height below the icon's centre.
  if (bottomBar_) {
    engine::TextStyle ts;
    ts.text = "لغز";
    ts.font = AdBanner::kTitleFont;
    ts.size = AdBanner::kTitleSize;
    const double titleH = engine::Text(services_.engine.assets(), ts).height();
    const double room = bottomBar_->imageBottom() - 10 - top;
    o.height = std::min(o.height, (room - titleH) / 1.05);
    if (o.height <= 0) return;
  }
  if (auto banner = services_.adBanner.show(view_, o)) {
    banner->setPosition(layout_.width / 2, top + o.height / 2);
  }
}

void SceneLevel::nextQuestion() {
  if (guidance_) guidance_->questionLeft();
  if (services_.ads.fullscreen) services_.ads.fullscreen->levelMoment();
  showQuestion();
}

void SceneLevel::leaveTo(const std::string& scene) {
  if (services_.ads.fullscreen) services_.ads.fullscreen->levelMoment();
  engine::SceneOptions o;
  o.effect = engine::SceneEffect::SlideRight;
  o.time = kLeaveSlideMs;
  manager().gotoScene(scene, o);
}

void SceneLevel::onCoinsChanged(const OnCoinsChanged& e) {
  if (e.resources.pins <= 0) showNoPins(e.resources.pins);
  bottomBar_->setPins(e.resources.pins);
  // Filled up (back after the game was away long enough, or a reward): no pin is built any
  // more, and the seconds of the last one, which no tick will end now, go.
  PinGenerator& gen = services_.pinGenerator;
  if (e.resources.pins >= gen.getPinsLimit())
    bottomBar_->setRemain(gen.nextPinIn(), gen.getPinBuildTime());
  updateNoPinsWithPins(e.resources.pins);
}

void SceneLevel::onPinGenTick(int64_t remain) {
  bottomBar_->setRemain(remain, services_.pinGenerator.getPinBuildTime());
  if (noPinsOpen()) noPins_->tick(remain);
}

bool SceneLevel::noPinsOpen() const {
  return noPins_ && !noPins_->closing();
}

void SceneLevel::showNoPins(int64_t pins) {
  if (services_.parts.noPinsPanel) {
    if (noPinsOpen()) return;
    // Ads are paced on the panel opening, not on every wallet change that finds it open.
    if (services_.ads.fullscreen) services_.ads.fullscreen->levelMoment();
    noPins_.reset();
    noPins_ = std::make_unique<NoPinsPanel>(services_, *this, pins);
    return;
  }
  if (outOfPins_) return;
  outOfPins_ = true;
  if (services_.ads.fullscreen) services_.ads.fullscreen->levelMoment();
  PopupOptions o;
  o.text = kNoPinsText;
  o.positiveText = kNoPinsOk;
  services_.popup.show(std::move(o));
}

void SceneLevel::updateNoPinsWithPins(int64_t pins) {
  if (services_.parts.noPinsPanel) {
    if (noPinsOpen()) noPins_->updateWithPins(pins);
    return;
  }
  if (pins > 0) outOfPins_ = false;
}

void SceneLevel::onScaled(double s, bool animated) {
  if (!picture_) return;
  ZoomTouch2::scaleGroup(*picture_->group(), engine_.transitions(), s, animated);
  if (animated) {
    showHeaders();
  } else {
    adjustHeaders();
  }
  // Markers keep their size on screen.
  for (const auto& pin : placed_) pin->scaleAnchor(1 / s);
  if (candidate_) candidate_->setScale(candidate_->bornScale() / s);
  for (const auto& child : picture_->group()->children()) {
    auto* group =
        child->name() == kSuggestionsGroup ? dynamic_cast<engine::Group*>(child.get()) : nullptr;
    if (!group) continue;
    for (const auto& c : group->children()) {
      if (auto* suggestion = dynamic_cast<PinLocator*>(c.get())) {
        suggestion->setScale(suggestion->bornScale() / s);
      }
    }
  }
}

void SceneLevel::adjustHeaders() {
  if (!picture_ || !questionArea_) return;
  const engine::Group& g = *picture_->group();
  const double h = picture_->image() ? picture_->image()->height() * picture_->fitScale() : 0;
  const double w = picture_->image() ? picture_->image()->width() * picture_->fitScale() : 0;
  if (g.y() - h / 2 * g.yScale() < questionArea_->imageTop() || w * g.xScale() > layout_.width) {
    hideHeaders();
  } else {
    showHeaders();
  }
}

void SceneLevel::hideHeaders() {
  if (!questionArea_ || questionArea_->hidden()) return;
  questionArea_->hide();
  engine::TransitionOptions o;
  o.time = kMagnifierInMs;
  o.delay = kMagnifierInDelayMs;
  o.easing = "inOutSine";
  engine_.transitions().to(*magnifier_, {{"x", layout_.width - kMagnifierOff}}, o);
}

void SceneLevel::showHeaders() {
  if (questionArea_) questionArea_->show();
}

void SceneLevel::resetImage() {
  if (zoom_) zoom_->reset();
  engine::TransitionOptions o;
  o.time = kMagnifierOutMs;
  o.easing = "inOutSine";
  engine_.transitions().to(*magnifier_, {{"x", layout_.width + kMagnifierOff}}, o);
  services_.sounds.play(Sounds::zoomOut);
  reportOnce("Zoom-Magni");
}

void SceneLevel::report(const std::string& category, const std::string& action,
                        const std::string& label, std::optional<double> value) {
  services_.analytics.report(category, action, label, value);
}

void SceneLevel::reportOnce(const std::string& key) {
  services_.analytics.reportOnce(key);
}

void registerSceneLevel(engine::SceneManager& scenes, LevelServices& services,
                        std::string homeScene) {
  scenes.registerScene(SceneLevel::kName, [&services, homeScene] {
    return std::make_unique<SceneLevel>(services, homeScene);
  });
}

}  // namespace tarvok::game
