/*
 * Moves pictures between files, cairo surfaces and plain pixel arrays, measures MP3 files by their
 * frame headers, and does the pixel arithmetic for comparing and composing pictures. PNG goes
 * through cairo; JPEG goes through libjpeg, whose fatal errors jump back into the codec function
 * and come out as an ordinary failure. Decoded pictures share one form, premultiplied ARGB words
 * without row padding, which the comparison, side-by-side and gauge code index directly. The gauge
 * is built by reading three PNGs and blending them pixel by pixel with the small channel helpers.
 */
#include "ArtCheck.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

// jpeglib.h needs size_t and FILE declared first.
// clang-format off
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>
// clang-format on

namespace tarvok::tools {
namespace {

// Copies row by row because cairo's stride may be wider than width * 4, while Image has no
// padding. The flush comes first so that pending drawing has reached the memory being read. The
// surface must hold 4-byte pixels and stays owned by the caller.
Image fromSurface(cairo_surface_t* s) {
  cairo_surface_flush(s);
  Image img;
  img.width = cairo_image_surface_get_width(s);
  img.height = cairo_image_surface_get_height(s);
  const int stride = cairo_image_surface_get_stride(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  img.px.resize(static_cast<size_t>(img.width) * img.height);
  for (int y = 0; y < img.height; ++y)
    std::memcpy(&img.px[static_cast<size_t>(y) * img.width], data + static_cast<size_t>(y) * stride,
                static_cast<size_t>(img.width) * 4);
  return img;
}

// The caller owns the returned surface and must destroy it. Marking it dirty tells cairo that its
// pixels were changed behind its back.
cairo_surface_t* toSurface(const Image& img) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, img.width, img.height);
  const int stride = cairo_image_surface_get_stride(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  for (int y = 0; y < img.height; ++y)
    std::memcpy(data + static_cast<size_t>(y) * stride, &img.px[static_cast<size_t>(y) * img.width],
                static_cast<size_t>(img.width) * 4);
  cairo_surface_mark_dirty(s);
  return s;
}

// mgr must stay the first member: libjpeg only knows a pointer to it, and jpegFail casts that
// pointer back to the whole struct to find the jump buffer.
struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

// libjpeg requires that error_exit does not return, so control goes to the setjmp at the top of
// decodeJpeg or encodeJpeg, which then returns false.
void jpegFail(j_common_ptr info) {
  auto* err = reinterpret_cast<JpegError*>(info->err);
  std::longjmp(err->jump, 1);
}

// libjpeg passes a negative level for warnings about damaged data. decodeJpeg reads the count
// afterwards to reject the picture.
void jpegQuiet(j_common_ptr info, int level) {
  if (level < 0) ++info->err->num_warnings;  // warnings only; traces stay silent
}

uint32_t chan(uint32_t px, int shift) {
  return (px >> shift) & 0xffu;
}

// Multiplies a premultiplied pixel by a colour, as a tinted picture shows.
uint32_t tint(uint32_t px, uint32_t rgb) {
  // Alpha is kept and the colours can only shrink, so the result stays premultiplied. For example
  // 0x80808080 tinted with 0xFF8000 gives 0x80804000.
  const uint32_t a = chan(px, 24);
  const uint32_t r = chan(px, 16) * chan(rgb, 16) / 255;
  const uint32_t g = chan(px, 8) * chan(rgb, 8) / 255;
  const uint32_t b = chan(px, 0) * chan(rgb, 0) / 255;
  return (a << 24) | (r << 16) | (g << 8) | b;
}

// Scales alpha along with the colours, so the pixel stays premultiplied; k runs from 0 to 255.
// With k = 128, 0xFF800000 becomes 0x80400000.
uint32_t scale(uint32_t px, uint32_t k) {
  uint32_t out = 0;
  for (int sh = 0; sh < 32; sh += 8) out |= (chan(px, sh) * k / 255) << sh;
  return out;
}

// Source-over for premultiplied pixels: the source is added whole and the destination is weakened
// by the source's alpha. A source channel of 100 at alpha 128 over 200 gives 100 + 200 * 127 / 255
// = 199. The clamp keeps a sum above 255 from spilling into the neighbouring channel.
uint32_t over(uint32_t dst, uint32_t src) {
  const uint32_t inv = 255 - chan(src, 24);
  uint32_t out = 0;
  for (int sh = 0; sh < 32; sh += 8)
    out |= std::min<uint32_t>(255, chan(src, sh) + chan(dst, sh) * inv / 255) << sh;
  return out;
}

}  // namespace

std::optional<Image> readPng(const std::string& file) {
  cairo_surface_t* s = cairo_image_surface_create_from_png(file.c_str());
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return std::nullopt;
  }
  cairo_surface_t* argb = s;
  // A PNG without alpha can load as RGB24, whose top byte is undefined. Painting it onto an ARGB32
  // surface gives those pixels a real alpha of 255, which fromSurface then copies.
  if (cairo_image_surface_get_format(s) != CAIRO_FORMAT_ARGB32) {
    argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(s),
                                      cairo_image_surface_get_height(s));
    cairo_t* cr = cairo_create(argb);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
  }
  Image img = fromSurface(argb);
  cairo_surface_destroy(argb);
  return img;
}

