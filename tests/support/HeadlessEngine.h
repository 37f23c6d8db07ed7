#pragma once
// A headless engine as the tests build it: fresh documents and temporary folders, the build's
// resources, the game's default font, a virtual clock starting at a fixed wall time.
#include <cstdint>
#include <string>

#include "engine/Engine.h"
#include "support/TempFolder.h"

namespace tarvok::test {

// 2023-11-14T22:13:20Z, the start of the engine's own tests.
inline constexpr int64_t kEngineWallMs = 1'700'000'000'000;

struct HeadlessOptions {
  std::string device = "desktop";
  int64_t wallMs = kEngineWallMs;
};

// The configuration over two folders the caller keeps alive.
engine::EngineConfig headlessConfig(const TempFolder& docs, const TempFolder& tmp,
                                    const HeadlessOptions& options = {});

// The folders and the engine over them, the folders outliving the engine.
struct HeadlessEngine {
  explicit HeadlessEngine(const HeadlessOptions& options = {})
      : engine(headlessConfig(docs, tmp, options)) {}
  TempFolder docs, tmp;
  engine::Engine engine;
};

}  // namespace tarvok::test
