// The generated resources: every file the manifest lists exists, decodes and
// has its size; generation is repeatable to the byte; masks work the way the
// engine reads them; bad input fails loudly and leaves nothing half-made.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>

#include "check/ArtCheck.h"
#include "check/Manifest.h"
#include "common/QuestionFade.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;
using namespace tarvok::tools;

namespace {

const std::string kRes = TARVOK_RES_DIR;

Manifest manifest() {
  std::string error;
  auto m = loadManifest(TARVOK_ART_MANIFEST, error);
  EXPECT_TRUE(m) << error;
  return m ? *m : Manifest{};
}

std::string bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int run(const std::string& cmd) {
  return std::system((cmd + " 2>/dev/null").c_str());
}

std::string quoted(const std::string& s) {
  return "'" + s + "'";
}

uint32_t chan(uint32_t px, int shift) {
  return (px >> shift) & 0xffu;
}

}  // namespace

TEST(Resources, EveryManifestEntryExistsDecodesAndHasItsSize) {
  const Manifest m = manifest();
  ASSERT_GT(m.pictures().size(), 170u);
  ASSERT_GE(m.sounds().size(), 22u);
  for (const auto& e : m.entries) {
    SCOPED_TRACE(e.path);
    const std::string file = kRes + "/" + e.path;
    ASSERT_TRUE(fs::exists(file)) << "missing";
    if (e.kind == ResKind::Mp3) {
      auto info = readMp3(file);
      ASSERT_TRUE(info) << "not a clean run of MP3 frames";
      // lame adds its encoder delay and pads the last frame
      EXPECT_GE(info->durationMs, e.durationMs * 0.95);
      EXPECT_LE(info->durationMs, e.durationMs + 160.0);
      continue;
    }
    auto img = e.kind == ResKind::Png ? readPng(file) : readJpeg(file);
    ASSERT_TRUE(img) << "does not decode";
    EXPECT_EQ(img->width, e.width);
    EXPECT_EQ(img->height, e.height);
  }
}

TEST(Resources, SizesTheLayoutsDependOn) {
  // The screens place these by their natural size or a fixed aspect.
  const std::map<std::string, std::pair<int, int>> fixed = {
      {"res/ui/logo_piece_board.png", {621, 575}},
      {"res/ui/logo_piece_pinshadow.png", {272, 133}},
      {"res/ui/logo_piece_pin_low.png", {22, 11}},
      {"res/ui/game_title_1.png", {240, 130}},
      {"res/ui/game_title_2.png", {251, 130}},
      {"res/ui/footer_dark.png", {800, 224}},
      {"res/ui/wheel_footer_dark.png", {800, 221}},
      {"res/ui/wheel_7.png", {761, 762}},
      {"res/ui/wheel_pointer.png", {614, 185}},
      {"res/ui/tag_quorvel.png", {130, 130}},
      {"res/ui/sett_whiteborder_top.png", {444, 23}},
      {"res/ui/sett_white_button.png", {98, 81}},
      {"res/ui/sett_green_button.png", {346, 81}},
      {"res/ui/up-arrow.png", {200, 200}},
      {"res/ui/geometry752.png", {300, 300}},
      {"res/ui/wheel_prize_pin.png", {93, 143}},
      {"res/ui/plus.png", {136, 136}},
      {"res/avatar/hand_tap.png", {519, 239}},
      {"res/avatar/ticking.png", {878, 1881}},
      {"res/ui/background.jpg", {800, 1422}}};
  for (const auto& [path, size] : fixed) {
    SCOPED_TRACE(path);
    auto img = path.ends_with(".jpg") ? readJpeg(kRes + "/" + path) : readPng(kRes + "/" + path);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->width, size.first);
    EXPECT_EQ(img->height, size.second);
  }
  auto title = readPng(kRes + "/res/ui/game_title.png");
  ASSERT_TRUE(title);
  EXPECT_NEAR(double(title->width) / title->height, 3.8, 0.01);
  EXPECT_EQ(readPng(kRes + "/res/ui/sett_bg.png")->width, 499);
  EXPECT_EQ(readPng(kRes + "/res/ui/questionMask250_2.png")->width, 250);
  // The dialog slices of one style share a width, or the frame shows steps.
  for (const std::string style : {"a", "b", "c", "narrow"}) {
    const int w = readPng(kRes + "/res/ui/dialog_" + style + "_top.png")->width;
    EXPECT_EQ(readPng(kRes + "/res/ui/dialog_" + style + "_mid.png")->width, w) << style;
    EXPECT_EQ(readPng(kRes + "/res/ui/dialog_" + style + "_bottom.png")->width, w) << style;
  }
  EXPECT_EQ(readPng(kRes + "/res/ui/dialog_congrats_topb.png")->width,
            readPng(kRes + "/res/ui/dialog_b_top.png")->width);
}

