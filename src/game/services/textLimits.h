#pragma once
// Texts that come from outside (pushed messages, payloads, other modules' breadcrumbs) are
// bounded before they reach a screen, a log or a service: cut at a character boundary so
// an Arabic letter is never split, and, for one-line records, with control characters
// turned into spaces so a line cannot pose as several.
#include <cstddef>
#include <string>
#include <string_view>

namespace tarvok::game::text_limits {

// At most maxBytes bytes of UTF-8, never ending inside a character.
std::string clip(std::string_view text, size_t maxBytes);
// As clip, with every control character (line breaks and tabs included) made a space.
std::string oneLine(std::string_view text, size_t maxBytes);

}  // namespace tarvok::game::text_limits
