#pragma once
// The puzzle catalogue: a JSON array of records in catalogue order, position = index + 1.
// A record with a missing or malformed field is left out with a console line naming its
// position; its place stays empty, so the positions of the others (which stored level maps
// refer to) never shift.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/level/catalogue/PuzzleRecord.h"

namespace tarvok::game {

class Catalogue {
 public:
  // Texts are cut at run time to what a screen can show (the catalogue check refuses longer
  // ones at build time): a question and an answer text to this many bytes, at a character's
  // boundary. A picture name longer than kMaxImageBytes leaves its record out.
  static constexpr size_t kMaxQuestionBytes = 1024;
  static constexpr size_t kMaxImageBytes = 255;

  Catalogue() = default;
  explicit Catalogue(std::vector<std::optional<PuzzleRecord>> records)
      : records_(std::move(records)) {}

  // A catalogue file; an unreadable file or one that is not an array gives an empty
  // catalogue and a console line.
  static Catalogue load(const std::filesystem::path& path);
  static Catalogue parse(std::string_view text);
  static Catalogue fromJson(const nlohmann::json& records);
  // One record, or the reason it cannot be used.
  static std::optional<PuzzleRecord> parseRecord(const nlohmann::json& record,
                                                 std::string* why = nullptr);

  // Leaves out, with a console line each, the records whose picture `present` does not find
  // (a damaged installation): their places stay empty, as for malformed records, so a level
  // never shows a question without its picture. Answers how many were left out.
  int leaveOutWithoutPicture(const std::function<bool(const PuzzleRecord&)>& present);

  // Positions counted, the unusable ones included.
  int size() const { return static_cast<int>(records_.size()); }
  // The record at a 1-based position; nothing outside the catalogue or for a record that
  // was left out.
  const PuzzleRecord* at(int position) const;

 private:
  std::vector<std::optional<PuzzleRecord>> records_;
};

}  // namespace tarvok::game
