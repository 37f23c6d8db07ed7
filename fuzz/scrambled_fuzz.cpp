// The scrambled text of the servers' files: decoding anything never fails, and what the game
// scrambles comes back as it was.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/common/GameRandom.h"
#include "game/config/base64.h"

using namespace tarvok;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)game::Base64::decode(text);
  (void)game::Base64::decodeEncrypt(text);
  game::GameRandom random(size);
  game::Base64 b64(random);
  if (game::Base64::decode(game::Base64::encode(text)) != text) __builtin_trap();
  if (game::Base64::decodeEncrypt(b64.encodeEncrypt(text)) != text) __builtin_trap();
  return 0;
}
