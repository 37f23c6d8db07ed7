/*
 * Turns sound names into files and hands them to the audio layer, with each play checking the
 * player's switch first. Named effects go through a fixed table, while wheel ticks and pin fills
 * use their own files, loaded by the constructor. Only the tick order is kept between calls.
 */
#include "game/ui/Sounds.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "game/persistence/app_settings.h"

namespace tarvok::game {

namespace {

constexpr const char* kTag = "Sounds";

struct Entry {
  std::string_view name, file;
};

// The tap of every button shares the pin's placing click, so the game has one click sound.
constexpr Entry kTable[] = {
    {Sounds::tap, "res/sounds/placePin.mp3"},
    {Sounds::placePin, "res/sounds/placePin.mp3"},
    {Sounds::dialogAppear, "res/sounds/popup2.mp3"},
    {Sounds::levelsProgress, "res/sounds/starsAchieve1.mp3"},
    {Sounds::spinAward, "res/sounds/Quiz Correct.mp3"},
    {Sounds::entraPinFillFly, "res/sounds/entrance_fill_pin2.mp3"},
    {Sounds::entraPinFill, "res/sounds/entra_shoot_fast.mp3"},
    {Sounds::entraCrack, "res/sounds/crack12.mp3"},
    {Sounds::entraFlame, "res/sounds/flame2.mp3"},
    {Sounds::zoomOut, "res/sounds/wind.mp3"},
    {Sounds::hintCompass, "res/sounds/hintCompass.mp3"},
    {Sounds::hintZoom, "res/sounds/zoomin.mp3"},
    {Sounds::hintZoomOut, "res/sounds/zoomin2.mp3"},
    {Sounds::solvedDialog, "res/sounds/positive7_fast.mp3"},
    {Sounds::confirmPin, "res/sounds/tap5.mp3"},
    {Sounds::pinPlacedFar, "res/sounds/tap4.mp3"},
    {Sounds::avatarAppear, "res/sounds/ninjaJump.mp3"},
    {Sounds::hitGlass, "res/sounds/hitGlass.mp3"},
};

}  // namespace

Sounds::Sounds(engine::Audio& audio, const AppSettings& settings)
    : audio_(audio), settings_(settings) {
  for (const char* file : {kTickA, kTickB, kFillFull, kFillHalf}) audio_.load(file);
}

std::optional<std::string_view> Sounds::fileOf(std::string_view name) {
  for (const Entry& e : kTable) {
    // Compares characters, not pointers, so a name built at run time matches too. The returned
    // view points at a string literal and stays valid after the call.
    if (e.name == name) return e.file;
  }
  return std::nullopt;
}

bool Sounds::isOn() const {
  return settings_.getBool(AppSettings::soundOn);
}

bool Sounds::play(std::string_view name) {
  auto file = fileOf(name);
  // The name is looked up before the switch is read, so an unknown one is logged even while sound
  // is off.
  if (!file) {
    engine::logLine(kTag, "no sound named \"" + std::string(name) + "\"");
    return false;
  }
  if (!isOn()) return false;
  return audio_.play(*file);
}

bool Sounds::playTick() {
  if (!isOn()) return false;
  const char* file = nextTick_ == 0 ? kTickA : kTickB;
  // Comes after the switch check, so muted calls leave the A, B, A, B order where it was.
  nextTick_ = 1 - nextTick_;
  return audio_.play(file);
}

bool Sounds::playPinFill(double fraction) {
  if (!isOn()) return false;
  // The cap below would turn +infinity into a full fill, and rounding NaN has no defined result.
  if (!std::isfinite(fraction)) return false;
  fraction = std::min(fraction, 1.0);
  // The audio layer reads a cut of 0 as "play it whole": an empty fill must stay silent.
  const auto cutMs = static_cast<int64_t>(std::llround(fraction * kFillMs));
  if (cutMs <= 0) return false;
  engine::PlayOptions o;
  o.durationMs = cutMs;
  // 0.25 plays 500 ms of the half sound, 0.6 plays 1200 ms of the full one, and 1.7 is held to 1
  // and plays 2000 ms.
  return audio_.play(fraction <= kHalfFillUpTo ? kFillHalf : kFillFull, o);
}

}  // namespace tarvok::game
