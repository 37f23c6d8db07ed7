#include "game/wallet/pinGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "engine/time/Dates.h"
#include "game/config/app_configuration.h"
#include "game/persistence/app_settings.h"
#include "game/time/NetworkClock.h"
#include "game/time/upTime.h"
#include "game/wallet/coinsManager.h"

namespace tarvok::game {

namespace {
// The build mark is stored as local wall-clock text with the zone's offset at that moment,
// e.g. "2026-12-22-13:00:00+03:00", so that moving the device to another zone between runs
// gains nothing. Marks written before the offset was kept ("2026-12-22-13:00:00") are read
// as local time, as they always were.
constexpr const char* kMarkFormat = "%F-%T";
constexpr size_t kMarkTextSize = 19;  // "YYYY-MM-DD-hh:mm:ss"

std::string offsetText(int64_t seconds) {
  const char sign = seconds < 0 ? '-' : '+';
  const int64_t minutes = (seconds < 0 ? -seconds : seconds) / 60;
  char buf[8];
  std::snprintf(buf, sizeof buf, "%c%02d:%02d", sign, static_cast<int>(minutes / 60),
                static_cast<int>(minutes % 60));
  return buf;
}

// "+03:00" to seconds; offsets beyond ±18 hours are not zones.
std::optional<int64_t> offsetOf(std::string_view t) {
  if (t.size() != 6 || (t[0] != '+' && t[0] != '-') || t[3] != ':') return std::nullopt;
  auto two = [](char a, char b) -> std::optional<int> {
    if (a < '0' || a > '9' || b < '0' || b > '9') return std::nullopt;
    return (a - '0') * 10 + (b - '0');
  };
  auto h = two(t[1], t[2]), m = two(t[4], t[5]);
  if (!h || !m || *h > 18 || *m > 59) return std::nullopt;
  const int64_t s = (*h * 60 + *m) * 60;
  return t[0] == '-' ? -s : s;
}
}  // namespace

PinGenerator::PinGenerator(CoinsManager& coins, const AppConfiguration& config,
                           AppSettings& settings, const NetworkClock& clock, const UpTime& upTime,
                           engine::Timers& timers, engine::EventBus& events)
    : coins_(coins),
      config_(config),
      settings_(settings),
      clock_(clock),
      upTime_(upTime),
      timers_(timers),
      events_(events) {}

PinGenerator::~PinGenerator() = default;

int64_t PinGenerator::getPinBuildTime() const {
  // A build time of 0 or less would credit without end; one second is the shortest build.
  return std::max<int64_t>(1, config_.getInt(AppConfiguration::pinGenTime));
}

int64_t PinGenerator::getPinsLimit() const {
  return config_.getInt(AppConfiguration::pinGenLimit);
}

int64_t PinGenerator::filledIn() const {
  return (getPinsLimit() - coins_.pins()) * getPinBuildTime();
}

void PinGenerator::setMark(double offsetSec) {
  auto now = clock_.localTime();
  auto utc = clock_.UTCTime();
  if (now && utc) {
    const auto zone = static_cast<int64_t>(std::llround(now->seconds - utc->seconds));
    settings_.set(AppSettings::pinGenLastTime,
                  engine::dates::format(now->plus(offsetSec), kMarkFormat) + offsetText(zone));
  } else {
    settings_.set(AppSettings::pinGenLastTime, nullptr);
  }
  settings_.set(AppSettings::pinGenLastUpTime, upTime_.getTime() + offsetSec);
}

int64_t PinGenerator::nextPinIn() const {
  if (countdown_) return countdown_->remain();
  if (coins_.pins() >= getPinsLimit()) return 0;
  const double build = static_cast<double>(getPinBuildTime());
  if (build <= 0) return 0;
  const double e = std::max(0.0, sinceMark());
  // The catch-up will fill the wallet: no pin is left to build.
  if (static_cast<double>(coins_.pins()) + std::floor(e / build) >=
      static_cast<double>(getPinsLimit())) {
    return 0;
  }
  return static_cast<int64_t>(std::ceil(build - std::fmod(e, build)));
}

double PinGenerator::sinceMark() const {
  auto now = clock_.localTime();
  auto utc = clock_.UTCTime();
  auto markText = settings_.getText(AppSettings::pinGenLastTime);
  if (now && utc && markText && markText->size() >= kMarkTextSize) {
    const std::string_view text(*markText);
    auto mark = engine::dates::parseWallTime(text.substr(0, kMarkTextSize), kMarkFormat);
    if (mark && text.size() == kMarkTextSize) return now->seconds - mark->seconds;
    if (mark) {
      if (auto zone = offsetOf(text.substr(kMarkTextSize)))
        return utc->seconds - (mark->seconds - static_cast<double>(*zone));
    }
  }
  return upTime_.getTime() - settings_.getNumber(AppSettings::pinGenLastUpTime);
}

void PinGenerator::startCountdown(double seconds) {
  finished_.reset();
  const auto totalMs = static_cast<int64_t>(std::llround(seconds * 1000.0));
  countdown_ = std::make_unique<CountDown>(timers_, events_, 1000, totalMs, [this] { pinBuilt(); });
}

void PinGenerator::pinUsed() {
  IoUtils::Transaction tx(settings_.io());
  if (coins_.pins() < getPinsLimit() && !countdown_) {
    setMark();
    startCountdown(static_cast<double>(getPinBuildTime()));
  }
}

void PinGenerator::pinBuilt() {
  finished_ = std::move(countdown_);
  // The pin and the mark of the next build count together or not at all.
  IoUtils::Transaction tx(settings_.io());
  coins_.update(Change{.pins = 1}, std::string(kSource));
  setMark();
  if (coins_.pins() < getPinsLimit() && !countdown_) {
    startCountdown(static_cast<double>(getPinBuildTime()));
  }
}

void PinGenerator::gameResumed() {
  if (countdown_) return;
  const int64_t limit = getPinsLimit();
  const int64_t pins = coins_.pins();
  if (pins >= limit) return;
  IoUtils::Transaction tx(settings_.io());
  const double build = static_cast<double>(getPinBuildTime());
  const double e = std::max(0.0, sinceMark());
  const double r = e / build;
  const double n = std::floor(r);
  const double f = r - n;
  if (static_cast<double>(pins) + n >= static_cast<double>(limit)) {
    coins_.update(Change{.pins = limit - pins}, std::string(kSource));
    setMark();
    return;
  }
  coins_.update(Change{.pins = static_cast<int64_t>(n)}, std::string(kSource));
  // The mark stays at the start of the pin already partly built.
  setMark(-f * build);
  startCountdown(build * (1 - f));
}

void PinGenerator::gamePaused() {
  if (countdown_) {
    countdown_->cancel();
    countdown_.reset();
  }
}

}  // namespace tarvok::game
