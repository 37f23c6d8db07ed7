// The backend client against the real Parse Server on loopback (objects, files, the
// configuration), and against a loopback fake for the answers a real server never gives.
#include <gtest/gtest.h>

#include <fstream>
#include <mutex>

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "game/backend/parse_mod_wrapper.h"
#include "support/Backend.h"
#include "support/HeadlessEngine.h"
#include "support/LoopbackServer.h"

namespace tarvok::game {
namespace {

using nlohmann::json;

// Runs the Parse client on a headless engine, first against the real server and then against
// loopback fakes. A request is started with a callback that fills a Heard record, the engine is
// advanced until that callback has run, and the record is then checked for result, answer and
// details. The record also shows whether the callback came too early, since it must still be
// untouched when the asking call returns. The fakes give answers chosen by the test, so headers,
// logging and each kind of failure can be checked.
struct Heard {
  bool called = false;
  bool ok = false;
  json answer;
  ParseDetails details;
};

struct Client : ::testing::Test {
  test::HeadlessEngine h;
  ParseModWrapper parse{h.engine.http(), h.engine.loop()};

  // The callback holds a reference, so the Heard must outlive the request. Use a new Heard for
  // each request: `called` stays true after the first answer, and settle would then report an
  // answer inside the call.
  ParseCallback into(Heard& heard) {
    return [&heard](bool ok, const json& answer, const ParseDetails& details) {
      heard = {true, ok, answer, details};
    };
  }
  // Lets the answer arrive; it must not have come inside the call that asked.
  void settle(const Heard& heard) {
    EXPECT_FALSE(heard.called) << "answered inside the call";
    // Waits at most 50 steps of 200 ms, 10 seconds of engine time, and stops at the first step
    // that brings the answer.
    for (int i = 0; i < 50 && !heard.called; ++i) h.engine.advance(200);
    EXPECT_TRUE(heard.called) << "no answer";
  }
  std::filesystem::path write(const std::string& name, const std::string& bytes) {
    // The engine's temporary folder is also the directory the tests hand to uploadImage, so a bare
    // file name is enough there. Binary mode keeps the bytes as given, and the temporary stream is
    // closed before the path is returned.
    const auto path = std::filesystem::path(h.tmp.path()) / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
};

// A JPEG's first bytes, then bytes of every value, so a text or line-ending mangling shows.
std::string pictureBytes() {
  std::string b = "\xFF\xD8\xFF\xE0";
  // 7919 is odd, so the low byte runs through all 256 values before it repeats: 0x00, 0xEF, 0xDE
  // and so on. 5000 steps make over 19 full rounds, zero bytes and both line-ending bytes
  // included.
  for (int i = 0; i < 5000; ++i) b += static_cast<char>((i * 7919) & 0xFF);
  return b;
}

TEST_F(Client, ObjectsFilesAndTheConfigurationGoThroughTheRealServer) {
  auto backend = test::Backend::running();
  ASSERT_TRUE(backend);
  // The game's default REST key: a server holding no REST key takes the header as sent.
  parse.init(backend->url + "/", backend->appId, " ");
  parse.init("http://127.0.0.1:1/other", "other-app", "other-key");
  // Also checks that the trailing slash given to the first init is dropped, since the expected
  // address has none.
  EXPECT_EQ(parse.serverUrl(), backend->url) << "a second init changed the client";

  // A picture, under the media type of its extension; its address gives the same bytes.
  const std::string bytes = pictureBytes();
  write("image.jpg", bytes);
  Heard up;
  parse.uploadImage("image.jpg", h.tmp.path(), into(up));
  settle(up);
  ASSERT_TRUE(up.ok) << up.answer.dump() << " " << up.details.errorText;
  EXPECT_FALSE(up.details.error);
  EXPECT_EQ(up.details.status, 201);
  ASSERT_TRUE(up.answer.contains("url") && up.answer["url"].is_string());
  EXPECT_EQ(backend->download(up.answer["url"]), bytes);

  // An object, then a change to it.
  const std::string text = "أين تقع هذه المدينة؟ " + std::to_string(::getpid());
  Heard made;
  parse.sendObject("uploads", {{"url", up.answer["url"]}, {"text", text}}, into(made));
  settle(made);
  ASSERT_TRUE(made.ok) << made.answer.dump();
  ASSERT_TRUE(made.answer.contains("objectId"));
  const std::string id = made.answer["objectId"];
  // The text ends in the process id, which sets this object apart from those that other test
  // processes left in the same class.
  auto found = backend->find("uploads", "text", text);
  // Must stop the test on failure, because the next lines index the first result.
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]["objectId"], id);
  EXPECT_EQ(found[0]["url"], up.answer["url"]);

  Heard changed;
  parse.updateObject("uploads", id, {{"text", text + " ✓"}}, into(changed));
  settle(changed);
  EXPECT_TRUE(changed.ok) << changed.answer.dump();
  // The search is by the new text, which no object had before the update, so a match shows that
  // the change was stored.
  EXPECT_EQ(backend->find("uploads", "text", text + " ✓").size(), 1u);

