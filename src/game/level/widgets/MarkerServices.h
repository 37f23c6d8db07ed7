#pragma once
// What the level's markers need from the engine, handed in by the scene that builds them.
// Sounds go through a callback so the scene can route them to the game's sound player (which
// honours the player's sound switch); an empty callback plays nothing.
#include <functional>
#include <string>

namespace tarvok::engine {
class Assets;
class Transitions;
class TouchDispatcher;
}  // namespace tarvok::engine

namespace tarvok::game {

using SoundPlayer = std::function<void(const std::string& soundName)>;

struct MarkerServices {
  engine::Assets& assets;
  engine::Transitions& transitions;
  engine::TouchDispatcher& input;
  SoundPlayer playSound;

  void play(const std::string& name) const {
    if (playSound) playSound(name);
  }
};

}  // namespace tarvok::game
