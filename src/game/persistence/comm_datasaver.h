#pragma once
// A key-value store over one file in the documents folder. The whole map is one JSON object,
// written over the previous file at every change (unless the change is deferred). An absent
// or unreadable file is an empty store; the next change rewrites the file whole.
#include <nlohmann/json.hpp>
#include <string>

#include "game/persistence/ioUtils.h"

namespace tarvok::game {

class CommDatasaver {
 public:
  CommDatasaver(IoUtils& io, std::string fileName);
  CommDatasaver(const CommDatasaver&) = delete;
  CommDatasaver& operator=(const CommDatasaver&) = delete;

  // The stored value, or `def` when the key holds nothing. A stored false or 0 is returned.
  nlohmann::json get(const std::string& key, const nlohmann::json& def = nullptr) const;
  // Setting null removes the key. Unless deferred, the whole map is written at once.
  void set(const std::string& key, nlohmann::json value, bool defer = false);
  // Writes the whole map (after deferred sets).
  void save();

  const std::string& fileName() const { return fileName_; }
  // The file layer beneath, for a transaction over this store and others.
  IoUtils& io() const { return io_; }
  const nlohmann::json& data() const { return data_; }

 private:
  IoUtils& io_;
  std::string fileName_;
  nlohmann::json data_;
};

}  // namespace tarvok::game
