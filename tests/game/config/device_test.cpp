#include <gtest/gtest.h>

#include "game/config/comm_device.h"

namespace tarvok::game {
namespace {

DeviceFacts iphone(const char* arch, int w, int h) {
  return DeviceFacts{
      .modelName = "iPhone", .architecture = arch, .pixelWidth = w, .pixelHeight = h};
}
DeviceFacts android(double wIn, double hIn, int w = 1080, int h = 1920,
                    const char* model = "Pixel") {
  return DeviceFacts{.modelName = model,
                     .architecture = "arm64-v8a",
                     .pixelWidth = w,
                     .pixelHeight = h,
                     .widthInches = wIn,
                     .heightInches = hIn};
}

TEST(CommDevice, TallIsTwiceAsHighOrMore) {
  EXPECT_TRUE(CommDevice(android(2.5, 5.0, 1000, 2000)).isTall);
  EXPECT_FALSE(CommDevice(android(2.5, 5.0, 1000, 1999)).isTall);
}

TEST(CommDevice, PlatformFamilies) {
  CommDevice ipad(DeviceFacts{
      .modelName = "iPad", .architecture = "iPad7,5", .pixelWidth = 1536, .pixelHeight = 2048});
  EXPECT_TRUE(ipad.isiOS);
  EXPECT_TRUE(ipad.is_iPad);
  EXPECT_FALSE(ipad.isIphoneX);
  EXPECT_FALSE(ipad.isAndroid);
  CommDevice kindle(android(4, 6, 800, 1280, "KFTT"));
  EXPECT_TRUE(kindle.isAndroid);
  EXPECT_TRUE(kindle.isKindleFire);
  EXPECT_FALSE(kindle.isGoogle);
  EXPECT_TRUE(CommDevice(android(4, 6, 800, 1280, "Kindle Fire")).isKindleFire);
  EXPECT_TRUE(CommDevice(android(4, 6, 800, 1280, "BNRV200")).isNook);
  CommDevice sim(DeviceFacts{
      .modelName = "iPhone", .architecture = "x86_64", .pixelWidth = 750, .pixelHeight = 1334});
  EXPECT_TRUE(sim.isXcodeSim);
  EXPECT_TRUE(CommDevice(iphone("iPhone7,2", 640, 960)).isIphone4Size);
}

// A phone is notched when its screen has a notch: the pixel height decides, and with no
// height known, the generations that have one. The iPhone 8 (generation 10, variants 1, 2, 4,
// 5) and every one-digit generation have none.
TEST(CommDevice, TheNotchFollowsTheScreenNotTheGenerationsDigits) {
  struct Case {
    const char* arch;
    int h;
    bool notched;
  };
  const Case cases[] = {
      {"iPhone10,3", 2436, true},  {"iPhone12,1", 1792, true},   // X; 11
      {"iPhone11,6", 2688, true},  {"iPhone13,1", 2340, true},   // XS Max; 12 mini
      {"iPhone15,3", 2796, true},  {"iPhone8,1", 2436, true},    // taller; the height alone
      {"iPhone10,1", 1334, false}, {"iPhone10,5", 1920, false},  // the 8 and 8 Plus
      {"iPhone9,1", 1334, false},  {"iPhone3,1", 960, false},    // the 7; the iphone4 profile
      {"iPhone", 1334, false},     {"iPhone12,8", 1334, false},  // unknown text; the SE
      {"iPhone10,6", 0, true},     {"iPhone10,4", 0, false},     // no height: the generation
      {"iPhone12,8", 0, false},    {"iPhone14,2", 0, true},
      {"iPhone7,2", 0, false},     {"iPhone", 0, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CommDevice(iphone(c.arch, 1125, c.h)).isIphoneX, c.notched) << c.arch << " " << c.h;
  }
}

TEST(CommDevice, ContentSize) {
  // Tall: 1422 high, width from the aspect.
  EXPECT_EQ(CommDevice(iphone("iPhone10,3", 1125, 2436)).contentSize(), (ContentSize{657, 1422}));
  // Android 3.9 inches high: 1422 high; 3.8 and not tall: 800 wide.
  EXPECT_EQ(CommDevice(android(2.2, 3.9, 480, 800)).contentSize(), (ContentSize{853, 1422}));
  EXPECT_EQ(CommDevice(android(2.1, 3.8, 480, 800)).contentSize(), (ContentSize{800, 1333}));
  EXPECT_EQ(CommDevice(iphone("iPhone3,1", 640, 960)).contentSize(), (ContentSize{800, 1200}));
  CommDevice ipad(DeviceFacts{.modelName = "iPad", .pixelWidth = 1536, .pixelHeight = 2048});
  EXPECT_EQ(ipad.contentSize(), (ContentSize{1067, 1422}));
}

TEST(CommDevice, SimulatorHasNoInchesAndIsNoTablet) {
  DeviceFacts f = android(5, 9);  // would be a tablet on a device
  f.isSimulator = true;
  f.pixelWidth = 450;
  f.pixelHeight = 800;
  CommDevice d(f);
  EXPECT_FALSE(d.androidHeightInches);
  EXPECT_FALSE(d.isAndroidTablet);
  EXPECT_EQ(d.contentSize(), (ContentSize{800, 1422}));
  EXPECT_TRUE(CommDevice(android(5, 9)).isAndroidTablet);
  EXPECT_FALSE(CommDevice(android(2.7, 4.8)).isAndroidTablet);
}

TEST(CommDevice, ReleaseNumberAndSafeArea) {
  DeviceFacts f = android(2.7, 4.8);
  f.versionText = "4.32";
  f.safeArea = {44, 0, 34, 0};
  CommDevice d(f);
  EXPECT_EQ(d.getMyReleaseNumber(), 4.32);
  EXPECT_EQ(d.safeAreaTop, 0);
  d.calcSafeArea();
  EXPECT_EQ(d.safeAreaTop, 44);
  EXPECT_EQ(d.safeAreaBottom, 34);
  f.versionText = "4.3.2";
  EXPECT_FALSE(CommDevice(f).getMyReleaseNumber());
  f.isSimulator = true;
  EXPECT_EQ(CommDevice(f).getMyReleaseNumber(), 1.0);
}

}  // namespace
}  // namespace tarvok::game
