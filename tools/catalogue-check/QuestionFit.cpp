/*
 * Counts the lines of a question by dividing its wrapped height by the height of a single line,
 * both measured by the engine's text code. Setup checks the font and reads both plate widths once,
 * and stops with a reason if one is absent. The returned function shares ownership of the assets,
 * so it can outlive the call that made it.
 */
#include "QuestionFit.h"

#include <cmath>
#include <memory>

#include "engine/display/Assets.h"
#include "engine/display/DisplayObject.h"
#include "game/level/scene/LevelPanels.h"

namespace tarvok::tools {

std::optional<QuestionLines> questionAreaLines(const std::filesystem::path& resources,
                                               std::string& error) {
  using game::QuestionArea;
  const std::filesystem::path fonts = resources / "fonts";
  if (!std::filesystem::exists(fonts / (std::string(QuestionArea::kTextFont) + ".ttf"))) {
    error = "the question font " + std::string(QuestionArea::kTextFont) + " is not in " +
            fonts.string();
    return std::nullopt;
  }
  // The lookup ignores the folder kind and tries each name straight under resources.
  auto assets = std::make_shared<engine::Assets>(
      [resources](engine::Folder, std::string_view file) -> std::optional<std::filesystem::path> {
        const auto p = resources / std::string(file);
        if (std::filesystem::exists(p)) return p;
        return std::nullopt;
      },
      fonts);
  const auto plate = assets->imageSize(QuestionArea::kPlate, engine::Folder::Resource);
  const auto tallPlate = assets->imageSize(QuestionArea::kTallPlate, engine::Folder::Resource);
  if (!plate || !tallPlate) {
    error = "the question plates are not in " + (resources / "res/ui").string();
    return std::nullopt;
  }
  return QuestionLines([assets, plate = plate->w, tallPlate = tallPlate->w](
                           const std::string& q, const DeviceProfile& d) {
    // The scene's layout: tall screens are at least twice as high as wide, and the artwork
    // shrinks on screens narrower than nine tenths of the design width.
    const bool tall = d.contentHeight >= 2 * d.contentWidth;
    const double r = d.contentWidth / game::LevelLayout::kDesignWidth;
    const double sr = r < 0.9 ? r : 1;
    engine::TextStyle s;
    s.font = QuestionArea::kTextFont;
    s.size = tall ? QuestionArea::kTallTextSize : QuestionArea::kTextSize;
    // One letter, measured before a wrap width is set, gives the height of one line in this style.
    s.text = "ا";
    const double line = assets->measureText(s).h;
    s.text = q;
    s.wrapWidth = (tall ? tallPlate : plate) * sr * QuestionArea::kTextWidth;
    const double h = assets->measureText(s).h;
    // Rounding absorbs small differences: a height of 61 over a line of 30 gives 2. A line height
    // of zero counts as one line, which avoids the division.
    return line > 0 ? static_cast<int>(std::lround(h / line)) : 1;
  });
}

}  // namespace tarvok::tools
