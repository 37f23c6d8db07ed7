#pragma once
// The file operations beneath the stores: whole files in the documents folder, read and
// replaced in one go. The engine writes through a temporary file and a rename, so a crash in
// the middle of a write leaves the previous content whole.
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace tarvok::engine {
class Storage;
}

namespace tarvok::game {

class IoUtils {
 public:
  explicit IoUtils(engine::Storage& storage) : storage_(storage) {}
  IoUtils(const IoUtils&) = delete;
  IoUtils& operator=(const IoUtils&) = delete;

  // The whole file as text, or nothing when it cannot be opened.
  std::optional<std::string> readFile(std::string_view name) const;
  // Replaces the file's content. False when it could not be written (the caller goes on
  // with its values in memory).
  bool writeToFile(std::string_view text, std::string_view name);
  bool writeObjToFile(const nlohmann::json& value, std::string_view name);
  // The decoded JSON of the file; null when the file is absent, empty, cut short, not JSON,
  // larger than a store may be (4 MB) or nested deeper than 64 levels: all of these count as
  // a damaged store, which starts from its defaults and is rewritten whole on the next change.
  nlohmann::json readObjFromFile(std::string_view name) const;
  // Removes the temporary files that writes interrupted by a crash left in the documents
  // folder (they are never read). Answers how many went.
  int removeLeftovers();
  // Called after every write that failed (the folder is read-only, full, or a folder stands
  // where the file belongs); the game goes on with its values in memory.
  void onWriteFailed(std::function<void(std::string_view name)> fn) {
    onWriteFailed_ = std::move(fn);
  }
  // The JSON encoding of the value ("nil" for nothing) on the console.
  static void print(const nlohmann::json& value);

  engine::Storage& storage() { return storage_; }

 private:
  engine::Storage& storage_;
  std::function<void(std::string_view)> onWriteFailed_;
};

}  // namespace tarvok::game
