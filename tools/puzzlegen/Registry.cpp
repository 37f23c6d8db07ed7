/*
 * Expands Kinds.def twice, first to declare the generators and then to build the table that
 * findGenerator searches by name, returning null when no kind matches.
 */
#include "Scene.h"

namespace tarvok::tools::puzzlegen {

#define KIND(name, w, h) TARVOK_PUZZLE_GENERATOR(gen_##name);
#include "Kinds.def"
#undef KIND

std::vector<GeneratorEntry> allGenerators() {
  return {
#define KIND(name, w, h) {#name, &gen_##name, w, h},
#include "Kinds.def"
#undef KIND
  };
}

const GeneratorEntry* findGenerator(const std::string& kind) {
  static const std::vector<GeneratorEntry> table = allGenerators();  // constant after start
  for (const auto& g : table)
    if (kind == g.kind) return &g;
  return nullptr;
}

}  // namespace tarvok::tools::puzzlegen
