#pragma once
// The game's own driver commands, which reach the game through the App's public face.
#include "game/level/widgets/tapPicture.h"

namespace tarvok::engine {
class Driver;
class Engine;
}  // namespace tarvok::engine

namespace tarvok::game {
class App;
}

namespace tarvok::app {

// Registers "tapPicture" {x, y}: one finger down and up on the content point that shows the
// picture point, answering `screen` [x, y]. Refused when no picture is shown or the point is
// outside the screen.
void addTapPictureCommand(engine::Driver& driver, engine::Engine& engine,
                          game::PictureProvider provider);

// The game's commands: tapPicture on the level scene's picture.
void addGameCommands(engine::Driver& driver, engine::Engine& engine, const game::App& app);

}  // namespace tarvok::app
