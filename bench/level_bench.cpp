// The real level scene at 800 x 1422 pixels, driven through the same input path as a player
// (the driver's commands and the engine's touches), with a frame rendered every 33 ms as the
// window does. Each phase (pinch, pan, pins, radar, solved dialog, out-of-pins panel) reports
// the median and 95th percentile of its frames, for the renderer as it is ("after") and, in
// the same run, drawn the old way ("before": every frame repainted whole, masks and the iris
// blended through layers at the mask picture's resolution, no layer kept). It also measures
// the time to copy one frame from memory, the floor any frame is compared with.
//
// Run on one core: taskset -c 2 build/bench/level_bench. LEVEL_BENCH_AFTER_ONLY=1 skips the old
// way; LEVEL_BENCH_SHOTS=DIR writes the frame each phase ends on; LEVEL_BENCH_DEVICE=NAME plays
// on another device profile; LEVEL_BENCH_PHASE=NAME runs that phase inside profiledPhase, for a
// profiler to collect it alone (valgrind --tool=callgrind --collect-atstart=no
// --toggle-collect='*profiledPhase*').
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/lib/DesktopPlatform.h"
#include "app/lib/GameCommands.h"
#include "engine/Engine.h"
#include "engine/backend/headless/Driver.h"
#include "engine/backend/headless/HeadlessCommands.h"
#include "engine/display/Stage.h"
#include "engine/render/Renderer.h"
#include "game/persistence/app_consts.h"
#include "game/shell/App.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace tarvok;

struct Rig {
  fs::path base = fs::temp_directory_path() / ("tarvok-level-bench-" + std::to_string(getpid()));
  std::unique_ptr<engine::Engine> engine;
  std::unique_ptr<app::DesktopPlatform> platform;
  std::unique_ptr<game::App> app;
  engine::Driver driver;

  Rig() {
    fs::remove_all(base);
    fs::create_directories(base / "docs");
    fs::create_directories(base / "tmp");
    engine::EngineConfig config;
    config.headless = true;
    config.documentsDir = base / "docs";
    config.temporaryDir = base / "tmp";
    config.resourceDir = TARVOK_RES_DIR;
    config.renderScale = 1.0;  // desktop: 800 x 1422 content units
    // LEVEL_BENCH_DEVICE=iphonex plays on another device profile.
    if (const char* device = std::getenv("LEVEL_BENCH_DEVICE")) config.deviceName = device;
    config.wallMs = 1'797'933'600'000;
    config.defaultFont = game::kDefaultFont;
    engine = std::make_unique<engine::Engine>(config);
    game::AppOptions options;
    options.seed = 1;
    options.timeSource = "off";
    // The avatar's tutorials and comments would stand between the phases and the scene.
    options.guidance = false;
    platform = std::make_unique<app::DesktopPlatform>(*engine);
    app = std::make_unique<game::App>(*engine, platform->services(), options);
    app->start();
    engine::addEngineCommands(driver, *engine, [this](json& s) {
      app::describeGame(*engine, *app, s);
      platform->describeState(s);
    });
    app::addGameCommands(driver, *engine);
    platform->addDriverCommands(driver);
  }
  ~Rig() {
    app.reset();
    platform.reset();
    engine.reset();
    std::error_code ec;
    fs::remove_all(base, ec);
  }
  json send(const json& cmd) { return driver.handleLine(cmd.dump()); }
  // Time passes with a frame drawn at the frame rate, as in the window.
  void play(int64_t ms) { engine->advance(ms, {.render = true}); }
  void touch(engine::TouchPhase p, int64_t id, double x, double y) {
    engine->touch(p, id, {x, y});
    engine->turn();
  }
};

// Runs one phase; a function of its own so that a profiler can collect it alone.
template <class Run>
[[gnu::noinline]] void profiledPhase(Run& run) {
  run();
}

struct Phase {
  double p50 = 0, p95 = 0, maxMs = 0, frames = 0, pixels = 0;
};

// The points of the current record that solve it: its centre, or each of its areas' centres.
std::vector<json> answerPoints(const json& record) {
  std::vector<json> out;
  if (record.contains("center")) out.push_back(record["center"]);
  if (record.contains("centers"))
    for (const json& c : record["centers"]) out.push_back(c);
  return out;
}

