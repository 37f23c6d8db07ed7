#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/core/Log.h"
#include "engine/display/Image.h"
#include "engine/display/Shapes.h"
#include "engine/display/Text.h"
#include "engine/render/FontRegistry.h"
#include "support/Golden.h"
#include "support/RenderFixture.h"

namespace tarvok::engine {
namespace {

using test::matchesGolden;
using test::RenderRig;

uint32_t opaque(int r, int g, int b) {
  return 0xff000000u | (r << 16) | (g << 8) | b;
}

int countOf(const std::string& haystack, const std::string& needle) {
  int n = 0;
  for (size_t p = haystack.find(needle); p != std::string::npos; p = haystack.find(needle, p + 1))
    ++n;
  return n;
}

// Mean x of the pixels brighter than the background: where the ink of a text lies.
double inkCentreX(const PixelImage& img) {
  double sum = 0, n = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x)
      if (PixelImage::green(img.at(x, y)) > 128) sum += x, n += 1;
  return n > 0 ? sum / n : -1;
}

std::shared_ptr<Text> addText(RenderRig& rig, TextStyle style, double x, double y) {
  auto t = rig.stage.scenes().add<Text>(rig.assets, std::move(style));
  t->setAnchor(0, 0);
  t->setPosition(x, y);
  return t;
}

// ---- Arabic text

const char* kHello = "مرحبا بالعالم";

TextStyle arabic(std::string text) {
  TextStyle s;
  s.text = std::move(text);
  s.font = "JannaLT-Regular";
  s.size = 30;
  s.align = TextAlign::Left;
  return s;
}

PixelImage renderLine(const std::string& text) {
  RenderRig rig(220, 56);
  addText(rig, arabic(text), 6, 4);
  return rig.frame();
}

TEST(ArabicText, MatchesTheShapedRightToLeftGolden) {
  EXPECT_TRUE(matchesGolden(renderLine(kHello), "arabic_text"));
}

TEST(ArabicText, GoldenTellsShapedTextFromUnshapedOrLeftToRight) {
  auto golden = readPng(test::goldenPath("arabic_text"));
  ASSERT_TRUE(golden);
  // Letters kept apart (no joining forms) and letters forced into left-to-right order are
  // what a build without shaping or bidi would draw: both must fail the comparison.
  std::string unjoined;
  for (size_t i = 0; i < std::strlen(kHello);) {
    size_t len = (static_cast<unsigned char>(kHello[i]) & 0xe0) == 0xc0 ? 2 : 1;
    unjoined.append(kHello + i, len);
    unjoined += "\u200c";  // zero-width non-joiner
    i += len;
  }
  const std::string leftToRight = "\u202d" + std::string(kHello) + "\u202c";
  for (const auto& [name, text] :
       {std::pair{"unjoined", unjoined}, std::pair{"left-to-right", leftToRight}}) {
    SCOPED_TRACE(name);
    EXPECT_GT(test::differingFraction(renderLine(text), *golden, 24), 0.02);
  }
}

TEST(ArabicText, AlignmentIsOnScreenWhateverTheDirection) {
  struct Case {
    TextAlign align;
    double lo, hi;  // where the ink centre must lie, as a share of the box
  };
  const Case cases[] = {
      {TextAlign::Left, 0.0, 0.33}, {TextAlign::Center, 0.4, 0.6}, {TextAlign::Right, 0.67, 1.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.align));
    RenderRig rig(400, 60);
    TextStyle s = arabic("سلام");
    s.wrapWidth = 400;
    s.align = c.align;
    s.color = {0, 1, 0, 1};
    addText(rig, s, 0, 0);
    const double cx = inkCentreX(rig.frame()) / 400;
    EXPECT_GE(cx, c.lo);
    EXPECT_LE(cx, c.hi);
  }
}

TEST(ArabicText, SizeComesFromTheLayout) {
  RenderRig rig(10, 10);
  Text one(rig.assets, arabic("سلام"));
  Text two(rig.assets, arabic("سلام سلام"));
  EXPECT_GT(one.width(), 10);
  EXPECT_GT(two.width(), one.width() * 1.5);
  EXPECT_GT(one.height(), 25);
  TextStyle wrapped = arabic("سلام سلام سلام سلام سلام سلام سلام سلام");
  wrapped.wrapWidth = 120;
  Text box(rig.assets, wrapped);
  EXPECT_EQ(box.width(), 120);
  EXPECT_GT(box.height(), 2.5 * one.height());
}

