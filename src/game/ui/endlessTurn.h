#pragma once
// An object turning by −360° every period without end (a waiting spinner, the home screen's
// wheel), for as long as the returned handle is kept. The turn restarts itself through a weak
// handle, so it stops when the handle goes, when the object goes, or when the owner ends.
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/Scope.h"
#include "engine/display/DisplayObject.h"
#include "engine/tween/Transitions.h"

namespace tarvok::game {

using EndlessTurn = std::shared_ptr<std::function<void()>>;

inline EndlessTurn turnEndlessly(engine::Transitions& transitions,
                                 const std::shared_ptr<engine::DisplayObject>& object,
                                 int64_t periodMs, engine::Owner owner = {}) {
  auto turn = std::make_shared<std::function<void()>>();
  std::weak_ptr<engine::DisplayObject> weakObject = object;
  std::weak_ptr<std::function<void()>> again = turn;
  *turn = [&transitions, weakObject, again, periodMs, owner] {
    auto o = weakObject.lock();
    if (!o || !again.lock()) return;
    o->setRotation(0);
    engine::TransitionOptions options;
    options.time = periodMs;
    options.owner = owner;
    options.onComplete = [again] {
      if (auto f = again.lock()) (*f)();
    };
    transitions.to(*o, {{"rotation", -360}}, options);
  };
  (*turn)();
  return turn;
}

}  // namespace tarvok::game
