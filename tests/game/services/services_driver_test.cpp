// Notifications, analytics and the crash log through the real binary: a launch from a
// notification, pushed messages and the device token steered by the driver, and the
// telemetry the platform stand-ins report.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/DriverProcess.h"

namespace tarvok::game {
namespace {

using nlohmann::json;
using test::DriverProcess;
using test::TempFolder;

// This address goes into the configuration as appPageLink, and the same text is expected back in
// the openURL event. It differs from the link inside the notification, so the test can tell which
// of the two was opened.
constexpr const char* kStorePage = "https://store.example/tarvok";

// The stream is a temporary, so it is flushed and closed at the end of its statement. The file is
// therefore complete before a caller starts the driver with the returned path.
std::string writeFile(const TempFolder& dir, const std::string& name, const std::string& text) {
  std::string path = (std::filesystem::path(dir.path()) / name).string();
  std::ofstream(path) << text;
  return path;
}

// Copies the matching events in their order. An event without a kind reads as the empty string and
// is skipped instead of throwing.
std::vector<json> ofKind(const json& events, const std::string& kind) {
  std::vector<json> out;
  for (const auto& e : events) {
    if (e.value("kind", "") == kind) out.push_back(e);
  }
  return out;
}

// Asks the driver to find the text among what is on screen. An answer without ok counts as not
// shown, and the matches are looked at only after ok was true.
bool shows(DriverProcess& d, const std::string& text) {
  json a = d.send({{"cmd", "find"}, {"text", text}});
  return a.value("ok", false) && !a["matches"].empty();
}

// The release number is a string here, while other tests give it as a number, so both forms must
// announce an update. The notification's own link must lose against the configured store page.
TEST(ServicesDriver, LaunchedFromAReleaseAnnouncementOffersTheUpdateAndOpensTheStorePage) {
  TempFolder files;
  std::string config = writeFile(files, "config.json", json{{"appPageLink", kStorePage}}.dump());
  std::string launch = writeFile(files, "launch.json",
                                 json{{"kind", "remote"},
                                      {"custom",
                                       {{"type", "new release"},
                                        {"releaseNumber", "5"},
                                        {"dialogBody", "نسخة خامسة"},
                                        {"link", "https://elsewhere.example/"}}}}
                                     .dump());
  DriverProcess d({"--device", "android", "--config", config, "--launch-notification", launch});
  // The popup is looked for after a second of driver time, because it need not stand on the first
  // frame.
  d.send({{"cmd", "advance"}, {"ms", 1000}});
  EXPECT_EQ(d.send({{"cmd", "state"}})["overlay"], "popup_scene");
  EXPECT_TRUE(shows(d, "يتوفر تحديث للتطبيق"));
  EXPECT_TRUE(shows(d, "نسخة خامسة"));
  // The answer is dropped on purpose: these are the events of the launch, and the count below is
  // about what the tap on the yes button opens.
  d.send({{"cmd", "events"}});
  // An assertion, since without a successful tap the search for the opened address would say
  // nothing.
  ASSERT_TRUE(d.send({{"cmd", "tapOn"}, {"text", "نعم"}}).value("ok", false));
  d.send({{"cmd", "advance"}, {"ms", 1000}});
  auto opened = ofKind(d.send({{"cmd", "events"}})["events"], "openURL");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0]["address"], kStorePage);
  EXPECT_EQ(d.finish(), 0);
}

