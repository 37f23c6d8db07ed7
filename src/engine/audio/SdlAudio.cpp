/*
 * Plays sounds through SDL_mixer and leaves the audio device closed until the first sound has to
 * be read. A play first goes through load, which answers from the cached chunks or the set of
 * failed names before it tries the disk, and then starts the chunk on a free channel. Chunks stay
 * cached until the destructor runs.
 */
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <map>

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/storage/Storage.h"

namespace tarvok::engine {
namespace {
constexpr const char* kTag = "audio";
constexpr int kChannels = 16;  // enough for the overlapping plays of a busy moment
}  // namespace

struct SdlAudio::Impl {
  const Storage& storage;
  bool tried = false, open = false;
  std::map<std::string, Mix_Chunk*, std::less<>> chunks;
  std::set<std::string, std::less<>> missing;

  explicit Impl(const Storage& s) : storage(s) {}
  // Channels are halted before the chunks are freed, because a playing channel reads from its
  // chunk. If the device never opened, no chunk was loaded either.
  ~Impl() {
    if (!open) return;
    Mix_HaltChannel(-1);
    for (auto& [name, c] : chunks) Mix_FreeChunk(c);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool ensureOpen() {
    // There is one attempt only: after a failure later calls return false at once and the log line
    // is not repeated.
    if (tried) return open;
    tried = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 ||
        Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
      logLine(kTag, std::string("no sound device, the game goes on in silence: ") + Mix_GetError());
      return false;
    }
    Mix_Init(MIX_INIT_MP3);
    Mix_AllocateChannels(kChannels);
    open = true;
    return true;
  }
};

SdlAudio::SdlAudio(const Storage& storage) : impl_(std::make_unique<Impl>(storage)) {}
SdlAudio::~SdlAudio() = default;

bool SdlAudio::load(std::string_view file) {
  if (impl_->chunks.count(file)) return true;
  if (impl_->missing.count(file) || !impl_->ensureOpen()) return false;
  auto path = impl_->storage.path(Folder::Resource, file);
  Mix_Chunk* c = path ? Mix_LoadWAV(path->c_str()) : nullptr;
  if (c == nullptr) {
    impl_->missing.emplace(file);
    logLine(kTag, "cannot load sound " + std::string(file) + ": " + Mix_GetError());
    return false;
  }
  impl_->chunks.emplace(std::string(file), c);
  return true;
}

bool SdlAudio::play(std::string_view file, PlayOptions options) {
  if (!load(file)) return false;
  Mix_Chunk* c = impl_->chunks.find(file)->second;
  // Channel -1 takes the first free one, 0 means no repeat, and a time limit of -1 lets the sound
  // run to its end.
  int channel = Mix_PlayChannelTimed(
      -1, c, 0, options.durationMs > 0 ? static_cast<int>(options.durationMs) : -1);
  if (channel < 0) return false;  // every channel busy: this play is dropped
  // The channel is known only after the start. It keeps its volume between plays, so each play
  // sets it: 0.5 becomes 64 of 128.
  Mix_Volume(channel, static_cast<int>(std::clamp(options.volume, 0.0, 1.0) * MIX_MAX_VOLUME));
  return true;
}

void SdlAudio::stopAll() {
  if (impl_->open) Mix_HaltChannel(-1);
}

size_t SdlAudio::loadedCount() const {
  return impl_->chunks.size();
}

}  // namespace tarvok::engine
