#pragma once
// Finding display objects in a tree, the one walk every test uses: depth first in drawing
// order (a parent before its children, children back to front), skipping removed objects and
// everything under them. Invisible objects are found; a test that cares checks visibility.
#include <functional>
#include <string_view>
#include <vector>

#include "engine/display/DisplayObject.h"

namespace tarvok::test {

using Match = std::function<bool(const engine::DisplayObject&)>;

// Every live object under root (root itself excluded) that matches, in drawing order.
std::vector<engine::DisplayPtr> allMatching(const engine::Group& root, const Match& match);
std::vector<engine::DisplayPtr> allNamed(const engine::Group& root, std::string_view name);
// The first of that name in drawing order (the bottommost); null when there is none.
engine::DisplayPtr firstNamed(const engine::Group& root, std::string_view name);
// The last of that name in drawing order (the topmost, the newest of equals); null when none.
engine::DisplayPtr lastNamed(const engine::Group& root, std::string_view name);

}  // namespace tarvok::test
