/*
 * Runs one rewarded video unit through load, show, reward and reload. init subscribes to the
 * wrapper's video events, and onEvent turns them into state changes, new loads and the reward
 * call. init has to come first, because load and show do nothing before it, and it loads nothing
 * by itself.
 */
#include "game/ads/comm_admobVideo.h"

#include "engine/core/Log.h"

namespace tarvok::game {

void CommAdmobVideo::init(std::function<void()> rewardHandler) {
  if (started_) return;
  started_ = true;
  reward_ = std::move(rewardHandler);
  wrapper_.initVideo([this](const AdEvent& e) { onEvent(e); });
  engine::logLine(kName, "init " + std::string(kName));
}

void CommAdmobVideo::onEvent(const AdEvent& e) {
  // An empty placement is accepted, as the wrapper leaves it so when the SDK's data names no unit.
  if (e.placement != unit_ && !e.placement.empty()) {
    engine::logLine(kName, "event for another unit " + e.placement + ": ignored");
    return;
  }
  if (e.isError) {
    onScreen_ = false;
    ++failures_;
    if (failures_ < kRetries) {
      engine::logLine(kName, "admob: retry " + std::to_string(failures_));
      load();
    }
    return;
  }
  if (e.type == "reward") {
    if (!rewardDue_) {
      engine::logLine(kName, "a second reward for one video: not paid");
      return;
    }
    rewardDue_ = false;
    if (reward_) reward_();
  } else if (e.type == "shown") {
    failures_ = 0;
    rewardDue_ = true;
    onScreen_ = true;
    load();
  } else if (e.type == "closed") {
    onScreen_ = false;
    // The reward, when earned, arrives before the close; a late one still pays once.
  }
}

void CommAdmobVideo::load() {
  if (!started_) return;
  if (!wrapper_.isAvailable(unit_)) wrapper_.loadVideo(unit_);
}

void CommAdmobVideo::show() {
  if (!isAvailable()) return;
  wrapper_.showVideo(unit_);
}

}  // namespace tarvok::game
