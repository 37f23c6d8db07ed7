#include "game/config/scrambledText.h"

#include "engine/core/BoundedJson.h"
#include "game/config/base64.h"

namespace tarvok::game {

std::optional<nlohmann::json> ScrambledText::readJson(std::string_view scrambled, size_t cap,
                                                      std::string* why) {
  auto fail = [why](const char* reason) -> std::optional<nlohmann::json> {
    if (why) *why = reason;
    return std::nullopt;
  };
  if (scrambled.size() > cap) return fail("larger than the cap");
  const std::string plain = Base64::decodeEncrypt(scrambled);
  if (plain.empty()) return fail("empty");
  // Base64 is a third longer than what it holds, so the plain text is within the cap too.
  auto doc = engine::bounded_json::parse(plain, {cap});
  if (!doc) return fail("not JSON once unscrambled");
  if (!doc->is_object()) return fail("not a JSON object");
  return doc;
}

}  // namespace tarvok::game
