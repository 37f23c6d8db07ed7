// The shell through the real binary: fresh and pre-seeded documents folders, a loopback time
// server, the stores and the platform events as the driver reports them.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "support/DriverProcess.h"

namespace tarvok::game {
namespace {

using nlohmann::json;
using test::DriverProcess;
using test::TempFolder;

// Answers every request with the given "Date" header (or none), on a free loopback port. A
// few lines of socket code, so the test needs no server library.
class TimeServer {
 public:
  // The socket is already listening when the thread starts, and the members declared after thread_
  // are initialised before this body runs. A client that connects before serve() reaches accept
  // waits in the backlog, so url() can be used as soon as the constructor returns.
  explicit TimeServer(std::optional<std::string> date) : date_(std::move(date)) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port. getsockname below reads back the one it chose, in
    // network byte order, hence the ntohs.
    addr.sin_port = 0;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    ::listen(fd_, 8);
    thread_ = std::thread([this] { serve(); });
  }
  // The order matters: stop_ ends the loop after an answer in progress, shutdown wakes an accept
  // that is still blocked, and its negative result makes serve() return. The join comes last,
  // because destroying a std::thread that is still joinable terminates the process.
  ~TimeServer() {
    stop_ = true;
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    thread_.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  int hits() const { return hits_; }

 private:
  // Handles one connection at a time and one request per connection, on the server's own thread.
  void serve() {
    while (!stop_) {
      int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      std::string req;
      char buf[1024];
      // A request may arrive in several pieces, so reading goes on until the blank line that ends
      // the headers; a body is not waited for. If the peer closes early, the loop ends and the
      // request is still counted and answered.
      while (req.find("\r\n\r\n") == std::string::npos) {
        ssize_t n = ::recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        req.append(buf, static_cast<size_t>(n));
      }
      // Counted before the answer goes out, so a client that has its answer is already included in
      // hits().
      ++hits_;
      std::string res = "HTTP/1.1 200 OK\r\n";
      if (date_) res += "Date: " + *date_ + "\r\n";
      // The length 2 is that of the body "ok". "Connection: close" tells the client not to reuse a
      // connection that is closed right after the send.
      res += "Content-Length: 2\r\nConnection: close\r\n\r\nok";
      ::send(c, res.data(), res.size(), MSG_NOSIGNAL);
      ::close(c);
    }
  }

  // Empty means the answer carries no "Date" header at all; any text is sent as it is, even one
  // that is no date.
  std::optional<std::string> date_;
  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  // Atomic, since the server thread counts while the test thread reads.
  std::atomic<int> hits_{0};
};

// The temporary stream closes at the end of the statement, so the file is complete before a driver
// started afterwards reads it. An existing file of that name is replaced.
void writeFile(const std::string& dir, const std::string& name, const json& value) {
  std::ofstream(std::filesystem::path(dir) / name) << value.dump();
}

// Returns copies in their original order, which the tests rely on when they index the result. An
// event without a "kind" counts as the empty string and is passed over.
std::vector<json> ofKind(const json& events, const std::string& kind) {
  std::vector<json> out;
  for (const auto& e : events) {
    if (e.value("kind", "") == kind) out.push_back(e);
  }
  return out;
}

TEST(ShellDriver, FreshInstallationHoldsTheFreshWalletAndStoresOnlyTheNotificationsMark) {
  TempFolder data;
  DriverProcess d({"--data-dir", data.path()});
  d.send({{"cmd", "advance"}, {"ms", 5000}});
  json s = d.send({{"cmd", "state"}});
  ASSERT_TRUE(s.value("ok", false)) << s.dump();
  // The whole object is compared, so an extra or missing wallet entry fails as well as a wrong
  // number.
  EXPECT_EQ(s["wallet"], (json{{"pins", 12},
                               {"hintRadar", 3},
                               {"hintCompass", 3},
                               {"hintThree", 3},
                               {"spins", 1},
                               {"dailySpins", 1}}));
  EXPECT_FALSE(s["clockSynced"].get<bool>());  // headless without a time source
  // Checked twice: the driver reports null for the store, and the folder holds no file of that
  // name.
  for (const char* f : {"EventRecorder", "coins", "aches", "level_mapper"}) {
    EXPECT_TRUE(s["files"][f].is_null()) << f;
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(data.path()) / f)) << f;
  }
  // Setting up notifications marks that the player was asked, and the home screen counts its
  // check of the game services' runtime; nothing else is stored.
  EXPECT_EQ(s["files"]["settings1"], (json{{"googleServiceCheckCount", 1}, {"notiAsked2", true}}));
  EXPECT_EQ(d.finish(), 0);
}