TEST(Resources, TheNameInTwoHalvesIsOneWordCutAtTheSeam) {
  // The game lays "فوك" (the second half) left of "طر" (the first), edge to edge. Side by side
  // they must read as the written word: no clear column between the ends of the name, and
  // strokes go on across the seam (ر's tail runs on under ف as in "طرفوك").
  auto first = readPng(kRes + "/res/ui/game_title_1.png");
  auto second = readPng(kRes + "/res/ui/game_title_2.png");
  ASSERT_TRUE(first && second);
  ASSERT_EQ(first->height, second->height) << "the halves share a baseline only at one height";
  const Image name = sideBySide(*second, *first);
  auto inkColumn = [&](int x) {
    for (int y = 0; y < name.height; ++y)
      if (chan(name.at(x, y), 24) >= 128) return true;
    return false;
  };
  int from = 0, to = name.width - 1;
  while (from < name.width && !inkColumn(from)) ++from;
  while (to > from && !inkColumn(to)) --to;
  for (int x = from; x <= to; ++x) EXPECT_TRUE(inkColumn(x)) << "a clear column at " << x;
  const int seam = second->width;
  int across = 0;
  for (int y = 0; y < name.height; ++y)
    if (chan(name.at(seam - 1, y), 24) >= 250 && chan(name.at(seam, y), 24) >= 250) ++across;
  EXPECT_GE(across, 10) << "no stroke crosses the seam";
}

TEST(Resources, TheNoAdsAndRestoreRowsCarryTheirWords) {
  // These rows have no counts: their pictures say what they do, in the rows' dark teal, and the
  // no-ads row keeps its words in the left half, clear of the price the game writes right of
  // the middle.
  struct Row {
    const char* path;
    double rightmost;  // the words' right edge at most, as a share of the width
  };
  for (const Row row :
       {Row{"res/ui/button_buy_pins_5.png", 0.5}, Row{"res/ui/button_buy_pins_6.png", 1.0}}) {
    SCOPED_TRACE(row.path);
    auto img = readPng(kRes + "/" + row.path);
    ASSERT_TRUE(img);
    int ink = 0, right = -1;
    for (int y = 0; y < img->height; ++y)
      for (int x = 0; x < img->width; ++x) {
        const uint32_t p = img->at(x, y);
        if (chan(p, 24) < 250) continue;
        const int r = static_cast<int>(chan(p, 16)), g = static_cast<int>(chan(p, 8)),
                  b = static_cast<int>(chan(p, 0));
        if (std::abs(r - 0x0d) > 12 || std::abs(g - 0x3a) > 12 || std::abs(b - 0x41) > 12) continue;
        ++ink;
        right = std::max(right, x);
      }
    EXPECT_GT(ink, 1000) << "no words";
    EXPECT_LT(right, row.rightmost * img->width);
  }
}

TEST(Resources, HalfFillSoundIsAboutHalfTheFullFill) {
  auto full = readMp3(kRes + "/res/sounds/fill2.mp3");
  auto half = readMp3(kRes + "/res/sounds/fill2_half.mp3");
  ASSERT_TRUE(full && half);
  // The game cuts the fill off at fraction x 2000 ms, so the full fill needs
  // at least that long.
  EXPECT_GE(full->durationMs, 2000);
  EXPECT_NEAR(half->durationMs / full->durationMs, 0.5, 0.05);
}

