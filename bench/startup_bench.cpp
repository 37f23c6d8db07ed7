// From nothing to the first frame on screen: the engine, the game's start-up, the first scene
// and its first drawing, at the full 800 × 1422 pixel size.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "app/lib/DesktopPlatform.h"
#include "engine/Engine.h"
#include "engine/display/Stage.h"
#include "game/persistence/app_consts.h"
#include "game/shell/App.h"

namespace {

namespace fs = std::filesystem;

void BM_StartToFirstFrame(benchmark::State& state) {
  fs::path base = fs::temp_directory_path() / "tarvok-bench-start";
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(base);
    fs::create_directories(base / "docs");
    fs::create_directories(base / "tmp");
    state.ResumeTiming();

    tarvok::engine::EngineConfig config;
    config.headless = true;
    config.documentsDir = base / "docs";
    config.temporaryDir = base / "tmp";
    config.resourceDir = TARVOK_RES_DIR;
    config.renderScale = 1.0;
    config.wallMs = 1'797'933'600'000;
    config.defaultFont = tarvok::game::kDefaultFont;
    tarvok::engine::Engine engine(config);
    tarvok::game::AppOptions options;
    options.seed = 1;
    options.timeSource = "off";
    tarvok::app::DesktopPlatform platform(engine);
    tarvok::game::App app(engine, platform.services(), options);
    app.start();
    engine.advance(0);
    benchmark::DoNotOptimize(engine.render(true));
  }
  fs::remove_all(base);
}
BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

// The whole program, cold: a new process starts, draws its first frame into a screenshot and
// ends. Process start-up and teardown are included, so this is an upper bound.
void BM_ProcessToFirstFrame(benchmark::State& state) {
  fs::path base = fs::temp_directory_path() / "tarvok-bench-process";
  fs::create_directories(base);
  std::string input = "{\"cmd\":\"screenshot\",\"path\":\"" + (base / "first.png").string() +
                      "\"}\n{\"cmd\":\"quit\"}\n";
  for (auto _ : state) {
    int in[2];
    if (pipe(in) != 0) break;
    pid_t pid = fork();
    if (pid == 0) {
      dup2(in[0], 0);
      close(in[1]);
      FILE* null = std::fopen("/dev/null", "w");
      if (null) dup2(fileno(null), 1), dup2(fileno(null), 2);
      execl(TARVOK_BINARY, TARVOK_BINARY, "--headless", "--driver", "--scale", "1", "--res-dir",
            TARVOK_RES_DIR, "--data-dir", (base / "docs").c_str(), "--time-source", "off",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    close(in[0]);
    if (write(in[1], input.data(), input.size()) < 0) state.SkipWithError("write failed");
    close(in[1]);
    int status = 0;
    waitpid(pid, &status, 0);
  }
  fs::remove_all(base);
}
BENCHMARK(BM_ProcessToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
