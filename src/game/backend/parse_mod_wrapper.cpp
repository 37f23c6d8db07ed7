/*
 * Turns each backend call into one HTTP request and its outcome into one callback shape. The
 * public methods check their arguments and build the path, then hand over to send, which adds the
 * keys and limits and decodes the answer. A problem found before the request goes to fail instead,
 * which posts the callback to the loop so that callers see the same timing either way. init has to
 * come first, because send refuses to work until started_ is set.
 */
#include "game/backend/parse_mod_wrapper.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <system_error>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/net/Http.h"

namespace tarvok::game {

namespace {

std::string lower(std::string s) {
  // tolower is undefined for negative values, so each character goes through unsigned char first.
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// A path piece as the server expects it: letters, digits and "-._~" as they are, anything
// else percent-encoded, so a name cannot reach another path.
std::string pathPiece(const std::string& s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // Unsigned, so that bytes above 127 give the right table indexes below. A space (0x20) becomes
  // "%20" and a slash (0x2F) becomes "%2F"; a UTF-8 letter is encoded byte by byte.
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

}  // namespace

ParseModWrapper::ParseModWrapper(engine::Http& http, engine::Loop& loop)
    : http_(http), loop_(loop) {}

void ParseModWrapper::init(const std::string& url, const std::string& appId,
                           const std::string& restKey) {
  if (started_) return;
  started_ = true;
  url_ = url;
  while (!url_.empty() && url_.back() == '/') url_.pop_back();
  appId_ = appId;
  restKey_ = restKey;
  engine::logLine(kTag, "client started for " + url_);
}

std::string ParseModWrapper::mediaType(const std::string& fileName) {
  // Only the text after the last dot counts, in any letter case: "photo.JPG" is image/jpeg, while
  // "photo.png.bak" and a name without a dot get the general type.
  const auto dot = fileName.find_last_of('.');
  const std::string ext = dot == std::string::npos ? "" : lower(fileName.substr(dot + 1));
  if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
  if (ext == "png") return "image/png";
  if (ext == "gif") return "image/gif";
  if (ext == "webp") return "image/webp";
  return "application/octet-stream";
}

void ParseModWrapper::getConfig(ParseCallback done, engine::Owner owner) {
  send("GET", "/config", "", "", std::move(done), std::move(owner));
}

void ParseModWrapper::sendObject(const std::string& className, const nlohmann::json& fields,
                                 ParseCallback done, engine::Owner owner) {
  // Built before the checks so that a refused call still reports its method and path.
  ParseDetails details{"POST", "/classes/" + pathPiece(className)};
  if (className.empty() || !fields.is_object()) {
    fail(std::move(details), "no class name, or fields that are not an object", std::move(done),
         std::move(owner));
    return;
  }
  send("POST", details.path, "application/json", fields.dump(), std::move(done), std::move(owner));
}

void ParseModWrapper::updateObject(const std::string& className, const std::string& objectId,
                                   const nlohmann::json& fields, ParseCallback done,
                                   engine::Owner owner) {
  ParseDetails details{"PUT", "/classes/" + pathPiece(className) + "/" + pathPiece(objectId)};
  if (className.empty() || objectId.empty() || !fields.is_object()) {
    fail(std::move(details), "no class name or object id, or fields that are not an object",
         std::move(done), std::move(owner));
    return;
  }
  send("PUT", details.path, "application/json", fields.dump(), std::move(done), std::move(owner));
}

void ParseModWrapper::uploadImage(const std::string& fileName, const std::filesystem::path& dir,
                                  ParseCallback done, engine::Owner owner) {
  ParseDetails details{"POST", "/files/" + pathPiece(fileName)};
  // The name is joined to dir below, where a slash would lead into another folder or, at the
  // front, replace dir altogether.
  if (fileName.empty() || fileName.find('/') != std::string::npos) {
    fail(std::move(details), "not a file name", std::move(done), std::move(owner));
    return;
  }
  const auto path = dir / fileName;
  std::error_code ec;
  // The error_code form reports a missing file without throwing. The size means nothing when ec is
  // set, so ec is tested first.
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) {
    fail(std::move(details), "cannot read " + fileName, std::move(done), std::move(owner));
    return;
  }
  // Checked before the buffer is allocated, so an oversized file never gets loaded into memory.
  if (size == 0 || size > kMaxUploadBytes) {
    fail(std::move(details), fileName + " is empty or too large (" + std::to_string(size) + ")",
         std::move(done), std::move(owner));
    return;
  }
  std::ifstream in(path, std::ios::binary);
  std::string bytes(size, '\0');
  // Reading fewer bytes than measured also fails, as when the file shrank in between, so a cut-off
  // picture is not sent.
  if (!in.read(bytes.data(), static_cast<std::streamsize>(size))) {
    fail(std::move(details), "cannot read " + fileName, std::move(done), std::move(owner));
    return;
  }
  send("POST", details.path, mediaType(fileName), std::move(bytes), std::move(done),
       std::move(owner));
}

void ParseModWrapper::fail(ParseDetails details, std::string why, ParseCallback done,
                           engine::Owner owner) {
  engine::logLine(kTag, details.method + " " + details.path + ": " + why);
  details.error = true;
  details.errorText = std::move(why);
  // Noted now, so that the posted task can tell a call made without an owner, which still gets its
  // answer, from one whose owner has since gone, which is dropped.
  const bool owned = engine::hasOwner(owner);
  loop_.post([details = std::move(details), done = std::move(done), owner, owned] {
    if (owned && owner.expired()) return;
    if (done) done(false, nlohmann::json{{"error", details.errorText}}, details);
  });
}

void ParseModWrapper::send(std::string method, std::string path, std::string contentType,
                           std::string body, ParseCallback done, engine::Owner owner) {
  // Copies the method and path, which must happen before method is moved into the request.
  ParseDetails details{method, path};
  if (!started_) {
    fail(std::move(details), "the client is not started", std::move(done), std::move(owner));
    return;
  }
  engine::HttpRequest req;
  req.method = std::move(method);
  req.url = url_ + path;
  req.headers = {{"X-Parse-Application-Id", appId_}, {"X-Parse-REST-API-Key", restKey_}};
  if (!contentType.empty()) req.headers.emplace_back("Content-Type", std::move(contentType));
  req.body = std::move(body);
  req.totalTimeoutMs = kTimeoutMs;
  req.maxBytes = kMaxAnswerBytes;
  // The handler keeps details and done but no pointer to this wrapper. The owner goes to the HTTP
  // layer along with the request.
  http_.request(
      std::move(req),
      [details = std::move(details),
       done = std::move(done)](const engine::HttpResponse& res) mutable {
        // Without an answer both values are 0, whatever the response object holds.
        details.status = res.ok ? res.status : 0;
        details.bytes = res.ok ? res.body.size() : 0;
        // The shared end of every failure after sending. A null answer is replaced by an object
        // built from errorText, so that text has to be set first; a server's own error object
        // passes through unchanged.
        auto failed = [&](std::string why, nlohmann::json answer) {
          engine::logLine(kTag, details.method + " " + details.path + ": " + why);
          details.error = true;
          details.errorText = std::move(why);
          if (answer.is_null()) answer = nlohmann::json{{"error", details.errorText}};
          if (done) done(false, answer, details);
        };
        if (!res.ok) {
          failed(res.error.empty() ? "no answer" : res.error, nullptr);
          return;
        }
        // With exceptions off, bad JSON comes back as a discarded value instead of throwing out of
        // the handler. An empty body ends the same way.
        auto doc = nlohmann::json::parse(res.body, nullptr, /*allow_exceptions=*/false);
        if (doc.is_discarded()) {
          failed("status " + std::to_string(res.status) + ", an answer that is not JSON", nullptr);
          return;
        }
        if (!doc.is_object()) {
          failed("status " + std::to_string(res.status) + ", an answer that is not an object",
                 nullptr);
          return;
        }
        // The body is checked before the status, so a 502 with an HTML page is reported as not
        // JSON. A 400 holding {"error": "bad field"} gets here and gives the text "status 400: bad
        // field", and the callback receives the whole object.
        if (!res.success()) {
          std::string why = "status " + std::to_string(res.status);
          if (doc.contains("error") && doc["error"].is_string())
            why += ": " + doc["error"].get<std::string>();
          failed(std::move(why), std::move(doc));
          return;
        }
        if (done) done(true, doc, details);
      },
      std::move(owner));
}

}  // namespace tarvok::game
