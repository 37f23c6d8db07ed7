#pragma once
// A picture in memory: premultiplied ARGB32 words (0xAARRGGBB), rows without padding.
// Used for screenshots, captures and the golden-image tests.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace tarvok::engine {

struct PixelImage {
  int width = 0, height = 0;
  std::vector<uint32_t> argb;

  uint32_t at(int x, int y) const { return argb[static_cast<size_t>(y) * width + x]; }
  // Channels of a pixel, alpha first.
  static int alpha(uint32_t p) { return static_cast<int>(p >> 24); }
  static int red(uint32_t p) { return static_cast<int>((p >> 16) & 0xff); }
  static int green(uint32_t p) { return static_cast<int>((p >> 8) & 0xff); }
  static int blue(uint32_t p) { return static_cast<int>(p & 0xff); }
};

// Nothing when the file is missing or not a PNG.
std::optional<PixelImage> readPng(const std::filesystem::path& path);
bool writePng(const PixelImage& image, const std::filesystem::path& path);
// Over white (a JPEG keeps no transparency); quality 1 to 100.
bool writeJpeg(const PixelImage& image, const std::filesystem::path& path, int quality = 90);

}  // namespace tarvok::engine