TEST(Resources, SheetFramesHoldTheirDrawingAndNothingLiesBetweenThem) {
  struct Sheet {
    std::string path;
    std::vector<std::array<int, 4>> frames;  // x, y, w, h
  };
  const Sheet sheets[] = {
      {"res/avatar/hand_tap.png", {{174, 2, 172, 232}, {2, 2, 170, 235}, {348, 2, 169, 229}}},
      {"res/avatar/ticking.png",
       {{449, 653, 419, 612},
        {2, 2, 476, 649},
        {2, 1267, 437, 612},
        {2, 653, 445, 612},
        {441, 1267, 435, 612}}}};
  for (const auto& s : sheets) {
    auto img = readPng(kRes + "/" + s.path);
    ASSERT_TRUE(img) << s.path;
    std::vector<int> opaque(s.frames.size(), 0);
    int stray = 0;
    for (int y = 0; y < img->height; ++y)
      for (int x = 0; x < img->width; ++x) {
        if (chan(img->at(x, y), 24) == 0) continue;
        bool inside = false;
        for (size_t f = 0; f < s.frames.size(); ++f) {
          const auto& r = s.frames[f];
          if (x >= r[0] && y >= r[1] && x < r[0] + r[2] && y < r[1] + r[3]) {
            ++opaque[f];
            inside = true;
          }
        }
        if (!inside) ++stray;
      }
    EXPECT_EQ(stray, 0) << s.path;
    for (size_t f = 0; f < s.frames.size(); ++f) {
      const auto& r = s.frames[f];
      EXPECT_GT(opaque[f], r[2] * r[3] / 10) << s.path << " frame " << f + 1 << " is nearly empty";
    }
  }
}

TEST(Masks, OutsideIsBlackAndTheMiddleShows) {
  // The engine shows nothing outside a mask picture, and samples its edge;
  // a white edge would leak a hard border.
  for (const std::string name :
       {"res/ui/questionMask250_2.png", "res/ui/circlemask.png", "res/ui/dialog_narrow_mask.png",
        "res/ui/pinPlaced_mask.png", "res/ui/pinGen_mask.png", "res/ui/pinNoPins_mask.png"}) {
    SCOPED_TRACE(name);
    auto m = readPng(kRes + "/" + name);
    ASSERT_TRUE(m);
    for (int x = 0; x < m->width; ++x) {
      EXPECT_EQ(m->at(x, 0) & 0xffffff, 0u);
      EXPECT_EQ(m->at(x, m->height - 1) & 0xffffff, 0u);
    }
    for (int y = 0; y < m->height; ++y) {
      EXPECT_EQ(m->at(0, y) & 0xffffff, 0u);
      EXPECT_EQ(m->at(m->width - 1, y) & 0xffffff, 0u);
    }
    // opaque pictures: the mask's luminance does the work, not its alpha
    EXPECT_EQ(chan(m->at(0, 0), 24), 255u);
    EXPECT_EQ(chan(m->at(m->width / 2, m->height * 3 / 4), 16), 255u);
  }
}

TEST(Masks, TheQuestionPictureFadesOverANarrowSmoothRamp) {
  // From each edge inward, along the middle row and column: black, then a ramp that rises and
  // eases off into full white within the band, so neither end of it shows as a step and an
  // answer clear of the band shows in full. A mask pixel spans at most 4.3 content units (the
  // tablet's width), so the band stays within about 24 units.
  auto q = readPng(kRes + "/res/ui/questionMask250_2.png");
  ASSERT_TRUE(q);
  ASSERT_EQ(q->width, fade::kMaskPixels);
  const int band = static_cast<int>(fade::kBand);
  EXPECT_LE(band * 1067.0 / fade::kMaskPixels, 26);
  struct Walk {
    const char* from;
    int x, y, dx, dy;
  };
  const int mid = q->width / 2, last = q->width - 1;
  const Walk walks[] = {{"left", 0, mid, 1, 0},
                        {"right", last, mid, -1, 0},
                        {"top", mid, 0, 0, 1},
                        {"bottom", mid, last, 0, -1}};
  for (const Walk& w : walks) {
    SCOPED_TRACE(w.from);
    std::vector<int> v;
    for (int k = 0; k <= band + 2; ++k)
      v.push_back(static_cast<int>(chan(q->at(w.x + k * w.dx, w.y + k * w.dy), 16)));
    EXPECT_EQ(v.front(), 0);
    EXPECT_EQ(v[band], 255);
    EXPECT_EQ(v.back(), 255);
    int greys = 0, steepest = 0;
    std::vector<int> steps;
    for (int k = 1; k <= band; ++k) {
      EXPECT_GE(v[k], v[k - 1]);
      steps.push_back(v[k] - v[k - 1]);
      steepest = std::max(steepest, steps.back());
      greys += v[k] > 20 && v[k] < 235;
    }
    EXPECT_GE(greys, 3);
    // Eased at both ends: the first and last steps are the gentlest of the ramp's.
    EXPECT_LT(steps.front(), steepest / 2);
    EXPECT_LT(steps.back(), steepest / 2);
  }
}

