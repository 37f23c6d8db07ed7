#pragma once
// Small fakes and fixtures for the game's module tests: a fresh documents folder, a virtual
// clock with timers that fire as it moves, an HTTP stand-in answered by the test, and a
// native extension whose time since boot the test sets.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Events.h"
#include "engine/core/Timers.h"
#include "engine/net/Http.h"
#include "engine/storage/Storage.h"
#include "game/persistence/ioUtils.h"
#include "platform/systemshare.h"
#include "support/TempFolder.h"

namespace tarvok::game::testkit {

namespace fs = std::filesystem;

// A documents folder with the file layer over it.
struct Files {
  test::TempFolder dir;
  engine::Storage storage{dir / "docs", dir / "tmp", dir / "res"};
  IoUtils io{storage};

  Files() {
    fs::create_directories(dir / "docs");
    fs::create_directories(dir / "tmp");
  }
  fs::path docPath(const std::string& name) const { return dir / "docs" / name; }
  void writeRaw(const std::string& name, const std::string& bytes) const {
    fs::create_directories(docPath(name).parent_path());
    std::ofstream(docPath(name), std::ios::binary) << bytes;
  }
  std::optional<std::string> readRaw(const std::string& name) const {
    std::ifstream in(docPath(name), std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  nlohmann::json readJson(const std::string& name) const {
    auto raw = readRaw(name);
    if (!raw) return nullptr;
    return nlohmann::json::parse(*raw, nullptr, false);
  }
  bool exists(const std::string& name) const { return fs::exists(docPath(name)); }
};

// 2026-12-22T10:00:00Z, an hour after boot.
constexpr int64_t kWallStart = 1797933600000;
constexpr int64_t kBootStart = 3600000;

// Virtual time with timers that fire at their due times as it moves.
struct Time {
  engine::VirtualClock clock{kWallStart, kBootStart};
  engine::Timers timers{clock};

  void advance(int64_t ms) {
    const int64_t end = clock.loopMs() + ms;
    for (;;) {
      auto due = timers.nextDueMs();
      if (!due || *due > end) break;
      if (*due > clock.loopMs()) clock.advance(*due - clock.loopMs());
      timers.fire(clock.loopMs());
    }
    if (end > clock.loopMs()) clock.advance(end - clock.loopMs());
  }
};

// The test answers each request when it chooses, as the network would: later, never inside
// the call that asked.
class FakeHttp final : public engine::Http {
 public:
  struct Pending {
    engine::HttpRequest request;
    Done done;
    engine::Owner owner;
    bool hasOwner;
  };
  uint64_t request(engine::HttpRequest req, Done done, engine::Owner owner) override {
    pending.push_back({std::move(req), std::move(done), owner, engine::hasOwner(owner)});
    return ++count;
  }
  // Answers the oldest request.
  void answer(const engine::HttpResponse& res) {
    ASSERT_FALSE(pending.empty());
    Pending p = std::move(pending.front());
    pending.erase(pending.begin());
    if (p.hasOwner && p.owner.expired()) return;
    p.done(res);
  }
  static engine::HttpResponse withDate(std::optional<std::string> date, int status = 200) {
    engine::HttpResponse r;
    r.ok = true;
    r.status = status;
    if (date) r.headers["date"] = *date;
    return r;
  }
  static engine::HttpResponse failure() {
    engine::HttpResponse r;
    r.ok = false;
    r.error = "connection refused";
    return r;
  }
  std::vector<Pending> pending;
  uint64_t count = 0;
};

// The native extension's time since boot follows a clock (in milliseconds, or in seconds as
// an iOS device reads it).
class ClockSystemshare final : public platform::Systemshare {
 public:
  ClockSystemshare(const engine::Clock& clock, bool ios) : clock_(clock), ios_(ios) {}
  void share(const std::string&, const std::string&, const std::string&) override {}
  void systemSharePanel(const std::string&) override {}
  bool isServiceInstalled(const std::string&) const override { return false; }
  void openApp(const std::string&) override {}
  double getUpTime() const override {
    return ios_ ? static_cast<double>(clock_.bootMs()) / 1000.0
                : static_cast<double>(clock_.bootMs());
  }

 private:
  const engine::Clock& clock_;
  bool ios_;
};

}  // namespace tarvok::game::testkit
