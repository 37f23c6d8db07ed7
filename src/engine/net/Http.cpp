/*
 * Finds a response header whatever the letter case of the name asked for, relying on the stored
 * names being lower case already.
 */
#include "engine/net/Http.h"

#include <algorithm>
#include <cctype>

namespace tarvok::engine {

std::optional<std::string> HttpResponse::header(std::string_view name) const {
  std::string key(name);
  std::transform(key.begin(), key.end(), key.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  auto it = headers.find(key);
  if (it == headers.end()) return std::nullopt;
  return it->second;
}

}  // namespace tarvok::engine
