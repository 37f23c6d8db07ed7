// The notifications handler: the payloads it understands and those it ignores, pushed
// messages, the launch notification, and the reminders living beside the push service.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/EventLog.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "game/TestKit.h"
#include "game/common/GameRandom.h"
#include "game/config/app_configuration.h"
#include "game/config/comm_device.h"
#include "game/persistence/app_settings.h"
#include "game/services/notifications_handler.h"
#include "platform/localNotifications.h"
#include "platform/pushNotifications.h"

namespace tarvok::game {
namespace {

using nlohmann::json;

// The store page and push tests run on this device, and so do most of the release cases. A release
// number has to exceed 1 to raise the update question here, which is why 2, 5, 7 and 9 ask and 1
// and 0.5 do not.
const DeviceFacts kAndroid{.modelName = "Pixel 2",
                           .architecture = "aarch64",
                           .pixelWidth = 1080,
                           .pixelHeight = 1920,
                           .heightInches = 4.8,
                           .versionText = "1.0"};
// The version is compared as one decimal number, not part by part. An announced "4.4" therefore
// counts as newer than this 4.32, although comparing the parts after the dot would put 4 below 32.
const DeviceFacts kIphone{.modelName = "iPhone",
                          .architecture = "iPhone10,3",
                          .pixelWidth = 1125,
                          .pixelHeight = 2436,
                          .versionText = "4.32"};
// The version text is set high on purpose for the cases: if the handler read 9.0 here, an
// announced release 1 would look old and no question would be asked. The case expects the
// question, so it tells the two readings apart.
const DeviceFacts kSimulator{.modelName = "Desktop Simulator",
                             .architecture = "x86_64",
                             .pixelWidth = 450,
                             .pixelHeight = 800,
                             .versionText = "9.0",
                             .isSimulator = true};

// The address is handed to the configuration in the Rig and expected back in the opened addresses.
// It differs from the addresses put in payloads, so a test can tell which source was followed.
constexpr const char* kStorePage = "https://store.example/tarvok";

// The handler with every stand-in around it, on one device.
struct Rig {
  // Members are built in the order they are declared, so each stands after the ones it is given,
  // and the body runs once the log capture is already in place. The hooks and the capture hold
  // this object's address, so a Rig has to stay where it was built and must not be copied or
  // moved.
  explicit Rig(const DeviceFacts& facts) : device(facts) {
    config.addSource("firebase", remote);
    remote.setValues({{AppConfiguration::appPageLinkKey, kStorePage}});
  }