// The update question and a pushed message stand in the game's popup frame on every phone:
// the message wraps inside the frame, on the screen, and the two answers sit apart (without a
// frame style the text ran off both edges as one line and the buttons lay over each other).
TEST(ServicesDriver, AlertsStandInTheirFrameWithTheMessageWrappedInside) {
  TempFolder files;
  // Long enough that it can't fit one line of the popup on the devices below, which is what the
  // height check further down relies on.
  const std::string body =
      "نسخة جديدة من اللعبة متوفرة الآن مع مراحل جديدة وأكثر من مئة سؤال إضافي! حدّث الآن";
  std::string launch = writeFile(
      files, "launch.json",
      json{{"kind", "remote"},
           {"custom", {{"type", "new release"}, {"releaseNumber", 999}, {"dialogBody", body}}}}
          .dump());
  // Gives the bounds of the first node with that name as an array: left edge at 0, width at 2,
  // height at 3. A name that isn't found gives null, so callers assert on null before they index.
  auto bounds = [](DriverProcess& d, const std::string& name) {
    const json m = d.send({{"cmd", "find"}, {"name", name}})["matches"];
    return m.empty() ? json() : m[0]["bounds"];
  };
  // Compares the horizontal extent alone. For example, an inner left of 20 and width of 100 lies
  // in an outer left of 10 and width of 200, because 20 >= 10 and 120 <= 210.
  auto inside = [](const json& inner, const json& outer) {
    return inner[0] >= outer[0] && inner[0].get<double>() + inner[2].get<double>() <=
                                       outer[0].get<double>() + outer[2].get<double>();
  };
  for (const char* device : {"android-small", "iphone4", "iphonex"}) {
    SCOPED_TRACE(device);
    DriverProcess d({"--device", device, "--launch-notification", launch});
    d.send({{"cmd", "advance"}, {"ms", 1500}});
    // The width of the content area is element 0. It is read once, as both alerts of a device are
    // measured against the same screen.
    const json content = d.send({{"cmd", "state"}})["content"];
    // Pass 0 measures the update question that the launch notification opened, then closes it and
    // pushes the plain message. Pass 1 measures that message, so the order of the passes can't be
    // swapped.
    for (int alert = 0; alert < 2; ++alert) {
      SCOPED_TRACE(alert == 0 ? "update" : "message");
      const json frame = bounds(d, "dialogBg.mid"), text = bounds(d, "popup.text");
      ASSERT_FALSE(frame.is_null());
      ASSERT_FALSE(text.is_null());
      EXPECT_TRUE(inside(text, frame)) << text << " " << frame;
      EXPECT_GE(frame[0].get<double>(), 0);
      EXPECT_LE(frame[0].get<double>() + frame[2].get<double>(), content[0].get<double>());
      // One line of text stays below this height, so a taller box means that the text was broken
      // into several lines.
      EXPECT_GT(text[3].get<double>(), 100) << "the message wraps";
      if (alert == 0) {
        const json yes = bounds(d, "popup.positive"), later = bounds(d, "popup.negative");
        ASSERT_FALSE(yes.is_null());
        ASSERT_FALSE(later.is_null());
        // The right edge of the negative answer may touch the left edge of the positive one but
        // not pass it. This also fixes the order, with the negative answer on the left.
        EXPECT_LE(later[0].get<double>() + later[2].get<double>(), yes[0].get<double>());
        // The back key has to close the update question first; otherwise the second pass could
        // find the frame and text of the old popup and measure them again.
        ASSERT_TRUE(d.send({{"cmd", "key"}, {"name", "back"}}).value("ok", false));
        d.send({{"cmd", "advance"}, {"ms", 1000}});
        d.send({{"cmd", "platform"}, {"service", "push"}, {"message", body}});
        d.send({{"cmd", "advance"}, {"ms", 1000}});
      }
    }
    EXPECT_EQ(d.finish(), 0);
  }
}

