#pragma once
// The inner loop of a turned picture blended onto a target row by bilinear sampling (the solved
// dialog's glow): a run of pixels whose four taps all lie inside the picture. Kept apart from
// the drawing code so that each instruction set's loop can be checked against the others.
#include <cstdint>
#include <vector>

namespace tarvok::engine {

struct TurnedRun {
  const unsigned char* pixels = nullptr;  // the picture (premultiplied ARGB32)
  int stride = 0;                         // its bytes per row
  uint32_t* line = nullptr;               // the target's row (premultiplied ARGB32)
  // The mask's coverage along the row (0..255 in the low byte), indexed like `line`; null: none.
  const uint32_t* coverage = nullptr;
  int from = 0, to = 0;  // the pixels [from, to) of the row
  // The sample point at `from`, in picture pixels in 16.16 fixed point (a pixel's centre at
  // .5 already taken off), and its step from one pixel to the next. Every pixel of the run has
  // 0 <= u < (width - 1) << 16 and 0 <= v < (height - 1) << 16.
  int64_t u = 0, v = 0, du = 0, dv = 0;
  uint32_t alpha = 256;  // the group's and the picture's alpha, 0..256
  // The picture's clear blocks (see clearBlocks, or their distances, see clearDistances; null:
  // none known): samples that read only clear pixels are skipped, a block at a time where they
  // can be, and as far as the distance says at once.
  const uint8_t* clear = nullptr;
  int blocksWide = 0;
};

// The side of a block of the picture, in pixels (a power of two).
constexpr int kClearBlock = 8;

// For each block of kClearBlock x kClearBlock pixels of a picture (row after row, `blocksWide`
// a row), 1 when every pixel a bilinear sample inside it reads (the block and one pixel more
// to its right and below) is 0. The rays of a glow leave most of their gaps so.
std::vector<uint8_t> clearBlocks(const unsigned char* pixels, int stride, int w, int h,
                                 int& blocksWide);

// For each block of `clear` (as clearBlocks gives them), its distance to the nearest block
// that is not clear, counted in blocks along the larger of the two axes (0: not clear, up to
// 255): every block nearer than that is clear. Beyond the picture counts as clear (no sample
// inside the picture reads there).
std::vector<uint8_t> clearDistances(const std::vector<uint8_t>& clear, int blocksWide);

enum class SimdLevel { Sse2, Avx2 };

// The widest loop this machine runs (looked at once).
SimdLevel turnedRunLevel();

// Whether a picture of w x h pixels with this stride can be read by the wide loop (its
// indices and sample points fit 32 bits); the narrow loop takes any.
bool turnedRunFitsWide(int w, int h, int stride);

// Blends the run OVER the row: each pixel's sample, times its coverage and the alpha. Every
// level gives the same pixels, bit for bit. Avx2 on a machine without it falls back to Sse2.
void blendTurnedRun(const TurnedRun& run, SimdLevel level);

// Blends each run as blendTurnedRun does, in order. The runs share their picture (pixels,
// stride, clear blocks), steps and alpha, and differ in their row, coverage, pixels and start
// (the rows of one tile of a picture): what the loop needs is set up once for them all.
void blendTurnedRuns(const TurnedRun* runs, int count, SimdLevel level);

}  // namespace tarvok::engine
