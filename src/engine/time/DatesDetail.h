#pragma once
// Shared by the dates layer's own files; not for use outside src/engine/time.
#include <ctime>

#include "engine/time/Dates.h"

namespace tarvok::engine::dates::detail {

// The C library's broken-down time of our fields (isdst unknown).
std::tm toTm(const DateTime& d);

}  // namespace tarvok::engine::dates::detail
