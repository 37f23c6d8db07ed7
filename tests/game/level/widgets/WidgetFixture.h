/*
 * A test holds one fixture, adds widgets under the scenes layer, moves time on by hand and reads
 * the outcome.
 */
#pragma once
// A headless engine with the services the level's markers take, and the sounds they asked for.
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/display/Assets.h"
#include "engine/display/Stage.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/tween/Transitions.h"
#include "game/level/widgets/MarkerServices.h"
#include "support/DriverProcess.h"
#include "support/HeadlessEngine.h"

namespace tarvok::game::testing {

struct WidgetFixture {
  test::TempFolder docs, tmp;
  engine::Engine engine{test::headlessConfig(docs, tmp)};
  std::vector<std::string> sounds;
  // The members are built in the order they stand: the folders before the engine configured with
  // them, the engine before the services that draw on it. Reordering them would hand over
  // something not yet constructed.
  MarkerServices services{engine.assets(), engine.transitions(), engine.input(),
                          [this](const std::string& s) { sounds.push_back(s); }};

  engine::Group& layer() { return engine.stage().scenes(); }
  void touch(engine::TouchPhase phase, int64_t finger, double x, double y) {
    engine.touch(phase, finger, {x, y});
    engine.turn();
  }
};

}  // namespace tarvok::game::testing
