/*
 * Runs the three paid helps of a question: suggested pins of which one is right, a shade with a
 * lit disc, and placed pins that turn by the target's direction. Each use opens a settings
 * transaction, turns to the credits dialog when its count is empty, and otherwise takes one credit
 * through the coins manager, whose change event brings the new counts back to the buttons.
 * questionShown must run for each new question, since it drops the previous question's state and
 * decides which buttons work; the compass then waits for pinJudged. Spent suggestions are stored
 * in the settings, so a return to the same question shows them again without payment. The
 * first-use explanations and the empty-hints tip share one stored array and one avatar routine,
 * which marks them only once the line has been said.
 */
#include "game/level/scene/LevelHints.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Timers.h"
#include "engine/display/Image.h"
#include "engine/display/Shapes.h"
#include "engine/tween/Transitions.h"
#include "game/common/GameRandom.h"
#include "game/level/scene/HintButton.h"
#include "game/level/scene/LevelGuidance.h"
#include "game/level/scene/LevelHooks.h"
#include "game/level/scene/LevelPanels.h"
#include "game/level/scene/LevelServices.h"
#include "game/level/scene/QuestionPicture.h"
#include "game/level/scene/SceneLevel.h"
#include "game/level/widgets/MarkerServices.h"
#include "game/level/widgets/pinLocator.h"
#include "game/level/widgets/placedPin.h"
#include "game/offers/popup_GetHints.h"
#include "game/persistence/JsonValue.h"
#include "game/persistence/app_settings.h"
#include "game/services/comm_analytics.h"
#include "game/ui/AvatarShow.h"
#include "game/ui/Sounds.h"
#include "game/ui/utils.h"
#include "game/wallet/coinsManager.h"

