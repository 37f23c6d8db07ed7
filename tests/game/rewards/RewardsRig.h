#pragma once
// The whole game on a headless engine for the rewards screens: a documents folder that can
// outlive one run (a restart is a new rig on the same folder), the device's wall clock of the
// test's choosing, and a loopback server that stands in for the game's servers: its answers
// carry the network clock's date, and it serves the coupon list.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "app/lib/DesktopPlatform.h"
#include "engine/Engine.h"
#include "engine/core/EventLog.h"
#include "engine/core/Log.h"
#include "engine/display/Stage.h"
#include "engine/scene/SceneManager.h"
#include "game/common/GameRandom.h"
#include "game/config/base64.h"
#include "game/rewards/scene_wheel.h"
#include "game/shell/App.h"
#include "game/ui/UiHarness.h"
#include "support/DriverProcess.h"
#include "support/FindNamed.h"
#include "support/LoopbackServer.h"

namespace tarvok::game::rewardstest {

// 2026-12-22T10:00:00Z
constexpr int64_t kDay1 = 1'797'933'600'000;
constexpr int64_t kDayMs = 86'400'000;

// The game's server: "/time" answers with the date the test sets, "/coupons" with the list.
class GameServer {
 public:
  GameServer() {
    server_.server().Get("/time", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard lock(m_);
      res.set_header("Date", date_);
      res.set_content("", "text/plain");
    });
    server_.server().Get("/coupons", [this](const httplib::Request&, httplib::Response& res) {
      ++couponHits;
      std::lock_guard lock(m_);
      res.status = couponStatus_;
      res.set_content(couponBody_, "text/plain");
    });
  }
  void setDate(const std::string& httpDate) {
    std::lock_guard lock(m_);
    date_ = httpDate;
  }
  // The list as the servers' tool writes it: scrambled.
  void serveCoupons(const nlohmann::json& list) {
    GameRandom random(99);
    Base64 scrambler(random);
    serveRaw(scrambler.encodeEncrypt(list.dump()));
  }
  void serveRaw(std::string body, int status = 200) {
    std::lock_guard lock(m_);
    couponBody_ = std::move(body);
    couponStatus_ = status;
  }
  std::string timeUrl() const { return server_.url("/time"); }
  std::string couponsUrl() const { return server_.url("/coupons"); }
  std::atomic<int> couponHits{0};

 private:
  std::mutex m_;
  std::string date_ = "Tue, 22 Dec 2026 10:00:00 GMT";
  std::string couponBody_;
  int couponStatus_ = 200;
  test::LoopbackServer server_;
};

struct RigOptions {
  std::string device = "desktop";
  int64_t wallMs = kDay1;
  std::string timeSource = "off";
  nlohmann::json config = nlohmann::json::object();
};

// One run of the game on a documents folder.
struct Rig {
  Rig(const test::TempFolder& docs, RigOptions o = {}) : docs_(docs), options(std::move(o)) {
    engine::EngineConfig c = uitest::headlessConfig(docs, tmp, options.device);
    c.wallMs = options.wallMs;
    c.renderScale = 1;
    engine = std::make_unique<engine::Engine>(c);
    platform = std::make_unique<app::DesktopPlatform>(*engine);
    const std::string configFile = tmp.path() + "/config.json";
    std::ofstream(configFile) << options.config.dump();
    app = std::make_unique<App>(
        *engine, platform->services(),
        AppOptions{.seed = 1, .configFile = configFile, .timeSource = options.timeSource});
    app->start();
    engine->advance(0);
    engine->eventLog().take();
  }
  ~Rig() {
    app.reset();
    platform.reset();
    engine.reset();
  }

  const test::TempFolder& docs_;
  RigOptions options;
  test::TempFolder tmp;
  engine::LogCapture quiet;
  std::unique_ptr<engine::Engine> engine;
  std::unique_ptr<app::DesktopPlatform> platform;
  std::unique_ptr<App> app;

  void advance(int64_t ms) { engine->advance(ms); }
  // Opens the wheel as the main menu does, and lets it settle.
  SceneWheel& openWheel() {
    engine::SceneOptions o;
    o.effect = engine::SceneEffect::SlideLeft;
    o.time = SceneWheel::kSlideMs;
    engine->scenes().gotoScene(SceneWheel::kName, o);
    advance(1000);
    auto* wheel = dynamic_cast<SceneWheel*>(engine->scenes().find(SceneWheel::kName));
    EXPECT_NE(wheel, nullptr);
    return *wheel;
  }
  // Closes whatever popup is up with the back key.
  void dismissPopup() {
    if (!engine->scenes().overlayName().empty()) {
      engine->key("back");
      advance(500);
    }
  }
  // The topmost live object of that name.
  engine::DisplayPtr named(const std::string& name) {
    return test::lastNamed(engine->stage().root(), name);
  }
  bool visible(const std::string& name) {
    auto o = named(name);
    return o && o->isEffectivelyVisible();
  }
  void tap(const std::string& name) {
    auto o = named(name);
    ASSERT_TRUE(o) << name;
    const engine::Rect b = o->contentBounds();
    const engine::Point p{b.x + b.w / 2, b.y + b.h / 2};
    engine->touch(engine::TouchPhase::Began, 0, p);
    engine->touch(engine::TouchPhase::Ended, 0, p);
    engine->turn();
  }
  std::string overlay() { return engine->scenes().overlayName(); }
  bool back() {
    const bool consumed = engine->key("back");
    engine->turn();
    return consumed;
  }
};

}  // namespace tarvok::game::rewardstest