// Rows of the frame that hold ink (green above the black background), top to bottom.
std::vector<int> inkRows(const PixelImage& img) {
  std::vector<int> rows;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x)
      if (PixelImage::green(img.at(x, y)) > 128) {
        rows.push_back(y);
        break;
      }
  return rows;
}

// Lines follow each other at the style's line height (in font sizes; 0: the font's own, which
// for the Arabic fonts is about twice the size); a one-line text keeps the font's box, so
// whatever sits on one line stays where it was.
TEST(TextLayout, LinesAreTheStylesLineHeightApartAndOneLineKeepsItsBox) {
  struct Case {
    double lineHeight;
    double apart;  // baseline to baseline, in font sizes; 0: the one-line box's height
  };
  for (const Case c : {Case{1.5, 1.5}, Case{1.25, 1.25}, Case{0, 0}}) {
    SCOPED_TRACE(c.lineHeight);
    RenderRig rig(300, 400);
    TextStyle one = arabic("سطر");
    one.lineHeight = c.lineHeight;
    TextStyle three = one;
    three.text = "سطر\nسطر\nسطر";
    const Size single = rig.assets.measureText(one);
    EXPECT_NEAR(single.h, rig.assets.measureText(arabic("سطر")).h, 0.01);
    const double apart = c.apart > 0 ? c.apart * one.size : single.h;
    EXPECT_NEAR(rig.assets.measureText(three).h, single.h + 2 * apart, 1.0);
    // Drawn: the same word's ink starts `apart` lower on each line.
    addText(rig, three, 20, 10);
    const std::vector<int> rows = inkRows(rig.frame());
    std::vector<int> tops;
    for (size_t i = 0; i < rows.size(); ++i)
      if (i == 0 || rows[i] > rows[i - 1] + 1) tops.push_back(rows[i]);
    ASSERT_EQ(tops.size(), 3u);
    EXPECT_NEAR(tops[1] - tops[0], apart, 1.0);
    EXPECT_NEAR(tops[2] - tops[1], apart, 1.0);
  }
}

