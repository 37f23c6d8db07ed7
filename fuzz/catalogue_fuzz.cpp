// A catalogue file holding anything: it loads under its caps, and every record it keeps is
// usable as the level scene uses it.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/Log.h"
#include "game/level/catalogue/Catalogue.h"

using namespace tarvok;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static engine::LogCapture quiet;
  const auto catalogue =
      game::Catalogue::parse(std::string_view(reinterpret_cast<const char*>(data), size));
  for (int p = 0; p <= catalogue.size() + 1; ++p) {
    const game::PuzzleRecord* rec = catalogue.at(p);
    if (!rec) continue;
    if (rec->q.empty() || rec->image.empty()) __builtin_trap();
    if (!std::isfinite(rec->center.x) || !std::isfinite(rec->center.y)) __builtin_trap();
    if (rec->q.size() > game::Catalogue::kMaxQuestionBytes) __builtin_trap();
    (void)rec->source.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
  return 0;
}
