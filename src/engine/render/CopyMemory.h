#pragma once
// Memory for the renderer's large picture copies (a picture kept at the offset between pixels
// it slides from, a dialog's piece at a scale). Fresh pages are dear: a copy of a few hundred
// kilobytes mapped anew spent more in page faults than in drawing it. The pixels of a copy
// that goes are kept a while for the next copy that fits in them (most often the same picture
// sliding again, or another of the same scene), then let go.
#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace tarvok::engine {

class CopyMemory : public std::enable_shared_from_this<CopyMemory> {
 public:
  // Copies of this many bytes and more take their pixels from here.
  static constexpr size_t kFrom = size_t{256} << 10;
  // At most this many bytes are kept for reuse at once.
  static constexpr size_t kKeptAtMost = size_t{8} << 20;

  ~CopyMemory();
  // A clear ARGB32 surface of w x h, as cairo_image_surface_create gives, over pixels kept
  // from a copy gone when one is large enough; its pixels come back here when it goes.
  cairo_surface_t* surface(int w, int h);
  // Lets go of what was kept and not taken again since `before` (a frame number), or all.
  void trim(uint64_t before);
  void clear();
  void setFrame(uint64_t frame) { frame_ = frame; }

  size_t keptBytes() const { return keptBytes_; }  // for checks
  size_t reused() const { return reused_; }        // copies drawn over kept pixels, likewise

 private:
  struct Block {
    void* p = nullptr;
    size_t bytes = 0;
    uint64_t keptAt = 0;
  };
  void giveBack(void* p, size_t bytes);

  std::vector<Block> kept_;
  size_t keptBytes_ = 0;
  size_t reused_ = 0;
  uint64_t frame_ = 0;
};

}  // namespace tarvok::engine
