#pragma once
// The two dialogs that top up the wallet outside of play: the share-for-reward dialog (an
// award for the first share of the game on a social network) and the buy dialog (five store
// products and the restore row). Also the product catalogue, what each product gives, and
// what a completed purchase or restore does: the bundle is credited, the ad-free purchase
// switches the ads off at once.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Scope.h"
#include "game/wallet/coinsManager.h"

namespace tarvok::engine {
class Engine;
class Group;
}  // namespace tarvok::engine

namespace tarvok::game {

class AppSettings;
class Iap;
class Popup;
class Sounds;
class Utils;
class UtilsWidget;
class GameShare;
struct SceneNavigation;
struct ShareDialogServices;
class BuyDialog;
class ShareRewardDialog;

struct AddCoinsServices {
  engine::Engine& engine;
  CoinsManager& coinsManager;
  AppSettings& appSettings;
  Iap& iap;
  Popup& popup;
  Sounds& sounds;
  Utils& utils;
  UtilsWidget& utilsWidget;
  SceneNavigation& sceneNavigation;
  ShareDialogServices& shareDialog;
  GameShare& gameShare;
  // The ads stop at once after the ad-free purchase (the banner is hidden).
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
  explicit AddCoins(AddCoinsServices services);
  ~AddCoins();
  AddCoins(const AddCoins&) = delete;
  AddCoins& operator=(const AddCoins&) = delete;

  // The buy dialog in `view`; onClosed runs when it is closed (close icon, back key, or after
  // the ads were removed).
  void showBuyDialog(engine::Group& view, std::function<void()> onClosed = {});
  // The share-for-reward dialog in `view`: the first share ever pays `award`.
  void showShareDialog(engine::Group& view, const Change& award,
                       std::function<void()> onClosed = {});

  // What a completed purchase or restore of `productId` gives. False for an identifier the
  // catalogue does not know (nothing is paid).
  bool purchaseCompleted(const std::string& productId);

 private:
  AddCoinsServices services_;
  std::shared_ptr<BuyDialog> buy_;
  std::shared_ptr<ShareRewardDialog> share_;
  engine::Scope scope_;
};

}  // namespace tarvok::game
