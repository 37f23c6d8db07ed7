/*
 * Offers each key to the handlers from newest to oldest until one returns true.
 */
#include "engine/input/KeyDispatcher.h"

#include <algorithm>

namespace tarvok::engine {

uint64_t KeyDispatcher::add(Handler fn) {
  uint64_t id = next_++;
  handlers_.push_back({id, std::make_shared<Handler>(std::move(fn))});
  return id;
}

void KeyDispatcher::remove(uint64_t id) {
  std::erase_if(handlers_, [id](const Entry& e) { return e.id == id; });
}

bool KeyDispatcher::dispatch(const KeyEvent& ev) {
  // The copy shares ownership of each function, so a handler that removes itself stays alive while
  // running. Handlers added meanwhile wait for the next key.
  auto copy = handlers_;
  for (auto it = copy.rbegin(); it != copy.rend(); ++it) {
    const uint64_t id = it->id;
    // Skip a handler removed by an earlier one during this key.
    if (std::none_of(handlers_.begin(), handlers_.end(),
                     [id](const Entry& e) { return e.id == id; }))
      continue;
    if ((*it->fn)(ev)) return true;
  }
  return false;
}

}  // namespace tarvok::engine
