#pragma once
// Where a picture drawn later in a frame covers the screen opaque, whatever lies under it (a
// panel's background sliding in over the faded scene): the pixels copied back from the kept
// backdrop there would only be painted over, so the copy leaves them out.
#include <optional>

#include "engine/core/Geometry.h"
#include "engine/render/RenderInternal.h"

namespace tarvok::engine {

class Image;

// The picture's opaque rectangle (see opaqueRect), found once and kept with the decoded picture.
const int* opaqueInterior(const Assets::Impl::Picture& pic);

// The whole device pixels an image covers with opaque paint when drawn at `device` (its local
// frame on the output), however it is resampled there (bilinear, Cairo's finer filter at rest,
// a copy shown at the nearest whole pixel while it slides): its opaque interior drawn inward by
// a margin that holds every filter's reach. None for anything that may let what lies under it
// show there (faded, tinted, masked, with an effect, turned, mirrored, or not loaded).
std::optional<Rect> opaqueCoverOf(const Image& image, const Affine& device, Assets::Impl& assets);

}  // namespace tarvok::engine
