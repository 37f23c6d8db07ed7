// Every picture of the game by resource path, each a function that draws it
// into a canvas of the manifest's size.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "Draw.h"

namespace tarvok::tools::art {

using DrawFn = std::function<void(const Canvas&)>;

// Path -> drawing. Built fresh on each call; holds no state between pictures.
std::map<std::string, DrawFn> pictureTable();

}  // namespace tarvok::tools::art
