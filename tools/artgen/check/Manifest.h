// The list of every generated resource: read by the picture generator, the sound
// generator and the resource test, so that all three agree on names and sizes.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tarvok::tools {

enum class ResKind { Png, Jpeg, Mp3 };

struct ResEntry {
  ResKind kind = ResKind::Png;
  std::string path;    // relative to the resource folder, e.g. "res/ui/plus.png"
  int width = 0;       // pictures only
  int height = 0;      // pictures only
  int durationMs = 0;  // sounds only
  int line = 0;        // line in the manifest, for error messages
};

struct Manifest {
  std::vector<ResEntry> entries;
  std::vector<ResEntry> pictures() const;
  std::vector<ResEntry> sounds() const;
  const ResEntry* find(const std::string& path) const;
};

// Parses manifest text. On a malformed line returns nothing and puts the line
// number and reason into `error`.
std::optional<Manifest> parseManifest(const std::string& text, std::string& error);
std::optional<Manifest> loadManifest(const std::string& file, std::string& error);

}  // namespace tarvok::tools
