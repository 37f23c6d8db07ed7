// Picture decoding: PNG through Cairo, JPEG through libjpeg (the background artwork is a JPEG).
// The file's first bytes decide, not its name.
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "engine/render/RenderInternal.h"

// jpeglib.h needs size_t and FILE declared first.
// clang-format off
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>
// clang-format on

namespace tarvok::engine {
namespace {

// `mgr` must stay the first member: libjpeg hands back a pointer to it, which jpegFail casts to
// the whole struct.
struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

// libjpeg's own handler ends the process, and a replacement must not return, hence the jump back
// into decodeJpeg.
void jpegFail(j_common_ptr info) {
  auto* err = reinterpret_cast<JpegError*>(info->err);
  std::longjmp(err->jump, 1);
}
void jpegQuiet(j_common_ptr) {}

// Only plain C objects live across the setjmp, so the long jump skips no destructor.
cairo_surface_t* decodeJpeg(const unsigned char* data, size_t size) {
  jpeg_decompress_struct info{};
  JpegError err{};
  info.err = jpeg_std_error(&err.mgr);
  // Set after jpeg_std_error, which fills in every handler and would overwrite these.
  err.mgr.error_exit = jpegFail;
  err.mgr.output_message = jpegQuiet;
  cairo_surface_t* surface = nullptr;
  unsigned char* row = nullptr;
  if (setjmp(err.jump) != 0) {
    jpeg_destroy_decompress(&info);
    if (surface != nullptr) cairo_surface_destroy(surface);
    std::free(row);
    return nullptr;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  // Belongs between reading the header, which picks the default output format, and starting, which
  // fixes it. Greyscale files come out as three channels too.
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  const int w = static_cast<int>(info.output_width), h = static_cast<int>(info.output_height);
  surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    // Larger than a picture can be (or than memory holds): as unreadable as a corrupt one.
    jpeg_destroy_decompress(&info);
    cairo_surface_destroy(surface);
    return nullptr;
  }
  row = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(w) * 3));
  unsigned char* dst = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  while (info.output_scanline < info.output_height) {
    // Taken before the read, which moves output_scanline on.
    const int y = static_cast<int>(info.output_scanline);
    JSAMPROW rows[1] = {row};
    jpeg_read_scanlines(&info, rows, 1);
    auto* out = reinterpret_cast<uint32_t*>(dst + static_cast<ptrdiff_t>(y) * stride);
    for (int x = 0; x < w; ++x) {
      // Packs three bytes into one pixel: 255, 128, 0 becomes 0xffff8000.
      out[x] = 0xff000000u | (uint32_t{row[3 * x]} << 16) | (uint32_t{row[3 * x + 1]} << 8) |
               uint32_t{row[3 * x + 2]};
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  std::free(row);
  // The pixels were written behind Cairo's back, so it has to be told.
  cairo_surface_mark_dirty(surface);
  return surface;
}

struct PngReader {
  const std::vector<unsigned char>* data;
  size_t pos = 0;
};

// Cairo expects exactly `length` bytes or an error, so a file cut short fails here instead of
// being read past its end.
cairo_status_t readPngBytes(void* closure, unsigned char* out, unsigned int length) {
  auto* r = static_cast<PngReader*>(closure);
  if (r->pos + length > r->data->size()) return CAIRO_STATUS_READ_ERROR;
  std::copy_n(r->data->data() + r->pos, length, out);
  r->pos += length;
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

// Null when the file cannot be opened, starts with neither signature or fails to decode; otherwise
// the caller owns the surface. The whole file is read into memory first.
SurfacePtr decodePicture(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  // The size is tested first, so a very short or empty file is never indexed past its end.
  if (bytes.size() >= 8 && bytes[0] == 0x89 && bytes[1] == 'P' && bytes[2] == 'N' &&
      bytes[3] == 'G') {
    // Borrows `bytes`, which is enough because Cairo reads the whole stream within the call below.
    PngReader reader{&bytes};
    cairo_surface_t* s = cairo_image_surface_create_from_png_stream(readPngBytes, &reader);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(s);
      return nullptr;
    }
    return SurfacePtr(s);
  }
  if (bytes.size() >= 3 && bytes[0] == 0xff && bytes[1] == 0xd8 && bytes[2] == 0xff) {
    return SurfacePtr(decodeJpeg(bytes.data(), bytes.size()));
  }
  return nullptr;
}

}  // namespace tarvok::engine
