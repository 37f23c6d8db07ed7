#pragma once
// Web requests on a worker thread. The answer is delivered on the loop, never inside the call
// that made the request; a failure (refused, timed out, over the size cap, bad address) is an
// answer with ok == false and an error text, never an exception.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Scope.h"

namespace tarvok::engine {

struct HttpRequest {
  std::string method = "GET";  // GET, POST, PUT
  std::string url;             // http or https only
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // GET into a file: the body is written there (through a temporary name) instead of `body`.
  std::optional<std::filesystem::path> toFile;
  int64_t connectTimeoutMs = 10000;
  int64_t totalTimeoutMs = 30000;
  size_t maxBytes = 16 * 1024 * 1024;
};

struct HttpResponse {
  bool ok = false;                             // the exchange completed (whatever the status)
  int status = 0;                              // HTTP status when ok
  std::string error;                           // why not, when !ok
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
  std::optional<std::filesystem::path> file;

  std::optional<std::string> header(std::string_view name) const;
  bool success() const { return ok && status >= 200 && status < 300; }
};

class Http {
 public:
  using Done = std::function<void(const HttpResponse&)>;
  virtual ~Http() = default;
  // With an owner, the answer is dropped when the owner has ended by the time it arrives.
  virtual uint64_t request(HttpRequest req, Done done, Owner owner = {}) = 0;
};

}  // namespace tarvok::engine
