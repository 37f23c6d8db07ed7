/*
 * Draws a row of three randomly chosen app icons, slides them in, and opens a store or social link
 * when one is tapped. Rows come from the configuration or the built-in list, are shuffled and cut
 * to three, and each icon's picture is a resource, a stored download or a fresh download. The
 * display tree owns the banner and this class holds weak references, so delayed callbacks check
 * that their object still exists. Motions, timers and downloads share one scope; remove() resets
 * it, which is why show() begins with remove() and the last icon's drop ends with it.
 */
#include "game/news/AdBanner.h"

#include <utility>

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Timers.h"
#include "engine/display/Assets.h"
#include "engine/display/Image.h"
#include "engine/display/Shapes.h"
#include "engine/display/Stage.h"
#include "engine/display/Text.h"
#include "engine/net/Http.h"
#include "engine/storage/Storage.h"
#include "engine/system/System.h"
#include "engine/tween/Transitions.h"
#include "game/common/GameRandom.h"
#include "game/config/app_configuration.h"
#include "game/config/comm_device.h"
#include "game/social/comm_follow.h"
#include "game/ui/textStyle.h"
#include "game/ui/utils.h"

namespace tarvok::game {

namespace {

// Any text naming the web scheme is an address to download; anything else is a resource.
bool isAddress(const std::string& icon) {
  // The match may be anywhere in the text, so a resource path must not contain these four letters.
  return icon.find("http") != std::string::npos;
}

}  // namespace

AdBanner::AdBanner(const AdBannerServices& services) : services_(services) {}

// Tap listeners and pending callbacks hold a pointer to this object, so the group leaves the tree
// and the scope is reset before it goes.
AdBanner::~AdBanner() {
  remove();
}

// The platform changes only the form of the keys. The last row's key is no store id: getLink()
// tests for it before building a store address.
std::vector<AppRow> AdBanner::builtInRows(bool ios) {
  // The maker's other games, then the maker's own page.
  if (ios) {
    return {
        {"res/ui/promo_app_1.png", "خمّنها", "id6400000011"},
        {"res/ui/promo_app_2.png", "لغز الكلمات", "id6400000012"},
        {"res/ui/promo_app_3.png", "أعلام العالم", "id6400000013"},
        {"res/ui/promo_app_quorvel.png", "قورفيل", kMakerKey},
    };
  }
  return {
      {"res/ui/promo_app_1.png", "خمّنها", "guessit"},
      {"res/ui/promo_app_2.png", "لغز الكلمات", "wordpuzzle"},
      {"res/ui/promo_app_3.png", "أعلام العالم", "worldflags"},
      {"res/ui/promo_app_quorvel.png", "قورفيل", kMakerKey},
  };
}

// A bad row is dropped alone, but the whole list is refused once fewer than kIcons rows are left.
// Four entries with one malformed still give three rows; three entries with one malformed give
// nothing.
std::optional<std::vector<AppRow>> AdBanner::parseRows(const nlohmann::json& list) {
  if (!list.is_array()) return std::nullopt;
  std::vector<AppRow> rows;
  for (const auto& row : list) {
    // The size is tested before the indexing, because reading past the end of a const JSON array
    // is undefined. Columns after the third are ignored.
    if (!row.is_array() || row.size() < 3 || !row[0].is_string() || !row[1].is_string() ||
        !row[2].is_string()) {
      engine::logLine(kTag, "a row of adBannerList is not three texts; left out");
      continue;
    }
    AppRow r{row[0].get<std::string>(), row[1].get<std::string>(), row[2].get<std::string>()};
    // The key names both the downloaded file and the store page, so it may not be empty; an empty
    // title or icon text is let through.
    if (r.key.empty()) {
      engine::logLine(kTag, "a row of adBannerList has no store key; left out");
      continue;
    }
    rows.push_back(std::move(r));
  }
  if (rows.size() < static_cast<size_t>(kIcons)) return std::nullopt;
  return rows;
}

std::vector<AppRow> AdBanner::rows() const {
  const nlohmann::json list = services_.appConfiguration.get(AppConfiguration::adBannerList);
  // The marker text asks for the built-in list, so it is tested first and leaves no log line about
  // an unusable list.
  if (list.is_string() && list.get<std::string>() == kBuiltIn)
    return builtInRows(services_.commDevice.isiOS);
  if (auto rows = parseRows(list)) return *rows;
  // Three icons or none: a list too short to fill the banner gives way to the built-in one.
  engine::logLine(kTag, "adBannerList holds fewer than three usable rows; the built-in list");
  return builtInRows(services_.commDevice.isiOS);
}

std::string AdBanner::getLink(const std::string& key) {
  // With no social page the result is empty, which the tap listener in buildIcon() takes as
  // nothing to open.
  if (key == kMakerKey) return services_.commFollow.getMyNetworkLink().value_or("");
  if (services_.commDevice.isiOS) {
    return std::string(kIosStore) + key + "?pt=" + kProviderToken + "&ct=" + kCampaign + "&mt=8";
  }
  return std::string(kAndroidStore) + "?id=" + kPackagePrefix + key;
}

// Null also when the group was removed from the tree but somebody still holds it. The pointer does
// not own the group, so it should not be kept.
engine::Group* AdBanner::current() const {
  auto b = banner_.lock();
  return b && !b->isRemoved() ? b.get() : nullptr;
}

std::shared_ptr<engine::Group> AdBanner::show(engine::Group* parent,
                                              const AdBannerOptions& options) {
  remove();
  engine::Engine& engine = services_.engine;
  engine::Stage& stage = engine.stage();
  engine::Transitions& tw = engine.transitions();
  const double W = stage.contentWidth(), H = stage.contentHeight();
  // A height of zero or less falls back to 200; the icon size, the spacing and the backdrop all
  // derive from it.
  const double height = options.height > 0 ? options.height : 200;

  std::vector<AppRow> list = rows();
  // A uniform shuffle; the first three rows become the icons, in that order.
  for (size_t i = list.size(); i > 1; --i) {
    const auto j = static_cast<size_t>(services_.random.between(0, static_cast<int64_t>(i) - 1));
    std::swap(list[i - 1], list[j]);
  }
  // rows() gives at least three rows, so this only shortens the list and never adds blank ones.
  // With the four built-in rows, one is left out each time.
  list.resize(kIcons);
  shown_ = list;
  // Any text other than "top" counts as "bottom".
  from_ = options.from == "top" ? "top" : "bottom";
  hiding_ = false;

  auto banner = std::make_shared<engine::Group>();
  banner->setName("houseBanner");
  if (parent) {
    parent->insert(banner);
  } else {
    // Above every scene, yet under the avatar that may be speaking there (the taps it lets
    // through still reach the icons).
    stage.top().insert(0, banner);
  }
  banner_ = banner;
  const engine::Owner owner = scope_.owner();

  if (options.addOverlay) {
    // Added before the icons so that it lies under them. For a height of 200 it is 324 tall, with
    // its centre 134 below the banner's origin.
    auto back = banner->add<engine::Rectangle>(W, 1.62 * height);
    back->setName("houseBannerBack");
    back->setFill({0, 0, 0, 1});
    back->setPosition(0, 0.67 * height);
    back->setAlpha(0);
    engine::TransitionOptions o;
    o.time = kOverlayInMs;
    o.delay = kOverlayInDelayMs;
    o.owner = owner;
    tw.to(*back, {{"alpha", kOverlayOpacity}}, o);
    back_ = back;
  }

  const double gap = 0.04 * W;
  // One full screen height away from the resting place, which is y = 0 in the banner's own
  // coordinates.
  const double start = from_ == "top" ? -H : H;
  for (int k = 1; k <= kIcons; ++k) {
    auto icon = buildIcon(*banner, list[k - 1], k, height);
    // The banner's origin is the middle icon's centre. With a height of 200 and a screen 1000 wide
    // the gap is 40, so the icons stand at -240, 0 and 240.
    icon->setPosition((k - 2) * (height + gap), start);
    icons_.push_back(icon);
    engine::TransitionOptions rise;
    rise.time = kRiseMs;
    // With showAfter 0 the icons start at 200, 400 and 600 ms, and their names follow at 1700,
    // 1900 and 2100 ms.
    rise.delay = options.showAfter + kStepMs * k;
    rise.easingFn = &Utils::overShoot;
    rise.owner = owner;
    tw.to(*icon, {{"y", 0}}, rise);
    // The name waits small and unseen until its icon has arrived.
    if (auto title = icon->numChildren() > 0 ? icon->child(icon->numChildren() - 1) : nullptr) {
      // This relies on the title being the icon's last child: buildIcon() adds it after the frame,
      // and a picture arriving later is inserted at index 1, beneath it.
      engine::TransitionOptions grow;
      grow.time = kTitleMs;
      grow.delay = rise.delay + kRiseMs;
      grow.owner = owner;
      tw.to(*title, {{"xScale", 1}, {"yScale", 1}, {"alpha", 1}}, grow);
    }
  }
  // The delay counts from this call, not from the end of the rise. It comes last because hide()
  // needs banner_, icons_ and back_ filled in.
  if (options.hideAfter) hide(*options.hideAfter);
  return banner;
}

std::shared_ptr<engine::Group> AdBanner::buildIcon(engine::Group& banner, const AppRow& row, int k,
                                                   double height) {
  engine::Engine& engine = services_.engine;
  auto icon = banner.add<engine::Group>();
  icon->setName("houseBannerIcon" + std::to_string(k));
  // The picture's place, which also takes the taps while a downloaded picture is on its way.
  auto frame = icon->add<engine::Rectangle>(height, height);
  frame->setName("houseBannerFrame");
  frame->setFill({0, 0, 0, 0});
  frame->setHitTestable(true);
  std::weak_ptr<engine::Group> weak = icon;
  if (!isAddress(row.icon)) {
    fillFromFile(weak, row.icon, engine::Folder::Resource, height);
  } else if (engine.storage().exists(engine::Folder::Temporary, row.key)) {
    // Stored pictures are found by store key, not by address, so a new address for the same key is
    // not fetched while the file exists.
    fillFromFile(weak, row.key, engine::Folder::Temporary, height);
  } else {
    download(weak, row, height);
  }
  auto title =
      icon->add<engine::Text>(engine.assets(), textStyle(row.title, kTitleFont, kTitleSize));
  title->setName("houseBannerTitle");
  // Each name keeps to its icon's stride, half the gap from the next: with small icons (under the
  // game-completed card) the long names ran into each other.
  const double gap = 0.04 * engine.stage().contentWidth();
  // With a height of 200 and a gap of 40 the room is 220 against a stride of 240, so two names of
  // full width stay 20 apart.
  const double room = height + gap / 2;
  if (title->width() > room) Utils::fixTextSize(*title, kTitleSize, room, title->height());
  title->setY(0.55 * height + title->height() / 2);
  // Only the starting state; show() runs the transition that brings the name to full size and
  // opacity.
  title->setScale(0.1);
  title->setAlpha(0);

  services_.utils.addTouchEffects(*icon);
  // Copied because the row belongs to a list local to show(), which is gone by the time of a tap.
  const std::string key = row.key;
  icon->addTapListener([this, key](const engine::TapEvent&) {
    const std::string link = getLink(key);
    if (link.empty()) {
      engine::logLine(kTag, "no address for \"" + key + "\"");
    } else {
      services_.engine.system().openURL(link);
    }
    return true;
  });
  return icon;
}

// If the picture cannot be shown, the icon keeps its clear frame and its name, and can still be
// tapped.
void AdBanner::fillFromFile(const std::weak_ptr<engine::Group>& weak, const std::string& file,
                            engine::Folder folder, double height) {
  auto icon = weak.lock();
  if (!icon || icon->isRemoved()) return;
  engine::Assets& assets = services_.engine.assets();
  // An image size that cannot be read marks a file that does not decode, so it is tested before an
  // Image is built.
  if (!assets.imageSize(file, folder)) {
    engine::logLine(kTag, "the icon \"" + file + "\" cannot be shown");
    // Deleting the file makes the exists() test in buildIcon() fail next time, so the picture is
    // downloaded again. Resources are left alone.
    if (folder == engine::Folder::Temporary) {
      // A download that does not decode is not kept for the next banner.
      assets.forget(file, folder);
      services_.engine.storage().remove(folder, file);
    }
    return;
  }
  auto picture = std::make_shared<engine::Image>(assets, file, folder, height, height);
  picture->setName("houseBannerPicture");
  // Under the title, over the frame.
  icon->insert(1, picture);
}

void AdBanner::download(const std::weak_ptr<engine::Group>& weak, const AppRow& row,
                        double height) {
  engine::Storage& storage = services_.engine.storage();
  auto target = storage.path(engine::Folder::Temporary, row.key);
  if (!target) {
    engine::logLine(kTag, "the store key \"" + row.key + "\" cannot name a file");
    return;
  }
  engine::HttpRequest req;
  req.url = row.icon;
  req.toFile = *target;
  req.maxBytes = kIconCap;
  const std::string key = row.key;
  services_.engine.http().request(
      std::move(req),
      [this, weak, key, height](const engine::HttpResponse& res) {
        engine::Storage& files = services_.engine.storage();
        if (!res.success() || !files.exists(engine::Folder::Temporary, key)) {
          engine::logLine(kTag, "the icon of \"" + key + "\" did not download: " +
                                    (res.ok ? "status " + std::to_string(res.status) : res.error));
          // Leftovers must go, since the mere existence of this file makes buildIcon() use it
          // instead of downloading.
          files.remove(engine::Folder::Temporary, key);
          return;
        }
        services_.engine.assets().forget(key, engine::Folder::Temporary);
        fillFromFile(weak, key, engine::Folder::Temporary, height);
      },
      scope_.owner());
}

void AdBanner::hide(int64_t delay) {
  // The first call fixes the delay; later ones are ignored until remove() clears the flag.
  if (!current() || hiding_) return;
  hiding_ = true;
  engine::Timers& timers = services_.engine.timers();
  const engine::Owner owner = scope_.owner();
  // Each motion starts at its moment and takes over from whatever still moves the object
  // then (an icon still rising, the backdrop still darkening).
  for (size_t i = 0; i < icons_.size(); ++i) {
    const bool last = i + 1 == icons_.size();
    // With a delay of 0 the drops start at 0, 200 and 400 ms, so the last one ends at 1400 ms.
    timers.after(
        delay + kStepMs * static_cast<int64_t>(i),
        [this, weak = icons_[i], last] {
          auto icon = weak.lock();
          if (!icon) return;
          engine::Transitions& tw = services_.engine.transitions();
          engine::TransitionOptions drop;
          drop.time = kDropMs;
          drop.easing = "inBack";
          drop.owner = scope_.owner();
          // Only the last icon carries this: it finishes last, and remove() resets the scope that
          // the other drops belong to.
          if (last) drop.onComplete = [this] { remove(); };
          tw.cancelObject(*icon);
          tw.to(*icon, {{"y", services_.engine.stage().contentHeight()}}, drop);
        },
        owner);
  }
  // Expired when no backdrop was asked for. Otherwise the fade starts with the second icon and,
  // for a delay of 0, ends at 900 ms, before the last icon is down.
  if (!back_.expired()) {
    timers.after(
        delay + kStepMs,
        [this] {
          auto back = back_.lock();
          if (!back) return;
          engine::Transitions& tw = services_.engine.transitions();
          engine::TransitionOptions fade;
          fade.time = kOverlayOutMs;
          fade.owner = scope_.owner();
          tw.cancelObject(*back);
          tw.to(*back, {{"alpha", 0}}, fade);
        },
        owner);
  }
}

// May be called at any time, also with no banner. shown_ is left as it was, so shownRows() still
// tells the last banner's rows.
void AdBanner::remove() {
  scope_.reset();
  if (auto b = banner_.lock(); b && !b->isRemoved()) b->removeSelf();
  banner_.reset();
  back_.reset();
  icons_.clear();
  hiding_ = false;
}

}  // namespace tarvok::game
