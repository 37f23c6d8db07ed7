// The game-services sign-in through the real binary: the player's answer steered with
// `platform gameServices`, what the game then sends, and what it remembers across runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/DriverProcess.h"

namespace tarvok::game {
namespace {

using nlohmann::json;
using test::DriverProcess;
using test::TempFolder;

constexpr const char* kLevelsBoard = "CgkIqorvilTarvokEAIQAQ";
constexpr const char* kComboBoard = "CgkIqorvilTarvokEAIQAg";
constexpr const char* kMapId = "CgkIqorvilTarvokEAIQDw";
constexpr const char* kCouponId = "CgkIqorvilTarvokEAIQGg";

// The stream is a temporary, so the file is closed when the statement ends and a game started
// afterwards finds it complete. The folder must already exist.
void writeFile(const std::string& dir, const std::string& name, const json& value) {
  std::ofstream(std::filesystem::path(dir) / name) << value.dump();
}

// The game-services events, each as "operation" with its main field.
std::vector<std::string> serviceCalls(const json& events) {
  std::vector<std::string> out;
  for (const auto& e : events) {
    if (e.value("kind", "") != "gameServices") continue;
    std::string s = e["operation"].get<std::string>();
    // The fixed order of this list, not the order in the event, decides the text: operation, then
    // board or achievement id, then number.
    for (const char* f : {"service", "result", "leaderboard", "achievement"}) {
      if (e.contains(f) && e[f].is_string()) s.append(" ").append(e[f].get<std::string>());
    }
    if (e.contains("score")) s.append(" ").append(e["score"].dump());
    // A progress of 3 held as a floating-point number dumps as "3.0". A null one adds nothing, so
    // an outright unlock ends with its id.
    if (e.contains("progress") && !e["progress"].is_null())
      s.append(" ").append(e["progress"].dump());
    out.push_back(std::move(s));
  }
  return out;
}

// A player past level 10 (the Android auto-login level) with two reports waiting.
void seedPlayer(const std::string& dir) {
  // These become the scores sent after an accepted sign-in: 12 for the levels board, 4 for the
  // combo board.
  writeFile(dir, "settings1",
            {{"maxSolvedLevelKey", 12}, {"maxCombos", 4}, {"Ach_submitedLvls", 12}});
  // A number waits as progress, true as a plain unlock; both stay queued until a sign-in succeeds.
  writeFile(dir, "aches", {{"achIdToInc", {{kMapId, 3}, {kCouponId, true}}}});
}

TEST(GameServicesDriver, TheStartSignInAcceptedCancelledOrFailed) {
  struct Case {
    const char* answer;
    std::vector<std::string> after;  // the calls once the answer arrived
    bool signedIn;
    int refusals;
    // Whether achIdToInc still holds the two reports afterwards.
    bool queueKept;
  };
  // Only a cancel counts as a refusal. A failure sends nothing either, but leaves no refusal
  // behind.
  const std::vector<Case> cases = {
      {"accept",
       {"signInAnswer accepted", std::string("setHighScore ") + kLevelsBoard + " 12",
        std::string("setHighScore ") + kComboBoard + " 4",
        std::string("unlockAchievement ") + kMapId + " 3.0",
        std::string("unlockAchievement ") + kCouponId},
       true,
       0,
       false},
      {"cancel", {"signInAnswer cancelled"}, false, 1, true},
      {"fail", {"signInAnswer failed"}, false, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    TempFolder data;
    seedPlayer(data.path());
    DriverProcess d({"--data-dir", data.path(), "--device", "android"});
    // The silent sign-in left at the start; the service answers only as the clock moves.
    json reply = d.send({{"cmd", "platform"}, {"service", "gameServices"}, {"signIn", c.answer}});
    ASSERT_TRUE(reply.value("ok", false)) << reply.dump();
    EXPECT_EQ(reply["signIn"], c.answer);
    EXPECT_FALSE(reply["signedIn"].get<bool>());
    // Reading the events also takes them: the later read expects only what came after the answer,
    // without these two calls.
    EXPECT_EQ(serviceCalls(d.send({{"cmd", "events"}})["events"]),
              (std::vector<std::string>{"init google", "login"}));
    d.send({{"cmd", "advance"}, {"ms", 1000}});
    EXPECT_EQ(serviceCalls(d.send({{"cmd", "events"}})["events"]), c.after);

    json s = d.send({{"cmd", "state"}});
    const json& recorder = s["files"]["EventRecorder"];
    if (c.refusals) {
      EXPECT_EQ(recorder["gcWasRefused_n"], c.refusals) << recorder.dump();
    } else {
      // With no refusal the counter is absent rather than zero, and the whole store may be
      // missing, which reads as null.
      EXPECT_TRUE(recorder.is_null() || !recorder.contains("gcWasRefused_n")) << recorder.dump();
    }
    // empty() is also true for null, so a drained queue passes whether the key holds an empty
    // object or is gone.
    EXPECT_EQ(s["files"]["aches"]["achIdToInc"].empty(), !c.queueKept)
        << s["files"]["aches"].dump();
    json board =
        d.send({{"cmd", "platform"}, {"service", "gameServices"}, {"score", kLevelsBoard}});
    EXPECT_EQ(board["signedIn"], c.signedIn);
    // json() is null: without a sign-in the board has neither score nor rank.
    EXPECT_EQ(board["score"], c.signedIn ? json(12) : json());
    EXPECT_EQ(board["rank"], c.signedIn ? json(1) : json());
    if (c.signedIn) {
      EXPECT_EQ(board["achievements"][kCouponId]["completed"], true);
    }
    EXPECT_EQ(d.finish(), 0);
  }
}

// All three runs share one data folder, so the refusal and the queued reports carry over from run
// to run.
TEST(GameServicesDriver, ARefusalIsRememberedForFiveMinutesAcrossRuns) {
  TempFolder data;
  seedPlayer(data.path());
  {
    DriverProcess d({"--data-dir", data.path(), "--wallclock", "2026-12-22T10:00:00Z"});
    d.send({{"cmd", "platform"}, {"service", "gameServices"}, {"signIn", "cancel"}});
    d.send({{"cmd", "advance"}, {"ms", 1000}});
    EXPECT_EQ(d.send({{"cmd", "state"}})["files"]["EventRecorder"]["gcWasRefused_n"], 1);
    EXPECT_EQ(d.finish(), 0);
  }
  struct Run {
    const char* wallclock;
    bool signsIn;
  };
  // The order matters: the start at exactly five minutes must leave the queue alone, so that the
  // one a second later still has reports to send.
  for (const Run& r : {Run{"2026-12-22T10:05:00Z", false}, Run{"2026-12-22T10:05:01Z", true}}) {
    SCOPED_TRACE(r.wallclock);
    DriverProcess d({"--data-dir", data.path(), "--wallclock", r.wallclock});
    d.send({{"cmd", "advance"}, {"ms", 1000}});
    auto calls = serviceCalls(d.send({{"cmd", "events"}})["events"]);
    // No answer is steered here, so the default, accept, applies and the login also empties the
    // queue.
    EXPECT_EQ(std::find(calls.begin(), calls.end(), "login") != calls.end(), r.signsIn);
    EXPECT_EQ(d.send({{"cmd", "state"}})["files"]["aches"]["achIdToInc"].empty(), r.signsIn);
    EXPECT_EQ(d.finish(), 0);
  }
}

TEST(GameServicesDriver, ANewPlayerIsNotSignedInAndBadCommandsChangeNothing) {
  DriverProcess d;
  d.send({{"cmd", "advance"}, {"ms", 1000}});
  auto calls = serviceCalls(d.send({{"cmd", "events"}})["events"]);
  EXPECT_EQ(calls, (std::vector<std::string>{"init tarvok"}));  // the simulator's start only
  // In turn: an unknown answer, a non-string answer, a non-string board, a value without a board,
  // a fractional value, and a valid answer beside a bad value.
  const std::vector<json> bad = {
      {{"cmd", "platform"}, {"service", "gameServices"}, {"signIn", "maybe"}},
      {{"cmd", "platform"}, {"service", "gameServices"}, {"signIn", 1}},
      {{"cmd", "platform"}, {"service", "gameServices"}, {"score", 5}},
      {{"cmd", "platform"}, {"service", "gameServices"}, {"value", 5}},
      {{"cmd", "platform"}, {"service", "gameServices"}, {"score", "lb"}, {"value", 1.5}},
      {{"cmd", "platform"},
       {"service", "gameServices"},
       {"signIn", "cancel"},
       {"score", "lb"},
       {"value", "x"}},
  };
  for (const auto& c : bad) {
    json reply = d.send(c);
    // The default is true, so a reply lacking "ok" fails the check too.
    EXPECT_FALSE(reply.value("ok", true)) << c.dump();
    EXPECT_TRUE(reply.contains("error")) << c.dump();
  }
  json now = d.send({{"cmd", "platform"}, {"service", "gameServices"}, {"score", "lb"}});
  // The last bad command carried a valid "cancel"; still reading "accept" shows that a command is
  // rejected whole, not applied up to its bad field.
  EXPECT_EQ(now["signIn"], "accept");
  EXPECT_TRUE(now["score"].is_null());
  // The same board with a whole number is taken, so the refusals above came from their arguments.
  json set =
      d.send({{"cmd", "platform"}, {"service", "gameServices"}, {"score", "lb"}, {"value", 30}});
  EXPECT_EQ(set["score"], 30);
  EXPECT_EQ(d.finish(), 0);
}

}  // namespace
}  // namespace tarvok::game