TEST(ShellDriver, ANewDayOnTheNetworkClockGrantsTheSpinCountsTheDayAndReschedulesReminders) {
  // 22:30 UTC is already the 23rd in Riyadh (day 357).
  TimeServer server("Tue, 22 Dec 2026 22:30:00 GMT");
  TempFolder data;
  writeFile(data.path(), "coins",
            {{"resources",
              {{"pins", 12},
               {"hintRadar", 3},
               {"hintCompass", 3},
               {"hintThree", 3},
               {"spins", 0},
               {"dailySpins", 0}}}});
  writeFile(data.path(), "settings1",
            {{"wheelLastSpin", "2026-12-22"}, {"lastOpenedDay", 356}, {"aggregateOpens", 2}});
  // The wall clock is set three weeks off, at 1 December (day 335), so the 23rd and day 357
  // expected below can come only from the server's date.
  DriverProcess d({"--data-dir", data.path(), "--time-source", server.url(), "--timezone",
                   "Asia/Riyadh", "--wallclock", "2026-12-01T00:00:00Z"});
  d.send({{"cmd", "advance"}, {"ms", 1000}});
  json s = d.send({{"cmd", "state"}});
  ASSERT_TRUE(s["clockSynced"].get<bool>()) << s.dump();
  // The stored wallet had 0 of both, and the stored last spin is of the 22nd. At 22:30 UTC plus
  // three hours it is 01:30 on the 23rd in Riyadh, so one daily spin is granted.
  EXPECT_EQ(s["wallet"]["spins"], 1);
  EXPECT_EQ(s["wallet"]["dailySpins"], 1);
  EXPECT_EQ(s["files"]["settings1"]["wheelLastSpin"], "2026-12-23");
  EXPECT_EQ(s["files"]["settings1"]["lastOpenedDay"], 357);
  // Day 357 differs from the stored 356, so this opening adds one to the stored 2.
  EXPECT_EQ(s["files"]["settings1"]["aggregateOpens"], 3);
  // The grant must reach the saved store, not just the wallet in memory.
  EXPECT_EQ(s["files"]["coins"]["resources"]["spins"], 1);

  json events = d.send({{"cmd", "events"}})["events"];
  auto requests = ofKind(events, "httpRequest");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0]["url"], server.url());
  // The wallet changed in the foreground: everything cancelled, then the return reminders
  // (12 pins: no pins-full reminder).
  size_t cancel = events.size();
  // There is no break, so the last cancellation wins. An index still equal to events.size() means
  // none was found, which the assertion below catches before the index is used.
  for (size_t i = 0; i < events.size(); ++i) {
    if (events[i]["kind"] == "notificationsCancelled") cancel = i;
  }
  ASSERT_LT(cancel, events.size()) << events.dump();
  std::vector<json> after(events.begin() + static_cast<long>(cancel) + 1, events.end());
  auto scheduled = ofKind(after, "notificationScheduled");
  ASSERT_EQ(scheduled.size(), 3u) << events.dump();
  const std::string pinsFull = "لقد إمتلأ رصيدك من المحاولات, العب الآن !";
  // The three delays are 1, 3 and 7 days less 300 s: 86400 - 300 = 86100, 259200 - 300 = 258900
  // and 604800 - 300 = 604500. The first carries the same text as the pins-full reminder, so the
  // delay and the count of three tell them apart.
  EXPECT_EQ(scheduled[0]["seconds"], 86100);
  EXPECT_EQ(scheduled[0]["alert"], pinsFull);
  EXPECT_EQ(scheduled[1]["seconds"], 258900);
  EXPECT_EQ(scheduled[2]["seconds"], 604500);
  EXPECT_EQ(scheduled[2]["alert"], "أين أنت يا معلم! نحن بإنتظارك!");
  for (const auto& n : scheduled) {
    EXPECT_EQ(n["badge"], 10);
    EXPECT_EQ(n["sound"], "noti.mp3");
  }

  // Resuming syncs no more: the clock synchronises once per run.
  d.send({{"cmd", "suspend"}});
  d.send({{"cmd", "resume"}});
  d.send({{"cmd", "advance"}, {"ms", 2000}});
  // The first list held one request and this one must hold none, so the events command is expected
  // to hand over just what came since it was last asked. The server's own count confirms it from
  // the other side.
  EXPECT_TRUE(ofKind(d.send({{"cmd", "events"}})["events"], "httpRequest").empty());
  EXPECT_EQ(server.hits(), 1);
  EXPECT_EQ(d.finish(), 0);
}

