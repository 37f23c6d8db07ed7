#pragma once
// A colour tween: moves a text's colour or any other object's fill (a shape's fill, a
// picture's tint) from one colour to another, channel by channel.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Geometry.h"
#include "engine/tween/Transitions.h"

namespace tarvok::game {

struct TransitionColor {
  // Colours are "#RRGGBB" (either case). A step value runs from 0 to 1 over `time` after
  // `delay` with the easing (linear when none); each channel is from + step × (to − from).
  // A malformed colour is logged and nothing runs (the handle is empty). The tween ends with
  // its object.
  static engine::TransitionHandle fromtocolor(engine::Transitions& transitions,
                                              engine::DisplayObject& object, std::string_view from,
                                              std::string_view to, int64_t time = 1000,
                                              int64_t delay = 0, engine::Easing easing = {});

  // "#RRGGBB" into channels; nothing for any other form.
  static std::optional<engine::Color> parse(std::string_view hex);
  // Sets the object's colour (text colour or fill) at once; false for a malformed colour.
  static bool apply(engine::DisplayObject& object, std::string_view hex);
  static void apply(engine::DisplayObject& object, const engine::Color& c);
};

}  // namespace tarvok::game
