#include "game/level/scene/NoPinsPanel.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/display/Image.h"
#include "engine/display/Shapes.h"
#include "engine/display/Stage.h"
#include "engine/display/Text.h"
#include "engine/tween/Transitions.h"
#include "game/ads/comm_bannerNetworks.h"
#include "game/common/GameRandom.h"
#include "game/config/app_configuration.h"
#include "game/level/scene/LevelHooks.h"
#include "game/level/scene/LevelServices.h"
#include "game/level/scene/SceneLevel.h"
#include "game/level/widgets/progressView.h"
#include "game/news/AdBanner.h"
#include "game/offers/HintUtils.h"
#include "game/offers/popup_GetHints.h"
#include "game/persistence/app_settings.h"
#include "game/store/AddCoins.h"
#include "game/ui/Sounds.h"
#include "game/ui/textStyle.h"
#include "game/ui/utils.h"
#include "game/wallet/coinsManager.h"
#include "game/wallet/pinGenerator.h"

namespace tarvok::game {

std::string pinsLeftText(int64_t pins) {
  if (pins <= 0) return NoPinsPanel::kNoPinsTitle;
  if (pins == 1) return "لديك محاولة واحدة, يمكنك متابعة اللعب";
  if (pins == 2) return "لديك محاولتين, يمكنك متابعة اللعب";
  // Three to ten take the plural, eleven on the singular.
  const char* noun = pins <= 10 ? " محاولات" : " محاولة";
  return "لديك " + std::to_string(pins) + noun + ", يمكنك متابعة اللعب";
}

NoPinsPanel::NoPinsPanel(LevelServices& services, SceneLevel& scene, int64_t pins)
    : engine_(services.engine), services_(services), hooks_(services.hooks), scene_(scene) {
  build(pins);
}

NoPinsPanel::~NoPinsPanel() {
  // A panel dropped with its scene still open leaves `noPinsPaused` as it is: the next visit
  // shows it again.
  // Once the scene has gone its view has taken the panel with it, and is no parent to ask.
  for (const engine::DisplayPtr& o :
       {engine::DisplayPtr(overlay_), engine::DisplayPtr(panel_), engine::DisplayPtr(avatar_)}) {
    if (o && !o->isRemoved()) o->removeSelf();
  }
}

void NoPinsPanel::build(int64_t pins) {
  const LevelLayout& layout = scene_.layout();
  const double w = layout.width, h = layout.height, sr = layout.scaleRatio();
  engine::Group& view = scene_.view();
  Utils& utils = services_.utils;
  engine::Assets& assets = engine_.assets();
  engine::Transitions& tw = engine_.transitions();
  const std::string& font = utils.mainFont();

  // A banner comes with the panel on a scene that shows none of its own, except for players
  // who bought the ads away.
  sceneBanner_ = scene_.toShowAd();
  if (!sceneBanner_ && services_.ads.banner &&
      !services_.appSettings.getBool(AppSettings::purchaseNoAds)) {
    services_.ads.banner->show();
    bannerShown_ = true;
  }
  services_.appSettings.set(AppSettings::noPinsPaused, true);

  overlay_ = utils.createBgOverlay(view, kOverlayOpacity);
  overlay_->setName("noPinsOverlay");

  const AppConfiguration& config = services_.appConfiguration;
  if (scene_.level() >= config.getInt(AppConfiguration::bannerAfterLevel) &&
      services_.random.between(1, 100) < config.getInt(AppConfiguration::bannerProb)) {
    houseBanner_ = true;
    AdBannerOptions o;
    o.height = kHouseBannerHeight * sr;
    o.addOverlay = true;
    if (auto banner = services_.adBanner.show(&view, o)) {
      // Its icons' top edge there, and clear of the header in front of it (taller on a
      // notched phone than the inset alone says).
      const engine::Rect header = scene_.header().group().contentBounds();
      const double top = std::max(kHouseBannerTop + 0.4 * layout.topInset,
                                  header.y + header.h + kHouseBannerBelowHeader);
      banner->setPosition(w / 2, top + o.height / 2);
      houseBannerGroup_ = banner;
    }
  }
  // The header stays usable above the overlay: the way home is never blocked.
  scene_.header().group().toFront();

  const double panelH = kHeight + layout.bottomInset;
  // A banner shown with the panel sits at the bottom of the screen: the panel stands on it,
  // with the margin the bottom bar keeps from it, so that the banner covers none of the
  // panel's texts and buttons.
  const std::optional<double> banner = (sceneBanner_ || bannerShown_) && services_.ads.banner
                                           ? std::optional<double>(CommBannerNetworks::levelRoom(
                                                 services_.commDevice, *services_.ads.banner))
                                           : std::nullopt;
  const double bannerRoom =
      banner.value_or(0) > 0
          ? *banner + services_.appConfiguration.getNumber(AppConfiguration::adbannerMarging)
          : 0;
  const double top = h - panelH - bannerRoom;
  top_ = top;
  bannerRoom_ = bannerRoom;
  if (pins <= kAvatarUpTo) {
    avatar_ = view.add<engine::Image>(assets, kAvatar);
    avatar_->setName("noPinsAvatar");
    // Standing on the panel, it keeps below the question where a short screen leaves it too
    // little room (smaller, down to a share of its size).
    double scale = sr;
    if (const QuestionArea* q = scene_.questionArea()) {
      // Where the question's plate ends once it stands in its place (it may be growing in).
      const double room = top - q->imageTop();
      const double full = avatar_->height() * sr;
      if (full > room) scale = sr * std::max(kAvatarMinShare, room / full);
    }
    avatar_->setScale(scale);
    const double aw = avatar_->width() * scale, ah = avatar_->height() * scale;
    avatar_->setPosition(w + aw / 2, top - ah / 2);
    engine::TransitionOptions o;
    o.time = kAvatarMs;
    o.easing = "inOutElastic";
    o.owner = scope_.owner();
    tw.to(*avatar_, {{"x", w - aw / 2}}, o);
  }

  panel_ = view.add<engine::Group>();
  panel_->setName("noPinsPanel");
  auto bg = panel_->add<engine::Image>(assets, kBackground);
  bg->setName("noPinsBackground");
  bg->setSize(w, panelH);
  bg->setPosition(w / 2, panelH / 2);
  // Taps on the panel stop there.
  bg->addTapListener([](const engine::TapEvent&) { return true; });
  if (bannerRoom > 0) {
    // Below it down to the screen's edge, in the colour of its foot: the banner covers only
    // its own height, and the bottom bar under the panel (left where it was when the scene
    // shows no banner of its own) peeked out between the panel and the banner.
    auto foot = panel_->add<engine::Rectangle>(w, bannerRoom);
    foot->setName("noPinsFoot");
    foot->setFill(kFootColor);
    foot->setPosition(w / 2, panelH + bannerRoom / 2);
    foot->setHitTestable(true);
    foot->addTouchListener([](const engine::TouchEvent&) { return true; });
  }
  // Everything but the background, scaled down together below if a narrow screen would
  // bring it closer to an edge than the margin.
  content_ = panel_->add<engine::Group>();
  content_->setName("noPinsContent");

  title_ = content_->add<engine::Text>(assets, textStyle("", font, 40));
  title_->setName("noPinsTitle");
  title_->setPosition(w / 2, 65);
  setTitle(pins, pins == 0 ? 54 : 40);

  const double groupX = w / 2 + 0.35 * w;
  const double waitY = 0.6 * kHeight;
  wait_ = content_->add<engine::Group>();
  wait_->setName("noPinsWait");
  wait_->setPosition(groupX, waitY);
  MarkerServices markers{assets, tw, engine_.input(),
                         [this](const std::string& name) { services_.sounds.play(name); }};
  ProgressViewOptions go;
  go.noPins = true;
  go.progress = 0;
  gauge_ = ProgressView::create(markers, go);
  gauge_->setName("noPinsGauge");
  wait_->insert(gauge_);
  auto waitText =
      wait_->add<engine::Text>(assets, textStyle(kWaitText, font, layout.tall ? 40 : 45));
  waitText->setName("noPinsWaitText");
  const double gaugeH = gauge_->fillHeight() > 0 ? gauge_->fillHeight() : 195;
  waitText->setPosition(0, -gaugeH / 2 - 30);
  countdown_ = wait_->add<engine::Text>(assets, textStyle("0", utils.numFont(), 60));
  countdown_->setName("noPinsCountdown");
  countdown_->setVisible(false);  // until the first tick
  // Below the gauge's tip, where no drawing lies under any digit of it.
  countdown_->setPosition(0, gaugeH / 2 + kCountdownBelow);

  continue_ = content_->add<engine::Group>();
  continue_->setName("noPinsContinue");
  continue_->setPosition(groupX, 0.75 * waitY);
  continueButton_ = continue_->add<engine::Image>(assets, kContinue);
  continueButton_->setName("noPinsContinueButton");
  utils.addTouchEffects(*continueButton_);
  continueButton_->addTapListener([this](const engine::TapEvent&) {
    remove();
    return true;
  });
  auto continueText = continue_->add<engine::Text>(assets, textStyle(kContinueText, font, 40));
  continueText->setName("noPinsContinueText");
  continueText->setPosition(0, continueButton_->height() / 2 + 30);

  if (pins <= 0) {
    continue_->setScale(kHiddenScale);
    continue_->setAlpha(0);
    continue_->setVisible(false);
  } else {
    // Nothing to wait for: the waiting group stays out, and a later pin has no swap to run.
    wait_->setAlpha(0);
    wait_->setVisible(false);
  }

  buildOffer(0.42 * kHeight);

  store_ = content_->add<engine::Image>(assets, kMarket);
  store_->setName("noPinsStore");
  store_->setPosition(0.325 * w, 0.42 * kHeight + 130);
  auto storeText = content_->add<engine::Text>(assets, textStyle(kMarketText, font, 46));
  storeText->setName("noPinsStoreText");
  storeText->setPosition(store_->x(), store_->y());
  utils.addTouchEffects(*store_);
  store_->addTapListener([this](const engine::TapEvent&) {
    services_.getHints.show("pins");
    return true;
  });

  fitContent();

  // In from below the screen.
  panel_->setPosition(0, h);
  engine::TransitionOptions o;
  o.time = kSlideInMs;
  o.easingFn = &Utils::inOutCubicOvershoot;
  o.owner = scope_.owner();
  tw.to(*panel_, {{"y", top}}, o);
}

void NoPinsPanel::bannerGone(int64_t ms) {
  if (closing_ || bannerRoom_ <= 0) return;
  const double room = bannerRoom_;
  bannerRoom_ = 0;
  top_ += room;
  engine::Transitions& tw = engine_.transitions();
  engine::TransitionOptions o;
  o.time = ms;
  o.easing = "inOutSine";
  o.owner = scope_.owner();
  // From wherever its slide in has brought it.
  tw.cancelObject(*panel_);
  tw.to(*panel_, {{"y", top_}}, o);
  if (avatar_) tw.to(*avatar_, {{"y", avatar_->y() + room}}, o);
}

void NoPinsPanel::fitContent() {
  const LevelLayout& layout = scene_.layout();
  const double half = layout.width / 2;
  double left = half, right = half;
  for (const auto& c : content_->children()) {
    const engine::Rect b = c->contentBounds();
    if (b.w <= 0) continue;
    left = std::min(left, b.x);
    right = std::max(right, b.x + b.w);
  }
  double s = 1;
  const double room = half - kScreenMargin;
  if (half - left > room) s = std::min(s, room / (half - left));
  if (right - half > room) s = std::min(s, room / (right - half));
  if (s >= 1 || s <= 0) return;
  // About the panel's top centre: the middle stays in the middle, the title at the top.
  content_->setScale(s);
  content_->setPosition(half * (1 - s), 0);
}

void NoPinsPanel::buildOffer(double y) {
  const LevelLayout& layout = scene_.layout();
  const double x = 0.325 * layout.width;
  const double scale = 0.5 * (layout.scaleRatio() + 1);
  LevelHooks::OfferAction action = [this](const std::string& offer, const Change* award) {
    onOffer(offer, award);
  };
  // Buying is always possible, so there always is an offer.
  offer_ = services_.hintUtils.getNextHintButton(*content_, "pins", action, y);
  offer_->setName("noPinsOffer");
  offer_->setPosition(x, y);
  offer_->setScale(scale);
  auto label = content_->add<engine::Text>(engine_.assets(),
                                           textStyle(kOfferText, services_.utils.mainFont(), 34));
  label->setName("noPinsOfferText");
  label->setPosition(x, y - 48 * scale - 28);
}

void NoPinsPanel::onOffer(const std::string& offer, const Change* award) {
  if (offer == "watch") {
    // The video's reward goes to pins.
    services_.appSettings.set(AppSettings::VidwatchedFor, "pins");
  } else if (offer == "share") {
    if (award) services_.addCoins.showShareDialog(scene_.view(), *award);
  } else if (offer == "buy") {
    services_.addCoins.showBuyDialog(scene_.view());
  }
}

void NoPinsPanel::updateWithPins(int64_t pins) {
  if (closing_ || pins <= 0) return;
  engine::Transitions& tw = engine_.transitions();
  if (wait_->isVisible() && !swapping_) {
    swapping_ = true;
    engine::TransitionOptions out;
    out.time = kSwapMs;
    out.delay = kWaitOutAfterMs;
    out.owner = scope_.owner();
    out.onComplete = [this] { wait_->setVisible(false); };
    tw.to(*wait_, {{"xScale", kHiddenScale}, {"yScale", kHiddenScale}, {"alpha", 0}}, out);
    tw.delayedCall(*continue_, kContinueInAfterMs, [this] { continue_->setVisible(true); });
    engine::TransitionOptions in;
    in.time = kSwapMs;
    in.delay = kContinueInAfterMs;
    in.owner = scope_.owner();
    tw.to(*continue_, {{"xScale", 1}, {"yScale", 1}, {"alpha", 1}}, in);
  }
  tw.cancelObject(*continueButton_);
  continueButton_->setScale(1);
  services_.utils.beatTransition(*continueButton_, kBeatPeriodMs, kBeatDelayMs, kBeats);

  if (pins < kClosesAt) {
    setTitle(pins, scene_.layout().tall ? 36 : 40);
  } else {
    remove();
  }
}

void NoPinsPanel::setTitle(int64_t pins, double size) {
  // One line under the panel's top edge: a second line would climb over it, so a title too
  // wide for a narrow screen is set smaller instead.
  title_->setText(pinsLeftText(pins));
  title_->setFontSize(size);
  const double room = kTitleWidth * scene_.layout().width;
  if (title_->width() > room) Utils::fixTextSize(*title_, size, room, 2 * size);
}

void NoPinsPanel::tick(int64_t remain) {
  if (closing_) return;
  countdown_->setText(std::to_string(remain));
  countdown_->setVisible(remain > 0);
  const int64_t build = services_.pinGenerator.getPinBuildTime();
  const double p = build > 0 ? 1.0 - static_cast<double>(remain) / static_cast<double>(build) : 0;
  gauge_->setProgress(std::clamp(p, 0.0, 1.0));
}

void NoPinsPanel::remove() {
  if (closing_) return;
  closing_ = true;
  services_.appSettings.set(AppSettings::noPinsPaused, false);
  // Only the banner shown with the panel: it may have gone with a newer one already.
  if (auto banner = houseBannerGroup_.lock();
      banner && services_.adBanner.current() == banner.get())
    services_.adBanner.hide();
  houseBannerGroup_.reset();
  if (bannerShown_ && services_.ads.banner) services_.ads.banner->hide();
  engine::Transitions& tw = engine_.transitions();
  if (avatar_) {
    engine::TransitionOptions o;
    o.time = kAvatarMs;
    o.easing = "inOutElastic";
    o.owner = scope_.owner();
    o.onComplete = [this] {
      avatar_->removeSelf();
      avatar_.reset();
    };
    tw.cancelObject(*avatar_);
    tw.to(*avatar_, {{"x", scene_.layout().width + avatar_->width() * avatar_->xScale() / 2}}, o);
  }
  engine::TransitionOptions o;
  o.time = kSlideOutMs;
  o.owner = scope_.owner();
  o.onComplete = [this] {
    panel_->removeSelf();
    overlay_->removeSelf();
  };
  tw.cancelObject(*panel_);
  tw.to(*panel_, {{"y", scene_.layout().height}}, o);
}

}  // namespace tarvok::game
