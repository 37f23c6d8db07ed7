#pragma once
// Web requests on libcurl, on two worker threads. Each answer is posted into the loop's inbox.
#include <memory>

#include "engine/net/Http.h"

namespace tarvok::engine {

class Loop;
class EventLog;

class CurlHttp final : public Http {
 public:
  // `log` (optional) records every request as an "httpRequest" event.
  CurlHttp(Loop& loop, EventLog* log);
  // Cancels what is still running or waiting; their answers never come.
  ~CurlHttp() override;
  CurlHttp(const CurlHttp&) = delete;
  CurlHttp& operator=(const CurlHttp&) = delete;

  uint64_t request(HttpRequest req, Done done, Owner owner = {}) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tarvok::engine
