#pragma once
// The game's side of the driver: its fields of the "state" answer and its own commands, both
// reached through the App's modules.
#include <nlohmann/json.hpp>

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
// outside the screen, and, after the tap, when it placed no candidate pin (with the reason).
void addTapPictureCommand(engine::Driver& driver, engine::Engine& engine,
                          game::PictureProvider provider);

// The store files the driver reports, decoded (null when absent or unreadable).
inline constexpr const char* kStoreFiles[] = {"settings1", "EventRecorder", "coins",
                                              "aches",     "level_mapper",  "purchases"};

// Adds the game's fields to the driver's "state" answer: the store files, the wallet, the
// clock, the catalogue, and the level on screen with its puzzle.
void describeGame(engine::Engine& engine, game::App& app, nlohmann::json& state);
// The level's picture while the level scene is on screen.
std::optional<game::PictureView> levelPicture(engine::Engine& engine);

// The game's commands: tapPicture on the level scene's picture.
void addGameCommands(engine::Driver& driver, engine::Engine& engine);
// crashAt: the test hook that ends the process at one step of an update over several stores.
void addCrashCommand(engine::Driver& driver, game::App& app);
// "config": the configured values of the keys asked for.
void addConfigCommand(engine::Driver& driver, game::App& app);

}  // namespace tarvok::app
