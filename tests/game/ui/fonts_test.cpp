// The fonts the game ships draw every character of its texts: a character that none of them
// holds shows as a box with its code in it.
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/store/AddCoins.h"
#include "game/ui/AvatarShow.h"

namespace tarvok::game {
namespace {

// The code points of a UTF-8 text (a malformed byte stands for itself).
std::vector<uint32_t> codePoints(const std::string& text) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    const int n = b < 0x80           ? 1
                  : (b >> 5) == 0x6  ? 2
                  : (b >> 4) == 0xe  ? 3
                  : (b >> 3) == 0x1e ? 4
                                     : 1;
    uint32_t cp = n == 1 ? b : b & (0x7f >> n);
    for (int k = 1; k < n && i + k < text.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3f);
    out.push_back(cp);
    i += n;
  }
  return out;
}

// The character sets of the game's font files, as the renderer registers them.
class ShippedFonts {
 public:
  ShippedFonts() : config_(FcConfigCreate(), &FcConfigDestroy) {
    const std::filesystem::path dir = std::filesystem::path(TARVOK_RES_DIR) / "fonts";
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      const std::string ext = entry.path().extension().string();
      if (ext != ".ttf" && ext != ".otf") continue;
      const auto* file = reinterpret_cast<const FcChar8*>(entry.path().c_str());
      EXPECT_TRUE(FcConfigAppFontAddFile(config_.get(), file)) << entry.path();
    }
  }

  int faces() const {
    FcFontSet* set = FcConfigGetFonts(config_.get(), FcSetApplication);
    return set ? set->nfont : 0;
  }

  bool draws(uint32_t cp) const {
    FcFontSet* set = FcConfigGetFonts(config_.get(), FcSetApplication);
    for (int i = 0; set != nullptr && i < set->nfont; ++i) {
      FcCharSet* chars = nullptr;
      if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &chars) == FcResultMatch &&
          FcCharSetHasChar(chars, cp))
        return true;
    }
    return false;
  }

  // The characters of `text` that no shipped font draws, as "U+XXXX" (line breaks and other
  // controls are laid out, not drawn).
  std::string missing(const std::string& text) const {
    std::string out;
    for (uint32_t cp : codePoints(text)) {
      if (cp < 0x20 || draws(cp)) continue;
      char buf[16];
      std::snprintf(buf, sizeof buf, " U+%04X", cp);
      out += buf;
    }
    return out;
  }

 private:
  std::unique_ptr<FcConfig, void (*)(FcConfig*)> config_;
};

TEST(ShippedFonts, DrawEveryCharacterOfTheGamesTexts) {
  const ShippedFonts fonts;
  ASSERT_GT(fonts.faces(), 0) << "no fonts in " << TARVOK_RES_DIR << "/fonts";

  // The thanks for buying the ads away ends in a thumbs-up, which no Arabic font holds.
  for (const char* text : {AddCoins::kNoAdsTitle, AddCoins::kNoAdsText, AddCoins::kNoAdsButton})
    EXPECT_EQ(fonts.missing(text), "") << text;

  // The avatar's own lines, one of them made of signs only.
  for (const auto& list : AvatarShow::builtInLines().info)
    for (const std::string& line : list) EXPECT_EQ(fonts.missing(line), "") << line;

  // Every question and answer line of the catalogue.
  std::ifstream in(std::filesystem::path(TARVOK_RES_DIR) / "puzzles.json");
  ASSERT_TRUE(in) << "no catalogue in " << TARVOK_RES_DIR;
  const nlohmann::json catalogue = nlohmann::json::parse(in);
  ASSERT_TRUE(catalogue.is_array());
  for (const nlohmann::json& record : catalogue) {
    for (const char* key : {"q", "ansText"}) {
      if (!record.contains(key) || !record[key].is_string()) continue;
      const std::string text = record[key].get<std::string>();
      EXPECT_EQ(fonts.missing(text), "") << key << ": " << text;
    }
  }
}

}  // namespace
}  // namespace tarvok::game
