// artgen: draws the game's pictures into the resource folder.
//
//   artgen --manifest FILE --out DIR [--shard I/N] [--only PATH ...]
//   artgen --manifest FILE --sheet FILE.png
//
// Every picture named in the manifest must have a drawing and every drawing
// must be in the manifest, so names cannot drift apart. Files are written
// under a temporary name and renamed, so a failed run never leaves a
// half-written picture behind; on failure the tool names the picture and
// exits with status 1.

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "Pictures.h"
#include "check/ArtCheck.h"
#include "check/Manifest.h"

namespace fs = std::filesystem;
using namespace tarvok::tools;

namespace {

// Draws one picture; nullptr (and a message) when its drawing fails.
cairo_surface_t* render(const art::DrawFn& draw, const ResEntry& e) {
  const bool opaque = e.kind == ResKind::Jpeg;
  cairo_surface_t* s = cairo_image_surface_create(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32,
                                                  e.width, e.height);
  cairo_t* cr = cairo_create(s);
  draw(art::Canvas{cr, static_cast<double>(e.width), static_cast<double>(e.height)});
  const cairo_status_t st = cairo_status(cr);
  cairo_destroy(cr);
  if (st != CAIRO_STATUS_SUCCESS) {
    std::cerr << "artgen: drawing " << e.path << " failed: " << cairo_status_to_string(st) << "\n";
    cairo_surface_destroy(s);
    return nullptr;
  }
  return s;
}

bool writePicture(const art::DrawFn& draw, const ResEntry& e, const fs::path& out) {
  cairo_surface_t* s = render(draw, e);
  if (!s) return false;
  const fs::path target = out / e.path;
  std::error_code ec;
  fs::create_directories(target.parent_path(), ec);
  const fs::path tmp = target.string() + ".part";
  bool ok = e.kind == ResKind::Jpeg
                ? writeJpeg(s, tmp.string(), 88)
                : cairo_surface_write_to_png(s, tmp.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(s);
  if (ok) {
    fs::rename(tmp, target, ec);
    ok = !ec;
  }
  if (!ok) {
    fs::remove(tmp, ec);
    std::cerr << "artgen: cannot write " << target << "\n";
  }
  return ok;
}

// All pictures small on one page, each with its name, on a checkerboard so
// transparent parts and masks can be told apart.
bool contactSheet(const std::map<std::string, art::DrawFn>& table,
                  const std::vector<ResEntry>& pics, const std::string& file) {
  const int cell = 170, thumb = 140, cols = 12;
  const int rows = static_cast<int>((pics.size() + cols - 1) / cols);
  cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, cols * cell, rows * cell);
  cairo_t* cr = cairo_create(sheet);
  cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
  cairo_paint(cr);
  for (size_t i = 0; i < pics.size(); ++i) {
    const ResEntry& e = pics[i];
    const double x0 = static_cast<double>(i % cols) * cell,
                 y0 = static_cast<double>(i / cols) * cell;
    for (int cy = 0; cy < thumb / 10; ++cy)
      for (int cx = 0; cx < thumb / 10; ++cx) {
        cairo_rectangle(cr, x0 + 15 + cx * 10, y0 + 4 + cy * 10, 10, 10);
        // dark teal squares, so white glyphs, masks and light pictures all show
        const double v = (cx + cy) % 2 ? 0.0 : 0.06;
        cairo_set_source_rgb(cr, 0.22 + v, 0.36 + v, 0.40 + v);
        cairo_fill(cr);
      }
    cairo_surface_t* s = render(table.at(e.path), e);
    if (!s) {
      cairo_destroy(cr);
      cairo_surface_destroy(sheet);
      return false;
    }
    const double k = std::min(1.0, std::min(double(thumb) / e.width, double(thumb) / e.height));
    cairo_save(cr);
    cairo_translate(cr, x0 + 15 + (thumb - e.width * k) / 2, y0 + 4 + (thumb - e.height * k) / 2);
    cairo_scale(cr, k, k);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(s);
    std::string name = fs::path(e.path).filename().string();
    if (name.size() > 26) name = name.substr(0, 25) + "~";
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 11);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, name.c_str(), &ext);
    cairo_move_to(cr, x0 + (cell - ext.width) / 2, y0 + thumb + 20);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    cairo_show_text(cr, name.c_str());
  }
  cairo_destroy(cr);
  const bool ok = cairo_surface_write_to_png(sheet, file.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(sheet);
  return ok;
}

int usage() {
  std::cerr << "usage: artgen --manifest FILE (--out DIR [--shard I/N] [--only PATH]... | --sheet "
               "FILE.png)\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string manifestFile, outDir, sheetFile;
  std::set<std::string> only;
  int shard = 0, shards = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--manifest")
      manifestFile = next();
    else if (a == "--out")
      outDir = next();
    else if (a == "--sheet")
      sheetFile = next();
    else if (a == "--only")
      only.insert(next());
    else if (a == "--shard") {
      const std::string v = next();
      if (std::sscanf(v.c_str(), "%d/%d", &shard, &shards) != 2 || shards < 1 || shard < 0 ||
          shard >= shards)
        return usage();
    } else
      return usage();
  }
  if (manifestFile.empty() || (outDir.empty() == sheetFile.empty())) return usage();

  std::string error;
  auto manifest = loadManifest(manifestFile, error);
  if (!manifest) {
    std::cerr << "artgen: " << error << "\n";
    return 1;
  }
  const auto table = art::pictureTable();
  const auto pics = manifest->pictures();
  bool namesAgree = true;
  for (const auto& e : pics)
    if (!table.count(e.path)) {
      std::cerr << "artgen: no drawing for " << e.path << " (manifest line " << e.line << ")\n";
      namesAgree = false;
    }
  for (const auto& [path, fn] : table)
    if (!manifest->find(path)) {
      std::cerr << "artgen: drawing " << path << " is not in the manifest\n";
      namesAgree = false;
    }
  if (!namesAgree) return 1;

  if (!sheetFile.empty()) return contactSheet(table, pics, sheetFile) ? 0 : 1;

  int index = 0;
  for (const auto& e : pics) {
    const bool mine = only.empty() ? (index++ % shards == shard) : only.count(e.path) > 0;
    if (!mine) continue;
    if (!writePicture(table.at(e.path), e, outDir)) {
      std::cerr << "artgen: failed while drawing " << e.path << "\n";
      return 1;
    }
  }
  for (const auto& p : only)
    if (!manifest->find(p)) {
      std::cerr << "artgen: " << p << " is not in the manifest\n";
      return 1;
    }
  return 0;
}