TEST(Masks, GaugeFillsFromTheTipUpAsTheMaskRises) {
  const GaugeStyle styles[] = {
      {"res/ui/pin_fill.png", "res/ui/pin_border_wide.png", "res/ui/pinPlaced_mask.png"},
      {"res/ui/icon_pin_fill.png", "res/ui/icon_pin_border.png", "res/ui/pinGen_mask.png"},
      {"res/ui/nopins_pin_fill.png", "res/ui/nopins_pin_border.png", "res/ui/pinNoPins_mask.png"}};
  const uint32_t empty = 0x0000ff, fill = 0xff0000;
  // Rows of the picture (as fractions of its height) that must show the fill
  // colour for each progress; the head's top is at 0.1 h and the tip at 1.0 h.
  struct Row {
    double progress, y;
    bool filled;
  };
  const Row rows[] = {{0.0, 0.85, false}, {0.0, 0.4, false}, {0.5, 0.75, true}, {0.5, 0.35, false},
                      {1.0, 0.22, true},  {1.0, 0.8, true},  {0.25, 0.8, true}, {0.25, 0.6, false}};
  for (const auto& st : styles) {
    for (const auto& r : rows) {
      SCOPED_TRACE(st.fill + " progress " + std::to_string(r.progress) + " row " +
                   std::to_string(r.y));
      auto img = composeGauge(kRes, st, r.progress, empty, fill);
      ASSERT_TRUE(img);
      // look along the row for a pixel inside the pin and away from the border
      const int y = static_cast<int>(r.y * img->height);
      int red = 0, blue = 0;
      for (int x = img->width / 4; x < img->width * 3 / 4; ++x) {
        const uint32_t px = img->at(x, y);
        if (chan(px, 16) > 150 && chan(px, 0) < 60) ++red;
        if (chan(px, 0) > 150 && chan(px, 16) < 60) ++blue;
      }
      if (r.filled) {
        EXPECT_GT(red, 0);
        EXPECT_EQ(blue, 0);
      } else {
        EXPECT_EQ(red, 0);
        EXPECT_GT(blue, 0);
      }
    }
  }
}

TEST(Golden, RepresentativePicturesMatchWithinTolerance) {
  struct Case {
    std::string golden;
    std::function<std::optional<Image>()> make;
  };
  const GaugeStyle placed{"res/ui/pin_fill.png", "res/ui/pin_border_wide.png",
                          "res/ui/pinPlaced_mask.png"};
  const Case cases[] = {
      {"dialog_a_top.png", [] { return readPng(kRes + "/res/ui/dialog_a_top.png"); }},
      {"dialog_a_bottom.png", [] { return readPng(kRes + "/res/ui/dialog_a_bottom.png"); }},
      {"gauge_half.png", [&] { return composeGauge(kRes, placed, 0.5, 0xf1f1f1, 0x49e4d0); }},
      {"avatar_welldone.png", [] { return readPng(kRes + "/res/avatar/welldone.png"); }},
  };
  const bool update = std::getenv("TARVOK_UPDATE_GOLDEN") != nullptr;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.golden);
    auto now = c.make();
    ASSERT_TRUE(now);
    const std::string file = std::string(TARVOK_ART_GOLDEN_DIR) + "/" + c.golden;
    if (update) {
      ASSERT_TRUE(writePng(*now, file));
    }
    auto want = readPng(file);
    ASSERT_TRUE(want) << "golden picture missing; run with TARVOK_UPDATE_GOLDEN=1 to make it";
    auto diff = compareImages(*now, *want, 24);
    ASSERT_TRUE(diff) << "size changed";
    // Font and rasteriser versions may move edges by a pixel; shapes may not.
    EXPECT_LT(diff->overTolerance, 0.01);
  }
}

TEST(Generators, SameInputsGiveTheSameBytes) {
  const std::string pics[] = {"res/ui/dialog_a_top.png", "res/ui/background.jpg",
                              "res/avatar/telling.png", "res/ui/aches_combo3.png"};
  tarvok::test::TempFolder a, b;
  std::string only;
  for (const auto& p : pics) only += " --only " + quoted(p);
  for (const auto* dir : {&a, &b}) {
    ASSERT_EQ(run(std::string(TARVOK_ARTGEN) + " --manifest " + TARVOK_ART_MANIFEST + " --out " +
                  quoted(dir->path()) + only),
              0);
  }
  for (const auto& p : pics) {
    SCOPED_TRACE(p);
    const std::string first = bytes(a / p);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, bytes(b / p));
    EXPECT_EQ(first, bytes(fs::path(kRes) / p)) << "differs from the build's copy";
  }
  const std::string sound = "res/sounds/tap5.mp3";
  for (const auto* dir : {&a, &b}) {
    ASSERT_EQ(run(std::string(TARVOK_SOUNDGEN) + " --manifest " + TARVOK_ART_MANIFEST + " --out " +
                  quoted(dir->path()) + " --only " + sound),
              0);
  }
  EXPECT_EQ(bytes(a / sound), bytes(b / sound));
  EXPECT_EQ(bytes(a / sound), bytes(fs::path(kRes) / sound));
}

