// The game's pictures as a player sees them on screen, read back from screenshots at scale 1:
// the name on the home screen, made of two pictures that meet edge to edge, reads as one word,
// and the buy dialog's no-ads and restore rows say what they do, clear of the price.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/render/PixelImage.h"
#include "support/DriverProcess.h"

namespace tarvok::game {
namespace {

using engine::PixelImage;
using nlohmann::json;
using test::DriverProcess;
using test::TempFolder;
namespace fs = std::filesystem;

struct Box {
  double x = 0, y = 0, w = 0, h = 0;
  bool overlaps(const Box& o) const {
    return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
  }
};

Box boundsOf(const json& match) {
  const auto& b = match["bounds"];
  return {b[0].get<double>(), b[1].get<double>(), b[2].get<double>(), b[3].get<double>()};
}

// The one visible match; fails the test when there is none or more.
Box find(DriverProcess& d, const std::string& field, const std::string& value) {
  const json matches = d.send({{"cmd", "find"}, {field, value}})["matches"];
  EXPECT_EQ(matches.size(), 1u) << field << " " << value;
  return matches.empty() ? Box{} : boundsOf(matches[0]);
}

bool near(uint32_t px, std::array<int, 3> rgb, int tolerance) {
  return std::abs(PixelImage::red(px) - rgb[0]) <= tolerance &&
         std::abs(PixelImage::green(px) - rgb[1]) <= tolerance &&
         std::abs(PixelImage::blue(px) - rgb[2]) <= tolerance;
}

// The dark teal of the name's outline and of the rows' words.
constexpr std::array<int, 3> kOutline = {0x0d, 0x3a, 0x41};
constexpr std::array<int, 3> kYellow = {0xf7, 0xb6, 0x00};

bool titleInk(uint32_t px) {
  return near(px, kOutline, 20) || near(px, kYellow, 40);
}

PixelImage screenshot(DriverProcess& d, const TempFolder& dir, const std::string& name) {
  const std::string path = (fs::path(dir.path()) / name).string();
  EXPECT_TRUE(d.send({{"cmd", "screenshot"}, {"path", path}, {"scale", 1}}).value("ok", false));
  auto shot = engine::readPng(path);
  EXPECT_TRUE(shot) << path;
  return shot ? *shot : PixelImage{};
}

std::vector<std::string> flags(const std::string& device) {
  return {"--device", device, "--seed", "1", "--time-source", "off", "--guidance", "off"};
}

class Artwork : public ::testing::TestWithParam<const char*> {};

TEST_P(Artwork, TheNameOnTheHomeScreenReadsAsOneWord) {
  DriverProcess d(flags(GetParam()));
  TempFolder dir;
  d.send({{"cmd", "advance"}, {"ms", 4000}});  // both halves have slid in and settled
  const Box first = find(d, "name", "title1"), second = find(d, "name", "title2");
  // "طر" on the right, "فوك" on the left, meeting edge to edge.
  ASSERT_NEAR(second.x + second.w, first.x, 0.01);
  const PixelImage shot = screenshot(d, dir, "home.png");
  ASSERT_GT(shot.width, 0);
  const int seam = static_cast<int>(first.x + 0.5);
  const int top = static_cast<int>(first.y), bottom = static_cast<int>(first.y + first.h);
  auto inkAt = [&](int x, int y) { return titleInk(shot.at(x, y)); };
  // No gap opens between the halves: every column about the seam holds some of the name.
  for (int x = seam - 30; x < seam + 30; ++x) {
    bool any = false;
    for (int y = top; y < bottom && !any; ++y) any = inkAt(x, y);
    EXPECT_TRUE(any) << "an empty column " << x - seam << " from the seam";
  }
  // The tail of ر runs on across the seam under ف, as in the written word: a stroke crosses it.
  int crossing = 0;
  for (int y = top; y < bottom; ++y)
    if (inkAt(seam - 3, y) && inkAt(seam + 2, y)) ++crossing;
  EXPECT_GE(crossing, 8) << "no stroke runs across the seam";
}

TEST_P(Artwork, TheNoAdsAndRestoreRowsSayWhatTheyDoClearOfThePrice) {
  DriverProcess d(flags(GetParam()));
  TempFolder dir;
  // A long price from the store, as a phone in another currency shows it.
  d.send({{"cmd", "platform"}, {"service", "store"}, {"prices", {{"tarvok_hints_5", "٣٫٩٩ ر.س"}}}});
  d.send({{"cmd", "scene"}, {"name", "scene_level"}});
  d.send({{"cmd", "advance"}, {"ms", 3000}});
  ASSERT_TRUE(d.send({{"cmd", "tapOn"}, {"name", "addPinsButton"}}).value("ok", false));
  d.send({{"cmd", "advance"}, {"ms", 1500}});
  ASSERT_TRUE(d.send({{"cmd", "tapOn"}, {"name", "offer.buy"}}).value("ok", false));
  d.send({{"cmd", "advance"}, {"ms", 1500}});
  const PixelImage shot = screenshot(d, dir, "buy.png");
  ASSERT_GT(shot.width, 0);

  struct Row {
    const char* picture;
    const char* price;  // the price label's name, or none
  };
  for (const Row row :
       {Row{"button_buy_pins_5.png", "buyRow5.price"}, Row{"button_buy_pins_6.png", nullptr}}) {
    SCOPED_TRACE(row.picture);
    // Where the row's words lie in its picture: the dark teal ink.
    auto picture = engine::readPng(fs::path(TARVOK_RES_DIR) / "res/ui" / row.picture);
    ASSERT_TRUE(picture);
    int minX = picture->width, maxX = -1, minY = picture->height, maxY = -1, ink = 0;
    for (int y = 0; y < picture->height; ++y)
      for (int x = 0; x < picture->width; ++x) {
        const uint32_t px = picture->at(x, y);
        if (PixelImage::alpha(px) < 250 || !near(px, kOutline, 12)) continue;
        ++ink;
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
      }
    ASSERT_GT(ink, 1000) << "the row's picture carries no words";
    // The same place on screen.
    const Box image = find(d, "image", row.picture);
    const double sx = image.w / picture->width, sy = image.h / picture->height;
    const Box words{image.x + minX * sx, image.y + minY * sy, (maxX - minX + 1) * sx,
                    (maxY - minY + 1) * sy};
    if (row.price) {
      const json price = d.send({{"cmd", "find"}, {"name", row.price}})["matches"];
      ASSERT_EQ(price.size(), 1u);
      EXPECT_EQ(price[0]["text"], "٣٫٩٩ ر.س");
      EXPECT_FALSE(boundsOf(price[0]).overlaps(words)) << "the price lies over the words";
    }
    // Nothing covers them: the screen shows about as much of their ink as the picture holds.
    int shown = 0;
    for (int y = static_cast<int>(words.y); y < words.y + words.h; ++y)
      for (int x = static_cast<int>(words.x); x < words.x + words.w; ++x)
        if (near(shot.at(x, y), kOutline, 20)) ++shown;
    EXPECT_GT(shown, 0.5 * ink * sx * sy) << "the words do not show on screen";
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, Artwork, ::testing::Values("desktop", "iphonex"));

}  // namespace
}  // namespace tarvok::game
