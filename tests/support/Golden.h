#pragma once
// Rendering checks against small golden PNGs in tests/fixtures/golden/. Run a test with
// TARVOK_UPDATE_GOLDEN=1 to (re)write its golden instead of comparing; look at the picture
// before committing it.
#include <gtest/gtest.h>

#include <string>

#include "engine/render/PixelImage.h"

namespace tarvok::test {

struct GoldenTolerance {
  int channel = 24;           // a pixel matches when every channel is this close
  double badFraction = 0.01;  // share of pixels allowed not to match
};

// Share of pixels of a and b whose channels differ by more than `channel` (1 for sizes that
// differ).
double differingFraction(const engine::PixelImage& a, const engine::PixelImage& b, int channel);

testing::AssertionResult matchesGolden(const engine::PixelImage& image, const std::string& name,
                                       GoldenTolerance tol = {});

std::string goldenPath(const std::string& name);

}  // namespace tarvok::test
