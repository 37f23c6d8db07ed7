// The toolkit's share-icon row and its small utilities: the store-review window, the file
// copy and the rating request.
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Timers.h"
#include "engine/display/Image.h"
#include "engine/storage/Storage.h"
#include "engine/system/System.h"
#include "engine/time/Dates.h"
#include "engine/tween/Transitions.h"
#include "game/config/app_configuration.h"
#include "game/config/comm_device.h"
#include "game/ui/shareTargets.h"
#include "game/ui/utils.h"
#include "platform/storeReview.h"

namespace tarvok::game {

namespace {

constexpr const char* kTag = "utils";

// The platform's own rating request came with this system version.
constexpr double kInAppRatingFrom = 10.3;

}  // namespace

// Builds the row in three passes: collects the installed targets, works out the spacing from their
// number, then adds one icon per target with its motion and tap listener. The caller gets a row in
// every case; it stays empty when the services are not connected yet or no target is installed.
std::shared_ptr<engine::Group> Utils::getShareIcons(
    engine::Group& dialog, double y, double /*width*/, int64_t delayMs,
    std::function<void(engine::Group& dialog, const std::string& name)> onTap) {
  auto row = dialog.add<engine::Group>();
  row->setName("shareIcons");
  row->setY(y);
  if (services_.shareTargets == nullptr || services_.timers == nullptr) {
    engine::logLine(kTag, "getShareIcons before the share targets were connected");
    return row;
  }

  struct Slot {
    std::unique_ptr<ShareTarget> target;
    int order;  // in the list of all targets: the icons come in in this order
  };
  std::vector<Slot> installed;
  int order = 0;
  for (const ShareTargetName& t : kShareTargetList) {
    auto target = services_.shareTargets->make(t.name, t.arabicName);
    // The order counter advances for absent targets too, so a slot keeps its place in the full
    // list.
    if (target->isInstalled()) installed.push_back({std::move(target), order});
    ++order;
  }
  if (installed.empty()) return row;

  // Fewer icons stand further apart, so two or three still fill the row.
  const double m = static_cast<double>(installed.size());
  // The gap is 5 % of a slot for each icon short of five: two icons get 19.65, four get 6.55.
  // Beyond five it would turn negative and the icons would overlap.
  const double gap = 0.05 * kShareSlot * (5 - m);
  const double total = m * kShareSlot + (m - 1) * gap;
  // Centre of the first icon, with the row centred on x = 0. Two icons: total 281.65, so the first
  // sits at -75.325 and the second, 150.65 further on, at 75.325.
  double x = -total / 2 + kShareSlot / 2;

  // The listeners hold the dialog and the row weakly, so an icon inside the dialog does not keep
  // it alive. The dialog must already be owned by a shared_ptr, or shared_from_this throws.
  engine::DisplayWeak dialogWeak = dialog.shared_from_this();
  // The row's own guard: a second pick within 3 s is a double tap, not a second share.
  auto handlingClick = std::make_shared<bool>(false);
  auto handler =
      std::make_shared<std::function<void(engine::Group&, const std::string&)>>(std::move(onTap));
  for (Slot& slot : installed) {
    auto icon = row->add<engine::Image>(assets_, slot.target->getCircleIcon());
    icon->setName("shareIcon." + slot.target->name());
    icon->setX(x);
    x += kShareSlot + gap;
    addTouchEffects(*icon);
    engine::TransitionOptions o;
    o.time = kShareGrowMs;
    // Uses the place in the full list, not in the row: with the second target absent, the third
    // still starts 300 ms after delayMs and leaves a pause.
    o.delay = delayMs + kShareStepMs * slot.order;
    transitions_.from(*icon, {{"xScale", 0.1}, {"alpha", 0}}, std::move(o));

    engine::DisplayWeak rowWeak = row;
    const std::string name = slot.target->name();
    icon->addTapListener(
        [this, dialogWeak, rowWeak, handlingClick, handler, name](const engine::TapEvent&) {
          auto d = std::dynamic_pointer_cast<engine::Group>(dialogWeak.lock());
          auto r = rowWeak.lock();
          // The locked pointers keep dialog and row alive until the handler returns, even if it
          // closes the dialog. An ignored tap is consumed as well.
          if (!d || !r || *handlingClick) return true;
          *handlingClick = true;
          // The guard is set and its release scheduled before the handler runs, so a tap arriving
          // while the handler is at work is already ignored. All icons share the one flag.
          services_.timers->after(
              kShareGuardMs, [handlingClick] { *handlingClick = false; }, r);
          if (*handler) (*handler)(*d, name);
          return true;
        });
  }
  return row;
}

// Every doubtful case answers false: services not connected, no date, an unreadable date or one
// that has no moment in the zone. Only an unknown zone does not end the check.
bool Utils::withReviewGuy(int which) const {
  if (device_.isAndroid) return false;
  if (services_.configuration == nullptr || services_.clock == nullptr) {
    engine::logLine(kTag, "withReviewGuy before the configuration was connected");
    return false;
  }
  const char* key =
      which == 1 ? AppConfiguration::adsFsReviewDate3 : AppConfiguration::adsFsReviewDate4;
  const std::string text = services_.configuration->getText(key);
  if (text.empty() || text == "xxx") return false;
  const std::optional<engine::DateTime> fields = engine::dates::parseAny(text);
  if (!fields) {
    engine::logLine(kTag, std::string("unreadable review date ") + key + " \"" + text + "\"");
    return false;
  }
  const std::string& zoneName = services_.clock->timeZone();
  std::optional<engine::dates::Zone> zone = engine::dates::Zone::load(zoneName);
  if (!zone)
    engine::logLine(kTag, "unknown time zone \"" + zoneName + "\"; review date read as UTC");
  // The date's fields carry no zone, so they become a moment only here; the result is in seconds,
  // hence the factor 1000 against the clock's milliseconds.
  const std::optional<int64_t> end = zone.value_or(engine::dates::Zone()).fromLocal(*fields);
  if (!end) return false;
  // Still ahead: at the very moment of the date the window has closed.
  return *end * 1000 > services_.clock->wallMs();
}

// The checks run from source to destination, and the order decides the result: a missing source
// gives NoSource even when the destination already exists.
CopyResult Utils::copyFile(const std::string& source, std::optional<engine::Folder> sourceFolder,
                           const std::string& destination, engine::Folder destinationFolder,
                           bool overwrite) const {
  engine::Storage* storage = services_.storage;
  if (storage == nullptr) {
    engine::logLine(kTag, "copyFile before the storage was connected");
    return CopyResult::Failed;
  }
  const engine::Folder from = sourceFolder.value_or(engine::Folder::Resource);
  if (!storage->path(from, source) || !storage->exists(from, source)) {
    engine::logLine(kTag, "File does not exist: " + source);
    return CopyResult::NoSource;
  }
  if (!storage->path(destinationFolder, destination)) {
    engine::logLine(kTag, "writeFileName open error!");
    return CopyResult::Failed;
  }
  // Tested before the read, so a file that is kept costs no reading.
  if (storage->exists(destinationFolder, destination) && !overwrite)
    return CopyResult::KeptExisting;
  // The whole file is held in memory between read and write. An empty file is still a value here,
  // not a failure, and is copied as such.
  const std::optional<std::string> bytes = storage->read(from, source);
  if (!bytes) {
    engine::logLine(kTag, "read error!");
    return CopyResult::Failed;
  }
  if (!storage->write(destinationFolder, destination, *bytes)) {
    engine::logLine(kTag, "write error!");
    return CopyResult::Failed;
  }
  return CopyResult::Copied;
}

// Tries the platform's request first and falls through to the configured page on other systems, on
// older versions and when no review service is connected.
void Utils::showRater() {
  if (device_.isiOS && services_.storeReview != nullptr) {
    // The version's first four characters as a number: "10.3.1" reads 10.3, "9.3.5" 9.3.
    const std::string version = services_.storeReview->systemVersion().substr(0, 4);
    // strtod stops at the first character that does not fit, so "9.3." gives 9.3; text that is no
    // number gives 0 and leads to the rating page.
    const double number = std::strtod(version.c_str(), nullptr);
    if (number >= kInAppRatingFrom) {
      services_.storeReview->requestReview();
      return;
    }
  }
  if (services_.configuration == nullptr || services_.system == nullptr) {
    engine::logLine(kTag, "showRater before the configuration was connected");
    return;
  }
  services_.system->openURL(services_.configuration->getText(AppConfiguration::appRatingPageKey));
}

}  // namespace tarvok::game
