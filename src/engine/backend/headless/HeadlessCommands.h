#pragma once
// The engine's driver commands: time, input, screenshots, the display tree, side effects.
// The game adds its own state fields and commands on top.
#include <functional>
#include <nlohmann/json.hpp>

#include "engine/backend/headless/Driver.h"

namespace tarvok::engine {

class Engine;
class DisplayObject;

// Fills the fields the game adds to the "state" answer.
using StateExtension = std::function<void(nlohmann::json& state)>;

void addEngineCommands(Driver& driver, Engine& engine, StateExtension extendState);

// The "tree" answer for one object and its visible subtree.
nlohmann::json describeTree(const DisplayObject& object);

}  // namespace tarvok::engine
