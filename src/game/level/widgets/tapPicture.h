#pragma once
// Points of the puzzle picture and where the screen shows them. The picture frame is the
// picture's own pixels, origin at its centre, y down; the picture group holds the picture at
// its origin scaled by the fit scale, and the group itself zooms and pans. So a picture point
// times the fit scale is a group point, and the group's transform takes it to the screen.
//
// The driver's tapPicture command (in the app) taps the screen where a picture point shows, so
// a script can place pins by the puzzle's own coordinates whatever the zoom and pan.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/display/DisplayObject.h"

namespace tarvok::game {

// What became of the last tap the picture heard: `serial` counts them, `refused` says why
// the last one placed no candidate pin (empty when it placed or moved one).
struct PictureTap {
  uint64_t serial = 0;
  std::string refused;
};

// The level's picture as the scene shows it now.
struct PictureView {
  std::shared_ptr<engine::Group> group;
  double fitScale = 1;
  std::function<PictureTap()> lastTap;  // may be empty: every tap then counts as taken
};
// Answers the picture on screen, or nothing when no level picture is shown.
using PictureProvider = std::function<std::optional<PictureView>()>;

// Picture point -> content point at the group's current zoom and pan.
engine::Point pictureToContent(const engine::DisplayObject& group, double fitScale,
                               engine::Point picture);
// Content point -> picture point; nothing when the group (or the fit) is scaled to nothing.
std::optional<engine::Point> contentToPicture(const engine::DisplayObject& group, double fitScale,
                                              engine::Point content);

}  // namespace tarvok::game
