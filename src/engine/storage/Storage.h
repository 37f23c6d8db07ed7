#pragma once
// The three folders the game knows: documents (private, lasting), temporary, and resources
// (read-only, shipped with the game). Names are relative paths inside a folder; a name that
// would leave its folder (absolute, or with "..") is refused. Writes go to a temporary file
// that is renamed over the old one, so a crash mid-write leaves the old file whole.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/storage/Folder.h"

namespace tarvok::engine {

class Storage {
 public:
  Storage(std::filesystem::path documents, std::filesystem::path temporary,
          std::filesystem::path resources);

  const std::filesystem::path& dir(Folder f) const;
  // The full path of a name in a folder; nothing when the name is unsafe.
  std::optional<std::filesystem::path> path(Folder f, std::string_view name) const;

  std::optional<std::string> read(Folder f, std::string_view name) const;
  // Creates missing parent folders. False (and a console line) on failure.
  bool write(Folder f, std::string_view name, std::string_view data);
  bool exists(Folder f, std::string_view name) const;
  bool remove(Folder f, std::string_view name);

  // Test hook: when set, a write stops after the temporary file is written and before the
  // rename, as a crash at that moment would.
  void setCrashBeforeRename(bool v) { crashBeforeRename_ = v; }

 private:
  std::filesystem::path documents_, temporary_, resources_;
  bool crashBeforeRename_ = false;
};

}  // namespace tarvok::engine
