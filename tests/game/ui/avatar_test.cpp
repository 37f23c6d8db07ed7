// The avatar: its expressions, its spring in and out at the lower right, its bubble and
// lines, one at a time; and the downloaded lines, used from the run after they arrived and
// never stored when they do not check out.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "engine/display/Sprite.h"
#include "game/common/GameRandom.h"
#include "game/config/base64.h"
#include "game/config/comm_device.h"
#include "game/ui/AvatarSays.h"
#include "game/ui/AvatarShow.h"
#include "game/ui/Sounds.h"
#include "game/ui/UiHarness.h"
#include "support/LoopbackServer.h"

namespace tarvok::game::uitest {
namespace {

using nlohmann::json;

// ---- on the screen

struct AvatarGame : Game {
  explicit AvatarGame(const std::string& device = "desktop") : Game(device) {}
  AvatarShow& avatar() { return app.avatarShow(); }
  // Finds avatars by name in the whole tree, so one left behind by a replacement or an exit is
  // counted too.
  std::vector<engine::DisplayPtr> avatars() {
    return all([](const engine::DisplayObject& o) { return o.name() == "avatar"; });
  }
  // Dereferences what named() finds, so call it only while a bubble is on the stage.
  double bubbleAlpha() { return named("avatarBubble")->alpha(); }
};

TEST(AvatarShow, EachExpressionSpringsInAtTheLowerRightWithItsPicture) {
  for (int exp = 1; exp <= 10; ++exp) {
    SCOPED_TRACE(exp);
    // A new game for each expression, so the avatar starts from its waiting place and not from
    // where the last one stood.
    AvatarGame g;
    g.avatar().show({.exp = exp, .delay = 200});
    ASSERT_TRUE(g.avatar().shown());
    auto group = g.avatar().group();
    auto face = g.named("avatarFace");
    const double W = g.stage().contentWidth(), H = g.stage().contentHeight();
    // The resting place depends on the size as drawn, so the scale has to be multiplied in.
    const double w = face->width() * face->xScale(), h = face->height() * face->yScale();
    EXPECT_DOUBLE_EQ(group->x(), W + face->width() / 2);  // waiting beyond the right edge
    // The delay runs first, then the spring; the extra 50 ms let the last step land before exact
    // positions are compared.
    g.advance(200 + AvatarShow::kSpringMs + 50);
    EXPECT_DOUBLE_EQ(group->x(), W - 0.4 * w);  // a tenth of it stays beyond the edge
    // Half the height would be 0.5 of h, so 0.45 lets a twentieth hang below the edge, counted
    // from above the safe area.
    EXPECT_DOUBLE_EQ(group->y(), H - 0.45 * h - g.app.commDevice().safeAreaBottom);
    // The ticking face is drawn from a sprite sheet, so its picture is the sheet and not an entry
    // of imageOf().
    const std::string image =
        exp == AvatarShow::TICKING ? avatar_ticking::kSheet : AvatarShow::imageOf(exp);
    EXPECT_EQ(face->describeImage(), image);
    EXPECT_EQ(g.avatar().expression(), exp);
  }
}

TEST(AvatarShow, AnExpressionOutsideTheTenShowsNothing) {
  AvatarGame g;
  // The values just outside 1 to 10, and a negative one. None leaves an avatar behind, so one game
  // serves for all three.
  for (int exp : {0, 11, -1}) {
    g.avatar().show({.exp = exp});
    EXPECT_FALSE(g.avatar().shown()) << exp;
  }
}

TEST(AvatarShow, TheTickingAvatarPlaysOnceInAndStaysASecondLonger) {
  AvatarGame g;
  // Empties the event log, so that only sounds made from here on are found below.
  g.sounds();
  g.avatar().show({.exp = AvatarShow::TICKING, .hideAfter = 4000});
  auto sprite = std::dynamic_pointer_cast<engine::Sprite>(g.named("avatarFace"));
  ASSERT_TRUE(sprite);
  EXPECT_EQ(sprite->sequence(), avatar_ticking::kSequence);
  // The animation waits until the avatar has arrived; played during the spring, part of it would
  // be off the screen.
  EXPECT_FALSE(sprite->isPlaying());
  g.advance(AvatarShow::kSpringMs + 50);
  EXPECT_TRUE(sprite->isPlaying());
  // sounds() takes the events out of the log, so it is called once and both sounds are sought in
  // the same result.
  const auto heard = g.sounds();
  EXPECT_NE(std::find(heard.begin(), heard.end(), *Sounds::fileOf(Sounds::hitGlass)), heard.end());
  EXPECT_NE(std::find(heard.begin(), heard.end(), *Sounds::fileOf(Sounds::avatarAppear)),
            heard.end());
  // Brings the total to 4900 ms. With hideAfter at 4000 and the extra second the exit is due at
  // 5000, so this check and the one at 5100 enclose it.
  g.advance(4900 - AvatarShow::kSpringMs - 50);
  EXPECT_FALSE(g.avatar().leaving());
  g.advance(200);  // 5100 ms
  EXPECT_TRUE(g.avatar().leaving());
  g.advance(AvatarShow::kSpringMs + 100);
  EXPECT_FALSE(g.avatar().shown());
  EXPECT_TRUE(g.avatars().empty());
}

TEST(AvatarShow, ASilentAvatarMakesNoAppearSound) {
  AvatarGame g;
  g.sounds();
  g.avatar().show({.exp = AvatarShow::TELLING, .silent = true});
  g.advance(2000);
  // Only the appear sound is ruled out; other sounds may still be in the list.
  const auto heard = g.sounds();
  EXPECT_EQ(std::find(heard.begin(), heard.end(), *Sounds::fileOf(Sounds::avatarAppear)),
            heard.end());
}

TEST(AvatarShow, ASecondShowWhileTheFirstComesInReplacesItAtOnce) {
  AvatarGame g;
  g.avatar().show({.exp = AvatarShow::TELLING});
  g.advance(300);
  // Keeps hold of the first avatar, because named() will return the newer one after the second
  // show.
  engine::DisplayPtr first = g.named("avatar");
  g.avatar().show({.exp = AvatarShow::MASTER});
  // Checked without advancing the clock: the replacement happens inside show(), with no exit
  // movement.
  EXPECT_TRUE(first->isRemoved());
  ASSERT_EQ(g.avatars().size(), 1u);
  EXPECT_EQ(g.avatar().expression(), AvatarShow::MASTER);
}

TEST(AvatarShow, ALineShownIsReplacedAfterAShrinkAndAPause) {
  AvatarGame g;
  g.avatar().show({.exp = AvatarShow::TELLING});
  g.avatar().saySomething("أهلاً", 0);
  g.advance(AvatarShow::kGrowMs + 50);
  EXPECT_DOUBLE_EQ(g.bubbleAlpha(), 1);
  EXPECT_TRUE(g.shows("أهلاً"));
  g.avatar().saySomething("مرحباً", 0);
  // Stops 20 ms before the shrink ends, when the old text must still be in place.
  g.advance(AvatarShow::kShrinkMs - 20);
  EXPECT_TRUE(g.shows("أهلاً"));  // still shrinking away
  // The first 20 ms finish the shrink, then come the pause and the growth of the new bubble, with
  // 20 ms to spare.
  g.advance(20 + AvatarShow::kSayPauseMs + AvatarShow::kGrowMs + 20);
  EXPECT_TRUE(g.shows("مرحباً"));
  EXPECT_FALSE(g.shows("أهلاً"));
  EXPECT_DOUBLE_EQ(g.bubbleAlpha(), 1);
  EXPECT_EQ(g.avatar().line(), "مرحباً");
}

TEST(AvatarShow, ATapOnTheAvatarCallsItsHandler) {
  AvatarGame g;
  g.avatar().show({.exp = AvatarShow::TELLING, .onTapped = [&g] { g.avatar().hide(); }});
  g.avatar().saySomething("اضغط", 0);
  // The tap goes to the centre of the face, which lies beyond the right edge until the spring is
  // over.
  g.advance(AvatarShow::kSpringMs + 100);
  g.tap(*g.named("avatarFace"));
  // A line is still up when hide() is called, so its bubble shrinks first; leaving() is checked
  // only after that time.
  g.advance(AvatarShow::kShrinkMs + 20);
  EXPECT_TRUE(g.avatar().leaving());
  g.advance(AvatarShow::kSpringMs + 100);
  EXPECT_FALSE(g.avatar().shown());
}

TEST(AvatarShow, TheTellingTemplateSaysNothingUnlessGivenALine) {
  AvatarGame g;
  // The built-in line of this template is the empty string, so the face appears but line() stays
  // empty even after the time for speaking has passed.
  g.avatar().sayTemp(nullptr, AvatarShow::tempTell);
  g.advance(AvatarShow::kTempSayMs + AvatarShow::kGrowMs + 50);
  EXPECT_EQ(g.avatar().expression(), AvatarShow::TELLING);
  EXPECT_EQ(g.avatar().line(), "");
  g.avatar().sayTemp(nullptr, AvatarShow::tempTell, {.say = "انتبه"});
  g.advance(AvatarShow::kTempSayMs + AvatarShow::kGrowMs + 50);
  EXPECT_EQ(g.avatar().line(), "انتبه");
  // Every other template draws its face and line from its own lists.
  for (int temp = AvatarShow::tempSuper; temp <= AvatarShow::tempStupid; ++temp) {
    g.avatar().sayTemp(nullptr, temp);
    const auto& lines = AvatarShow::builtInLines();
    // Templates count from 1 and the lists from 0. The pick may be any entry, so the test asks for
    // membership and not for one fixed value.
    const auto& exps = lines.exps[temp - 1];
    EXPECT_NE(std::find(exps.begin(), exps.end(), g.avatar().expression()), exps.end()) << temp;
    // The face is set as soon as sayTemp() returns, but the line comes kTempSayMs later, so it can
    // be compared only after this wait.
    g.advance(AvatarShow::kTempSayMs + AvatarShow::kGrowMs + 50);
    const auto& says = lines.info[temp - 1];
    EXPECT_NE(std::find(says.begin(), says.end(), g.avatar().line()), says.end()) << temp;
  }
}

TEST(AvatarShow, TheBuiltInLinesAreEightSetsOfThirtySevenLines) {
  const auto& lines = AvatarShow::builtInLines();
  // The sizes add up to 37. Adding or removing a built-in line means changing this table as well.
  const std::vector<size_t> sizes = {6, 6, 3, 7, 4, 1, 4, 6};
  ASSERT_EQ(lines.info.size(), sizes.size());
  for (size_t t = 0; t < sizes.size(); ++t) EXPECT_EQ(lines.info[t].size(), sizes[t]) << t;
  EXPECT_EQ(lines.info[AvatarShow::tempTell - 1][0], "");
  EXPECT_EQ(lines.info[AvatarShow::tempSuper - 1][0], "إنت معلم");
}

// A two-line bubble, on a wide and a narrow screen: the bubble grows to hold its line and
// stays on the screen.
TEST(AvatarShow, TheBubbleGrowsToItsLineAndStaysOnTheScreen) {
  for (const char* device : {"desktop", "iphonex"}) {
    SCOPED_TRACE(device);
    AvatarGame g(device);
    const std::string line = "في الأعلى يظهر نص السؤال\nوفي الأسفل صورة\nوالجواب في الصورة";
    // Size 2 is too small for the three rows of text, so quoteSize() has to report a larger one
    // afterwards.
    g.avatar().show({.exp = AvatarShow::MASTER, .quoteSize = 2});
    g.avatar().saySomething(line, 0);
    // Both the spring and the growth must be over, or the bounds below would be taken in the
    // middle of a movement.
    g.advance(AvatarShow::kSpringMs + AvatarShow::kGrowMs + 100);
    EXPECT_GT(g.avatar().quoteSize(), 2);
    const engine::Rect bubble = g.named("avatarQuote")->contentBounds();
    const engine::Rect text = g.named("avatarLine")->contentBounds();
    EXPECT_GE(bubble.x, 0);
    EXPECT_LE(bubble.x + bubble.w, g.stage().contentWidth());
    EXPECT_GE(bubble.y, 0);
    EXPECT_GE(text.x, bubble.x);
    EXPECT_LE(text.x + text.w, bubble.x + bubble.w);
    EXPECT_GE(text.y, bubble.y);
    EXPECT_LE(text.y + text.h, bubble.y + bubble.h);
  }
}

// A line as wide as the bubble takes keeps as much room on its left as on its right inside
// the bubble's border (drawn from 1 % to 95.5 % of the picture's width, the tail's corner
// on the right), in every bubble size.
TEST(AvatarShow, ALongLineSitsInTheMiddleOfTheBubblesBody) {
  AvatarGame g;
  const std::string line = "ليس بالضرورة الضغط تماماً في المركز";
  for (int size : {2, 3, 4, 6, 7}) {
    SCOPED_TRACE(size);
    g.avatar().show({.exp = AvatarShow::MASTER, .quoteSize = size});
    g.avatar().saySomething(line, 0);
    g.advance(AvatarShow::kSpringMs + AvatarShow::kGrowMs + 100);
    const engine::Rect bubble = g.named("avatarQuote")->contentBounds();
    const engine::Rect text = g.named("avatarLine")->contentBounds();
    // For a bubble 400 wide at x = 100 the borders are at 104 and 482. A line from 130 to 456
    // leaves 26 on each side, above the minimum of 16 and within the tolerance of 8.
    const double left = text.x - (bubble.x + 0.01 * bubble.w);
    const double right = bubble.x + 0.955 * bubble.w - (text.x + text.w);
    // Needed beside the comparison below: a line running over both borders equally would have
    // equal margins too, but negative ones.
    EXPECT_GT(left, 0.04 * bubble.w);
    EXPECT_NEAR(left, right, 0.02 * bubble.w);
    // Removes the avatar at once, so the next size starts from an empty stage.
    g.avatar().clear();
  }
}

TEST(AvatarShow, AnAvatarShownWithoutAParentOutlivesTheSceneChange) {
  AvatarGame g;
  g.avatar().show({.exp = AvatarShow::TELLING});
  // With no parent given, the avatar goes to the stage's top group and not into a scene.
  EXPECT_EQ(g.avatar().group()->parent(), &g.stage().top());
  g.avatar().clear();
  EXPECT_FALSE(g.avatar().shown());
  EXPECT_TRUE(g.avatars().empty());
}

// ---- the downloaded lines

std::string scrambled(const std::string& text) {
  // A new generator with a fixed seed gives the same bytes for the same text. The game in these
  // tests is started with another seed and still reads them, so the seeds need not match.
  GameRandom random(7);
  return Base64(random).encodeEncrypt(text);
}

json lineSet(double version, const std::string& mark) {
  json info = json::array();
  // Eight lists of one line each, named by mark and index, such as remote0 to remote7; the text
  // alone tells which set and which list it came from.
  for (int t = 0; t < 8; ++t) info.push_back(json::array({mark + std::to_string(t)}));
  return {{"version", version}, {"info", info}};
}

// The game's server for the lines: the body it answers with, and how often it was asked.
struct LinesServer {
  LinesServer() {
    // The handler runs on the server's thread while the test reads and changes the members, hence
    // the mutex and the atomic counter. It holds this, so the object must stay where it was built.
    server.server().Get("/says", [this](const httplib::Request&, httplib::Response& res) {
      ++hits;
      std::lock_guard lock(mutex);
      res.status = status;
      res.set_content(body, "text/plain");
    });
  }
  void serve(std::string b, int s = 200) {
    std::lock_guard lock(mutex);
    body = std::move(b);
    status = s;
  }
  std::mutex mutex;
  std::string body;
  int status = 200;
  std::atomic<int> hits{0};
  // Declared last so that it is destroyed first: the server is gone before the mutex and the body
  // that its handler uses.
  test::LoopbackServer server;
};

// One run of the game on a documents folder, its lines from the server.
struct LinesRun {
  // The members are initialised in the order they are declared, not as listed here. The folder and
  // the vector come before the capture, and the capture before the engine and the app, so messages
  // from start-up are caught and have somewhere to go.
  LinesRun(const test::TempFolder& docs, const json& config)
      : log([this](std::string_view tag, std::string_view message) {
          if (tag == AvatarSays::kTag) lines.push_back(std::string(message));
        }),
        engine(headlessConfig(docs, tmp, "desktop")),
        platform(engine),
        app(engine, platform.services(), AppOptions{.seed = 1, .configFile = configFile(config)}) {
    app.start();
    engine.advance(0);
  }
  // Called while app is being initialised, so it may use only members declared before it; tmp is
  // one.
  std::string configFile(const json& config) {
    const std::string path = tmp.path() + "/config.json";
    std::ofstream(path) << config.dump();
    return path;
  }
  // The lines the avatar settles on at its first show, after any download has ended.
  AvatarLines firstShow() {
    app.avatarShow().show({.exp = AvatarShow::TELLING});
    // Copied before the wait, so the result shows what this run uses even if a newer set is stored
    // meanwhile.
    AvatarLines used = app.avatarShow().lines();
    // At most 50 steps of 100 ms. A download that never ends does not hang the test; the loop
    // gives up and the caller's own checks decide.
    for (int i = 0; i < 50 && app.avatarSays().downloading(); ++i) engine.advance(100);
    return used;
  }
  test::TempFolder tmp;
  std::vector<std::string> lines;  // what the avatar's lines logged
  engine::LogCapture log;
  engine::Engine engine;
  app::DesktopPlatform platform;
  App app;
};

struct RemoteLines : ::testing::Test {
  LinesServer server;
  // Belongs to the test and not to a run, so several runs on it act as successive launches of one
  // installation.
  test::TempFolder docs;
  // The second value is the lowest version that still counts as current; a stored set below it
  // causes a download.
  json config(int minVersion = 1) {
    return {{"avatarSaysLink", server.server.url("/says")}, {"extraInfoVer", minVersion}};
  }
  // An absent file gives nullopt, which keeps it apart from a file that is there but empty.
  std::optional<std::string> stored() {
    std::ifstream in(std::filesystem::path(docs.path()) / AvatarSays::kFile);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void store(const std::string& text) {
    std::ofstream(std::filesystem::path(docs.path()) / AvatarSays::kFile) << text;
  }
  // at() throws on an empty set, which fails the test instead of reading past the end.
  static std::string firstLine(const AvatarLines& l) { return l.info.at(0).at(0); }
};

TEST_F(RemoteLines, WithTheAddressXxxNothingIsDownloadedAndTheBuiltInLinesServe) {
  // The server has a good set ready, so a count of zero requests shows that the address alone
  // prevented the download.
  server.serve(scrambled(lineSet(5, "remote").dump()));
  LinesRun run(docs, {{"avatarSaysLink", "xxx"}});
  EXPECT_EQ(firstLine(run.firstShow()), firstLine(AvatarShow::builtInLines()));
  EXPECT_EQ(server.hits, 0);
  EXPECT_FALSE(stored());
}

TEST_F(RemoteLines, TheFirstRunDownloadsTheNextRunUsesWhatCame) {
  const std::string set = scrambled(lineSet(1, "remote").dump());
  server.serve(set);
  {
    // The inner scope ends this run completely before the next one opens the same folder.
    LinesRun run(docs, config());
    EXPECT_EQ(firstLine(run.firstShow()), firstLine(AvatarShow::builtInLines()));
    EXPECT_EQ(server.hits, 1);
    // The file holds the body exactly as it was sent, still scrambled; it is decoded again when a
    // run reads it.
    EXPECT_EQ(stored(), set);
    // Lines that arrive during a run wait for the next.
    run.app.avatarShow().show({.exp = AvatarShow::TELLING});
    EXPECT_EQ(firstLine(run.app.avatarShow().lines()), firstLine(AvatarShow::builtInLines()));
  }
  LinesRun next(docs, config());
  EXPECT_EQ(firstLine(next.firstShow()), "remote0");
  EXPECT_EQ(server.hits, 1);  // current: no new download
}

TEST_F(RemoteLines, AStaleSetServesThisRunWhileItsSuccessorDownloads) {
  // Version 1 is below the minimum of 2 used in this test, so the set is stale but still usable.
  store(scrambled(lineSet(1, "old").dump()));
  const std::string fresh = scrambled(lineSet(2, "new").dump());
  server.serve(fresh);
  {
    LinesRun run(docs, config(2));
    EXPECT_EQ(firstLine(run.firstShow()), "old0");
    EXPECT_EQ(server.hits, 1);
    EXPECT_EQ(stored(), fresh);
  }
  LinesRun next(docs, config(2));
  EXPECT_EQ(firstLine(next.firstShow()), "new0");
  // The second run finds version 2, which meets the minimum, so the count stays at one.
  EXPECT_EQ(server.hits, 1);
}

TEST_F(RemoteLines, ADownloadThatDoesNotCheckOutIsIgnoredWholeWithOneLine) {
  // Each of these starts as a valid set of version 3, newer than the required 2, and breaks a
  // single rule. A refusal can therefore come only from that rule, not from the age of the set.
  json numberLine = lineSet(3, "x");
  numberLine["info"][2] = json::array({"fine", 42});
  json sevenLists = lineSet(3, "x");
  sevenLists["info"].erase(sevenLists["info"].begin());
  json longLine = lineSet(3, "x");
  // One byte over the limit, the smallest length that must be refused.
  longLine["info"][4] = json::array({std::string(AvatarSays::kMaxLineBytes + 1, 'a')});
  json unknownFace = lineSet(3, "x");
  unknownFace["exps"] = json::array();
  // Only the list at index 5 holds an 11, one above the highest expression; the other seven are
  // valid, so one wrong entry must sink the whole set.
  for (int t = 0; t < 8; ++t) unknownFace["exps"].push_back(json::array({t == 5 ? 11 : 1}));
  json noVersion = lineSet(3, "x");
  noVersion["version"] = "3";
  json big = lineSet(3, "x");
  // The padding alone is as long as the cap, so with the rest of the JSON around it the body is
  // certain to exceed it.
  big["pad"] = std::string(AvatarSays::kCap, 'p');
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"not scrambled JSON", "this is not what the server sends"},
      {"bad JSON", scrambled("{\"version\": 3, \"info\": [")},
      {"a line that is a number", scrambled(numberLine.dump())},
      {"seven lists", scrambled(sevenLists.dump())},
      {"an over-long line", scrambled(longLine.dump())},
      {"an unknown expression", scrambled(unknownFace.dump())},
      {"a version that is a text", scrambled(noVersion.dump())},
      {"oversized", scrambled(big.dump())},
  };
  const std::string old = scrambled(lineSet(1, "old").dump());
  for (const auto& [name, body] : cases) {
    SCOPED_TRACE(name);
    // Over the stored, stale set: it stays, and stays in use.
    store(old);
    // The same body answers all three runs of this case, as a refused download is asked for again
    // while no current set is stored.
    server.serve(body);
    {
      LinesRun run(docs, config(2));
      EXPECT_EQ(firstLine(run.firstShow()), "old0");
      EXPECT_EQ(stored(), old);
      // One bad download logs a single line under the avatar's tag, whichever check refused it.
      EXPECT_EQ(run.lines.size(), 1u);
    }
    // A later launch shows that the refused body did not reach the folder in any form that would
    // be used.
    LinesRun next(docs, config(2));
    EXPECT_EQ(firstLine(next.firstShow()), "old0");
    // With nothing stored: nothing is, and the built-in lines serve.
    std::filesystem::remove(std::filesystem::path(docs.path()) / AvatarSays::kFile);
    {
      LinesRun run(docs, config(2));
      EXPECT_EQ(firstLine(run.firstShow()), firstLine(AvatarShow::builtInLines()));
      EXPECT_FALSE(stored());
    }
  }
}

TEST_F(RemoteLines, AFailedDownloadLeavesTheStoredSet) {
  const std::string old = scrambled(lineSet(1, "old").dump());
  store(old);
  // An error status with an empty body: version 1 is stale under config(2), so the run asks, and
  // must keep the file when it gets this.
  server.serve("", 500);
  LinesRun run(docs, config(2));
  EXPECT_EQ(firstLine(run.firstShow()), "old0");
  EXPECT_EQ(stored(), old);
}

TEST_F(RemoteLines, ASetWithItsOwnExpressionsUsesThem) {
  json set = lineSet(1, "x");
  set["exps"] = json::array();
  // Each list holds the same single expression, so the result does not depend on which template is
  // used or which entry is drawn.
  for (int t = 0; t < 8; ++t) set["exps"].push_back(json::array({AvatarShow::NO_PINS}));
  store(scrambled(set.dump()));
  LinesRun run(docs, config());
  // Called for its effect: the first show settles which lines this run uses, and sayTemp() then
  // draws its face from them.
  run.firstShow();
  run.app.avatarShow().sayTemp(nullptr, AvatarShow::tempSuper);
  EXPECT_EQ(run.app.avatarShow().expression(), AvatarShow::NO_PINS);
  // Version 1 meets the default minimum of 1, so the stored set is current and the server is not
  // asked.
  EXPECT_EQ(server.hits, 0);
}

}  // namespace
}  // namespace tarvok::game::uitest
