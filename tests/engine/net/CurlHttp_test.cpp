// Web requests against a server on loopback: what the game relies on of its HTTP layer.
#include "engine/net/CurlHttp.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/core/Clock.h"
#include "engine/core/EventLog.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "support/DriverProcess.h"
#include "support/LoopbackServer.h"

namespace tarvok::engine {
namespace {

using test::LoopbackServer;

class Http : public ::testing::Test {
 protected:
  Http() : clock("UTC"), loop(clock), http(loop, &log) {
    server.server().Get("/date", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("Date", "Sun, 06 Nov 1994 08:49:37 GMT");
      res.set_content("hello", "text/plain");
    });
    server.server().Get("/big", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(64 * 1024, 'x'), "text/plain");
    });
    server.server().Get("/slow", [](const httplib::Request&, httplib::Response& res) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      res.set_content("late", "text/plain");
    });
    server.server().Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("no such page", "text/plain");
    });
    // Sends back what arrived: the method and one request header travel in response headers,
    // leaving the body free to be compared byte for byte.
    auto echo = [](const httplib::Request& req, httplib::Response& res) {
      res.set_header("X-Method", req.method);
      res.set_header("X-Seen-Key", req.get_header_value("X-Parse-Application-Id"));
      res.set_content(req.body, "application/json");
    };
    server.server().Post("/echo", echo);
    server.server().Put("/echo", echo);
  }

  // Runs the loop until the answer arrives (at most a few seconds of real time).
  HttpResponse fetch(HttpRequest req) {
    std::optional<HttpResponse> got;
    http.request(std::move(req), [&](const HttpResponse& r) { got = r; });
    // Nothing has drained the loop yet, so a response here would mean the callback ran inside
    // request().
    EXPECT_FALSE(got.has_value()) << "answered inside the call that asked";
    // 1000 turns of 5 ms give at least 5 s, well above the 1.5 s of /slow.
    for (int i = 0; i < 1000 && !got; ++i) {
      loop.drainInbox();
      if (!got) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(got.has_value()) << "no answer";
    // This function returns a value, so the fatal ASSERT macros cannot be used in it; without an
    // answer the caller gets a default response and goes on.
    return got.value_or(HttpResponse{});
  }

  // Members are built in this order and destroyed in reverse. The client is given the loop and the
  // log's address, so it stays last: both exist before it and outlive it.
  LoopbackServer server;
  RealClock clock;
  Loop loop;
  EventLog log;
  CurlHttp http;
};

TEST_F(Http, GetReadsTheDateHeaderAndTheBody) {
  HttpRequest req;
  req.url = server.url("/date");
  HttpResponse r = fetch(req);
  ASSERT_TRUE(r.success()) << r.error;
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "hello");
  EXPECT_EQ(r.header("Date"), "Sun, 06 Nov 1994 08:49:37 GMT");
  EXPECT_EQ(r.header("date"), r.header("DATE"));
  auto events = log.take();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["kind"], "httpRequest");
  EXPECT_EQ(events[0]["method"], "GET");
}

TEST_F(Http, GetIntoAFileWritesItWholeAndOnlyOnSuccess) {
  test::TempFolder dir;
  // Nothing here creates "sub", so the download has to make the missing folder itself.
  auto target = std::filesystem::path(dir.path()) / "sub" / "promo";
  HttpRequest req;
  req.url = server.url("/date");
  req.toFile = target;
  HttpResponse r = fetch(req);
  ASSERT_TRUE(r.success()) << r.error;
  ASSERT_TRUE(r.file.has_value());
  std::ifstream in(target);
  std::string content((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(content, "hello");
  EXPECT_TRUE(r.body.empty());

  // An error page does not replace the file that was there.
  req.url = server.url("/missing");
  // The request is reused, so toFile still names the file written above.
  HttpResponse miss = fetch(req);
  // ok says that an exchange took place, whatever its status: a 404 keeps it true, while a
  // time-out or a refused connection makes it false.
  EXPECT_TRUE(miss.ok);
  EXPECT_EQ(miss.status, 404);
  EXPECT_FALSE(miss.file.has_value());
  std::ifstream again(target);
  std::string still((std::istreambuf_iterator<char>(again)), {});
  EXPECT_EQ(still, "hello");
  size_t files = 0;
  for (auto& e : std::filesystem::directory_iterator(target.parent_path())) (void)e, ++files;
  EXPECT_EQ(files, 1u) << "a partial download was left behind";
}

TEST_F(Http, PostAndPutSendTheirBodiesAndHeaders) {
  for (const char* method : {"POST", "PUT"}) {
    HttpRequest req;
    req.method = method;
    req.url = server.url("/echo");
    req.headers = {{"X-Parse-Application-Id", "app-42"}, {"Content-Type", "application/json"}};
    req.body = R"({"kind":"upload","n":3})";
    HttpResponse r = fetch(req);
    ASSERT_TRUE(r.success()) << method << ": " << r.error;
    EXPECT_EQ(r.header("X-Method"), method);
    EXPECT_EQ(r.header("X-Seen-Key"), "app-42");
    EXPECT_EQ(r.body, req.body);
  }
}

// The web server of the other tests drops empty headers as it parses; this one keeps the
// request's head as it came.
TEST_F(Http, AHeaderWithABlankValueIsStillSent) {
  // libcurl reads a header line with nothing after its colon as an order to leave that header out,
  // so blank values need a form of their own.
  for (const char* value : {" ", ""}) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // Listening starts before the thread does, so a connection made before accept() waits in the
    // queue instead of being refused.
    ASSERT_EQ(listen(fd, 1), 0);
    socklen_t len = sizeof addr;
    // The port was left at 0 for bind(), which lets the system choose a free one; this reads the
    // choice back for the address below.
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    std::string head;
    std::thread serve([&] {
      int c = accept(fd, nullptr, nullptr);
      char buf[4096];
      // TCP may deliver the head in several pieces, so the blank line that ends it is searched for
      // in everything received so far.
      while (head.find("\r\n\r\n") == std::string::npos) {
        ssize_t n = recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        head.append(buf, static_cast<size_t>(n));
      }
      const char* answer = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}";
      (void)send(c, answer, strlen(answer), 0);
      close(c);
    });
    HttpRequest req;
    req.method = "POST";
    req.url = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/echo";
    req.headers = {{"X-Parse-REST-API-Key", value}};
    HttpResponse r = fetch(req);
    // The thread writes head, so it must be joined before head is read below.
    serve.join();
    close(fd);
    ASSERT_TRUE(r.success()) << r.error;
    // The leading line break ties the match to the start of a header line.
    EXPECT_NE(head.find("\r\nX-Parse-REST-API-Key:"), std::string::npos)
        << "value '" << value << "': " << head;
  }
}

