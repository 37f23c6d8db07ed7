#include <filesystem>

#include "engine/audio/Audio.h"
#include "engine/core/EventLog.h"
#include "engine/core/Log.h"
#include "engine/storage/Storage.h"

namespace tarvok::engine {

RecordingAudio::RecordingAudio(EventLog& log, const Storage& storage)
    : log_(log), storage_(storage) {}

bool RecordingAudio::load(std::string_view file) {
  if (loaded_.count(file)) return true;
  if (missing_.count(file)) return false;
  if (!storage_.exists(Folder::Resource, file)) {
    missing_.emplace(file);
    logLine("audio", "missing sound " + std::string(file));
    return false;
  }
  loaded_.emplace(file);
  return true;
}

bool RecordingAudio::play(std::string_view file, PlayOptions options) {
  bool ok = load(file);
  // The play is recorded even for a missing file: the game asked for it, which is what a
  // test wants to see.
  log_.record({{"kind", "sound"},
               {"name", std::filesystem::path(std::string(file)).stem().string()},
               {"file", std::string(file)},
               {"durationMs", options.durationMs}});
  return ok;
}

}  // namespace tarvok::engine
