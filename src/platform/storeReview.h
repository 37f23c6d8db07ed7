#pragma once
// The platform's in-app rating request, and the system version that decides whether the
// platform has one. The desktop stand-in records the request in the event log, where the
// headless driver reports it, and answers with the system version it is given (by default
// one whose platform has the in-app request).
#include <string>

namespace tarvok::engine {
class EventLog;
}

namespace tarvok::platform {

class StoreReview {
 public:
  virtual ~StoreReview() = default;
  // The operating system's version text ("10.3.1").
  virtual std::string systemVersion() const = 0;
  virtual void requestReview() = 0;
};

class DesktopStoreReview final : public StoreReview {
 public:
  static constexpr const char* kEvent = "storeReview";
  static constexpr const char* kSystemVersion = "14.4";

  explicit DesktopStoreReview(engine::EventLog& log, std::string systemVersion = kSystemVersion)
      : log_(log), version_(std::move(systemVersion)) {}
  std::string systemVersion() const override { return version_; }
  void setSystemVersion(std::string v) { version_ = std::move(v); }
  void requestReview() override;

 private:
  engine::EventLog& log_;
  std::string version_;
};

}  // namespace tarvok::platform
