#pragma once
// A private documents folder for one fuzzing process, in memory where the system has one
// (every store write syncs its file).
#include <unistd.h>

#include <filesystem>
#include <string>

namespace tarvok::fuzz {

inline std::filesystem::path scratchDir() {
  namespace fs = std::filesystem;
  static const fs::path dir = [] {
    fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    fs::path d = base / ("tarvok-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(d / "docs");
    fs::create_directories(d / "tmp");
    return d;
  }();
  return dir;
}

}  // namespace tarvok::fuzz