  // A class the server was not given: clients may not create classes.
  Heard refused;
  parse.sendObject("notAClassOfOurs", {{"a", 1}}, into(refused));
  settle(refused);
  EXPECT_FALSE(refused.ok);
  EXPECT_TRUE(refused.details.error);
  EXPECT_GE(refused.details.status, 400);
  EXPECT_TRUE(refused.answer.contains("error")) << "the server's own error object";

  // The configuration the makers set with the master key.
  ASSERT_TRUE(backend->setConfig({{"qUploadLimit", 7}, {"promoType", "text"}}));
  Heard conf;
  parse.getConfig(into(conf));
  settle(conf);
  ASSERT_TRUE(conf.ok) << conf.answer.dump();
  // The configured values sit under "params" in the answer, not at its top level.
  EXPECT_EQ(conf.answer["params"]["qUploadLimit"], 7);
  EXPECT_EQ(conf.answer["params"]["promoType"], "text");
}

TEST_F(Client, EveryRequestCarriesTheThreeHeadersAndNoKeyIsLogged) {
  test::LoopbackServer fake;
  // The server answers on threads of its own, several at once.
  std::mutex m;
  // Filled by the server's threads and read by the test, so both sides take the lock.
  std::vector<std::map<std::string, std::string>> seen;
  auto record = [&](const httplib::Request& req, httplib::Response& res) {
    std::map<std::string, std::string> got;
    for (const char* name : {"X-Parse-Application-Id", "X-Parse-REST-API-Key", "Content-Type"})
      if (req.has_header(name)) got[name] = req.get_header_value(name);
    got["path"] = req.path;
    got["body"] = req.body;
    std::lock_guard lock(m);
    seen.push_back(got);
    res.status = req.method == "GET" ? 200 : 201;
    // One body serves all four requests: it has the id of an object, the url of an upload and the
    // params of a configuration.
    res.set_content(R"({"objectId":"x1","url":"http://127.0.0.1/f.png","params":{}})",
                    "application/json");
  };
  fake.server().Get(".*", record);
  fake.server().Post(".*", record);
  fake.server().Put(".*", record);

  // Capturing starts before init, so whatever init logs with the id and key in hand is searched
  // too.
  engine::LogCapture log;
  parse.init(fake.url("/parse"), "app-secret-id", "rest-secret-key");
  write("photo.PNG", "\x89PNG....");
  Heard a, b, c, d;
  parse.getConfig(into(a));
  parse.sendObject("uploads", {{"text", "نص"}}, into(b));
  parse.updateObject("uploads", "x1", {{"text", "آخر"}}, into(c));
  parse.uploadImage("photo.PNG", h.tmp.path(), into(d));
  // All four requests are started before the engine advances, so they are under way together;
  // settle waits for a single one.
  for (const Heard* x : {&a, &b, &c, &d}) EXPECT_FALSE(x->called) << "answered inside the call";
  for (int i = 0; i < 50 && !(a.called && b.called && c.called && d.called); ++i)
    h.engine.advance(200);
  for (const Heard* x : {&a, &b, &c, &d}) EXPECT_TRUE(x->ok) << x->details.path;

  std::lock_guard lock(m);
  // Exactly four also rules out a request sent twice.
  ASSERT_EQ(seen.size(), 4u);
  std::map<std::string, std::string> types;
  for (auto& s : seen) {
    // A header that was not sent has no entry, so the lookup gives an empty string and the
    // comparison fails.
    EXPECT_EQ(s["X-Parse-Application-Id"], "app-secret-id") << s["path"];
    EXPECT_EQ(s["X-Parse-REST-API-Key"], "rest-secret-key") << s["path"];
    // The four requests have four different paths, so no entry overwrites another.
    types[s["path"]] = s["Content-Type"];
  }
  EXPECT_EQ(types["/parse/classes/uploads"], "application/json");
  EXPECT_EQ(types["/parse/classes/uploads/x1"], "application/json");
  EXPECT_EQ(types["/parse/files/photo.PNG"], "image/png");
  // The configuration request is a GET without a body, so only its arrival is checked, not a media
  // type.
  EXPECT_TRUE(types.count("/parse/config"));
  // Both the application id and the REST key contain "secret", so one search covers the two.
  EXPECT_EQ(log.text().find("secret"), std::string::npos) << log.text();
}

TEST_F(Client, TheMediaTypeFollowsTheExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"image.jpg", "image/jpeg"},
      {"a.JPEG", "image/jpeg"},
      {"b.png", "image/png"},
      {"c.gif", "image/gif"},
      {"d.webp", "image/webp"},
      {"notes.txt", "application/octet-stream"},
      {"noext", "application/octet-stream"},
  };
  // The upper-case JPEG shows that case is ignored; an unknown or absent extension falls back to
  // the general binary type.
  for (auto [name, type] : cases) EXPECT_EQ(ParseModWrapper::mediaType(name), type) << name;
}

