// One frame of a heavy synthetic scene at 800 x 1422 content units drawn at 800 x 1422 pixels:
// a full-screen background, a 700 x 700 picture under a changing zoom, 50 buttons (rounded
// rectangle and label), a translucent overlay, an iris and 10 Arabic texts. The pictures are
// made here, so the benchmark does not depend on the art pipeline.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/Assets.h"
#include "engine/display/Image.h"
#include "engine/display/Shapes.h"
#include "engine/display/Stage.h"
#include "engine/display/Text.h"
#include "engine/render/PixelImage.h"
#include "engine/render/Renderer.h"

namespace {

using namespace tarvok::engine;
namespace fs = std::filesystem;

constexpr int kW = 800, kH = 1422;

// The process id in the name keeps two runs at the same time apart. The directory may already
// exist: create_directories accepts that.
fs::path benchDir() {
  fs::path dir = fs::temp_directory_path() / ("tarvok_frame_bench_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  return dir;
}

// Calls fn once per pixel with x, y and the size, filling rows top to bottom. A plain function
// pointer is enough because the lambdas passed in capture nothing.
PixelImage pattern(int w, int h, uint32_t (*fn)(int, int, int, int)) {
  PixelImage img;
  img.width = w;
  img.height = h;
  // The cast comes before the multiplication, so the pixel count is worked out in size_t and not
  // in int.
  img.argb.resize(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.argb[static_cast<size_t>(y) * w + x] = fn(x, y, w, h);
  return img;
}

void makePictures(const fs::path& dir) {
  if (!fs::exists(dir / "background.png")) {
    writePng(pattern(kW, kH,
                     [](int x, int y, int w, int h) -> uint32_t {
                       // Integer steps that stay within a byte, so no channel spills into its
                       // neighbour: red runs from 40 in the top row to 119 in the bottom one,
                       // green from 20 to 59 across.
                       const uint32_t r = 40 + 80 * y / h, g = 20 + 60 * x / w, b = 120;
                       return 0xff000000u | (r << 16) | (g << 8) | b;
                     }),
             dir / "background.png");
  }
  if (!fs::exists(dir / "puzzle.png")) {
    writePng(pattern(700, 700,
                     [](int x, int y, int, int) -> uint32_t {
                       // Changes from pixel to pixel, unlike the smooth background. The masks wrap
                       // each channel into a byte: at x = 100, y = 50 red is 850 & 255 = 82, green
                       // 430 & 255 = 174 and blue 5000 / 97 = 51.
                       const uint32_t r = (x * 7 + y * 3) & 0xff, g = ((x ^ y) * 5) & 0xff,
                                      b = (x * y / 97) & 0xff;
                       return 0xff000000u | (r << 16) | (g << 8) | b;
                     }),
             dir / "puzzle.png");
  }
}

const char* kLines[] = {"مرحبا بالعالم",
                        "أضف مساعدات",
                        "شراء مساعدات",
                        "تدوير",
                        "كوبونات",
                        "أدخل كوبون لتحصل على محاولات مجانية",
                        "تابعنا وأحصل على كوبونات",
                        "مراحل",
                        "مرحلة",
                        "ساعدنا وارسل لنا اسئلة جديدة ومميزة"};

struct Scene {
  // Members are built in this order: assets copies dir into its lookup, and the renderer is given
  // assets, so neither may move up.
  fs::path dir = benchDir();
  // The folder argument is ignored: a picture is found by name alone in dir, and a missing file
  // gives nullopt.
  Assets assets{[d = dir](Folder, std::string_view name) -> std::optional<fs::path> {
                  auto p = d / std::string(name);
                  if (!fs::exists(p)) return std::nullopt;
                  return p;
                },
                fs::path(TARVOK_RES_DIR) / "fonts"};
  Stage stage{kW, kH};
  Renderer renderer{assets};
  std::shared_ptr<Image> puzzle;

  Scene() {
    // The files must be on disk before a lookup asks for them.
    makePictures(dir);
    renderer.setOutputSize(kW, kH);
    auto bg = stage.background().add<Image>(assets, "background.png");
    bg->setPosition(kW / 2.0, kH / 2.0);

    puzzle = stage.scenes().add<Image>(assets, "puzzle.png");
    puzzle->setPosition(kW / 2.0, kH / 2.0);

    for (int i = 0; i < 50; ++i) {
      auto button = stage.scenes().add<Group>();
      // Two columns at x = 200 and 600, and 25 rows 55 apart from y = 30 to 1350. i / 2 must stay
      // an integer division so that both buttons of a pair share a row: i = 7 lands at (600, 195).
      button->setPosition(kW / 4.0 + (i % 2) * kW / 2.0, 30 + (i / 2) * 55.0);
      auto face = button->add<Rectangle>(340, 48, 16);
      face->setFill({0.95, 0.6, 0.1, 1});
      face->setStroke({1, 1, 1, 1}, 3);
      TextStyle st{"زر رقم " + std::to_string(i + 1), "DroidArabicKufi-Bold", 26};
      button->add<Text>(assets, st);
    }

    auto overlay = stage.overlay().add<Rectangle>(kW, kH);
    overlay->setAnchor(0, 0);
    overlay->setFill({0, 0, 0, 1});
    // Here the object's own alpha makes opaque black translucent; the spotlight below carries its
    // 0.6 in the fill colour instead.
    overlay->setAlpha(0.4);

    auto spotlight = stage.overlay().add<Rectangle>(kW, kH);
    spotlight->setAnchor(0, 0);
    spotlight->setFill({0, 0, 0, 0.6});
    spotlight->setEffect(EffectKind::Iris);
    // Without the cast, 800 / 1422 would be an integer division giving 0 and not about 0.56.
    spotlight->iris() = IrisEffect{0.5, 0.4, 0.2, double(kW) / kH, 0.05};

    for (int i = 0; i < 10; ++i) {
      // The loop's bound must not exceed the number of entries in kLines. Odd and even lines
      // alternate between two fonts.
      TextStyle st{kLines[i], i % 2 ? "JannaLT-Regular" : "Hayah", 40, 700};
      auto t = stage.top().add<Text>(assets, st);
      t->setPosition(kW / 2.0, 100 + i * 130.0);
    }
  }
  // The error_code overload is used because an exception leaving a destructor would end the
  // program.
  ~Scene() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

// Takes a copy, since sorting reorders it. The index is p times the count, rounded down: of 10
// values, 0.5 picks the sixth smallest and 0.95 the largest. The clamp keeps p = 1 inside the
// array, and the empty check keeps size() - 1 from wrapping.
double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * double(v.size())))];
}

