#pragma once
// Reading a stored or configured JSON value as the type its key expects. A value of another
// type counts as absent (a text where a number belongs gives nothing), so a hand-edited or
// damaged file degrades to defaults instead of failing.
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace tarvok::game::json_value {

inline std::optional<double> number(const nlohmann::json& v) {
  if (!v.is_number()) return std::nullopt;
  double d = v.get<double>();
  if (!std::isfinite(d)) return std::nullopt;
  return d;
}

// Whole numbers within the signed 64-bit range; a fractional number is cut toward zero (files
// written by other tools may hold 12.0 for 12).
inline std::optional<int64_t> integer(const nlohmann::json& v) {
  // An unsigned value above the signed range would wrap to a negative one.
  if (v.is_number_unsigned()) {
    const auto u = v.get<uint64_t>();
    if (u > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
    return static_cast<int64_t>(u);
  }
  if (v.is_number_integer()) return v.get<int64_t>();
  auto d = number(v);
  if (!d || std::fabs(*d) > 9.0e15) return std::nullopt;
  return static_cast<int64_t>(std::trunc(*d));
}

// A whole number within [lo, hi]; anything else (out of range included) is absent.
inline std::optional<int64_t> integerIn(const nlohmann::json& v, int64_t lo, int64_t hi) {
  auto n = integer(v);
  if (!n || *n < lo || *n > hi) return std::nullopt;
  return n;
}

inline std::optional<bool> boolean(const nlohmann::json& v) {
  if (!v.is_boolean()) return std::nullopt;
  return v.get<bool>();
}

inline std::optional<std::string> text(const nlohmann::json& v) {
  if (!v.is_string()) return std::nullopt;
  return v.get<std::string>();
}

}  // namespace tarvok::game::json_value