// Places and confirms a pin at each answer point until the solved dialog shows.
bool solve(Rig& rig, bool render) {
  const json s = rig.send({{"cmd", "state"}});
  for (const json& c : answerPoints(s["record"])) {
    rig.send({{"cmd", "tapPicture"}, {"x", c.value("x", 0.0)}, {"y", c.value("y", 0.0)}});
    rig.engine->advance(400, {.render = render});
    rig.send({{"cmd", "tapOn"}, {"image", "pin_confirm_sign.png"}});
    for (int wait = 0; wait < 8; ++wait) {
      rig.engine->advance(500, {.render = render});
      if (!rig.send({{"cmd", "find"}, {"image", "dialog_button_next.png"}})["matches"].empty())
        return true;
    }
  }
  return false;
}

// One pass through the level scene; the figures of each phase.
std::map<std::string, Phase> playLevel(bool before) {
  Rig rig;
  engine::Renderer& r = rig.engine->renderer();
  r.setDamageTracking(!before);
  r.setReferenceDrawing(before);
  std::map<std::string, Phase> out;
  auto measure = [&](const std::string& name, auto&& run) {
    r.takeStats();
    const char* only = std::getenv("LEVEL_BENCH_PHASE");
    if (only != nullptr && name == only) {
      profiledPhase(run);
    } else {
      run();
    }
    engine::FrameStats st = r.takeStats();
    // LEVEL_BENCH_FRAMES=1 lists each frame's time and repainted pixels.
    if (std::getenv("LEVEL_BENCH_FRAMES") != nullptr) {
      std::printf("%s%s:", before ? "before " : "", name.c_str());
      for (const auto& [ms, px] : st.each) std::printf(" %.2f/%.0fk", ms, px / 1000);
      std::printf("\n");
    }
    // LEVEL_BENCH_SHOTS=DIR writes the frame each phase ends on, as drawn frame by frame
    // (damaged areas alone, from the kept layers), to look at.
    if (const char* dir = std::getenv("LEVEL_BENCH_SHOTS")) {
      std::string file = name;
      std::replace(file.begin(), file.end(), ' ', '_');
      r.writePng(fs::path(dir) / ((before ? "before_" : "after_") + file + ".png"));
    }
    out[name] = {st.p50Ms, st.p95Ms, st.maxMs, double(st.frames),
                 st.frames ? st.repaintedPixels / double(st.frames) : 0};
  };
  auto onLevel = [&] { return rig.send({{"cmd", "state"}}).value("scene", "") == "scene_level"; };
  rig.engine->advance(500);
  rig.send({{"cmd", "tapOn"}, {"name", "playButton"}});
  rig.engine->advance(2500);
  // The first levels neither zoom nor offer the radar: played through to the first that does.
  json s = rig.send({{"cmd", "state"}});
  for (int i = 0; i < 10 && onLevel() && (s.value("level", 0) < 2 || !s["record"].contains("rad"));
       ++i) {
    if (!solve(rig, false)) return {};
    rig.send({{"cmd", "tapOn"}, {"image", "dialog_button_next.png"}});
    rig.engine->advance(2500);
    s = rig.send({{"cmd", "state"}});
  }
  if (!onLevel() || !s["record"].contains("rad")) return {};
  const json centre = answerPoints(s["record"]).front();
  const json mid = json::array({400, 700});
  auto pinch = [&](double from, double to, int steps) {
    rig.send({{"cmd", "pinch"},
              {"center", mid},
              {"from", from},
              {"to", to},
              {"ms", steps * engine::Engine::kFrameMs},
              {"steps", steps},
              {"render", true}});
  };

  // The scene's first frame (everything new) is its entrance, not part of a pinch.
  rig.play(100);
  measure("pinch", [&] {
    // Out to twice the size and back, a step a frame, as a player's fingers move.
    pinch(200, 400, 30);
    rig.play(500);
    pinch(400, 200, 30);
    rig.play(500);
  });
  // Zoomed in for the pan.
  pinch(200, 400, 10);
  rig.engine->advance(500);
  measure("pan", [&] {
    for (int sweep = 0; sweep < 4; ++sweep) {
      const double dx = sweep % 2 ? -180 : 180, dy = sweep < 2 ? 90 : -90;
      rig.send({{"cmd", "drag"},
                {"from", mid},
                {"to", json::array({400 + dx, 700 + dy})},
                {"ms", 30 * engine::Engine::kFrameMs},
                {"steps", 30},
                {"render", true}});
      rig.play(300);
    }
  });
  // Back to the whole picture for the rest.
  pinch(400, 100, 10);
  rig.engine->advance(1000);

  measure("radar", [&] {
    rig.send({{"cmd", "tapOn"}, {"name", "hintRadar"}});
    rig.play(6000);
  });
  measure("pins", [&] {
    // Wrong pins away from the answer, each confirmed and dropped.
    for (int i = 0; i < 4; ++i) {
      rig.send({{"cmd", "tapPicture"},
                {"x", centre.value("x", 0.0) + (i % 2 ? 150 : -150)},
                {"y", centre.value("y", 0.0) + (i < 2 ? 120 : -120)}});
      rig.play(400);
      rig.send({{"cmd", "tapOn"}, {"image", "pin_confirm_sign.png"}});
      rig.play(1600);
    }
  });
  measure("solved dialog", [&] {
    solve(rig, true);
    rig.play(6000);
  });
  rig.send({{"cmd", "tapOn"}, {"image", "dialog_button_next.png"}});
  rig.engine->advance(2500);
  measure("out-of-pins panel", [&] {
    s = rig.send({{"cmd", "state"}});
    const json c2 = answerPoints(s["record"]).front();
    for (int i = 0; i < 30; ++i) {
      if (!rig.send({{"cmd", "find"}, {"name", "noPinsPanel"}})["matches"].empty()) break;
      // On the far side of the picture from the answer, so no pin solves it.
      const double fx = c2.value("x", 0.0) > 0 ? -1 : 1, fy = c2.value("y", 0.0) > 0 ? -1 : 1;
      rig.send({{"cmd", "tapPicture"},
                {"x", fx * (180 + 40 * (i % 3))},
                {"y", fy * (160 + 50 * (i % 4))}});
      rig.play(300);
      rig.send({{"cmd", "tapOn"}, {"image", "pin_confirm_sign.png"}});
      rig.play(900);
    }
    rig.play(2000);
  });
  return out;
}

