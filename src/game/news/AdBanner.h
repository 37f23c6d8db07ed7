#pragma once
// The other-apps banner: three icons of the maker's other games that rise from the bottom of
// the screen with their names, each opening its store page when tapped, and drop away again.
// The rows come from the configuration (adBannerList) or the built-in catalogue below; an
// icon is a resource picture or a web address downloaded once into the temporary folder.
// One banner at a time: a new one takes the old one's place at once.
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Scope.h"
#include "engine/display/DisplayObject.h"

namespace tarvok::engine {
class Engine;
class Rectangle;
}  // namespace tarvok::engine

namespace tarvok::game {

class AppConfiguration;
class CommDevice;
class CommFollow;
class GameRandom;
class Utils;

struct AdBannerServices {
  engine::Engine& engine;
  const AppConfiguration& appConfiguration;
  const CommDevice& commDevice;
  CommFollow& commFollow;
  Utils& utils;
  GameRandom& random;
};

struct AdBannerOptions {
  double height = 200;
  std::string from = "bottom";  // or "top"
  bool addOverlay = false;
  int64_t showAfter = 0;
  std::optional<int64_t> hideAfter;
};

// One of the maker's apps: its icon (a resource picture, or an address), its name and its
// store key (the App Store id on iOS, the end of the package name on Android).
struct AppRow {
  std::string icon;
  std::string title;
  std::string key;
  bool operator==(const AppRow&) const = default;
};

class AdBanner {
 public:
  static constexpr const char* kTag = "AdBanner";
  static constexpr const char* kBuiltIn = "xxx";
  // The row that leads to the maker's own social page.
  static constexpr const char* kMakerKey = "quorvel";
  static constexpr const char* kTitleFont = "Hayah";
  static constexpr double kTitleSize = 38;
  static constexpr int kIcons = 3;
  static constexpr int64_t kRiseMs = 1500;
  static constexpr int64_t kStepMs = 200;
  static constexpr int64_t kTitleMs = 300;
  static constexpr int64_t kDropMs = 1000;
  static constexpr int64_t kOverlayInMs = 500;
  static constexpr int64_t kOverlayInDelayMs = 700;
  static constexpr int64_t kOverlayOutMs = 700;
  static constexpr double kOverlayOpacity = 0.5;
  static constexpr size_t kIconCap = 2 * 1024 * 1024;
  // The maker's store identities.
  static constexpr const char* kIosStore = "https://apps.apple.com/app/apple-store/";
  static constexpr const char* kProviderToken = "118904526";
  static constexpr const char* kCampaign = "tarvokbanner";
  static constexpr const char* kAndroidStore = "https://play.google.com/store/apps/details";
  static constexpr const char* kPackagePrefix = "com.qorvil.";

  explicit AdBanner(const AdBannerServices& services);
  ~AdBanner();
  AdBanner(const AdBanner&) = delete;
  AdBanner& operator=(const AdBanner&) = delete;

  // Builds the banner in `parent` (none: above every scene) and starts its rise; the caller
  // places the returned group. Nothing when no row can be shown.
  std::shared_ptr<engine::Group> show(engine::Group* parent, const AdBannerOptions& options = {});
  // The icons drop away one after the other from `delay` ms on; then the banner goes.
  void hide(int64_t delay = 0);
  // Takes the banner away at once.
  void remove();
  // The address a row's tap opens.
  std::string getLink(const std::string& key);

  // The built-in rows of a platform, and the rows the banner draws from now.
  static std::vector<AppRow> builtInRows(bool ios);
  std::vector<AppRow> rows() const;
  // A configured list: rows of three texts; nothing when it holds fewer than three such rows.
  static std::optional<std::vector<AppRow>> parseRows(const nlohmann::json& list);

  // What is on screen, for tests and the driver.
  engine::Group* current() const;
  const std::vector<AppRow>& shownRows() const { return shown_; }
  bool hiding() const { return hiding_; }

 private:
  std::shared_ptr<engine::Group> buildIcon(engine::Group& banner, const AppRow& row, int k,
                                           double height);
  void fillFromFile(const std::weak_ptr<engine::Group>& icon, const std::string& file,
                    engine::Folder folder, double height);
  void download(const std::weak_ptr<engine::Group>& icon, const AppRow& row, double height);

  AdBannerServices services_;
  // Weak: the banner lives in its parent's tree and may go with it (a scene's view).
  std::weak_ptr<engine::Group> banner_;
  std::vector<std::weak_ptr<engine::Group>> icons_;
  std::weak_ptr<engine::Rectangle> back_;
  std::vector<AppRow> shown_;
  std::string from_ = "bottom";
  bool hiding_ = false;
  engine::Scope scope_;  // one banner's motions, timers and downloads
};

}  // namespace tarvok::game