TEST(ShellDriver, FewPinsScheduleThePinsFullReminderAtTheRightSecond) {
  TimeServer server("Tue, 22 Dec 2026 10:00:00 GMT");
  TempFolder data;
  // A build mark at this very moment on the up-time account, so nothing is credited.
  writeFile(data.path(), "settings1",
            {{"totalUpTime", 0},
             {"sessionUpTime", 0},
             {"pinGenLastUpTime", 3600.24},
             {"wheelLastSpin", "2026-12-21"}});
  writeFile(data.path(), "coins",
            {{"resources",
              {{"pins", 4},
               {"hintRadar", 3},
               {"hintCompass", 3},
               {"hintThree", 3},
               {"spins", 0},
               {"dailySpins", 0}}}});
  // With no up-time option the driver's reading is 3600 s plus the 240 ms offset. Both stored
  // up-times are 0, so the account stands at 3600.24 s, equal to the build mark: 0 s have passed
  // and the wallet stays at 4 pins.
  DriverProcess d({"--data-dir", data.path(), "--time-source", server.url()});
  d.send({{"cmd", "advance"}, {"ms", 500}});
  json events = d.send({{"cmd", "events"}})["events"];
  // The pins-full reminder is expected first, ahead of any return reminders. Its text alone would
  // not prove it, as the first return reminder uses the same one.
  auto scheduled = ofKind(events, "notificationScheduled");
  ASSERT_FALSE(scheduled.empty()) << events.dump();
  // 6 pins missing × 120 s + 60 s.
  EXPECT_EQ(scheduled[0]["seconds"], 780) << events.dump();
  EXPECT_EQ(scheduled[0]["alert"], "لقد إمتلأ رصيدك من المحاولات, العب الآن !");
  EXPECT_EQ(d.finish(), 0);
}

TEST(ShellDriver, PinsBuiltWhileAwayAreCreditedOnTheUpTimeAccount) {
  TempFolder data;
  // The last run was suspended 600 s ago on this boot (reading 3600 s + the 240 ms offset now),
  // at account value 5000 s, with a build mark at that moment.
  writeFile(data.path(), "settings1",
            {{"totalUpTime", 5000}, {"sessionUpTime", 3000240}, {"pinGenLastUpTime", 5000}});
  writeFile(data.path(), "coins",
            {{"resources",
              {{"pins", 3},
               {"hintRadar", 3},
               {"hintCompass", 3},
               {"hintThree", 3},
               {"spins", 1},
               {"dailySpins", 1}}}});
  // "sessionUpTime" is in milliseconds, the other two in seconds. The account now reads 5000 +
  // (3600240 - 3000240) / 1000 = 5600 s, which is 600 s past the mark at 5000.
  DriverProcess d({"--data-dir", data.path(), "--time-source", "off", "--uptime-ms", "3600000"});
  // One millisecond short of 3000 nothing is credited yet; the next step of 1 ms reaches it. The 3
  // s spent waiting don't change the sum: 603 / 120 still gives 5 whole pins, so 3 become 8.
  d.send({{"cmd", "advance"}, {"ms", 2999}});
  EXPECT_EQ(d.send({{"cmd", "state"}})["wallet"]["pins"], 3);
  d.send({{"cmd", "advance"}, {"ms", 1}});
  json s = d.send({{"cmd", "state"}});
  EXPECT_EQ(s["wallet"]["pins"], 8);  // 600 s / 120 s
  EXPECT_EQ(s["files"]["coins"]["resources"]["pins"], 8);
  // The credit rests on the up-time alone, so it works with the time source off.
  EXPECT_FALSE(s["clockSynced"].get<bool>());
  EXPECT_EQ(d.finish(), 0);
}

