/*
 * Counts down in whole ticks on one repeating timer until the last tick or cancel() clears
 * running_, after which pause() and resume() do nothing.
 */
#include "game/wallet/countDown.h"

#include <algorithm>

#include "engine/core/Events.h"

namespace tarvok::game {

CountDown::CountDown(engine::Timers& timers, engine::EventBus& events, int64_t tickTime,
                     int64_t totalTime, std::function<void()> elapsedListener)
    : timers_(timers), events_(events), elapsed_(std::move(elapsedListener)) {
  tickTime = std::max<int64_t>(1, tickTime);
  // Rounds up, so a partial tick counts as a whole one: 2500 ms at 1000 ms a tick gives (2500 +
  // 999) / 1000 = 3.
  remain_ = std::max<int64_t>(0, (totalTime + tickTime - 1) / tickTime);
  running_ = true;
  if (remain_ == 0) remain_ = 1;  // a countdown always ticks at least once
  timer_ = timers_.performWithDelay(
      tickTime, [this](const engine::TimerEvent&) { tick(); }, static_cast<int>(remain_),
      scope_.owner());
}

CountDown::~CountDown() {
  cancel();
}

void CountDown::tick() {
  if (!running_) return;
  --remain_;
  // Sent after the decrement: a countdown of 3 announces 2, 1, 0.
  events_.dispatch(pinGenTick{remain_});
  if (remain_ <= 0) {
    running_ = false;
    timers_.cancel(timer_);
    // The listener may destroy this countdown; nothing of it is touched afterwards.
    auto done = elapsed_;
    if (done) done();
  }
}

void CountDown::cancel() {
  if (timer_) timers_.cancel(timer_);
  running_ = false;
}

void CountDown::pause() {
  if (running_) timers_.pause(timer_);
}

void CountDown::resume() {
  if (running_) timers_.resume(timer_);
}

}  // namespace tarvok::game