TEST_F(Client, EveryFailureIsOkFalseWithAnErrorMarkAndNeverInsideTheCall) {
  test::LoopbackServer fake;
  // Each class name gets its own answer.
  const std::map<std::string, std::pair<int, std::string>> answers = {
      {"/p/config", {200, "<html>not json</html>"}},
      {"/p/classes/big",
       {201, "{\"a\":\"" + std::string(ParseModWrapper::kMaxAnswerBytes, 'x') + "\"}"}},
      {"/p/classes/list", {201, "[1,2,3]"}},
      {"/p/classes/number", {201, "42"}},
      {"/p/classes/err", {400, R"({"code":119,"error":"Permission denied"})"}},
      {"/p/classes/gone", {500, ""}},
  };
  // A path outside the table gets 404, which no case expects, so a wrongly built path shows up as
  // a wrong status. The table is only read here, so the server's threads need no lock.
  auto serve = [&answers](const httplib::Request& req, httplib::Response& res) {
    auto it = answers.find(req.path);
    res.status = it == answers.end() ? 404 : it->second.first;
    res.set_content(it == answers.end() ? "" : it->second.second, "application/json");
  };
  fake.server().Get(".*", serve);
  fake.server().Post(".*", serve);

  engine::LogCapture quiet;
  Heard early;
  parse.getConfig(into(early));
  settle(early);
  EXPECT_FALSE(early.ok) << "a request before init";
  EXPECT_TRUE(early.details.error);

  parse.init(fake.url("/p"), "app", "key");
  // A second client is needed because init takes effect only once per client; this one points at a
  // closed port.
  ParseModWrapper nobody(h.engine.http(), h.engine.loop());
  nobody.init("http://127.0.0.1:" + std::to_string(test::closedPort()) + "/p", "app", "key");
  write("empty.jpg", "");
  // One byte over the limit, the smallest size that must be refused.
  write("big.jpg", std::string(ParseModWrapper::kMaxUploadBytes + 1, 'x'));
  const json fields = {{"a", 1}};
  const std::filesystem::path dir = h.tmp.path();

  struct Case {
    const char* what;
    std::function<void(ParseCallback)> ask;
    int status;  // what details report: 0 when no answer arrived
    // True when the answer must be the server's own error object, passed through, and not one the
    // client made.
    bool serverError = false;
  };
  // An answer that arrives but is no JSON object keeps its HTTP status, 200 or 201, and still
  // counts as a failure. The oversized one reports 0 although the server sent 201, as do requests
  // refused over their file, name, fields or id.
  const Case cases[] = {
      {"an answer that is not JSON", [&](ParseCallback cb) { parse.getConfig(cb); }, 200},
      {"an answer too large", [&](ParseCallback cb) { parse.sendObject("big", fields, cb); }, 0},
      {"a list", [&](ParseCallback cb) { parse.sendObject("list", fields, cb); }, 201},
      {"a number", [&](ParseCallback cb) { parse.sendObject("number", fields, cb); }, 201},
      {"an error answer", [&](ParseCallback cb) { parse.sendObject("err", fields, cb); }, 400,
       true},
      {"an empty error answer", [&](ParseCallback cb) { parse.sendObject("gone", fields, cb); },
       500},
      {"no server", [&](ParseCallback cb) { nobody.getConfig(cb); }, 0},
      {"a missing file", [&](ParseCallback cb) { parse.uploadImage("none.jpg", dir, cb); }, 0},
      {"an empty file", [&](ParseCallback cb) { parse.uploadImage("empty.jpg", dir, cb); }, 0},
      {"a file too large", [&](ParseCallback cb) { parse.uploadImage("big.jpg", dir, cb); }, 0},
      {"a name with a folder", [&](ParseCallback cb) { parse.uploadImage("../x.jpg", dir, cb); },
       0},
      {"fields that are not an object",
       [&](ParseCallback cb) { parse.sendObject("uploads", json::array(), cb); }, 0},
      {"no object id", [&](ParseCallback cb) { parse.updateObject("uploads", "", fields, cb); }, 0},
  };
  for (const auto& c : cases) {
    Heard heard;
    c.ask(into(heard));
    settle(heard);
    EXPECT_FALSE(heard.ok) << c.what;
    EXPECT_TRUE(heard.details.error) << c.what;
    EXPECT_FALSE(heard.details.errorText.empty()) << c.what;
    EXPECT_EQ(heard.details.status, c.status) << c.what;
    // Even a list or a number from the server must reach the caller as an object. The check has to
    // stop the test, since value() below throws on anything else.
    ASSERT_TRUE(heard.answer.is_object()) << c.what;
    if (c.serverError) {
      EXPECT_EQ(heard.answer.value("code", 0), 119) << "the server's own error object";
    } else {
      EXPECT_TRUE(heard.answer.contains("error")) << c.what;
    }
  }
}

}  // namespace
}  // namespace tarvok::game
