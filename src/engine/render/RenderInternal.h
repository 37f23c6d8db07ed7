#pragma once
// Renderer internals shared by the files of src/engine/render. Only this folder sees Cairo
// and Pango types.
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/display/Assets.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/DrawContext.h"
#include "engine/render/CopyMemory.h"
#include "engine/render/FontRegistry.h"
#include "engine/render/PixelMemory.h"

namespace tarvok::engine {

// Owning handles for the C libraries' reference-counted objects.
struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
struct CairoDeleter {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using CairoPtr = std::unique_ptr<cairo_t, CairoDeleter>;
struct GObjectDeleter {
  void operator()(void* o) const { g_object_unref(o); }
};
using LayoutPtr = std::unique_ptr<PangoLayout, GObjectDeleter>;

struct FontRegistry::Impl {
  FcConfig* config = nullptr;
  PangoFontMap* fontMap = nullptr;
  struct Face {
    std::string family;
    PangoWeight weight = PANGO_WEIGHT_NORMAL;
    PangoStyle style = PANGO_STYLE_NORMAL;
  };
  std::map<std::string, Face, std::less<>> faces;
  std::string defaultName;
  std::set<std::string, std::less<>> warned;

  // A new description (caller frees) for a game font at an absolute size in content units.
  PangoFontDescription* describe(std::string_view name, double size);
};

struct Assets::Impl {
  PathResolver resolve;
  FontRegistry fonts;
  PangoContext* pango = nullptr;

  struct Picture {
    SurfacePtr surface;  // null: missing or corrupt
    int w = 0, h = 0;
    size_t bytes = 0;
    uint64_t lastUse = 0;
    // Whether its outermost pixels are all transparent (-1: not looked at yet): turned, such a
    // picture ends in its own soft edge, so it can be resampled without clipping to its shape.
    mutable int clearEdge = -1;
    // Whether all its rows are the same (-1: not looked at yet): stretched without a turn (a
    // dialog's middle slice), every row drawn of it is the same too.
    mutable int sameRows = -1;
    // Its blocks with nothing in them, each as its distance to the nearest one with something
    // (clearDistances), for a turned picture's sampler (empty: not found yet).
    mutable std::vector<uint8_t> clearBlocks;
    mutable int clearBlocksWide = 0;
    // Its largest all-opaque rectangle (x0, y0, x1, y1), once looked for.
    mutable bool opaqueKnown = false;
    mutable int opaqueRect[4] = {0, 0, 0, 0};
  };
  size_t pictureBytes = 0;  // decoded pictures and their masks
  size_t budget = 48u << 20;
  std::unordered_map<std::string, Picture> pictures;  // key: folder + name
  std::unordered_map<std::string, SurfacePtr>
      maskSurfaces;  // coverage (luminance × alpha) in every channel
  void drop(const std::string& key);

  struct Laid {
    LayoutPtr layout;
    double w = 0, h = 0;    // the box
    double dx = 0, dy = 0;  // where the layout's origin goes inside the box
    Rect ink;               // where the glyphs put paint, in the box's frame
    uint64_t lastUse = 0;
  };
  std::unordered_map<std::string, Laid> layouts;
  uint64_t useCounter = 0;
  uint64_t generation = 0;  // bumped when a file is forgotten: rasterised copies are stale

  Impl(PathResolver r, const std::filesystem::path& fontsDir, std::string_view defaultFont);
  ~Impl();

