/*
 * Checks reports and hands them to the analytics service. The convenience calls build a record and
 * pass it to reportEvent, which validates it and then asks startAnalytics for the service. The
 * remote switch is read there each time, and its off state sticks through handle_ and started_
 * together.
 */
#include "game/services/comm_analytics.h"

#include <cctype>
#include <cmath>

#include "engine/core/Log.h"
#include "game/config/app_configuration.h"
#include "game/persistence/comm_eventRecorder.h"
#include "game/services/textLimits.h"
#include "platform/analytics.h"

namespace tarvok::game {

namespace {

// Accepts "pin_count" but refuses "2pins" and "pin-count". The casts matter because the character
// tests are undefined for negative char values.
bool validName(const std::string& name) {
  if (name.empty() || name.size() > CommAnalytics::kMaxNameLength) return false;
  if (!std::isalpha(static_cast<unsigned char>(name[0]))) return false;
  for (char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  }
  return true;
}

}  // namespace

// For the action "Wheel" without a label this gives "report_once Wheelanalytics". Changing the
// format would orphan the stored marks and send those records again.
std::string CommAnalytics::reportOnceKey(const std::string& action,
                                         const std::optional<std::string>& label) {
  std::string key = std::string(kReportOnceCategory) + " " + action;
  if (label) key += " " + *label;
  return key + "analytics";
}

bool CommAnalytics::startAnalytics() {
  if (!config_.getBool(AppConfiguration::firebaseAnalytics)) {
    // Dropped for the rest of the run: counted as started, the service is not taken again.
    handle_ = nullptr;
    started_ = true;
    return false;
  }
  if (!started_) {
    handle_ = &service_;
    // On iOS the service is used without being initialized here.
    if (!ios_) handle_->initialize();
    started_ = true;
  }
  return handle_ != nullptr;
}

void CommAnalytics::init() {
  startAnalytics();
}

// Works on a copy, all or nothing: one bad parameter, a boolean or null included, refuses the
// whole event. Long texts are clipped instead.
bool CommAnalytics::reportEvent(const std::string& name, const nlohmann::json& parameters) {
  if (!validName(name) || !parameters.is_object()) {
    engine::logLine(kTag,
                    "event refused: a name of letters, digits and '_' and an object of "
                    "parameters are needed");
    return false;
  }
  nlohmann::json sent = nlohmann::json::object();
  for (const auto& [key, value] : parameters.items()) {
    if (!validName(key)) {
      engine::logLine(kTag, "event " + name + " refused: a parameter name is not a plain word");
      return false;
    }
    if (value.is_string()) {
      sent[key] = text_limits::clip(value.get<std::string>(), kMaxTextBytes);
    } else if (value.is_number() && std::isfinite(value.get<double>())) {
      sent[key] = value;
    } else {
      engine::logLine(kTag, "event " + name + " refused: parameter " + key +
                                " is neither a text nor a finite number");
      return false;
    }
  }
  if (!startAnalytics()) return false;
  handle_->logEvent(name, sent);
  return true;
}

bool CommAnalytics::report(const std::string& category, const std::string& action,
                           const std::optional<std::string>& label,
                           const std::optional<double>& num) {
  nlohmann::json p = {{"category", category}, {"action", action}};
  if (label) p["label"] = *label;
  if (num) {
    // Whole numbers go as integers: a pin count is 3, not 3.0, on the service's side.
    if (std::isfinite(*num) && std::trunc(*num) == *num && std::fabs(*num) < 9.0e15) {
      // The size bound in the condition keeps this cast within the range of int64_t.
      p["num"] = static_cast<int64_t>(*num);
    } else {
      // Fractions such as 2.5 go unchanged; an infinity or NaN also lands here and is refused by
      // reportEvent.
      p["num"] = *num;
    }
  }
  return reportEvent(kEventName, p);
}

void CommAnalytics::reportOnce(const std::string& action, const std::optional<std::string>& label) {
  const std::string key = reportOnceKey(action, label);
  if (recorder_.hasOccured(key)) return;
  // With analytics off nothing is marked, so a later launch can still send the record.
  if (report(kReportOnceCategory, action, label)) recorder_.record(key);
}

}  // namespace tarvok::game
