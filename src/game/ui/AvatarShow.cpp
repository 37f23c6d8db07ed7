/*
 * Puts one animated figure with a speech bubble on the stage, lets it speak, and takes it off
 * again. Showing builds a group that holds the face and a hidden bubble; speaking picks a bubble
 * picture that fits the line and grows it in; hiding shrinks the bubble, slides the group out and
 * then removes everything. A non-null group_ means an avatar is held, and each method that acts on
 * it later first checks whether its parent took it away. The timers and motions started here carry
 * the owner of one scope, which removal resets, so callbacks of an old avatar do not reach the
 * next.
 */
#include "game/ui/AvatarShow.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/display/Assets.h"
#include "engine/display/Image.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/display/Text.h"
#include "engine/tween/Transitions.h"
#include "game/common/GameRandom.h"
#include "game/config/app_configuration.h"
#include "game/config/comm_device.h"
#include "game/ui/Sounds.h"
#include "game/ui/utils.h"

namespace tarvok::game {

namespace avatar_ticking {

std::shared_ptr<engine::Sprite> showSprite(engine::Assets& assets, engine::Group& parent) {
  // Built on the first call and shared by every later sprite.
  static const auto sheet = [] {
    auto s = std::make_shared<engine::ImageSheet>();
    s->file = kSheet;
    s->sourceWidth = 486;
    s->sourceHeight = 649;
    // Each entry is a rectangle in the sheet, then where the trimmed piece sits in the full
    // picture: in the first, 37 + 612 = 649, the full height.
    s->frames = {
        {{449, 653, 419, 612}, 57, 37},  {{2, 2, 476, 649}, 0, 0},
        {{2, 1267, 437, 612}, 39, 37},   {{2, 653, 445, 612}, 41, 37},
        {{441, 1267, 435, 612}, 41, 37},
    };
    return std::shared_ptr<const engine::ImageSheet>(std::move(s));
  }();
  // Frame numbers in the sequence count from 1, so 5 is the last of the five frames.
  auto sprite = parent.add<engine::Sprite>(
      assets, sheet,
      std::vector<engine::SpriteSequence>{
          {kSequence, {1, 2, 1, 2, 1, 3, 4, 5, 4, 5, 4, 5, 3}, kSequenceMs, 0}});
  sprite->setSequence(kSequence);
  return sprite;
}

}  // namespace avatar_ticking

namespace {

// Each template's expressions, in template order.
const std::vector<std::vector<int>>& templateExps() {
  // Entry i belongs to template i + 1, so the order must match the template constants. No entry
  // may be empty, as sayTemp draws an index from 0 to size - 1.
  static const std::vector<std::vector<int>> exps = {
      {AvatarShow::SUPER_DONE, AvatarShow::MASTER},     // tempSuper
      {AvatarShow::WELL_DONE},                          // tempVeryGood
      {AvatarShow::COLD_WELL_DONE},                     // tempGood
      {AvatarShow::FINALLY},                            // tempFinally
      {AvatarShow::EXCITED},                            // tempClose
      {AvatarShow::TELLING},                            // tempTell
      {AvatarShow::DISAPPOINTED},                       // tempNo
      {AvatarShow::TICKING, AvatarShow::DISAPPOINTED},  // tempStupid
  };
  return exps;
}

// Where the figure is drawn in its 486 x 649 picture: the head with its ears (its tilt
// included), the crown above it, and the shoulders and arms from the chin down. The rest of the
// picture, the corner beside the head, is clear.
bool onFigure(double u, double v) {
  // Three rough shapes stand in for the outline: a circle of radius 190 about (243, 270) and two
  // boxes. The point (30, 100) is 213 left of the centre and outside both boxes, so it counts as
  // clear.
  const double hx = u - 243, hy = v - 270;
  if (hx * hx + hy * hy <= 190.0 * 190.0) return true;
  if (u >= 155 && u <= 331 && v >= 15 && v <= 130) return true;
  return u >= 20 && u <= 466 && v >= 290 && v <= 649;
}

}  // namespace

const AvatarLines& AvatarShow::builtInLines() {
  // Both lists are indexed by template number less one and must stay equally long. The object
  // lives for the whole run, so the returned reference stays good.
  static const AvatarLines lines{
      .info =
          {
              // tempSuper: high praise
              {"إنت معلم", "عبقري زمانك!", "ما شاء الله عليك!", "أسطورة حقيقية", "لا أحد يوقفك!",
               "ضربة معلم!"},
              // tempVeryGood: praise
              {"أحسنت!", "ممتاز", "رائع جداً", "عمل جميل", "برافو عليك", "هكذا تكون اللعبة"},
              // tempGood: mild praise
              {"لا بأس", "جيد", "مقبول"},
              // tempFinally: relief after many tries
              {"أخيراً!", "الحمد لله وصلت", "تعبتنا معك!", "وأخيراً فعلتها", "كان صعباً، صح؟",
               "الصبر مفتاح الفرج", "ولا يهمك، المهم وصلت"},
              // tempClose: the pin is close
              {"قريب جداً", "اقتربت!", "ساخن... ساخن!", "تقريباً هنا"},
              // tempTell: says what it is given
              {""},
              // tempNo: encouragement
              {"حاول مرة أخرى", "لا تستسلم", "ركز قليلاً", "المرة القادمة أفضل"},
              // tempStupid: teasing
              {"؟!؟!", "بعيد جداً!", "إلى أين ذاهب؟", "الجواب ليس هناك!", "هل أنت متأكد؟",
               "أنت تبتعد!"},
          },
      .exps = templateExps(),
  };
  return lines;
}

std::string AvatarShow::imageOf(int exp) {
  // TICKING has no case because show draws it as a sprite and does not ask for an image.
  switch (exp) {
    case COLD_WELL_DONE:
      return "res/avatar/coldwelldone.png";
    case DISAPPOINTED:
      return "res/avatar/disappointed.png";
    case EXCITED:
      return "res/avatar/excited.png";
    case FINALLY:
      return "res/avatar/finally.png";
    case NO_PINS:
      return "res/avatar/nopins.png";
    case SUPER_DONE:
      return "res/avatar/superdone.png";
    case WELL_DONE:
      return "res/avatar/welldone.png";
    case TELLING:
      return "res/avatar/telling.png";
    case MASTER:
      return "res/avatar/master.png";
    default:
      return "";
  }
}

double AvatarShow::deviceScale(double contentWidth) {
  // Full size starts at 0.9 * 800 = 720. Below that the scale falls in a line that never goes
  // under a quarter for a positive width: 400 gives 0.25 + 0.75 * 0.5 = 0.625. Just under 720 it
  // is about 0.92, so there is a small step at the limit.
  if (contentWidth >= kFullScaleShare * kDesignWidth) return 1;
  return 0.25 + 0.75 * (contentWidth / kDesignWidth);
}

AvatarShow::AvatarShow(const AvatarServices& services) : services_(services) {}

AvatarShow::~AvatarShow() {
  // Pending timers and motions hold this object's address, so they must end before it does.
  remove();
}

const AvatarLines& AvatarShow::lines() {
  if (!lines_) {
    // Chosen once a run: lines that arrive later are used from the next run.
    std::optional<AvatarLines> remote;
    // With the "no link" address the download code is not even asked, so no download can start
    // from here.
    if (services_.appConfiguration.getText(AppConfiguration::avatarSaysLink) != AvatarSays::kNoLink)
      remote = services_.avatarSays.getAvatarSays();
    lines_ = remote ? std::move(*remote) : builtInLines();
    // A downloaded set may leave its expressions out; sayTemp indexes them without a check, so
    // they are filled in here.
    if (lines_->exps.empty()) lines_->exps = templateExps();
  }
  return *lines_;
}

void AvatarShow::remove() {
  // Makes repeated calls harmless: show, the destructor and the delayed call after hiding can all
  // come here with nothing left to remove.
  if (!group_) return;
  services_.timers.cancel(hideTimer_);
  hideTimer_ = {};
  // Callbacks are cut off before the objects they use are let go; the other order would leave them
  // working on null pointers.
  scope_.reset();
  services_.transitions.cancelObject(*group_);
  // The bubble has motions of its own, apart from the group's, so cancelling the group's alone
  // would not be enough.
  if (bubble_) services_.transitions.cancelObject(*bubble_);
  // An avatar whose parent went with its scene is removed already, and its parent is gone.
  if (!group_->isRemoved()) group_->removeSelf();
  group_.reset();
  avatar_.reset();
  sprite_.reset();
  bubble_.reset();
  bubbleImage_.reset();
  cont_.reset();
  text_.reset();
  // Must be cleared, or hide would take the next avatar for one already on its way out.
  leaving_ = false;
  exp_ = 0;
  line_.clear();
}

void AvatarShow::show(AvatarOptions o) {
  // Checked before anything is removed, so a bad number leaves the avatar on screen as it was.
  if (!validExpression(o.exp)) {
    engine::logLine(kTag, "no expression " + std::to_string(o.exp) + ": nothing shown");
    return;
  }
  lines();  // the first use of a run settles its lines
  remove();
  engine::Stage& stage = services_.stage;
  engine::Group& parent = o.parent ? *o.parent : stage.top();
  group_ = parent.add<engine::Group>();
  group_->setName("avatar");
  ++serial_;
  exp_ = o.exp;
  hasCont_ = o.hasCont;
  // Counted from this call, not from the end of the spring, so the delay and the 1200 ms entrance
  // are part of it. For the ticking figure 3000 becomes 4000.
  std::optional<int64_t> hideAfter = o.hideAfter;
  if (o.exp == TICKING) {
    sprite_ = avatar_ticking::showSprite(services_.assets, *group_);
    // The same object under two pointers: avatar_ serves size and place for either kind of face,
    // while a set sprite_ marks the one that has to be played.
    avatar_ = sprite_;
    if (hideAfter) *hideAfter += kTickingExtraMs;
  } else {
    avatar_ = group_->add<engine::Image>(services_.assets, imageOf(o.exp));
  }
  avatar_->setName("avatarFace");
  const double dscale = deviceScale(stage.contentWidth());
  scale_ = o.avatarScale * dscale;
  avatar_->setScale(scale_);
  const double w = avatar_->width() * scale_, h = avatar_->height() * scale_;
  // On a screen 800 wide, a picture 486 wide at scale 1 starts at 800 + 243 = 1043 and comes to
  // rest at 800 - 194.4 = 605.6. The rest position is kept because placeBubble needs it while the
  // group is still moving.
  finalX_ = stage.contentWidth() - 0.4 * w;
  const double y = stage.contentHeight() - 0.45 * h - services_.commDevice.safeAreaBottom;
  group_->setPosition(stage.contentWidth() + avatar_->width() / 2, y);

  engine::TransitionOptions in;
  in.time = kSpringMs;
  in.delay = o.delay;
  in.easing = "inOutElastic";
  in.owner = scope_.owner();
  // The ticking figure stands still while it springs in and starts to move, with its sound, only
  // on arrival.
  in.onComplete = [this] {
    if (sprite_) {
      sprite_->play();
      services_.sounds.play(Sounds::hitGlass);
    }
  };
  services_.transitions.to(*group_, {{"x", finalX_}}, std::move(in));
  if (!o.silent) {
    // The sound falls within the spring, 500 ms into its 1200, and shifts with the delay.
    services_.timers.after(
        o.delay + kAppearSoundMs, [this] { services_.sounds.play(Sounds::avatarAppear); },
        scope_.owner());
  }

  bubble_ = group_->add<engine::Group>();
  bubble_->setName("avatarBubble");
  // Needs the face, scale_, finalX_, exp_ and hasCont_, so it can't move further up.
  placeBubble(o.quoteSize);
  // Zero alpha also tells saySomething that no line is up, so the first one grows in without a
  // shrink before it.
  bubble_->setAlpha(0);
  bubble_->setScale(kHiddenBubbleScale);

  if (o.onTapped) {
    // A tap on the clear corner of the figure's picture goes on to what lies under it (on
    // the small screens the first level's red disc, where the hand points).
    group_->addTapListener([this, fn = std::move(o.onTapped)](const engine::TapEvent& e) {
      if (!takesTap(e.pos)) return false;
      fn();
      return true;
    });
  }
  if (hideAfter) {
    // The handle is kept so that an earlier hide can call the timer off.
    hideTimer_ = services_.timers.after(
        *hideAfter, [this] { hide(false, 0); }, scope_.owner());
  }
}

bool AvatarShow::takesTap(engine::Point pos) const {
  // A hidden bubble takes no taps, though its picture is already in place.
  if (bubbleImage_ && bubble_ && bubble_->alpha() > 0) {
    const auto local = bubbleImage_->contentToLocal(pos);
    if (local && bubbleImage_->localBounds().contains(*local)) return true;
  }
  if (!avatar_) return false;
  const auto local = avatar_->contentToLocal(pos);
  const engine::Rect box = avatar_->localBounds();
  if (!local || !box.contains(*local) || box.w <= 0 || box.h <= 0) return false;
  // The local point becomes a share of the box and then a point in the 486 x 649 picture, so the
  // image's real size does not matter: 100 into a box 243 wide is 200 there. The test above keeps
  // the division from meeting a zero size.
  return onFigure((local->x - box.x) / box.w * 486, (local->y - box.y) / box.h * 649);
}

// Runs once for a new avatar and again whenever a line needs another picture. Only the contents
// are replaced; the bubble group stays, and with it the motions that act on it.
void AvatarShow::placeBubble(int quoteSize) {
  quoteSize_ = quoteSize;
  if (bubbleImage_) bubbleImage_->removeSelf();
  if (cont_) cont_->removeSelf();
  // The text object is rebuilt to get the new wrap width, so its words are carried over.
  const std::string text = text_ ? text_->describeText() : std::string();
  if (text_) text_->removeSelf();
  bubbleImage_ = bubble_->add<engine::Image>(
      services_.assets, "res/avatar/quote" + std::to_string(quoteSize) + ".png");
  // The right edge lies on the bubble's origin and the picture reaches left from there, which is
  // why kTextX is negative. With a width of 300 the line's middle is at -156.
  bubbleImage_->setAnchor(1, 0.5);
  bubbleImage_->setName("avatarQuote");
  const double bw = bubbleImage_->width(), bh = bubbleImage_->height();
  cont_.reset();
  if (hasCont_) {
    cont_ = bubble_->add<engine::Image>(services_.assets, "res/avatar/qoute_cont.png");
    cont_->setName("avatarCont");
    cont_->setPosition(kTextX * bw, kContY * bh);
    cont_->setVisible(false);
  }
  engine::TextStyle style;
  style.text = text;
  style.font = kTextFont;
  style.size = kTextSize;
  style.wrapWidth = kTextShare * bw;
  style.align = engine::TextAlign::Center;
  style.color = {0, 0, 0, 1};
  text_ = bubble_->add<engine::Text>(services_.assets, style);
  text_->setName("avatarLine");
  text_->setX(kTextX * bw);

  // These two expressions take their own offsets for the bubble, a little nearer to the figure's
  // middle and higher up.
  const bool upright = exp_ == MASTER || exp_ == TELLING;
  const double ox = upright ? -0.32 : -0.4, oy = upright ? -0.69 : -0.65;
  const double w = avatar_->width() * scale_, h = avatar_->height() * scale_;
  double x = ox * w;
  // A wide bubble on a narrow screen slides right rather than leave the screen.
  const double shown = deviceScale(services_.stage.contentWidth());
  // The bubble's left edge ends at finalX_ + x - bw * shown, which must be at least 8. With
  // finalX_ 278.5, a bubble 400 wide and scale 0.625, x may not go below 8 + 250 - 278.5 = -20.5,
  // so a wanted -121.5 becomes -20.5.
  x = std::max(x, kEdgeMargin + bw * shown - finalX_);
  bubble_->setPosition(x, oy * h + bh * scale_);
}

int AvatarShow::fittingQuote(const std::string& text, int from, bool continued) const {
  // The smallest bubble from the asked size on that holds the whole line.
  int chosen = from;
  for (int size : kQuoteSizes) {
    if (size < from) continue;
    // Set before the fit is tested, so a line too long for all of them gets the largest picture
    // tried.
    chosen = size;
    const engine::Size image =
        services_.assets
            .imageSize("res/avatar/quote" + std::to_string(size) + ".png", engine::Folder::Resource)
            .value_or(engine::Size{});
    // Font, size and wrap share must match those in placeBubble, or the measured height is not the
    // one drawn.
    engine::TextStyle style;
    style.text = text;
    style.font = kTextFont;
    style.size = kTextSize;
    style.wrapWidth = kTextShare * image.w;
    const engine::Size measured = services_.assets.measureText(style);
    // The mark takes its height from the room: a picture 200 high with a mark of 20 leaves 0.6 *
    // 200 - 20 = 100.
    const double room = kBodyShare * image.h - (continued && cont_ ? cont_->height() : 0);
    if (measured.h <= room && measured.w <= kTextShare * image.w) break;
  }
  return chosen;
}

void AvatarShow::putText(const std::string& text, int64_t delay, bool continued) {
  // The search starts at the present size, so a bubble that grew for a long line stays that big
  // for later short ones until the next show.
  const int size = fittingQuote(text, quoteSize_, continued);
  // Has to come before the text is set, since it replaces text_ and the picture measured below.
  if (size != quoteSize_) placeBubble(size);
  line_ = text;
  text_->setText(text);
  const double contH = cont_ ? cont_->height() : 0;
  const double middle = kBodyMiddle * bubbleImage_->height();
  // A continued line moves up by half the mark's height to make room beneath it.
  text_->setY(continued ? middle - 0.5 * contH : middle);
  if (cont_) cont_->setVisible(continued);
  if (continued && !cont_) engine::logLine(kTag, "a continued line on an avatar without its mark");
  const double dscale = deviceScale(services_.stage.contentWidth());
  engine::TransitionOptions grow;
  grow.time = kGrowMs;
  grow.delay = delay;
  grow.easing = "inOutSine";
  grow.owner = scope_.owner();
  // Grows to the device's scale alone; the caller's avatarScale sizes the figure, not the bubble.
  services_.transitions.to(*bubble_, {{"alpha", 1}, {"xScale", dscale}, {"yScale", dscale}},
                           std::move(grow));
  services_.utils.shakeIt(
      *bubble_,
      {.angle = 10, .count = 2, .time = 50, .delay = delay, .angleStep = -2, .timeStep = -10});
}

void AvatarShow::dropIfGone() {
  // The parent can be removed without word to this class, which leaves group_ set but dead; remove
  // then clears the rest.
  if (group_ && group_->isRemoved()) remove();
}

void AvatarShow::saySomething(const std::string& text, int64_t delay, bool continued) {
  dropIfGone();
  if (!group_) return;
  // Only a fully shown bubble is shrunk first. The change takes 300 ms to shrink, 100 to pause and
  // 400 to grow, and the caller's delay is not used on this path.
  if (bubble_->alpha() >= 1) {
    services_.transitions.cancelObject(*bubble_);
    engine::TransitionOptions shrink;
    shrink.time = kShrinkMs;
    shrink.easing = "inOutSine";
    shrink.owner = scope_.owner();
    // The text is captured by value because the caller's string may be gone by then; line() gives
    // the old line until putText runs.
    shrink.onComplete = [this, text, continued] { putText(text, kSayPauseMs, continued); };
    services_.transitions.to(
        *bubble_, {{"alpha", 0}, {"xScale", kHiddenBubbleScale}, {"yScale", kHiddenBubbleScale}},
        std::move(shrink));
    return;
  }
  putText(text, delay, continued);
}

void AvatarShow::sayTemp(engine::Group* parent, int temp, AvatarSayOptions o) {
  const AvatarLines& all = lines();
  // Templates count from 1, the lists from 0.
  if (temp < 1 || temp > static_cast<int>(all.info.size())) {
    engine::logLine(kTag, "no template " + std::to_string(temp) + ": nothing said");
    return;
  }
  const auto& exps = all.exps[temp - 1];
  const auto& says = all.info[temp - 1];
  // A given expression or line wins over the draw, each independently of the other.
  const int exp =
      o.exp ? *o.exp : exps[services_.random.between(0, static_cast<int64_t>(exps.size()) - 1)];
  const std::string say =
      o.say ? *o.say : says[services_.random.between(0, static_cast<int64_t>(says.size()) - 1)];
  AvatarOptions show;
  show.parent = parent;
  show.exp = exp;
  show.hideAfter = o.hideAfter;
  show.avatarScale = o.avatarScale;
  show.silent = o.silent;
  show.onTapped = std::move(o.onTapped);
  // The local options variable hides the method's name, hence this->.
  this->show(std::move(show));
  saySomething(say, kTempSayMs, false);
}

// Works in two passes when a bubble is up: the first shrinks it and calls back with immediate set,
// the second slides the figure out. So immediate skips the shrink but not the slide, and delay
// counts only when no shrink comes first.
void AvatarShow::hide(bool immediate, int64_t delay) {
  dropIfGone();
  if (!group_ || leaving_) return;  // one way out
  services_.timers.cancel(hideTimer_);
  hideTimer_ = {};
  if (!immediate && bubble_->alpha() > 0.2) {
    services_.transitions.cancelObject(*bubble_);
    engine::TransitionOptions shrink;
    shrink.time = kShrinkMs;
    shrink.easing = "inOutSine";
    shrink.owner = scope_.owner();
    shrink.onComplete = [this] { hide(true, 0); };
    services_.transitions.to(
        *bubble_, {{"alpha", 0}, {"xScale", kHiddenBubbleScale}, {"yScale", kHiddenBubbleScale}},
        std::move(shrink));
    return;
  }
  leaving_ = true;
  // An entrance still under way would pull x the other way.
  services_.transitions.cancelObject(*group_);
  engine::TransitionOptions out;
  out.time = kSpringMs;
  out.delay = delay;
  out.easing = "inOutElastic";
  out.owner = scope_.owner();
  // Removing the avatar ends its own motions, this one among them: the removal waits a turn.
  out.onComplete = [this] {
    services_.timers.after(
        0, [this] { remove(); }, scope_.owner());
  };
  services_.transitions.to(*group_,
                           {{"x", services_.stage.contentWidth() + avatar_->width() * scale_ / 2}},
                           std::move(out));
}

void AvatarShow::toFront() {
  dropIfGone();
  if (group_) group_->toFront();
}

void AvatarShow::clear() {
  // Gone at once, with no motion out.
  remove();
}

}  // namespace tarvok::game