// A text's ink bounds hold every mark it draws, the hamza above and the dots below, and sit
// well inside the box, whose top and bottom leave room for marks the text does not have.
TEST(TextLayout, InkBoundsHoldEveryMarkDrawn) {
  for (const char* words : {"أحسنت", "من أول ضربة!", "إجابات\nصحيحية"}) {
    SCOPED_TRACE(words);
    RenderRig rig(300, 300);
    auto t = addText(rig, arabic(words), 30, 20);
    const Rect ink = t->inkBounds();
    ASSERT_FALSE(ink.empty());
    EXPECT_GT(ink.y, 2);
    EXPECT_LT(ink.y + ink.h, t->height() - 2);
    const PixelImage frame = rig.frame();
    int x0 = frame.width, y0 = frame.height, x1 = -1, y1 = -1;
    for (int y = 0; y < frame.height; ++y)
      for (int x = 0; x < frame.width; ++x)
        if (PixelImage::green(frame.at(x, y)) > 8) {
          x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
    ASSERT_GE(x1, 0);
    // Within a pixel of the painted ones on every side.
    EXPECT_NEAR(x0, 30 + ink.x, 1.5);
    EXPECT_NEAR(y0, 20 + ink.y, 1.5);
    EXPECT_NEAR(x1 + 1, 30 + ink.x + ink.w, 1.5);
    EXPECT_NEAR(y1 + 1, 20 + ink.y + ink.h, 1.5);
  }
  RenderRig rig(10, 10);
  EXPECT_TRUE(Text(rig.assets, arabic("")).inkBounds().empty());
}

TEST(Fonts, GameNamesAreRegisteredAndUnknownNamesFallBackOnce) {
  RenderRig rig(10, 10);
  for (const char* name : {"JannaLT-Regular", "Hind-Bold", "DroidArabicKufi-Bold", "Hayah"}) {
    EXPECT_TRUE(rig.assets.fonts().has(name)) << name;
  }
  LogCapture log;
  TextStyle s = arabic("سلام");
  Text known(rig.assets, s);
  s.font = "NoSuchFont";
  Text unknown(rig.assets, s);
  Text again(rig.assets, s);
  EXPECT_EQ(unknown.width(), known.width());
  EXPECT_EQ(countOf(log.text(), "NoSuchFont"), 1);
}

TEST(Fonts, TheDefaultIsTheFontTheAppNamesElseTheFirstByName) {
  const auto dir = std::filesystem::path(TARVOK_RES_DIR) / "fonts";
  struct Case {
    const char* given;
    const char* used;
  } cases[] = {
      {"Hayah", "Hayah"},
      {"JannaLT-Regular", "JannaLT-Regular"},
      {"NoSuchFont", "DroidArabicKufi-Bold"},
      {"", "DroidArabicKufi-Bold"},
  };
  for (const auto& c : cases) {
    FontRegistry fonts(dir, c.given);
    EXPECT_EQ(fonts.defaultName(), c.used) << c.given;
  }
}

// ---- masks and effects

TEST(Mask, LuminanceTimesAlphaCentredOnTheGroupAndNothingOutside) {
  RenderRig rig(120, 120);
  // A 40 x 40 mask: white disc of radius 15 on black; its left half mid-grey at half alpha.
  rig.picture("disc.png", 40, 40, [](int x, int y) -> uint32_t {
    const double d = std::hypot(x + 0.5 - 20, y + 0.5 - 20);
    if (d > 15) return opaque(0, 0, 0);
    return x < 20 ? 0x80404040u : 0xffffffffu;  // premultiplied
  });
  auto g = rig.stage.scenes().add<Group>();
  g->setPosition(60, 60);
  auto r = g->add<Rectangle>(120, 120);
  r->setFill({1, 0, 0, 1});
  g->setMask(MaskSpec{"disc.png", Folder::Resource, 0, 0, 1.25, 1.25});
  auto img = rig.frame();
  EXPECT_TRUE(matchesGolden(img, "mask"));
  EXPECT_EQ(img.at(70, 60), opaque(255, 0, 0));         // inside, mask white
  EXPECT_NEAR(PixelImage::red(img.at(50, 60)), 64, 4);  // luminance 0.5 x alpha 0.5
  EXPECT_EQ(img.at(60, 60 - 22), opaque(0, 0, 0));      // mask black
  EXPECT_EQ(img.at(5, 5), opaque(0, 0, 0));             // outside the mask picture
}

TEST(Iris, TheObjectIsSeeThroughInsideTheSoftDisc) {
  RenderRig rig(160, 100);
  auto back = rig.stage.scenes().add<Rectangle>(160, 100);
  back->setAnchor(0, 0);
  back->setFill({0, 0, 1, 1});
  auto cover = rig.stage.scenes().add<Rectangle>(160, 100);
  cover->setAnchor(0, 0);
  cover->setFill({1, 1, 1, 1});
  cover->setEffect(EffectKind::Iris);
  cover->iris() = IrisEffect{0.5, 0.5, 0.15, 160.0 / 100.0, 0.05};
  auto img = rig.frame();
  EXPECT_TRUE(matchesGolden(img, "iris"));
  EXPECT_EQ(img.at(80, 50), opaque(0, 0, 255));           // centre: the blue behind shows
  EXPECT_EQ(img.at(80 + 20, 50), opaque(0, 0, 255));      // within radius 0.15 x 160 = 24
  EXPECT_EQ(img.at(80, 50 + 20), opaque(0, 0, 255));      // round: same distance down
  EXPECT_EQ(img.at(80 + 34, 50), opaque(255, 255, 255));  // beyond radius + softness
  EXPECT_EQ(img.at(5, 5), opaque(255, 255, 255));

  // The same cover as a group's content goes through a layer: it must look the same.
  RenderRig layered(160, 100);
  auto b2 = layered.stage.scenes().add<Rectangle>(160, 100);
  b2->setAnchor(0, 0);
  b2->setFill({0, 0, 1, 1});
  auto g = layered.stage.scenes().add<Group>();
  auto c2 = g->add<Rectangle>(160, 100);
  c2->setAnchor(0, 0);
  c2->setFill({1, 1, 1, 1});
  g->setEffect(EffectKind::Iris);
  g->iris() = cover->iris();
  EXPECT_LT(test::differingFraction(layered.frame(), img, 8), 0.002);
}

TEST(Effects, DesaturateTurnsColoursGrey) {
  RenderRig rig(20, 20);
  auto r = rig.stage.scenes().add<Rectangle>(20, 20);
  r->setAnchor(0, 0);
  r->setFill({1, 0, 0, 1});
  r->setEffect(EffectKind::Desaturate);
  auto img = rig.frame();
  const uint32_t p = img.at(10, 10);
  EXPECT_EQ(PixelImage::red(p), PixelImage::green(p));
  EXPECT_EQ(PixelImage::green(p), PixelImage::blue(p));
  EXPECT_NEAR(PixelImage::red(p), 77, 2);
}

TEST(Alpha, AGroupFadesAsOnePicture) {
  RenderRig rig(60, 20);
  auto g = rig.stage.scenes().add<Group>();
  for (double x : {0.0, 20.0}) {
    auto r = g->add<Rectangle>(40, 20);
    r->setAnchor(0, 0);
    r->setX(x);
    r->setFill({1, 1, 1, 1});
  }
  g->setAlpha(0.5);
  auto img = rig.frame();
  // Overlapping children do not add up inside a faded group.
  EXPECT_EQ(img.at(10, 10), img.at(30, 10));
  EXPECT_NEAR(PixelImage::red(img.at(30, 10)), 128, 2);
}

// ---- pictures

TEST(Pictures, ATintMultipliesTheColoursAndKeepsTheShape) {
  RenderRig rig(40, 20);
  // Left half opaque white, right half transparent.
  rig.picture("white.png", 20, 20, [](int x, int) { return x < 10 ? 0xffffffffu : 0u; });
  for (double scale : {1.0, 1.5}) {  // drawn one to one, and resampled through the cache
    rig.stage.scenes().removeAll();
    auto img = rig.stage.scenes().add<Image>(rig.assets, "white.png");
    img->setAnchor(0, 0);
    img->setScale(scale);
    img->setTint(*Color::fromHex("#f33f3f"));
    auto frame = rig.frame();
    const uint32_t in = frame.at(4, 10), out = frame.at(17, 10);
    EXPECT_NEAR(PixelImage::red(in), 0xf3, 2) << scale;
    EXPECT_NEAR(PixelImage::green(in), 0x3f, 2) << scale;
    EXPECT_NEAR(PixelImage::blue(in), 0x3f, 2) << scale;
    EXPECT_EQ(out, frame.at(38, 10)) << "the tint does not fill the transparent part";
    ASSERT_TRUE(img->setProperty("fill.g", 1.0));
    EXPECT_EQ(img->getProperty("fill.g"), 1.0);
  }
}

// A tinted picture is drawn from a tinted copy kept of it (copied at its own size, resampled
// while it zooms): it looks as the tint drawn each time does, whole or fading, on whole pixels
// or between them.
TEST(Pictures, ATintedPictureCopiedFromItsKeptCopyLooksAsTintedEachTime) {
  RenderRig rig(60, 40);
  rig.picture("soft.png", 24, 18, [](int x, int y) -> uint32_t {
    const uint32_t a = static_cast<uint32_t>(std::min(255, (x * 23 + y * 11) % 300));
    const uint32_t c = a * ((x * 7) & 0xff) / 255;
    return (a << 24) | (c << 16) | ((a * 3 / 4) << 8) | (a / 2);
  });
  // Artwork-like: a soft-edged shape of gently changing colour.
  rig.picture("smooth.png", 24, 18, [](int x, int y) -> uint32_t {
    const double d = std::hypot(x + 0.5 - 12, (y + 0.5 - 9) * 1.3);
    const uint32_t a = static_cast<uint32_t>(std::clamp((10.5 - d) / 3, 0.0, 1.0) * 255);
    return (a << 24) | ((a * (120 + 5 * x) / 255) << 16) | ((a * (200 - 4 * y) / 255) << 8) |
           (a * 90 / 255);
  });
  auto back = rig.stage.scenes().add<Rectangle>(60, 40);
  back->setAnchor(0, 0);
  back->setFill({0.2, 0.5, 0.3, 1});
  struct Case {
    const char* file;
    double x, y, alpha;
    double scale = 1, fromScale = 1;  // zooming from one to the other: resampled each frame
  } cases[] = {{"soft.png", 20, 15, 1},
               {"soft.png", 21, 16, 0.6},
               {"soft.png", 30.5, 20.25, 1},
               {"soft.png", 30, 20, 0.3},
               {"smooth.png", 30.3, 20.6, 1, 1.6, 1.5},
               {"smooth.png", 29, 21, 0.7, 2.2, 2.4},
               {"smooth.png", 31, 19.5, 1, 1.4, 1.45}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.file << " at " << c.x << "," << c.y << " alpha " << c.alpha
                                    << " scale " << c.scale);
    rig.stage.scenes().removeAll();
    rig.stage.scenes().insert(back);
    auto img = rig.stage.scenes().add<Image>(rig.assets, c.file);
    img->setTint(*Color::fromHex("#f33f3f"));
    img->setPosition(c.x, c.y);
    img->setAlpha(c.alpha);
    img->setScale(c.fromScale);
    rig.renderer.setCaching(true);
    rig.renderer.invalidate();
    rig.renderer.render(rig.stage);
    img->setScale(c.scale);
    rig.renderer.invalidate();
    rig.renderer.render(rig.stage);  // from the kept copy
    const PixelImage kept = rig.renderer.frameImage();
    // At its own size it is copied from the kept copy, and resampled from it zooming beyond
    // 1.25 times its size; nearer its size it is sampled straight by the renderer's own
    // bilinear pass, tint and all, and keeps nothing.
    if (c.scale == c.fromScale || c.scale > 1.25) {
      EXPECT_GT(rig.renderer.cachedBytes(), 0u);
    }
    rig.renderer.setCaching(false);
    rig.renderer.invalidate();
    rig.renderer.render(rig.stage);
    const PixelImage fresh = rig.renderer.frameImage();
    int worst = 0;
    for (size_t i = 0; i < kept.argb.size(); ++i)
      for (int shift = 0; shift < 32; shift += 8)
        worst = std::max(worst, std::abs(int((kept.argb[i] >> shift) & 0xff) -
                                         int((fresh.argb[i] >> shift) & 0xff)));
    // (Resampled, tinting before or after rounds apart a little along the soft edge.)
    EXPECT_LE(worst, c.scale == c.fromScale ? 1 : 4);
  }
}

