#pragma once
// The store purchases: the five products by name, their localised prices, a purchase or a
// restore with the waiting picture shown meanwhile, and every transaction the store reports
// finished.
//
// Purchases are money, so a paid transaction is credited exactly once: what it gives is
// written (wallet and settings, with the transaction's identifier in the "purchases" store, in
// one update over the stores) before the store is told to finish it. A transaction the store
// delivers again, after a crash or a restart between payment and finishing, is recognised by
// its identifier and finished without paying twice; one the game never credited (delivered at
// start, with no purchase waiting for it) is credited then. A restore gives back only what is
// restorable. A product identifier the game does not sell is finished and pays nothing.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Scope.h"
#include "game/persistence/comm_datasaver.h"
#include "platform/store.h"

namespace tarvok::engine {
class Assets;
class Image;
class Stage;
class Timers;
}  // namespace tarvok::engine

namespace tarvok::game {

class IoUtils;

struct IapServices {
  platform::Store& store;
  engine::Timers& timers;
  engine::Stage& stage;
  engine::Assets& assets;
  IoUtils& io;
  bool isIos = false;
  bool isAndroid = false;
};

class Iap {
 public:
  static constexpr const char* kTag = "iap";
  static constexpr const char* IAP_HINTS1 = "tarvok_hints_1";
  static constexpr const char* IAP_HINTS2 = "tarvok_hints_2";
  static constexpr const char* IAP_HINTS3 = "tarvok_hints_3";
  static constexpr const char* IAP_HINTS4 = "tarvok_hints_4";
  static constexpr const char* IAP_HINTS5 = "tarvok_hints_5";
  static constexpr std::array<const char*, 5> kProducts = {IAP_HINTS1, IAP_HINTS2, IAP_HINTS3,
                                                           IAP_HINTS4, IAP_HINTS5};
  static constexpr const char* kWaitPicture = "res/ui/wait.png";
  static constexpr const char* kLedgerFile = "purchases";
  static constexpr const char* kLedgerKey = "credited";
  // The ledger keeps the identifiers of this many paid transactions, the latest.
  static constexpr size_t kLedgerSize = 1000;
  static constexpr int64_t kClearAllMs = 1000;
  static constexpr int64_t kRestoreWaitMs = 2300;

  using Completion = std::function<void(const std::string& productId)>;

  // What a paid product gives, decided by the catalogue.
  struct Crediting {
    // Writes what the product gives; false when it gives nothing (an unknown product, or one
    // that a restore does not give back). Runs inside the update that records the transaction.
    std::function<bool(const std::string& productId, bool restored)> credit;
    // What follows a paid product once the store is told, when no purchase was waiting for it
    // (a transaction delivered at start, say).
    Completion credited;
  };

  explicit Iap(IapServices services);
  ~Iap();
  Iap(const Iap&) = delete;
  Iap& operator=(const Iap&) = delete;

  void setCrediting(Crediting crediting) { crediting_ = std::move(crediting); }
  // Starts the store with its listener: "apple" on iOS, "google" elsewhere; Android consumes
  // every product a second later, iOS asks for the prices at once. Once only.
  void load();
  bool loaded() const { return loaded_; }

  bool isAvailable() const;
  // Starts buying the product; the completion runs once the store reports it paid and it has
  // been credited. False (nothing asked) while the store is unavailable or another purchase
  // or restore is under way.
  bool purchase(const std::string& productId, Completion completion);
  // Asks the store for earlier purchases; the completion runs once for a restored product
  // that was credited. The waiting picture goes after 2300 ms at the latest.
  bool restore(Completion completion);
  // So that a bought product can be bought again: Android only.
  void consumePurchase(const std::string& productId);
  void clearAll();
  // Asks the store for the localised prices, unless they are known.
  void refreshPrices();
  // The store's price texts by product identifier; nothing until the store has listed them.
  const std::optional<std::map<std::string, std::string>>& localizedPrices() const {
    return localizedPrices_;
  }
  bool waiting() const { return static_cast<bool>(wait_); }
  bool isKnownProduct(const std::string& productId) const;
  bool wasCredited(const std::string& transactionId) const;

 private:
  void onStoreEvent(const platform::StoreEvent& e);
  void onTransaction(const platform::StoreTransaction& t);
  void showWait();
  void removeWait();
  bool begin(std::optional<std::string> productId, Completion completion);

  struct Pending {
    std::optional<std::string> productId;  // none: a restore
    Completion completion;
  };

  IapServices services_;
  CommDatasaver ledger_;
  Crediting crediting_;
  std::optional<std::map<std::string, std::string>> localizedPrices_;
  std::optional<Pending> pending_;
  std::shared_ptr<engine::Image> wait_;
  bool loaded_ = false;
  // The store's listener outlives nothing: it is told nothing once this is gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  engine::Scope scope_;
};

}  // namespace tarvok::game
