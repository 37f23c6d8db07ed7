#pragma once
// App-wide typed events, dispatched synchronously on the loop thread. Subscribing returns a
// token; when the token dies the listener is gone, so a discarded scene is never called.
// A listener may subscribe or unsubscribe anyone (itself included) while an event is being
// dispatched: listeners added during a dispatch hear the next event, removed ones hear no more.
#include <cstdint>
#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace tarvok::engine {

class EventBus;

class Subscription {
 public:
  Subscription() = default;
  Subscription(Subscription&& o) noexcept;
  Subscription& operator=(Subscription&& o) noexcept;
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { reset(); }

  void reset();
  bool active() const;

 private:
  friend class EventBus;
  struct State;
  Subscription(std::weak_ptr<State> state, std::type_index type, uint64_t id)
      : state_(std::move(state)), type_(type), id_(id) {}
  std::weak_ptr<State> state_;
  std::type_index type_ = typeid(void);
  uint64_t id_ = 0;
};

class EventBus {
 public:
  EventBus();
  EventBus(const EventBus&) = delete;
  EventBus& operator=(const EventBus&) = delete;

  template <class E>
  [[nodiscard]] Subscription subscribe(std::function<void(const E&)> fn) {
    return add(typeid(E), [f = std::move(fn)](const void* e) { f(*static_cast<const E*>(e)); });
  }

  template <class E>
  void dispatch(const E& event) {
    send(typeid(E), &event);
  }

  size_t listeners(std::type_index type) const;

 private:
  using Erased = std::function<void(const void*)>;
  Subscription add(std::type_index type, Erased fn);
  void send(std::type_index type, const void* event);
  std::shared_ptr<Subscription::State> state_;
};

}  // namespace tarvok::engine
