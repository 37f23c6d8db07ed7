/*
 * Makes a transaction for each purchase or restored product; deliver() enters it in unfinished_
 * and writes the file, and a timer later hands it to the listener through send(). The entry stays
 * until finishTransaction() removes it, so init() can send leftovers again. save() writes the
 * whole file from unfinished_ and counter_, so load() has to fill them before the first save;
 * init() therefore comes before the other calls.
 */
#include "platform/store.h"

#include <algorithm>

#include "engine/core/BoundedJson.h"
#include "engine/core/EventLog.h"
#include "engine/core/Log.h"
#include "engine/core/Timers.h"
#include "engine/storage/Storage.h"

namespace tarvok::platform {

namespace {

constexpr const char* kTag = "desktopStore";

struct StateName {
  TransactionState state;
  const char* name;
};
// One table serves both directions: save() writes these names and load() reads them back. A
// renamed entry makes load() skip transactions saved under the old name.
constexpr StateName kStateNames[] = {
    {TransactionState::Purchasing, "purchasing"}, {TransactionState::Deferred, "deferred"},
    {TransactionState::Purchased, "purchased"},   {TransactionState::Restored, "restored"},
    {TransactionState::Failed, "failed"},         {TransactionState::Cancelled, "cancelled"},
};

std::optional<TransactionState> stateNamed(const std::string& name) {
  for (const auto& s : kStateNames) {
    if (name == s.name) return s.state;
  }
  return std::nullopt;
}

struct NextName {
  DesktopStore::Next next;
  const char* name;
};
constexpr NextName kNextNames[] = {
    {DesktopStore::Next::Succeed, "succeed"},
    {DesktopStore::Next::Cancel, "cancel"},
    {DesktopStore::Next::Fail, "fail"},
    {DesktopStore::Next::Pending, "pending"},
};

}  // namespace

const char* transactionStateName(TransactionState state) {
  for (const auto& s : kStateNames) {
    if (s.state == state) return s.name;
  }
  return "?";
}

std::optional<DesktopStore::Next> DesktopStore::nextNamed(const std::string& name) {
  for (const auto& n : kNextNames) {
    if (name == n.name) return n.next;
  }
  return std::nullopt;
}

const char* DesktopStore::nameOf(Next next) {
  for (const auto& n : kNextNames) {
    if (n.next == next) return n.name;
  }
  return "?";
}

void DesktopStore::load() {
  if (loaded_) return;
  // Set before reading, so a missing or damaged file counts as loaded too; a second pass would
  // append the same entries to unfinished_ again.
  loaded_ = true;
  auto text = storage_.read(engine::Folder::Documents, kFile);
  if (!text) return;
  auto data = engine::bounded_json::parse(*text, engine::bounded_json::kStore);
  if (!data || !data->is_object()) {
    engine::logLine(kTag, std::string(kFile) + " is damaged; the store starts empty");
    return;
  }
  // A negative count is raised to 0, so a stored -5 still makes the next identifier "desktop-1"; a
  // missing or non-integer count leaves counter_ as it is.
  if (auto it = data->find("counter"); it != data->end() && it->is_number_integer())
    counter_ = std::max<int64_t>(0, it->get<int64_t>());
  if (auto it = data->find("unfinished"); it != data->end() && it->is_array()) {
    for (const auto& t : *it) {
      // One bad entry is skipped and the rest still load. contains() goes first because reading an
      // absent key of a const json object is undefined, and get<std::string>() throws on another
      // type.
      if (!t.is_object() || !t.contains("id") || !t["id"].is_string() || !t.contains("product") ||
          !t["product"].is_string() || !t.contains("state") || !t["state"].is_string())
        continue;
      auto state = stateNamed(t["state"].get<std::string>());
      if (!state) continue;
      unfinished_.push_back(
          {t["id"].get<std::string>(), t["product"].get<std::string>(), *state, ""});
    }
  }
}

void DesktopStore::save() {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& t : unfinished_) {
    list.push_back(
        {{"id", t.id}, {"product", t.productId}, {"state", transactionStateName(t.state)}});
  }
  const nlohmann::json data = {{"counter", counter_}, {"unfinished", list}};
  if (!storage_.write(engine::Folder::Documents, kFile, data.dump()))
    engine::logLine(kTag, std::string("could not write ") + kFile);
}

void DesktopStore::init(const std::string& name, StoreListener listener) {
  load();
  listener_ = std::move(listener);
  events_.record({{"kind", kEvent}, {"call", "init"}, {"store", name}});
  timers_.after(
      kInitMs,
      [this] {
        started_ = true;
        send({.kind = StoreEvent::Kind::Init});
        // What the last run did not finish comes again, as the phone's store does at start.
        for (const auto& t : std::vector<StoreTransaction>(unfinished_)) deliver(t, 0);
      },
      scope_.owner());
}

void DesktopStore::send(const StoreEvent& e) {
  if (e.transaction) {
    const auto& t = *e.transaction;
    // Recorded before the listener runs, so the delivery stands in the log ahead of the calls the
    // listener makes in answer. Events without a transaction leave no record here.
    events_.record({{"kind", kEvent},
                    {"call", "deliver"},
                    {"transaction", t.id},
                    {"product", t.productId},
                    {"state", transactionStateName(t.state)}});
  }
  if (listener_) listener_(e);
}

StoreTransaction DesktopStore::newTransaction(const std::string& productId,
                                              TransactionState state) {
  StoreTransaction t{"desktop-" + std::to_string(++counter_), productId, state, ""};
  if (state == TransactionState::Failed) t.error = "the payment was declined";
  return t;
}

