// The game's host: one cartoon character drawn in a 486 x 649 frame, with its
// expressions and the poses of its knocking animation, plus the tapping hand
// of the tutorial (172 x 236 frame).
#pragma once

#include "Draw.h"

namespace tarvok::tools::art {

enum class Pose {
  ColdWellDone,
  Disappointed,
  Excited,
  Finally,
  NoPins,
  SuperDone,
  WellDone,
  Telling,
  Master,
  Knock1,
  Knock2,
  Knock3,
  Knock4,
  Knock5
};

constexpr double kAvatarW = 486;
constexpr double kAvatarH = 649;

void drawAvatar(cairo_t* cr, Pose pose);

constexpr double kHandW = 172;
constexpr double kHandH = 236;
// frame 0: finger raised, 1: on its way down, 2: pressed with a tap ring
void drawHand(cairo_t* cr, int frame);

}  // namespace tarvok::tools::art