TEST(Generators, FailNamingThePictureAndLeaveNoPartialFiles) {
  tarvok::test::TempFolder dir;
  // a picture the drawings do not know
  const fs::path manifestFile = dir / "manifest.txt";
  std::ofstream(manifestFile)
      << "png res/ui/plus.png 136 136\npng res/ui/not_a_picture.png 10 10\n";
  const fs::path out = dir / "out";
  const fs::path log = dir / "log.txt";
  const std::string cmd = std::string(TARVOK_ARTGEN) + " --manifest " +
                          quoted(manifestFile.string()) + " --out " + quoted(out.string()) + " >" +
                          quoted(log.string()) + " 2>&1";
  EXPECT_NE(std::system(cmd.c_str()), 0);
  EXPECT_NE(bytes(log).find("res/ui/not_a_picture.png"), std::string::npos) << bytes(log);
  EXPECT_FALSE(fs::exists(out / "res/ui/plus.png")) << "drew pictures before checking the names";

  // an output folder that cannot be written: the failing picture is named
  const fs::path blocked = dir / "blocked";
  std::ofstream(blocked) << "a file, not a folder";
  const std::string cmd2 = std::string(TARVOK_ARTGEN) + " --manifest " + TARVOK_ART_MANIFEST +
                           " --out " + quoted(blocked.string()) + " --only res/ui/plus.png >" +
                           quoted(log.string()) + " 2>&1";
  EXPECT_NE(std::system(cmd2.c_str()), 0);
  EXPECT_NE(bytes(log).find("res/ui/plus.png"), std::string::npos) << bytes(log);
}

TEST(ManifestParsing, RejectsMalformedLinesWithTheirNumber) {
  struct Case {
    std::string text, fragment;
  };
  const Case bad[] = {
      {"png res/ui/a.png 10\n", "line 1"},
      {"# c\npng res/ui/a.png 10 x\n", "line 2"},
      {"gif res/ui/a.gif 1 1\n", "unknown kind"},
      {"mp3 res/sounds/a.mp3 0\n", "bad duration"},
      {"png ../escape.png 1 1\n", "leaves the resource folder"},
      {"png res/ui/a.png 1 1\npng res/ui/a.png 2 2\n", "duplicate"},
      {"# only a comment\n", "empty"},
  };
  for (const auto& c : bad) {
    std::string error;
    EXPECT_FALSE(parseManifest(c.text, error)) << c.text;
    EXPECT_NE(error.find(c.fragment), std::string::npos) << c.text << " -> " << error;
  }
  std::string error;
  auto m = parseManifest(
      "mp3 res/sounds/Quiz Correct.mp3 1300  # spaces in a name\npng a b.png 3 4\n", error);
  ASSERT_TRUE(m) << error;
  EXPECT_EQ(m->entries[0].path, "res/sounds/Quiz Correct.mp3");
  EXPECT_EQ(m->entries[0].durationMs, 1300);
  EXPECT_EQ(m->entries[1].path, "a b.png");
  EXPECT_EQ(m->entries[1].height, 4);
}

TEST(Mp3Reading, RejectsFilesThatAreNotCleanFrameRuns) {
  tarvok::test::TempFolder dir;
  const std::string good = bytes(fs::path(kRes) / "res/sounds/tap5.mp3");
  ASSERT_GT(good.size(), 400u);
  struct Case {
    std::string name, data;
    bool ok;
  };
  const Case cases[] = {{"good", good, true},
                        {"cut", good.substr(0, good.size() - 50), false},
                        {"text", "hello, not audio at all", false},
                        {"empty", "", false},
                        {"wav", "RIFF\x24\0\0\0WAVEfmt ", false}};
  for (const auto& c : cases) {
    const fs::path f = dir / c.name;
    std::ofstream(f, std::ios::binary) << c.data;
    EXPECT_EQ(readMp3(f.string()).has_value(), c.ok) << c.name;
  }
}
