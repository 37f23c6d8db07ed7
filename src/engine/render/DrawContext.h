#pragma once
// What a display object draws with. The renderer fills it in; objects never see Cairo types
// in their headers.
namespace tarvok::engine {

class DrawContext;

}  // namespace tarvok::engine
