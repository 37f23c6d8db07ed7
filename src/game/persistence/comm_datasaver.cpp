#include "game/persistence/comm_datasaver.h"

#include "engine/core/Log.h"

namespace tarvok::game {

CommDatasaver::CommDatasaver(IoUtils& io, std::string fileName)
    : io_(io), fileName_(std::move(fileName)), data_(nlohmann::json::object()) {
  auto stored = io_.readStore(fileName_);
  if (stored.is_object()) {
    data_ = std::move(stored);
  } else if (!stored.is_null()) {
    // Valid JSON but not a map (an array, a number): nothing in it can be a key's value.
    engine::logLine("comm_datasaver", "\"" + fileName_ + "\" holds no object; starting empty");
  }
}

nlohmann::json CommDatasaver::get(const std::string& key, const nlohmann::json& def) const {
  auto it = data_.find(key);
  if (it == data_.end() || it->is_null()) return def;
  return *it;
}

void CommDatasaver::set(const std::string& key, nlohmann::json value, bool defer) {
  if (value.is_null()) {
    data_.erase(key);
  } else {
    data_[key] = std::move(value);
  }
  if (!defer) save();
}

void CommDatasaver::save() {
  io_.writeObjToFile(data_, fileName_);
}

}  // namespace tarvok::game
