// A web server's "Date" header holding anything: it parses to a time or to nothing, and a
// parsed time formats back to the same time.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/time/Dates.h"

using namespace tarvok::engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto t = dates::parseHttpDate(text);
  if (!t) return 0;
  const auto fields = dates::utcOf(*t);
  auto back = dates::toEpochUtc(fields);
  if (!back || *back != *t) __builtin_trap();
  auto again = dates::parseHttpDate(
      dates::format(dates::WallTime{static_cast<double>(*t)}, "%a, %d %b %Y %H:%M:%S GMT"));
  if (fields.year >= 1000 && fields.year <= 9999 && (!again || *again != *t)) __builtin_trap();
  return 0;
}