// Enters and saves the transaction at once and delays only the event, so one still waiting when
// the run ends is sent again by the next init().
void DesktopStore::deliver(StoreTransaction t, int64_t delayMs) {
  // The store keeps every transaction the game has not finished, across runs.
  auto known = std::find_if(unfinished_.begin(), unfinished_.end(),
                            [&](const StoreTransaction& u) { return u.id == t.id; });
  if (known == unfinished_.end()) {
    unfinished_.push_back(t);
  } else {
    // One entry per identifier: a deferred purchase turns into purchased in place. If the game
    // already finished it, the branch above adds it anew.
    known->state = t.state;
  }
  save();
  timers_.after(
      delayMs,
      [this, t] {
        sent_.push_back(t);
        send({.kind = StoreEvent::Kind::Transaction, .transaction = t});
        // A pending purchase answers twice under one identifier: deferred 1000 ms after the call,
        // purchased 5000 ms later, at 6000 ms. The nested deliver() saves the purchased state
        // already at 1000 ms, and the chain ends there since that state is not Deferred.
        if (t.state == TransactionState::Deferred) {
          StoreTransaction paid = t;
          paid.state = TransactionState::Purchased;
          deliver(paid, kPendingMs);
        }
      },
      scope_.owner());
}

void DesktopStore::loadProducts(const std::vector<std::string>& productIds) {
  events_.record({{"kind", kEvent}, {"call", "loadProducts"}, {"products", productIds}});
  // Sorted at the time of the call, so prices set during the 300 ms wait do not change this
  // answer. With a price for "a" only, "a" goes to products and "b" to invalidProductIds.
  StoreEvent e{.kind = StoreEvent::Kind::ProductList};
  for (const auto& id : productIds) {
    if (isActive() && prices_) {
      if (auto price = prices_->find(id); price != prices_->end()) {
        e.products.push_back({id, price->second});
        continue;
      }
    }
    e.invalidProductIds.push_back(id);
  }
  timers_.after(
      kListMs, [this, e] { send(e); }, scope_.owner());
}

void DesktopStore::purchase(const std::string& productId) {
  // An inactive store still answers, with a Failed transaction; the log says "unavailable" to tell
  // it from a steered "fail".
  const Next next = isActive() ? next_ : Next::Fail;
  events_.record({{"kind", kEvent},
                  {"call", "purchase"},
                  {"product", productId},
                  {"outcome", isActive() ? nameOf(next) : "unavailable"}});
  TransactionState state = TransactionState::Purchased;
  switch (next) {
    case Next::Succeed:
      break;
    case Next::Cancel:
      state = TransactionState::Cancelled;
      break;
    case Next::Fail:
      state = TransactionState::Failed;
      break;
    case Next::Pending:
      state = TransactionState::Deferred;
      break;
  }
  deliver(newTransaction(productId, state), kAnswerMs);
}

void DesktopStore::restore() {
  events_.record({{"kind", kEvent}, {"call", "restore"}, {"products", restorable_}});
  if (isActive()) {
    for (const auto& id : restorable_)
      deliver(newTransaction(id, TransactionState::Restored), kAnswerMs);
  }
  // Sent even when the store is inactive or nothing is restorable, so a listener waiting for the
  // end of a restore gets one.
  timers_.after(
      kAnswerMs, [this] { send({.kind = StoreEvent::Kind::RestoreFinished}); }, scope_.owner());
}

void DesktopStore::finishTransaction(const std::string& transactionId) {
  auto it = std::find_if(unfinished_.begin(), unfinished_.end(),
                         [&](const StoreTransaction& t) { return t.id == transactionId; });
  // Taken before erase() invalidates the iterator, and recorded either way: finishing the same
  // identifier twice logs known as true, then false.
  const bool known = it != unfinished_.end();
  events_.record(
      {{"kind", kEvent}, {"call", "finish"}, {"transaction", transactionId}, {"known", known}});
  if (!known) return;
  unfinished_.erase(it);
  save();
}

void DesktopStore::consumePurchase(const std::string& productId) {
  events_.record({{"kind", kEvent}, {"call", "consume"}, {"product", productId}});
}

bool DesktopStore::deliverAgain(const std::optional<std::string>& transactionId) {
  load();
  const StoreTransaction* found = nullptr;
  // Walks from the newest delivery back, so an identifier sent as deferred and then as purchased
  // is found as purchased.
  for (auto it = sent_.rbegin(); it != sent_.rend() && !found; ++it) {
    if (!transactionId || it->id == *transactionId) found = &*it;
  }
  if (!found) return false;
  StoreTransaction t = *found;
  if (std::none_of(unfinished_.begin(), unfinished_.end(),
                   [&](const StoreTransaction& u) { return u.id == t.id; }))
    unfinished_.push_back(t);
  save();
  return true;
}

nlohmann::json DesktopStore::state() const {
  nlohmann::json unfinished = nlohmann::json::array();
  for (const auto& t : unfinished_) {
    unfinished.push_back(
        {{"id", t.id}, {"product", t.productId}, {"state", transactionStateName(t.state)}});
  }
  nlohmann::json delivered = nlohmann::json::array();
  for (const auto& t : sent_) delivered.push_back(t.id);
  return {{"available", available_},
          {"started", started_},
          {"next", nameOf(next_)},
          {"restore", restorable_},
          {"prices", prices_ ? nlohmann::json(*prices_) : nlohmann::json()},
          {"unfinished", unfinished},
          {"delivered", delivered}};
}

}  // namespace tarvok::platform
