#pragma once
// Sounds: each file is loaded once and kept; plays may overlap; a play can be cut off after a
// duration. The window plays through SDL_mixer; headless runs play nothing and record what
// would have been heard.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace tarvok::engine {

class EventLog;
class Storage;

struct PlayOptions {
  int64_t durationMs = 0;  // cut the play off after this long; 0 plays it whole
  double volume = 1.0;     // 0..1
};

class Audio {
 public:
  virtual ~Audio() = default;
  // Loads the sound (a resource file such as "res/sounds/tap.mp3") unless it is loaded already.
  // False when it is missing or cannot be decoded (logged once per file).
  virtual bool load(std::string_view file) = 0;
  // Plays the sound, loading it on first use. False when it cannot be played.
  virtual bool play(std::string_view file, PlayOptions options = {}) = 0;
  virtual void stopAll() = 0;
  // How many distinct files have been loaded.
  virtual size_t loadedCount() const = 0;
};

// Headless: nothing is heard; every play is recorded as a "sound" event.
class RecordingAudio final : public Audio {
 public:
  RecordingAudio(EventLog& log, const Storage& storage);
  bool load(std::string_view file) override;
  bool play(std::string_view file, PlayOptions options = {}) override;
  void stopAll() override {}
  size_t loadedCount() const override { return loaded_.size(); }

 private:
  EventLog& log_;
  const Storage& storage_;
  std::set<std::string, std::less<>> loaded_, missing_;
};

// The window: SDL_mixer, opened on first use; without an audio device the game goes on in
// silence (said once on the console).
class SdlAudio final : public Audio {
 public:
  explicit SdlAudio(const Storage& storage);
  ~SdlAudio() override;
  bool load(std::string_view file) override;
  bool play(std::string_view file, PlayOptions options = {}) override;
  void stopAll() override;
  size_t loadedCount() const override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tarvok::engine