// The time to copy one 800 x 1422 frame from memory.
double frameCopyMs() {
  const size_t bytes = 800u * 1422u * 4u;
  std::vector<unsigned char> a(bytes, 1), b(bytes, 2);
  std::vector<double> ms;
  for (int i = 0; i < 200; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    std::memcpy(b.data(), a.data(), bytes);
    benchmark::DoNotOptimize(b.data());
    ms.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    a[static_cast<size_t>(i)] ^= 1;
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

void BM_LevelScene(benchmark::State& state) {
  std::map<std::string, Phase> after, before;
  for (auto _ : state) {
    after = playLevel(false);
    // LEVEL_BENCH_AFTER_ONLY=1 skips the old way, for quicker turns while working on a path.
    if (std::getenv("LEVEL_BENCH_AFTER_ONLY") == nullptr) before = playLevel(true);
  }
  if (after.empty()) {
    state.SkipWithError("the level scene did not open");
    return;
  }
  const double copy = frameCopyMs();
  state.counters["frame_copy_ms"] = copy;
  std::printf("\n%-18s %8s %8s %8s %8s %10s | %8s %8s   (ms; before = drawn the old way)\n",
              "phase", "frames", "p50", "p95", "max", "px/frame", "p50", "p95");
  for (const auto& [name, p] : after) {
    const Phase& b = before[name];
    std::printf("%-18s %8.0f %8.2f %8.2f %8.2f %10.0f | %8.2f %8.2f\n", name.c_str(), p.frames,
                p.p50, p.p95, p.maxMs, p.pixels, b.p50, b.p95);
    std::string key = name;
    std::replace(key.begin(), key.end(), ' ', '_');
    state.counters[key + "_p95_ms"] = p.p95;
    state.counters[key + "_p95_x_copy"] = copy > 0 ? p.p95 / copy : 0;
    state.counters["before_" + key + "_p95_ms"] = b.p95;
  }
  std::printf("one frame copied from memory: %.3f ms\n\n", copy);
}
BENCHMARK(BM_LevelScene)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
