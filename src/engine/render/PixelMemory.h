#pragma once
// Memory for the renderer's large pixel buffers (a backdrop, a layer kept at a new scale, its
// resampled mask). Fresh pages are dear: each costs a fault as it is first written, and a frame
// that maps a few megabytes anew (the first frame of a pinch, the frame a zoom settles) spent
// most of its time in them. A buffer of a megabyte or more is mapped on its own at a 2 MiB
// boundary and offered to the system for large pages where it has them (Linux), so a screen's
// worth is mapped in a few faults; smaller ones, and other systems, use the ordinary heap.
// Only the pages written are resident either way: the buffer's end is not rounded up to a large
// page, so a buffer takes no more memory than before. Such a buffer starts half a page into its
// first page (see PixelMemory.cpp: copies between buffers whose addresses nearly agree modulo a
// page stall).
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <utility>
#include <vector>

namespace tarvok::engine {

// Buffers of this many bytes and more take the large-page path.
inline constexpr size_t kLargePixelBuffer = size_t{1} << 20;
// Buffers whose memory the heap would more likely have resident already (a mask resampled for
// each screenshot of a level, at most a screen) take it from this size on: a mask for a layer
// zoomed in.
inline constexpr size_t kLargerThanAScreen = size_t{8} << 20;

// `bytes` from `from` bytes on (a mapping of its own), else from the heap; released by
// releasePixelMemory with the same sizes.
void* allocatePixelMemory(size_t bytes, size_t from = kLargePixelBuffer);
// As allocatePixelMemory, all zero (fresh pages are; the heap's are cleared).
void* allocateClearPixelMemory(size_t bytes, size_t from = kLargePixelBuffer);
void releasePixelMemory(void* p, size_t bytes, size_t from = kLargePixelBuffer);
// Whether `p` (from allocatePixelMemory of `bytes`) was mapped on its own from a large-page
// boundary (for checks; false for the heap's buffers).
bool mappedAtLargePage(const void* p, size_t bytes, size_t from = kLargePixelBuffer);

template <class T, size_t From = kLargePixelBuffer, bool Zeroed = true>
struct PixelAllocator {
  using value_type = T;
  template <class U>
  struct rebind {
    using other = PixelAllocator<U, From, Zeroed>;
  };
  PixelAllocator() = default;
  template <class U>
  PixelAllocator(const PixelAllocator<U, From, Zeroed>&) noexcept {}
  T* allocate(size_t n) {
    if (n > std::numeric_limits<size_t>::max() / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(allocatePixelMemory(n * sizeof(T), From));
  }
  void deallocate(T* p, size_t n) noexcept { releasePixelMemory(p, n * sizeof(T), From); }
  // Unless `Zeroed`, pixels added by resize are left as the memory holds them (fresh mappings
  // read zero, the heap's hold anything), for users that write what they read first (a surface
  // over them cleared when asked, a backdrop valid only where drawn): a screen's worth of zeros
  // written only to be drawn over cost a third of a millisecond.
  template <class U>
  void construct(U* p) noexcept {
    if constexpr (Zeroed) {
      ::new (static_cast<void*>(p)) U();
    } else {
      ::new (static_cast<void*>(p)) U;
    }
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  template <class U>
  bool operator==(const PixelAllocator<U, From, Zeroed>&) const noexcept {
    return true;
  }
};

using PixelBuffer = std::vector<uint32_t, PixelAllocator<uint32_t>>;
// A PixelBuffer whose new pixels are not cleared (see construct).
using DrawnPixels = std::vector<uint32_t, PixelAllocator<uint32_t, kLargePixelBuffer, false>>;
// A buffer that is most often at most a screen, now and then much more (a zoomed layer's mask).
using MaskBuffer = std::vector<uint32_t, PixelAllocator<uint32_t, kLargerThanAScreen>>;

}  // namespace tarvok::engine