bool writePng(const Image& img, const std::string& file) {
  cairo_surface_t* s = toSurface(img);
  const bool ok = cairo_surface_write_to_png(s, file.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(s);
  return ok;
}

namespace {

// Kept apart so that nothing it changes lives in the frame that setjmp saves.
bool decodeJpeg(jpeg_decompress_struct* info, JpegError* err, std::FILE* f, Image* img,
                std::vector<unsigned char>* row) {
  // A libjpeg error lands here a second time with a nonzero value. The buffers and the libjpeg
  // struct belong to readJpeg, which cleans them up on either result.
  if (setjmp(err->jump)) return false;
  jpeg_create_decompress(info);
  jpeg_stdio_src(info, f);
  jpeg_read_header(info, TRUE);
  // Must follow jpeg_read_header, which sets a default colour space, and precede the start of
  // decompression. The row buffer and the loop below count on three bytes per pixel.
  info->out_color_space = JCS_RGB;
  jpeg_start_decompress(info);
  img->width = static_cast<int>(info->output_width);
  img->height = static_cast<int>(info->output_height);
  img->px.resize(static_cast<size_t>(img->width) * img->height);
  row->resize(static_cast<size_t>(img->width) * 3);
  while (info->output_scanline < info->output_height) {
    // Taken before the read, because jpeg_read_scanlines advances output_scanline.
    const int y = static_cast<int>(info->output_scanline);
    unsigned char* rp = row->data();
    jpeg_read_scanlines(info, &rp, 1);
    for (int x = 0; x < img->width; ++x)
      img->px[static_cast<size_t>(y) * img->width + x] =
          0xff000000u | (uint32_t((*row)[x * 3]) << 16) | (uint32_t((*row)[x * 3 + 1]) << 8) |
          (*row)[x * 3 + 2];
  }
  // A file cut short decodes as grey rows with a warning; count that as broken.
  if (err->mgr.num_warnings > 0) return false;
  jpeg_finish_decompress(info);
  return true;
}

bool encodeJpeg(jpeg_compress_struct* info, JpegError* err, std::FILE* f, cairo_surface_t* s,
                int quality, std::vector<unsigned char>* row) {
  if (setjmp(err->jump)) return false;
  jpeg_create_compress(info);
  jpeg_stdio_dest(info, f);
  const int w = cairo_image_surface_get_width(s);
  const int h = cairo_image_surface_get_height(s);
  info->image_width = static_cast<JDIMENSION>(w);
  info->image_height = static_cast<JDIMENSION>(h);
  info->input_components = 3;
  info->in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, so that is set first; the quality comes after, since
  // the defaults would overwrite its tables.
  jpeg_set_defaults(info);
  jpeg_set_quality(info, quality, TRUE);
  jpeg_start_compress(info, TRUE);
  cairo_surface_flush(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  row->resize(static_cast<size_t>(w) * 3);
  for (int y = 0; y < h; ++y) {
    // Only the low three bytes are used, so the undefined top byte of an RGB24 surface does no
    // harm.
    const auto* px = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < w; ++x) {
      (*row)[x * 3] = static_cast<unsigned char>(px[x] >> 16);
      (*row)[x * 3 + 1] = static_cast<unsigned char>(px[x] >> 8);
      (*row)[x * 3 + 2] = static_cast<unsigned char>(px[x]);
    }
    unsigned char* rp = row->data();
    jpeg_write_scanlines(info, &rp, 1);
  }
  jpeg_finish_compress(info);
  return true;
}

// Both directions report libjpeg's errors through the same handler: a jump back, never an exit.
void useJpegError(jpeg_error_mgr** slot, JpegError* err) {
  *slot = jpeg_std_error(&err->mgr);
  err->mgr.error_exit = jpegFail;
  err->mgr.emit_message = jpegQuiet;
}

}  // namespace

bool writeJpeg(cairo_surface_t* s, const std::string& file, int quality) {
  std::FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) return false;
  jpeg_compress_struct info;
  JpegError err;
  // Installed before the codec struct is created, because creating it can already report an error.
  useJpegError(&info.err, &err);
  std::vector<unsigned char> row;
  const bool ok = encodeJpeg(&info, &err, f, s, quality, &row);
  jpeg_destroy_compress(&info);
  // Buffered data may reach the disk only at the close, so a failed close counts as a failed
  // write. A partial file is left for the caller to remove.
  const bool closed = std::fclose(f) == 0;
  return ok && closed;
}