namespace tarvok::game {

namespace {

// Positions in hintUseExplain: the three first-use flags and the empty-hints tip count.
constexpr size_t kThreeFlag = 0, kRadarFlag = 1, kCompassFlag = 2, kTipCount = 3;

// Returns the stored marks with at least four entries, so callers can index them unchecked: a
// stored [true] becomes [true, false, false, 0], and anything but an array starts from defaults.
// Entries already there keep whatever type they have, so readers still check it.
nlohmann::json explainState(const AppSettings& settings) {
  nlohmann::json v = settings.get(AppSettings::hintUseExplain);
  if (!v.is_array()) v = nlohmann::json::array();
  while (v.size() < 4)
    v.push_back(v.size() < kTipCount ? nlohmann::json(false) : nlohmann::json(0));
  return v;
}

}  // namespace

// The first source that exists wins: the record's own hint centre, then the centre of the closest
// area if the puzzle has polygons and the index is in range, then the general centre.
PicturePoint hintTarget(const PuzzleRecord& record, size_t closestArea) {
  if (record.hintCenter) return *record.hintCenter;
  if (!record.polys.empty() && closestArea < record.centers.size())
    return record.centers[closestArea];
  return record.center;
}

// Degrees in (-180, 180], so a pin starting from 0 turns the short way. With the target at (0, 0),
// a pin at (0, -10) gives -90 + 90 = 0, one at (10, 0) gives 90, and one at (-10, 0) gives 180 +
// 90 = 270, folded to -90. Both points must be in the same units.
double compassAngle(PicturePoint target, PicturePoint pin) {
  constexpr double kPi = 3.14159265358979323846;
  double a = std::atan2(pin.y - target.y, pin.x - target.x) * 180 / kPi + 90;
  a = std::fmod(a, 360);
  if (a < 0) a += 360;
  return a > 180 ? a - 360 : a;
}

LevelHints::LevelHints(LevelServices& services, SceneLevel& scene, engine::Group& bar,
                       double scaleRatio)
    : engine_(services.engine),
      services_(services),
      hooks_(services.hooks),
      scene_(scene),
      sceneOwner_(scene.owner()) {
  // Comes before any hint can be used, because explained() relies on the marks this may reset.
  forgiveUnshownMarks();
  const Resources r = services_.coinsManager.resources();
  auto make = [&](const char* icon, const char* name, int64_t count, void (LevelHints::*use)(),
                  int slot) {
    HintButton::Options o;
    o.parent = &bar;
    o.icon = icon;
    // The member pointer is captured by value, as the button calls it long after this
    // constructor's locals are gone.
    o.apply = [this, use] { (this->*use)(); };
    o.count = count;
    auto b = std::make_unique<HintButton>(engine_.assets(), services_.utils,
                                          services_.utils.numFont(), o);
    b->group().setName(name);
    b->group().setScale(kButtonScale * scaleRatio);
    b->group().setPosition((kFirstX + slot * kStep) * scaleRatio, 0);
    return b;
  };
  // From the left: one-of-three, radar, compass.
  three_ = make(kThreeIcon, "hintThree", r.hintThree, &LevelHints::useOneOfThree, 0);
  radar_ = make(kRadarIcon, "hintRadar", r.hintRadar, &LevelHints::useRadar, 1);
  compass_ = make(kCompassIcon, "hintCompass", r.hintCompass, &LevelHints::useCompass, 2);
  // Every wallet change refreshes all three counts, which is why the use methods spend a credit
  // without touching the button's number.
  wallet_ = engine_.events().subscribe<OnCoinsChanged>([this](const OnCoinsChanged& e) {
    setCounts(e.resources.hintThree, e.resources.hintRadar, e.resources.hintCompass);
  });
}

LevelHints::~LevelHints() = default;

void LevelHints::questionShown(bool wrongPlaces, bool radar) {
  // The radar's hold timer and widening tween belong to this scope. Ending it first keeps a radar
  // of the previous question from switching the button back on during the new one.
  question_.reset();
  if (shade_) shade_->removeSelf();
  shade_.reset();
  suggestions_.clear();
  suggestionsGroup_.reset();
  compass_->setEnabled(false);
  three_->setEnabled(wrongPlaces);
  radar_->setEnabled(radar);
  // Must follow the setEnabled calls: a restored set switches the one-of-three button off again.
  if (wrongPlaces) restoreOneOfThree();
  emptyHintsTip();
}

void LevelHints::restoreOneOfThree() {
  AppSettings& settings = services_.appSettings;
  const nlohmann::json spent = settings.get(AppSettings::spentOneOfThree);
  if (!spent.is_object()) return;
  const auto* puzzle = scene_.puzzle() ? &*scene_.puzzle() : nullptr;
  // Both level and id have to match. A missing field reads as null, which equals neither, so an
  // incomplete record is cleared like a foreign one.
  if (!puzzle || spent.value("level", nlohmann::json()) != scene_.level() ||
      spent.value("id", nlohmann::json()) != puzzle->id) {
    // Spent on a question that is not this one any more.
    settings.set(AppSettings::spentOneOfThree, nlohmann::json());
    return;
  }
  std::vector<PicturePoint> points;
  for (const auto& p : spent.value("points", nlohmann::json::array())) {
    // A malformed point is skipped and the rest still come back.
    if (p.is_object() && p.value("x", nlohmann::json()).is_number() &&
        p.value("y", nlohmann::json()).is_number()) {
      points.push_back({p["x"].get<double>(), p["y"].get<double>()});
    }
  }
  // Paid for already on an earlier visit: the same suggestions come back, for nothing.
  three_->setEnabled(false);
  showSuggestions(points);
}

// Saves the suggestions still active, in the picture's own frame rather than in display units, so
// they land on the same spots if the picture is fitted at another scale next time.
void LevelHints::storeSuggestions() const {
  const QuestionPicture* picture = scene_.picture();
  if (!picture || !scene_.puzzle()) return;
  nlohmann::json points = nlohmann::json::array();
  for (const auto& s : suggestions_) {
    if (!s->isActive()) continue;
    const engine::Point p = picture->toPictureFrame({s->x(), s->y()});
    points.push_back({{"x", p.x}, {"y", p.y}});
  }
  services_.appSettings.set(
      AppSettings::spentOneOfThree,
      {{"level", scene_.level()}, {"id", scene_.puzzle()->id}, {"points", std::move(points)}});
}

// The compass turns pins already placed, so it has nothing to act on before the first one. Each
// use switches it off, and the next judged pin switches it on again.
void LevelHints::pinJudged() {
  compass_->setEnabled(true);
}

void LevelHints::setCounts(int64_t three, int64_t radar, int64_t compass) {
  three_->setHintsCount(three);
  radar_->setHintsCount(radar);
  compass_->setHintsCount(compass);
}

PicturePoint LevelHints::target() const {
  return scene_.puzzle() ? hintTarget(*scene_.puzzle(), scene_.closestArea()) : PicturePoint{};
}

void LevelHints::useCompass() {
  // The credit spent and what the hint marks are written together.
  IoUtils::Transaction tx(services_.appSettings.io());
  // The count is read before anything is changed, so an empty wallet leads only to the dialog and
  // leaves the button enabled.
  if (services_.coinsManager.resources().hintCompass <= 0) {
    askForCredits("hintCompass");
    return;
  }
  compass_->setEnabled(false);
  const double f = scene_.picture() ? scene_.picture()->fitScale() : 1;
  const PicturePoint t = target();
  for (const auto& pin : scene_.placedPins()) {
    // Pins stand in fitted units and the target in picture units, so the pin is divided by the
    // fit: at 0.5, a pin at x 100 is compared as x 200.
    const engine::Point p = pin->point();
    engine::TransitionOptions o;
    o.time = kCompassTurnMs;
    engine_.transitions().to(*pin, {{"rotation", compassAngle(t, {p.x / f, p.y / f})}}, o);
  }
  services_.coinsManager.update(Change{.hintCompass = -1});
  services_.sounds.play(Sounds::hintCompass);
  services_.analytics.reportOnce("H-Comp");
  if (!explained(kCompassFlag)) explain(kCompassFlag, kCompassLine);
}

void LevelHints::useRadar() {
  // The credit spent and what the hint marks are written together.
  IoUtils::Transaction tx(services_.appSettings.io());
  if (services_.coinsManager.resources().hintRadar <= 0) {
    askForCredits("hintRadar");
    return;
  }
  activateRadar();
  services_.coinsManager.update(Change{.hintRadar = -1});
  services_.sounds.play(Sounds::hintZoom);
  services_.analytics.reportOnce("H-Rad");
}

void LevelHints::activateRadar() {
  QuestionPicture* picture = scene_.picture();
  if (!picture || !scene_.puzzle() || !scene_.puzzle()->rad) return;
  const RadarHint rad = *scene_.puzzle()->rad;
  radar_->setEnabled(false);
  int64_t hold = kRadarHoldMs;
  // The first use has its own hold time, since the avatar explains the radar while the disc is
  // open.
  if (!explained(kRadarFlag)) {
    hold = kRadarFirstHoldMs;
    explain(kRadarFlag, kRadarLine);
  }

  // The shade lives in the picture group, so the lit disc zooms and pans with the picture, and
  // covers the picture only. Its disc keeps the size it has on a screen-wide shade.
  const double f = picture->fitScale();
  const double screenW = scene_.layout().width;
  const engine::Image* image = picture->image();
  const double w = image ? image->width() * f : screenW;
  const double h = image ? image->height() * f : scene_.layout().height;
  if (w <= 0 || h <= 0) return;
  if (shade_) shade_->removeSelf();
  shade_ = picture->group()->add<engine::Rectangle>(w, h);
  shade_->setName("radarShade");
  shade_->setFill({0, 0, 0, 1});
  shade_->setAlpha(kShadeAlpha);
  shade_->setPosition(0, 0);
  shade_->setEffect(engine::EffectKind::Iris);
  engine::IrisEffect& iris = shade_->iris();
  // Iris coordinates run from 0 to 1 across the shade, while the record's point is measured from
  // the picture's centre. With a shade 600 wide, a fit of 0.5 and rad.x 120, the disc sits at 0.5
  // + 60 / 600 = 0.6.
  iris.x = 0.5 + rad.x * f / w;
  iris.y = 0.5 + rad.y * f / h;
  iris.radius = 1;
  iris.aspect = w / h;
  iris.softness = kShadeSoftness;

  engine::Transitions& tw = engine_.transitions();
  engine::TransitionOptions narrow;
  narrow.time = kRadarNarrowMs;
  // The opening is a share of the screen's width and the iris radius one of the shade's, hence
  // screenW / w. An opening of 0.2 at fit 0.5, on a 400-wide shade and an 800-wide screen, gives
  // 0.2 * 0.5 * 2 = 0.2.
  tw.to(*shade_, {{"iris.radius", rad.opening * f * screenW / w}}, narrow);
  engine::TransitionOptions soften;
  soften.time = kRadarSoftenMs;
  // The edge starts to soften only when the narrowing has ended.
  soften.delay = kRadarNarrowMs;
  tw.to(*shade_, {{"iris.softness", kShadeSoftnessEnd}}, soften);

  // Held weakly so that the pending callbacks don't keep a shade alive after it was replaced or
  // its question left.
  std::weak_ptr<engine::Rectangle> weak = shade_;
  engine_.timers().after(
      hold,
      [this, weak] {
        auto shade = weak.lock();
        if (sceneOwner_.expired() || !shade || shade->isRemoved()) return;
        services_.sounds.play(Sounds::hintZoomOut);
        engine::TransitionOptions widen;
        widen.time = kRadarWidenMs;
        widen.owner = question_.owner();
        widen.onComplete = [this, weak] {
          if (sceneOwner_.expired()) return;
          if (auto s = weak.lock()) s->removeSelf();
          // Clears the member only if it still holds this shade; a newer one stays.
          if (shade_ == weak.lock()) shade_.reset();
          // The button comes back only after the widening, so two radars can't overlap through it.
          radar_->setEnabled(true);
        };
        engine_.transitions().to(*shade, {{"iris.radius", 1}}, widen);
      },
      question_.owner());

  // The question stays readable above the shade, and the bars above both.
  if (QuestionArea* area = scene_.questionArea()) area->group().toFront();
  scene_.keepBarsInFront();
}

void LevelHints::useOneOfThree() {
  // The credit spent and what the hint marks are written together.
  IoUtils::Transaction tx(services_.appSettings.io());
  if (services_.coinsManager.resources().hintThree <= 0) {
    askForCredits("hintThree");
    return;
  }
  QuestionPicture* picture = scene_.picture();
  // Checked before the credit is taken, so nothing is paid when there is no picture to put
  // suggestions on.
  if (!picture || !scene_.puzzle()) return;
  if (!explained(kThreeFlag)) explain(kThreeFlag, kThreeLine);
  three_->setEnabled(false);
  services_.coinsManager.update(Change{.hintThree = -1});

  std::vector<PicturePoint> points{target()};
  for (const PicturePoint& p : scene_.puzzle()->wrongPlaces) points.push_back(p);
  // Every order equally likely (Fisher-Yates from the last entry down).
  for (size_t i = points.size() - 1; i >= 1; --i) {
    const auto j = static_cast<size_t>(services_.random.between(0, static_cast<int64_t>(i)));
    std::swap(points[i], points[j]);
  }

  services_.analytics.reportOnce("H-3");
  showSuggestions(points);
  // Has to come after showSuggestions, because it reads the points back from the pins just
  // created. It shares the transaction with the spent credit.
  storeSuggestions();
}

// Replaces any set already shown. The points are in picture units and are scaled by the fit here,
// for a paid set and a restored one alike.
void LevelHints::showSuggestions(const std::vector<PicturePoint>& points) {
  QuestionPicture* picture = scene_.picture();
  if (!picture) return;
  if (suggestionsGroup_) suggestionsGroup_->removeSelf();
  suggestions_.clear();
  suggestionsGroup_ = picture->group()->add<engine::Group>();
  suggestionsGroup_->setName(SceneLevel::kSuggestionsGroup);

  const MarkerServices markers{engine_.assets(), engine_.transitions(), engine_.input(),
                               [this](const std::string& name) { services_.sounds.play(name); }};
  const double f = picture->fitScale();
  // The group's current zoom is handed to each pin as its scale; a zoom of zero or less counts as
  // 1.
  const double zoom = picture->group()->xScale() > 0 ? picture->group()->xScale() : 1;
  for (size_t k = 0; k < points.size(); ++k) {
    PinLocatorOptions o;
    o.parent = suggestionsGroup_.get();
    o.x = points[k].x * f;
    o.y = points[k].y * f;
    o.confirmOnly = true;
    o.scale = zoom;
    o.bornScale = kSuggestionSize;
    // The pins appear one after another: the first at once, the third after two steps.
    o.delay = static_cast<int64_t>(k) * kSuggestionStepMs;
    o.confirmTapped = [this](PinLocator& s) { onSuggestionConfirmed(s); };
    auto s = PinLocator::create(markers, o);
    s->setName("suggestion");
    suggestions_.push_back(std::move(s));
  }
}

void LevelHints::onSuggestionConfirmed(PinLocator& suggestion) {
  // A level is solved once: while a correct pin's delay runs, nothing more counts.
  if (scene_.solving()) return;
  suggestion.confirmedEffect();
  const SceneLevel::PinResult r = scene_.placeSuggestion(suggestion.x(), suggestion.y());
  // A wrong pick rewrites the stored set, which leaves out pins no longer active, so a return to
  // the question doesn't offer them again.
  if (!r.correct) storeSuggestions();
}

// An entry that is not a boolean counts as not yet explained.
bool LevelHints::explained(size_t flag) const {
  const nlohmann::json state = explainState(services_.appSettings);
  return state[flag].is_boolean() && state[flag].get<bool>();
}

void LevelHints::explain(size_t flag, const char* line) {
  // The mark is set in the callback, once the line has been said, so an interrupted explanation
  // comes again at the next use. The state is read afresh there, as other entries may have changed
  // during the wait.
  tell(line, AvatarOptions{}.quoteSize, [this, flag] {
    AppSettings& settings = services_.appSettings;
    nlohmann::json state = explainState(settings);
    state[flag] = true;
    settings.set(AppSettings::hintUseExplain, std::move(state));
  });
}

// Shows the avatar, then says the line after a delay. The line is kept as a bare pointer until
// then, so it must outlive the wait, as a string constant does.
void LevelHints::tell(const char* line, int quoteSize, std::function<void()> said) {
  AvatarShow& avatar = services_.avatar;
  AvatarOptions o;
  o.parent = &scene_.view();
  o.exp = AvatarShow::TELLING;
  o.delay = kTellInMs;
  o.hideAfter = kTellHideMs;
  o.quoteSize = quoteSize;
  o.onTapped = [&avatar] { avatar.hide(); };
  avatar.show(std::move(o));
  if (!avatar.shown()) return;
  scene_.pinsCountToFront();
  // The serial tells this showing from a later one. If another avatar has taken over, or this one
  // is leaving when the timer fires, neither the line nor said() runs.
  const uint64_t serial = avatar.serial();
  engine_.timers().after(
      kTellSayMs,
      [this, serial, line, said = std::move(said)] {
        AvatarShow& a = services_.avatar;
        if (a.serial() != serial || !a.shown() || a.leaving()) return;
        a.saySomething(line);
        said();
      },
      sceneOwner_);
}

// Resets the marks to their defaults once per settings store. The flag set at the end is written
// even if there was nothing to reset, so marks earned later are kept.
void LevelHints::forgiveUnshownMarks() {
  AppSettings& settings = services_.appSettings;
  const nlohmann::json real = settings.get(AppSettings::hintUseExplainShown);
  if (real.is_boolean() && real.get<bool>()) return;
  const nlohmann::json state = explainState(settings);
  const nlohmann::json fresh = nlohmann::json::array({false, false, false, 0});
  if (state != fresh) {
    engine::logLine("hints", "the hint explanations stored before they could show are forgiven");
    settings.set(AppSettings::hintUseExplain, fresh);
  }
  settings.set(AppSettings::hintUseExplainShown, true);
}

void LevelHints::askForCredits(const char* kind) {
  // A rewarded video watched from the dialog pays this hint.
  services_.appSettings.set(AppSettings::VidwatchedFor, kind);
  // The button makes no sound of its own and no hint is used: the tap is still heard.
  services_.sounds.play(Sounds::tap);
  services_.getHints.show(kind);
}

void LevelHints::emptyHintsTip() {
  // The first level's tutorial keeps its avatar.
  if (scene_.guidance() && scene_.guidance()->tutorialRunning()) return;
  const Resources r = services_.coinsManager.resources();
  // The tip is for a player with at least one kind of hint at zero; the other kinds may still have
  // credits.
  if (r.hintCompass != 0 && r.hintThree != 0 && r.hintRadar != 0) return;
  const nlohmann::json state = explainState(services_.appSettings);
  const auto count = [](const nlohmann::json& s) {
    // An entry that yields no integer in the range counts as 0.
    return json_value::integerIn(s[kTipCount], 0, kEmptyTipTimes).value_or(0);
  };
  if (count(state) >= kEmptyTipTimes) return;
  tell(kEmptyTip, kEmptyTipQuote, [this, count] {
    AppSettings& settings = services_.appSettings;
    nlohmann::json now = explainState(settings);
    // Counted only when the tip was really said, from a fresh read, so a tip cut short does not
    // use up one of its kEmptyTipTimes showings.
    now[kTipCount] = count(now) + 1;
    settings.set(AppSettings::hintUseExplain, std::move(now));
  });
}

}  // namespace tarvok::game
