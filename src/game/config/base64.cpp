/*
 * Turns bytes into padded Base64 and back, and weaves random letters into that text or takes them
 * out again. encodeEncrypt encodes first and inserts afterwards; decodeEncrypt removes by position
 * first and decodes afterwards, so both need the same ascending positions. Only the inserting side
 * draws on random_, so the other methods are static.
 */
#include "game/config/base64.h"

#include "game/common/GameRandom.h"

namespace tarvok::game {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int valueOf(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

// Encoding whole gives the same text as encoding in pieces of 384 bytes (a multiple of 3),
// so there is no need to cut.
std::string Base64::encode(std::string_view text) {
  std::string out;
  out.reserve((text.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= text.size(); i += 3) {
    // Going through uint8_t keeps a byte above 127 from being sign-extended over its neighbours'
    // bits where char is signed.
    uint32_t n = (uint32_t(uint8_t(text[i])) << 16) | (uint32_t(uint8_t(text[i + 1])) << 8) |
                 uint32_t(uint8_t(text[i + 2]));
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += kAlphabet[n & 63];
  }
  const size_t rest = text.size() - i;
  if (rest > 0) {
    // Missing low bytes count as zero: "M" (77) splits into 19 and 16, giving "TQ==".
    uint32_t n = uint32_t(uint8_t(text[i])) << 16;
    if (rest == 2) n |= uint32_t(uint8_t(text[i + 1])) << 8;
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += rest == 2 ? kAlphabet[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string Base64::decode(std::string_view text) {
  std::string out;
  out.reserve(text.size() / 4 * 3);
  uint32_t acc = 0;
  int bits = 0;
  for (char c : text) {
    if (c == '=') break;
    int v = valueOf(c);
    if (v < 0) continue;
    acc = (acc << 6) | uint32_t(v);
    bits += 6;
    // Fewer than 8 bits wait between letters, so one letter completes at most one byte; leftover
    // padding bits are dropped at the end.
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((acc >> bits) & 0xFF);
    }
  }
  return out;
}

std::string Base64::encodeEncrypt(std::string_view text, std::span<const size_t> positions) {
  const std::string b = encode(text);
  std::string out;
  out.reserve(b.size() + positions.size());
  size_t next = 1;  // 1-based, as the positions are
  for (size_t p : positions) {
    if (b.size() < p) break;
    // A position below the previous one would wrap this unsigned count.
    out.append(b, next - 1, p - next + 1);
    out += static_cast<char>('A' + random_.between(0, 25));
    next = p + 1;
  }
  if (next <= b.size()) out.append(b, next - 1, std::string::npos);
  return out;
}

std::string Base64::decodeEncrypt(std::string_view text, std::span<const size_t> positions) {
  std::string b;
  b.reserve(text.size());
  size_t next = 1;
  size_t i = 1;
  for (size_t p : positions) {
    // The inserted letter is itself in the alphabet, so decode would not skip it. For nine
    // characters and position 5, 1 to 5 are kept, next becomes 7, and 7 to 9 follow as the tail.
    const size_t q = p + i - 1;  // where B's p-th character sits in the scrambled text
    if (text.size() < q) break;
    b.append(text.substr(next - 1, q - next + 1));
    next = q + 2;  // skips the inserted letter
    ++i;
  }
  if (next <= text.size()) b.append(text.substr(next - 1));
  return decode(b);
}

}  // namespace tarvok::game