TEST(Pictures, ATurnedTintedPictureLeavesNoFrameOfItsTint) {
  // A light disc on a transparent square, tinted light and turned, over black: nothing but the
  // disc may show, not the square's edge (a placed pin turned by the compass).
  RenderRig rig(100, 100);
  rig.picture("disc.png", 40, 40, [](int x, int y) {
    return std::hypot(x + 0.5 - 20, y + 0.5 - 20) < 12 ? 0xffffffffu : 0u;
  });
  auto back = rig.stage.scenes().add<Rectangle>(100, 100);
  back->setAnchor(0, 0);
  back->setFill({0, 0, 0, 1});
  auto img = rig.stage.scenes().add<Image>(rig.assets, "disc.png");
  img->setPosition(50, 50);
  img->setScale(1.3);
  img->setTint(*Color::fromHex("#f1f1f1"));
  for (double angle : {30.0, 45.0, 170.0}) {
    img->setRotation(angle);
    auto frame = rig.frame();
    int lit = 0;
    for (int y = 0; y < 100; ++y) {
      for (int x = 0; x < 100; ++x) {
        if (std::hypot(x + 0.5 - 50, y + 0.5 - 50) < 12 * 1.3 + 2) continue;
        const uint32_t p = frame.at(x, y);
        if (PixelImage::red(p) > 1 || PixelImage::green(p) > 1 || PixelImage::blue(p) > 1) ++lit;
      }
    }
    EXPECT_EQ(lit, 0) << angle;
  }
}

