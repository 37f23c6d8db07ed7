/*
 * Shows a logo tag at the screen's left edge and delivers the configured news when it is tapped.
 * show() decides once whether there is news and records it by creating a badge; a tap on a badged
 * tag runs deliver() and then hide(), while a tap on a plain one opens the logo link. A tag with
 * news slides in and then calls teaser(), which may bring the avatar and the app banner. Counters
 * in the settings keep news and teaser from repeating. The tag's timers and motions have one scope
 * and the news picture another, so a delivery goes on after the tag is hidden.
 */
#include "game/news/logoPromotion.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <utility>

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/display/Assets.h"
#include "engine/display/Image.h"
#include "engine/display/Shapes.h"
#include "engine/display/Stage.h"
#include "engine/net/Http.h"
#include "engine/storage/Storage.h"
#include "engine/tween/Transitions.h"
#include "game/config/app_configuration.h"
#include "game/config/comm_device.h"
#include "game/news/AdBanner.h"
#include "game/persistence/app_settings.h"
#include "game/social/Browser.h"
#include "game/social/comm_follow.h"
#include "game/time/NetworkClock.h"
#include "game/ui/AvatarShow.h"
#include "game/ui/badge.h"
#include "game/ui/imageUtil.h"
#include "game/ui/popup.h"
#include "game/ui/utils.h"

namespace tarvok::game {

namespace {

// The announced release: a number, or a text that is one whole ("2.5"); 0 otherwise.
double releaseOf(const nlohmann::json& v) {
  // Zero stands for "no release": hasNews() needs an announced release above a positive own one,
  // so an unreadable value never counts as news.
  if (v.is_number()) {
    const double d = v.get<double>();
    return std::isfinite(d) ? d : 0;
  }
  if (!v.is_string()) return 0;
  const std::string& s = v.get_ref<const std::string&>();
  double d = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
  // The number must use up the whole text: "2.5" gives 2.5, but "2.5.1" stops at the second dot
  // and gives 0, as does an empty text.
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(d)) return 0;
  return d;
}

// The message dialogs of the news: closed by their buttons only.
PopupOptions newsPopup(std::string width, std::string title, std::string text) {
  PopupOptions o;
  o.width = std::move(width);
  o.height = 400;
  o.title = std::move(title);
  o.text = std::move(text);
  o.closeable = false;
  return o;
}

// A news text asks the player something when it ends with a question mark: the Latin one or
// the Arabic one ("؟"), which the makers' Arabic texts end with.
bool asksAQuestion(const std::string& text) {
  static constexpr std::string_view kArabicQuestionMark = "؟";
  // The mark has to be the very last character; a space or line break after it makes the text a
  // plain statement.
  return text.ends_with('?') || text.ends_with(kArabicQuestionMark);
}

}  // namespace

LogoPromotion::LogoPromotion(const LogoPromotionServices& services) : services_(services) {}

// The tag's and the dialog's listeners hold a pointer to this object, so both leave the screen at
// once, without their closing motions.
LogoPromotion::~LogoPromotion() {
  if (auto t = tag_.lock(); t && !t->isRemoved()) t->removeSelf();
  if (dialog_ && !dialog_->isRemoved()) dialog_->removeSelf();
}

// Null when no tag was shown, after hide(), and when the tag went away with its parent.
engine::Group* LogoPromotion::tag() const {
  auto t = tag_.lock();
  return t && !t->isRemoved() ? t.get() : nullptr;
}

bool LogoPromotion::hasNews() const {
  const AppConfiguration& config = services_.appConfiguration;
  if (config.getText(AppConfiguration::promoType) == "newVersion") {
    // An unknown own release becomes 0 and is never told of an update. With 2.4 installed and 2.5
    // announced there is news, whatever the counters say.
    const double mine = services_.commDevice.getMyReleaseNumber().value_or(0);
    const double announced = releaseOf(config.get(AppConfiguration::promoContent));
    return mine > 0 && announced > mine;
  }
  // Other news waits until the player has solved enough levels and is offered once per
  // promoUpdates value: with 3 configured and 2 stored there is news, and delivering it stores 3.
  return services_.appSettings.getInt(AppSettings::maxSolvedLevelKey) >=
             config.getInt(AppConfiguration::promoLevelLimit) &&
         services_.appSettings.getInt(AppSettings::promosShown) <
             config.getInt(AppConfiguration::promoUpdates);
}

