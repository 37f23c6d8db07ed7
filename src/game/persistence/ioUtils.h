#pragma once
// The file operations beneath the stores: whole files in the documents folder, read and
// replaced in one go. The engine writes through a temporary file and a rename, so a crash in
// the middle of a write leaves the previous content whole.
//
// An update that changes more than one store (a built pin and its mark, a wrong pin and its
// record) runs inside a Transaction: the stores' writes are held until the outermost
// transaction ends, then the new content of every store touched is written in one file, the
// journal, before the stores themselves; the journal goes once they are all written. A run
// killed between the writes finds the journal at the next start and writes the stores from it
// again: each holds whole contents, so writing them twice changes nothing, and the update
// counts exactly once.
//
// Every store keeps a copy of its last content beside it, "<name>.bak", written just before the
// store itself. A store found damaged (cut short, overwritten by something else) is read from
// that copy, so the player's progress outlives a damaged file; only when the copy is damaged
// too does the store start from its defaults.
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarvok::engine {
class Storage;
}

namespace tarvok::game {

class IoUtils {
 public:
  static constexpr const char* kJournal = "journal";
  static constexpr const char* kCopySuffix = ".bak";

  explicit IoUtils(engine::Storage& storage) : storage_(storage) {}
  IoUtils(const IoUtils&) = delete;
  IoUtils& operator=(const IoUtils&) = delete;

  // Holds the JSON writes of its lifetime and commits them together as it ends; nested ones
  // commit with the outermost.
  class Transaction {
   public:
    explicit Transaction(IoUtils& io) : io_(io) { ++io_.depth_; }
    ~Transaction() {
      if (--io_.depth_ == 0) io_.commit();
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

   private:
    IoUtils& io_;
  };

  // At start, before any store is read: finishes the update a killed run left in the journal.
  // Answers whether there was one.
  bool recover();
  // Test hook: called at each step of a commit that writes more than one store ("journal"
  // once the journal is written, then the name of each store written), so that a test can end
  // the process at that very moment.
  void setCommitHook(std::function<void(std::string_view step)> fn) { commitHook_ = std::move(fn); }

  // The whole file as text, or nothing when it cannot be opened.
  std::optional<std::string> readFile(std::string_view name) const;
  // Replaces the file's content. False when it could not be written (the caller goes on
  // with its values in memory).
  bool writeToFile(std::string_view text, std::string_view name);
  bool writeObjToFile(const nlohmann::json& value, std::string_view name);
  // The decoded JSON of the file; null when the file is absent, empty, cut short, not JSON,
  // larger than a store may be (4 MB) or nested deeper than 64 levels: all of these count as
  // a damaged file (readStore then reads the store's copy).
  nlohmann::json readObjFromFile(std::string_view name) const;
  // What a store holds: the file's object, or, when the file is there but damaged or holds no
  // object, the object its copy holds (logged); null when neither gives one.
  nlohmann::json readStore(std::string_view name) const;
  // Removes the temporary files that writes interrupted by a crash left in the documents and
  // temporary folders (they are never read). Answers how many went.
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
  void commit();
  // The store's copy, then the store: the copy is never older than the store.
  bool writeStore(std::string_view text, std::string_view name);

  engine::Storage& storage_;
  std::function<void(std::string_view)> onWriteFailed_;
  std::function<void(std::string_view)> commitHook_;
  int depth_ = 0;
  std::vector<std::pair<std::string, nlohmann::json>> held_;  // in order of first write
};

}  // namespace tarvok::game
