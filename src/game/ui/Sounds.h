#pragma once
// Every sound of the game goes through here. Sounds are asked for by name; the player's sound
// switch (the soundOn setting) is read at every play, so turning it off silences the game from
// the next play on while a sound already playing runs to its end.
#include <cstdint>
#include <optional>
#include <string_view>

namespace tarvok::engine {
class Audio;
}

namespace tarvok::game {

class AppSettings;

class Sounds {
 public:
  static constexpr const char* tap = "tap";
  static constexpr const char* placePin = "placePin";
  static constexpr const char* dialogAppear = "dialogAppear";
  static constexpr const char* levelsProgress = "levelsProgress";
  static constexpr const char* spinAward = "spinAward";
  static constexpr const char* entraPinFillFly = "entraPinFillFly";
  static constexpr const char* entraPinFill = "entraPinFill";
  static constexpr const char* entraCrack = "entraCrack";
  static constexpr const char* entraFlame = "entraFlame";
  static constexpr const char* zoomOut = "zoomOut";
  static constexpr const char* hintCompass = "hintCompass";
  static constexpr const char* hintZoom = "hintZoom";
  static constexpr const char* hintZoomOut = "hintZoomOut";
  static constexpr const char* solvedDialog = "solvedDialog";
  static constexpr const char* confirmPin = "confirmPin";
  static constexpr const char* pinPlacedFar = "pinPlacedFar";
  static constexpr const char* avatarAppear = "avatarAppear";
  static constexpr const char* hitGlass = "hitGlass";

  static constexpr const char* kTickA = "res/sounds/tick_wheel_a1.mp3";
  static constexpr const char* kTickB = "res/sounds/tick_wheel_a2.mp3";
  static constexpr const char* kFillFull = "res/sounds/fill2.mp3";
  static constexpr const char* kFillHalf = "res/sounds/fill2_half.mp3";
  // A full fill lasts this long; a partial one is cut off at its share of it.
  static constexpr int64_t kFillMs = 2000;
  // Up to this fraction the short (half) fill sound is used.
  static constexpr double kHalfFillUpTo = 0.51;

  // Loads the wheel ticks and fill sounds at once: they are played in quick series, where a
  // first-play load would be heard as a stutter.
  Sounds(engine::Audio& audio, const AppSettings& settings);
  Sounds(const Sounds&) = delete;
  Sounds& operator=(const Sounds&) = delete;

  // The file of a named sound; nothing for a name outside the table.
  static std::optional<std::string_view> fileOf(std::string_view name);

  bool isOn() const;
  // Plays the named sound when the switch is on (plays may overlap). False when nothing was
  // played: switch off, unknown name (logged) or a file that cannot be played.
  bool play(std::string_view name);
  // The next wheel tick, alternating between the two tick files from the first one on. The
  // alternation moves only when a tick is heard.
  bool playTick();
  // The fill of a pin that is `fraction` (0..1) full: the half-fill sound up to 0.51, the full
  // one above, cut off after fraction x 2000 ms. An empty fill plays nothing.
  bool playPinFill(double fraction);

 private:
  engine::Audio& audio_;
  const AppSettings& settings_;
  int nextTick_ = 0;
};

}  // namespace tarvok::game
