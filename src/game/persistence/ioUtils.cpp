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

namespace {

// Invalid UTF-8 in a text value is replaced rather than refused, so a stray byte in one value
// never costs the whole file.
std::string encoded(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The journal holds the whole content of every store of one update.
constexpr engine::bounded_json::Limits kJournalLimits{4 * engine::bounded_json::kStoreBytes,
                                                      engine::bounded_json::kMaxDepth + 2};

}  // namespace

bool IoUtils::writeObjToFile(const nlohmann::json& value, std::string_view name) {
  if (depth_ > 0) {
    for (auto& [held, content] : held_) {
      if (held == name) {
        content = value;
        return true;
      }
    }
    held_.emplace_back(std::string(name), value);
    return true;
  }
  return writeStore(encoded(value), name);
}

bool IoUtils::writeStore(std::string_view text, std::string_view name) {
  storage_.write(engine::Folder::Documents, std::string(name) + kCopySuffix, text);
  return writeToFile(text, name);
}

void IoUtils::commit() {
  auto held = std::move(held_);
  held_.clear();
  if (held.empty()) return;
  if (held.size() == 1) {
    writeStore(encoded(held.front().second), held.front().first);
    return;
  }
  nlohmann::json files = nlohmann::json::object();
  for (const auto& [name, content] : held) files[name] = content;
  const bool journaled = writeToFile(encoded(nlohmann::json{{"files", files}}), kJournal);
  if (journaled && commitHook_) commitHook_("journal");
  bool written = true;
  for (const auto& [name, content] : held) {
    written = writeStore(encoded(content), name) && written;
    if (commitHook_) commitHook_(name);
  }
  // A store that could not be written is tried again from the journal at the next start.
  if (journaled && written) storage_.remove(engine::Folder::Documents, kJournal);
}

bool IoUtils::recover() {
  auto path = storage_.path(engine::Folder::Documents, kJournal);
  std::error_code ec;
  if (!path || !std::filesystem::exists(*path, ec)) return false;
  std::string why;
  auto journal = engine::bounded_json::readFile(*path, kJournalLimits, &why);
  const nlohmann::json* files = nullptr;
  if (journal && journal->is_object()) {
    auto it = journal->find("files");
    if (it != journal->end() && it->is_object()) files = &*it;
  }
  if (!files) {
    // Written whole or not at all, so this is not ours: nothing in it can be trusted.
    engine::logLine("ioUtils", "the journal is damaged; ignored");
    storage_.remove(engine::Folder::Documents, kJournal);
    return false;
  }
  for (const auto& [name, content] : files->items()) {
    if (name == kJournal || !storage_.path(engine::Folder::Documents, name)) continue;
    writeStore(encoded(content), name);
  }
  engine::logLine("ioUtils", "finished an update interrupted in the last run");
  storage_.remove(engine::Folder::Documents, kJournal);
  return true;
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

nlohmann::json IoUtils::readStore(std::string_view name) const {
  nlohmann::json value = readObjFromFile(name);
  if (value.is_object()) return value;
  auto path = storage_.path(engine::Folder::Documents, name);
  std::error_code ec;
  // An absent store was never written (or the write that would have made it was cut short):
  // its copy is no older than nothing, so it holds nothing the store should have.
  if (!path || !std::filesystem::exists(*path, ec)) return value;
  const std::string copyName = std::string(name) + kCopySuffix;
  nlohmann::json copy = readObjFromFile(copyName);
  if (!copy.is_object()) return value;
  std::string line = "\"";
  line.append(name).append("\" read from its copy \"").append(copyName).append("\"");
  engine::logLine("ioUtils", line);
  return copy;
}

int IoUtils::removeLeftovers() {
  namespace fs = std::filesystem;
  int removed = 0;
  // Every write goes through "<name>.tmp-XXXXXX" beside its file, in the documents folder
  // (the stores, the share outbox) and the temporary one.
  for (engine::Folder folder : {engine::Folder::Documents, engine::Folder::Temporary}) {
    std::error_code ec;
    fs::recursive_directory_iterator it(storage_.dir(folder), ec), end;
    for (; !ec && it != end; it.increment(ec)) {
      const std::string file = it->path().filename().string();
      const auto at = file.rfind(".tmp-");
      if (at == std::string::npos || file.size() != at + 5 + 6) continue;
      std::error_code rmEc;
      if (it->is_regular_file(rmEc) && fs::remove(it->path(), rmEc)) ++removed;
    }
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