// Each file must be ignored without disturbing the start: the main menu comes up, no overlay lies
// over it and the process finishes with 0. Release 1 counts as the running release, so announcing
// it offers nothing.
TEST(ServicesDriver, LaunchNotificationsThatCarryNothingTheGameUnderstandsStartPlainly) {
  struct Case {
    const char* name;
    std::string file;  // empty: no such file
  };
  const Case cases[] = {
      {"not JSON", "{\"kind\":"},
      {"another kind", R"({"kind":"url","custom":{"type":"new release","releaseNumber":9}})"},
      {"no custom data", R"({"kind":"local","alert":"hi"})"},
      {"custom data of another type", R"({"kind":"remote","custom":{"type":"promo"}})"},
      {"this very release",
       R"({"kind":"remote","custom":{"type":"new release","releaseNumber":1}})"},
      {"a missing file", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder files;
    // For the case with empty text nothing is written, and the path names a file that isn't in the
    // fresh folder.
    std::string path =
        c.file.empty() ? files.path() + "/none.json" : writeFile(files, "n.json", c.file);
    DriverProcess d({"--device", "android", "--launch-notification", path});
    d.send({{"cmd", "advance"}, {"ms", 1000}});
    json s = d.send({{"cmd", "state"}});
    EXPECT_EQ(s["scene"], "scene_main_menu");
    EXPECT_TRUE(s["overlay"].is_null()) << s["overlay"];
    EXPECT_EQ(d.finish(), 0);
  }
}

// Registration takes two steps. The launch asks for it, seen as one pushRegister event, but the
// state stays unregistered until the platform delivers a device token.
TEST(ServicesDriver, APhoneStartsThePushServiceRegistersWithTheTokenAndShowsPushedMessages) {
  DriverProcess d({"--device", "android"});
  json events = d.send({{"cmd", "events"}})["events"];
  EXPECT_EQ(ofKind(events, "pushStarted").size(), 1u);
  EXPECT_EQ(ofKind(events, "pushRegister").size(), 1u);
  EXPECT_EQ(ofKind(events, "pushInAppMessages").at(0)["shown"], true);
  json s = d.send({{"cmd", "state"}});
  // Compares the whole object, so an extra or missing field in the push state fails here too.
  EXPECT_EQ(s["push"], (json{{"started", true},
                             {"registered", false},
                             {"inAppMessages", true},
                             {"tags", json::object()}}));
  EXPECT_EQ(s["files"]["settings1"]["notiAsked2"], true);

  EXPECT_EQ(d.send({{"cmd", "platform"},
                    {"service", "pushToken"},
                    {"token", "a1b2c3d4e5f6a7b8c9d0"}})["answered"],
            true);
  // Advancing by 0 ms still turns the loop once, and that turn is when the token is taken in.
  d.send({{"cmd", "advance"}, {"ms", 0}});
  EXPECT_EQ(d.send({{"cmd", "state"}})["push"]["registered"], true);

  // A message is shown on the next turn, between two line breaks, under the game's name.
  EXPECT_EQ(
      d.send({{"cmd", "platform"}, {"service", "push"}, {"message", "مرحبا بالجميع"}})["queued"],
      true);
  // Queued is not yet shown: the popup must not appear inside the platform command itself, but on
  // a later turn.
  EXPECT_FALSE(shows(d, "مرحبا بالجميع"));
  d.send({{"cmd", "advance"}, {"ms", 500}});
  EXPECT_TRUE(shows(d, "مرحبا بالجميع"));
  EXPECT_TRUE(shows(d, "طرفوك!"));
  EXPECT_TRUE(shows(d, "حسناً"));
  EXPECT_EQ(d.finish(), 0);
}

// Custom data of a known type with a newer release number takes the place of the message. Other
// types, and custom data that isn't an object, fall back to the plain message.
TEST(ServicesDriver, PushedPayloadsDecideWhatThePlayerSees) {
  struct Case {
    const char* name;
    json fields;
    std::string seen;     // a text on screen afterwards
    std::string notSeen;  // a text that must not be there
  };
  const Case cases[] = {
      {"a release announcement replaces the message",
       {{"message", "رسالة"}, {"custom", {{"type", "new release"}, {"releaseNumber", 2}}}},
       "يتوفر تحديث للتطبيق",
       "رسالة"},
      {"custom data of another type leaves the message",
       {{"message", "رسالة"}, {"custom", {{"type", "promo"}}}},
       "رسالة",
       "يتوفر تحديث"},
      {"a malformed payload leaves the message",
       {{"message", "رسالة"}, {"custom", "oops"}},
       "رسالة",
       "يتوفر تحديث"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new process for each case keeps a popup of one payload from being found while the next is
    // checked.
    DriverProcess d({"--device", "android"});
    // The case holds the payload fields alone; the command and service names are added to a copy.
    json cmd = c.fields;
    cmd["cmd"] = "platform";
    cmd["service"] = "push";
    EXPECT_EQ(d.send(cmd)["queued"], true);
    d.send({{"cmd", "advance"}, {"ms", 500}});
    EXPECT_TRUE(shows(d, c.seen));
    EXPECT_FALSE(shows(d, c.notSeen));
    EXPECT_EQ(d.finish(), 0);
  }
}

// The driver started without a device option has no push service, so a pushed message is answered
// with queued false. The notiAsked2 setting is stored all the same, as on the phone.
TEST(ServicesDriver, TheSimulatorHasNoPushServiceButKeepsItsReminders) {
  DriverProcess d;
  json s = d.send({{"cmd", "state"}});
  EXPECT_EQ(s["push"]["started"], false);
  EXPECT_EQ(s["files"]["settings1"]["notiAsked2"], true);
  EXPECT_TRUE(ofKind(d.send({{"cmd", "events"}})["events"], "pushStarted").empty());
  EXPECT_EQ(d.send({{"cmd", "platform"}, {"service", "push"}, {"message", "x"}})["queued"], false);
  // Leaves time for a popup to appear, so that the missing overlay isn't just a matter of looking
  // too early.
  d.send({{"cmd", "advance"}, {"ms", 500}});
  EXPECT_TRUE(d.send({{"cmd", "state"}})["overlay"].is_null());
  EXPECT_EQ(d.finish(), 0);
}

TEST(ServicesDriver, MistypedPushServicesAreRefused) {
  DriverProcess d({"--device", "android"});
  const json refused[] = {
      {{"service", "push"}, {"message", 3}},
      {{"service", "push"}, {"active", "yes"}},
      {{"service", "pushToken"}},
      {{"service", "pushToken"}, {"token", 5}},
  };
  // Taken by value, because the command name is added and the table is const.
  for (json c : refused) {
    c["cmd"] = "platform";
    json a = d.send(c);
    // The default is true here, so an answer that lacks ok fails the test instead of passing as a
    // refusal.
    EXPECT_FALSE(a.value("ok", true)) << c.dump();
    // The error text has to name the refused service, which tells a wrong field from an unknown
    // command.
    EXPECT_NE(a.value("error", "").find(c["service"].get<std::string>()), std::string::npos)
        << a.dump();
  }
  // Neither a missing token nor a number in its place may leave the phone registered.
  EXPECT_EQ(d.send({{"cmd", "state"}})["push"]["registered"], false);
  EXPECT_EQ(d.finish(), 0);
}

// Breadcrumb lines and the start events of both services go into one list, so the comparison fixes
// their order against each other and not just within each kind.
TEST(ServicesDriver, TheStartUpAndEveryLifecycleEventLeaveTheirBreadcrumbsInOrder) {
  DriverProcess d;
  d.send({{"cmd", "suspend"}});
  d.send({{"cmd", "resume"}});
  d.send({{"cmd", "advance"}, {"ms", 2000}});
  std::vector<std::string> seen;
  const json events = d.send({{"cmd", "events"}})["events"];
  for (const auto& e : events) {
    std::string k = e["kind"];
    if (k == "crashLog") seen.push_back(e["line"]);
    if (k == "crashReportingStarted" || k == "analyticsStarted") seen.push_back(k);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "crashReportingStarted", "analyticsStarted", "app event applicationStart",
                      "app event applicationSuspend", "app event applicationResume"}));
  EXPECT_EQ(d.finish(), 0);
}

// The switch holds back analytics alone; crash reporting must still start exactly once with the
// same configuration.
TEST(ServicesDriver, AnalyticsNotStartedAtLaunchWhenTheConfigurationSaysSo) {
  TempFolder files;
  std::string config = writeFile(files, "config.json", json{{"fbAnalyInit", false}}.dump());
  DriverProcess d({"--config", config});
  json events = d.send({{"cmd", "events"}})["events"];
  EXPECT_TRUE(ofKind(events, "analyticsStarted").empty());
  EXPECT_EQ(ofKind(events, "crashReportingStarted").size(), 1u);
  EXPECT_EQ(d.finish(), 0);
}

}  // namespace
}  // namespace tarvok::game
