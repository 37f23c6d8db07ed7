#pragma once
// The one event thread. Other threads (HTTP, audio) hand results back through the inbox;
// the loop runs them between its other turns, so an answer never arrives inside the call
// that asked for it.
#include <functional>
#include <mutex>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Timers.h"

namespace tarvok::engine {

class Loop {
 public:
  explicit Loop(const Clock& clock) : clock_(clock), timers_(clock) {}
  Loop(const Loop&) = delete;
  Loop& operator=(const Loop&) = delete;

  // Any thread. The task runs on the loop thread at its next turn.
  void post(std::function<void()> task);
  // Loop thread: runs what was posted so far (tasks posted meanwhile wait for the next turn).
  size_t drainInbox();
  bool inboxEmpty() const;
  // Called (from the posting thread) after every post, so a window backend can wake up.
  void setWakeup(std::function<void()> wake);

  // Work started on other threads that will post an answer; the headless driver waits for
  // these when asked to let answers arrive.
  void beginBackgroundWork();
  void endBackgroundWork();
  int backgroundWork() const;

  Timers& timers() { return timers_; }
  const Clock& clock() const { return clock_; }

 private:
  const Clock& clock_;
  Timers timers_;
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> inbox_;
  std::function<void()> wake_;
  int background_ = 0;
};

}  // namespace tarvok::engine
