#include "game/social/shareCards.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Timers.h"
#include "engine/display/Image.h"
#include "engine/display/Shapes.h"
#include "engine/display/Stage.h"
#include "engine/display/Text.h"
#include "engine/render/Renderer.h"
#include "engine/storage/Storage.h"
#include "engine/tween/Transitions.h"
#include "game/achievements/Aches.h"
#include "game/common/arabicCounting.h"
#include "game/config/app_configuration.h"
#include "game/config/comm_device.h"
#include "game/persistence/app_settings.h"
#include "game/persistence/ioUtils.h"
#include "game/social/shareDialog.h"
#include "game/time/NetworkClock.h"
#include "game/ui/Sounds.h"
#include "game/ui/imageUtil.h"
#include "game/ui/screenFit.h"
#include "game/ui/textStyle.h"
#include "game/ui/utils.h"
#include "game/wallet/coinsManager.h"
#include "platform/systemshare.h"

namespace tarvok::game {

namespace {

constexpr const char* kLogTag = "shareCards";
constexpr double kCaptureScale = 1;  // pixels per content unit of a captured card or screen
constexpr double kIconsSpread = 0.7;
constexpr double kCardMargin = 8;

// The general card.
constexpr double kAchTitleSize = 60;
// The ribbon's flat face spans about 0.7 of the card's width (its folds and tails lie beyond):
// a long title ("تستاهل دراجة نارية") shrinks to keep a margin inside it.
constexpr double kAchTitleWidth = 0.6;
constexpr double kAchTitleHeight = 100;
constexpr double kAchTextSize = 44;
constexpr double kAchTextHeight = 100;
constexpr double kAchTextWidth = 0.85;
constexpr int64_t kFlipMs = 2000;
constexpr int64_t kFlipDelayMs = 300;
constexpr const char* kTitleHalf1 = "res/ui/game_title_1.png";
constexpr const char* kTitleHalf2 = "res/ui/game_title_2.png";
constexpr double kTitleHalfScale = 0.8;
constexpr double kLogoInset = 12;  // the small logo keeps inside the card's rim

// The progress card and its level badge.
constexpr double kProgressTitleSize = 60;
constexpr double kPassedSize = 48;
constexpr double kBadgeScale = 0.8;
constexpr double kPieceW = 621, kPieceH = 575;
constexpr const char* kFire = "res/ui/logo_piece_fire.png";
constexpr const char* kBoard = "res/ui/logo_piece_board.png";
constexpr const char* kCracks = "res/ui/logo_piece_boardwithcracks.png";
constexpr const char* kLight = "res/ui/logo_piece_light.png";
constexpr const char* kShadow = "res/ui/logo_piece_pinshadow.png";
constexpr const char* kPin = "res/ui/logo_piece_pin.png";
constexpr const char* kPinTip = "res/ui/logo_piece_pin_low.png";
constexpr const char* kBadgeGameTitle = "res/ui/game_title.png";
// Where the pin's head and its needle's end are in the pin picture (from its centre).
constexpr double kPinHeadNumberY = -170, kPinHeadWordY = -100, kPinTipY = 90;
constexpr double kShadowY = 110;
constexpr int64_t kGlowTurnMs = 40000;
constexpr double kGlowScale = 0.8;
constexpr double kMaskWidth = 560, kMaskHeight = 400;  // the narrow mask's artwork
constexpr double kGlowInset = 6;                       // the glow stays inside the card's rim

void addTo(engine::Transitions& tw, engine::DisplayObject& o, const engine::TransitionProps& props,
           int64_t time, int64_t delay, engine::Owner owner, std::string easing = "linear",
           std::function<void()> done = {}) {
  engine::TransitionOptions opt;
  opt.time = time;
  opt.delay = delay;
  opt.easing = std::move(easing);
  opt.owner = std::move(owner);
  opt.onComplete = std::move(done);
  tw.to(o, props, std::move(opt));
}

// One turn every 40 s for as long as the glow is on screen.
void turnForever(engine::Transitions& tw, const std::shared_ptr<engine::Image>& glow,
                 engine::Owner owner) {
  engine::DisplayWeak weak = glow;
  glow->setRotation(0);
  engine::TransitionOptions o;
  o.time = kGlowTurnMs;
  o.owner = owner;
  o.onComplete = [&tw, weak, owner] {
    if (auto g = std::dynamic_pointer_cast<engine::Image>(weak.lock())) turnForever(tw, g, owner);
  };
  tw.to(*glow, {{"rotation", -360}}, std::move(o));
}

// Puts a title's letters, not its box, on the line y: the box reaches far above the letters for
// the marks a font could stack, so a box centred on the ribbon lifts a hamza off its top edge.
void inkOnLine(engine::Text& t, double y) {
  const engine::Rect ink = t.inkBounds();
  if (ink.empty()) return t.setY(y);
  t.setY(y + (t.height() * t.anchorY() - (ink.y + ink.h / 2)) * t.yScale());
}

// A decoration added for the capture (the maker's tag, the logo) goes down until it leaves
// the letters of the card's texts above it uncovered (the dots under the line are the first to
// go under it).
void keepBelowTexts(const engine::Group& card, engine::DisplayObject& deco) {
  constexpr double kGap = 4;
  for (size_t i = 0; i < card.numChildren(); ++i) {
    const auto* text = dynamic_cast<const engine::Text*>(card.child(i).get());
    if (text == nullptr || !text->isVisible() || text->inkBounds().empty()) continue;
    const engine::Rect ink = text->localTransform().map(text->inkBounds());
    const engine::Rect box = deco.localTransform().map(deco.localBounds());
    const bool across = ink.x < box.x + box.w && box.x < ink.x + ink.w;
    const bool above = ink.y + ink.h / 2 < box.y + box.h / 2;
    if (across && above && box.y < ink.y + ink.h + kGap) {
      deco.setY(deco.y() + ink.y + ink.h + kGap - box.y);
    }
  }
}

// Captures into the documents folder; the full path, or nothing on failure.
std::optional<std::string> captureFile(engine::Engine& engine) {
  auto path = engine.storage().path(engine::Folder::Documents, ShareCard::kCaptureFile);
  if (!path) return std::nullopt;
  std::error_code ec;
  std::filesystem::create_directories(path->parent_path(), ec);
  return path->string();
}

}  // namespace

const char* levelsWord(int64_t n) {
  return takesPluralNoun(n) ? "مراحل" : "مرحلة";
}

// ---- the card

ShareCard::ShareCard(const ShareCardServices& services, engine::Group& parent, Kind kind,
                     double height, std::string shareText, int64_t shareDelayMs)
    : services_(services),
      kind_(kind),
      h_(height),
      shareText_(std::move(shareText)),
      shareDelayMs_(shareDelayMs) {
  build(parent);
}

ShareCard::~ShareCard() {
  removeNow();
}

void ShareCard::build(engine::Group& parent) {
  engine::Engine& engine = services_.engine;
  Utils& utils = services_.utils;
  const engine::Stage& stage = engine.stage();
  const double W = stage.contentWidth(), H = stage.contentHeight();

  overlay_ = utils.createBgOverlay(parent, kOverlayOpacity, kOverlayDelayMs);
  overlay_->setName("shareCardOverlay");
  frame_ = parent.add<engine::Group>();
  frame_->setName("shareCardFrame");
  frame_->setPosition(W / 2, 0.4 * H);
  card_ = frame_->add<engine::Group>();
  card_->setName("shareCard");

  DialogBg bg = utils.buildDialogBg(
      *card_, "b", h_, true, [this](engine::Group&) { close(); }, std::string(kTopPicture));
  bg.group->setName("shareCard.bg");
  width_ = bg.width;
  closeIcon_ = bg.closeIcon;
  if (closeIcon_) closeIcon_->setName("shareCard.closeIcon");
  for (const auto& child : bg.group->children()) {
    if (child->name() == "touchArea") {
      child->setName("shareCard.close");
      closeArea_ = child;
    }
  }
  // A frame wider than a narrow screen is shrunk to fit it.
  if (width_ > 0) frame_->setScale(std::min(1.0, (W - 2 * kCardMargin) / width_));

  back_ = services_.sceneNavigation.onBack.set([this] {
    close();
    return true;
  });
}

void ShareCard::finish() {
  engine::Engine& engine = services_.engine;
  Utils& utils = services_.utils;
  const double W = engine.stage().contentWidth();
  icons_ =
      utils.getShareIcons(*card_, 0.5 * h_, kIconsSpread * W, kIconsDelayMs,
                          [this](engine::Group&, const std::string& network) { shareTo(network); });
  icons_->setName("shareCard.icons");
  ShowupSettings show;
  show.time = kShowupMs;
  show.delay = kShowupDelayMs;
  // The motion ends with the card's view, which goes with the card.
  show.onComplete = [this] {
    if (!open_) return;
    services_.sounds.play(Sounds::levelsProgress);
    if (onShown) onShown(*this);
  };
  utils.addShowupTransition(*card_, std::move(show));
}

bool ShareCard::capture() {
  engine::Engine& engine = services_.engine;
  engine::Assets& assets = engine.assets();
  // The card as it is posted: no buttons, the maker's tag and the small logo on it.
  if (icons_) icons_->setVisible(false);
  if (closeIcon_) closeIcon_->setVisible(false);
  if (closeArea_) closeArea_->setVisible(false);
  if (onCapture) onCapture(true);
  std::vector<engine::DisplayPtr> decorations;
  const double left = -(width_ > 0 ? width_ : 560) / 2;
  auto tag = card_->add<engine::Image>(assets, kTag);
  tag->setName("shareCard.tag");
  tag->setPosition(left + kTagFromLeft, -tagAbove);
  keepBelowTexts(*card_, *tag);
  decorations.push_back(tag);
  if (logoAbove) {
    auto logo = card_->add<engine::Image>(assets, kSmallLogo);
    logo->setName("shareCard.logo");
    logo->setPosition(-left - logo->width() / 2 - kLogoInset, -*logoAbove);
    keepBelowTexts(*card_, *logo);
    decorations.push_back(logo);
  }
  bool ok = false;
  if (auto path = captureFile(engine)) {
    ok = engine.renderer().capture(*card_, kCaptureScale, *path);
    if (ok) capturePath_ = *path;
  }
  if (!ok) {
    engine::logLine(kLogTag, "the card could not be captured");
    capturePath_.clear();
  }
  for (const auto& d : decorations) d->removeSelf();
  if (onCapture) onCapture(false);
  if (icons_) icons_->setVisible(true);
  if (closeIcon_) closeIcon_->setVisible(true);
  if (closeArea_) closeArea_->setVisible(true);
  return ok;
}

void ShareCard::shareTo(const std::string& network) {
  if (!open_) return;
  if (onPicked) onPicked(network);
  if (!capture()) return;
  const std::string path = capturePath_;
  const std::string text = shareText_;
  platform::Systemshare& share = services_.systemshare;
  services_.engine.timers().after(
      // A post on its way is made even if the card or its scene has gone meanwhile.
      shareDelayMs_, [&share, network, text, path] { share.share(network, text, path); });
}

void ShareCard::close() {
  if (!open_) return;
  open_ = false;
  back_.release();
  engine::Transitions& tw = services_.engine.transitions();
  tw.cancelObject(*card_);
  engine::TransitionOptions o;
  o.time = kCloseMs;
  o.easing = "inBack";
  o.owner = scope_.owner();
  o.onComplete = [this] { removeNow(); };
  tw.to(*card_, {{"xScale", 0.2}, {"yScale", 0.2}, {"alpha", 0}}, std::move(o));
}

void ShareCard::removeNow() {
  open_ = false;
  back_.release();
  // Removing the card ends its motions; the post already on its way still goes.
  if (overlay_ && !overlay_->isRemoved()) overlay_->removeSelf();
  if (frame_ && !frame_->isRemoved()) frame_->removeSelf();
}

// ---- sharing the question

QuestionShare::QuestionShare(const ShareCardServices& services, engine::Group& parent,
                             double headerBottom)
    : services_(services), parent_(parent), headerBottom_(headerBottom) {
  ShareDialogOptions o;
  o.parent = &parent;
  o.title = kTitle;
  o.title2 = kTitle2;
  o.inRow = true;
  o.onComplete = [this](ShareDialog&, const std::string& network) { shareTo(network); };
  dialog_ = ShareDialog::newDialog(services.shareDialog, std::move(o));
}

QuestionShare::~QuestionShare() = default;

bool QuestionShare::isOpen() const {
  return dialog_ && dialog_->isOpen();
}

std::string QuestionShare::text(const std::string& network, const AppConfiguration& configuration) {
  const char* link = network == "instagram" ? AppConfiguration::socialTextNoLink
                                            : AppConfiguration::socialPostText;
  return std::string(kLead) + configuration.getText(link);
}

void QuestionShare::shareTo(const std::string& network) {
  engine::Engine& engine = services_.engine;
  engine::Stage& stage = engine.stage();
  if (dialog_) dialog_->setIsVisible(false);
  auto tag = parent_.add<engine::Image>(engine.assets(), ShareCard::kTag);
  tag->setName("questionShare.tag");
  // A tenth of the screen down, counted below a notched phone's top inset, and never over the
  // header: from the screen's own top it covered the home button on a notched phone, and a
  // tenth of a short screen reaches into the header.
  tag->setPosition(ShareCard::kTagFromLeft,
                   std::max(services_.commDevice.safeAreaTop + stage.contentHeight() / 10,
                            headerBottom_ + tag->height() / 2));
  bool ok = false;
  if (auto path = captureFile(engine)) {
    ok = engine.renderer().captureStage(stage, kCaptureScale, *path);
    if (ok) capturePath_ = *path;
  }
  tag->removeSelf();
  if (dialog_) dialog_->setIsVisible(true);
  if (!ok) {
    engine::logLine(kLogTag, "the screen could not be captured");
    capturePath_.clear();
    return;
  }
  const std::string path = capturePath_;
  const std::string post = text(network, services_.configuration);
  platform::Systemshare& share = services_.systemshare;
  engine.timers().after(
      // The post and the achievement come even if the dialog or the scene went meanwhile.
      kShareDelayMs, [&share, network, post, path] { share.share(network, post, path); });
  Aches& aches = services_.aches;
  engine.timers().after(kAskFriendMs, [&aches] { aches.unlock("askFriend"); });
}

// ---- the maker

std::string ShareCards::achShareText(const std::string& text,
                                     const AppConfiguration& configuration) {
  return text + " #لعبة " + configuration.getText(AppConfiguration::shareHashTagsShort) +
         configuration.getText(AppConfiguration::socialPostText);
}

std::string ShareCards::progressShareText(int64_t level, const AppConfiguration& configuration) {
  return "قمت بإجتياز " + std::to_string(level) + " " + levelsWord(level) + "#لعبة " +
         configuration.getText(AppConfiguration::shareHashTagsShort) +
         configuration.getText(AppConfiguration::socialPostText);
}

std::unique_ptr<ShareCard> ShareCards::shareAch(engine::Group& parent, const std::string& picture,
                                                const std::string& title, const std::string& text) {
  auto card =
      std::make_unique<ShareCard>(services_, parent, ShareCard::Kind::Achievement, kAchHeight,
                                  achShareText(text, services_.configuration), kAchShareDelayMs);
  engine::Engine& engine = services_.engine;
  engine::Assets& assets = engine.assets();
  engine::Transitions& tw = engine.transitions();
  Utils& utils = services_.utils;
  engine::Group& c = card->card();
  const double h = kAchHeight;
  const double bgW = card->width() > 0 ? card->width() : 560;

  auto titleText = c.add<engine::Text>(assets, textStyle(title, utils.mainFont(), kAchTitleSize));
  titleText->setName("shareCard.title");
  titleText->setX(0);
  if (titleText->width() > kAchTitleWidth * bgW) {
    Utils::fixTextSize(*titleText, kAchTitleSize, kAchTitleWidth * bgW, kAchTitleHeight);
  }
  inkOnLine(*titleText, -0.5 * h + 60);
  auto line = c.add<engine::Text>(assets, textStyle(text, utils.mainFont(), kAchTextSize));
  line->setName("shareCard.text");
  Utils::fixTextSize(*line, kAchTextSize, kAchTextWidth * bgW, kAchTextHeight);
  line->setPosition(0, -0.5 * h + 145);

  // The picture turns over while its group grows in.
  auto pictureGroup = c.add<engine::Group>();
  pictureGroup->setName("shareCard.pictureGroup");
  pictureGroup->setPosition(0, 0.04 * h);
  auto image = pictureGroup->add<engine::Image>(assets, picture);
  image->setName("shareCard.picture");
  image->setScale(std::min(1.0, 0.38 * h / std::max(1.0, image->height())));
  services_.imageUtil.flipMe(*image, kFlipMs, {}, kFlipDelayMs);
  engine::TransitionOptions grow;
  grow.time = kFlipMs;
  grow.delay = kFlipDelayMs;
  grow.owner = card->owner();
  tw.from(*pictureGroup, {{"xScale", 0.1}, {"yScale", 0.1}}, grow);

  // The two halves of the game's name meet under the picture.
  const double titleY = 0.3 * h;
  auto half1 = c.add<engine::Image>(assets, kTitleHalf1);
  half1->setName("shareCard.title1");
  half1->setSize(240 * kTitleHalfScale, 130 * kTitleHalfScale);
  auto half2 = c.add<engine::Image>(assets, kTitleHalf2);
  half2->setName("shareCard.title2");
  half2->setSize(251 * kTitleHalfScale, 130 * kTitleHalfScale);
  // Each half's letters reach the edge where the two meet: the first lands a little over the
  // middle and makes room for the second.
  const double x1 = 0.5 * half1->width() - 50, x2 = -0.5 * half2->width();
  half1->setPosition(bgW, titleY);
  half2->setPosition(-bgW, titleY);
  const engine::Owner owner = card->owner();
  addTo(tw, *half1, {{"x", x1}}, 350, 1100, owner, "outQuad");
  addTo(tw, *half2, {{"x", x2}}, 400, 1500, owner, "outBack");
  addTo(tw, *half1, {{"x", x1 + 50}}, 150, 1760, owner);

  card->tagAbove = h / 6;
  card->logoAbove = h / 5.5;
  card->finish();
  return card;
}

std::unique_ptr<ShareCard> ShareCards::shareCompleted(engine::Group& parent, int64_t solvedLevels) {
  return shareAch(parent, kCompletedPicture, std::to_string(solvedLevels) + kCompletedTitle,
                  kCompletedText);
}

std::unique_ptr<ShareCard> ShareCards::showStarCong(engine::Group& parent) {
  AppSettings& settings = services_.settings;
  const int64_t level = settings.getInt(AppSettings::maxSolvedLevelKey);
  const int64_t step = level / 10;
  if (!services_.networkClock.isSynced() || settings.getInt(AppSettings::progressShared) >= step)
    return nullptr;
  settings.set(AppSettings::progressShared, step);

  auto card = std::make_unique<ShareCard>(
      services_, parent, ShareCard::Kind::Progress, kProgressHeight,
      progressShareText(level, services_.configuration), kProgressShareDelayMs);
  engine::Assets& assets = services_.engine.assets();
  Utils& utils = services_.utils;
  engine::Group& c = card->card();
  const double h = kProgressHeight;
  auto title =
      c.add<engine::Text>(assets, textStyle(kWellDone, utils.mainFont(), kProgressTitleSize));
  title->setName("shareCard.title");
  title->setX(0);
  inkOnLine(*title, -0.5 * h + 60);
  auto passed = c.add<engine::Text>(assets, textStyle(kPassed, utils.mainFont(), kPassedSize));
  passed->setName("shareCard.text");
  passed->setPosition(0, -0.5 * h + 130);
  buildBadge(*card, level);

  card->tagAbove = h / 8;
  card->onPicked = [this, level](const std::string&) { payProgressShare(level); };
  card->finish();
  return card;
}

void ShareCards::buildBadge(ShareCard& card, int64_t level) {
  engine::Engine& engine = services_.engine;
  engine::Assets& assets = engine.assets();
  engine::Transitions& tw = engine.transitions();
  Utils& utils = services_.utils;
  engine::Group& c = card.card();
  const double h = card.height();
  const double s = kBadgeScale;
  const engine::Owner owner = card.owner();

  // The glow turns behind the emblem, unseen until the end, in a window cut to the card's
  // body so that no ray shows past its edges.
  const double bgW = card.width() > 0 ? card.width() : kMaskWidth;
  auto window = c.add<engine::Group>();
  window->setName("shareCard.glowWindow");
  window->setMask(engine::MaskSpec{.file = Utils::kNarrowMask,
                                   .xScale = (bgW - 2 * kGlowInset) / kMaskWidth,
                                   .yScale = (h - 2 * kGlowInset) / kMaskHeight});
  auto glow = window->add<engine::Image>(assets, Utils::kGlow);
  glow->setName("shareCard.glow");
  glow->setPosition(0, 0.1 * h);
  glow->setScale(kGlowScale);
  glow->setAlpha(0);
  turnForever(tw, glow, owner);
  // A capture takes in everything its objects span, masked or not: for the picture the glow
  // stands upright and small enough to stay inside the card.
  std::weak_ptr<engine::Image> glowCapture = glow;
  const double upright =
      std::min(bgW, 2 * (h / 2 - 0.1 * h + Utils::kRim)) / std::max(1.0, glow->width());
  auto turned = std::make_shared<double>(0);
  card.onCapture = [glowCapture, upright, turned](bool capturing) {
    auto g = glowCapture.lock();
    if (!g) return;
    if (capturing) {
      *turned = g->rotation();
      g->setRotation(0);
      g->setScale(std::min(kGlowScale, upright));
    } else {
      g->setRotation(*turned);
      g->setScale(kGlowScale);
    }
  };

  auto badge = c.add<engine::Group>();
  badge->setName("shareCard.badge");
  badge->setPosition(0, 0.1 * h);
  auto piece = [&](const char* file, const char* name) {
    auto img = badge->add<engine::Image>(assets, file);
    img->setName(name);
    img->setSize(kPieceW * s, kPieceH * s);
    return img;
  };
  auto fire = piece(kFire, "badge.fire");
  fire->setAlpha(0);
  auto board = piece(kBoard, "badge.board");
  auto cracks = piece(kCracks, "badge.cracks");
  cracks->setAlpha(0);
  auto light = piece(kLight, "badge.light");
  light->setAlpha(0);
  auto shadow = badge->add<engine::Image>(assets, kShadow);
  shadow->setName("badge.shadow");
  shadow->setSize(272 * s, 133 * s);
  shadow->setY(kShadowY * s);
  shadow->setScale(0.1);
  shadow->setAlpha(0);

  auto pin = badge->add<engine::Group>();
  pin->setName("badge.pin");
  auto pinImage = pin->add<engine::Image>(assets, kPin);
  pinImage->setSize(kPieceW * s, kPieceH * s);
  auto tip = pin->add<engine::Image>(assets, kPinTip);
  tip->setName("badge.tip");
  tip->setSize(22 * s, 11 * s);
  tip->setY(kPinTipY * s);
  const double numberSize = level < 10 ? 86 : level < 100 ? 82 : 65;
  auto number = pin->add<engine::Text>(assets, textStyle("0", utils.numFont(), numberSize));
  number->setName("badge.number");
  number->setY(kPinHeadNumberY * s);
  const bool plural = takesPluralNoun(level);
  auto word = pin->add<engine::Text>(
      assets, textStyle(levelsWord(level), utils.mainFont(), plural ? 42 : 48));
  word->setName("badge.word");
  word->setY(kPinHeadWordY * s);

  // The pin drops in and strikes the board, which shakes and cracks; then the fire and the
  // light show, the shadow goes, the count runs and the game's name lands.
  pin->setY(-150);
  addTo(tw, *pin, {{"y", 0}}, 750, 0, owner, "inQuad");
  addTo(tw, *shadow, {{"xScale", 1}, {"yScale", 1}, {"alpha", 1}}, 300, 450, owner);
  addTo(tw, *tip, {{"alpha", 0}}, 100, 690, owner);
  engine::DisplayWeak boardWeak = board;
  tw.delayedCall(
      800,
      [&utils, boardWeak] {
        if (auto b = boardWeak.lock()) utils.shakeIt(*b, {.angle = 6, .count = 3, .time = 40});
      },
      owner);
  addTo(tw, *cracks, {{"alpha", 0.5}}, 170, 710, owner);
  addTo(tw, *cracks, {{"alpha", 1}}, 1000, 880, owner);
  addTo(tw, *fire, {{"alpha", 1}}, 300, 2250, owner);
  addTo(tw, *shadow, {{"alpha", 0}}, 200, 2250, owner);
  addTo(tw, *light, {{"alpha", 0.7}}, 300, 2250, owner);

  std::weak_ptr<engine::Text> numberWeak = number;
  engine::TransitionOptions count;
  count.time = 1000;
  count.delay = 1000;
  count.owner = owner;
  tw.value(
      0, static_cast<double>(level),
      [numberWeak](double v) {
        if (auto n = numberWeak.lock()) n->setText(std::to_string(std::llround(v)));
      },
      count);

  auto gameTitle = c.add<engine::Image>(assets, kBadgeGameTitle);
  gameTitle->setName("shareCard.gameTitle");
  const double titleW = 0.87 * kPieceW * s;
  gameTitle->setSize(titleW, titleW / 3.8);
  gameTitle->setPosition(0, 0.32 * h);
  gameTitle->setAlpha(0);
  gameTitle->setScale(5);
  engine::DisplayWeak cardWeak = c.shared_from_this();
  engine::DisplayWeak glowWeak = glow;
  addTo(tw, *gameTitle, {{"alpha", 1}, {"xScale", 1}, {"yScale", 1}}, 500, 1600, owner, "linear",
        [&tw, &utils, cardWeak, glowWeak, owner] {
          if (auto cd = cardWeak.lock()) {
            engine::TransitionOptions shake;
            shake.time = 250;
            shake.easingFn = utils.shakeEasing();
            shake.owner = owner;
            tw.to(*cd, {{"x", cd->x()}}, shake);
          }
          if (auto g = glowWeak.lock()) addTo(tw, *g, {{"alpha", 1}}, 500, 0, owner);
        });
}

std::unique_ptr<QuestionShare> ShareCards::shareQuestion(engine::Group& parent,
                                                         double headerBottom) {
  return std::make_unique<QuestionShare>(services_, parent, headerBottom);
}

bool ShareCards::payProgressShare(int64_t level) {
  AppSettings& settings = services_.settings;
  if (level <= settings.getInt(AppSettings::hintForProgShare)) return false;
  // The mark and the pin are written together: neither is kept without the other.
  IoUtils::Transaction tx(settings.io());
  settings.set(AppSettings::hintForProgShare, level);
  services_.coinsManager.update(Change{.pins = 1}, "progShare");
  return true;
}

}  // namespace tarvok::game