std::optional<Image> readJpeg(const std::string& file) {
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return std::nullopt;
  jpeg_decompress_struct info;
  JpegError err;
  useJpegError(&info.err, &err);
  Image img;
  std::vector<unsigned char> row;
  const bool ok = decodeJpeg(&info, &err, f, &img, &row);
  jpeg_destroy_decompress(&info);
  std::fclose(f);
  if (!ok) return std::nullopt;
  return img;
}

std::optional<Mp3Info> readMp3(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<unsigned char> d((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
  Mp3Info info;
  size_t pos = 0;
  if (d.size() >= 10 && std::memcmp(d.data(), "ID3", 3) == 0) {
    info.id3 = true;
    // The tag size uses seven bits per byte and leaves out the 10-byte header. Size bytes 0, 0, 2,
    // 1 mean 2 * 128 + 1 = 257, so the frames start at 267.
    const size_t size = (size_t(d[6] & 0x7f) << 21) | (size_t(d[7] & 0x7f) << 14) |
                        (size_t(d[8] & 0x7f) << 7) | size_t(d[9] & 0x7f);
    pos = 10 + size;
  }
  static constexpr int kBitrateV1[16] = {0,   32,  40,  48,  56,  64,  80,  96,
                                         112, 128, 160, 192, 224, 256, 320, 0};
  static constexpr int kBitrateV2[16] = {0,  8,  16, 24,  32,  40,  48,  56,
                                         64, 80, 96, 112, 128, 144, 160, 0};
  static constexpr int kRate[3] = {44100, 48000, 32000};
  double samples = 0;
  while (pos + 4 <= d.size()) {
    // An ID3v1 tag may close the file.
    if (d.size() - pos == 128 && std::memcmp(&d[pos], "TAG", 3) == 0) break;
    if (d[pos] != 0xff || (d[pos + 1] & 0xe0) != 0xe0) return std::nullopt;
    const int version = (d[pos + 1] >> 3) & 3;  // 3 = MPEG1, 2 = MPEG2, 0 = MPEG2.5
    const int layer = (d[pos + 1] >> 1) & 3;    // 1 = layer III
    const int bitIdx = d[pos + 2] >> 4;
    const int rateIdx = (d[pos + 2] >> 2) & 3;
    const int padding = (d[pos + 2] >> 1) & 1;
    // Version 1 and rate index 3 are reserved values; the latter would also index past the end of
    // kRate.
    if (version == 1 || layer != 1 || rateIdx == 3) return std::nullopt;
    const bool v1 = version == 3;
    const int bitrate = (v1 ? kBitrateV1 : kBitrateV2)[bitIdx] * 1000;
    // Index 0 (free format) and 15 (invalid) are both 0 in the tables; without a bitrate the next
    // frame cannot be located.
    if (bitrate == 0) return std::nullopt;
    int rate = kRate[rateIdx];
    // MPEG2 halves the MPEG1 rates and MPEG2.5 quarters them: 44100 becomes 22050 or 11025.
    if (!v1) rate /= version == 2 ? 2 : 4;
    const int perFrame = v1 ? 1152 : 576;
    // Length in bytes, header included, rounded down before padding. MPEG1 at 128 kbit/s and 44100
    // Hz gives 144 * 128000 / 44100 = 417, or 418 with padding.
    const size_t len = size_t(perFrame / 8) * bitrate / rate + padding;
    if (pos + len > d.size()) return std::nullopt;
    pos += len;
    ++info.frames;
    info.sampleRate = rate;
    samples += perFrame;
  }
  // Reached with no frames when the file is empty or its tag size points past the end; this also
  // keeps the division below from using a zero rate.
  if (info.frames == 0) return std::nullopt;
  info.durationMs = samples * 1000.0 / info.sampleRate;
  return info;
}

// A pixel is judged by its worst channel, alpha included, and counts at most once. A difference
// equal to the tolerance still passes. Pictures of different size give no result.
std::optional<ImageDiff> compareImages(const Image& a, const Image& b, int tolerance) {
  if (a.width != b.width || a.height != b.height) return std::nullopt;
  ImageDiff diff;
  size_t over = 0;
  for (size_t i = 0; i < a.px.size(); ++i) {
    int worst = 0;
    for (int sh = 0; sh < 32; sh += 8)
      worst = std::max(worst, std::abs(int(chan(a.px[i], sh)) - int(chan(b.px[i], sh))));
    diff.maxDelta = std::max(diff.maxDelta, worst);
    if (worst > tolerance) ++over;
  }
  diff.overTolerance = a.px.empty() ? 0.0 : double(over) / double(a.px.size());
  return diff;
}

// Pictures of 30x20 and 10x40 give a 40x40 result; the area under the shorter one stays
// transparent.
Image sideBySide(const Image& left, const Image& right) {
  Image out;
  out.width = left.width + right.width;
  out.height = std::max(left.height, right.height);
  out.px.assign(static_cast<size_t>(out.width) * out.height, 0);
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < left.width && y < left.height; ++x)
      out.px[static_cast<size_t>(y) * out.width + x] = left.at(x, y);
    for (int x = 0; x < right.width && y < right.height; ++x)
      out.px[static_cast<size_t>(y) * out.width + left.width + x] = right.at(x, y);
  }
  return out;
}

