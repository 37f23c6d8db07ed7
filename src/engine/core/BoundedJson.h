#pragma once
// The one way the game reads JSON that comes from outside the program: stores, configuration
// files and values, the catalogue, web answers, downloaded files. The size and the nesting
// depth are checked while parsing, so a hostile text is refused before it costs memory or
// stack (nothing the game writes is deeper than a few levels, and the library's writer
// recurses once per level).
#include <cstddef>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace tarvok::engine::bounded_json {

struct Limits {
  size_t maxBytes;
  int maxDepth = 64;
};

inline constexpr int kMaxDepth = 64;
inline constexpr size_t kStoreBytes = 4u << 20;
inline constexpr size_t kCatalogueBytes = 8u << 20;
inline constexpr size_t kConfigBytes = 1u << 20;
inline constexpr Limits kStore{kStoreBytes, kMaxDepth};
inline constexpr Limits kCatalogue{kCatalogueBytes, kMaxDepth};
inline constexpr Limits kConfig{kConfigBytes, kMaxDepth};

// A web answer is read under its request's own size cap.
inline constexpr Limits answerLimits(size_t requestMaxBytes) {
  return {requestMaxBytes, kMaxDepth};
}

// The decoded value, or nothing (and the reason in `why`) when the text is larger or deeper
// than the limits allow, or is not JSON.
std::optional<nlohmann::json> parse(std::string_view text, Limits limits,
                                    std::string* why = nullptr);
// A whole file read under the same limits; a file larger than the limit is not read in.
std::optional<nlohmann::json> readFile(const std::filesystem::path& path, Limits limits,
                                       std::string* why = nullptr);
// The file's text, or nothing when it cannot be opened or is larger than `maxBytes`.
std::optional<std::string> readText(const std::filesystem::path& path, size_t maxBytes,
                                    std::string* why = nullptr);

}  // namespace tarvok::engine::bounded_json
