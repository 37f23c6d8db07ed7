// Lines of a question in the level scene's question area, laid out by the game's own text
// engine with its question font, size and wrap width on each screen.
#pragma once

#include <filesystem>

#include "Fairness.h"

namespace tarvok::tools {

// resources: the game's resource folder (fonts/ and the question plates under res/ui/).
// Nothing when the plates or the question font are missing there.
std::optional<QuestionLines> questionAreaLines(const std::filesystem::path& resources,
                                               std::string& error);

}  // namespace tarvok::tools
