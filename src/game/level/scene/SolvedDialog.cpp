/*
 * Shows a solved level's result over the play screen and holds the player there until Next is
 * accepted. Building starts a timeline of delayed tweens: the gauge fills, the rank counts down,
 * and the game name lands, which in turn sets off the shake, the glow and, on a rating level, the
 * prompt and stars. A chosen star comes back through a callback that ungreys Next; until then a
 * tap on Next just points at the stars. An accepted tap removes the dialog's display objects
 * first, then runs the step that moves on, then the follow-up.
 */
#include "game/level/scene/SolvedDialog.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/display/Image.h"
#include "engine/display/Shapes.h"
#include "engine/display/Stage.h"
#include "engine/display/Text.h"
#include "engine/tween/Transitions.h"
#include "game/common/GameRandom.h"
#include "game/common/sceneNavigation.h"
#include "game/config/app_configuration.h"
#include "game/level/scene/LevelGuidance.h"
#include "game/level/scene/LevelServices.h"
#include "game/level/scene/SceneLevel.h"
#include "game/level/widgets/progressView.h"
#include "game/persistence/app_settings.h"
#include "game/services/comm_analytics.h"
#include "game/ui/Sounds.h"
#include "game/ui/textStyle.h"
#include "game/ui/utils.h"

namespace tarvok::game {

namespace {

// Also the origin the rating blocks are counted from, so changing it moves the rating levels above
// it too.
constexpr int kFirstRateLevel = 20;
constexpr int kRankFreshLevels = 3;

}  // namespace

// Picks the noun form from the last two digits: 3 to 10 take the plural, the rest the singular. So
// 5 and 103 give the plural, while 2, 11 and 100 give the singular. The second modulo keeps the
// remainder between 0 and 99 for a negative n.
const char* countNoun(int64_t n, const char* plural, const char* singular) {
  const int64_t r = ((n % 100) + 100) % 100;
  return r >= 3 && r <= 10 ? plural : singular;
}

std::string levelsPassedText(int64_t n) {
  return "قمت بإجتياز " + std::to_string(n) + " " + countNoun(n, "مراحل", "مرحلة") + " !";
}

// One level in each block of rateFreq levels, counted from kFirstRateLevel, asks for a rating.
// With a frequency of 5 and a stored shift of 2 these are levels 22, 27 and 32; a stored shift of
// 5 wraps to 0 and gives 20, 25 and 30. A frequency of 1 or less turns the prompt off and also
// keeps the modulo below from dividing by zero.
bool isRateLevel(int level, int64_t rateFreq, AppSettings& settings, GameRandom& random) {
  if (level < kFirstRateLevel || rateFreq <= 1) return false;
  // The shift is drawn again just when the frequency differs from the one it was drawn for.
  // Otherwise the stored value is reused, so the same level gives the same answer on a later
  // visit. The draw is saved even if this level turns out not to be a rating level.
  if (settings.getInt(AppSettings::prevRateFreq) != rateFreq) {
    settings.set(AppSettings::rateLvlShift, random.between(1, rateFreq));
    settings.set(AppSettings::prevRateFreq, rateFreq);
  }
  // The shift is drawn from 1 to the frequency; the last one stands for the block's first
  // level, so that every player is asked once a block.
  const int64_t shift = settings.getInt(AppSettings::rateLvlShift) % rateFreq;
  return (level - kFirstRateLevel) % rateFreq == shift;
}

// The stored rank counts as fresh up to three levels past the one in rankOnLevel: with 10 stored
// there, level 13 still shows it and level 14 does not. Levels 1 and 2 never show it.
bool isRankFresh(int level, const AppSettings& settings) {
  return level > 2 && level - kRankFreshLevels <= settings.getInt(AppSettings::rankOnLevel);
}

// The count starts above the rank and runs down to it, with a larger factor for small ranks so
// that they still have some distance to cover: 7 starts at 70, 40 at 120 and 500 at 1000.
int64_t SolvedDialog::rankCountStart(int64_t rank) {
  if (rank < 10) return rank * 10;
  if (rank < 100) return rank * 3;
  return rank * 2;
}

SolvedDialog::SolvedDialog(LevelServices& services, SceneLevel& scene, const SolvedInfo& info,
                           std::function<void()> next,
                           std::function<void(SceneLevel&, const SolvedInfo&)> followUp)
    : engine_(services.engine),
      services_(services),
      scene_(scene),
      info_(info),
      next_fn_(std::move(next)),
      followUp_(std::move(followUp)) {
  // Comes before the avatar's reaction, so that the overlay and the frame are already in the view
  // when it speaks over them.
  build();
  // The avatar praises the solve over the dialog.
  if (LevelGuidance* guidance = scene.guidance()) guidance->reactToSolve();
}

// Covers a dialog that goes without an accepted Next, for instance with its scene. After onNext
// both objects are already removed, and the check skips them.
SolvedDialog::~SolvedDialog() {
  for (const engine::DisplayPtr& o : {engine::DisplayPtr(overlay_), engine::DisplayPtr(frame_)}) {
    if (o && !o->isRemoved()) o->removeSelf();
  }
}

// The order matters in places: the two flags settle the height before anything is placed by it,
// and Next is built before the rank line, which needs the button's height.
void SolvedDialog::build() {
  AppSettings& settings = services_.appSettings;
  rating_ = isRateLevel(info_.level, services_.appConfiguration.getInt(AppConfiguration::rateFreq),
                        settings, services_.random);
  rankShown_ = isRankFresh(info_.level, settings);
  // The vertical places below are mostly fractions of this height, with the dialog's centre at 0,
  // so the top edge is at -0.5 * h and the bottom at 0.5 * h. It is kept in h_ because the rating
  // prompt is laid out later, from a tween's callback.
  h_ = kHeight + (rating_ ? kRatingExtra : 0) + (rankShown_ ? kRankExtra : 0);
  const double h = h_;

  const LevelLayout& layout = scene_.layout();
  engine::Group& view = scene_.view();
  Utils& utils = services_.utils;
  engine::Assets& assets = engine_.assets();
  engine::Transitions& tw = engine_.transitions();
  const std::string& font = utils.mainFont();

  services_.sounds.play(Sounds::solvedDialog);
  overlay_ = utils.createBgOverlay(view, kOverlayOpacity, kOverlayDelayMs);
  overlay_->setName("solvedOverlay");

  // The frame holds the dialog at its place, scaled down to fit a narrow screen; the dialog
  // inside grows in and shakes on its own.
  frame_ = view.add<engine::Group>();
  frame_->setName("solvedDialogFrame");
  frame_->setPosition(layout.width / 2, 0.35 * layout.height);
  dialog_ = frame_->add<engine::Group>();
  dialog_->setName("solvedDialog");
  const DialogBg bg = utils.buildDialogBg(*dialog_, "a", h);
  // A background that reports no width falls back to the mask's own, so the fit and the mask scale
  // below never work from zero.
  const double dialogW = bg.width > 0 ? bg.width : kMaskWidth;
  frame_->setScale(fitToScreen(dialogW, layout));

  // The glow turns inside a fixed window cut by the narrow mask, which spans the dialog's
  // body inside its rim: no ray shows past the dialog's edges, and none stops short of them.
  glowHolder_ = dialog_->add<engine::Group>();
  glowHolder_->setName("solvedGlowWindow");
  glowHolder_->setMask(engine::MaskSpec{.file = Utils::kNarrowMask,
                                        .xScale = (dialogW - 2 * kGlowInset) / kMaskWidth,
                                        .yScale = (h - 2 * kGlowInset) / kMaskHeight});
  glow_ = glowHolder_->add<engine::Image>(assets, Utils::kGlow);
  glow_->setName("solvedGlow");
  glow_->setPosition(0, (rating_ ? -0.1 : -0.02) * h);
  // Turning starts at once but unseen; gameNameArrived fades the glow in.
  glow_->setAlpha(0);
  turnGlow();

  next_ = dialog_->add<engine::Group>();
  next_->setName("solvedNext");
  next_->setPosition(0, 0.5 * h - 4);
  buildNextFace(*next_);
  if (rating_) {
    // Greyed until the first star: a desaturated face over the coloured one fades away then.
    grey_ = buildNextFace(*next_);
    grey_->setName("solvedNextGrey");
    grey_->setEffect(engine::EffectKind::Desaturate);
  }
  // The touch effects and the tap listener sit on the group that holds both faces, so a greyed
  // button still takes taps. It is onNext that holds the player back until a star is chosen.
  utils.addTouchEffects(*next_);
  next_->addTapListener([this](const engine::TapEvent&) {
    onNext();
    return true;
  });
  next_->setAlpha(0);
  next_->setScale(0.5);
  {
    engine::TransitionOptions o;
    o.time = kNextInMs;
    o.delay = kNextDelayMs;
    o.owner = scope_.owner();
    tw.to(*next_, {{"alpha", 1}, {"xScale", 1}, {"yScale", 1}}, o);
  }

  // The back key stays with the dialog while it is on screen; the dialog goes with its
  // scene, and its hold on the key with it.
  back_ = services_.sceneNavigation.onBack.set([] { return true; });

  MarkerServices markers{assets, tw, engine_.input(),
                         [this](const std::string& name) { services_.sounds.play(name); }};
  ProgressViewOptions go;
  go.progress = 0;
  gauge_ = ProgressView::create(markers, go);
  gauge_->setName("solvedGauge");
  gauge_->setPosition(0, (rating_ ? -0.2 : -0.13) * h);
  dialog_->insert(gauge_);
  ProgressOptions fill;
  fill.time = kGaugeMs;
  fill.delay = kGaugeDelayMs;
  gauge_->setProgress(1, fill);

  title_ = dialog_->add<engine::Text>(
      assets, textStyle(kTitlePrefix + std::to_string(info_.level) + kTitleSuffix, font, 35));
  title_->setName("solvedTitle");
  title_->setPosition(0, -0.5 * h + 45);

  if (rankShown_) buildRank(h);

  gameName_ = dialog_->add<engine::Image>(assets, kGameName);
  gameName_->setName("solvedGameName");
  gameName_->setPosition(0, (rating_ ? 0.04 : 0.15) * h);
  gameName_->setAlpha(0);
  gameName_->setScale(5);
  {
    engine::TransitionOptions o;
    o.time = kGameNameMs;
    o.delay = kGameNameDelayMs;
    o.owner = scope_.owner();
    // The rest of the timeline hangs on this callback, not on a delay of its own. It captures the
    // bare dialog, so the tween must not outlive it; the scope's owner ties the two together.
    o.onComplete = [this] { gameNameArrived(); };
    tw.to(*gameName_, {{"alpha", 1}, {"xScale", 1}, {"yScale", 1}}, o);
  }

  ShowupSettings show;
  show.time = kShowupMs;
  show.delay = kShowupDelayMs;
  utils.addShowupTransition(*dialog_, show);
}

// Called twice on a rating level, for the coloured face and the grey one over it, so both must
// come out with the same layout. It also records the button's height for buildRank.
std::shared_ptr<engine::Group> SolvedDialog::buildNextFace(engine::Group& parent) {
  engine::Assets& assets = engine_.assets();
  auto face = parent.add<engine::Group>();
  auto button = face->add<engine::Image>(assets, Utils::kButtonNext);
  button->setName("solvedNextButton");
  nextHeight_ = button->height();
  auto arrow = face->add<engine::Image>(assets, kArrow);
  // Puts the arrow's left edge 30 inside the button's: for a button 400 wide and an arrow 60 wide,
  // x is -200 + 30 + 30 = -140. The text is then moved right of centre by half the arrow and 10
  // more.
  arrow->setPosition(-button->width() / 2 + arrow->width() / 2 + 30, 0);
  auto text = face->add<engine::Text>(assets, textStyle(kNextText, services_.utils.mainFont(), 40));
  text->setName("solvedNextText");
  text->setPosition(arrow->width() / 2 + 10, 0);
  return face;
}

void SolvedDialog::buildRank(double h) {
  engine::Assets& assets = engine_.assets();
  engine::Transitions& tw = engine_.transitions();
  const int64_t stored = services_.appSettings.getInt(AppSettings::rankNum);
  // A stored -1 stands for no rank and is counted as kMillion, which the end of the count swaps
  // for the kPastMillion text.
  const int64_t rank = stored == -1 ? kMillion : stored;
  rankLabel_ =
      dialog_->add<engine::Text>(assets, textStyle(kRankLabel, services_.utils.mainFont(), 32));
  rankLabel_->setName("solvedRankLabel");
  // Sitting on the top edge of Next, which straddles the dialog's bottom edge: the stars of a
  // rating leave just the room of one line above it.
  const double y = 0.5 * h - 4 - nextHeight_ / 2 - kRankAboveNext;
  rankLabel_->setPosition(50, y);
  rankLabel_->setAlpha(0);
  rankLabel_->setScale(2);
  {
    engine::TransitionOptions o;
    o.time = kRankLabelMs;
    o.delay = kRankLabelDelayMs;
    o.owner = scope_.owner();
    tw.to(*rankLabel_, {{"alpha", 1}, {"xScale", 1}, {"yScale", 1}}, o);
  }

  const int64_t start = rankCountStart(rank);
  rankNumber_ = dialog_->add<engine::Text>(
      assets, textStyle(std::to_string(start), services_.utils.numFont(), 36));
  rankNumber_->setName("solvedRankNumber");
  // Right-aligned just left of the label, so the count grows away from it.
  rankNumber_->setAnchor(1, 0.5);
  // The number's right edge, 15 left of the label's left edge: for a label 200 wide, 50 - 100 - 15
  // = -65.
  const double numberX = 50 - rankLabel_->width() / 2 - 15;
  rankNumber_->setPosition(numberX, y);
  rankNumber_->setScale(0.1);
  {
    engine::TransitionOptions o;
    o.delay = kRankNumberDelayMs;
    o.owner = scope_.owner();
    tw.to(*rankNumber_, {{"xScale", 1}, {"yScale", 1}}, o);
  }
  // The count's callbacks hold the text weakly and copy the rest by value, so they neither keep it
  // alive nor reach into the dialog.
  std::weak_ptr<engine::Text> number = rankNumber_;
  engine::TransitionOptions count;
  count.time = kRankCountMs;
  count.delay = kRankCountDelayMs;
  count.easing = "outInSine";
  count.owner = scope_.owner();
  count.onComplete = [number, rank, y] {
    auto n = number.lock();
    if (!n || rank != kMillion) return;
    // The words replace the last number once the count has ended, since a value step after this
    // would overwrite them. They are set smaller and 4 higher than the digits.
    n->setText(kPastMillion);
    n->setFontSize(29);
    n->setY(y - 4);
  };
  tw.value(
      static_cast<double>(start), static_cast<double>(rank),
      [number](double v) {
        // The tween passes fractions; rounding keeps the shown count whole.
        if (auto n = number.lock()) n->setText(std::to_string(std::llround(v)));
      },
      count);
}

// Turns the glow once and starts itself again on completion, for as long as the scope lets its
// tweens run. Going back to 0 looks the same as -360, so the seam does not show, and without it
// the next turn would have no distance to cover.
void SolvedDialog::turnGlow() {
  glow_->setRotation(0);
  engine::TransitionOptions o;
  o.time = kGlowTurnMs;
  o.owner = scope_.owner();
  o.onComplete = [this] { turnGlow(); };
  engine_.transitions().to(*glow_, {{"rotation", -360}}, o);
}

void SolvedDialog::gameNameArrived() {
  engine::Transitions& tw = engine_.transitions();
  engine::TransitionOptions shake;
  shake.time = kShakeMs;
  shake.easingFn = services_.utils.shakeEasing();
  shake.owner = scope_.owner();
  // The target is the x the dialog already has, so any movement comes from the shake easing alone.
  // It acts on the inner dialog and leaves the frame's place and scale as they are.
  tw.to(*dialog_, {{"x", dialog_->x()}}, shake);
  engine::TransitionOptions glowIn;
  glowIn.time = kGlowInMs;
  glowIn.owner = scope_.owner();
  tw.to(*glow_, {{"alpha", 1}}, glowIn);
  if (rating_) addRatingPrompt();
}

// Runs when the game name has landed, so prompt_ and stars_ are still null before that, and onNext
// has to check them.
void SolvedDialog::addRatingPrompt() {
  engine::Transitions& tw = engine_.transitions();
  const double h = h_;
  prompt_ = dialog_->add<engine::Text>(engine_.assets(),
                                       textStyle(kRatePrompt, services_.utils.mainFont(), 35));
  prompt_->setName("solvedRatePrompt");
  prompt_->setPosition(0, 0.2 * h);
  prompt_->setAlpha(0);
  engine::TransitionOptions o;
  o.time = kPromptInMs;
  o.owner = scope_.owner();
  tw.to(*prompt_, {{"alpha", 1}}, o);

  RatingStarsOptions so;
  // Sizes follow the dialog's height: at 700 a star is 70 high with a gap of 24.5.
  so.height = 0.1 * h;
  so.padding = 0.035 * h;
  so.count = kStars;
  so.onRatingChanged = [this](int stars, bool first) { onRated(stars, first); };
  stars_ = RatingStars::create(engine_, so);
  stars_->setName("solvedStars");
  stars_->setPosition(0, 0.31 * h);
  stars_->setAlpha(0);
  dialog_->insert(stars_);
  engine::TransitionOptions s;
  s.time = kPromptInMs;
  s.delay = kStarsDelayMs;
  s.owner = scope_.owner();
  tw.to(*stars_, {{"alpha", 1}}, s);
}

void SolvedDialog::onRated(int stars, bool first) {
  // Kept on each change, so the last choice before Next is the one reported. The ungreying below
  // belongs to the first choice alone.
  stars_rating_ = stars;
  if (!first) return;
  engine::Transitions& tw = engine_.transitions();
  if (grey_) {
    engine::TransitionOptions o;
    o.time = kUngreyMs;
    o.owner = scope_.owner();
    // The callback finds the face through a weak pointer because grey_ is reset right after the
    // tween starts; the parent group still holds the face until the fade ends and removes it.
    std::weak_ptr<engine::Group> grey = grey_;
    o.onComplete = [grey] {
      if (auto g = grey.lock()) g->removeSelf();
    };
    tw.to(*grey_, {{"alpha", 0}}, o);
    grey_.reset();
  }
  if (prompt_) {
    // Stops a fade-in or a beat still running on the prompt, which would otherwise work against
    // this fade-out.
    tw.cancelObject(*prompt_);
    engine::TransitionOptions o;
    o.time = kUngreyMs;
    o.owner = scope_.owner();
    tw.to(*prompt_, {{"alpha", 0}}, o);
  }
}

void SolvedDialog::onNext() {
  // A second tap must not move on twice. The flag is set once the rating has been accepted, so a
  // tap held back for lack of stars leaves the dialog usable.
  if (closed_) return;
  if (rating_) {
    if (!stars_rating_) {
      // Not yet: the stars spin and the prompt beats to point at them.
      if (stars_) stars_->rotate();
      if (prompt_) {
        engine::Transitions& tw = engine_.transitions();
        // Quick taps restart the beat instead of piling up tweens. Cancelling may also stop the
        // fade-in halfway, hence the full alpha set next.
        tw.cancelObject(*prompt_);
        prompt_->setAlpha(1);
        engine::TransitionOptions up;
        up.time = kPulseUpMs;
        up.owner = scope_.owner();
        tw.to(*prompt_, {{"xScale", 1.4}, {"yScale", 1.4}}, up);
        engine::TransitionOptions down;
        down.time = kPulseDownMs;
        // Both tweens are started now, so the way down waits out the way up and a short hold
        // before it begins.
        down.delay = kPulseUpMs + kPulseDownDelayMs;
        down.owner = scope_.owner();
        tw.to(*prompt_, {{"xScale", 1}, {"yScale", 1}}, down);
      }
      return;
    }
    services_.analytics.report("Quality", "R", "p_" + std::to_string(info_.puzzleId),
                               static_cast<double>(*stars_rating_));
  }
  closed_ = true;
  back_.release();
  overlay_->removeSelf();
  frame_->removeSelf();
  // The interstitial is paced by next(), on the tap that moves on.
  SceneLevel& scene = scene_;
  // What the follow-up needs is taken into locals before next_fn_ runs, so no member is read after
  // that call. The scene is passed on by reference and must still exist then.
  const SolvedInfo info = info_;
  auto followUp = followUp_;
  if (next_fn_) next_fn_();
  if (followUp) followUp(scene, info);
}

// ---- the stars

std::shared_ptr<RatingStars> RatingStars::create(engine::Engine& engine,
                                                 RatingStarsOptions options) {
  auto stars = std::make_shared<RatingStars>(engine, std::move(options));
  stars->build();
  return stars;
}

RatingStars::RatingStars(engine::Engine& engine, RatingStarsOptions options)
    : engine_(engine), options_(std::move(options)) {}

// Centres the row on the group's origin. Five stars of 60 with a padding of 21 span 300 + 84 =
// 384, so their centres fall at -162, -81, 0, 81 and 162. A count of zero or less gives no stars.
void RatingStars::build() {
  const int n = std::max(0, options_.count);
  const double s = options_.height, pad = options_.padding;
  const double width = n * s + (n - 1) * pad;
  for (int i = 0; i < n; ++i) {
    Star star;
    star.group = add<engine::Group>();
    star.group->setName("star" + std::to_string(i + 1));
    star.group->setPosition(-width / 2 + s / 2 + i * (s + pad), 0);
    // The empty outline below, the full star over it, hidden until chosen.
    star.empty = star.group->add<engine::Image>(engine_.assets(), kEmpty, engine::Folder::Resource,
                                                s, s, engine::ImageFit::Fit);
    star.fullImage = star.group->add<engine::Image>(
        engine_.assets(), kFull, engine::Folder::Resource, s, s, engine::ImageFit::Fit);
    star.fullImage->setAlpha(0);
    star.fullImage->setScale(kHiddenScale);
    if (options_.clickable) {
      // Down, sliding over and up all choose: a finger can sweep along the row.
      star.group->addTouchListener([this, i](const engine::TouchEvent&) {
        select(i + 1);
        return true;
      });
    }
    stars_.push_back(std::move(star));
  }
}

// Stars up to the index fill and the ones after it empty: 4 and then 2 leaves the first two full.
// A finger moving within one star sends the same index again and again, which is dropped here, so
// the callback runs once per change.
void RatingStars::select(int index) {
  if (index < 1 || index > static_cast<int>(stars_.size()) || rating_ == index) return;
  // Read before rating_ is set, or no choice would ever count as the first.
  const bool first = !rating_;
  rating_ = index;
  for (int i = 0; i < static_cast<int>(stars_.size()); ++i) setFull(stars_[i], i < index);
  if (options_.onRatingChanged) options_.onRatingChanged(index, first);
}

// Stars already in the wanted state are left alone, so a change from 2 to 4 animates just the
// third and fourth.
void RatingStars::setFull(Star& s, bool on) {
  if (s.full == on) return;
  s.full = on;
  engine::Transitions& tw = engine_.transitions();
  // A quick sweep back can reverse a star in mid-fade; the old tween has to stop before the
  // opposite one starts from where it was.
  tw.cancelObject(*s.fullImage);
  if (on) {
    tw.to(*s.fullImage, {{"alpha", 1}, {"xScale", 1}, {"yScale", 1}});
  } else {
    tw.to(*s.fullImage, {{"alpha", 0}, {"xScale", kHiddenScale}, {"yScale", kHiddenScale}});
    tw.to(*s.empty, {{"alpha", 1}});
  }
}

// Turns the groups, so the outline and the full star move together. The turn is added to the
// present angle, as a fixed target would do nothing on a second call.
void RatingStars::rotate() {
  for (const Star& s : stars_) {
    engine::TransitionOptions o;
    o.time = kTurnMs;
    o.easing = "inOutBack";
    engine_.transitions().to(*s.group, {{"rotation", s.group->rotation() + kTurn}}, o);
  }
}

}  // namespace tarvok::game