void LogoPromotion::show(engine::Group& parent, double y, int64_t delay, bool onlyWithNews,
                         std::function<void()> onTap) {
  // While a tag is up the call changes nothing: the new position, delay and onTap are dropped.
  if (tag()) return;
  const bool news = hasNews();
  if (onlyWithNews && !news) return;
  engine::Engine& engine = services_.engine;
  tagScope_.reset();
  onTap_ = std::move(onTap);
  // A tag that left with its parent can leave its badge object behind, and onTagTap() would take
  // that as news on the new tag.
  badge_.reset();
  auto tag = parent.add<engine::Group>();
  tag_ = tag;
  tag->setName("logoTag");
  auto image = tag->add<engine::Image>(engine.assets(), kPicture);
  const double w = image->width(), h = image->height();
  tagWidth_ = w;
  // Its left edge 5 units beyond the screen's.
  image->setPosition(-5 + w / 2, 0);
  tag->setPosition(0, y);
  // Remembered here so that a tap marks the news this tag was shown for, even if the configuration
  // changes in between.
  updatesCount_ = services_.appConfiguration.getInt(AppConfiguration::promoUpdates);

  if (news) {
    tag->setAlpha(0);
    badge_ = std::make_unique<Badge>(*tag, services_.utils, 0.5 * w, -0.45 * h, kBadgeSize, 1,
                                     delay + kBadgeDelayMs);
    badge_->view().setName("logoBadge");
    const engine::Owner owner = tagScope_.owner();
    std::weak_ptr<engine::Group> weak = tag;
    engine.timers().after(
        delay,
        [this, weak, w] {
          auto t = weak.lock();
          if (!t) return;
          t->setAlpha(1);
          // With a picture 100 wide the tag spans -5 to 95. Narrowed to 0.2 and moved to -25 it
          // spans -26 to -6, just outside the left edge, and from there it stretches into place.
          t->setX(-w / 4);
          t->setScale(0.2, 1);
          engine::TransitionOptions in;
          in.time = kSlideInMs;
          in.easing = "inSine";
          in.owner = tagScope_.owner();
          // The teaser waits for the slide to end, and a tag without news never starts it.
          in.onComplete = [this] { teaser(); };
          services_.engine.transitions().to(*t, {{"x", 0}, {"xScale", 1}}, in);
        },
        owner);
  } else {
    // The plain tag simply appears when its time comes.
    tag->setVisible(false);
    std::weak_ptr<engine::Group> weak = tag;
    engine.timers().after(
        delay,
        [weak] {
          if (auto t = weak.lock()) t->setVisible(true);
        },
        tagScope_.owner());
  }

  // Touches on the tag stop there.
  tag->addTouchListener([](const engine::TouchEvent&) { return true; });
  tag->addTapListener([this](const engine::TapEvent&) {
    onTagTap();
    return true;
  });
}

void LogoPromotion::onTagTap() {
  // The badge stands for the decision made in show(); hasNews() is not asked again at the tap.
  if (badge_) {
    // Nothing is marked or hidden on this path, so the tag and its badge stay and the player can
    // tap again once the clock has synced.
    if (!services_.networkClock.isSynced()) {
      PopupOptions o = newsPopup("b", kOfflineTitle, kOfflineText);
      o.positiveText = kOk;
      services_.popup.show(std::move(o));
      return;
    }
    const bool newVersion =
        services_.appConfiguration.getText(AppConfiguration::promoType) == "newVersion";
    // Marked before the delivery runs, so that a stop half-way cannot deliver it twice.
    if (!newVersion) services_.appSettings.set(AppSettings::promosShown, updatesCount_);
    deliver();
    if (badge_) badge_->view().removeSelf();
    badge_.reset();
    // Copied because hide() clears onTap_. It is called after hide(), so the callback finds no
    // current tag and may show another.
    std::function<void()> onTap = onTap_;
    hide();
    if (onTap) onTap();
    return;
  }
  // A plain tag stays on screen after the tap. The word "follow" stands for the maker's social
  // page; anything else is opened as an address.
  const std::string link = services_.appConfiguration.getText(AppConfiguration::logoLink);
  if (link == "follow") {
    if (auto mine = services_.commFollow.getMyNetworkLink()) {
      services_.browser.openURL(*mine);
    } else {
      engine::logLine(kTag, "no social page to follow on this device");
    }
  } else {
    services_.browser.openURL(link);
  }
  if (onTap_) onTap_();
}