  const Picture& picture(std::string_view file, Folder folder);
  cairo_surface_t* mask(std::string_view file, Folder folder);
  const Laid& layout(const TextStyle& style);
};

std::string folderKey(std::string_view file, Folder folder);
// Decodes a PNG or JPEG file into an ARGB32 surface; null when it cannot be read.
SurfacePtr decodePicture(const std::filesystem::path& path);

// A rasterised picture kept at one device transform (scale and rotation), blitted 1:1.
struct CachedPicture {
  SurfacePtr surface;
  int ox = 0, oy = 0;     // device offset of the surface from the transform's origin
  double fx = 0, fy = 0;  // sub-pixel part of the origin it was rasterised at
  uint64_t lastFrame = 0;
  size_t bytes = 0;
};

// A masked or filtered object (and its subtree) rasterised with its mask and effect applied,
// kept at one device transform (scale and rotation) and copied 1:1 while nothing in it changes.
struct CachedLayer {
  SurfacePtr surface;
  uint64_t key = 0;       // the subtree's looks and the mask's and effect's parameters
  uint64_t shape = 0;     // the mask's and effect's parameters alone
  double q[4] = {};       // the linear part of the transform it was drawn at (rounded)
  double m[4] = {};       // and as it was, to draw its parts not drawn yet the same way
  double x0 = 0, y0 = 0;  // and where it was drawn (device pixels)
  struct {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  } box;                  // the device pixels it covers there
  int ox = 0, oy = 0;     // device offset of the surface from the transform's origin
  double fx = 0, fy = 0;  // sub-pixel part of the origin it was drawn at
  uint64_t lastFrame = 0;
  size_t bytes = 0;
  // Per row of the surface, the longest run of opaque pixels [from, to) (found when first
  // copied, kept up to date as parts are redrawn): copied as they are, only the rest blended.
  std::vector<int32_t> opaqueRuns;
  // A rectangle of the surface all opaque (found with the runs; empty: none).
  int opaque[4] = {0, 0, 0, 0};  // x0, y0, x1, y1
  // A layer with a shade (see shadeIndex): what the children under the shade draw there,
  // already through the mask, over `box`; empty when not kept.
  std::vector<uint32_t> under;
  // What the children over the shade draw there (empty: none over it), not clear within
  // `overBox` alone (from the surface's first pixel); `underKey`: the looks of all the
  // children but the shade.
  std::vector<uint32_t> over;
  struct {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
  } overBox;
  uint64_t underKey = 0;
  // The shade as last laid over the whole surface (on the device): while only its iris's
  // radius and softness change, just the ring between the two looks is laid anew.
  struct {
    bool known = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0, ua = 0, uc = 0, vb = 0, vc = 0;
    float r0s = 0, r1s = 0, alpha255 = 0;
    uint32_t colour = 0;
  } shadeLaid;
  // Parts of the surface not drawn yet (from its first pixel; clear until drawn): a layer kept
  // at a new scale is drawn at once only where it shows, with a margin, and the rest as it comes
  // into view (a pan brings in a strip a frame).
  struct Part {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  };
  std::vector<Part> undrawn;
  // The surface's pixels when the layer owns them (one kept in part): a layer kept anew at
  // another scale takes them over, so it touches no fresh pages. (Cleared as a surface is made
  // over them.)
  DrawnPixels memory;
  // The copy this one replaced at another scale (drawn all over, unturned), kept while the
  // looks hold: a pinch back shows it at the nearest pixel where this one is not drawn yet, and
  // the scale coming back to its own takes it back whole.
  std::unique_ptr<CachedLayer> before;
};

class Group;
// The child of a group that is its shade: the last plain rectangle seen through an iris (the
// radar's over the question picture). A masked layer keeps what lies under and over it apart,
// so the shade alone changing is laid anew over them in one pass.
std::optional<size_t> shadeIndex(const Group& g);

// What changed in a layer kept with its `under` and `over` pixels, but its shade, since they
// were last brought up to date (device boxes, before and after); `whole` when that cannot be
// told (the layer moved meanwhile).
struct UnderDamage {
  std::vector<Rect> boxes;
  uint64_t geometry = 0;  // the layer's place on the output when they were brought up to date
  bool whole = false;
};

// A mask picture resampled once to the device pixels of a layer.
struct ScaledMask {
  MaskBuffer pixels;   // what the surface draws on, kept for the next change
  SurfacePtr surface;  // ARGB32, the coverage in every channel
  uint64_t key = 0;
  uint64_t lastFrame = 0;
  size_t bytes = 0;
  // Its pixels not resampled yet (a layer kept in part wants only what it draws).
  std::vector<CachedLayer::Part> pending;
};

// A mask at the device pixels of a layer, for a turning picture blended through it straight
// onto what it is drawn over (no layer between): coverage 0..255 in every channel of
// `pixels`, whose first pixel is the device pixel (x0, y0); `alpha` multiplies it.
struct MaskCoverage {
  const uint32_t* pixels = nullptr;
  int x0 = 0, y0 = 0, w = 0, h = 0;
  double alpha = 1;
  bool refused = false;  // the picture could not be blended so: nothing was drawn
};

struct DrawContext::State {
  cairo_t* cr = nullptr;
  Assets::Impl* assets = nullptr;
  double alpha = 1;                  // multiplier for the leaf being drawn
  const void* current = nullptr;     // the object being drawn
  const IrisEffect* iris = nullptr;  // a rectangle's iris drawn without a layer
  MaskCoverage* coverage = nullptr;  // a picture blended through its group's mask directly
  uint64_t frame = 0;
  bool caching = true;
  std::unordered_map<std::string, CachedPicture>* cache = nullptr;
  CopyMemory* copyMemory = nullptr;  // the pixels of large picture copies (null: cairo's own)
  // The linear part of the transform each object's picture was last drawn at, to tell a
  // steady picture (cache it) from one whose scale or rotation is moving (resample directly).
  struct Seen {
    double m[4];
    std::string key;
    uint64_t frame;
    bool moving = false;    // its scale, rotation or looks changed at that frame
    bool held = false;      // a layer drawn at that frame at the scale it settled at
    bool rescaled = false;  // a layer shown rescaled from its kept copy at that frame
  };
  std::unordered_map<const void*, Seen>* seen = nullptr;
  // Masked and filtered objects: their cached layers, what they looked like when last drawn
  // (to tell a steady layer from a changing one), and their masks at screen resolution.
  std::unordered_map<const void*, CachedLayer>* layers = nullptr;
  std::unordered_map<const void*, Seen>* layerSeen = nullptr;
  std::unordered_map<const void*, ScaledMask>* masks = nullptr;
  // For the outermost layers, the device boxes of what changed inside them since the last
  // frame (objects moved, added, removed, changed): a kept layer redraws only those.
  const std::unordered_map<const void*, std::vector<Rect>>* layerDamage = nullptr;
  // The layers brought up to date this frame (kept anew, copied or redrawn in part): what
  // changed in them before is taken care of.
  std::unordered_set<const void*>* layersCurrent = nullptr;
  // For layers kept with what lies under their shade: what changed under it since, and the
  // layers whose `under` pixels were brought up to date this frame.
  const std::unordered_map<const void*, UnderDamage>* underDamage = nullptr;
  std::unordered_set<const void*>* undersCurrent = nullptr;
  size_t* layersRedrawnInPart = nullptr;  // counted for checks
  size_t* keptPartsDrawnLater = nullptr;  // likewise
  size_t* layersTakenBack = nullptr;      // likewise (a copy before taken back, see CachedLayer)
  // Drawing the parts of a kept layer not drawn yet (a strip a pan brings into view): a steady
  // picture copy kept is used, none is made (that would rasterise all of the picture for a
  // strip of it).
  bool drawingUndrawn = false;
  // The coverage of a small resampled picture's rectangle, drawn over again for each one.
  std::vector<uint32_t> paddedCoverage;
  std::vector<uint32_t> paddedTinted;  // and a tinted one's samples
  // The largest picture copy kept, in bytes (the whole budget: a larger one is drawn directly).
  double pictureLimitBytes = 1e18;
  // The output's pixels (0: the surface drawn on is the output).
  double outputPixels = 0;
  // The largest layer kept, in pixels.
  double layerLimitPixels = 0;
  // Masks and irises drawn the straightforward, slow way (what the fast paths are checked
  // against).
  bool reference = false;
  // While a masked layer's scale keeps changing frame after frame (a pinch), its last kept
  // layer is drawn rescaled with a fast filter instead of drawn anew; the device boxes drawn
  // go in `provisionalBoxes`, and the next frame draws them properly once the scale holds.
  // Off for screenshots and captures, which draw everything properly.
  bool provisional = false;
  std::vector<Rect>* provisionalBoxes = nullptr;
  std::vector<const void*>* provisionalOwners = nullptr;  // the object shown in each box
  // How many layers of their own (drawn through a context over other pixels) the drawing is
  // inside: 0 while it goes straight onto the frame or a group pushed over it.
  int layerDepth = 0;
  // Drawing a layer at the first frame its scale holds after it moved: the pictures inside it
  // are drawn as steady ones.
  bool layerHeld = false;
  // Memory for layers drawn and let go within a frame, one buffer per depth of layers inside
  // layers (kept by the renderer, so a changing layer touches no fresh pages each frame).
  static constexpr size_t kScratchDepth = 3;
  std::vector<std::vector<uint32_t>>* scratch = nullptr;
  size_t scratchDepth = 0;
  uint64_t* scratchFrame = nullptr;  // the last frame that drew over them
  // A frame drawn in two passes around one object, so that what lies under it can be kept
  // (the renderer's backdrop): `stopAt` ends the first pass as that object comes (`stopped`
  // tells it came); `resumeAt` starts the second there, drawing nothing before it but the
  // groups on its way (`resumePath`, its parents).
  const void* stopAt = nullptr;
  bool stopped = false;
  const void* resumeAt = nullptr;
  const std::vector<const void*>* resumePath = nullptr;
  bool resumed = false;
  bool skipResumeAt = false;  // the object resumed at was drawn already (blended over the backdrop)
  // A second pass over the kept backdrop: what lies under `resumeAt` is copied back (within the
  // frame's areas) before anything is drawn onto the target, leaving out the device pixels
  // `except` (a kept layer copied opaque over them at once). Null once done.
  std::function<void(const Rect* except)>* restoreBackdrop = nullptr;
  void flushBackdrop(const Rect* except = nullptr) {
    if (restoreBackdrop == nullptr) return;
    auto* restore = restoreBackdrop;
    restoreBackdrop = nullptr;
    (*restore)(except);
  }
};

// One number that changes when anything changes in how the subtree draws: every object's
// identity and revision, in drawing order. Transforms inside the subtree count; the root's
// own place does not (its revision is left out).
uint64_t subtreeKey(const DisplayObject& obj);
uint64_t mixKey(uint64_t h, uint64_t v);
uint64_t mixKey(uint64_t h, double v);

// Where an object's mask lets anything through, in the object's local frame (the mask picture's
// rectangle, widened by a pixel of the mask for its smoothing); nothing without a mask or when
// the mask cannot be read (the object is then drawn unmasked).
std::optional<Rect> maskExtent(const DisplayObject& obj, Assets::Impl& assets);

// The iris disc's bounding box (its soft edge included) in the local frame of an object whose
// local bounds are b: beyond it the iris lets nothing through, whatever its parameters.
Rect irisBox(const IrisEffect& iris, const Rect& b);

// The iris as coverage (0 inside the disc, 255 beyond its soft edge) over the device pixels
// [x, x + w) x [y, y + h) of an object whose local frame maps to the device by m and whose
// local bounds are b. Each pixel is sampled at its centre.
SurfacePtr irisCoverage(const IrisEffect& iris, const Rect& b, const cairo_matrix_t& m, int x,
                        int y, int w, int h);

}  // namespace tarvok::engine
