/*
 * Passes messages and the device token to the game's handlers through tasks posted to the loop.
 * deliver() needs an earlier start() with a handler; a registration needs a waiting handler and a
 * token, in either order.
 */
#include "platform/pushNotifications.h"

#include "engine/core/EventLog.h"
#include "engine/core/Loop.h"

namespace tarvok::platform {

void DesktopPushNotifications::start(const PushIdentifiers&, MessageHandler onMessage) {
  onMessage_ = std::move(onMessage);
  started_ = true;
  events_.record({{"kind", "pushStarted"}});
}

void DesktopPushNotifications::setInAppMessageTapHandler(
    std::function<void(const nlohmann::json&)> onTap) {
  onInAppTap_ = std::move(onTap);
}

void DesktopPushNotifications::registerForNotifications(RegistrationHandler onRegistered) {
  // A second registration replaces a handler still waiting, which is then never called.
  waiting_ = std::move(onRegistered);
  events_.record({{"kind", "pushRegister"}});
  if (token_) answerRegistration();
}

void DesktopPushNotifications::setInAppMessagesShown(bool shown) {
  inAppShown_ = shown;
  events_.record({{"kind", "pushInAppMessages"}, {"shown", shown}});
}

void DesktopPushNotifications::setTag(const std::string& key, const std::string& value) {
  tags_[key] = value;
  events_.record({{"kind", "pushTag"}, {"key", key}, {"value", value}});
}

bool DesktopPushNotifications::deliver(PushMessage message) {
  if (!started_ || !onMessage_) return false;
  engine::Owner alive = scope_.owner();
  loop_.post([this, alive, m = std::move(message)] {
    if (alive.expired() || !onMessage_) return;
    MessageHandler handler = onMessage_;  // the handler may restart the service
    handler(m);
  });
  return true;
}

bool DesktopPushNotifications::setToken(std::optional<std::string> token) {
  token_ = std::move(token);
  if (!token_ || !waiting_) return false;
  answerRegistration();
  return true;
}

void DesktopPushNotifications::answerRegistration() {
  engine::Owner alive = scope_.owner();
  loop_.post([this, alive] {
    // Two answers can be queued for one registration; the second finds waiting_ empty and stops. A
    // token withdrawn meanwhile leaves the handler waiting.
    if (alive.expired() || !waiting_ || !token_) return;
    RegistrationHandler handler = std::move(waiting_);
    // Cleared before the call, so that a handler which registers again does not have its new
    // registration wiped.
    waiting_ = nullptr;
    registered_ = true;
    handler(token_);
  });
}

}  // namespace tarvok::platform
