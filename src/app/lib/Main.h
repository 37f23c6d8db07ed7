#pragma once
namespace tarvok::app {
// The whole program: parses the command line, builds the engine and the game, runs the window
// or the headless driver. Returns the exit status.
int runMain(int argc, char** argv);
}  // namespace tarvok::app
