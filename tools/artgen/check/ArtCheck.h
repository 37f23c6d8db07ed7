// Reading back generated resources: decoding pictures, walking MP3 frames and
// composing the pin gauge the way the engine's mask facility shows it. Used by
// the resource test; kept next to the generator so both share one reading of
// the files.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvok::tools {

// Premultiplied ARGB, one 32-bit word per pixel, rows top to bottom.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> px;
  uint32_t at(int x, int y) const { return px[static_cast<size_t>(y) * width + x]; }
};

std::optional<Image> readPng(const std::string& file);
bool writePng(const Image& img, const std::string& file);
// Decodes every scanline, so a truncated file fails.
std::optional<Image> readJpeg(const std::string& file);
// Writes an image surface as a baseline JPEG (RGB); false, never an exit, when libjpeg fails.
bool writeJpeg(cairo_surface_t* surface, const std::string& file, int quality);

struct Mp3Info {
  bool id3 = false;  // starts with an ID3v2 tag
  int frames = 0;    // MPEG audio frames walked from start to end
  int sampleRate = 0;
  double durationMs = 0;
};
// Walks the frame headers from the first byte (after an ID3v2 tag) to the end;
// nothing when the file does not start with a frame sync or a frame is cut off.
std::optional<Mp3Info> readMp3(const std::string& file);

// Largest per-channel difference and the share of pixels that differ by more
// than `tolerance` in any channel.
struct ImageDiff {
  int maxDelta = 0;
  double overTolerance = 0;
};
std::optional<ImageDiff> compareImages(const Image& a, const Image& b, int tolerance);

// `left` and `right` side by side on a clear ground, their top edges level, as two pictures
// that the game places edge to edge.
Image sideBySide(const Image& left, const Image& right);

struct GaugeStyle {
  std::string fill, border, mask;  // resource paths
};
// Lays out the gauge as the game does: the fill tinted with the empty colour,
// the fill tinted with the fill colour under the mask (lowered by
// (1 - p) * 0.8 h + 0.1 h), then the border. Colours are 0xRRGGBB.
std::optional<Image> composeGauge(const std::string& resDir, const GaugeStyle& style,
                                  double progress, uint32_t emptyRgb, uint32_t fillRgb);

}  // namespace tarvok::tools