void LogoPromotion::openPromoLink() {
  services_.browser.openURL(services_.appConfiguration.getText(AppConfiguration::promoLink));
}

// promoContent depends on the type: the message itself for "text", the release number for
// "newVersion", the picture's address for "image".
void LogoPromotion::deliver() {
  const AppConfiguration& config = services_.appConfiguration;
  const std::string type = config.getText(AppConfiguration::promoType);
  if (type == "link") {
    openPromoLink();
  } else if (type == "text") {
    const std::string text = config.getText(AppConfiguration::promoContent);
    PopupOptions o = newsPopup("c", kNewsTitle, text);
    o.titleSize = 45;
    o.positiveText = kOk;
    // A question gets yes and no, a statement a single OK. The positive button opens the news link
    // in both cases, so OK under a statement opens it too.
    if (asksAQuestion(text)) {
      o.positiveText = kYes;
      o.negativeText = kNo;
    }
    o.onComplete = [this](const std::string& id, const engine::TapEvent&) {
      if (id == Popup::kPositive) openPromoLink();
    };
    services_.popup.show(std::move(o));
  } else if (type == "newVersion") {
    PopupOptions o = newsPopup("c", kVersionTitle, kVersionText);
    o.titleSize = 45;
    o.positiveText = kOk;
    o.negativeText = kNo;
    o.onComplete = [this](const std::string& id, const engine::TapEvent&) {
      // This one leads to the app's own page, not to the news link.
      if (id == Popup::kPositive)
        services_.browser.openURL(
            services_.appConfiguration.getText(AppConfiguration::appPageLinkKey));
    };
    services_.popup.show(std::move(o));
  } else if (type == "image") {
    downloadPicture();
  } else {
    // onTagTap() has already marked the news by now, so an unknown kind is not offered again until
    // promoUpdates grows.
    engine::logLine(kTag, "news of an unknown kind \"" + type + "\" delivers nothing");
  }
}

// Every failure on the picture's way, from a missing address to a file that does not decode, ends
// in opening the news link instead.
void LogoPromotion::downloadPicture() {
  engine::Storage& storage = services_.engine.storage();
  const std::string address = services_.appConfiguration.getText(AppConfiguration::promoContent);
  auto target = storage.path(engine::Folder::Temporary, kPromoFile);
  if (address.empty() || !target) {
    engine::logLine(kTag, "no picture to download; the news link instead");
    openPromoLink();
    return;
  }
  engine::HttpRequest req;
  req.url = address;
  req.toFile = *target;
  req.maxBytes = kPromoCap;
  // The request belongs to deliveryScope_ because onTagTap() calls hide() right after deliver(),
  // and hide() resets tagScope_ while the download is still running.
  services_.engine.http().request(
      std::move(req),
      [this](const engine::HttpResponse& res) {
        engine::Storage& files = services_.engine.storage();
        // An earlier picture of the same name must not be drawn in place of this one.
        services_.engine.assets().forget(kPromoFile, engine::Folder::Temporary);
        if (!res.success() || !files.exists(engine::Folder::Temporary, kPromoFile)) {
          engine::logLine(kTag, "the news picture did not download: " +
                                    (res.ok ? "status " + std::to_string(res.status) : res.error));
          files.remove(engine::Folder::Temporary, kPromoFile);
          openPromoLink();
          return;
        }
        showPicture();
      },
      deliveryScope_.owner());
}

