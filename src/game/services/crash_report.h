#pragma once
// The crash log: breadcrumbs a crash report carries, so it shows the last things that
// happened (lifecycle events, scene changes, ad shows). The configuration's useCrashLog
// switches it off remotely; while it is off every call does nothing.
#include <string>

namespace tarvok::platform {
class CrashReporting;
}

namespace tarvok::game {

class AppConfiguration;

class CrashReport {
 public:
  // A breadcrumb is one line of at most this many bytes.
  static constexpr size_t kMaxLine = 256;

  CrashReport(platform::CrashReporting& service, const AppConfiguration& config, bool isiOS)
      : service_(service), config_(config), ios_(isiOS) {}
  CrashReport(const CrashReport&) = delete;
  CrashReport& operator=(const CrashReport&) = delete;

  // Starts the crash-reporting service once per run.
  void configure();
  // Adds a breadcrumb. Nothing before the service was started or while the log is off.
  void log(const std::string& text);

  bool started() const { return started_; }

 private:
  bool on() const;

  platform::CrashReporting& service_;
  const AppConfiguration& config_;
  bool ios_;
  bool started_ = false;
};

}  // namespace tarvok::game
