#pragma once
// The phone's analytics service and its crash-reporting service. Both are fire and forget:
// nothing they do is answered to the game.
//
// The desktop stand-ins report every call to the event log, where the headless driver hands
// them out: an analytics event as {"kind":"analytics","event",…its parameters}, a crash-log
// breadcrumb as {"kind":"crashLog","line"}.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace tarvok::engine {
class EventLog;
}

namespace tarvok::platform {

class AnalyticsService {
 public:
  virtual ~AnalyticsService() = default;
  virtual void initialize() = 0;
  // `parameters` is an object of texts and numbers.
  virtual void logEvent(const std::string& name, const nlohmann::json& parameters) = 0;
};

class CrashReporting {
 public:
  virtual ~CrashReporting() = default;
  // The service's start-up switches, in the order the platform's library takes them.
  virtual void start(const std::vector<bool>& flags) = 0;
  virtual void breadcrumb(const std::string& line) = 0;
};

class DesktopAnalytics final : public AnalyticsService {
 public:
  explicit DesktopAnalytics(engine::EventLog& events) : events_(events) {}
  void initialize() override;
  void logEvent(const std::string& name, const nlohmann::json& parameters) override;
  int initializations() const { return initializations_; }

 private:
  engine::EventLog& events_;
  int initializations_ = 0;
};

class DesktopCrashReporting final : public CrashReporting {
 public:
  explicit DesktopCrashReporting(engine::EventLog& events) : events_(events) {}
  void start(const std::vector<bool>& flags) override;
  void breadcrumb(const std::string& line) override;
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  engine::EventLog& events_;
  std::vector<std::string> lines_;
};

}  // namespace tarvok::platform