TEST(ShellDriver, ADateHeaderMissingOrUnparsableLeavesTheClockUnsynced) {
  // The two cases are no header at all and a header that is no date. Each gets its own server and
  // driver, because the clock synchronises once per run.
  for (std::optional<std::string> date :
       {std::optional<std::string>(), std::optional<std::string>("soon")}) {
    TimeServer server(date);
    DriverProcess d({"--time-source", server.url()});
    d.send({{"cmd", "advance"}, {"ms", 1000}});
    EXPECT_FALSE(d.send({{"cmd", "state"}})["clockSynced"].get<bool>());
    EXPECT_EQ(d.finish(), 0);
  }
}

TEST(ShellDriver, BackAtTheHomeScreenExitsAndOtherKeysPass) {
  DriverProcess d;
  EXPECT_FALSE(d.send({{"cmd", "key"}, {"name", "a"}})["consumed"].get<bool>());
  EXPECT_TRUE(d.send({{"cmd", "key"}, {"name", "back"}})["consumed"].get<bool>());
  auto exits = ofKind(d.send({{"cmd", "events"}})["events"], "exit");
  EXPECT_EQ(exits.size(), 1u);
  d.finish();
}

// The home button slides the level scene out in 300 ms: a back press before the menu stands
// does nothing (the menu has already cleared the way back, so it would exit the game); once
// the menu stands, one press exits.
TEST(ShellDriver, BackWhileTheHomeButtonSlidesToTheMenuDoesNotExit) {
  struct Case {
    int afterMs;
    bool exits;
  };
  // Three presses fall inside the 300 ms slide, the last of them 20 ms before its end, and one
  // comes 100 ms after it.
  for (const Case c : {Case{0, false}, Case{120, false}, Case{280, false}, Case{400, true}}) {
    SCOPED_TRACE(c.afterMs);
    TempFolder data;
    writeFile(data.path(), "settings1", {{"maxSolvedLevelKey", 40}});
    DriverProcess d({"--data-dir", data.path(), "--guidance", "off", "--ads", "off"});
    ASSERT_TRUE(d.send({{"cmd", "tapOn"}, {"name", "playButton"}}).value("ok", false));
    d.send({{"cmd", "advance"}, {"ms", 3000}});
    // Makes sure the level scene is really up; otherwise the later check for the menu could pass
    // without any slide.
    ASSERT_EQ(d.send({{"cmd", "state"}})["scene"], "scene_level");
    ASSERT_TRUE(d.send({{"cmd", "tapOn"}, {"name", "homeButton"}}).value("ok", false));
    d.send({{"cmd", "advance"}, {"ms", c.afterMs}});
    // The press is consumed in all four cases, also when it does nothing, so the exit event
    // checked below is what tells them apart.
    EXPECT_TRUE(d.send({{"cmd", "key"}, {"name", "back"}})["consumed"].get<bool>());
    // Lets the slide finish even when the press came at 0 ms, so the scene is read once the menu
    // stands.
    d.send({{"cmd", "advance"}, {"ms", 1000}});
    EXPECT_EQ(d.send({{"cmd", "state"}})["scene"], "scene_main_menu");
    EXPECT_EQ(ofKind(d.send({{"cmd", "events"}})["events"], "exit").size(), c.exits ? 1u : 0u);
    d.finish();
  }
}