TEST(Iris, NoSeamFramesTheDiscsBox) {
  // The cover is filled around the disc's box and through the gradient inside it; where the
  // box's edges fall between pixels the two parts must still meet without a lighter line.
  RenderRig rig(203, 131);
  auto back = rig.stage.scenes().add<Rectangle>(203, 131);
  back->setAnchor(0, 0);
  back->setFill({1, 1, 1, 1});
  auto cover = rig.stage.scenes().add<Rectangle>(203, 131);
  cover->setAnchor(0, 0);
  cover->setFill({0, 0, 0, 1});
  cover->setEffect(EffectKind::Iris);
  cover->iris() = IrisEffect{0.4137, 0.5219, 0.1133, 203.0 / 131.0, 0.0371};
  auto frame = rig.frame();
  const double cx = 0.4137 * 203, cy = 0.5219 * 131, outer = (0.1133 + 0.0371) * 203;
  int light = 0;
  for (int y = 0; y < 131; ++y) {
    for (int x = 0; x < 203; ++x) {
      if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) < outer + 1.5) continue;
      if (PixelImage::red(frame.at(x, y)) > 1) ++light;
    }
  }
  EXPECT_EQ(light, 0);
}

TEST(Pictures, MissingOrCorruptFilesDrawNothingAndAreLoggedOnce) {
  struct Case {
    const char* name;
    bool write;
  };
  for (const Case c : {Case{"missing.png", false}, Case{"corrupt.png", true}}) {
    SCOPED_TRACE(c.name);
    RenderRig rig(30, 30);
    if (c.write) {
      std::FILE* f = std::fopen((rig.dir() / c.name).c_str(), "wb");
      std::fputs("\x89PNG not really", f);
      std::fclose(f);
    }
    LogCapture log;
    auto a = rig.stage.scenes().add<Image>(rig.assets, c.name);
    auto b = rig.stage.scenes().add<Image>(rig.assets, c.name, Folder::Resource, 20, 20);
    b->setPosition(15, 15);
    EXPECT_FALSE(a->loaded());
    EXPECT_EQ(a->width(), 0);
    EXPECT_EQ(b->width(), 20);
    rig.frame();
    auto img = rig.frame();
    EXPECT_EQ(countOf(log.text(), c.name), 1) << log.text();
    EXPECT_EQ(img.at(15, 15), opaque(0, 0, 0));
  }
}

