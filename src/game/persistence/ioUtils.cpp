#include "game/persistence/ioUtils.h"

#include <filesystem>

#include "engine/core/BoundedJson.h"
#include "engine/core/Log.h"
#include "engine/storage/Storage.h"

namespace tarvok::game {

std::optional<std::string> IoUtils::readFile(std::string_view name) const {
  return storage_.read(engine::Folder::Documents, name);
}

bool IoUtils::writeToFile(std::string_view text, std::string_view name) {
  if (storage_.write(engine::Folder::Documents, name, text)) return true;
  if (onWriteFailed_) onWriteFailed_(name);
  return false;
}

bool IoUtils::writeObjToFile(const nlohmann::json& value, std::string_view name) {
  // Invalid UTF-8 in a text value is replaced rather than refused, so a stray byte in one
  // value never costs the whole file.
  return writeToFile(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), name);
}

nlohmann::json IoUtils::readObjFromFile(std::string_view name) const {
  auto path = storage_.path(engine::Folder::Documents, name);
  if (!path) return nullptr;
  std::error_code ec;
  if (!std::filesystem::exists(*path, ec)) return nullptr;
  std::string why;
  auto value = engine::bounded_json::readFile(*path, engine::bounded_json::kStore, &why);
  if (!value) {
    std::string line = "\"";
    line.append(name).append("\" is damaged (").append(why).append("); ignored");
    engine::logLine("ioUtils", line);
    return nullptr;
  }
  return std::move(*value);
}

int IoUtils::removeLeftovers() {
  namespace fs = std::filesystem;
  const fs::path& dir = storage_.dir(engine::Folder::Documents);
  std::error_code ec;
  int removed = 0;
  // The stores live at the top of the folder; their temporary files are "<name>.tmp-XXXXXX".
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string file = it->path().filename().string();
    const auto at = file.rfind(".tmp-");
    if (at == std::string::npos || file.size() != at + 5 + 6) continue;
    std::error_code rmEc;
    if (it->is_regular_file(rmEc) && fs::remove(it->path(), rmEc)) ++removed;
  }
  if (removed > 0) {
    engine::logLine(
        "ioUtils", "removed " + std::to_string(removed) + " temporary files of interrupted writes");
  }
  return removed;
}

void IoUtils::print(const nlohmann::json& value) {
  engine::logLine("ioUtils",
                  value.is_null()
                      ? std::string("nil")
                      : value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

}  // namespace tarvok::game