TEST_F(Http, FailuresAreAnswersWithAnError) {
  LogCapture quiet;
  struct Case {
    const char* what;
    HttpRequest req;
    const char* error;
  };
  HttpRequest slow;
  slow.url = server.url("/slow");
  // Well under the 1500 ms that /slow sleeps.
  slow.totalTimeoutMs = 300;
  HttpRequest big;
  big.url = server.url("/big");
  // /big answers with 64 * 1024 = 65536 bytes, far over this cap.
  big.maxBytes = 1024;
  HttpRequest refused;
  refused.url = "http://127.0.0.1:" + std::to_string(test::closedPort()) + "/";
  HttpRequest notWeb;
  notWeb.url = "file:///etc/passwd";
  HttpRequest badMethod;
  badMethod.method = "DELETE";
  badMethod.url = server.url("/echo");
  Case cases[] = {
      {"slower than the time-out", slow, "timed out"},
      {"over the size cap", big, "too large"},
      {"connection refused", refused, ""},
      {"not a web address", notWeb, "unsupported address"},
      {"unknown method", badMethod, "unsupported method"},
  };
  for (auto& c : cases) {
    // fetch() also checks that refusals such as an unknown method arrive through the loop, not
    // inside the call.
    HttpResponse r = fetch(c.req);
    EXPECT_FALSE(r.ok) << c.what;
    EXPECT_FALSE(r.error.empty()) << c.what;
    // An empty expected text is found at position 0 of any string, so for the refused connection
    // only the check for a non-empty error counts.
    EXPECT_NE(r.error.find(c.error), std::string::npos) << c.what << ": " << r.error;
    EXPECT_TRUE(r.body.empty()) << c.what;
  }
}

TEST_F(Http, AnAnswerForAnOwnerThatEndedIsDropped) {
  bool called = false;
  {
    Scope scope;
    HttpRequest req;
    req.url = server.url("/date");
    http.request(
        req, [&](const HttpResponse&) { called = true; }, scope.owner());
  }
  // Waits up to about a second without draining, so an answer is handled only after its owner has
  // ended.
  for (int i = 0; i < 200 && loop.backgroundWork() > 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  loop.drainInbox();
  EXPECT_EQ(loop.backgroundWork(), 0);
  EXPECT_FALSE(called);
}

TEST(HttpShutdown, DestroyingWithRequestsInFlightNeverCallsBack) {
  LoopbackServer server;
  server.server().Get("/slow", [](const httplib::Request&, httplib::Response& res) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    res.set_content("late", "text/plain");
  });
  RealClock clock("UTC");
  Loop loop(clock);
  bool called = false;
  {
    // Leaving this block destroys the client right after five requests to a route that sleeps 300
    // ms, while the loop and the flag live on.
    CurlHttp http(loop, nullptr);
    for (int i = 0; i < 5; ++i) {
      HttpRequest req;
      req.url = server.url("/slow");
      http.request(req, [&](const HttpResponse&) { called = true; });
    }
  }
  // Would run any callback the client had left in the loop.
  loop.drainInbox();
  EXPECT_FALSE(called);
  EXPECT_EQ(loop.backgroundWork(), 0);
}

}  // namespace
}  // namespace tarvok::engine
