/*
 * Passes tasks from other threads to the loop thread and counts background work, all under one
 * mutex.
 */
#include "engine/core/Loop.h"

namespace tarvok::engine {

void Loop::post(std::function<void()> task) {
  std::function<void()> wake;
  {
    std::lock_guard lock(mutex_);
    inbox_.push_back(std::move(task));
    wake = wake_;
  }
  // Called on a copy after the lock is released, so the callback may use the loop without
  // deadlock.
  if (wake) wake();
}

size_t Loop::drainInbox() {
  std::vector<std::function<void()>> tasks;
  {
    std::lock_guard lock(mutex_);
    // Swapping empties the inbox in one step, so tasks run unlocked and may post again.
    tasks.swap(inbox_);
  }
  for (auto& t : tasks) t();
  return tasks.size();
}

bool Loop::inboxEmpty() const {
  std::lock_guard lock(mutex_);
  return inbox_.empty();
}

void Loop::setWakeup(std::function<void()> wake) {
  std::lock_guard lock(mutex_);
  wake_ = std::move(wake);
}

void Loop::beginBackgroundWork() {
  std::lock_guard lock(mutex_);
  ++background_;
}

void Loop::endBackgroundWork() {
  std::lock_guard lock(mutex_);
  --background_;
}

int Loop::backgroundWork() const {
  std::lock_guard lock(mutex_);
  return background_;
}

}  // namespace tarvok::engine
