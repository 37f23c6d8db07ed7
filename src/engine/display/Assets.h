#pragma once
// What the display objects need before they are drawn: the natural size of a picture and the
// size of a laid-out text. The decoded pictures and text layouts stay cached here, so the
// renderer draws from the same copies (one decode per file, one layout per text and style).
// A picture that is missing or cannot be decoded is remembered as such and logged once.
// Declared here, with the objects that ask; render/ implements it on Cairo and Pango.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Geometry.h"
#include "engine/display/TextStyle.h"
#include "engine/storage/Folder.h"

namespace tarvok::engine {

class DisplayObject;
class FontRegistry;

// Finds the file of a name in one of the game's folders (Storage::path in the engine).
using PathResolver = std::function<std::optional<std::filesystem::path>(Folder, std::string_view)>;

class Assets {
 public:
  // fontsDir: every .ttf/.otf there becomes a font named by its file stem; defaultFont names
  // the font of texts whose font is unknown (FontRegistry).
  Assets(PathResolver resolve, const std::filesystem::path& fontsDir,
         std::string_view defaultFont = {});
  ~Assets();
  Assets(const Assets&) = delete;
  Assets& operator=(const Assets&) = delete;

  // Pixel size of a picture; nothing when it is missing or corrupt (logged once per file).
  std::optional<Size> imageSize(std::string_view file, Folder folder);
  // Logical size of the laid-out text: the wrap width (when set) by the height of its lines.
  Size measureText(const TextStyle& style);
  // Where its glyphs put paint, in the frame of that box: marks above and below the letters
  // may reach out of it, and the box's top and bottom lie well beyond most letters.
  Rect measureInk(const TextStyle& style);
  // Drops the decoded copy of a file that was rewritten (a download, a capture).
  void forget(std::string_view file, Folder folder);

  // Decoded pictures are kept under a byte budget. trim() lets go of those the tree does not
  // draw from, least recently used first, until the budget holds (all of them with
  // `everyUnused`, as when a scene goes). A picture in use stays, however large; one larger
  // than the whole budget goes as soon as nothing draws it.
  void setBudget(size_t bytes);
  size_t budget() const;
  size_t decodedBytes() const;
  bool overBudget() const { return decodedBytes() > budget(); }
  void trim(const DisplayObject& root, bool everyUnused);

  FontRegistry& fonts();

  struct Impl;

 private:
  friend class Renderer;  // draws from the same decoded pictures and laid-out texts
  Impl& impl() { return *impl_; }
  std::unique_ptr<Impl> impl_;
};

}  // namespace tarvok::engine
