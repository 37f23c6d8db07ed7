#pragma once
// Reading the files the game downloads from its own servers (the coupon list, the
// configuration file, the avatar's lines): scrambled Base64 of a JSON object. Anything that
// does not come out as a JSON object, or is larger than the reader's cap, counts as no file.
#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace tarvok::game {

class ScrambledText {
 public:
  // Far above any list or file the servers send (a few kilobytes), far below what would
  // hurt a phone.
  static constexpr size_t kDefaultCap = 1024 * 1024;

  // The JSON object the scrambled text holds; nothing when the text is over the cap, does
  // not unscramble to JSON or is not an object. `why` (when given) says which.
  static std::optional<nlohmann::json> readJson(std::string_view scrambled,
                                                size_t cap = kDefaultCap,
                                                std::string* why = nullptr);
};

}  // namespace tarvok::game
