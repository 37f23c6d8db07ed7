/*
 * Starts the push service, turns incoming payloads and messages into alerts, and passes local
 * reminders and tags on to the platform. A live push enters through onPushMessage and a launch
 * notification through handleLaunch; both hand the custom payload to handleMsg, which acts on one
 * type and passes it to releaseCheck. Alerts and address opening go through the hooks, so nothing
 * here draws. Callbacks that outlive a call hold an owner taken from scope_ and do nothing once it
 * has expired.
 */
#include "game/services/notifications_handler.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/core/BoundedJson.h"
#include "engine/core/Log.h"
#include "game/config/app_configuration.h"
#include "game/config/comm_device.h"
#include "game/persistence/app_settings.h"
#include "game/services/textLimits.h"

namespace tarvok::game {

namespace {

constexpr size_t kLoggedBytes = 60;

// A number, or a text that holds only a number (spaces around it allowed): "4.32", 57.
std::optional<double> releaseOf(const nlohmann::json& v) {
  if (v.is_number()) {
    double d = v.get<double>();
    return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
  }
  if (!v.is_string()) return std::nullopt;
  const std::string& s = v.get_ref<const std::string&>();
  size_t b = s.find_first_not_of(" \t");
  // For " 4.32 " b is 1 and e is 4, so the parse below covers just the four characters of the
  // number.
  size_t e = s.find_last_not_of(" \t");
  if (b == std::string::npos) return std::nullopt;
  double d = 0;
  auto [ptr, ec] = std::from_chars(s.data() + b, s.data() + e + 1, d);
  // The parse must end exactly at the last non-space character: "4.32b" stops early and is
  // refused, as are out-of-range numbers and "inf" or "nan", which from_chars itself accepts.
  if (ec != std::errc() || ptr != s.data() + e + 1 || !std::isfinite(d)) return std::nullopt;
  return d;
}

std::string numberText(double d) {
  std::ostringstream out;
  out << d;
  return out.str();
}

// A value from a payload as a console may show it: bounded, on one line.
std::string shown(const nlohmann::json& v) {
  // The replace handler matters: with the default strict one, dump throws on text that is not
  // valid UTF-8, and a payload could then end the call just by being logged.
  return text_limits::oneLine(v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                              kLoggedBytes);
}

// A pushed text between two line breaks, as the alert shows it.
std::string framed(const std::string& text) {
  std::string out(1, '\n');
  out.append(text);
  out.push_back('\n');
  return out;
}

bool blank(const std::string& s) {
  return s.find_first_not_of(" \t\r\n") == std::string::npos;
}

}  // namespace

NotificationsHandler::NotificationsHandler(platform::LocalNotifications& local,
                                           platform::PushNotifications& push, AppSettings& settings,
                                           const AppConfiguration& config, const CommDevice& device,
                                           NotificationsHooks hooks)
    : local_(local),
      push_(push),
      settings_(settings),
      config_(config),
      device_(device),
      hooks_(std::move(hooks)) {}

void NotificationsHandler::setupNotifications() {
  // Set before the simulator check, so the mark is stored there too although no push service
  // starts.
  settings_.set(AppSettings::notiAsked, true);
  if (device_.isSimulator) {
    engine::logLine(kTag, "the simulator has no push service; not started");
    return;
  }
  if (pushStarted_) return;
  // Raised before the calls below, so a second setup returns early and setTag passes tags on from
  // here.
  pushStarted_ = true;
  engine::Owner alive = scope_.owner();
  push_.start({kPushAppId, kPushSenderId}, [this, alive](const platform::PushMessage& m) {
    if (!alive.expired()) onPushMessage(m);
  });
  push_.setInAppMessageTapHandler([](const nlohmann::json&) {});
  push_.registerForNotifications([alive](const std::optional<std::string>& token) {
    if (alive.expired()) return;
    if (!token) {
      engine::logLine(kTag, "the device was not registered for push notifications");
      return;
    }
    // The token addresses this device: never written out whole.
    std::string tail = "(short)";
    // With 12 bytes or more only the last four are logged; an 11-byte token shows as "(short)",
    // since four bytes would give away too much of it.
    if (token->size() >= 12) {
      tail = "…";
      tail.append(*token, token->size() - 4, 4);
    }
    engine::logLine(kTag, "registered for push notifications, token " + tail);
  });
  push_.setInAppMessagesShown(true);
}

bool NotificationsHandler::handleMsg(const nlohmann::json& payload) {
  if (!payload.is_object()) {
    engine::logLine(kTag, "notification payload ignored: not an object: " + shown(payload));
    return false;
  }
  auto type = payload.find("type");
  if (type == payload.end() || !type->is_string()) {
    engine::logLine(kTag, "notification payload ignored: no type");
    return false;
  }
  if (type->get_ref<const std::string&>() != kNewRelease) {
    engine::logLine(kTag, "notification payload of type " + shown(*type) + " not handled");
    return false;
  }
  // The result is true even when releaseCheck shows nothing, which keeps onPushMessage from
  // falling back to the message's text.
  releaseCheck(payload);
  return true;
}

void NotificationsHandler::releaseCheck(const nlohmann::json& payload) {
  auto it = payload.find("releaseNumber");
  std::optional<double> latest = it == payload.end() ? std::nullopt : releaseOf(*it);
  if (!latest) {
    engine::logLine(kTag, "release announcement without a readable releaseNumber; nothing shown");
    return;
  }
  std::optional<double> mine = myRelease();
  if (!mine) {
    engine::logLine(kTag, "this build's release cannot be read; no update offered");
    return;
  }
  engine::logLine(kTag, "notification update my release " + numberText(*mine) + " latest release " +
                            numberText(*latest));
  // Strictly older only: 4.32 against 4.4 goes on to the offer, while 4.4 against 4.4 stops here.
  if (!(*mine < *latest)) return;

  std::string body = kUpdateBody;
  // A missing, non-text or blank dialogBody leaves the built-in body in place.
  if (auto b = payload.find("dialogBody");
      b != payload.end() && b->is_string() && !blank(b->get_ref<const std::string&>())) {
    body = text_limits::clip(b->get_ref<const std::string&>(), kMaxShownBytes);
  }
  if (!hooks_.showAlert) return;
  engine::Owner alive = scope_.owner();
  hooks_.showAlert(SystemAlert{
      .title = kUpdateTitle,
      .text = body,
      .confirm = kUpdateYes,
      .cancel = std::string(kUpdateLater),
      .onChoice =
          [this, alive](bool yes) {
            // The answer may come after the handler is gone, so this test has to stand before any
            // use of config_ or hooks_.
            if (!yes || alive.expired()) return;
            // Always the configured store page: a payload never chooses where the player goes.
            std::string page = config_.getText(AppConfiguration::appPageLinkKey);
            // The tests run left to right, so an empty page or an unset hook never reaches the
            // call; all three failures share one console line.
            if (page.empty() || !hooks_.openAddress || !hooks_.openAddress(page)) {
              engine::logLine(kTag, "the store page could not be opened");
            }
          },
  });
}

void NotificationsHandler::onPushMessage(const platform::PushMessage& message) {
  // The payload goes first, and a payload that is not handled still lets the text below be shown.
  if (!message.custom.is_null() && handleMsg(message.custom)) return;
  if (!message.text) return;
  if (blank(*message.text)) {
    engine::logLine(kTag, "pushed message without text; nothing shown");
    return;
  }
  if (!hooks_.showAlert) return;
  hooks_.showAlert(SystemAlert{
      .title = kMessageTitle,
      .text = framed(text_limits::clip(*message.text, kMaxShownBytes)),
      .confirm = kMessageOk,
      .cancel = std::nullopt,
      .onChoice = {},
  });
}

bool NotificationsHandler::handleLaunch(const nlohmann::json& notification) {
  if (!notification.is_object()) {
    engine::logLine(kTag, "launch notification ignored: not an object");
    return false;
  }
  auto kind = notification.find("kind");
  if (kind == notification.end() || !kind->is_string() || (*kind != "remote" && *kind != "local")) {
    engine::logLine(kTag, "launch notification ignored: its kind is neither remote nor local");
    return false;
  }
  auto custom = notification.find("custom");
  // A notification without a payload is ordinary, so it is declined without a console line.
  if (custom == notification.end() || custom->is_null()) return false;
  return handleMsg(*custom);
}

nlohmann::json NotificationsHandler::launchNotificationFromFile(const std::filesystem::path& path) {
  std::string why;
  auto v = engine::bounded_json::readFile(path, engine::bounded_json::kConfig, &why);
  if (!v) {
    engine::logLine(kTag, "the launch notification " + path.string() + " " + why + "; ignored");
    // handleLaunch refuses null as not an object, so the result can be passed straight to it.
    return nullptr;
  }
  return std::move(*v);
}

void NotificationsHandler::setTag(const std::string& key, const std::string& value) {
  // Tags given before the start are dropped, not queued; the caller has to set them again
  // afterwards.
  if (!pushStarted_) return;
  push_.setTag(key, value);
}

std::optional<double> NotificationsHandler::myRelease() const {
  // Tested before the platform, so a simulator counts as 0 whatever system it imitates, and any
  // announced release above 0 is newer.
  if (device_.isSimulator) return 0.0;
  if (device_.isiOS) return device_.getMyReleaseNumber();
  return static_cast<double>(kAndroidVersionCode);
}

}  // namespace tarvok::game
