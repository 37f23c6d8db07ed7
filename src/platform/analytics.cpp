/*
 * Turns analytics and crash-reporting calls into event log records. Breadcrumbs are also kept in
 * memory, in the order they came.
 */
#include "platform/analytics.h"

#include "engine/core/EventLog.h"

namespace tarvok::platform {

void DesktopAnalytics::initialize() {
  ++initializations_;
  events_.record({{"kind", "analyticsStarted"}});
}

void DesktopAnalytics::logEvent(const std::string& name, const nlohmann::json& parameters) {
  nlohmann::json e = {{"kind", "analytics"}, {"event", name}};
  // Parameters that are not an object are dropped, null included, but the event is still recorded
  // with its name alone.
  if (parameters.is_object()) {
    // The record's own fields win: a parameter cannot pass itself off as another kind.
    for (const auto& [key, value] : parameters.items()) {
      if (key != "kind" && key != "event") e[key] = value;
    }
  }
  events_.record(std::move(e));
}

void DesktopCrashReporting::start(const std::vector<bool>& flags) {
  events_.record({{"kind", "crashReportingStarted"}, {"flags", flags}});
}

void DesktopCrashReporting::breadcrumb(const std::string& line) {
  lines_.push_back(line);
  events_.record({{"kind", "crashLog"}, {"line", line}});
}

}  // namespace tarvok::platform