void LogoPromotion::showPicture() {
  engine::Engine& engine = services_.engine;
  engine::Stage& stage = engine.stage();
  engine::Transitions& tw = engine.transitions();
  const double W = stage.contentWidth(), H = stage.contentHeight();
  // dialog_ and dialogBack_ each hold one picture, so an earlier one is closed before they are set
  // again.
  closePicture();

  auto group = stage.top().add<engine::Group>();
  group->setName("promoDialog");
  group->setPosition(W / 2, H / 2);
  // On a screen narrower than the design's the picture keeps the design's margins, inside
  // its frame.
  const double maxWidth = std::min(kPictureMaxWidth, W - kPictureSideMargin);
  // The height limit is a share of the screen's width, not of its height.
  ImageUtil::Fitted fitted = services_.imageUtil.fitIn(
      kPromoFile, maxWidth, kPictureHeightShare * W, 0, 0, engine::Folder::Temporary);
  if (!fitted.image) {
    // A picture that does not decode is shown to nobody and kept for nobody.
    engine::logLine(kTag, "the news picture cannot be shown; the news link instead");
    group->removeSelf();
    engine.assets().forget(kPromoFile, engine::Folder::Temporary);
    engine.storage().remove(engine::Folder::Temporary, kPromoFile);
    openPromoLink();
    return;
  }
  auto picture = fitted.image;
  picture->setName("promoPicture");
  // height() leaves the scale out: a picture 800 high at a scale of 0.5 takes up 400, and the
  // frame is sized from that. The sign of the scale does not matter.
  const double pictureH = picture->height() * std::abs(picture->yScale());

  auto backdrop = group->add<engine::Rectangle>(W, H);
  backdrop->setName("promoBackdrop");
  backdrop->setFill({0, 0, 0, 1});
  backdrop->setAlpha(0);
  // The backdrop swallows touches and taps so that they do not reach the screen below; tapping it
  // does not close the picture.
  backdrop->setHitTestable(true);
  backdrop->addTouchListener([](const engine::TouchEvent&) { return true; });
  backdrop->addTapListener([](const engine::TapEvent&) { return true; });
  engine::TransitionOptions dark;
  dark.time = kPictureBackdropMs;
  dark.owner = deliveryScope_.owner();
  tw.to(*backdrop, {{"alpha", kPictureBackdrop}}, dark);

  // The back action closes the picture for as long as the lease is held; closePicture() releases
  // it.
  dialogBack_ = services_.sceneNavigation.overlayOnBack.set([this] {
    closePicture();
    return true;
  });
  services_.utils.buildDialogBg(*group, "c", kPictureFrameShare * pictureH, true,
                                [this](engine::Group&) { closePicture(); });
  // The fitted picture goes in front of the frame.
  group->insert(picture);
  picture->addTapListener([this](const engine::TapEvent&) {
    openPromoLink();
    closePicture();
    return true;
  });

  group->setAlpha(0);
  // It starts at double size and unseen, then shrinks and fades in after the same delay, each with
  // its own duration.
  group->setScale(2);
  engine::TransitionOptions grow;
  grow.time = kPictureGrowMs;
  grow.delay = kPictureDelayMs;
  grow.easing = "inCirc";
  grow.owner = deliveryScope_.owner();
  tw.to(*group, {{"xScale", 1}, {"yScale", 1}}, grow);
  engine::TransitionOptions fade;
  fade.time = kPictureFadeMs;
  fade.delay = kPictureDelayMs;
  fade.owner = deliveryScope_.owner();
  tw.to(*group, {{"alpha", 1}}, fade);
  dialog_ = group;
}

void LogoPromotion::closePicture() {
  if (!dialog_) return;
  dialogBack_.release();
  auto group = dialog_;
  // Cleared before the closing motion, so a second tap or back action meanwhile finds nothing to
  // close.
  dialog_.reset();
  if (group->isRemoved()) return;
  // Stops an opening motion still under way, which would otherwise pull against the closing one.
  services_.engine.transitions().cancelObject(*group);
  // The callback holds only the group, weakly, and needs nothing from this object.
  std::weak_ptr<engine::Group> weak = group;
  services_.utils.addDismissTransition(*group, DismissSettings{.onComplete = [weak] {
    if (auto g = weak.lock()) g->removeSelf();
  }});
}