  testkit::Files files;
  testkit::Time time;
  engine::EventLog log;
  engine::Loop loop{time.clock};
  CommDevice device;
  AppSettings settings{files.io};
  GameRandom random{1};
  JsonConfigSource remote;
  AppConfiguration config{device, settings, random};
  platform::DesktopLocalNotifications local{time.clock, log};
  platform::DesktopPushNotifications push{loop, log};
  std::vector<SystemAlert> alerts;
  std::vector<std::string> opened;
  // The hooks only record. An alert stays in the list with its onChoice callback, so a test can
  // look at its wording first and answer it later, and an address to open is noted without leaving
  // the test.
  NotificationsHandler handler{
      local,
      push,
      settings,
      config,
      device,
      NotificationsHooks{
          .showAlert = [this](SystemAlert a) { alerts.push_back(std::move(a)); },
          .openAddress =
              [this](const std::string& a) {
                opened.push_back(a);
                return true;
              },
      }};
  std::string console;
  // Each log line is kept as "tag: message", and tests search the whole text for a part of it. The
  // callback writes to the console string, so that string has to be declared before the capture:
  // it is then built earlier and destroyed later.
  engine::LogCapture capture{[this](std::string_view tag, std::string_view m) {
    console.append(tag).append(": ").append(m).push_back('\n');
  }};
};

// Being handled and asking the player are separate results. A release announcement counts as
// handled even when it is old or unreadable and nothing is asked, while a payload of another type
// or shape returns false and leaves the decision to the caller.
TEST(NotificationPayloads, ReleaseAnnouncementsAndOtherPayloads) {
  struct Case {
    const char* name;
    const DeviceFacts* device;
    json payload;
    bool handled;
    std::optional<std::string> alertText;  // the update question's body, when one is asked
    std::string console;                   // a part of what the console says
  };
  const std::string body = NotificationsHandler::kUpdateBody;
  // A release given as text may have blanks around it, but the rest must be a number as a whole: "
  // 2 " is read as 2 and asks, while "2x" is refused instead of being cut to 2. A body that is
  // blank or not text falls back to the built-in wording and does not cancel the question.
  const Case cases[] = {
      // Android compares version codes (this build: 1).
      {"a newer code",
       &kAndroid,
       {{"type", "new release"}, {"releaseNumber", 2}},
       true,
       body,
       "my release 1 latest release 2"},
      {"a newer code as text",
       &kAndroid,
       {{"type", "new release"}, {"releaseNumber", " 2 "}},
       true,
       body,
       ""},
      {"the same code",
       &kAndroid,
       {{"type", "new release"}, {"releaseNumber", 1}},
       true,
       std::nullopt,
       "my release 1 latest release 1"},
      {"an older code",
       &kAndroid,
       {{"type", "new release"}, {"releaseNumber", 0.5}},
       true,
       std::nullopt,
       ""},
      {"its own body",
       &kAndroid,
       {{"type", "new release"}, {"releaseNumber", 7}, {"dialogBody", "نسخة جديدة"}},
       true,
       std::string("نسخة جديدة"),
       ""},
      {"a body that is no text",
       &kAndroid,
       {{"type", "new release"}, {"releaseNumber", 7}, {"dialogBody", 42}},
       true,
       body,
       ""},
      {"a blank body",
       &kAndroid,
       {{"type", "new release"}, {"releaseNumber", 7}, {"dialogBody", "  "}},
       true,
       body,
       ""},
      // iOS compares the version text read as a number (this build: 4.32).
      {"a newer iOS version",
       &kIphone,
       {{"type", "new release"}, {"releaseNumber", "4.4"}},
       true,
       body,
       ""},
      {"the same iOS version",
       &kIphone,
       {{"type", "new release"}, {"releaseNumber", 4.32}},
       true,
       std::nullopt,
       ""},
      // The simulator counts as release 0, whatever its version text.
      {"the simulator",
       &kSimulator,
       {{"type", "new release"}, {"releaseNumber", 1}},
       true,
       body,
       "my release 0 latest release 1"},
      // Unreadable releases are handled, and nothing is asked.
      {"no release",
       &kAndroid,
       {{"type", "new release"}},
       true,
       std::nullopt,
       "without a readable"},
      {"a release in words",
       &kAndroid,
       {{"type", "new release"}, {"releaseNumber", "soon"}},
       true,
       std::nullopt,
       "without a readable"},
      {"a release with a tail",
       &kAndroid,
       {{"type", "new release"}, {"releaseNumber", "2x"}},
       true,
       std::nullopt,
       "without a readable"},
      {"a release in a list",
       &kAndroid,
       {{"type", "new release"}, {"releaseNumber", {2}}},
       true,
       std::nullopt,
       "without a readable"},
      // Custom data of another kind is left to the caller.
      {"another type",
       &kAndroid,
       {{"type", "promo"}, {"releaseNumber", 9}},
       false,
       std::nullopt,
       "of type \"promo\" not handled"},
      // Malformed payloads are ignored with a console line.
      {"no type", &kAndroid, {{"releaseNumber", 9}}, false, std::nullopt, "no type"},
      {"a type that is no text", &kAndroid, {{"type", 1}}, false, std::nullopt, "no type"},
      {"a text", &kAndroid, "new release", false, std::nullopt, "not an object"},
      {"a list", &kAndroid, json::array({1, 2}), false, std::nullopt, "not an object"},
      {"null", &kAndroid, nullptr, false, std::nullopt, "not an object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new Rig for each case keeps alerts and console lines of one payload from counting for the
    // next.
    Rig rig(*c.device);
    EXPECT_EQ(rig.handler.handleMsg(c.payload), c.handled);
    if (c.alertText) {
      // The count is asserted, not just expected, because the lines below index the first alert
      // and would read past an empty list.
      ASSERT_EQ(rig.alerts.size(), 1u);
      EXPECT_EQ(rig.alerts[0].title, NotificationsHandler::kUpdateTitle);
      EXPECT_EQ(rig.alerts[0].text, *c.alertText);
      EXPECT_EQ(rig.alerts[0].confirm, "نعم");
      EXPECT_EQ(rig.alerts[0].cancel, "لاحقا");
    } else {
      EXPECT_TRUE(rig.alerts.empty());
    }
    EXPECT_NE(rig.console.find(c.console), std::string::npos) << rig.console;
  }
}

// The payload carries two addresses of its own under plausible keys, and neither may be opened.
// Both answers are played: yes opens exactly the configured page, no opens nothing.
TEST(NotificationPayloads, YesOpensTheConfiguredStorePageWhateverThePayloadSays) {
  for (bool yes : {true, false}) {
    Rig rig(kAndroid);
    rig.handler.handleMsg({{"type", "new release"},
                           {"releaseNumber", 5},
                           {"link", "https://elsewhere.example/"},
                           {"url", "file:///etc/passwd"}});
    ASSERT_EQ(rig.alerts.size(), 1u);
    rig.alerts[0].onChoice(yes);
    EXPECT_EQ(rig.opened, yes ? std::vector<std::string>{kStorePage} : std::vector<std::string>{});
  }
}

TEST(NotificationPayloads, AnOverlongBodyIsCutAtALetter) {
  Rig rig(kAndroid);
  // The single leading byte shifts the two-byte letters so that the limit falls in the middle of
  // one. With letters alone, 500 of them would end exactly at byte 1000, and a cut that ignores
  // letter borders would pass too. The whole text is 1 + 700 * 2 = 1401 bytes, well over the
  // limit.
  std::string longBody = "x";
  for (int i = 0; i < 700; ++i) longBody.append("ب");  // two bytes a letter
  rig.handler.handleMsg({{"type", "new release"}, {"releaseNumber", 5}, {"dialogBody", longBody}});
  ASSERT_EQ(rig.alerts.size(), 1u);
  const std::string& shown = rig.alerts[0].text;
  EXPECT_EQ(shown.size(), 999u);  // 1 + 499 letters: the 500th would end past 1000 bytes
  // The last two bytes must form a whole letter, so no half of a cut one is left at the end.
  EXPECT_EQ(shown.substr(shown.size() - 2), "ب");
}

// What decides is whether the payload was handled, not whether it raised an alert. An announcement
// of the running release therefore shows nothing at all, even though the message had text; an
// unhandled or malformed payload lets the text through.
TEST(PushedMessages, APayloadTheGameUnderstandsReplacesTheMessage) {
  struct Case {
    const char* name;
    std::optional<std::string> text;
    json custom;
    std::vector<std::string> titles;  // the alerts shown
    std::string firstText;
  };
  const std::string update = NotificationsHandler::kUpdateTitle;
  const std::string message = NotificationsHandler::kMessageTitle;
  const Case cases[] = {
      {"a message alone", "مرحبا", nullptr, {message}, "\nمرحبا\n"},
      {"a release announcement",
       "مرحبا",
       {{"type", "new release"}, {"releaseNumber", 9}},
       {update},
       ""},
      {"an announcement of this release",
       "مرحبا",
       {{"type", "new release"}, {"releaseNumber", 1}},
       {},
       ""},
      {"other custom data", "مرحبا", {{"type", "promo"}}, {message}, "\nمرحبا\n"},
      {"a malformed payload", "مرحبا", "garbage", {message}, "\nمرحبا\n"},
      {"a payload without text", std::nullopt, {{"type", "promo"}}, {}, ""},
      {"a blank text", "  ", nullptr, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig(kAndroid);
    rig.handler.setupNotifications();
    ASSERT_TRUE(rig.push.deliver({.text = c.text, .custom = c.custom, .appInFront = true}));
    EXPECT_TRUE(rig.alerts.empty());  // on the next turn, not inside the delivery
    // Running the queued work is what brings the alert out. Without this step the list would still
    // be empty, as the check above has just shown.
    rig.loop.drainInbox();
    std::vector<std::string> titles;
    for (const auto& a : rig.alerts) titles.push_back(a.title);
    EXPECT_EQ(titles, c.titles);
    if (!c.firstText.empty()) {
      EXPECT_EQ(rig.alerts[0].text, c.firstText);
      EXPECT_EQ(rig.alerts[0].confirm, "حسناً");
      // A pushed message offers one button only, unlike the update question, which has a second
      // one for later.
      EXPECT_FALSE(rig.alerts[0].cancel);
    }
  }
}

// The mark that the question was asked is written on each device, while starting the service
// depends on the device not being a simulator.
TEST(PushSetup, TheSimulatorOnlyMarksTheQuestionAndPhonesStartThePushService) {
  for (const DeviceFacts* facts : {&kSimulator, &kAndroid, &kIphone}) {
    SCOPED_TRACE(facts->modelName);
    Rig rig(*facts);
    EXPECT_TRUE(rig.settings.get(AppSettings::notiAsked).is_null());
    rig.handler.setupNotifications();
    rig.handler.setupNotifications();  // a second setup starts nothing more
    // The mark is read back from the stored settings file, under the key used there, so this also
    // shows that setup saved it and did not just change it in memory.
    EXPECT_EQ(rig.files.readJson("settings1")["notiAsked2"], true);
    const bool phone = !facts->isSimulator;
    EXPECT_EQ(rig.push.started(), phone);
    EXPECT_EQ(rig.handler.pushStarted(), phone);
    json events = rig.log.take();
    // The whole list is compared, in order, so events from the second setup would make it too long
    // and fail. The simulator's side is an empty array because a default json value is null, which
    // does not equal an empty list.
    json expected = phone ? json{{{"kind", "pushStarted"}},
                                 {{"kind", "pushRegister"}},
                                 {{"kind", "pushInAppMessages"}, {"shown", true}}}
                          : json::array();
    EXPECT_EQ(events, expected);
    // Tags reach the service only once it is started.
    rig.handler.setTag("userProgress", "100");
    EXPECT_EQ(rig.push.tags().contains("userProgress"), phone);
  }
}

TEST(PushSetup, TheDeviceTokenNeverReachesTheConsoleWhole) {
  Rig rig(kAndroid);
  rig.handler.setupNotifications();
  // The token arrives through the loop, so registration and its console line are checked after the
  // queue has been run.
  rig.push.setToken("f00dfeedcafe0123456789abcdef");
  rig.loop.drainInbox();
  EXPECT_TRUE(rig.push.registered());
  EXPECT_NE(rig.console.find("registered for push notifications, token …cdef"), std::string::npos)
      << rig.console;
  // Both searches are needed: the one above proves that a line about the token was written, and
  // this one that its beginning did not come along with the last four characters.
  EXPECT_EQ(rig.console.find("f00dfeed"), std::string::npos) << rig.console;
}

// Reminders go through the local service and pushed messages through the push service, and the
// test acts on each in turn to show that neither disturbs the other.
TEST(PushSetup, RemindersAndPushedMessagesLiveSideBySide) {
  Rig rig(kAndroid);
  rig.handler.setupNotifications();
  rig.handler.scheduleNotification(780, {"لقد إمتلأ", 10, "noti.mp3"});
  rig.push.deliver({.text = "مرحبا", .custom = nullptr, .appInFront = true});
  rig.loop.drainInbox();
  // A pushed message leaves the reminders as they were.
  ASSERT_EQ(rig.local.pending().size(), 1u);
  EXPECT_EQ(rig.local.pending()[0].seconds, 780);
  // Cancelling every reminder does not stop pushed messages.
  rig.handler.cancelNotification();
  // One pending entry of 86100 seconds at the end means the 780 second reminder was really
  // removed; had the cancel failed, there would be two.
  rig.handler.scheduleNotification(86100, {"أين أنت", 10, "noti.mp3"});
  rig.push.deliver({.text = "ثانية", .custom = nullptr, .appInFront = false});
  rig.loop.drainInbox();
  // Both deliveries count, the one with the game in front and the one without, and the second came
  // after the reminders were cancelled.
  EXPECT_EQ(rig.alerts.size(), 2u);
  ASSERT_EQ(rig.local.pending().size(), 1u);
  EXPECT_EQ(rig.local.pending()[0].seconds, 86100);
}

TEST(LaunchNotification, EitherKindWithCustomDataGoesToTheHandler) {
  // Release 3 is newer than this build's 1, so the question appears whenever this payload reaches
  // the handler. The cases with another kind or none carry it too, so their zero alerts show that
  // the kind alone kept it out.
  const json release = {{"type", "new release"}, {"releaseNumber", 3}};
  struct Case {
    const char* name;
    json notification;
    bool handled;
    size_t alerts;
  };
  const Case cases[] = {
      {"remote", {{"kind", "remote"}, {"custom", release}}, true, 1},
      {"local", {{"kind", "local"}, {"custom", release}}, true, 1},
      {"no custom data", {{"kind", "remote"}, {"alert", "hi"}}, false, 0},
      {"custom data of another type",
       {{"kind", "remote"}, {"custom", {{"type", "promo"}}}},
       false,
       0},
      {"malformed custom data", {{"kind", "local"}, {"custom", 17}}, false, 0},
      {"another kind", {{"kind", "url"}, {"custom", release}}, false, 0},
      {"no kind", {{"custom", release}}, false, 0},
      {"not an object", "remote", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig(kAndroid);
    EXPECT_EQ(rig.handler.handleLaunch(c.notification), c.handled);
    // No loop turn is run before this count: a launch notification raises its alert inside the
    // call, where a pushed message waits for the queue.
    EXPECT_EQ(rig.alerts.size(), c.alerts);
  }
}

// Broken and absent files both give a null value, which a caller can test for, and each failure
// leaves its own console line so the two can be told apart.
TEST(LaunchNotification, AFileThatCannotBeReadGivesNothing) {
  testkit::Files files;
  engine::LogCapture quiet;
  files.writeRaw("good.json", R"({"kind":"remote","custom":{"type":"new release"}})");
  // The text breaks off after the key, so the file can be read but not parsed. The third name is
  // not written at all, which covers the failure to read.
  files.writeRaw("bad.json", "{\"kind\":");
  EXPECT_EQ(NotificationsHandler::launchNotificationFromFile(files.docPath("good.json"))["kind"],
            "remote");
  EXPECT_TRUE(
      NotificationsHandler::launchNotificationFromFile(files.docPath("bad.json")).is_null());
  EXPECT_TRUE(
      NotificationsHandler::launchNotificationFromFile(files.docPath("none.json")).is_null());
  EXPECT_NE(quiet.text().find("not JSON"), std::string::npos);
  EXPECT_NE(quiet.text().find("cannot read"), std::string::npos);
}

}  // namespace
}  // namespace tarvok::game
