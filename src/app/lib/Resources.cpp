/*
 * Checks at start-up that the resource folder holds what the build puts there, and words the
 * answer as one line for the user. It only looks and reports; what to do about a gap is left to
 * the caller.
 */
#include "app/lib/Resources.h"

#include <system_error>
#include <vector>

namespace tarvok::app {
namespace fs = std::filesystem;
namespace {

// What every build's resource folder holds: the catalogue, the fonts, the pictures, the sounds
// and the puzzle pictures (one entry per generator).
struct Part {
  const char* path;
  bool folder;
};
constexpr Part kParts[] = {
    {"puzzles.json", false}, {"fonts", true}, {"res/ui/background.jpg", false},
    {"res/sounds", true},    {"x", true},
};

bool present(const fs::path& p, bool folder) {
  std::error_code ec;
  // The error code must be asked last: on failure file_size returns the largest value of its type,
  // which would pass as a size above 0.
  if (!folder) return fs::is_regular_file(p, ec) && fs::file_size(p, ec) > 0 && !ec;
  return fs::is_directory(p, ec) && !fs::is_empty(p, ec) && !ec;
}

}  // namespace

std::optional<std::string> resourceProblem(const fs::path& dir, const fs::path& buildDir) {
  std::error_code ec;
  std::string what;
  if (!fs::is_directory(dir, ec)) {
    what = "is missing";
  } else {
    std::vector<std::string> lacking;
    for (const Part& p : kParts) {
      if (!present(dir / p.path, p.folder))
        lacking.push_back(std::string(p.path) + (p.folder ? "/" : ""));
    }
    // Otherwise the gaps are listed in kParts order, as in "is incomplete (no fonts/, x/)".
    if (lacking.empty()) return std::nullopt;
    what = "is incomplete (no ";
    for (size_t i = 0; i < lacking.size(); ++i) what += (i ? ", " : "") + lacking[i];
    what += ")";
  }
  const std::string build = buildDir.empty() ? "BUILD" : buildDir.string();
  return "the resource folder " + dir.string() + " " + what +
         ": pictures, sounds, fonts or puzzles will be missing; build them with scripts/play, or "
         "cmake --build " +
         build + " --target tarvok_playable";
}

}  // namespace tarvok::app