// The game's background JPEG with its frame header claiming another size: a picture beyond
// what can be held in memory is a corrupt picture too.
TEST(Pictures, AJpegClaimingAnImpossibleSizeDrawsNothing) {
  std::ifstream in(std::filesystem::path(TARVOK_RES_DIR) / "res/ui/background.jpg",
                   std::ios::binary);
  const std::string jpeg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(jpeg.size(), 4u);
  // Segments after the start marker: ff, marker, 16-bit length; the frame header (ffc0..ffc2)
  // holds precision, height, width.
  size_t sof = 2;
  while (sof + 9 < jpeg.size() && !(jpeg[sof + 1] >= '\xc0' && jpeg[sof + 1] <= '\xc2')) {
    sof += 2 + ((static_cast<unsigned char>(jpeg[sof + 2]) << 8) |
                static_cast<unsigned char>(jpeg[sof + 3]));
  }
  ASSERT_LT(sof + 9, jpeg.size());
  struct Case {
    const char* name;
    size_t field;  // offset of the 16-bit height or width from the marker
  };
  for (const Case c : {Case{"too-high.jpg", 5}, Case{"too-wide.jpg", 7}}) {
    SCOPED_TRACE(c.name);
    RenderRig rig(30, 30);
    std::string bad = jpeg;
    bad[sof + c.field] = static_cast<char>(40000 >> 8);
    bad[sof + c.field + 1] = static_cast<char>(40000 & 0xff);
    std::ofstream(rig.dir() / c.name, std::ios::binary) << bad;
    LogCapture log;
    auto img = rig.stage.scenes().add<Image>(rig.assets, c.name, Folder::Resource, 20, 20);
    img->setPosition(15, 15);
    EXPECT_FALSE(img->loaded());
    EXPECT_EQ(rig.frame().at(15, 15), opaque(0, 0, 0));
    EXPECT_EQ(countOf(log.text(), c.name), 1) << log.text();
  }
}

TEST(Pictures, NaturalStretchedAndFittedSizes) {
  RenderRig rig(10, 10);
  rig.picture("p.png", 40, 20, [](int, int) { return opaque(255, 255, 255); });
  struct Case {
    ImageFit fit;
    double w, h, wantW, wantH;
  };
  const Case cases[] = {{ImageFit::Natural, 0, 0, 40, 20},
                        {ImageFit::Stretch, 10, 30, 10, 30},
                        {ImageFit::Fit, 20, 20, 20, 10},
                        {ImageFit::Fit, 100, 10, 20, 10}};
  for (const auto& c : cases) {
    Image img(rig.assets, "p.png", Folder::Resource, c.w, c.h, c.fit);
    EXPECT_EQ(img.width(), c.wantW);
    EXPECT_EQ(img.height(), c.wantH);
  }
}

