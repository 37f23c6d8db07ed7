#pragma once
// Font names mapped to font files shipped in the resources. The fonts are added
// to an application-private font configuration, so the game looks the same whatever fonts
// the machine has installed.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tarvok::engine {

class FontRegistry {
 public:
  // Registers every .ttf and .otf in the folder; the font's name is the file stem.
  // defaultFont: the font of unknown names when it is there (else the first name).
  explicit FontRegistry(const std::filesystem::path& fontsDir, std::string_view defaultFont = {});
  ~FontRegistry();
  FontRegistry(const FontRegistry&) = delete;
  FontRegistry& operator=(const FontRegistry&) = delete;

  // Game font names found, sorted.
  std::vector<std::string> names() const;
  bool has(std::string_view name) const;
  // The font used for unknown names: the one given at construction when present, else the
  // first name.
  const std::string& defaultName() const;
  // A Pango font description string ("Noto Sans Arabic Bold 24px") for a game font at a
  // size in content units. An unknown name falls back to the default (logged once per name).
  std::string describe(std::string_view name, double size);

  struct Impl;

 private:
  friend class Assets;  // its cache lays texts out with the registry's font map
  Impl& impl() { return *impl_; }
  std::unique_ptr<Impl> impl_;
};

}  // namespace tarvok::engine
