/*
 * Checks the table of simulated devices and the desktop implementation of the system services. The
 * desktop tests pass an event log into DesktopSystem and then read that log, so opening an address
 * or asking to exit is observed as a recorded event. Accepted addresses must leave an event and
 * refused ones must leave none.
 */
#include "engine/system/System.h"

#include <gtest/gtest.h>

#include "engine/core/EventLog.h"
#include "engine/core/Log.h"

namespace tarvok::engine {
namespace {

TEST(DeviceProfiles, EveryNamedProfileHasItsScreen) {
  struct Case {
    const char* name;
    int w, h;
    bool simulator;
    const char* modelStart;
  } cases[] = {
      {"desktop", 450, 800, true, "D"},     {"iphone4", 640, 960, false, "iP"},
      {"iphonex", 1125, 2436, false, "iP"}, {"ipad", 1536, 2048, false, "iPad"},
      {"android", 1080, 1920, false, "P"},  {"android-small", 480, 800, false, "G"},
      {"kindle", 1200, 1920, false, "KF"},
  };
  for (const auto& c : cases) {
    auto p = deviceProfileNamed(c.name);
    ASSERT_TRUE(p) << c.name;
    EXPECT_EQ(p->pixelWidth, c.w) << c.name;
    EXPECT_EQ(p->pixelHeight, c.h) << c.name;
    EXPECT_EQ(p->isSimulator, c.simulator) << c.name;
    // rfind with position 0 can match only at the start, so this is a prefix test: "iPad" must
    // begin the model, not merely occur in it.
    EXPECT_EQ(p->model.rfind(c.modelStart, 0), 0u) << c.name;
  }
  EXPECT_GT(deviceProfileNamed("iphonex")->safeArea.top, 0);
  EXPECT_FALSE(deviceProfileNamed("toaster").has_value());
  // Ties the number of profiles to the seven cases above, so adding a profile means adding a case
  // and raising this count.
  EXPECT_EQ(deviceProfileNames().size(), 7u);
}

TEST(DesktopSystem, HeadlessRecordsAddressesAndLaunchesNothing) {
  EventLog log;
  DesktopSystem sys(true, *deviceProfileNamed("desktop"), log);
  EXPECT_TRUE(sys.openURL("https://example.org/page?a=1&b=2"));
  EXPECT_TRUE(sys.openURL("mailto:team@example.org"));
  auto events = log.take();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0]["kind"], "openURL");
  EXPECT_EQ(events[0]["address"], "https://example.org/page?a=1&b=2");
  sys.requestExit();
  EXPECT_TRUE(sys.exitRequested());
  // The earlier take() emptied the log, which is why the exit event is at index 0 and not behind
  // the two openURL events.
  EXPECT_EQ(log.take()[0]["kind"], "exit");
}

TEST(DesktopSystem, AddressesThatReachTheMachineAreRefused) {
  EventLog log;
  DesktopSystem sys(true, *deviceProfileNamed("desktop"), log);
  LogCapture quiet;
  // The list covers local files, bare paths, an option-like string, a script scheme, missing
  // schemes, an embedded newline and a scheme that starts with a digit.
  for (const char* bad : {"file:///etc/passwd", "/usr/bin/xterm", "--help", "javascript:alert(1)",
                          "", "noscheme", "https://ok\nsecond-line", "1http://x"}) {
    EXPECT_FALSE(sys.openURL(bad)) << bad;
  }
  EXPECT_EQ(log.size(), 0u);
  EXPECT_TRUE(DesktopSystem::acceptableAddress("itms-apps://itunes.apple.com/app/id1"));
}

}  // namespace
}  // namespace tarvok::engine
