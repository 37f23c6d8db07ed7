#pragma once
// The game's client of its backend, a Parse Server spoken to over its REST interface: the
// configuration values, creating and changing objects, and uploading a picture. Every answer
// comes back through a callback with (ok, answer, details) and never inside the call that
// asked; the keys go out as headers only and are never written to the console.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/core/Scope.h"

namespace tarvok::engine {
class Http;
class Loop;
}  // namespace tarvok::engine

namespace tarvok::game {

// What a request ended with, besides its answer.
struct ParseDetails {
  std::string method;     // "GET", "POST", "PUT"
  std::string path;       // below the server address, e.g. "/classes/uploads"
  int status = 0;         // the HTTP status, 0 when no answer arrived
  bool error = false;     // the error mark: anything but a 2xx answer holding a JSON object
  std::string errorText;  // why, when error
  // The answer's bytes before decoding (0 when none arrived).
  size_t bytes = 0;
};

// ok: a 2xx answer arrived and decoded as a JSON object. answer: that object; on failure,
// the server's own error object when it sent one, otherwise {"error": description}.
using ParseCallback =
    std::function<void(bool ok, const nlohmann::json& answer, const ParseDetails& details)>;

class ParseModWrapper {
 public:
  static constexpr const char* kTag = "parse";
  // Our answers are a few kilobytes (the configuration is the largest); anything past this is
  // not ours and is refused unread.
  static constexpr size_t kMaxAnswerBytes = 1024 * 1024;
  // A file larger than this is not sent.
  static constexpr size_t kMaxUploadBytes = 8 * 1024 * 1024;
  static constexpr int64_t kTimeoutMs = 30000;

  // Failures found before any request are told through the loop, at its next turn.
  ParseModWrapper(engine::Http& http, engine::Loop& loop);
  ParseModWrapper(const ParseModWrapper&) = delete;
  ParseModWrapper& operator=(const ParseModWrapper&) = delete;

  // The first call keeps the server address (without a trailing slash), the application id and
  // the REST key; later calls change nothing. A request before it fails (ok false).
  void init(const std::string& url, const std::string& appId, const std::string& restKey);
  bool started() const { return started_; }
  const std::string& serverUrl() const { return url_; }

  // GET "/config": the answer's `params` holds the configuration values.
  void getConfig(ParseCallback done, engine::Owner owner = {});
  // POST "/classes/<className>" with the fields; the answer carries `objectId`.
  void sendObject(const std::string& className, const nlohmann::json& fields, ParseCallback done,
                  engine::Owner owner = {});
  // PUT "/classes/<className>/<objectId>" with the fields to change.
  void updateObject(const std::string& className, const std::string& objectId,
                    const nlohmann::json& fields, ParseCallback done, engine::Owner owner = {});
  // POST "/files/<fileName>" with the bytes of dir/fileName, typed by its extension; the
  // answer carries `url` (and `name`). An unreadable, empty or too large file fails before any
  // request, still through the callback and never inside this call.
  void uploadImage(const std::string& fileName, const std::filesystem::path& dir,
                   ParseCallback done, engine::Owner owner = {});

  // The media type a file is sent as: image/jpeg, image/png, image/gif, image/webp, or
  // application/octet-stream for anything else.
  static std::string mediaType(const std::string& fileName);

 private:
  void send(std::string method, std::string path, std::string contentType, std::string body,
            ParseCallback done, engine::Owner owner);
  void fail(ParseDetails details, std::string why, ParseCallback done, engine::Owner owner);

  engine::Http& http_;
  engine::Loop& loop_;
  bool started_ = false;
  std::string url_, appId_, restKey_;
};

}  // namespace tarvok::game
