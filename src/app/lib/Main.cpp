/*
 * Turns the command line into a running game. Options and device are checked before any folder is
 * made; then the engine, the platform and the App are built in that order, each using the ones
 * before it, and control passes to the driver, a short headless run or the window. Locals are
 * destroyed in reverse, so the App goes before the engine and the temporary folders go last. Bad
 * options end with 2, a missing folder with 1.
 */
#include "app/lib/Main.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "app/lib/DesktopPlatform.h"
#include "app/lib/GameCommands.h"
#include "app/lib/Options.h"
#include "app/lib/Resources.h"
#include "engine/Engine.h"
#include "engine/backend/headless/Driver.h"
#include "engine/backend/headless/HeadlessCommands.h"
#include "engine/backend/sdl/SdlWindow.h"
#include "engine/core/Log.h"
#include "engine/system/DeviceProfile.h"
#include "game/persistence/app_consts.h"
#include "game/shell/App.h"

namespace tarvok::app {
namespace fs = std::filesystem;
namespace {

constexpr const char* kTag = "main";

// Follows the link Linux keeps to the running program, so /opt/t/bin/game gives /opt/t/bin
// whatever folder it was started from. If the link cannot be read, the current folder is used.
fs::path executableDir() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path() : exe.parent_path();
}

// A variable that is set but empty counts as unset. With HOME as /home/u and no XDG_DATA_HOME the
// result is /home/u/.local/share/tarvok.
fs::path defaultDocuments() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "tarvok";
  if (const char* home = std::getenv("HOME"); home && *home) {
    return fs::path(home) / ".local" / "share" / "tarvok";
  }
  return fs::temp_directory_path() / "tarvok-data";
}

// A fresh folder under the system's temporary directory, removed when the run ends.
struct TempDir {
  fs::path path;
  bool keep = false;
  explicit TempDir(const std::string& stem) {
    // mkdtemp writes the final name over the six X's, so it needs a buffer it may change. On
    // failure path stays empty, which runMain tests for and the destructor skips.
    std::string tmpl = (fs::temp_directory_path() / (stem + "-XXXXXX")).string();
    if (char* made = mkdtemp(tmpl.data())) path = made;
  }
  ~TempDir() {
    if (!path.empty() && !keep) {
      // The error_code form reports a failed removal without throwing, as an exception leaving a
      // destructor would end the program.
      std::error_code ec;
      fs::remove_all(path, ec);
    }
  }
};

}  // namespace

int runMain(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  ParseResult parsed = parseOptions(args);
  if (!parsed.options) {
    std::cerr << "tarvok: " << parsed.error << "\n" << usage();
    return 2;
  }
  const Options& o = *parsed.options;
  if (o.help) {
    std::cout << usage();
    return 0;
  }
  auto profile = engine::deviceProfileNamed(o.device);
  if (!profile) {
    std::cerr << "tarvok: unknown device profile " << o.device << "\n" << usage();
    return 2;
  }

  TempDir temporary("tarvok-tmp");
  // Filled with emplace so the folder's owner is built in place. Assigning a temporary TempDir
  // would copy it, and the temporary's destructor would then remove the folder at once.
  std::optional<TempDir> freshDocuments;
  fs::path documents;
  // A given data folder wins in both modes and is kept after the run. Without one, a headless run
  // starts from an empty folder, while the window keeps its progress in the user's own.
  if (!o.dataDir.empty()) {
    documents = o.dataDir;
  } else if (o.headless) {
    freshDocuments.emplace("tarvok-data");
    documents = freshDocuments->path;
  } else {
    documents = defaultDocuments();
  }
  std::error_code ec;
  fs::create_directories(documents, ec);
  if (ec || temporary.path.empty()) {
    std::cerr << "tarvok: cannot create the data folder " << documents << ": " << ec.message()
              << "\n";
    return 1;
  }

  engine::EngineConfig config;
  config.headless = o.headless;
  config.documentsDir = documents;
  config.temporaryDir = temporary.path;
  config.resourceDir = o.resDir.empty() ? executableDir() / "resources" : fs::path(o.resDir);
  config.deviceName = o.device;
  config.timeZone = o.timezone;
  config.bootMs = o.uptimeMs;
  config.wallMs = o.wallclockMs.value_or(std::chrono::duration_cast<std::chrono::milliseconds>(
                                             std::chrono::system_clock::now().time_since_epoch())
                                             .count());
  // One scale option sets both values, but their defaults differ: with none, rendering uses 0.5
  // and screenshots 1; with 2, both use 2.
  config.renderScale = o.scale.value_or(0.5);
  config.shotScale = o.scale.value_or(1);
  config.frameRate = o.frameRate;
  config.cacheBudgetBytes = o.cacheMB * 1024 * 1024;
  config.defaultFont = game::kDefaultFont;
  // A problem with the resources is logged and the start goes on. The program's folder is passed
  // along just when the default resource folder is in use.
  if (auto problem =
          resourceProblem(config.resourceDir, o.resDir.empty() ? executableDir() : fs::path())) {
    engine::logLine(kTag, *problem);
  }

  engine::Engine engine(config);
  // The desktop stands in for the phone's services.
  DesktopPlatform platform(engine, o.installed, o.adsOn);
  game::AppOptions appOptions;
  appOptions.seed = o.seed;
  appOptions.configFile = o.configFile;
  appOptions.timeSource = o.timeSource;
  appOptions.launchNotificationFile = o.launchNotificationFile;
  // These two options are taken over in headless runs alone; a window run leaves them at their
  // defaults.
  if (o.headless) appOptions.crashAt = o.crashAt;
  if (o.headless) appOptions.guidance = o.guidance;
  game::App app(engine, platform.services(), appOptions);
  app.start();

  if (o.headless) {
    // Declared after the engine, the platform and the App, whose references its commands hold, so
    // it is destroyed before them.
    engine::Driver driver;
    engine::addEngineCommands(driver, engine, [&engine, &app, &platform](nlohmann::json& state) {
      describeGame(engine, app, state);
      platform.describeState(state);
    });
    addGameCommands(driver, engine);
    addCrashCommand(driver, app);
    addConfigCommand(driver, app);
    platform.addDriverCommands(driver);
    if (!o.driver) {
      // Headless without a driver: start, settle for a moment, and end.
      engine.advance(o.runMs > 0 ? o.runMs : 1000);
      return 0;
    }
    // Separates the C++ streams from C stdio before the driver's exchange begins; output written
    // through stdio from here on may appear out of order with std::cout.
    std::ios::sync_with_stdio(false);
    return driver.run(std::cin, std::cout);
  }

  engine::WindowOptions window;
  window.width = o.windowWidth;
  window.height = o.windowHeight;
  // A width of 0 asks for an automatic size, and the height option is then replaced as well. A
  // device of 1000 by 2000 pixels gives s = 0.4 and a window of 400 by 800; one 700 high keeps its
  // size, since s stops at 1.
  if (window.width == 0) {
    // The device's screen scaled to fit a desktop: 800 pixels high at most.
    double s = std::min(1.0, 800.0 / profile->pixelHeight);
    window.width = static_cast<int>(profile->pixelWidth * s);
    window.height = static_cast<int>(profile->pixelHeight * s);
  }
  window.title = game::kGameTitle;
  window.runMs = o.runMs;
  window.screenshotAtExit = o.screenshotAtExit;
  window.statsAtExit = o.stats;
  return engine::runWindow(engine, window);
}

}  // namespace tarvok::app
