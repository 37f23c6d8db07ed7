// The question form played through the driver, as a player sends a puzzle: against the real
// backend on loopback (the uploads object, the stored picture, the count), against a fake that
// answers an upload without its address, with no server at all, and with pictures the form must
// not send.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <mutex>

#include "game/menu/QuestionForm.h"
#include "support/Backend.h"
#include "support/DriverProcess.h"
#include "support/LoopbackServer.h"

namespace tarvok::game {
namespace {

using nlohmann::json;
using test::DriverProcess;
using test::TempFolder;
namespace fs = std::filesystem;

const std::string kQuestion = "أين تقع هذه المدينة المقدسة؟";

std::string readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A picture the game's own tools drew.
std::string photoFile() {
  return std::string(TARVOK_RES_DIR) + "/x/holy_city_04.png";
}

// The game over a fresh data folder, its temporary folder inside `scratch` (where the saved
// picture can be read), the backend at `url`, the question row open from level 1.
struct Player {
  TempFolder scratch;
  std::unique_ptr<DriverProcess> d;

  explicit Player(const std::string& url, const std::string& appId = "tarvok-test",
                  int64_t limit = 3) {
    const auto config = scratch / "config.json";
    std::ofstream(config) << json{
        {"qUploadLevel", 0},
        {"qUploadLimit", limit},
        {"googleServiceChecks", 0},
        {"parseUrl", url},
        {"parseAppId", appId}}.dump();
    const char* old = getenv("TMPDIR");
    const std::string saved = old ? old : "";
    setenv("TMPDIR", scratch.path().c_str(), 1);
    d = std::make_unique<DriverProcess>(
        std::vector<std::string>{"--config", config.string(), "--time-source", "off"});
    if (old) {
      setenv("TMPDIR", saved.c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
    send({{"cmd", "advance"}, {"ms", 3000}});
  }
  json send(const json& c) { return d->send(c); }
  bool ok(const json& c) { return send(c).value("ok", false); }
  void advance(int64_t ms) { send({{"cmd", "advance"}, {"ms", ms}}); }

  void openForm() {
    ASSERT_TRUE(ok({{"cmd", "tapOn"}, {"name", "settingsButton"}}));
    advance(1500);
    ASSERT_TRUE(ok({{"cmd", "tapOn"}, {"name", "sendQuestionRow"}}));
    advance(1000);
  }
  void pick(const std::string& path) {
    ASSERT_TRUE(ok({{"cmd", "platform"}, {"service", "photo"}, {"path", path}}));
    ASSERT_TRUE(ok({{"cmd", "tapOn"}, {"name", "questionPhotoButton"}}));
    advance(300);
  }
  void type(const std::string& text) {
    ASSERT_TRUE(ok({{"cmd", "tapOn"}, {"name", "questionField"}}));
    ASSERT_TRUE(ok({{"cmd", "type"}, {"text", text}}));
    ASSERT_TRUE(ok({{"cmd", "tapOn"}, {"name", "questionTitle"}}));  // the keyboard goes
    advance(300);
  }
  // Send, then the confirmation's send button.
  void send() {
    ASSERT_TRUE(ok({{"cmd", "tapOn"}, {"name", "questionSendButton"}}));
    advance(800);
    ASSERT_EQ(send({{"cmd", "state"}}).value("overlay", json()), "popup_scene");
    ASSERT_TRUE(ok({{"cmd", "tapOn"}, {"image", "res/ui/dialog_button_no.png"}}));
    advance(600);
  }
  bool shows(const std::string& text) {
    return !send({{"cmd", "find"}, {"text", text}})["matches"].empty();
  }
  json form() { return send({{"cmd", "state"}})["menu"].value("question", json()); }
  std::string panel() { return send({{"cmd", "state"}})["menu"].value("panel", ""); }
  std::string hint() { return form().value("hint", ""); }
  json settings() { return send({{"cmd", "state"}})["files"].value("settings1", json::object()); }
  std::vector<std::string> requests() {
    std::vector<std::string> out;
    const json events = send({{"cmd", "events"}})["events"];
    for (const auto& e : events)
      if (e.value("kind", "") == "httpRequest") out.push_back(e.value("url", ""));
    return out;
  }
  // The picture the form saved for sending.
  std::optional<fs::path> savedPicture() {
    for (const auto& e : fs::directory_iterator(scratch.path())) {
      if (e.path().filename().string().rfind("tarvok-tmp-", 0) == 0 &&
          fs::exists(e.path() / QuestionForm::kImageName))
        return e.path() / QuestionForm::kImageName;
    }
    return std::nullopt;
  }
};

TEST(QuestionForm, AProposedQuestionBecomesAnUploadsObjectWithThePictureAndTheText) {
  auto backend = test::Backend::running();
  ASSERT_TRUE(backend);
  Player p(backend->url, backend->appId, /*limit=*/1);
  p.openForm();
  ASSERT_EQ(p.panel(), "questionForm");
  p.pick(photoFile());
  EXPECT_EQ(p.hint(), QuestionForm::kHintPhoto);
  p.type(kQuestion);
  p.send();
  p.advance(3000);

  EXPECT_TRUE(p.shows(QuestionForm::kThanksTitle));
  EXPECT_EQ(p.form().value("stage", ""), "thanks");
  EXPECT_EQ(p.hint(), QuestionForm::kThanksHint);
  const json settings = p.settings();
  EXPECT_EQ(settings.value("parseUploadCount", 0), 1);
  ASSERT_TRUE(settings.contains("parseUploadEntry"));

  // On the server: the object the game stored, with the text and a picture that downloads as
  // the very bytes saved on the device, a JPEG.
  auto found = backend->find("uploads", "text", kQuestion);
  ASSERT_EQ(found.size(), 1u) << found.dump();
  EXPECT_EQ(found[0]["objectId"], settings["parseUploadEntry"]);
  auto saved = p.savedPicture();
  ASSERT_TRUE(saved);
  const std::string bytes = readBytes(*saved);
  ASSERT_GT(bytes.size(), 1000u);
  EXPECT_EQ(bytes.substr(0, 3), "\xFF\xD8\xFF");
  EXPECT_EQ(backend->download(found[0]["url"]), bytes);

  // The thanks popup's button closes the form; with the limit of one reached, the row now
  // gives the try-later popup instead of the form.
  ASSERT_TRUE(p.ok({{"cmd", "tapOn"}, {"text", QuestionForm::kThanksButton}}));
  p.advance(1500);
  EXPECT_EQ(p.panel(), "");
  p.openForm();
  EXPECT_NE(p.panel(), "questionForm");
  EXPECT_TRUE(p.shows(QuestionForm::kLimitTitle));
}

TEST(QuestionForm, AnUploadAnswerWithoutItsAddressRecordsNothing) {
  test::LoopbackServer fake;
  std::mutex m;
  std::vector<std::string> paths;
  auto serve = [&](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(m);
    paths.push_back(req.path);
    res.status = 201;
    // A stored file's name, but no address to reach it by.
    res.set_content(req.path.find("/files/") != std::string::npos
                        ? R"({"name":"f_image.jpg"})"
                        : R"({"objectId":"never","createdAt":"2026-12-23T00:00:00Z"})",
                    "application/json");
  };
  fake.server().Post(".*", serve);
  Player p(fake.url("/parse"));
  p.openForm();
  p.pick(photoFile());
  p.type(kQuestion);
  p.send();
  p.advance(500);
  EXPECT_TRUE(p.shows(QuestionForm::kFailed));
  p.advance(2000);
  {
    std::lock_guard lock(m);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0], "/parse/files/image.jpg");
  }
  EXPECT_FALSE(p.settings().contains("parseUploadCount"));
  EXPECT_EQ(p.panel(), "questionForm") << "stays open";
}

TEST(QuestionForm, WithTheServerStoppedTheFormFailsAndCountsNothing) {
  Player p("http://127.0.0.1:" + std::to_string(test::closedPort()) + "/parse");
  p.openForm();
  p.pick(photoFile());
  p.type(kQuestion);
  p.send();
  p.advance(500);
  EXPECT_TRUE(p.shows(QuestionForm::kFailed));
  EXPECT_FALSE(p.form().value("uploading", true)) << "the spinner stopped";
  EXPECT_EQ(p.form().value("stage", ""), "failed");
  EXPECT_FALSE(p.settings().contains("parseUploadCount"));
  EXPECT_FALSE(p.settings().contains("parseUploadEntry"));
  // Another try is possible: the form is still there with the photo and the text.
  EXPECT_EQ(p.panel(), "questionForm");
  EXPECT_TRUE(p.shows(kQuestion));
}

TEST(QuestionForm, ItAsksForWhatIsMissingAndRefusesPicturesItMustNotSend) {
  Player p("http://127.0.0.1:" + std::to_string(test::closedPort()) + "/parse");
  p.openForm();
  p.requests();

  // Nothing yet: the photo is asked for first, even with a text.
  ASSERT_TRUE(p.ok({{"cmd", "tapOn"}, {"name", "questionSendButton"}}));
  p.advance(100);
  EXPECT_EQ(p.hint(), QuestionForm::kNoPhoto);
  EXPECT_TRUE(p.shows(QuestionForm::kNoPhoto));

  // Pictures refused as they are picked: not a picture, too large, a cancel.
  const auto notPicture = p.scratch / "notes.jpg";
  std::ofstream(notPicture) << "these are words, not a picture";
  const auto huge = p.scratch / "huge.jpg";
  {
    std::ofstream out(huge, std::ios::binary);
    out << "\xFF\xD8\xFF\xE0";
    out << std::string(QuestionForm::kMaxPhotoBytes, '\0');
  }
  for (const auto& bad : {notPicture, huge}) {
    p.advance(2000);
    p.pick(bad.string());
    EXPECT_TRUE(p.shows(QuestionForm::kFailed)) << bad;
    EXPECT_TRUE(p.send({{"cmd", "find"}, {"name", "questionPhoto"}})["matches"].empty()) << bad;
  }
  ASSERT_TRUE(p.ok({{"cmd", "platform"}, {"service", "photo"}, {"path", nullptr}}));
  ASSERT_TRUE(p.ok({{"cmd", "tapOn"}, {"name", "questionPhotoButton"}}));
  p.advance(300);
  EXPECT_TRUE(p.send({{"cmd", "find"}, {"name", "questionPhoto"}})["matches"].empty());

  // A photo but no text: the text is asked for.
  p.advance(2000);
  p.pick(photoFile());
  ASSERT_FALSE(p.send({{"cmd", "find"}, {"name", "questionPhoto"}})["matches"].empty());
  ASSERT_TRUE(p.ok({{"cmd", "tapOn"}, {"name", "questionSendButton"}}));
  p.advance(100);
  EXPECT_EQ(p.hint(), QuestionForm::kNoText);
  EXPECT_TRUE(p.requests().empty()) << "nothing was sent";

  // A second photo replaces the first, on the form and in the saved picture.
  auto saved = p.savedPicture();
  ASSERT_TRUE(saved);
  const std::string first = readBytes(*saved);
  p.pick(std::string(TARVOK_RES_DIR) + "/res/ui/background.jpg");
  p.advance(300);
  EXPECT_EQ(p.send({{"cmd", "find"}, {"name", "questionPhoto"}})["matches"].size(), 1u);
  EXPECT_NE(readBytes(*saved), first);
}

// What is typed stays inside the field's white box whatever its length and its mix of Arabic,
// Latin and emoji: a text too long even at the smallest size shows its end after an ellipsis,
// as a one-line field scrolled to its caret, and the whole text is kept for sending.
TEST(QuestionForm, ALongTextStaysInsideTheFieldAndIsKeptWhole) {
  Player p("http://127.0.0.1:" + std::to_string(test::closedPort()) + "/parse");
  p.openForm();
  auto bounds = [&](const char* name) {
    const json m = p.send({{"cmd", "find"}, {"name", name}})["matches"];
    return m.empty() ? json() : m[0]["bounds"];
  };
  const json box = bounds("questionField");
  ASSERT_TRUE(box.is_array());
  std::string typed;
  for (const std::string piece :
       {"أين تقع Mecca 😀 المدينة؟ ", "iPhone 12 Pro ما اسم هذه المدينة المقدسة؟ ",
        "abc def ghi jkl mno pqr stu vwx yz 0123456789 ", "التي يزورها الملايين كل عام"}) {
    SCOPED_TRACE(piece);
    ASSERT_TRUE(p.ok({{"cmd", "tapOn"}, {"name", "questionField"}}));
    ASSERT_TRUE(p.ok({{"cmd", "type"}, {"text", piece}}));
    typed += piece;
    p.advance(100);
    const json text = bounds("questionField.text");
    ASSERT_TRUE(text.is_array());
    EXPECT_GE(text[0].get<double>(), box[0].get<double>()) << "the text runs out on the left";
    EXPECT_LE(text[0].get<double>() + text[2].get<double>(),
              box[0].get<double>() + box[2].get<double>())
        << "the text runs out on the right";
    EXPECT_EQ(p.form().value("text", ""), typed);
  }
  // The box shows the end just typed.
  const json shown = p.send({{"cmd", "find"}, {"name", "questionField.text"}})["matches"];
  ASSERT_EQ(shown.size(), 1u);
  const std::string visible = shown[0].value("text", "");
  EXPECT_EQ(visible.rfind("…", 0), 0u) << visible;
  const std::string end = "كل عام";
  EXPECT_EQ(visible.substr(visible.size() - end.size()), end) << visible;
}

}  // namespace
}  // namespace tarvok::game
