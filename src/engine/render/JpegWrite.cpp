// Pictures written as JPEG: what a capture that is sent away is saved as.
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <vector>

// After <cstdio>: it needs FILE and size_t.
#include <jpeglib.h>

#include "engine/core/Log.h"
#include "engine/render/PixelImage.h"

namespace tarvok::engine {

namespace {

// The manager must stay the first member: onJpegError casts the library's pointer to it back to
// the whole struct.
struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

// libjpeg's stock handler ends the process, and this hook must not return, so it jumps back to the
// setjmp in writeJpeg.
void onJpegError(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// Premultiplied ARGB over white (a JPEG has no alpha) into RGB bytes.
void rowToRgb(const uint32_t* in, int width, std::vector<unsigned char>& out) {
  for (int x = 0; x < width; ++x) {
    const uint32_t p = in[x];
    const int a = PixelImage::alpha(p);
    // Colours are already multiplied by alpha, so white only adds its uncovered share: red 64 at
    // alpha 128 gives 64 + 127 = 191.
    out[3 * x + 0] = static_cast<unsigned char>(PixelImage::red(p) + (255 - a));
    out[3 * x + 1] = static_cast<unsigned char>(PixelImage::green(p) + (255 - a));
    out[3 * x + 2] = static_cast<unsigned char>(PixelImage::blue(p) + (255 - a));
  }
}

}  // namespace

bool writeJpeg(const PixelImage& image, const std::filesystem::path& path, int quality) {
  if (image.width <= 0 || image.height <= 0) return false;
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  // Encoding goes to a side file that is renamed at the end, so a failed write leaves an earlier
  // picture at the path untouched.
  const auto partial = path.string() + ".part";
  FILE* file = std::fopen(partial.c_str(), "wb");
  if (file == nullptr) {
    logLine("render", "cannot write " + path.string());
    return false;
  }
  jpeg_compress_struct info{};
  JpegError err{};
  info.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = onJpegError;
  // Allocated before setjmp, so that a jump back does not skip the vector's destructor.
  std::vector<unsigned char> row(static_cast<size_t>(image.width) * 3);
  // Zero on the first pass; an encoder error comes back here with 1 and cleans up. It must precede
  // the library calls below, which may raise one.
  if (setjmp(err.jump) != 0) {
    jpeg_destroy_compress(&info);
    std::fclose(file);
    std::filesystem::remove(partial, ec);
    logLine("render", "cannot encode " + path.string());
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file);
  info.image_width = static_cast<JDIMENSION>(image.width);
  info.image_height = static_cast<JDIMENSION>(image.height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  // jpeg_write_scanlines advances next_scanline, which both ends the loop and picks the source
  // row.
  while (info.next_scanline < info.image_height) {
    rowToRgb(&image.argb[static_cast<size_t>(info.next_scanline) * image.width], image.width, row);
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // Buffered bytes may reach the disk only at close, so a full disk can first show up here.
  const bool closed = std::fclose(file) == 0;
  if (!closed) {
    std::filesystem::remove(partial, ec);
    return false;
  }
  std::filesystem::rename(partial, path, ec);
  if (ec) {
    std::filesystem::remove(partial, ec);
    logLine("render", "cannot write " + path.string());
    return false;
  }
  return true;
}

}  // namespace tarvok::engine
