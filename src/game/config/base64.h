#pragma once
// Base64 (standard alphabet, padded, no line breaks) and the scrambled form of the files the
// game caches or downloads from its own servers: Base64 with one random capital letter
// inserted after each of six fixed positions that the Base64 text reaches. The servers'
// tool uses the same positions.
#include <array>
#include <span>
#include <string>
#include <string_view>

namespace tarvok::game {

class GameRandom;

class Base64 {
 public:
  // 1-based positions in the Base64 text before any insertion, ascending.
  static constexpr std::array<size_t, 6> kPositions = {5, 13, 22, 34, 47, 63};

  explicit Base64(GameRandom& random) : random_(random) {}

  static std::string encode(std::string_view text);
  // Characters outside the alphabet are skipped; a text that is not Base64 decodes to
  // garbage, which its reader then fails to parse.
  static std::string decode(std::string_view text);

  std::string encodeEncrypt(std::string_view text) { return encodeEncrypt(text, kPositions); }
  std::string encodeEncrypt(std::string_view text, std::span<const size_t> positions);
  static std::string decodeEncrypt(std::string_view text) {
    return decodeEncrypt(text, kPositions);
  }
  static std::string decodeEncrypt(std::string_view text, std::span<const size_t> positions);

 private:
  GameRandom& random_;
};

}  // namespace tarvok::game