std::optional<Image> composeGauge(const std::string& resDir, const GaugeStyle& style,
                                  double progress, uint32_t emptyRgb, uint32_t fillRgb) {
  auto fill = readPng(resDir + "/" + style.fill);
  auto border = readPng(resDir + "/" + style.border);
  auto mask = readPng(resDir + "/" + style.mask);
  // The border is read with the fill's coordinates, so their sizes must match; the mask may have
  // any size.
  if (!fill || !border || !mask || border->width != fill->width || border->height != fill->height)
    return std::nullopt;
  const int w = fill->width;
  const int h = fill->height;
  // The mask is centred on the fill's centre and lowered by the gauge's offset.
  const double offset = (1.0 - progress) * 0.8 * h + 0.1 * h;
  // Top left corner of the mask in gauge coordinates. With gauge and mask both 100 high and
  // progress 0.5, the offset is 50 and my0 is 50, so only the lower half can show the fill colour.
  const double mx0 = w / 2.0 - mask->width / 2.0;
  const double my0 = h / 2.0 + offset - mask->height / 2.0;
  Image out;
  out.width = w;
  out.height = h;
  out.px.assign(static_cast<size_t>(w) * h, 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint32_t f = fill->at(x, y);
      uint32_t px = tint(f, emptyRgb);
      // Samples at the pixel centre. floor is needed because a plain cast would turn -0.5 into 0
      // and pull an outside pixel into the mask.
      const int mx = static_cast<int>(std::floor(x + 0.5 - mx0));
      const int my = static_cast<int>(std::floor(y + 0.5 - my0));
      uint32_t shows = 0;
      if (mx >= 0 && my >= 0 && mx < mask->width && my < mask->height) {
        const uint32_t m = mask->at(mx, my);
        // Premultiplied grey: the luminance already carries the alpha.
        shows = (chan(m, 16) * 299 + chan(m, 8) * 587 + chan(m, 0) * 114) / 1000;
      }
      // Order matters: the fill colour covers the empty colour as far as the mask shows, and the
      // border goes on top. With shows at 0 the layer is fully clear and px stays as it was.
      px = over(px, scale(tint(f, fillRgb), shows));
      px = over(px, border->at(x, y));
      out.px[static_cast<size_t>(y) * w + x] = px;
    }
  }
  return out;
}

}  // namespace tarvok::tools
