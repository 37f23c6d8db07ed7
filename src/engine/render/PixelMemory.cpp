#include "engine/render/PixelMemory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace tarvok::engine {

namespace {

constexpr size_t kLargePage = size_t{2} << 20;
// The buffer starts this far into its first page: a copy between two buffers whose addresses
// agree in their low 12 bits but for a few bytes (one here at a page's start, one from the heap
// just past it) stalls on every load that seems to hit the store before it, and a pinch's
// copies between the backdrop and the frame took twice as long. Half a page keeps the buffer
// clear of the heap's offsets and aligned for the widest loads.
constexpr size_t kLead = 2048;

#if defined(__linux__)
size_t pageSize() {
  static const size_t page = [] {
    const long p = sysconf(_SC_PAGESIZE);
    return p > 0 ? static_cast<size_t>(p) : size_t{4096};
  }();
  return page;
}

size_t roundUp(size_t n, size_t to) {
  return (n + to - 1) / to * to;
}
#endif

}  // namespace

void* allocatePixelMemory(size_t bytes, size_t from) {
  if (bytes == 0) bytes = 1;
#if defined(__linux__)
  if (bytes >= std::max(from, kLargePixelBuffer)) {
    size_t length = roundUp(bytes + kLead, pageSize());
    // An end that fills most of a large page takes all of it (a layer zoomed in ended in 1.9 MB
    // of small pages, 480 faults); a shorter one stays in small pages (the pages not used of a
    // large one would be resident for nothing).
    if (length % kLargePage >= kLargePage / 2) length = roundUp(length, kLargePage);
    // Mapped with a large page's worth to spare, then trimmed to start at a boundary.
    void* raw = mmap(nullptr, length + kLargePage, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    const auto base = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t start = roundUp(base, kLargePage);
    if (start > base) munmap(raw, start - base);
    const uintptr_t end = start + length, rawEnd = base + length + kLargePage;
    if (rawEnd > end) munmap(reinterpret_cast<void*>(end), rawEnd - end);
    void* p = reinterpret_cast<void*>(start);
#if defined(MADV_HUGEPAGE)
    // A hint: refused (no large pages on this system), the pages are ordinary ones.
    madvise(p, length, MADV_HUGEPAGE);
#endif
    return static_cast<char*>(p) + kLead;
  }
#endif
  if (void* p = std::malloc(bytes)) return p;
  throw std::bad_alloc();
}

void* allocateClearPixelMemory(size_t bytes, size_t from) {
  void* p = allocatePixelMemory(bytes, from);
#if defined(__linux__)
  if (bytes >= std::max(from, kLargePixelBuffer))
    return p;  // a mapping of its own: fresh pages read zero
#endif
  std::memset(p, 0, bytes == 0 ? 1 : bytes);
  return p;
}

void releasePixelMemory(void* p, size_t bytes, size_t from) {
  if (p == nullptr) return;
  if (bytes == 0) bytes = 1;
#if defined(__linux__)
  if (bytes >= std::max(from, kLargePixelBuffer)) {
    size_t length = roundUp(bytes + kLead, pageSize());
    if (length % kLargePage >= kLargePage / 2) length = roundUp(length, kLargePage);
    munmap(static_cast<char*>(p) - kLead, length);
    return;
  }
#endif
  std::free(p);
}

bool mappedAtLargePage(const void* p, size_t bytes, size_t from) {
#if defined(__linux__)
  if (bytes >= std::max(from, kLargePixelBuffer))
    return (reinterpret_cast<uintptr_t>(p) - kLead) % kLargePage == 0;
#endif
  (void)p;
  (void)bytes;
  (void)from;
  return false;
}

}  // namespace tarvok::engine