TEST(ShellDriver, SuspendRegistersTheUpTimeAndRecordsIt) {
  TempFolder data;
  DriverProcess d({"--data-dir", data.path(), "--wallclock", "2026-12-22T10:00:00Z"});
  d.send({{"cmd", "advance"}, {"ms", 10000}});
  d.send({{"cmd", "suspend"}});
  json s = d.send({{"cmd", "state"}});
  // 10:00:00 UTC on 22 December 2026 is 1797933600 in Unix seconds, and the 10 s advanced make it
  // 1797933610.
  EXPECT_EQ(s["files"]["EventRecorder"]["appSuspended"], 1797933610);
  EXPECT_EQ(s["files"]["EventRecorder"]["appSuspended_n"], 1);
  // In milliseconds: the starting reading 3600000, the 240 offset and the 10000 advanced.
  EXPECT_EQ(s["files"]["settings1"]["sessionUpTime"], 3610240);
  d.finish();
}

}  // namespace
}  // namespace tarvok::game

namespace tarvok::game {
namespace {

TEST(ShellDriver, ConfigurationFileValuesApplyAndAWrongTypeFallsBackToTheDefault) {
  TempFolder data;
  writeFile(data.path(), "settings1",
            {{"totalUpTime", 5000}, {"sessionUpTime", 3000240}, {"pinGenLastUpTime", 5000}});
  writeFile(data.path(), "coins",
            {{"resources",
              {{"pins", 3},
               {"hintRadar", 3},
               {"hintCompass", 3},
               {"hintThree", 3},
               {"spins", 1},
               {"dailySpins", 1}}}});
  // 200 s a pin; a limit that is not a number counts as the default 10.
  writeFile(data.path(), "config.json", {{"pinGenTime", 200}, {"pinGenLimit", "lots"}});
  // The same stores as in the test of pins built while away, where the default 120 s a pin gives
  // 8. Here 600 / 200 = 3 pins come on top of 3, so a result of 6 shows that the file was read.
  // The bad limit next to it must not spoil the good value.
  DriverProcess d({"--data-dir", data.path(), "--config",
                   (std::filesystem::path(data.path()) / "config.json").string()});
  d.send({{"cmd", "advance"}, {"ms", 3000}});
  EXPECT_EQ(d.send({{"cmd", "state"}})["wallet"]["pins"], 6);  // 600 s / 200 s
  EXPECT_EQ(d.finish(), 0);
}

TEST(ShellDriver, TheBuiltCatalogueLoadsFromTheResources) {
  DriverProcess d;
  json s = d.send({{"cmd", "state"}});
  ASSERT_TRUE(s.value("ok", false)) << s.dump();
  // Every record of the authored catalogue, none skipped.
  std::ifstream in(std::string(TARVOK_SOURCE_DIR) + "/content/puzzles.json");
  // With exceptions off, text that cannot be parsed gives a discarded value, which is not an
  // array, so the next assertion reports it instead of a throw.
  json authored = json::parse(in, nullptr, false);
  ASSERT_TRUE(authored.is_array());
  // A lower bound, so that the comparison below cannot pass on a catalogue that has shrunk or is
  // empty.
  EXPECT_GE(authored.size(), 320u);
  EXPECT_EQ(s["catalogue"]["records"], authored.size());
  EXPECT_EQ(d.finish(), 0);
}

// A damaged installation that lost one puzzle's picture: the level that puzzle would serve
// takes the next puzzle, with its picture on screen, rather than a question over nothing.
TEST(ShellDriver, APuzzleWhosePictureIsMissingIsDealtAsNoPuzzle) {
  namespace fs = std::filesystem;
  const fs::path res(TARVOK_RES_DIR);
  TempFolder copy, data;
  for (const auto& e : fs::directory_iterator(res)) {
    // Everything but the picture folder is linked whole. "x" has to be a real folder in the copy,
    // since leaving a picture out of a linked one would mean deleting it from the real resources.
    if (e.path().filename() != "x")
      fs::create_directory_symlink(e.path(), fs::path(copy.path()) / e.path().filename());
  }
  fs::create_directory(fs::path(copy.path()) / "x");
  std::ifstream in(res / "puzzles.json");
  const json all = json::parse(in);
  // The list counts from 0 and levels from 1, so index 1 is the puzzle of level 2.
  const std::string lost = all[1]["image"];  // level 2's
  for (const auto& e : fs::directory_iterator(res / "x")) {
    if (e.path().filename() != lost)
      fs::create_symlink(e.path(), fs::path(copy.path()) / "x" / e.path().filename());
  }
  // With level 1 as the highest solved, the play button opens level 2, the one whose picture is
  // gone.
  writeFile(data.path(), "settings1", {{"maxSolvedLevelKey", 1}});
  DriverProcess d(
      {"--data-dir", data.path(), "--res-dir", copy.path(), "--guidance", "off", "--ads", "off"});
  ASSERT_TRUE(d.send({{"cmd", "tapOn"}, {"name", "playButton"}}).value("ok", false));
  d.send({{"cmd", "advance"}, {"ms", 3000}});
  const json s = d.send({{"cmd", "state"}});
  // The level number stays 2 while the puzzle moves on to 3, whose record is all[2]. The picture
  // on screen must be that record's too.
  EXPECT_EQ(s["level"], 2);
  EXPECT_EQ(s["puzzle"], 3) << s.dump();
  const json shown = d.send({{"cmd", "find"}, {"name", "qImage"}})["matches"];
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]["image"], "x/" + all[2]["image"].get<std::string>());
  EXPECT_EQ(d.finish(), 0);
}

