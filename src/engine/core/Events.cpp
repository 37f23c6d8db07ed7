/*
 * Keeps listeners in lists by event type and calls them in the order they subscribed. The bus owns
 * the shared state and each subscription holds only a weak reference and an id, so a token may
 * outlive its bus. Sending works on a copy of the list, which lets listeners change the
 * subscriptions while they are being called.
 */
#include "engine/core/Events.h"

#include <algorithm>

namespace tarvok::engine {

struct Subscription::State {
  struct Entry {
    uint64_t id;
    // Shared so that the copy made in send keeps a function alive while it runs, even if it
    // unsubscribes itself.
    std::shared_ptr<std::function<void(const void*)>> fn;
  };
  // Starts at 1 because id 0 marks a token that holds no subscription.
  uint64_t nextId = 1;
  std::unordered_map<std::type_index, std::vector<Entry>> byType;
};

Subscription::Subscription(Subscription&& o) noexcept
    : state_(std::move(o.state_)), type_(o.type_), id_(o.id_) {
  o.id_ = 0;
}

Subscription& Subscription::operator=(Subscription&& o) noexcept {
  if (this != &o) {
    // Ends the subscription held so far; overwriting the fields first would leave its listener
    // registered with no token to remove it.
    reset();
    state_ = std::move(o.state_);
    type_ = o.type_;
    id_ = o.id_;
    o.id_ = 0;
  }
  return *this;
}

void Subscription::reset() {
  if (id_ == 0) return;
  if (auto s = state_.lock()) {
    auto it = s->byType.find(type_);
    if (it != s->byType.end()) {
      auto& v = it->second;
      v.erase(
          std::remove_if(v.begin(), v.end(), [&](const State::Entry& e) { return e.id == id_; }),
          v.end());
    }
  }
  id_ = 0;
  state_.reset();
}

bool Subscription::active() const {
  if (id_ == 0) return false;
  auto s = state_.lock();
  if (!s) return false;
  auto it = s->byType.find(type_);
  if (it == s->byType.end()) return false;
  return std::any_of(it->second.begin(), it->second.end(),
                     [&](const State::Entry& e) { return e.id == id_; });
}

EventBus::EventBus() : state_(std::make_shared<Subscription::State>()) {}

Subscription EventBus::add(std::type_index type, Erased fn) {
  uint64_t id = state_->nextId++;
  state_->byType[type].push_back({id, std::make_shared<Erased>(std::move(fn))});
  return Subscription(state_, type, id);
}

void EventBus::send(std::type_index type, const void* event) {
  auto it = state_->byType.find(type);
  if (it == state_->byType.end()) return;
  // Snapshot, then check each listener is still subscribed before calling it.
  auto snapshot = it->second;
  for (const auto& e : snapshot) {
    // Looked up anew for each listener, since the previous callback may have changed the list.
    auto& live = state_->byType[type];
    bool still = std::any_of(live.begin(), live.end(),
                             [&](const Subscription::State::Entry& x) { return x.id == e.id; });
    if (still) (*e.fn)(event);
  }
}

size_t EventBus::listeners(std::type_index type) const {
  auto it = state_->byType.find(type);
  return it == state_->byType.end() ? 0 : it->second.size();
}

}  // namespace tarvok::engine
