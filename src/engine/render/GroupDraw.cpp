#include "engine/display/DisplayObject.h"

namespace tarvok::engine {

// Placeholder until the renderer lands.
void Group::draw(DrawContext&) const {}

}  // namespace tarvok::engine
