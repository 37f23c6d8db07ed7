#pragma once
// What players do, reported to the analytics service as uniform records: the event
// "custom_event" with a category, an action, and optionally a label and a number. A
// report-once variant sends a record at most once per installation; its marks live in the
// event recorder, so they survive restarts.
//
// The configuration's firebaseAnalytics switches analytics off remotely. It is read before
// every report; once it was seen off, analytics stays off until the next launch, even if
// the switch comes back on.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace tarvok::platform {
class AnalyticsService;
}

namespace tarvok::game {

class AppConfiguration;
class CommEventRecorder;

class CommAnalytics {
 public:
  static constexpr const char* kTag = "comm_analytics";
  static constexpr const char* kEventName = "custom_event";
  static constexpr const char* kReportOnceCategory = "report_once";
  // The service keeps at most this many characters of a parameter's text; longer texts are
  // cut here, at a character boundary, rather than refused there.
  static constexpr size_t kMaxTextBytes = 100;
  static constexpr size_t kMaxNameLength = 40;

  CommAnalytics(platform::AnalyticsService& service, const AppConfiguration& config,
                CommEventRecorder& recorder, bool isiOS)
      : service_(service), config_(config), recorder_(recorder), ios_(isiOS) {}
  CommAnalytics(const CommAnalytics&) = delete;
  CommAnalytics& operator=(const CommAnalytics&) = delete;

  // Starts analytics now rather than at the first report.
  void init();
  // True when the record was handed to the service.
  bool report(const std::string& category, const std::string& action,
              const std::optional<std::string>& label = std::nullopt,
              const std::optional<double>& num = std::nullopt);
  // Reports ("report_once", action, label) unless that was done before on this
  // installation; the mark is recorded only after the service took the record.
  void reportOnce(const std::string& action,
                  const std::optional<std::string>& label = std::nullopt);
  // Any named event: a name of letters, digits and '_' starting with a letter, and an
  // object of texts and finite numbers. True when handed to the service.
  bool reportEvent(const std::string& name, const nlohmann::json& parameters);

  // The event recorder's name for a report-once mark: "report_once", a space, the action,
  // a space and the label when there is one, then "analytics", with nothing between.
  static std::string reportOnceKey(const std::string& action,
                                   const std::optional<std::string>& label);

  // A service is held: reports are handed over.
  bool active() const { return handle_ != nullptr; }

 private:
  bool startAnalytics();

  platform::AnalyticsService& service_;
  const AppConfiguration& config_;
  CommEventRecorder& recorder_;
  bool ios_;
  platform::AnalyticsService* handle_ = nullptr;
  bool started_ = false;
};

}  // namespace tarvok::game