// zoomMode 0: the zoom changes every frame; 1: steady zoom, something else changes;
// 2: changing zoom with the picture cache off.
void BM_Frame(benchmark::State& state) {
  Scene scene;
  const int mode = static_cast<int>(state.range(0));
  scene.renderer.setCaching(mode != 2);
  scene.puzzle->setScale(1.3);
  // Draws one frame before timing starts, so the first drawing stays out of the percentiles.
  scene.renderer.render(scene.stage);
  std::vector<double> ms;
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    if (mode == 1) {
      // x alternates between 401 and 400, so it differs from the previous frame each time while
      // the scale stays at 1.3.
      scene.puzzle->setX(kW / 2.0 + (frame % 2));  // a tiny move: the tree is dirty
    } else {
      // The scale swings between 0.5 and 1.5, one full swing taking about 90 frames.
      scene.puzzle->setScale(1.0 + 0.5 * std::sin(frame * 0.07));
    }
    // Timed by hand around render alone, because percentiles need each frame's own time.
    auto t0 = std::chrono::steady_clock::now();
    scene.renderer.render(scene.stage);
    auto t1 = std::chrono::steady_clock::now();
    ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  state.counters["p50_ms"] = percentile(ms, 0.5);
  state.counters["p95_ms"] = percentile(ms, 0.95);
  // Read once after the last frame, in units of 2^20 bytes.
  state.counters["cache_MB"] = double(scene.renderer.cachedBytes()) / (1 << 20);
}
BENCHMARK(BM_Frame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Building the assets (fonts), the renderer and the scene, and drawing the first frame.
void BM_FirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    // A new scene each time, so no renderer or assets carry over. Making the pictures and removing
    // the directory count in the time too.
    Scene scene;
    scene.renderer.render(scene.stage);
    benchmark::DoNotOptimize(scene.renderer.pixels().data);
  }
}
BENCHMARK(BM_FirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