void LogoPromotion::teaser() {
  const AppConfiguration& config = services_.appConfiguration;
  const int64_t exp = config.getInt(AppConfiguration::promoShowAvatar);
  const int64_t updates = config.getInt(AppConfiguration::promoUpdates);
  // An avatar setting of 0 turns the teaser off, banner included. Otherwise it plays once per
  // promoUpdates value: with 3 configured and 2 stored it plays and stores 3, so the next tag
  // slides in without it.
  if (exp == 0 || updates <= services_.appSettings.getInt(AppSettings::headersShown)) return;
  services_.appSettings.set(AppSettings::headersShown, updates);

  AvatarOptions o;
  o.hideAfter = kAvatarHideAfterMs;
  // A configured number that is no valid expression falls back to MASTER instead of cancelling the
  // teaser.
  o.exp = AvatarShow::validExpression(static_cast<int>(exp)) ? static_cast<int>(exp)
                                                             : AvatarShow::MASTER;
  o.quoteSize = kAvatarQuoteSize;
  o.delay = kAvatarDelayMs;
  services_.avatar.show(std::move(o));
  const std::string type = config.getText(AppConfiguration::promoType);
  // A text is spoken by the avatar itself; a new version and the other kinds each have a fixed
  // line.
  const std::string line = type == "newVersion" ? std::string(kVersionSay)
                           : type == "text"     ? config.getText(AppConfiguration::promoContent)
                                                : std::string(kNewsSay);
  services_.avatar.saySomething(line, kSayDelayMs);

  if (config.getBool(AppConfiguration::promoShowBanner)) {
    AdBannerOptions b;
    b.height = kTeaserBannerHeight;
    b.hideAfter = kTeaserBannerHideAfterMs;
    b.addOverlay = true;
    if (auto banner = services_.adBanner.show(nullptr, b)) {
      // show() leaves the placing to its caller. Half the width centres the banner, as its icons
      // are laid out around its origin.
      engine::Stage& stage = services_.engine.stage();
      // Clear of the bottom inset, as the tag is.
      banner->setPosition(stage.contentWidth() / 2,
                          stage.contentHeight() - 300 - services_.commDevice.safeAreaBottom);
      banner_ = banner;
    }
  }
}

void LogoPromotion::hide() {
  // Only our own banner: the level scene may have shown one since.
  if (auto banner = banner_.lock(); banner && services_.adBanner.current() == banner.get())
    services_.adBanner.hide(kBannerHideDelayMs);
  banner_.reset();
  // Ends a slide-in still running or waiting, and with it the teaser that would follow.
  tagScope_.reset();
  onTap_ = nullptr;
  badge_.reset();
  auto t = tag_.lock();
  // Cleared before the slide-out, so tag() is null at once and show() can put up a new tag while
  // the old one is still leaving.
  tag_.reset();
  if (!t || t->isRemoved()) return;
  const double w = tagWidth_;
  std::weak_ptr<engine::Group> weak = t;
  // No owner is set and the callback holds only the tag, weakly, so the slide-out does not depend
  // on tagScope_.
  engine::TransitionOptions out;
  out.time = kSlideOutMs;
  out.easing = "outSine";
  out.onComplete = [weak] {
    if (auto g = weak.lock()) g->removeSelf();
  };
  services_.engine.transitions().cancelObject(*t);
  // The target puts the narrowed picture's centre at -w/2. With w = 100 the tag goes to -63.5; the
  // picture's centre, 45 from the tag's origin, shrinks to 13.5 and lands at -50, so it spans -65
  // to -35.
  services_.engine.transitions().to(*t, {{"x", -w / 2 - 0.3 * (w / 2 - 5)}, {"xScale", 0.3}}, out);
}

void LogoPromotion::hideIfNoPromo() {
  if (!tag()) return;
  // As in onTagTap(), the badge tells the two kinds of tag apart; a plain one slides out right
  // away.
  if (!badge_) {
    hide();
    return;
  }
  // The screen is leaving: a tag with news stays until it goes, but its slide and the teaser
  // still to come stop here.
  tagScope_.reset();
}

}  // namespace tarvok::game
