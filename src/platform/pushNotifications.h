#pragma once
// The phone's push-notification service: started once with the game's identifiers and a
// message handler, it registers the device, delivers pushed messages, shows the service's
// in-app messages and tags the player. Everything the service reports arrives later on the
// event loop, never inside the call that started it.
//
// The desktop stand-in delivers what the headless driver hands it (a message, a device
// token) and reports every call to the event log.
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Scope.h"

namespace tarvok::engine {
class Loop;
class EventLog;
}  // namespace tarvok::engine

namespace tarvok::platform {

// The identifiers the service knows the game by. They ship inside every build and are not
// secrets, but they are still never written to logs.
struct PushIdentifiers {
  std::string appId;
  std::string senderId;  // Android delivery
};

struct PushMessage {
  std::optional<std::string> text;  // the message shown to the player
  nlohmann::json custom;            // the custom payload as sent; null when none
  bool appInFront = true;
};

class PushNotifications {
 public:
  using MessageHandler = std::function<void(const PushMessage&)>;
  // The device's token, or nothing when the platform refused to register.
  using RegistrationHandler = std::function<void(const std::optional<std::string>& token)>;

  virtual ~PushNotifications() = default;
  virtual void start(const PushIdentifiers& ids, MessageHandler onMessage) = 0;
  // Taps on the service's own in-app messages.
  virtual void setInAppMessageTapHandler(std::function<void(const nlohmann::json&)> onTap) = 0;
  virtual void registerForNotifications(RegistrationHandler onRegistered) = 0;
  virtual void setInAppMessagesShown(bool shown) = 0;
  virtual void setTag(const std::string& key, const std::string& value) = 0;
};

class DesktopPushNotifications final : public PushNotifications {
 public:
  DesktopPushNotifications(engine::Loop& loop, engine::EventLog& events)
      : loop_(loop), events_(events) {}

  void start(const PushIdentifiers& ids, MessageHandler onMessage) override;
  void setInAppMessageTapHandler(std::function<void(const nlohmann::json&)> onTap) override;
  void registerForNotifications(RegistrationHandler onRegistered) override;
  void setInAppMessagesShown(bool shown) override;
  void setTag(const std::string& key, const std::string& value) override;

  // What the driver steers. A pushed message reaches the handler on the loop's next turn;
  // false (and nothing queued) while the service was not started.
  bool deliver(PushMessage message);
  // The token the platform answers registrations with from now on; a registration still
  // waiting for one is answered on the loop's next turn. Nothing: registrations wait.
  // True when a waiting registration will be answered.
  bool setToken(std::optional<std::string> token);

  bool started() const { return started_; }
  bool registered() const { return registered_; }
  bool inAppMessagesShown() const { return inAppShown_; }
  const nlohmann::json& tags() const { return tags_; }

 private:
  void answerRegistration();

  engine::Loop& loop_;
  engine::EventLog& events_;
  bool started_ = false;
  bool registered_ = false;  // a token was handed to the game
  bool inAppShown_ = false;
  MessageHandler onMessage_;
  std::function<void(const nlohmann::json&)> onInAppTap_;
  RegistrationHandler waiting_;
  std::optional<std::string> token_;
  nlohmann::json tags_ = nlohmann::json::object();
  // Answers posted to the loop end with the stand-in.
  engine::Scope scope_;
};

}  // namespace tarvok::platform
