#include "game/persistence/ioUtils.h"

#include "engine/core/Log.h"
#include "engine/storage/Storage.h"

namespace tarvok::game {

std::optional<std::string> IoUtils::readFile(std::string_view name) const {
  return storage_.read(engine::Folder::Documents, name);
}

bool IoUtils::writeToFile(std::string_view text, std::string_view name) {
  return storage_.write(engine::Folder::Documents, name, text);
}

bool IoUtils::writeObjToFile(const nlohmann::json& value, std::string_view name) {
  // Invalid UTF-8 in a text value is replaced rather than refused, so a stray byte in one
  // value never costs the whole file.
  return writeToFile(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), name);
}

nlohmann::json IoUtils::readObjFromFile(std::string_view name) const {
  auto text = readFile(name);
  if (!text) return nullptr;
  auto value = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return nullptr;
  return value;
}

void IoUtils::print(const nlohmann::json& value) {
  engine::logLine("ioUtils",
                  value.is_null()
                      ? std::string("nil")
                      : value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

}  // namespace tarvok::game
