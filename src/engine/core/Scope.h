#pragma once
// A lifetime that timers, transitions and delayed calls can belong to. When the scope ends
// (destroyed or reset), everything that belongs to it ends quietly: nothing fires into a
// discarded scene or dialog.
#include <memory>

namespace tarvok::engine {

using Owner = std::weak_ptr<const void>;

class Scope {
 public:
  Scope() : token_(std::make_shared<char>(0)) {}
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

  Owner owner() const { return token_; }
  // Ends everything that belongs to the scope so far; the scope itself goes on.
  void reset() { token_ = std::make_shared<char>(0); }

 private:
  std::shared_ptr<char> token_;
};

// True when an owner was given (it may have ended since); a default-constructed owner belongs
// to nobody and never ends.
inline bool hasOwner(const Owner& o) {
  return o.owner_before(Owner{}) || Owner{}.owner_before(o);
}

}  // namespace tarvok::engine