TEST(Pictures, ACachedScaledPictureLooksLikeAFreshlyResampledOne) {
  RenderRig rig(100, 100);
  rig.picture("checker.png", 64, 64, [](int x, int y) {
    return ((x / 4 + y / 4) % 2) ? opaque(255, 200, 0) : opaque(0, 40, 160);
  });
  auto pic = rig.stage.scenes().add<Image>(rig.assets, "checker.png");
  pic->setPosition(50, 50);
  pic->setScale(1.37);
  pic->setRotation(10);
  rig.frame();
  auto cached = rig.frame();
  EXPECT_GT(rig.renderer.cachedBytes(), 0u);
  rig.renderer.setCaching(false);
  auto fresh = rig.frame();
  EXPECT_LT(test::differingFraction(cached, fresh, 40), 0.03);
}

TEST(Pictures, AZoomingPictureFollowsItsScaleEveryFrame) {
  RenderRig rig(100, 100);
  rig.picture("white.png", 20, 20, [](int, int) { return opaque(255, 255, 255); });
  auto pic = rig.stage.scenes().add<Image>(rig.assets, "white.png");
  pic->setPosition(50, 50);
  for (double s : {1.5, 2.0, 3.0, 4.0}) {
    pic->setScale(s);
    rig.renderer.render(rig.stage);
    auto img = rig.renderer.frameImage();
    const int half = static_cast<int>(10 * s);
    EXPECT_EQ(img.at(50 + half - 2, 50), opaque(255, 255, 255)) << s;
    EXPECT_EQ(img.at(50 + half + 2, 50), opaque(0, 0, 0)) << s;
  }
}

// ---- frames and captures

TEST(Frames, AnUnchangedStageIsNotRedrawn) {
  RenderRig rig(20, 20);
  auto r = rig.stage.scenes().add<Rectangle>(5, 5);
  EXPECT_TRUE(rig.renderer.render(rig.stage));
  EXPECT_FALSE(rig.renderer.render(rig.stage));
  r->setX(8);
  EXPECT_TRUE(rig.renderer.render(rig.stage));
  EXPECT_FALSE(rig.renderer.render(rig.stage));
  rig.renderer.setOutputSize(30, 30);
  EXPECT_TRUE(rig.renderer.render(rig.stage));
}

TEST(Frames, ContentIsLetterboxedIntoTheOutput) {
  RenderRig rig(100, 200);
  rig.renderer.setOutputSize(300, 300);
  auto r = rig.stage.scenes().add<Rectangle>(100, 200);
  r->setAnchor(0, 0);
  r->setFill({1, 1, 1, 1});
  rig.renderer.render(rig.stage);
  EXPECT_DOUBLE_EQ(rig.renderer.scale(), 1.5);
  EXPECT_EQ(rig.renderer.offset(), (Point{75, 0}));
  EXPECT_EQ(rig.renderer.pixelToContent({75, 150}), (Point{0, 100}));
  auto img = rig.renderer.frameImage();
  EXPECT_EQ(img.at(70, 150), opaque(0, 0, 0));
  EXPECT_EQ(img.at(80, 150), opaque(255, 255, 255));
  EXPECT_EQ(img.at(230, 150), opaque(0, 0, 0));
}

// A broken number in one object's transform (a zoom computed from a zero spread, say) hides
// that object only: what is drawn after it still shows.
TEST(Frames, AnObjectWithANonFiniteTransformHidesOnlyItself) {
  const double nan = std::nan(""), inf = HUGE_VAL;
  struct Case {
    const char* what;
    void (*spoil)(DisplayObject&, double);
    double value;
  };
  const Case cases[] = {
      {"xScale NaN", [](DisplayObject& o, double v) { o.setScale(v, 1); }, nan},
      {"scale infinite", [](DisplayObject& o, double v) { o.setScale(v, v); }, inf},
      {"rotation NaN", [](DisplayObject& o, double v) { o.setRotation(v); }, nan},
      {"x NaN", [](DisplayObject& o, double v) { o.setX(v); }, nan},
      {"y infinite", [](DisplayObject& o, double v) { o.setY(v); }, inf},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RenderRig rig(20, 20);
    auto broken = rig.stage.scenes().add<Rectangle>(10, 10, 3);  // rounded: drawn through the cache
    broken->setPosition(10, 10);
    c.spoil(*broken, c.value);
    auto after = rig.stage.scenes().add<Rectangle>(6, 6);
    after->setPosition(10, 10);
    after->setFill({0, 1, 0, 1});
    EXPECT_EQ(rig.frame().at(10, 10), opaque(0, 255, 0));
  }
}

