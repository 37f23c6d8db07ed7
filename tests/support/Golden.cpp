/*
 * Compares a rendered image with a stored PNG, pixel by pixel, or rewrites that PNG when the
 * environment asks for it. A mismatch beyond the tolerance saves the actual image in the test's
 * temporary directory, so the two can be viewed side by side.
 */
#include "support/Golden.h"

#include <cstdlib>
#include <cstring>

namespace tarvok::test {

std::string goldenPath(const std::string& name) {
  return std::string(TARVOK_FIXTURES_DIR) + "/golden/" + name + ".png";
}

double differingFraction(const engine::PixelImage& a, const engine::PixelImage& b, int channel) {
  // An empty image counts as wholly different, which also avoids dividing by zero below.
  if (a.width != b.width || a.height != b.height || a.argb.empty()) return 1.0;
  size_t bad = 0;
  for (size_t i = 0; i < a.argb.size(); ++i) {
    const uint32_t p = a.argb[i], q = b.argb[i];
    for (int shift = 0; shift < 32; shift += 8) {
      const int d = static_cast<int>((p >> shift) & 0xff) - static_cast<int>((q >> shift) & 0xff);
      if (d > channel || d < -channel) {
        ++bad;
        // One channel out of range is enough; going on could count the same pixel up to four
        // times.
        break;
      }
    }
  }
  return double(bad) / double(a.argb.size());
}

testing::AssertionResult matchesGolden(const engine::PixelImage& image, const std::string& name,
                                       GoldenTolerance tol) {
  const std::string path = goldenPath(name);
  const char* update = std::getenv("TARVOK_UPDATE_GOLDEN");
  // The value must be exactly "1"; with "0" the comparison still runs.
  if (update != nullptr && std::strcmp(update, "1") == 0) {
    if (!engine::writePng(image, path))
      return testing::AssertionFailure() << "cannot write " << path;
    return testing::AssertionSuccess() << "wrote " << path;
  }
  auto golden = engine::readPng(path);
  if (!golden) {
    return testing::AssertionFailure()
           << "no golden " << path << " (run with TARVOK_UPDATE_GOLDEN=1)";
  }
  if (golden->width != image.width || golden->height != image.height) {
    return testing::AssertionFailure() << name << ": size " << image.width << "x" << image.height
                                       << ", golden " << golden->width << "x" << golden->height;
  }
  const double bad = differingFraction(image, *golden, tol.channel);
  // The limit itself passes: at 0.01, a 100 x 100 image may have 100 bad pixels, but 101 fail.
  if (bad > tol.badFraction) {
    engine::writePng(image, std::string(testing::TempDir()) + "/" + name + ".actual.png");
    return testing::AssertionFailure()
           << name << ": " << bad * 100 << "% of pixels differ (allowed " << tol.badFraction * 100
           << "%); actual written to " << testing::TempDir() << name << ".actual.png";
  }
  return testing::AssertionSuccess();
}

}  // namespace tarvok::test
