/*
 * Carries purchases and restores from the request to the paid-out product. A request puts up the
 * wait picture, is remembered in pending_ and goes to the store; the answer comes back later as a
 * store event. A paid transaction is credited through the crediting_ hooks and noted in the
 * ledger, then finished with the store, and only then announced. load() has to run first, because
 * isAvailable() turns requests down until it has.
 */
#include "game/store/iap.h"

#include <algorithm>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Timers.h"
#include "engine/display/Image.h"
#include "engine/display/Stage.h"
#include "game/persistence/ioUtils.h"

namespace tarvok::game {

using platform::TransactionState;

Iap::Iap(IapServices services) : services_(services), ledger_(services.io, kLedgerFile) {}

Iap::~Iap() {
  // The picture hangs in the stage's top layer, so it would stay on screen after this object.
  if (wait_) wait_->removeSelf();
}

void Iap::load() {
  if (loaded_) return;
  loaded_ = true;
  // The callback holds only a weak pointer, so an event that arrives after this object is gone is
  // dropped instead of reaching a dead `this`.
  std::weak_ptr<bool> alive = alive_;
  services_.store.init(services_.isIos ? "apple" : "google",
                       [this, alive](const platform::StoreEvent& e) {
                         if (alive.lock()) onStoreEvent(e);
                       });
  if (services_.isAndroid) {
    // The ad-free purchase is kept in the game's own setting; the store may forget it.
    services_.timers.after(
        kClearAllMs, [this] { clearAll(); }, scope_.owner());
  }
  if (services_.isIos) refreshPrices();
}

bool Iap::isAvailable() const {
  return loaded_ && services_.store.isActive() && services_.store.canMakePurchases();
}

bool Iap::isKnownProduct(const std::string& productId) const {
  return std::any_of(kProducts.begin(), kProducts.end(),
                     [&](const char* id) { return productId == id; });
}

// A ledger that is missing or not an array counts as empty, and entries that are not strings are
// passed over.
bool Iap::wasCredited(const std::string& transactionId) const {
  const nlohmann::json list = ledger_.get(kLedgerKey);
  if (!list.is_array()) return false;
  return std::any_of(list.begin(), list.end(), [&](const nlohmann::json& id) {
    return id.is_string() && id.get<std::string>() == transactionId;
  });
}

// Returns false without touching pending_ or the picture when a request can't start. An empty
// productId marks a restore, which onTransaction matches by state instead of by product.
bool Iap::begin(std::optional<std::string> productId, Completion completion) {
  if (!isAvailable() || waiting()) return false;
  showWait();
  pending_ = Pending{std::move(productId), std::move(completion)};
  return true;
}

bool Iap::purchase(const std::string& productId, Completion completion) {
  if (!begin(productId, std::move(completion))) return false;
  services_.store.purchase(productId);
  return true;
}

bool Iap::restore(Completion completion) {
  if (!begin(std::nullopt, std::move(completion))) return false;
  services_.store.restore();
  // Takes the picture away if no store event has done so by then. pending_ stays, so a restored
  // transaction that comes later still reaches its completion.
  services_.timers.after(
      kRestoreWaitMs, [this] { removeWait(); }, scope_.owner());
  return true;
}

void Iap::consumePurchase(const std::string& productId) {
  if (services_.isAndroid) services_.store.consumePurchase(productId);
}

void Iap::clearAll() {
  for (const char* id : kProducts) consumePurchase(id);
}

void Iap::refreshPrices() {
  // Once a list with prices has arrived, the store is not asked again.
  if (localizedPrices_) return;
  if (!services_.store.isActive() || !services_.store.canLoadProducts()) return;
  services_.store.loadProducts(std::vector<std::string>(kProducts.begin(), kProducts.end()));
}

void Iap::showWait() {
  if (wait_) return;
  engine::Stage& stage = services_.stage;
  wait_ = stage.top().add<engine::Image>(services_.assets, kWaitPicture);
  wait_->setName("iap.wait");
  wait_->setPosition(stage.contentWidth() / 2, stage.contentHeight() / 2);
}

void Iap::removeWait() {
  if (!wait_) return;
  wait_->removeSelf();
  wait_.reset();
}

void Iap::onStoreEvent(const platform::StoreEvent& e) {
  removeWait();
  switch (e.kind) {
    case platform::StoreEvent::Kind::Init:
      refreshPrices();
      break;
    case platform::StoreEvent::Kind::ProductList: {
      // Prices are texts for the player; they are shown as the store wrote them.
      std::map<std::string, std::string> prices;
      for (const auto& p : e.products) prices[p.id] = p.localizedPrice;
      for (const auto& id : e.invalidProductIds)
        engine::logLine(kTag, "the store does not know the product " + id);
      // A list with nothing in it is asked for again next time.
      if (!prices.empty()) localizedPrices_ = std::move(prices);
      break;
    }
    case platform::StoreEvent::Kind::Transaction:
      if (e.transaction) onTransaction(*e.transaction);
      break;
    case platform::StoreEvent::Kind::RestoreFinished:
      break;
  }
}

// The order matters: credit and ledger entry are written first, the store is told second. If the
// game stops in between, the store reports the transaction again and the ledger check finishes it
// without paying twice.
void Iap::onTransaction(const platform::StoreTransaction& t) {
  const std::string state = platform::transactionStateName(t.state);
  switch (t.state) {
    case TransactionState::Purchasing:
    case TransactionState::Deferred:
      // Not over yet: the store reports it again when it is paid or refused.
      engine::logLine(kTag, "transaction " + t.id + " of " + t.productId + " is " + state);
      return;
    case TransactionState::Failed:
    case TransactionState::Cancelled:
      engine::logLine(kTag, "transaction " + t.id + " of " + t.productId + " " + state +
                                (t.error.empty() ? "" : ": " + t.error));
      services_.store.finishTransaction(t.id);
      return;
    case TransactionState::Purchased:
    case TransactionState::Restored:
      break;
  }
  const bool restored = t.state == TransactionState::Restored;
  if (wasCredited(t.id)) {
    engine::logLine(kTag, "transaction " + t.id + " was credited before; finished again");
    services_.store.finishTransaction(t.id);
    return;
  }
  if (!isKnownProduct(t.productId)) {
    engine::logLine(kTag, "transaction " + t.id + " is for the unknown product \"" + t.productId +
                              "\"; finished, nothing paid");
    services_.store.finishTransaction(t.id);
    return;
  }
  bool paid = false;
  {
    // What it gives and its identifier are written together, before the store forgets it.
    IoUtils::Transaction update(services_.io);
    paid = crediting_.credit && crediting_.credit(t.productId, restored);
    if (paid) {
      nlohmann::json list = ledger_.get(kLedgerKey, nlohmann::json::array());
      if (!list.is_array()) list = nlohmann::json::array();
      // New identifiers go to the end and the list is trimmed from the front, so the oldest are
      // forgotten first.
      list.push_back(t.id);
      while (list.size() > kLedgerSize) list.erase(list.begin());
      ledger_.set(kLedgerKey, std::move(list));
    }
  }
  // This also covers a restored consumable, which the crediting hook turns down.
  if (!paid) {
    engine::logLine(kTag, "transaction " + t.id + " (" + state + " " + t.productId +
                              ") gives nothing; finished");
    services_.store.finishTransaction(t.id);
    return;
  }
  engine::logLine(kTag, "transaction " + t.id + " of " + t.productId + " credited");
  services_.store.finishTransaction(t.id);

  // The purchase or restore waiting for this product is told once.
  const bool answers =
      pending_ && (pending_->productId ? *pending_->productId == t.productId : restored);
  // With a purchase of A pending, a transaction for B goes to the general hook and A keeps
  // waiting. If a restore brings back two products, the first answers it and the second goes to
  // the hook.
  if (answers) {
    // Moved out and cleared before the call, so a completion that starts another request doesn't
    // lose its new pending_.
    Completion completion = std::move(pending_->completion);
    pending_.reset();
    if (completion) {
      completion(t.productId);
      return;
    }
  }
  if (crediting_.credited) crediting_.credited(t.productId);
}

}  // namespace tarvok::game
