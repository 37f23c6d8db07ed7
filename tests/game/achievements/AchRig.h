#pragma once
// The achievements on virtual time with the desktop game service: settings, configuration,
// event recorder and network clock over one documents folder that outlives a "restart"
// (rebuild), and the service's reports read back from the event log.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/EventLog.h"
#include "game/TestKit.h"
#include "game/achievements/Aches.h"
#include "game/achievements/comm_GGGameCenter.h"
#include "game/achievements/gcSignIn.h"
#include "game/achievements/levelsAchieve.h"
#include "game/common/GameRandom.h"
#include "game/config/app_configuration.h"
#include "game/config/comm_device.h"
#include "game/persistence/app_settings.h"
#include "game/persistence/comm_eventRecorder.h"
#include "game/time/NetworkClock.h"
#include "platform/gameServices.h"

namespace tarvok::game::testkit {

struct Report {
  std::string id;
  std::optional<double> progress;
  bool operator==(const Report&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Report& r) {
  os << r.id;
  if (r.progress) os << "=" << *r.progress;
  return os;
}

struct AchRig {
  explicit AchRig(bool onIos) : ios(onIos) { build(); }

  bool ios;
  Files files;
  Time time;
  engine::EventBus bus;
  engine::EventLog log;
  FakeHttp http;
  ClockSystemshare native{time.clock, false};
  GameRandom random{1};
  JsonConfigSource remote;
  std::unique_ptr<CommDevice> device;
  std::unique_ptr<AppSettings> settings;
  std::unique_ptr<AppConfiguration> config;
  std::unique_ptr<CommEventRecorder> recorder;
  std::unique_ptr<NetworkClock> clock;
  std::unique_ptr<platform::DesktopGameServices> services;
  std::unique_ptr<CommGGGameCenter> gc;
  std::unique_ptr<Aches> aches;
  std::unique_ptr<LevelsAchieve> levels;
  std::unique_ptr<GcSignIn> signIn;
  bool reviewWindow = false;

  // A run of the app over the same documents folder; the service (on the network) keeps
  // nothing of the old run's connection.
  void build() {
    signIn.reset();
    levels.reset();
    aches.reset();
    gc.reset();
    DeviceFacts f = ios ? DeviceFacts{.modelName = "iPhone",
                                      .pixelWidth = 640,
                                      .pixelHeight = 960,
                                      .heightInches = 3.0}
                        : DeviceFacts{.modelName = "Pixel",
                                      .pixelWidth = 1080,
                                      .pixelHeight = 1920,
                                      .heightInches = 4.8};
    device = std::make_unique<CommDevice>(f);
    settings = std::make_unique<AppSettings>(files.io);
    config = std::make_unique<AppConfiguration>(*device, *settings, random);
    config->addSource("firebase", remote);
    recorder = std::make_unique<CommEventRecorder>(files.io, time.clock);
    clock = std::make_unique<NetworkClock>(http, native, bus, engine::dates::Zone::fixed(3 * 3600),
                                           false, "http://127.0.0.1:1/");
    services = std::make_unique<platform::DesktopGameServices>(time.timers, log, ios);
    gc = std::make_unique<CommGGGameCenter>(*services, *recorder, ios, false);
    aches = std::make_unique<Aches>(*gc, files.io, *clock, ios);
    levels = std::make_unique<LevelsAchieve>(*gc, *settings, ios);
    signIn = std::make_unique<GcSignIn>(
        GcSignIn::Parts{*gc, *aches, *levels, *settings, *config, *recorder, *clock, bus}, ios,
        [this] { return reviewWindow; });
    log.take();
  }

  void syncClock() {
    clock->sync();
    http.answer(FakeHttp::withDate("Tue, 22 Dec 2026 10:00:00 GMT"));
  }

  // The player signs in when asked; the answer arrives on the loop.
  void signInNow() {
    services->setSignIn(platform::DesktopGameServices::SignIn::Accept);
    gc->login(true);
    time.advance(platform::DesktopGameServices::kAnswerMs);
  }

  // The operations the service saw since the last look.
  std::vector<nlohmann::json> operations(const std::string& name) {
    pending_ = log.take();
    std::vector<nlohmann::json> out;
    for (const auto& e : pending_) {
      if (e.value("operation", "") == name) out.push_back(e);
    }
    return out;
  }
  std::vector<Report> reports() {
    std::vector<Report> out;
    for (const auto& e : operations("unlockAchievement")) {
      out.push_back({e["achievement"].get<std::string>(),
                     e["progress"].is_null() ? std::nullopt
                                             : std::optional<double>(e["progress"].get<double>())});
    }
    return out;
  }
  // A sign-in was asked for: Android's login, or Game Center's start.
  bool loginAsked() {
    bool asked = false;
    for (const auto& e : log.take()) {
      const std::string op = e.value("operation", "");
      if (op == "login" || (op == "init" && e.value("service", "") == "gamecenter")) asked = true;
    }
    return asked;
  }

  std::string idOf(const std::string& key) const { return *Aches::platformId(key, ios); }

 private:
  nlohmann::json pending_;
};

}  // namespace tarvok::game::testkit
