#include "engine/display/DisplayObject.h"
#include "engine/display/DrawContext.h"

namespace tarvok::engine {

// Drawing never changes the tree, so the children are walked in place, back to front.
void Group::draw(DrawContext& ctx) const {
  for (const auto& c : children_) ctx.drawObject(*c);
}

}  // namespace tarvok::engine