// Zoomed far beyond the screen, a shape still covers it: its raster box is too large to
// keep, so it is drawn directly, whatever the size in pixels.
TEST(Frames, AShapeZoomedFarBeyondTheScreenStillCoversIt) {
  for (const double scale : {1e3, 3e8, 1e12}) {
    SCOPED_TRACE(scale);
    RenderRig rig(20, 20);
    auto disc = rig.stage.scenes().add<Circle>(10);
    disc->setPosition(10, 10);
    disc->setFill({0, 1, 0, 1});
    disc->setScale(scale);
    EXPECT_EQ(rig.frame().at(3, 17), opaque(0, 255, 0));
  }
}

TEST(Capture, AGroupIsWrittenAtItsContentBoundsAndScale) {
  RenderRig rig(200, 200);
  auto outer = rig.stage.scenes().add<Group>();
  outer->setPosition(50, 40);
  auto g = outer->add<Group>();
  auto red = g->add<Rectangle>(30, 20);
  red->setAnchor(0, 0);
  red->setFill({1, 0, 0, 1});
  auto blue = g->add<Rectangle>(30, 20);
  blue->setAnchor(0, 0);
  blue->setPosition(30, 0);
  blue->setFill({0, 0, 1, 1});
  const auto path = rig.dir() / "capture.png";
  ASSERT_TRUE(rig.renderer.capture(*g, 2.0, path));
  auto img = readPng(path);
  ASSERT_TRUE(img);
  EXPECT_EQ(img->width, 120);
  EXPECT_EQ(img->height, 40);
  EXPECT_EQ(img->at(10, 20), opaque(255, 0, 0));
  EXPECT_EQ(img->at(110, 20), opaque(0, 0, 255));
  auto screen = rig.renderer.captureStageImage(rig.stage, 0.5);
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->width, 100);
  EXPECT_EQ(screen->at(30, 25), opaque(255, 0, 0));
}

// A capture to be sent away is a JPEG: a real one (its markers), at the size asked, its colours
// kept within the format's loss, and transparency laid over white.
TEST(Capture, ToAJpgFileItIsWrittenAsJpeg) {
  RenderRig rig(200, 200);
  auto g = rig.stage.scenes().add<Group>();
  auto red = g->add<Rectangle>(40, 20);
  red->setAnchor(0, 0);
  red->setFill({1, 0, 0, 1});
  auto clear = g->add<Rectangle>(40, 20);
  clear->setAnchor(0, 0);
  clear->setPosition(40, 0);
  clear->setFill({0, 0, 1, 0});
  for (const char* name : {"capture.jpg", "capture.JPEG"}) {
    const auto path = rig.dir() / name;
    ASSERT_TRUE(rig.renderer.capture(*g, 2.0, path)) << name;
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(bytes.size(), 4u);
    EXPECT_EQ(bytes.substr(0, 3), "\xFF\xD8\xFF") << name;
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\xFF\xD9") << name;
    EXPECT_FALSE(readPng(path)) << name;
  }
  Image back(rig.assets, "capture.jpg", Folder::Resource);
  // Read back through the engine's own decoding.
  auto img = rig.renderer.captureImage(back, 1.0);
  ASSERT_TRUE(img);
  EXPECT_EQ(img->width, 160);
  EXPECT_EQ(img->height, 40);
  const uint32_t r = img->at(20, 20), w = img->at(140, 20);
  EXPECT_GT(PixelImage::red(r), 230);
  EXPECT_LT(PixelImage::green(r), 25);
  EXPECT_GT(PixelImage::blue(w), 230) << "transparent became white";
  EXPECT_GT(PixelImage::red(w), 230);
}

TEST(Capture, AnObjectTooLargeToCaptureIsRefused) {
  RenderRig rig(20, 20);
  for (const double side : {1e5, 1e9}) {  // 1e6 and 1e10 pixels across
    SCOPED_TRACE(side);
    auto r = rig.stage.scenes().add<Rectangle>(side, side);
    LogCapture log;
    EXPECT_FALSE(rig.renderer.captureImage(*r, 10.0).has_value());
    EXPECT_NE(log.text().find("too large"), std::string::npos) << log.text();
  }
}

}  // namespace
}  // namespace tarvok::engine
