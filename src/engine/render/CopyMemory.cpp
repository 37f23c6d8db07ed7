#include "engine/render/CopyMemory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace tarvok::engine {

namespace {

struct Owned {
  void* p;
  size_t bytes;
  std::weak_ptr<CopyMemory> home;  // gone with the renderer: the pixels are simply freed
};

cairo_user_data_key_t ownedKey;

}  // namespace

CopyMemory::~CopyMemory() {
  clear();
}

cairo_surface_t* CopyMemory::surface(int w, int h) {
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w);
  const size_t bytes = stride > 0 && h > 0 ? static_cast<size_t>(stride) * h : 0;
  if (bytes < kFrom) return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  // The smallest kept block that holds it.
  auto best = kept_.end();
  for (auto it = kept_.begin(); it != kept_.end(); ++it) {
    if (it->bytes >= bytes && (best == kept_.end() || it->bytes < best->bytes)) best = it;
  }
  Owned* owned = nullptr;
  if (best != kept_.end()) {
    owned = new Owned{best->p, best->bytes, weak_from_this()};
    keptBytes_ -= best->bytes;
    kept_.erase(best);
    ++reused_;
    // Drawn over as a fresh surface is: clear, whatever the last copy left.
    std::memset(owned->p, 0, bytes);
  } else {
    // (Clear as the heap gives it: memory mapped anew is not written twice.)
    void* p = std::calloc(1, bytes);
    if (p == nullptr) return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    owned = new Owned{p, bytes, weak_from_this()};
  }
  cairo_surface_t* out = cairo_image_surface_create_for_data(static_cast<unsigned char*>(owned->p),
                                                             CAIRO_FORMAT_ARGB32, w, h, stride);
  auto release = [](void* o) {
    auto* m = static_cast<Owned*>(o);
    if (auto home = m->home.lock()) {
      home->giveBack(m->p, m->bytes);
    } else {
      std::free(m->p);
    }
    delete m;
  };
  if (cairo_surface_set_user_data(out, &ownedKey, owned, release) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(out);
    std::free(owned->p);
    delete owned;
    return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  }
  return out;
}

void CopyMemory::giveBack(void* p, size_t bytes) {
  if (bytes > kKeptAtMost) {
    std::free(p);
    return;
  }
  // The longest kept go first to make room (the newest is likeliest to be wanted again).
  while (keptBytes_ + bytes > kKeptAtMost && !kept_.empty()) {
    auto oldest = std::min_element(kept_.begin(), kept_.end(), [](const Block& a, const Block& b) {
      return a.keptAt < b.keptAt;
    });
    keptBytes_ -= oldest->bytes;
    std::free(oldest->p);
    kept_.erase(oldest);
  }
  kept_.push_back({p, bytes, frame_});
  keptBytes_ += bytes;
}

void CopyMemory::trim(uint64_t before) {
  std::erase_if(kept_, [&](const Block& b) {
    if (b.keptAt >= before) return false;
    keptBytes_ -= b.bytes;
    std::free(b.p);
    return true;
  });
}

void CopyMemory::clear() {
  for (const Block& b : kept_) std::free(b.p);
  kept_.clear();
  keptBytes_ = 0;
}

}  // namespace tarvok::engine
