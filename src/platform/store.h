#pragma once
// The platform's in-app billing as the game sees it: start it with one listener, list products
// with their localised price texts, buy one, restore earlier purchases, finish a transaction,
// consume a bought product so that it can be bought again. Every answer comes later as an
// event on the loop, never inside the call that asked. A transaction the game has not
// finished stays with the store, which delivers it again at the next start.
//
// The desktop store stands in for the phone's. Headless, the driver steers what the next
// purchases meet (success, cancel, failure, a pending answer that succeeds later), what a
// restore gives back, and a transaction delivered again at the next start; it keeps its
// unfinished transactions in a file of its own beside the game's stores, as the phone's store
// keeps them across launches, and records every call in the event log as
// {"kind":"purchase","call":…}.
#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Scope.h"

namespace tarvok::engine {
class EventLog;
class Storage;
class Timers;
}  // namespace tarvok::engine

namespace tarvok::platform {

enum class TransactionState { Purchasing, Deferred, Purchased, Restored, Failed, Cancelled };
const char* transactionStateName(TransactionState state);

struct StoreProduct {
  std::string id;
  std::string localizedPrice;  // as the store writes it for the player ("3,99 €"); never a number
};

struct StoreTransaction {
  std::string id;  // the store's own identifier, the same every time it is delivered
  std::string productId;
  TransactionState state = TransactionState::Purchasing;
  std::string error;  // failed: what the store said
};

struct StoreEvent {
  enum class Kind { Init, ProductList, Transaction, RestoreFinished };
  Kind kind = Kind::Init;
  std::vector<StoreProduct> products;           // ProductList: the products it knows
  std::vector<std::string> invalidProductIds;   // ProductList: the identifiers it does not
  std::optional<StoreTransaction> transaction;  // Transaction
};
using StoreListener = std::function<void(const StoreEvent&)>;

class Store {
 public:
  virtual ~Store() = default;
  // Starts the store by its name ("apple", "google"); the listener gets the Init event once it
  // has started, then every unfinished transaction, then the answers to every call.
  virtual void init(const std::string& name, StoreListener listener) = 0;
  virtual bool isActive() const = 0;
  virtual bool canLoadProducts() const = 0;
  virtual bool canMakePurchases() const = 0;
  virtual void loadProducts(const std::vector<std::string>& productIds) = 0;
  virtual void purchase(const std::string& productId) = 0;
  virtual void restore() = 0;
  // The game has written what the transaction gives: the store forgets it.
  virtual void finishTransaction(const std::string& transactionId) = 0;
  virtual void consumePurchase(const std::string& productId) = 0;
};

class DesktopStore final : public Store {
 public:
  static constexpr const char* kEvent = "purchase";
  // The store's own file in the documents folder: its unfinished transactions and the count
  // its transaction identifiers go on from.
  static constexpr const char* kFile = "desktopStore.json";
  static constexpr int64_t kInitMs = 100;
  static constexpr int64_t kListMs = 300;
  static constexpr int64_t kAnswerMs = 1000;
  static constexpr int64_t kPendingMs = 5000;  // a pending purchase succeeds this much later

  enum class Next { Succeed, Cancel, Fail, Pending };
  static std::optional<Next> nextNamed(const std::string& name);
  static const char* nameOf(Next next);

  DesktopStore(engine::Timers& timers, engine::Storage& storage, engine::EventLog& events)
      : timers_(timers), storage_(storage), events_(events) {}

  void init(const std::string& name, StoreListener listener) override;
  bool isActive() const override { return started_ && available_; }
  bool canLoadProducts() const override { return isActive(); }
  bool canMakePurchases() const override { return isActive(); }
  void loadProducts(const std::vector<std::string>& productIds) override;
  void purchase(const std::string& productId) override;
  void restore() override;
  void finishTransaction(const std::string& transactionId) override;
  void consumePurchase(const std::string& productId) override;

  // What the driver steers.
  // What every purchase from now on meets (Succeed by default).
  void setNext(Next next) { next_ = next; }
  // The products a restore gives back from now on (none by default).
  void setRestorable(std::vector<std::string> productIds) { restorable_ = std::move(productIds); }
  // The localised price texts the product list answers with; nothing: the store lists no
  // product (every identifier answered invalid).
  void setPrices(std::optional<std::map<std::string, std::string>> prices) {
    prices_ = std::move(prices);
  }
  // The store out of service (no purchases, no product list).
  void setAvailable(bool available) { available_ = available; }
  // The last transaction (or the named one) is delivered again at the next start, finished or
  // not, as a store does after a crash. False when there is none.
  bool deliverAgain(const std::optional<std::string>& transactionId = std::nullopt);

  // For the driver's answer: next, restorable, prices, unfinished transactions.
  nlohmann::json state() const;
  const std::vector<StoreTransaction>& unfinished() const { return unfinished_; }

 private:
  void load();
  void save();
  void deliver(StoreTransaction t, int64_t delayMs);
  void send(const StoreEvent& e);
  StoreTransaction newTransaction(const std::string& productId, TransactionState state);

  engine::Timers& timers_;
  engine::Storage& storage_;
  engine::EventLog& events_;
  StoreListener listener_;
  bool started_ = false;
  bool available_ = true;
  Next next_ = Next::Succeed;
  std::vector<std::string> restorable_;
  std::optional<std::map<std::string, std::string>> prices_;
  std::vector<StoreTransaction> unfinished_;
  std::vector<StoreTransaction> sent_;  // every transaction delivered in this run, last last
  int64_t counter_ = 0;
  bool loaded_ = false;
  engine::Scope scope_;
};

}  // namespace tarvok::platform
