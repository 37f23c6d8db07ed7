#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/InputEvents.h"

namespace tarvok::engine {

// Keys go down a chain of handlers, the most recently added first, until one consumes the
// key; an unconsumed key goes on to the next (and is reported unconsumed at the end).
class KeyDispatcher {
 public:
  using Handler = std::function<bool(const KeyEvent&)>;
  uint64_t add(Handler fn);
  void remove(uint64_t id);
  size_t size() const { return handlers_.size(); }
  // A handler may add or remove handlers (itself included) while a key is being dispatched.
  bool dispatch(const KeyEvent& ev);

 private:
  struct Entry {
    uint64_t id;
    std::shared_ptr<Handler> fn;
  };
  std::vector<Entry> handlers_;
  uint64_t next_ = 1;
};

}  // namespace tarvok::engine
