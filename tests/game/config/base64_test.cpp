/*
 * Checks plain Base64 against known pairs, then the scrambled form: the same text with random
 * capital letters inserted at the fixed places in kPositions. Coding and both decoders are static,
 * while encodeEncrypt needs an object over a GameRandom. Undoing the insertion needs only the
 * positions, so the decoder works without the generator.
 */
#include "game/config/base64.h"

#include <gtest/gtest.h>

#include <set>

#include "game/common/GameRandom.h"

namespace tarvok::game {
namespace {

TEST(Base64, StandardAlphabetWithPadding) {
  // The last row has bytes above 0x7F: FF FE splits into 63, 63 and 56, which are '/', '/' and
  // '4', then one pad.
  const std::pair<const char*, const char*> table[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"\xff\xfe", "//4="},
  };
  for (auto [plain, coded] : table) {
    EXPECT_EQ(Base64::encode(plain), coded);
    EXPECT_EQ(Base64::decode(coded), plain);
  }
}

TEST(Base64, LongTextsEncodeAsInPieces) {
  std::string text;
  for (int i = 0; i < 1000; ++i) text += static_cast<char>(i * 7);
  std::string pieces;
  // 384 is a multiple of 3, so a full piece gives 512 characters without padding and the pieces
  // join cleanly. Only the last one, 232 bytes, ends in padding.
  for (size_t at = 0; at < text.size(); at += 384) pieces += Base64::encode(text.substr(at, 384));
  EXPECT_EQ(Base64::encode(text), pieces);
  EXPECT_EQ(Base64::decode(pieces), text);
}

// Lengths around each insertion position: Base64 ending exactly at a position, one short and
// one past it.
TEST(Base64, ScrambledRoundTripAtTheInsertionPositions) {
  GameRandom random(42);
  Base64 b64(random);
  for (size_t len = 0; len <= 80; ++len) {
    std::string text(len, 'x');
    for (size_t i = 0; i < len; ++i) text[i] = static_cast<char>('a' + (i * 5) % 26);
    std::string scrambled = b64.encodeEncrypt(text);
    EXPECT_EQ(Base64::decodeEncrypt(scrambled), text) << len;
  }
  for (size_t p : Base64::kPositions) {
    for (size_t b64len : {p - 1, p, p + 1}) {
      // Plain Base64 text of exactly b64len characters (no padding needed for the test).
      std::string coded(b64len, 'Q');
      std::string scrambled = b64.encodeEncrypt(Base64::decode(coded));
      EXPECT_EQ(Base64::decodeEncrypt(scrambled), Base64::decode(coded)) << b64len;
    }
  }
}

TEST(Base64, ShortTextGetsNoLetterAndLongTextGetsExactlySix) {
  GameRandom random(3);
  Base64 b64(random);
  EXPECT_EQ(b64.encodeEncrypt("a"), "YQ==");  // 4 characters: short of the first position
  std::string json =
      R"({"couponsLink":"https://example.invalid/coupons","list":[1,2,3,4,5,6,7,8,9]})";
  std::string plain = Base64::encode(json);
  std::string scrambled = b64.encodeEncrypt(json);
  EXPECT_EQ(scrambled.size(), plain.size() + 6);
  // Removing the letters at their places gives the Base64 text back.
  std::string back = scrambled;
  // Letter i stands i characters past its listed position, pushed on by those before it. Erasing
  // from the last to the first leaves the earlier places unmoved.
  for (size_t i = Base64::kPositions.size(); i-- > 0;) {
    char letter = back[Base64::kPositions[i] + i];
    EXPECT_TRUE(letter >= 'A' && letter <= 'Z');
    back.erase(Base64::kPositions[i] + i, 1);
  }
  EXPECT_EQ(back, plain);
}

TEST(Base64, ScramblingTwiceDiffersButDecodesTheSame) {
  GameRandom random(9);
  Base64 b64(random);
  std::string text(200, 'z');
  std::set<std::string> forms;
  // One generator moves on between calls. The set drops equal forms, and two draws may coincide,
  // so only more than one form is asked for.
  for (int i = 0; i < 5; ++i) forms.insert(b64.encodeEncrypt(text));
  EXPECT_GT(forms.size(), 1u);
  for (const auto& f : forms) EXPECT_EQ(Base64::decodeEncrypt(f), text);
}

TEST(Base64, TextNotInTheFormDecodesWithoutFailing) {
  EXPECT_NO_FATAL_FAILURE(Base64::decodeEncrypt("%%% not base64 at all ***"));
  EXPECT_NE(Base64::decodeEncrypt("%%% not base64 at all ***"), "%%% not base64 at all ***");
}

}  // namespace
}  // namespace tarvok::game
