#pragma once
// The whole game on a headless engine, opened at the level scene: a documents folder that
// outlives the game (so a test can restart on it), a small catalogue of known answers, and
// the level scene's picture tapped by picture points.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>

#include "engine/display/Shapes.h"
#include "game/level/scene/SceneLevel.h"
#include "game/level/widgets/pinLocator.h"
#include "game/level/widgets/placedPin.h"
#include "game/level/widgets/tapPicture.h"
#include "game/menu/SceneMainMenu.h"
#include "game/ui/Sounds.h"
#include "game/ui/UiHarness.h"
#include "game/wallet/coinsManager.h"
#include "platform/store.h"

namespace tarvok::game::leveltest {

using test::allNamed;
using test::firstNamed;

// Every level's answer: a circle of radius 80 on the 720 x 720 picture, its centre moving
// from level to level so that a pin from one level is wrong on the next, and staying on the
// picture however many levels there are.
inline PicturePoint answerOf(int level) {
  return {100.0 * ((level - 1) % 4), 0};
}
inline std::string questionOf(int level) {
  return "سؤال رقم " + std::to_string(level);
}
constexpr int kLevels = 6;
constexpr int kGenType = 1;  // the type code of the "gen" topic

// Changes a level's record before it is written (hint fields, several areas, ...).
using RecordEdit = std::function<void(int level, nlohmann::json& record)>;

// levels records; typeOf gives each level's type code (every one "gen" when empty).
inline std::string writeCatalogue(const test::TempFolder& dir, int levels = kLevels,
                                  std::function<int(int level)> typeOf = {}, RecordEdit edit = {}) {
  nlohmann::json records = nlohmann::json::array();
  for (int level = 1; level <= levels; ++level) {
    const PicturePoint c = answerOf(level);
    records.push_back({{"q", questionOf(level)},
                       {"image", "first_c.png"},
                       {"t", typeOf ? typeOf(level) : kGenType},
                       {"r", 80},
                       {"center", {{"x", c.x}, {"y", c.y}}}});
    if (edit) edit(level, records.back());
  }
  const std::string path = (std::filesystem::path(dir.path()) / "puzzles.json").string();
  std::ofstream(path) << records.dump();
  return path;
}

// One run of the game on a documents folder.
struct Run {
  Run(const test::TempFolder& docs, const test::TempFolder& tmp, const std::string& catalogue,
      const std::string& device, const std::string& configFile, bool guidance = false,
      std::optional<std::string> timeSource = std::nullopt)
      : engine(uitest::headlessConfig(docs, tmp, device)),
        platform(engine),
        app(engine, platform.services(),
            AppOptions{.seed = 1,
                       .configFile = configFile,
                       .timeSource = std::move(timeSource),
                       .catalogueFile = catalogue,
                       .guidance = guidance}) {
    app.start();
    engine.advance(0);
  }
  engine::LogCapture quiet;
  engine::Engine engine;
  app::DesktopPlatform platform;
  App app;
};

struct LevelGame {
  LevelGame() : catalogue(writeCatalogue(files)) { restart(); }
  // On a device profile, with a catalogue of the given levels and types, and configuration
  // values standing in for the remote ones.
  LevelGame(std::string deviceName, int levels, std::function<int(int level)> typeOf = {},
            const nlohmann::json& config = nlohmann::json::object(), RecordEdit edit = {})
      : device(std::move(deviceName)),
        catalogue(writeCatalogue(files, levels, std::move(typeOf), std::move(edit))) {
    configFile = (std::filesystem::path(files.path()) / "config.json").string();
    std::ofstream(configFile) << config.dump();
    restart();
  }

  test::TempFolder docs, tmp, files;
  std::string device = "desktop";
  std::string catalogue;
  std::string configFile;
  // The network clock's time source from the next restart on; none: no clock.
  std::optional<std::string> timeSource;
  std::unique_ptr<Run> run;
  // The avatar's guidance and the first level's tutorial, off for the tests about the rest of
  // the scene (a test of the guidance turns it on and restarts).
  bool guidance = false;