TEST(ShellDriver, PlatformInstalledSetsTheSocialAppsOfTheDevice) {
  DriverProcess d({"--installed", "twitter,whatsapp"});
  EXPECT_EQ(d.send({{"cmd", "state"}})["installed"], json({"twitter", "whatsapp"}));
  struct Step {
    json command;
    bool ok;
    json installed;  // the apps the stand-in reports installed after the step
  };
  // The steps run in order on one driver, so each starts from what the last accepted one left. The
  // second repeats "whatsapp" and expects it once, in alphabetical order; the third uses "list" in
  // place of "apps".
  const Step steps[] = {
      {{{"service", "installed"}, {"apps", json::array()}}, true, json::array()},
      {{{"service", "installed"}, {"apps", {"whatsapp", "instagram", "whatsapp"}}},
       true,
       {"instagram", "whatsapp"}},
      {{{"service", "installed"}, {"list", {"twitter"}}}, true, {"twitter"}},
      // Refused steps change nothing.
      {{{"service", "installed"}}, false, nullptr},
      {{{"service", "installed"}, {"apps", "twitter"}}, false, nullptr},
      {{{"service", "installed"}, {"apps", {"twitter", 3}}}, false, nullptr},
  };
  for (const auto& step : steps) {
    json c = step.command;
    c["cmd"] = "platform";
    json a = d.send(c);
    // The fallback is the opposite of what is expected, so an answer without "ok" fails in both
    // directions.
    EXPECT_EQ(a.value("ok", !step.ok), step.ok) << c.dump() << " -> " << a.dump();
    if (step.ok) {
      EXPECT_EQ(a["installed"], step.installed) << c.dump();
    }
  }
  // Had a refused step been applied in part, such as the list of "twitter" and 3, or cleared the
  // apps, it would show here.
  EXPECT_EQ(d.send({{"cmd", "state"}})["installed"], json({"twitter"}));  // the last accepted
  EXPECT_EQ(d.finish(), 0);
}

TEST(ShellDriver, UnknownOrMissingPlatformServicesAreRefusedByName) {
  DriverProcess d;
  json a = d.send({{"cmd", "platform"}, {"service", "teleporter"}});
  // Falls back to true, so an answer that lacks "ok" does not pass for a refusal.
  EXPECT_FALSE(a.value("ok", true));
  EXPECT_NE(a.value("error", "").find("teleporter"), std::string::npos) << a.dump();
  a = d.send({{"cmd", "platform"}});
  EXPECT_FALSE(a.value("ok", true));
  EXPECT_NE(a.value("error", "").find("service"), std::string::npos) << a.dump();
  EXPECT_TRUE(d.send({{"cmd", "state"}}).value("ok", false));  // and the driver goes on
  EXPECT_EQ(d.finish(), 0);
}

}  // namespace
}  // namespace tarvok::game
