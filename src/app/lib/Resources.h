#pragma once
// The resource folder at start-up: what it lacks of what the build puts there.
#include <filesystem>
#include <optional>
#include <string>

namespace tarvok::app {

// One line saying what is wrong with the resource folder dir and how to build it; nothing when
// it holds everything the game loads at start. buildDir: the build folder that makes dir (the
// executable's folder for the default resources), empty when unknown.
std::optional<std::string> resourceProblem(const std::filesystem::path& dir,
                                           const std::filesystem::path& buildDir);

}  // namespace tarvok::app
