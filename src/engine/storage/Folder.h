#pragma once
namespace tarvok::engine {

// Where a file named by the game lives.
enum class Folder { Resource, Documents, Temporary };

}  // namespace tarvok::engine