  // A new game on the same documents folder, as after the player closed it.
  void restart() {
    run.reset();
    run = std::make_unique<Run>(docs, tmp, catalogue, device, configFile, guidance, timeSource);
    run->engine.eventLog().take();
    seen.clear();
  }
  engine::Engine& engine() { return run->engine; }
  App& app() { return run->app; }
  void advance(int64_t ms) { engine().advance(ms); }
  std::string sceneName() { return engine().scenes().currentSceneName(); }
  std::string overlay() { return engine().scenes().overlayName(); }

  // An interstitial on screen takes every tap, as on a phone: the player closes it first (the
  // play button's entrance ad stands over the level's first seconds).
  void tapAt(engine::Point p) {
    platform::DesktopAdNetwork& ads = run->platform.ads;
    if (ads.showing() && ads.showing()->first == platform::AdKind::Interstitial) {
      ads.closeShowing();
      engine().turn();
    }
    engine().touch(engine::TouchPhase::Began, 0, p);
    engine().touch(engine::TouchPhase::Ended, 0, p);
    engine().turn();
  }
  void tap(const engine::DisplayObject& o) {
    const engine::Rect b = o.contentBounds();
    tapAt({b.x + b.w / 2, b.y + b.h / 2});
  }
  // Buys "no ads" through the real dialogs from the button that opens the get-hints dialog
  // (its buy row, then the store's row 5), then waits for the store's answer and the bar's slide.
  void buyNoAdsFrom(const std::string& opener) {
    for (const std::string& name : {opener, std::string("offer.buy"), std::string("buyRow5")}) {
      auto o = test::firstNamed(engine().stage().root(), name);
      ASSERT_TRUE(o) << name;
      tap(*o);
      advance(1000);
    }
    advance(platform::DesktopStore::kAnswerMs + SceneLevel::kBarSlideMs);
  }
  // The home screen's play button, then the slide and the question's intro.
  void openLevel() {
    auto title =
        test::lastNamed(engine().scenes().find(SceneMainMenu::kName)->view(), "playButton");
    ASSERT_TRUE(title);
    tap(*title);
    advance(2000);
    ASSERT_EQ(sceneName(), SceneLevel::kName);
  }
  SceneLevel* scene() {
    return dynamic_cast<SceneLevel*>(engine().scenes().find(SceneLevel::kName));
  }
  // Taps the screen where the picture shows a picture point.
  void tapPicture(PicturePoint p) {
    auto view = scene()->pictureView();
    ASSERT_TRUE(view);
    tapAt(pictureToContent(*view->group, view->fitScale, {p.x, p.y}));
  }
  void confirm() {
    ASSERT_NE(scene()->candidate(), nullptr);
    tap(scene()->candidate()->confirmArea());
  }
  // A pin at a picture point, confirmed.
  void placePin(PicturePoint p) {
    tapPicture(p);
    confirm();
  }
  // The sound files heard since the last call; every event taken is kept in seen.
  std::vector<std::string> sounds() {
    std::vector<std::string> out;
    for (auto& e : engine().eventLog().take()) {
      if (e.value("kind", "") == "sound") out.push_back(e.value("file", ""));
      seen.push_back(std::move(e));
    }
    return out;
  }
  // Every event of this run so far (past the start-up's own).
  const std::vector<nlohmann::json>& events() {
    sounds();
    return seen;
  }
  std::vector<nlohmann::json> seen;
  // Whether the named sound was among them.
  static bool heard(const std::vector<std::string>& files, const char* sound) {
    const auto file = Sounds::fileOf(sound);
    return file && std::find(files.begin(), files.end(), std::string(*file)) != files.end();
  }
  bool back() {
    const bool consumed = engine().key("back");
    engine().turn();
    return consumed;
  }
  int64_t pins() { return app().coinsManager().pins(); }
  int64_t solved() { return app().appSettings().getInt(AppSettings::maxSolvedLevelKey); }
  void setSolved(int level) { app().appSettings().set(AppSettings::maxSolvedLevelKey, level); }
  // Every hint explained and the empty-hints tip given twice already, for tests whose taps
  // the explaining avatar would stand in the way of.
  void hintsExplainedAlready() {
    app().appSettings().set(AppSettings::hintUseExplain,
                            nlohmann::json::array({true, true, true, 2}));
    app().appSettings().set(AppSettings::hintUseExplainShown, true);
  }
};

}  // namespace tarvok::game::leveltest
