#pragma once
// What the back key does, decided by whoever is on screen: an open overlay's handler first,
// then the scene's dialog handler, then the scene the scene named as its way back.
//
// A handler is set through a lease that the dialog or overlay keeps as a member: it stays
// while the lease lives and goes with it, so a dialog that is gone can never leave its
// handler behind. A later lease replaces an earlier one; the earlier one ending then leaves
// the later handler alone.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tarvok::game {

class BackSlot {
  struct State {
    std::function<bool()> handler;
    uint64_t generation = 0;
  };

 public:
  using Handler = std::function<bool()>;

  class Lease {
   public:
    Lease() = default;
    ~Lease() { release(); }
    Lease(Lease&& o) noexcept : state_(std::move(o.state_)), generation_(o.generation_) {
      o.state_.reset();
    }
    Lease& operator=(Lease&& o) noexcept {
      if (this != &o) {
        release();
        state_ = std::move(o.state_);
        generation_ = o.generation_;
        o.state_.reset();
      }
      return *this;
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;

    // Takes the handler away now, unless a later lease has replaced it.
    void release() {
      if (auto s = state_.lock(); s && s->generation == generation_) s->handler = nullptr;
      state_.reset();
    }
    // This lease's handler is the one set.
    bool active() const {
      auto s = state_.lock();
      return s && s->generation == generation_ && s->handler;
    }

   private:
    friend class BackSlot;
    Lease(std::weak_ptr<State> state, uint64_t generation)
        : state_(std::move(state)), generation_(generation) {}
    std::weak_ptr<State> state_;
    uint64_t generation_ = 0;
  };

  BackSlot() : state_(std::make_shared<State>()) {}
  BackSlot(const BackSlot&) = delete;
  BackSlot& operator=(const BackSlot&) = delete;

  // The handler answers true when it consumed the key.
  [[nodiscard]] Lease set(Handler handler) {
    state_->handler = std::move(handler);
    return Lease(state_, ++state_->generation);
  }
  // Whether a handler is set.
  explicit operator bool() const { return static_cast<bool>(state_->handler); }
  friend bool operator==(const BackSlot& slot, std::nullptr_t) { return !slot; }
  // Asks the handler; false when none is set. It may release or replace itself meanwhile.
  bool operator()() const {
    auto handler = state_->handler;  // copied: the call may end its own lease
    return handler && handler();
  }
  // The back key drops a scene handler that let the key through; its lease ends quietly.
  void drop() { state_->handler = nullptr; }

 private:
  std::shared_ptr<State> state_;
};

struct SceneNavigation {
  // The level scene sets "scene_main_menu" as it is about to show; the main menu clears it.
  std::optional<std::string> returnTo;
  // A scene's own dialog; true when it consumed the key.
  BackSlot onBack;
  // An overlay (popup, get-hints dialog, tip card) while it is open; true when it consumed.
  BackSlot overlayOnBack;
};

}  // namespace tarvok::game
