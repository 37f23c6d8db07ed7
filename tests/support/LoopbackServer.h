#pragma once
// A web server on 127.0.0.1 at a free port, for tests that need one. It runs on its own
// thread from construction to destruction.
#include <httplib.h>

#include <string>
#include <thread>

namespace tarvok::test {

class LoopbackServer {
 public:
  LoopbackServer();
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  // Register handlers before the first request (httplib::Server's own API).
  httplib::Server& server() { return server_; }
  int port() const { return port_; }
  std::string url(const std::string& path) const;

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

// A port on 127.0.0.1 where nothing listens (bound and closed again).
int closedPort();

}  // namespace tarvok::test
