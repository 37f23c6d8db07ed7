#pragma once
// The two dialogs that top up the wallet outside of play: the share-for-reward dialog (an
// award for the first share of the game on a social network) and the buy dialog (five store
// products and the restore row). Also the product catalogue, what each product gives, and
// what a completed purchase or restore does: the bundle is credited, the ad-free purchase
// switches the ads off at once.
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "engine/core/Scope.h"
#include "game/common/sceneNavigation.h"
#include "game/wallet/coinsManager.h"

namespace tarvok::engine {
class Engine;
class Group;
}  // namespace tarvok::engine

namespace tarvok::game {

class AppSettings;
class Iap;
class Popup;
class Utils;
class UtilsWidget;
class GameShare;
struct ShareDialogServices;
class BuyDialog;
class ShareDialog;

// Sent once the ad-free purchase is credited, bought or restored: screens that keep room for
// a banner give it back.
struct OnAdsRemoved {};

struct AddCoinsServices {
  engine::Engine& engine;
  CoinsManager& coinsManager;
  AppSettings& appSettings;
  Iap& iap;
  Popup& popup;
  Utils& utils;
  UtilsWidget& utilsWidget;
  SceneNavigation& sceneNavigation;
  ShareDialogServices& shareDialog;
  GameShare& gameShare;
  // The ads stop at once after the ad-free purchase: the banner on screen goes.
  std::function<void()> adsRemoved;
};

// One product of the catalogue.
struct Product {
  const char* name;  // IAP_HINTS1 ...
  const char* id;    // the store's identifier
  int priceTier;     // shown followed by "$" while the store has given no price
  Change bundle;     // what the wallet gets
  bool removesAds = false;
};

class AddCoins {
 public:
  static constexpr const char* kTag = "AddCoins";
  static constexpr const char* kBuyTitle = "شراء مساعدات";
  static constexpr const char* kShareTitle = "أنشر اللعبة";
  static constexpr const char* kShareLead = "وأحصل على ";
  static constexpr const char* kSharePins = " محاولات";
  static constexpr const char* kShareHints = "مساعدات";
  static constexpr const char* kNoAdsTitle = "لا مزيد من الإعلانات";
  static constexpr const char* kNoAdsText =
      "اللعبة أفضل بدون إعلانات!\n إستمتع باللعبة... \n وشكراً لدعمك 👍";
  static constexpr const char* kNoAdsButton = "رائع";
  static constexpr int64_t kShareAwardMs = 10000;
  static constexpr double kTitleY = 70;
  static constexpr double kTitleSize = 52;
  static constexpr double kRowStep = 135;
  static constexpr double kPriceSize = 48;
  static constexpr int64_t kGrowMs = 250;
  static constexpr double kGrowFrom = 0.02;

  explicit AddCoins(AddCoinsServices services);
  ~AddCoins();
  AddCoins(const AddCoins&) = delete;
  AddCoins& operator=(const AddCoins&) = delete;

  // The catalogue, in the order of the buy dialog's rows.
  static std::span<const Product> catalogue();
  static const Product* product(const std::string& productId);
  // The price label: the store's text when it has listed prices, else the tier and "$".
  std::string priceLabel(const Product& product) const;
  // The size of a count label for n.
  static double countSize(double n);
  // The subtitle of the share-for-reward dialog for an award.
  static std::string shareSubtitle(const Change& award);

  // The buy dialog in `view`; onClosed runs when it is closed (close icon, back key, or after
  // the ads were removed). A second call while one is open leaves the open one.
  void showBuyDialog(engine::Group& view, std::function<void()> onClosed = {});
  // The share-for-reward dialog in `view`: the first share ever pays `award`, 10 s after the
  // network was picked.
  void showShareDialog(engine::Group& view, const Change& award,
                       std::function<void()> onClosed = {});
  bool buyDialogOpen() const;
  bool shareOpen() const;
  void closeBuyDialog();

  // Buys the product of a row, or restores (what a tap on a row does).
  bool buy(const std::string& productId);
  bool restore();

  // What a paid product gives, written now: the bundle, the ad-free setting. False for an
  // identifier the catalogue does not know, or a consumable product a restore reports (only
  // the ad-free purchase is given back). The store's transaction is finished after this.
  bool credit(const std::string& productId, bool restored);
  // What follows on screen once the store is told: the ads go (the buy dialog closes, the
  // banner hides, the thank-you popup), or the product is consumed to be bought again.
  void purchaseCompleted(const std::string& productId);

 private:
  void sharePicked(const std::string& network, const Change& award);
  void shareClosed();

  AddCoinsServices services_;
  std::shared_ptr<BuyDialog> buy_;
  std::shared_ptr<ShareDialog> share_;
  std::function<void()> shareClosed_;
  BackSlot::Lease shareBack_;
  engine::Scope scope_;
};

}  // namespace tarvok::game
