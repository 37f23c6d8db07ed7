/*
 * Lets tests talk over HTTP to a Parse server that is already running. running() reads its address
 * and keys from a state file, and master() sends requests with the master key, which find() and
 * setConfig() build on. A request that gets no reply comes back as an empty or false result, so
 * callers must check what they get.
 */
#include "support/Backend.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>
#include <regex>

namespace tarvok::test {

namespace {

// "http://127.0.0.1:PORT/rest" -> ("http://127.0.0.1:PORT", "/rest").
std::pair<std::string, std::string> split(const std::string& address) {
  // The path group is optional and becomes "/" when absent. An address that does not match gives
  // two empty strings, which download() takes as a refusal.
  static const std::regex re(R"(^(https?://[^/]+)(/.*)?$)");
  std::smatch m;
  if (!std::regex_match(address, m, re)) return {"", ""};
  return {m[1].str(), m[2].matched ? m[2].str() : "/"};
}

}  // namespace

std::optional<Backend> Backend::running() {
  std::ifstream in(TARVOK_BACKEND_STATE);
  // A missing file and broken JSON both end as a discarded value, so one check covers them.
  auto doc = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.contains("url")) {
    ADD_FAILURE() << "no backend runs (" << TARVOK_BACKEND_STATE
                  << " is missing): the backend_start test brings it up, after "
                     "scripts/setup-backend installed it";
    return std::nullopt;
  }
  return Backend{doc["url"], doc["appId"], doc["masterKey"]};
}

Backend::Answer Backend::master(const std::string& method, const std::string& path,
                                const nlohmann::json& body) const {
  // The client takes only scheme, host and port, so any path inside url moves to the request:
  // "/rest" and "/config" become "/rest/config".
  auto [host, base] = split(url + path);
  httplib::Client client(host);
  client.set_connection_timeout(5);
  client.set_read_timeout(10);
  httplib::Headers headers{{"X-Parse-Application-Id", appId}, {"X-Parse-Master-Key", masterKey}};
  const std::string text = body.is_null() ? "" : body.dump();
  auto r = [&]() -> httplib::Result {
    if (method == "POST") return client.Post(base, headers, text, "application/json");
    if (method == "PUT") return client.Put(base, headers, text, "application/json");
    if (method == "DELETE") return client.Delete(base, headers);
    // Any other method name is sent as a GET, without the body.
    return client.Get(base, headers);
  }();
  Answer a;
  if (!r) return a;
  a.status = r->status;
  // A reply that is not JSON leaves a discarded body, but its status still counts.
  a.body = nlohmann::json::parse(r->body, nullptr, /*allow_exceptions=*/false);
  return a;
}

std::optional<std::string> Backend::download(const std::string& address) const {
  auto [host, path] = split(address);
  if (host.empty()) return std::nullopt;
  httplib::Client client(host);
  client.set_connection_timeout(5);
  auto r = client.Get(path);
  if (!r || r->status != 200) return std::nullopt;
  return r->body;
}

nlohmann::json Backend::find(const std::string& className, const std::string& field,
                             const std::string& value) const {
  const std::string where = nlohmann::json{{field, value}}.dump();
  const auto a = master(
      "GET", "/classes/" + className + "?where=" + httplib::detail::encode_query_param(where));
  // A failed request looks the same as no match: both give an empty array.
  if (a.status != 200 || !a.body.contains("results")) return nlohmann::json::array();
  return a.body["results"];
}

bool Backend::setConfig(const nlohmann::json& params) const {
  return master("PUT", "/config", {{"params", params}}).status == 200;
}

}  // namespace tarvok::test
