// The fast paths of the renderer against the plain drawing of the same tree: damaged areas
// repainted alone, masked and filtered layers drawn at screen resolution and cached, the iris
// computed for the pixels shown. Every case compares whole frames pixel by pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string_view>

#include "engine/display/Image.h"
#include "engine/display/Shapes.h"
#include "engine/display/Text.h"
#include "support/RenderFixture.h"

namespace tarvok::engine {
namespace {

using test::RenderRig;

// The largest difference of any channel of any pixel.
int maxChannelDiff(const PixelImage& a, const PixelImage& b) {
  if (a.width != b.width || a.height != b.height) return 256;
  int worst = 0;
  for (size_t i = 0; i < a.argb.size(); ++i) {
    for (int shift = 0; shift < 32; shift += 8) {
      const int ca = (a.argb[i] >> shift) & 0xff, cb = (b.argb[i] >> shift) & 0xff;
      worst = std::max(worst, std::abs(ca - cb));
    }
  }
  return worst;
}

// The mean difference of the channels: small for a frame shown at the nearest pixel of a
// kept layer (a hole where the layer was not drawn, or a stale picture, would not be).
double meanChannelDiff(const PixelImage& a, const PixelImage& b) {
  if (a.width != b.width || a.height != b.height || a.argb.empty()) return 256;
  double sum = 0;
  for (size_t i = 0; i < a.argb.size(); ++i) {
    for (int shift = 0; shift < 32; shift += 8)
      sum += std::abs(int((a.argb[i] >> shift) & 0xff) - int((b.argb[i] >> shift) & 0xff));
  }
  return sum / (a.argb.size() * 4.0);
}

// A level-like scene: a background, a picture and pins in a group seen through a soft mask,
// a radar shade with an iris inside it, a dialog whose glow turns behind a mask, a greyed
// button and a label.
struct Scene {
  static constexpr int kW = 200, kH = 300;
  RenderRig rig{kW, kH};
  std::shared_ptr<Group> picture, pins, glowWindow, button;
  std::shared_ptr<Image> photo, glow;
  std::shared_ptr<Rectangle> shade;
  std::shared_ptr<Image> turning;

  Scene() {
    rig.picture("photo.png", 160, 120, [](int x, int y) -> uint32_t {
      return 0xff000000u | (((x * 7 + y * 3) & 0xff) << 16) | (((x ^ y) * 5 & 0xff) << 8) |
             (x * y / 97 & 0xff);
    });
    rig.picture("soft.png", 50, 50, [](int x, int y) -> uint32_t {
      const double d = std::hypot(x + 0.5 - 25, y + 0.5 - 25);
      const uint32_t l = static_cast<uint32_t>(std::clamp((24 - d) / 8, 0.0, 1.0) * 255);
      return 0xff000000u | (l << 16) | (l << 8) | l;
    });
    rig.picture("pin.png", 12, 14,
                [](int x, int) -> uint32_t { return x < 6 ? 0xffff2020u : 0xc0c00000u; });
    auto back = rig.stage.background().add<Rectangle>(kW, kH);
    back->setAnchor(0, 0);
    back->setFill({0.1, 0.3, 0.5, 1});

    picture = rig.stage.scenes().add<Group>();
    picture->setPosition(100, 120);
    photo = picture->add<Image>(rig.assets, "photo.png");
    photo->setScale(1.1);
    pins = picture->add<Group>();
    picture->setMask(MaskSpec{"soft.png", Folder::Resource, 0, -5, 3.6, 3.0});

    glowWindow = rig.stage.scenes().add<Group>();
    glowWindow->setPosition(100, 240);
    glow = glowWindow->add<Image>(rig.assets, "photo.png");
    glow->setScale(0.5);
    glowWindow->setMask(MaskSpec{"soft.png", Folder::Resource, 0, 0, 2.0, 1.0});

    button = rig.stage.scenes().add<Group>();
    button->setPosition(40, 270);
    auto face = button->add<Rectangle>(60, 24, 8);
    face->setFill({0.95, 0.6, 0.1, 1});
    face->setStroke({1, 1, 1, 1}, 2);
    button->setEffect(EffectKind::Desaturate);

    TextStyle st{"مرحلة", "JannaLT-Regular", 18};
    auto label = rig.stage.top().add<Text>(rig.assets, st);
    label->setPosition(150, 20);
  }

  void addShade(double radius) {
    shade = picture->add<Rectangle>(kW, kH);
    shade->setFill({0, 0, 0, 1});
    shade->setAlpha(0.7);
    shade->setEffect(EffectKind::Iris);
    shade->iris() = IrisEffect{0.55, 0.45, radius, double(kW) / kH, 0.08};
    shade->markDirty();
  }

  void addPin(double x, double y) {
    auto pin = pins->add<Image>(rig.assets, "pin.png");
    pin->setPosition(x, y);
  }

  // The same tree drawn the plain way: everything repainted, no layer kept, masks and the
  // iris through Cairo's own patterns. It sees every frame the fast one sees, so its copies of
  // plain pictures (which snap a moving picture to whole pixels) are the same.
  std::unique_ptr<Renderer> plain = [this] {
    auto r = std::make_unique<Renderer>(rig.assets);
    r->setOutputSize(kW, kH);
    r->setDamageTracking(false);
    r->setReferenceDrawing(true);
    return r;
  }();
  PixelImage reference() {
    plain->invalidate();
    plain->render(rig.stage);
    return plain->frameImage();
  }
  PixelImage frame() {
    rig.renderer.render(rig.stage);
    return rig.renderer.frameImage();
  }
  // The same tree repainted whole each time (no damage, caches kept): a frame repainted in
  // part must equal it exactly.
  PixelImage fullRepaint() {
    full->invalidate();
    full->render(rig.stage);
    return full->frameImage();
  }
  std::unique_ptr<Renderer> full = [this] {
    auto r = std::make_unique<Renderer>(rig.assets);
    r->setOutputSize(kW, kH);
    r->setDamageTracking(false);
    return r;
  }();
};

// Resampling a mask once at screen resolution and sampling it through the layer's pattern
// give the same coverage but for rounding: one step in 255 at most, two where a picture copy
// and a pattern round the other way.
constexpr int kTolerance = 3;

// A frame against the plain drawing: one shown rescaled (a kept layer while its scale moves)
// lies close to it on average, one drawn properly within kTolerance.
void expectNearThePlainDrawing(Scene& s, const PixelImage& fast, bool rescaled) {
  if (rescaled) {
    EXPECT_LT(meanChannelDiff(fast, s.reference()), 4.0);
  } else {
    EXPECT_LE(maxChannelDiff(fast, s.reference()), kTolerance);
  }
}

// Frames of an animation (`move(step)` sets each) on a w x h screen: each repainted in part by
// the rig's renderer equals a full repaint to the bit, and the last lies within kTolerance of
// the plain drawing (no caches, no damage).
void expectMovingFramesMatch(RenderRig& rig, int w, int h, int steps,
                             const std::function<void(int)>& move) {
  Renderer full(rig.assets);
  full.setOutputSize(w, h);
  full.setDamageTracking(false);
  for (int step = 0; step < steps; ++step) {
    SCOPED_TRACE(step);
    move(step);
    rig.renderer.render(rig.stage);
    full.invalidate();
    full.render(rig.stage);
    EXPECT_EQ(maxChannelDiff(rig.renderer.frameImage(), full.frameImage()), 0);
  }
  Renderer plain(rig.assets);
  plain.setOutputSize(w, h);
  plain.setCaching(false);
  plain.setDamageTracking(false);
  plain.render(rig.stage);
  EXPECT_LE(maxChannelDiff(rig.renderer.frameImage(), plain.frameImage()), kTolerance);
}

TEST(FastPaths, EveryChangeDrawnThroughCachesAndDamageMatchesThePlainDrawing) {
  Scene s;
  struct Step {
    const char* what;
    std::function<void(Scene&)> change;
    // A kept layer's scale changed: shown at the nearest pixel, close to the plain drawing
    // only, and the next frame is owed (it draws it properly).
    bool nearest = false;
  };
  const Step steps[] = {
      {"first frame", [](Scene&) {}},
      {"still again: cached layers built", [](Scene&) {}},
      {"pan by whole units", [](Scene& c) { c.picture->setPosition(90, 110); }},
      {"pan again: copied from the cached layer", [](Scene& c) { c.picture->setX(85); }},
      {"zoom: the kept layer rescaled", [](Scene& c) { c.picture->setScale(1.4); }, true},
      {"zoom held: the owed frame drawn properly", [](Scene&) {}},
      {"a pin dropped", [](Scene& c) { c.addPin(10, 12); }},
      {"the pin moves", [](Scene& c) { c.pins->child(0)->setY(20); }},
      {"a second pin", [](Scene& c) { c.addPin(-30, 5); }},
      {"mask moved", [](Scene& c) { c.picture->setProperty("maskX", 6); }},
      {"mask scaled", [](Scene& c) { c.picture->setProperty("maskScaleY", 2.4); }},
      {"radar shade", [](Scene& c) { c.addShade(0.6); }},
      {"iris narrows", [](Scene& c) { c.shade->setProperty("iris.radius", 0.2); }},
      {"iris held", [](Scene&) {}},
      {"iris softens", [](Scene& c) { c.shade->setProperty("iris.softness", 0.02); }},
      {"shade gone", [](Scene& c) { c.shade->removeSelf(); }},
      {"glow turns", [](Scene& c) { c.glow->setRotation(-30); }},
      {"glow turns on", [](Scene& c) { c.glow->setRotation(-61); }},
      {"glow fades", [](Scene& c) { c.glow->setAlpha(0.5); }},
      {"grey button pressed: its kept layer rescaled", [](Scene& c) { c.button->setScale(0.9); },
       true},
      {"grey button held pressed: drawn properly", [](Scene&) {}},
      {"grey button hidden", [](Scene& c) { c.button->setVisible(false); }},
      {"picture translucent", [](Scene& c) { c.picture->setAlpha(0.6); }},
      {"picture turned", [](Scene& c) { c.picture->setRotation(12); }},
      {"mask removed", [](Scene& c) { c.picture->setMask(std::nullopt); }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change(s);
    const PixelImage fast = s.frame();
    EXPECT_EQ(s.rig.renderer.owesFrame(), step.nearest);
    expectNearThePlainDrawing(s, fast, step.nearest);
  }
}

// A window's mask is resampled along each axis, four pixels a step with the odd ones after:
// shaking by fractions of a pixel (the solved dialog's window), scaled, reaching past the
// window's edges and at widths that are not a multiple of four, it gives Cairo's pattern.
TEST(FastPaths, AMaskResampledAlongItsAxesMatchesCairosPatternAtEveryOffset) {
  struct Case {
    double x, y, scale, maskX, maskScaleX, maskScaleY;
    int w, h;
  } cases[] = {{60.3, 50.6, 1, 0, 1.3, 1.1, 47, 33},
               {61.85, 50.6, 1, 0, 1.3, 1.1, 47, 33},
               {59.5, 51.2, 1.37, 7, 0.9, 1.6, 53, 41},
               {60, 50, 0.8, -9, 2.2, 0.7, 64, 30},
               {58.1, 49.9, 1, 3, 1.05, 1.05, 5, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " " << c.scale << " " << c.w);
    RenderRig rig(140, 110);
    rig.picture("soft.png", 50, 50, [](int x, int y) -> uint32_t {
      const double d = std::hypot(x + 0.5 - 25, y + 0.5 - 25);
      const uint32_t l = static_cast<uint32_t>(std::clamp((24 - d) / 8, 0.0, 1.0) * 255);
      return 0xff000000u | (l << 16) | (l << 8) | l;
    });
    auto back = rig.stage.scenes().add<Rectangle>(140, 110);
    back->setAnchor(0, 0);
    back->setFill({0.2, 0.1, 0.4, 1});
    auto window = rig.stage.scenes().add<Group>();
    window->setPosition(c.x, c.y);
    window->setScale(c.scale);
    window->setMask(MaskSpec{"soft.png", Folder::Resource, c.maskX, 0, c.maskScaleX, c.maskScaleY});
    auto fill = window->add<Rectangle>(c.w, c.h);
    fill->setFill({0.9, 0.7, 0.1, 1});
    rig.renderer.render(rig.stage);
    const PixelImage fast = rig.renderer.frameImage();
    rig.renderer.setReferenceDrawing(true);
    rig.renderer.invalidate();
    rig.renderer.render(rig.stage);
    const PixelImage reference = rig.renderer.frameImage();
    EXPECT_LE(maxChannelDiff(fast, reference), kTolerance);
    // Where the mask covers the window whole (its middle, filled without interpolating it),
    // the window shows exactly what it shows unmasked.
    window->setMask(std::nullopt);
    rig.renderer.invalidate();
    rig.renderer.render(rig.stage);
    const PixelImage plain = rig.renderer.frameImage();
    const uint32_t shown = plain.at(static_cast<int>(c.x), static_cast<int>(c.y));
    int whole = 0;
    for (size_t i = 0; i < plain.argb.size(); ++i) {
      if (plain.argb[i] != shown || reference.argb[i] != shown) continue;
      ++whole;
      ASSERT_EQ(fast.argb[i], plain.argb[i])
          << "pixel " << i % plain.width << ", " << i / plain.width;
    }
    EXPECT_GT(whole, c.w * c.h / 8) << "some of the window is covered whole";
  }
}

TEST(FastPaths, AnIrisMatchesCairosRadialGradientAtEveryScaleAndTurn) {
  struct Case {
    double scale, rotation, radius, softness;
  } cases[] = {{1, 0, 0.15, 0.05}, {2.5, 0, 0.3, 0.2}, {0.7, 30, 0.2, 0.01}, {1, 0, 0, 0.4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.scale << " " << c.rotation << " " << c.radius);
    RenderRig rig(160, 120);
    auto back = rig.stage.scenes().add<Rectangle>(160, 120);
    back->setAnchor(0, 0);
    back->setFill({0, 0, 1, 1});
    auto cover = rig.stage.scenes().add<Rectangle>(100, 80, 10);
    cover->setPosition(80, 60);
    cover->setScale(c.scale);
    cover->setRotation(c.rotation);
    cover->setFill({1, 1, 1, 0.9});
    cover->setEffect(EffectKind::Iris);
    cover->iris() = IrisEffect{0.4, 0.6, c.radius, 100.0 / 80, c.softness};
    rig.renderer.render(rig.stage);
    const PixelImage fast = rig.renderer.frameImage();
    rig.renderer.setReferenceDrawing(true);
    rig.renderer.render(rig.stage);
    EXPECT_LE(maxChannelDiff(fast, rig.renderer.frameImage()), 2);
  }
}

// A picture whose edge is transparent, turning (so resampled every frame, not kept), is
// blended by the renderer's own sampler; it must look as Cairo's bilinear drawing does.
TEST(FastPaths, ATurningPictureWithAClearEdgeMatchesCairosDrawing) {
  struct Case {
    double rotation, alpha, scale;
    double fromScale = 0;  // unturned, zooming from this scale (0: turning)
  } cases[] = {{10, 1, 1},          {-33.3, 1, 1.3},  {71, 0.6, 0.8},      {90.5, 1, 1},
               {179, 0.35, 2},      {0, 1, 1.7, 1.6}, {0, 0.5, 1.25, 1.2}, {0, 1, 2.9, 3.0},
               {0, 0.8, 1.05, 1.1}, {0, 1, 4.6, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rotation << " " << c.alpha << " " << c.scale);
    RenderRig rig(160, 120);
    rig.picture("rays.png", 60, 40, [](int x, int y) -> uint32_t {
      if (x == 0 || y == 0 || x == 59 || y == 39) return 0;
      const uint32_t a = 120 + ((x * 13 + y * 7) % 136);
      const uint32_t r = a * ((x * 5) % 256) / 255, g = a * ((y * 9) % 256) / 255, b = a / 2;
      return (a << 24) | (r << 16) | (g << 8) | b;
    });
    auto back = rig.stage.scenes().add<Rectangle>(160, 120);
    back->setAnchor(0, 0);
    back->setFill({0.2, 0.5, 0.3, 1});
    auto rays = rig.stage.scenes().add<Image>(rig.assets, "rays.png");
    rays->setPosition(80.3, 60.6);
    rays->setScale(c.fromScale > 0 ? c.fromScale : c.scale);
    rays->setAlpha(c.alpha);
    rays->setRotation(c.fromScale > 0 ? 0 : c.rotation - 2);
    rig.renderer.render(rig.stage);
    rays->setRotation(c.rotation);
    rays->setScale(c.scale);
    rig.renderer.render(rig.stage);
    Renderer plain(rig.assets);
    plain.setOutputSize(160, 120);
    plain.setCaching(false);
    plain.setDamageTracking(false);
    plain.render(rig.stage);
    EXPECT_LE(maxChannelDiff(rig.renderer.frameImage(), plain.frameImage()), kTolerance);
  }
}

// A small picture drawn moving near its own size (a pin dropping, leaning as it wobbles, a
// gauge's fill changing colour) is sampled by the renderer rather than filled by Cairo row by
// row: with an edge that shows, turned or not, tinted or not, it looks as Cairo draws it, and a
// frame that repaints only part of the screen equals a full repaint.
TEST(FastPaths, ASmallPictureMovingNearItsOwnSizeMatchesCairosDrawing) {
  struct Case {
    const char* what;
    double rotation, scale, alpha;
    Color tint;
  } cases[] = {
      {"shrunk a little", 0, 0.9, 1, {1, 1, 1, 1}},
      {"grown a little, translucent", 0, 1.2, 0.6, {1, 1, 1, 1}},
      {"leaning", 12, 1, 1, {1, 1, 1, 1}},
      {"leaning the other way, shrunk and faded", -7.5, 0.87, 0.7, {1, 1, 1, 1}},
      {"tinted at its own size", 0, 1, 1, {0.95, 0.25, 0.2, 1}},
      {"tinted, shrunk and faded", 0, 0.96, 0.8, {0.2, 0.8, 0.4, 0.9}},
      {"tinted and leaning", 20, 1.05, 1, {0.5, 0.5, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RenderRig rig(160, 120);
    // Opaque up to its edge on the left, translucent on the right, clear in a notch.
    rig.picture("pin.png", 37, 53, [](int x, int y) -> uint32_t {
      if (x > 25 && y < 10) return 0;
      const uint32_t a = x < 18 ? 255 : 90 + (x * 7 + y * 3) % 160;
      const uint32_t r = a * ((x * 11) % 256) / 255, g = a * ((y * 5) % 256) / 255, b = a / 3;
      return (a << 24) | (r << 16) | (g << 8) | b;
    });
    auto back = rig.stage.scenes().add<Rectangle>(160, 120);
    back->setAnchor(0, 0);
    back->setFill({0.2, 0.5, 0.3, 1});
    auto pin = rig.stage.scenes().add<Image>(rig.assets, "pin.png");
    pin->setPosition(60.3, 50.6);
    pin->setAlpha(c.alpha);
    pin->setTint(c.tint);
    // Something apart that changes too, so that a frame repaints only part of the screen.
    auto mark = rig.stage.scenes().add<Rectangle>(10, 10);
    mark->setFill({0.9, 0.9, 0.2, 1});
    mark->setPosition(140, 15);
    // Moving: drawn at one transform, then another, as an animation goes.
    expectMovingFramesMatch(rig, 160, 120, 3, [&](int step) {
      pin->setRotation(c.rotation - 2 + step);
      pin->setScale(c.scale - 0.02 + 0.01 * step);
      pin->setX(60.3 + 0.37 * step);
      mark->setY(15 + step);
    });
  }
}

// A picture whose rows are all alike (a dialog's middle slice) stretched as its dialog grows in:
// one row is resampled and laid down the rectangle; it looks as Cairo draws it, on the screen
// and on a fading group's layer, and a frame repainting part of the screen equals a full one.
TEST(FastPaths, APictureOfLikeRowsStretchedMatchesCairosDrawing) {
  struct Case {
    const char* what;
    double xScale, yScale, alpha;
    bool inFadingGroup;
  } cases[] = {
      {"stretched down at its own width", 1, 6, 1, false},
      {"narrowed and stretched, translucent", 0.83, 3.3, 0.7, false},
      {"widened and stretched a little", 1.27, 1.6, 1, false},
      {"stretched in a fading group", 0.9, 4.4, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RenderRig rig(160, 120);
    // Clear at both ends, a soft edge, an opaque middle of many colours; every row alike.
    rig.picture("slice.png", 70, 6, [](int x, int) -> uint32_t {
      if (x < 2 || x > 67) return 0;
      const uint32_t a = x < 8 || x > 61 ? 40 + x * 3 % 200 : 255;
      const uint32_t r = a * ((x * 37) % 256) / 255, g = a * ((x * 11) % 256) / 255, b = a / 2;
      return (a << 24) | (r << 16) | (g << 8) | b;
    });
    auto back = rig.stage.scenes().add<Rectangle>(160, 120);
    back->setAnchor(0, 0);
    back->setFill({0.2, 0.5, 0.3, 1});
    auto holder = rig.stage.scenes().add<Group>();
    holder->setPosition(75.3, 52.6);
    if (c.inFadingGroup) {
      holder->setAlpha(0.8);
      auto card = holder->add<Rectangle>(40, 30);
      card->setFill({0.9, 0.85, 0.8, 1});
    }
    auto slice = holder->add<Image>(rig.assets, "slice.png");
    slice->setAlpha(c.alpha);
    auto mark = rig.stage.scenes().add<Rectangle>(10, 10);
    mark->setFill({0.9, 0.9, 0.2, 1});
    mark->setPosition(140, 15);
    expectMovingFramesMatch(rig, 160, 120, 3, [&](int step) {
      slice->setScale(c.xScale - 0.02 + 0.01 * step, c.yScale - 0.1 + 0.05 * step);
      slice->setX(0.37 * step);
      if (c.inFadingGroup) holder->setAlpha(0.7 + 0.1 * step);
      mark->setY(15 + step);
    });
  }
}

// A picture seen for the first time at a scale of its own (a dialog's pieces as it starts to grow
// in) is resampled as a moving one is, and its box is owed a proper drawing: when it holds still,
// the next frame draws it as the plain drawing does, nothing changed meanwhile, and the one
// after draws nothing. Inside a masked layer, which is kept as drawn, it is drawn properly at
// once. A screenshot draws it properly.
TEST(Damage, APictureFirstSeenAtAScaleIsOwedItsProperDrawingByTheNextFrame) {
  for (const bool masked : {false, true}) {
    SCOPED_TRACE(masked ? "inside a masked group" : "on the screen");
    RenderRig rig(160, 120);
    // Fine detail, which resampling by a fast filter at half size shows far from the proper
    // drawing.
    rig.picture("fine.png", 120, 90, [](int x, int y) -> uint32_t {
      const uint32_t r = (x * 97 + y * 31) % 256, g = ((x ^ y) & 1) ? 255 : 0, b = (y * 53) % 256;
      return 0xff000000u | (r << 16) | (g << 8) | b;
    });
    rig.picture("window.png", 40, 40, [](int, int) -> uint32_t { return 0xffffffffu; });
    auto back = rig.stage.scenes().add<Rectangle>(160, 120);
    back->setAnchor(0, 0);
    back->setFill({0.2, 0.5, 0.3, 1});
    rig.renderer.render(rig.stage);
    Renderer full(rig.assets);
    full.setOutputSize(160, 120);
    full.setDamageTracking(false);
    full.render(rig.stage);
    auto holder = rig.stage.scenes().add<Group>();
    holder->setPosition(80.4, 60.2);
    if (masked) holder->setMask(MaskSpec{"window.png", Folder::Resource, 0, 0, 3.5, 2.8});
    auto pic = holder->add<Image>(rig.assets, "fine.png");
    pic->setScale(0.55);
    Renderer plain(rig.assets);
    plain.setOutputSize(160, 120);
    plain.setCaching(false);
    plain.setDamageTracking(false);
    plain.setReferenceDrawing(true);
    auto plainFrame = [&] {
      plain.invalidate();
      plain.render(rig.stage);
      return plain.frameImage();
    };

    ASSERT_TRUE(rig.renderer.render(rig.stage));
    full.invalidate();
    full.render(rig.stage);
    EXPECT_EQ(maxChannelDiff(rig.renderer.frameImage(), full.frameImage()), 0);
    EXPECT_EQ(rig.renderer.owesFrame(), !masked);
    if (!masked) {
      EXPECT_GT(maxChannelDiff(rig.renderer.frameImage(), plainFrame()), kTolerance);
    }
    // Held still: the owed frame draws it properly, then nothing is left to draw.
    const bool drew = rig.renderer.render(rig.stage);
    EXPECT_EQ(drew, !masked);
    EXPECT_LE(maxChannelDiff(rig.renderer.frameImage(), plainFrame()), kTolerance);
    EXPECT_FALSE(rig.renderer.owesFrame());
    EXPECT_FALSE(rig.renderer.render(rig.stage));
    EXPECT_LE(maxChannelDiff(rig.renderer.frameImage(), plainFrame()), kTolerance);

    // A second picture first seen in a screenshot is drawn properly there.
    auto other = holder->add<Image>(rig.assets, "fine.png");
    other->setScale(0.45);
    other->setPosition(-20, 10);
    rig.renderer.redrawAll(rig.stage);
    EXPECT_LE(maxChannelDiff(rig.renderer.frameImage(), plainFrame()), kTolerance);
  }
}

// Inside a fading group (a speech bubble growing in as it shakes, a pin in a panel fading in)
// the pictures are drawn onto the group's own layer, which starts where the frame's clip does:
// sampled there by the renderer as on the screen, they look as Cairo draws them, and a frame
// that repaints only part of the screen (the layer then smaller, elsewhere) equals a full one.
TEST(FastPaths, PicturesSampledInsideAFadingGroupMatchCairosDrawing) {
  struct Case {
    const char* what;
    const char* file;
    double rotation, scale;
    Color tint;
  } cases[] = {
      {"a clear-edged picture turned and grown", "rays.png", 8, 1.4, {1, 1, 1, 1}},
      {"a clear-edged picture grown", "rays.png", 0, 1.15, {1, 1, 1, 1}},
      {"a small picture leaning", "pin.png", -9, 1, {1, 1, 1, 1}},
      {"a small picture shrunk a little", "pin.png", 0, 0.92, {1, 1, 1, 1}},
      {"a small picture tinted and leaning", "pin.png", 15, 1.05, {0.9, 0.3, 0.2, 1}},
      // Larger than the screen's small pictures: Pixman would take its general path turned.
      {"a large picture with an edge that shows, leaning", "bubble.png", 6, 0.9, {1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RenderRig rig(160, 120);
    rig.picture("rays.png", 60, 40, [](int x, int y) -> uint32_t {
      if (x == 0 || y == 0 || x == 59 || y == 39) return 0;
      const uint32_t a = 120 + ((x * 13 + y * 7) % 136);
      const uint32_t r = a * ((x * 5) % 256) / 255, g = a * ((y * 9) % 256) / 255, b = a / 2;
      return (a << 24) | (r << 16) | (g << 8) | b;
    });
    rig.picture("pin.png", 37, 53, [](int x, int y) -> uint32_t {
      if (x > 25 && y < 10) return 0;
      const uint32_t a = x < 18 ? 255 : 90 + (x * 7 + y * 3) % 160;
      const uint32_t r = a * ((x * 11) % 256) / 255, g = a * ((y * 5) % 256) / 255, b = a / 3;
      return (a << 24) | (r << 16) | (g << 8) | b;
    });
    rig.picture("bubble.png", 300, 240, [](int x, int y) -> uint32_t {
      const uint32_t a = x < 150 ? 255 : 110 + (x * 3 + y * 5) % 146;
      const uint32_t r = a * ((x * 3) % 256) / 255, g = a * ((y * 7) % 256) / 255, b = a / 4;
      return (a << 24) | (r << 16) | (g << 8) | b;
    });
    auto back = rig.stage.scenes().add<Rectangle>(160, 120);
    back->setAnchor(0, 0);
    back->setFill({0.2, 0.5, 0.3, 1});
    auto fading = rig.stage.scenes().add<Group>();
    fading->setPosition(70.4, 55.3);
    fading->setAlpha(0.7);
    // Under the picture in the same group, so the group cannot fade its children one by one.
    auto card = fading->add<Rectangle>(50, 36);
    card->setFill({0.9, 0.85, 0.8, 1});
    auto pic = fading->add<Image>(rig.assets, c.file);
    pic->setTint(c.tint);
    // Something apart that changes too, so that a frame repaints only part of the screen.
    auto mark = rig.stage.scenes().add<Rectangle>(10, 10);
    mark->setFill({0.9, 0.9, 0.2, 1});
    mark->setPosition(140, 15);
    expectMovingFramesMatch(rig, 160, 120, 3, [&](int step) {
      pic->setRotation(c.rotation - 2 + step);
      pic->setScale(c.scale - 0.02 + 0.01 * step);
      pic->setX(0.37 * step);
      fading->setAlpha(0.6 + 0.1 * step);
      mark->setY(15 + step);
    });
  }
}

// A turning picture with a clear edge alone in a masked window (the solved dialog's glow) is
// blended through the mask straight onto the screen, with no layer between: it must look as
// the plain drawing through layers does, and a frame repainted in part as a full repaint.
TEST(FastPaths, AGlowTurningThroughItsWindowsMaskMatchesThePlainDrawing) {
  RenderRig rig(200, 160);
  rig.picture("rays.png", 90, 70, [](int x, int y) -> uint32_t {
    if (x == 0 || y == 0 || x == 89 || y == 69) return 0;
    const uint32_t a = 100 + ((x * 11 + y * 5) % 156);
    const uint32_t r = a * ((x * 7) % 256) / 255, g = a * ((y * 3) % 256) / 255, b = a / 3;
    return (a << 24) | (r << 16) | (g << 8) | b;
  });
  rig.picture("soft.png", 50, 50, [](int x, int y) -> uint32_t {
    const double d = std::hypot(x + 0.5 - 25, y + 0.5 - 25);
    const uint32_t l = static_cast<uint32_t>(std::clamp((24 - d) / 8, 0.0, 1.0) * 255);
    return 0xff000000u | (l << 16) | (l << 8) | l;
  });
  auto back = rig.stage.scenes().add<Rectangle>(200, 160);
  back->setAnchor(0, 0);
  back->setFill({0.3, 0.2, 0.6, 1});
  auto window = rig.stage.scenes().add<Group>();
  window->setPosition(100.4, 80.7);
  window->setMask(MaskSpec{"soft.png", Folder::Resource, 3, -2, 2.6, 1.7});
  auto glow = window->add<Image>(rig.assets, "rays.png");
  glow->setScale(1.6);  // beyond its window however it turns
  // A mark over part of the window, which repaints only its own area when it moves.
  auto mark = rig.stage.top().add<Rectangle>(14, 10);
  mark->setFill({1, 1, 0, 0.8});
  mark->setPosition(60, 60);
  Renderer plain(rig.assets), full(rig.assets);
  for (Renderer* r : {&plain, &full}) {
    r->setOutputSize(200, 160);
    r->setDamageTracking(false);
  }
  plain.setReferenceDrawing(true);
  struct Step {
    const char* what;
    std::function<void()> change;
  };
  const Step steps[] = {
      {"clear before it fades in: the window shows nothing", [&] { glow->setAlpha(0); }},
      {"turned while clear", [&] { glow->setRotation(-3); }},
      {"turned", [&] { glow->setRotation(-7), glow->setAlpha(1); }},
      {"turned on", [&] { glow->setRotation(-12.5); }},
      {"fading in", [&] { glow->setRotation(-18), glow->setAlpha(0.45); }},
      {"the window translucent", [&] { glow->setRotation(-95), window->setAlpha(0.6); }},
      {"hidden in the translucent window", [&] { glow->setVisible(false); }},
      {"shown again", [&] { glow->setVisible(true); }},
      {"the mark moves, the glow holds", [&] { mark->setX(70); }},
      {"both", [&] { glow->setRotation(-181), mark->setX(120); }},
      {"the window moved", [&] { glow->setRotation(-200), window->setX(90); }},
      {"a second picture in the window", [&] { window->add<Image>(rig.assets, "rays.png"); }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    rig.renderer.render(rig.stage);
    plain.invalidate();
    plain.render(rig.stage);
    full.invalidate();
    full.render(rig.stage);
    const PixelImage fast = rig.renderer.frameImage();
    EXPECT_LE(maxChannelDiff(fast, plain.frameImage()), kTolerance);
    EXPECT_EQ(maxChannelDiff(fast, full.frameImage()), 0);
  }
}

TEST(Damage, ADamagedFrameEqualsAFullRepaintOfTheSameTree) {
  Scene s;
  auto compare = [&](const char* what) {
    SCOPED_TRACE(what);
    s.rig.renderer.render(s.rig.stage);
    EXPECT_EQ(maxChannelDiff(s.rig.renderer.frameImage(), s.fullRepaint()), 0);
  };
  compare("first");
  s.addPin(0, 0);
  compare("pin added");
  s.pins->child(0)->setPosition(7.3, 4.6);
  compare("pin moved by a fraction");
  s.pins->child(0)->setRotation(23);
  compare("pin turned inside the masked picture");
  s.glow->setRotation(-17);
  compare("glow turned");
  s.glow->setRotation(-41.3);
  compare("glow turned on");
  s.glow->setAlpha(0);
  compare("glow cleared: its window takes no layer");
  s.glow->setRotation(-44);
  compare("turned while clear");
  s.glow->setAlpha(0.3);
  compare("fading in again");
  s.button->toBack();
  compare("reordered");
  s.pins->child(0)->removeSelf();
  compare("pin removed");
  s.picture->setX(95.5);
  compare("picture moved");
  // A group seen through an iris: the disc is laid over the group's bounds, so a child that
  // widens them changes the whole group, one inside them only its own area.
  auto spot = s.rig.stage.top().add<Group>();
  spot->setPosition(100, 150);
  spot->setEffect(EffectKind::Iris);
  spot->iris() = IrisEffect{0.5, 0.5, 0.2, 1, 0.1};
  auto plate = spot->add<Rectangle>(60, 60);
  plate->setFill({0.9, 0.8, 0.2, 1});
  compare("a group seen through an iris");
  auto inner = spot->add<Rectangle>(10, 10);
  inner->setFill({0.1, 0.8, 0.2, 1});
  compare("a child added inside its bounds");
  auto wider = spot->add<Rectangle>(30, 30);
  wider->setPosition(40, 10);
  wider->setFill({0.8, 0.1, 0.6, 1});
  compare("a child widening them");
  wider->removeSelf();
  compare("and taken away");
  // Two plain groups overlapping: raising the one under the other changes no leaf's place
  // among its own siblings, only the groups' order.
  auto under = s.rig.stage.top().add<Group>();
  auto over = s.rig.stage.top().add<Group>();
  for (auto [g, c] : {std::pair{under, Color{0.2, 0.3, 0.9, 1}}, {over, Color{0.9, 0.5, 0.1, 1}}}) {
    auto r = g->add<Rectangle>(40, 40);
    r->setPosition(220 + (g == over ? 15 : 0), 300);
    r->setFill(c);
  }
  compare("two groups overlapping");
  under->toFront();
  compare("the lower group raised over the other");
}

// A frame that changes only from some object on draws what lies under it from the copy kept
// of it: a glow turning in its window, a panel sliding in over a fading backdrop. Anything
// under that object changing, added or removed draws it anew.
TEST(Damage, FramesDrawnOverTheKeptBackdropEqualAFullRepaint) {
  Scene s;
  s.addShade(0.3);
  s.glow->setScale(1.3);  // beyond its window however it turns, as the dialog's glow
  auto overlay = s.rig.stage.top().add<Rectangle>(Scene::kW, Scene::kH);
  overlay->setAnchor(0, 0);
  overlay->setFill({0, 0, 0, 1});
  overlay->setAlpha(0.1);
  // A mark over the glow's window, and a panel below it.
  auto mark = s.rig.stage.top().add<Rectangle>(10, 6, 2);
  mark->setPosition(100, 240);
  mark->setFill({1, 1, 0, 1});
  auto panel = s.rig.stage.top().add<Group>();
  panel->setPosition(100, 320);
  auto face = panel->add<Rectangle>(180, 90, 12);
  face->setFill({0.2, 0.4, 0.45, 1});
  face->setStroke({1, 1, 1, 1}, 2);
  panel->add<Image>(s.rig.assets, "pin.png")->setPosition(50, 10);
  struct Step {
    const char* what;
    std::function<void(Scene&)> change;
    bool fromBackdrop;  // drawn over what an earlier frame kept
  };
  const Step steps[] = {
      {"first frame", [](Scene&) {}, false},
      {"glow turns: what lies under it kept", [](Scene& c) { c.glow->setRotation(-3); }, false},
      {"glow turns on", [](Scene& c) { c.glow->setRotation(-6.5); }, true},
      {"and on", [](Scene& c) { c.glow->setRotation(-10); }, true},
      {"the glow and the mark above it",
       [&](Scene& c) {
         c.glow->setRotation(-13);
         mark->setFill({1, 0.5, 0, 1});
       },
       true},
      {"a pin dropped under the glow",
       [](Scene& c) {
         c.glow->setRotation(-16);
         c.addPin(-20, 10);
       },
       false},
      {"the glow alone again", [](Scene& c) { c.glow->setRotation(-19); }, false},
      {"and on", [](Scene& c) { c.glow->setRotation(-22); }, true},
      {"the iris under the glow narrows",
       [](Scene& c) {
         c.glow->setRotation(-25);
         c.shade->setProperty("iris.radius", 0.25);
       },
       false},
      {"the pin under it removed",
       [](Scene& c) {
         c.glow->setRotation(-28);
         c.pins->child(0)->removeSelf();
       },
       false},
      {"the backdrop darkens", [&](Scene&) { overlay->setAlpha(0.3); }, false},
      {"and the panel slides in",
       [&](Scene&) {
         overlay->setAlpha(0.5);
         panel->setY(280);
       },
       true},
      {"slides on",
       [&](Scene&) {
         overlay->setAlpha(0.6);
         panel->setY(250);
       },
       true},
      {"the panel alone", [&](Scene&) { panel->setY(240); }, false},
      {"the picture under it all pans", [](Scene& c) { c.picture->setX(97); }, false},
      {"a screenshot", [&](Scene& c) { c.rig.renderer.redrawAll(c.rig.stage); }, false},
      {"the glow turns", [](Scene& c) { c.glow->setRotation(-31); }, false},
      {"and on", [](Scene& c) { c.glow->setRotation(-34); }, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const size_t before = s.rig.renderer.framesFromBackdrop();
    step.change(s);
    s.rig.renderer.render(s.rig.stage);
    EXPECT_EQ(s.rig.renderer.framesFromBackdrop() - before, step.fromBackdrop ? 1u : 0u);
    EXPECT_EQ(maxChannelDiff(s.rig.renderer.frameImage(), s.fullRepaint()), 0);
  }
}

// A dialog shaking by fractions of a pixel over a dimmed scene reaches a little beyond what was
// kept under it at each frame: only that strip is drawn anew under it, and the frame is drawn
// from the kept pixels on.
TEST(Damage, ADialogShakingOverTheKeptBackdropDrawsOnlyTheStripBeyondItAnew) {
  Scene s;
  auto overlay = s.rig.stage.top().add<Rectangle>(Scene::kW, Scene::kH);
  overlay->setAnchor(0, 0);
  overlay->setFill({0, 0, 0, 1});
  overlay->setAlpha(0.6);
  auto dialog = s.rig.stage.top().add<Group>();
  dialog->setPosition(100, 150);
  auto face = dialog->add<Rectangle>(90, 60, 10);
  face->setFill({0.9, 0.85, 0.7, 1});
  face->setStroke({1, 1, 1, 1}, 2);
  dialog->add<Image>(s.rig.assets, "pin.png")->setPosition(20, -10);
  dialog->add<Text>(s.rig.assets, TextStyle{"مرحلة", "JannaLT-Regular", 16})->setPosition(-15, 5);
  struct Step {
    double x;
    bool fromBackdrop;  // drawn over what an earlier frame kept
  } steps[] = {{100, false}, {101.4, false}, {98.7, true},  {102.35, true},
               {97.6, true}, {100.5, true},  {103.8, true}, {100, true}};
  for (const Step& step : steps) {
    SCOPED_TRACE(testing::Message() << "at x " << step.x);
    const size_t before = s.rig.renderer.framesFromBackdrop();
    dialog->setX(step.x);
    s.rig.renderer.render(s.rig.stage);
    EXPECT_EQ(s.rig.renderer.framesFromBackdrop() - before, step.fromBackdrop ? 1u : 0u);
    EXPECT_EQ(maxChannelDiff(s.rig.renderer.frameImage(), s.fullRepaint()), 0);
  }
}

// A backdrop fading over several frames while a pin still moves in the picture under it: what
// lies under the fading backdrop is kept and redrawn only where the pin moved, then the frame
// copies it and draws from the backdrop on; the same for a panel sliding in once the backdrop
// holds. Anything crossing from above the kept part to under it draws the frame anew.
TEST(Damage, FramesKeptUnderAFadingBackdropWhileThingsUnderItChangeEqualAFullRepaint) {
  Scene s;
  s.addPin(10, 12);
  auto overlay = s.rig.stage.top().add<Rectangle>(Scene::kW, Scene::kH);
  overlay->setAnchor(0, 0);
  overlay->setFill({0, 0, 0, 1});
  overlay->setAlpha(0.05);
  auto panel = s.rig.stage.top().add<Group>();
  panel->setPosition(100, 400);
  auto face = panel->add<Rectangle>(200, 160, 12);
  face->setFill({0.2, 0.4, 0.45, 1});
  auto mark = panel->add<Image>(s.rig.assets, "pin.png");
  mark->setPosition(50, 10);
  auto pin = [&s] { return s.pins->child(0); };
  struct Step {
    const char* what;
    std::function<void()> change;
    bool fromBackdrop;
  };
  const Step steps[] = {
      {"first frame", [] {}, false},
      {"the backdrop starts to fade, the pin moves",
       [&] { overlay->setAlpha(0.1), pin()->setY(14); }, false},
      {"both go on: what lies under the backdrop kept",
       [&] { overlay->setAlpha(0.2), pin()->setY(16); }, false},
      {"on: only where the pin moved drawn under it",
       [&] { overlay->setAlpha(0.3), pin()->setY(18); }, true},
      {"a second pin under it", [&] { overlay->setAlpha(0.35), s.addPin(-20, 4); }, true},
      {"the fade alone", [&] { overlay->setAlpha(0.4); }, true},
      {"the picture's mask moves under it",
       [&] { overlay->setAlpha(0.45), s.picture->setProperty("maskX", 2); }, false},
      {"the fade and the pin again", [&] { overlay->setAlpha(0.5), pin()->setY(20); }, false},
      {"and on", [&] { overlay->setAlpha(0.55), pin()->setY(22); }, true},
      {"the button moved from under the backdrop to above it",
       [&] { overlay->setAlpha(0.6), s.rig.stage.top().insert(s.button); }, false},
      {"and back under it", [&] { overlay->setAlpha(0.62), s.rig.stage.scenes().insert(s.button); },
       false},
      {"the panel slides in, the backdrop holds", [&] { panel->setY(330), pin()->setY(24); },
       false},
      {"slides on, a large part of the screen now: still over the backdrop kept",
       [&] { panel->setY(290), pin()->setY(26); }, true},
      {"slides on: what lies under the panel kept", [&] { panel->setY(260), pin()->setY(28); },
       false},
      {"on: the strip it newly covers drawn under it", [&] { panel->setY(250), pin()->setY(30); },
       true},
      {"the pin goes", [&] { panel->setY(245), pin()->removeSelf(); }, true},
      {"a screenshot", [&] { s.rig.renderer.redrawAll(s.rig.stage); }, false},
      {"the panel settles", [&] { panel->setY(240); }, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const size_t before = s.rig.renderer.framesFromBackdrop();
    step.change();
    s.rig.renderer.render(s.rig.stage);
    EXPECT_EQ(s.rig.renderer.framesFromBackdrop() - before, step.fromBackdrop ? 1u : 0u);
    EXPECT_EQ(maxChannelDiff(s.rig.renderer.frameImage(), s.fullRepaint()), 0);
  }
}

// A panel sliding in over a fading backdrop, its background a picture opaque but for its
// rounded corners and soft top edge: the copy back of the kept backdrop leaves out what the
// picture covers opaque (it paints over it), and every frame equals a full repaint, also where
// a picture drawn between the backdrop and the panel (an avatar) lies under it and where the
// background sits between pixels, stretched or not. Faded or tinted, it covers nothing.
TEST(Damage, APanelsOpaqueBackgroundIsNotCopiedBackUnderItAndFramesEqualAFullRepaint) {
  Scene s;
  s.rig.picture("panel.png", 180, 90, [](int x, int y) -> uint32_t {
    const double cx = std::clamp(x + 0.5, 12.0, 168.0), cy = std::max(y + 0.5, 12.0);
    if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) > 12) return 0;  // a rounded top corner
    const uint32_t a = y < 4 ? 60 + 40 * y : 255;               // the soft top edge
    const uint32_t r = (x * 3 + y) % 256 * a / 255, g = (y * 2) % 256 * a / 255, b = 64 * a / 255;
    return (a << 24) | (r << 16) | (g << 8) | b;
  });
  auto overlay = s.rig.stage.top().add<Rectangle>(Scene::kW, Scene::kH);
  overlay->setAnchor(0, 0);
  overlay->setFill({0, 0, 0, 1});
  overlay->setAlpha(0.05);
  auto avatar = s.rig.stage.top().add<Image>(s.rig.assets, "pin.png");
  avatar->setScale(3);
  avatar->setPosition(170, 270);
  auto panel = s.rig.stage.top().add<Group>();
  panel->setPosition(100, 400);
  auto back = panel->add<Image>(s.rig.assets, "panel.png");
  panel->add<Text>(s.rig.assets, TextStyle{"مرحلة", "JannaLT-Regular", 16})->setPosition(10, 5);
  struct Step {
    const char* what;
    std::function<void()> change;
    bool covers;  // the copy back left pixels out
  };
  const Step steps[] = {
      {"first frame", [] {}, false},
      {"the backdrop fades, the panel comes in",
       [&] { overlay->setAlpha(0.1), panel->setY(330.4); }, true},
      {"both go on", [&] { overlay->setAlpha(0.2), panel->setY(291.7); }, true},
      {"and on, the avatar slides", [&] { overlay->setAlpha(0.3), panel->setY(262.25); }, true},
      {"the avatar slides under the panel",
       [&] { overlay->setAlpha(0.35), panel->setY(250.6), avatar->setPosition(150.3, 230); }, true},
      {"the fade holds, the panel overshoots", [&] { panel->setY(236.8); }, true},
      {"and settles", [&] { panel->setY(240); }, true},
      {"stretched as it fades on", [&] { overlay->setAlpha(0.4), back->setSize(196.5, 97.3); },
       true},
      {"and on", [&] { overlay->setAlpha(0.45); }, true},
      {"the panel faded", [&] { overlay->setAlpha(0.5), panel->setAlpha(0.9); }, false},
      {"and on", [&] { overlay->setAlpha(0.55); }, false},
      {"its background tinted",
       [&] {
         overlay->setAlpha(0.6), panel->setAlpha(1), back->setTint({0.5, 1, 1, 1});
       },
       false},
      {"and on", [&] { overlay->setAlpha(0.65); }, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const double before = s.rig.renderer.pixelsCoveredOpaque();
    step.change();
    s.rig.renderer.render(s.rig.stage);
    EXPECT_EQ(s.rig.renderer.pixelsCoveredOpaque() > before, step.covers);
    EXPECT_EQ(maxChannelDiff(s.rig.renderer.frameImage(), s.fullRepaint()), 0);
  }
}

// A panel sliding up over the faded scene while an avatar slides in past its top corner: the
// box around the two would pass most of the screen, but the damage is kept in bands one above
// another about the panel and the avatar (no two side by side on a row, where the panel's soft
// top edge would be rounded otherwise), and every frame equals a full repaint. Both with the
// avatar reaching below the panel's top edge and ending above it.
TEST(Damage, TwoOverlappingBoxesMovingApartFromEachOtherRepaintAboutThemAlone) {
  struct Layout {
    double faceHeight, lift;  // the panel's height; the avatar's centre above the panel's
  };
  for (const Layout layout : {Layout{100, 95.3}, Layout{80, 85.3}}) {
    SCOPED_TRACE(layout.faceHeight);
    Scene s;
    s.addPin(-20, 5);
    auto overlay = s.rig.stage.top().add<Rectangle>(Scene::kW, Scene::kH);
    overlay->setAnchor(0, 0);
    overlay->setFill({0, 0, 0, 1});
    overlay->setAlpha(0.5);
    auto panel = s.rig.stage.top().add<Group>();
    auto face = panel->add<Rectangle>(Scene::kW, layout.faceHeight);
    face->setFill({0.9, 0.85, 0.7, 1});
    panel->add<Text>(s.rig.assets, TextStyle{"مرحلة", "JannaLT-Regular", 16})->setPosition(20, 0);
    auto avatar = s.rig.stage.top().add<Image>(s.rig.assets, "pin.png");
    avatar->setScale(8);
    // The panel at its height, the avatar over its top and further to the right.
    auto place = [&](double y, double x) {
      panel->setPosition(100, y);
      avatar->setPosition(x, y - layout.lift);
    };
    place(300, 260);
    struct Step {
      const char* what;
      std::function<void()> change;
      double most;  // the share of the screen repainted at most
    };
    const Step steps[] = {
        {"first frame", [] {}, 1},
        {"both come in", [&] { place(290, 232); }, 0.5},
        {"the avatar over the panel's corner", [&] { place(281.5, 210.2); }, 0.5},
        {"and on", [&] { place(273, 190); }, 0.5},
        {"a pin changes under the veil", [&] { place(266, 176.6), s.pins->child(0)->setY(9.4); },
         0.6},
        {"the picture's mask is taken away", [&] { place(260, 166), s.picture->setMask({}); }, 1},
        {"the panel overshoots", [&] { place(255.4, 158); }, 0.5},
        {"and settles", [&] { place(257, 153); }, 0.5},
        {"the avatar goes on alone", [&] { avatar->setX(150); }, 0.2},
    };
    for (const Step& step : steps) {
      SCOPED_TRACE(step.what);
      step.change();
      s.rig.renderer.render(s.rig.stage);
      EXPECT_EQ(maxChannelDiff(s.rig.renderer.frameImage(), s.fullRepaint()), 0);
      const std::vector<Rect>& damage = s.rig.renderer.lastDamage();
      double area = 0;
      for (size_t i = 0; i < damage.size(); ++i) {
        area += damage[i].w * damage[i].h;
        for (size_t j = i + 1; j < damage.size(); ++j) {
          const Rect& a = damage[i];
          const Rect& b = damage[j];
          EXPECT_TRUE(a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y)
              << "repainted twice";
        }
      }
      EXPECT_LE(area, step.most * Scene::kW * Scene::kH);
    }
  }
}

// Pins side by side in the picture changing at every frame under a fading backdrop (their
// gauges filling), each noted before and after: what is drawn anew under the backdrop is merged
// into a few areas around them, the frames still drawn over the kept pixels and equal to a full
// repaint.
TEST(Damage, PinsChangingSideBySideUnderAFadingBackdropEqualAFullRepaint) {
  Scene s;
  for (int i = 0; i < 4; ++i) s.addPin(-30 + 9 * i, 10 + 3 * (i % 2));
  s.addPin(40, -30);
  auto overlay = s.rig.stage.top().add<Rectangle>(Scene::kW, Scene::kH);
  overlay->setAnchor(0, 0);
  overlay->setFill({0, 0, 0, 1});
  overlay->setAlpha(0.05);
  for (int step = 0; step < 8; ++step) {
    SCOPED_TRACE(step);
    const size_t before = s.rig.renderer.framesFromBackdrop();
    overlay->setAlpha(0.05 + 0.05 * step);
    for (size_t i = 0; i < s.pins->numChildren(); ++i)
      s.pins->child(i)->setY(s.pins->child(i)->y() + (i % 2 ? 0.7 : -0.4));
    s.rig.renderer.render(s.rig.stage);
    if (step >= 3) {
      EXPECT_EQ(s.rig.renderer.framesFromBackdrop() - before, 1u);
    }
    EXPECT_EQ(maxChannelDiff(s.rig.renderer.frameImage(), s.fullRepaint()), 0);
  }
}

// A kept masked layer whose content changes in part (a pin dropped in the picture, the radar's
// iris moving) redraws those areas into its copy; the copy stays true everywhere, also where
// it lies off the screen, so a pan that copies it afterwards shows what changed there.
// A fading group is drawn through a layer covering what its children can draw: a masked
// window's wide picture counts for the window alone, a clear child for nothing. All that shows
// is there, as when the group is drawn straight.
TEST(FastPaths, AFadingGroupsLayerHoldsAllItsChildrenShow) {
  Scene s;
  auto dialog = s.rig.stage.top().add<Group>();
  dialog->setPosition(100, 150);
  auto face = dialog->add<Rectangle>(120, 100, 10);
  face->setFill({0.9, 0.85, 0.7, 1});
  auto window = dialog->add<Group>();
  window->setMask(MaskSpec{"soft.png", Folder::Resource, 0, 0, 2.2, 1.8});
  auto wide = window->add<Image>(s.rig.assets, "photo.png");
  wide->setScale(2.5);
  wide->setRotation(-20);
  auto clear = dialog->add<Image>(s.rig.assets, "photo.png");
  clear->setPosition(-90, 120);
  clear->setAlpha(0);
  auto corner = dialog->add<Image>(s.rig.assets, "pin.png");
  corner->setPosition(-95, -140);  // far from the rest: the layer reaches it too
  dialog->add<Text>(s.rig.assets, TextStyle{"مرحلة", "JannaLT-Regular", 16})->setPosition(30, 40);
  // Each compared once drawn properly (a layer shown rescaled while its scale moves owes a
  // frame).
  auto settled = [&] {
    s.rig.renderer.invalidate();
    PixelImage f = s.frame();
    for (int i = 0; i < 3 && s.rig.renderer.owesFrame(); ++i) f = s.frame();
    return f;
  };
  for (double scale : {1.0, 0.7, 1.15}) {
    SCOPED_TRACE(testing::Message() << "at scale " << scale);
    dialog->setScale(scale);
    dialog->setAlpha(1);
    const PixelImage whole = settled();
    dialog->setAlpha(0.999);
    EXPECT_LE(maxChannelDiff(settled(), whole), kTolerance);
  }
}

// A fading group (the solved dialog growing in) is drawn through a layer over the renderer's
// own memory, placed where its clip lies: everything inside it (a picture fading, a shade
// through an iris, a greyed button, a pin sliding between pixels, a text, fading groups nested
// deeper than the renderer keeps memory for) draws there as onto a group Cairo pushes.
// Frames repainted in part (two areas apart, one cutting through the dialog) equal a full
// repaint, and each lies within kTolerance of the plain drawing.
TEST(FastPaths, AFadingGroupDrawnOverTheRenderersMemoryMatchesThePlainDrawing) {
  Scene s;
  s.rig.picture("lean.png", 20, 26, [](int x, int y) -> uint32_t {
    const uint32_t a = x < 8 ? 255 : 90 + (x * 7 + y * 3) % 160;
    return (a << 24) | ((a * ((x * 11) % 256) / 255) << 16) | ((a * ((y * 5) % 256) / 255) << 8) |
           a / 3;
  });
  auto dialog = s.rig.stage.top().add<Group>();
  dialog->setPosition(100, 150);
  dialog->setAlpha(0.4);
  auto face = dialog->add<Rectangle>(150, 190, 10);
  face->setFill({0.9, 0.85, 0.7, 1});
  face->setStroke({0.4, 0.2, 0.1, 1}, 2);
  auto photo = dialog->add<Image>(s.rig.assets, "photo.png");
  photo->setPosition(-30, 40);
  photo->setScale(1);
  auto spot = dialog->add<Rectangle>(70, 50);
  spot->setPosition(10, -50);
  spot->setFill({0, 0, 0, 1});
  spot->setAlpha(0.6);
  spot->setEffect(EffectKind::Iris);
  spot->iris() = IrisEffect{0.5, 0.5, 0.25, 70.0 / 50, 0.1};
  auto grey = dialog->add<Group>();
  grey->setPosition(40, 60);
  grey->add<Rectangle>(40, 20, 6)->setFill({0.95, 0.6, 0.1, 1});
  grey->setEffect(EffectKind::Desaturate);
  auto pin = dialog->add<Image>(s.rig.assets, "lean.png");
  pin->setPosition(50, 20);
  dialog->add<Text>(s.rig.assets, TextStyle{"مرحلة", "JannaLT-Regular", 16})->setPosition(-20, 80);
  // Fading groups inside fading groups, deeper than the depths given memory of their own.
  std::shared_ptr<Group> inner = dialog;
  std::vector<std::shared_ptr<Group>> nested;
  for (int depth = 0; depth < 5; ++depth) {
    inner = inner->add<Group>();
    inner->setPosition(depth == 0 ? -50 : 4, depth == 0 ? -10 : 3.5);
    inner->setAlpha(0.9 - 0.1 * depth);
    auto r = inner->add<Rectangle>(24 - 3 * depth, 18);
    r->setFill({0.2 * depth, 0.7, 0.9 - 0.15 * depth, 1});
    nested.push_back(inner);
  }
  inner->add<Image>(s.rig.assets, "pin.png")->setPosition(2.5, 1);
  // Marks apart, so that a frame repaints two areas, one across the dialog.
  auto left = s.rig.stage.top().add<Rectangle>(12, 12);
  left->setFill({1, 1, 0, 0.8});
  left->setPosition(60, 140);
  auto right = s.rig.stage.top().add<Rectangle>(10, 10);
  right->setFill({0.1, 1, 0.4, 1});
  right->setPosition(185, 20);
  struct Step {
    const char* what;
    std::function<void()> change;
    // A kept layer inside shown rescaled while the dialog's scale moves: near the plain
    // drawing only, drawn properly by the frame owed.
    bool nearest = false;
  };
  const Step steps[] = {
      {"first frame", [] {}},
      {"held", [] {}},
      {"the marks move apart, one across the dialog", [&] { left->setY(146), right->setX(180); }},
      {"fading on", [&] { dialog->setAlpha(0.55); }},
      {"the photo fades", [&] { photo->setAlpha(0.7); }},
      {"the iris narrows", [&] { spot->setProperty("iris.radius", 0.15); }},
      {"the pin slides and a mark moves", [&] { pin->setX(50.4), right->setY(26); }},
      {"the innermost groups fade", [&] { nested[4]->setAlpha(0.3), nested[2]->setAlpha(0.5); }},
      {"growing in", [&] { dialog->setScale(0.8), dialog->setAlpha(0.7); }, true},
      {"grown, the owed frame", [] {}},
      {"grown, held", [] {}},
      {"between pixels", [&] { dialog->setPosition(100.5, 150.25), left->setX(64); }},
      {"standing", [&] { dialog->setAlpha(1); }},
      {"fading again", [&] { dialog->setAlpha(0.8), photo->setAlpha(1); }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    const PixelImage fast = s.frame();
    EXPECT_EQ(maxChannelDiff(fast, s.fullRepaint()), 0);
    EXPECT_EQ(s.rig.renderer.owesFrame(), step.nearest);
    expectNearThePlainDrawing(s, fast, step.nearest);
  }
}

// Pieces of a fading group (the solved dialog growing in) that a frame draws in part: a picture
// first seen at a scale of its own, a masked window with a glow turned or turning (alone, with a
// card over it, translucent, inside a fading group of its own), a masked picture under a shade
// through an iris. The group's scale changes once and holds (a picture resampled as it moved is
// owed its proper drawing; a kept layer shown rescaled draws its pictures properly at the frame
// it owes); marks apart move so that frames repaint only part of the screen. Every frame equals a
// full repaint, and once drawn properly (no frame owed) lies within kTolerance of the plain
// drawing.
TEST(FastPaths, PiecesOfAFadingGroupScaledOnceMatchAFullRepaintAndThePlainDrawing) {
  struct Case {
    const char* what;
    std::function<void(Scene&, Group&)> build;
  } cases[] = {
      {"a picture first seen at a scale of its own",
       [](Scene& s, Group& dialog) {
         auto pic = dialog.add<Image>(s.rig.assets, "photo.png");
         pic->setPosition(-10, 20);
         pic->setScale(0.4);
       }},
      {"a masked window with a turned glow",
       [](Scene& s, Group& dialog) {
         auto window = dialog.add<Group>();
         window->setPosition(5, -10);
         window->setMask(MaskSpec{"soft.png", Folder::Resource, 0, 0, 2.0, 1.6});
         auto glow = window->add<Image>(s.rig.assets, "rays.png");
         glow->setScale(1.5);
         glow->setRotation(-17);
       }},
      {"a masked window with a glow turning",
       [](Scene& s, Group& dialog) {
         auto window = dialog.add<Group>();
         window->setPosition(5.4, -10.3);
         window->setMask(MaskSpec{"soft.png", Folder::Resource, 0, 0, 2.0, 1.6});
         auto glow = window->add<Image>(s.rig.assets, "rays.png");
         glow->setScale(1.5);
         s.turning = glow;
       }},
      {"a translucent masked window with a glow fading in",
       [](Scene& s, Group& dialog) {
         auto window = dialog.add<Group>();
         window->setPosition(5.4, -10.3);
         window->setAlpha(0.8);
         window->setMask(MaskSpec{"soft.png", Folder::Resource, 0, 0, 2.0, 1.6});
         auto glow = window->add<Image>(s.rig.assets, "rays.png");
         glow->setScale(1.5);
         glow->setAlpha(0.5);
         s.turning = glow;
       }},
      {"a masked window with a glow inside a fading group inside the dialog",
       [](Scene& s, Group& dialog) {
         auto inner = dialog.add<Group>();
         inner->setAlpha(0.7);
         inner->setPosition(3.3, 2.6);
         auto window = inner->add<Group>();
         window->setPosition(5.4, -10.3);
         window->setMask(MaskSpec{"soft.png", Folder::Resource, 0, 0, 2.0, 1.6});
         auto glow = window->add<Image>(s.rig.assets, "rays.png");
         glow->setScale(1.5);
         s.turning = glow;
       }},
      {"a masked window with a turned glow and a card over it",
       [](Scene& s, Group& dialog) {
         auto window = dialog.add<Group>();
         window->setPosition(5.4, -10.3);
         window->setMask(MaskSpec{"soft.png", Folder::Resource, 0, 0, 2.0, 1.6});
         auto glow = window->add<Image>(s.rig.assets, "rays.png");
         glow->setScale(1.5);
         glow->setRotation(-23);
         window->add<Rectangle>(30, 20)->setFill({0.2, 0.3, 0.9, 0.8});
       }},
      {"a masked window with a glow turning and a card over it",
       [](Scene& s, Group& dialog) {
         auto window = dialog.add<Group>();
         window->setPosition(5.4, -10.3);
         window->setMask(MaskSpec{"soft.png", Folder::Resource, 0, 0, 2.0, 1.6});
         auto glow = window->add<Image>(s.rig.assets, "rays.png");
         glow->setScale(1.5);
         s.turning = glow;
         window->add<Rectangle>(30, 20)->setFill({0.2, 0.3, 0.9, 0.8});
       }},
      {"a masked picture under a shade through an iris",
       [](Scene& s, Group& dialog) {
         auto masked = dialog.add<Group>();
         masked->setPosition(0, 10);
         masked->add<Image>(s.rig.assets, "photo.png")->setScale(0.6);
         auto shade = masked->add<Rectangle>(120, 100);
         shade->setFill({0, 0, 0, 1});
         shade->setAlpha(0.7);
         shade->setEffect(EffectKind::Iris);
         shade->iris() = IrisEffect{0.55, 0.45, 0.3, 1.2, 0.08};
         masked->setMask(MaskSpec{"soft.png", Folder::Resource, 0, 0, 2.0, 1.6});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scene s;
    s.rig.picture("rays.png", 90, 70, [](int x, int y) -> uint32_t {
      if (x == 0 || y == 0 || x == 89 || y == 69) return 0;
      const uint32_t a = 100 + ((x * 11 + y * 5) % 156);
      const uint32_t r = a * ((x * 7) % 256) / 255, g = a * ((y * 3) % 256) / 255, b = a / 3;
      return (a << 24) | (r << 16) | (g << 8) | b;
    });
    s.frame();
    auto dialog = s.rig.stage.top().add<Group>();
    dialog->setPosition(100.3, 150.6);
    dialog->setAlpha(0.6);
    dialog->add<Rectangle>(150, 170, 10)->setFill({0.9, 0.85, 0.7, 1});
    c.build(s, *dialog);
    // Marks apart, so that a frame repaints two areas, one across the dialog.
    auto left = s.rig.stage.top().add<Rectangle>(12, 12);
    left->setFill({1, 1, 0, 0.8});
    left->setPosition(60, 140);
    auto right = s.rig.stage.top().add<Rectangle>(10, 10);
    right->setFill({0.1, 1, 0.4, 1});
    right->setPosition(185, 20);
    const std::function<void()> steps[] = {
        [] {},
        [&] { left->setY(146), right->setX(180); },
        [&] { dialog->setScale(0.9); },
        [] {},
        [&] { left->setX(64); },
        [&] { right->setY(26); },
        [&] { dialog->setAlpha(0.8), left->setX(70); },
        [&] { right->setY(30); },
    };
    int i = 0;
    for (const auto& step : steps) {
      SCOPED_TRACE(testing::Message() << "step " << i++);
      step();
      if (s.turning) s.turning->setRotation(-7.0 * i);
      const PixelImage fast = s.frame();
      const PixelImage full = s.fullRepaint(), plain = s.reference();
      EXPECT_EQ(maxChannelDiff(fast, full), 0);
      if (!s.rig.renderer.owesFrame()) {
        EXPECT_LE(maxChannelDiff(fast, plain), kTolerance);
      }
    }
  }
}

TEST(FastPaths, AKeptLayerRedrawnInPartMatchesTheUncachedDrawing) {
  Scene s;
  s.addShade(0.3);
  auto overlay = s.rig.stage.top().add<Rectangle>(Scene::kW, Scene::kH);
  overlay->setAnchor(0, 0);
  overlay->setFill({0, 0, 0, 1});
  overlay->setAlpha(0.1);
  // Large enough that the picture's layer reaches past the screen's left edge.
  s.picture->setScale(1.3);
  s.picture->setX(80);
  struct Step {
    const char* what;
    std::function<void(Scene&)> change;
    bool inPart;  // the kept layer redrawn in part
  };
  const Step steps[] = {
      {"first frame", [](Scene&) {}, false},
      {"moved by a whole unit, looks held: the layer kept", [](Scene& c) { c.picture->setX(81); },
       false},
      {"a pin dropped", [](Scene& c) { c.addPin(10, 12); }, true},
      {"the pin moves", [](Scene& c) { c.pins->child(0)->setY(20); }, true},
      {"the iris narrows", [](Scene& c) { c.shade->setProperty("iris.radius", 0.2); }, true},
      {"a pin and the backdrop above",
       [&](Scene& c) {
         c.addPin(-30, 5);
         overlay->setAlpha(0.3);
       },
       true},
      {"a pin off the screen: nothing shown changes", [](Scene& c) { c.addPin(-76, 0); }, false},
      {"a pin on the screen moves: the copy takes both",
       [](Scene& c) { c.pins->child(0)->setY(24); }, true},
      {"the picture pans it into view: the copy moved", [](Scene& c) { c.picture->setX(110); },
       false},
      {"a change where it rests now: drawn anew", [](Scene& c) { c.shade->removeSelf(); }, false},
      {"the backdrop above: the layer kept here", [&](Scene&) { overlay->setAlpha(0.2); }, false},
      {"a pin goes", [](Scene& c) { c.pins->child(0)->removeSelf(); }, true},
      {"the mask moves", [](Scene& c) { c.picture->setProperty("maskX", 4); }, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const size_t before = s.rig.renderer.layersRedrawnInPart();
    step.change(s);
    const PixelImage fast = s.frame();
    EXPECT_EQ(s.rig.renderer.layersRedrawnInPart() - before, step.inPart ? 1u : 0u);
    EXPECT_LE(maxChannelDiff(fast, s.reference()), kTolerance);
  }
}

// The radar's shade inside the masked picture: what lies under it (and over it: the pin being
// placed) is kept apart, and the shade is laid over them anew wherever it changed. Every frame
// must look as the plain drawing does, and as a full repaint of the same tree exactly.
TEST(FastPaths, AShadeLaidOverWhatIsKeptUnderAndOverItMatchesThePlainDrawing) {
  Scene s;
  auto overlay = s.rig.stage.top().add<Rectangle>(Scene::kW, Scene::kH);
  overlay->setAnchor(0, 0);
  overlay->setFill({0, 0, 0, 1});
  overlay->setAlpha(0.1);
  s.picture->setScale(1.2);
  std::shared_ptr<Image> candidate;
  struct Step {
    const char* what;
    std::function<void(Scene&)> change;
    bool inPart;  // the kept layer brought up to date by laying the shade anew
  };
  const Step steps[] = {
      {"first frame", [](Scene&) {}, false},
      {"still: the picture's layer kept", [](Scene&) {}, false},
      // (The group's bounds grow with it: its layer is drawn anew.)
      {"the shade comes, wide", [](Scene& c) { c.addShade(0.9); }, false},
      {"the iris narrows", [](Scene& c) { c.shade->setProperty("iris.radius", 0.6); }, true},
      {"and on, softer",
       [](Scene& c) {
         c.shade->setProperty("iris.radius", 0.3);
         c.shade->setProperty("iris.softness", 0.03);
       },
       true},
      {"a pin dropped under the shade", [](Scene& c) { c.addPin(-20, 8); }, true},
      {"a candidate over the shade",
       [&](Scene& c) {
         candidate = c.picture->add<Image>(c.rig.assets, "pin.png");
         candidate->setPosition(15, -10);
       },
       true},
      {"the candidate moves as the iris narrows",
       [&](Scene& c) {
         candidate->setPosition(20, -5);
         c.shade->setProperty("iris.radius", 0.2);
       },
       true},
      {"held", [](Scene&) {}, false},
      {"the shade fades", [](Scene& c) { c.shade->setAlpha(0.5); }, true},
      // Moves by whole pixels (5 units at this scale): a picture's kept copy snaps a moving
      // picture to whole pixels, the same in both drawings whatever they kept.
      {"the pin under it moves", [](Scene& c) { c.pins->child(0)->setY(18); }, true},
      {"the picture pans", [](Scene& c) { c.picture->setX(90); }, false},
      {"the iris narrows there, under the candidate",
       [](Scene& c) { c.shade->setProperty("iris.radius", 0.25); }, true},
      // (Moved by whole pixels, the kept layer counts as drawn where it is now.)
      {"a pin dropped there", [](Scene& c) { c.addPin(30, 30); }, true},
      {"panned back, the iris widening",
       [](Scene& c) {
         c.picture->setX(100);
         c.shade->setProperty("iris.radius", 0.4);
       },
       false},
      {"the candidate goes", [&](Scene&) { candidate->removeSelf(); }, true},
      {"the iris widens on", [](Scene& c) { c.shade->setProperty("iris.radius", 0.7); }, true},
      {"the shade goes", [](Scene& c) { c.shade->removeSelf(); }, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const size_t before = s.rig.renderer.layersRedrawnInPart();
    step.change(s);
    const PixelImage fast = s.frame();
    EXPECT_EQ(s.rig.renderer.layersRedrawnInPart() - before, step.inPart ? 1u : 0u);
    EXPECT_LE(maxChannelDiff(fast, s.reference()), kTolerance);
    EXPECT_EQ(maxChannelDiff(fast, s.fullRepaint()), 0);
  }
}

// A kept layer is copied onto the frame by its rows' opaque runs, only its soft edge blended,
// and over the kept backdrop what it covers opaque is not copied back first: panned by whole
// units, with other damage elsewhere (the frame clipped to several rectangles), partly covered,
// faded (blended by Cairo) and pinched, it matches the plain drawing and a full repaint of the
// same tree exactly.
TEST(FastPaths, AKeptLayerCopiedByItsOpaqueRunsMatchesThePlainDrawing) {
  Scene s;
  // Zoomed in, the masked picture fills the screen (so every change repaints all of it, over
  // the same kept backdrop), opaque in the middle, soft at the mask's edge.
  s.picture->setScale(2);
  auto mark = s.rig.stage.top().add<Rectangle>(12, 8, 2);
  mark->setFill({0.9, 0.9, 0.2, 0.8});
  mark->setPosition(20, 12);
  struct Step {
    const char* what;
    std::function<void(Scene&)> change;
    bool nearest = false;  // shown at the nearest pixel: close to the plain drawing only
  };
  const Step steps[] = {
      {"first frame", [](Scene&) {}},
      {"moved by a whole unit", [](Scene& c) { c.picture->setX(101); }},
      {"panned", [](Scene& c) { c.picture->setPosition(97, 116); }},
      {"panned, and a mark over it moves",
       [&](Scene& c) {
         c.picture->setPosition(95, 119);
         mark->setX(160);
       }},
      {"panned to the mask's edge", [](Scene& c) { c.picture->setX(60); }},
      {"a mark moves over the still picture", [&](Scene&) { mark->setPosition(70, 110); }},
      {"faded: blended by Cairo", [](Scene& c) { c.picture->setAlpha(0.6); }},
      {"back to opaque and panned",
       [](Scene& c) {
         c.picture->setAlpha(1);
         c.picture->setPosition(104, 125);
       }},
      {"panned again", [](Scene& c) { c.picture->setPosition(102, 121); }},
      {"pinch: rescaled from the first frame", [](Scene& c) { c.picture->setScale(2.08); }, true},
      {"pinch on", [](Scene& c) { c.picture->setScale(2.17); }, true},
      {"pinch on again", [](Scene& c) { c.picture->setScale(2.3); }, true},
      {"pinch back", [](Scene& c) { c.picture->setScale(1.9); }, true},
      {"the fingers stop: the owed frame drawn properly", [](Scene&) {}},
  };
  const size_t fromBackdrop = s.rig.renderer.framesFromBackdrop();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change(s);
    const PixelImage fast = s.frame();
    expectNearThePlainDrawing(s, fast, step.nearest);
    EXPECT_EQ(maxChannelDiff(fast, s.fullRepaint()), 0);
  }
  // The pans and the pinch were drawn over the backdrop.
  EXPECT_GE(s.rig.renderer.framesFromBackdrop() - fromBackdrop, 6u);
}

// Zoomed in far, the masked picture's layer is many screens large: kept at a new scale, it is
// drawn at once only where it shows (and a margin around), the rest as pans bring it into
// view, a pinch shows it rescaled, or a shade comes over it. Every frame matches the plain
// drawing, and a full repaint of the same tree exactly.
TEST(FastPaths, AKeptLayerDrawnInPartMatchesThePlainDrawingAsItPansAcrossWhatWasNotDrawn) {
  Scene s;
  // (Within the four screens' worth of pixels a kept layer may take.)
  s.picture->setScale(3);
  auto mark = s.rig.stage.top().add<Rectangle>(12, 8, 2);
  mark->setFill({0.9, 0.9, 0.2, 0.8});
  mark->setPosition(20, 12);
  enum Later { kNone, kSome, kAny };
  struct Step {
    const char* what;
    std::function<void(Scene&)> change;
    Later later = kAny;    // parts of the kept layer drawn after the frame that kept it
    bool nearest = false;  // shown at the nearest pixel: close to the plain drawing only
  };
  const Step steps[] = {
      {"first frame: kept, drawn where it shows", [](Scene&) {}, kNone},
      {"panned within the margin drawn", [](Scene& c) { c.picture->setX(60); }, kNone},
      {"panned past it: a strip drawn", [](Scene& c) { c.picture->setX(20); }, kSome},
      {"and on, both ways, a mark moving over it",
       [&](Scene& c) {
         c.picture->setPosition(10, 40);
         mark->setX(150);
       },
       kSome},
      {"a jump to a corner not drawn at all", [](Scene& c) { c.picture->setPosition(190, 230); },
       kSome},
      {"back where it was drawn", [](Scene& c) { c.picture->setPosition(20, 60); }, kNone},
      {"zoomed: the kept layer rescaled", [](Scene& c) { c.picture->setScale(2.9); }, kAny, true},
      {"held: kept anew in part", [](Scene&) {}, kNone},
      {"panned at that scale: kept anew in part", [](Scene& c) { c.picture->setPosition(30, 70); },
       kNone},
      {"panned on", [](Scene& c) { c.picture->setPosition(160, 200); }, kSome},
      {"a pinch begins: rescaled", [](Scene& c) { c.picture->setScale(2.8); }, kAny, true},
      {"pinch on: the kept layer rescaled", [](Scene& c) { c.picture->setScale(2.7); }, kAny, true},
      {"pinch out: what it shows of the kept layer drawn first",
       [](Scene& c) { c.picture->setScale(1.9); }, kSome, true},
      {"the fingers stop: drawn properly", [](Scene&) {}, kNone},
      {"zoomed in again: rescaled", [](Scene& c) { c.picture->setScale(3); }, kAny, true},
      {"held: the owed frame kept anew in part, drawn properly", [](Scene&) {}, kNone},
      {"panned: what it brings into view drawn", [](Scene& c) { c.picture->setPosition(40, 50); },
       kAny},
      {"a shade comes over it: all of it laid anew", [](Scene& c) { c.addShade(0.4); }, kNone},
      {"the iris narrows", [](Scene& c) { c.shade->setProperty("iris.radius", 0.3); }, kNone},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const size_t before = s.rig.renderer.keptPartsDrawnLater();
    step.change(s);
    const PixelImage fast = s.frame();
    const size_t later = s.rig.renderer.keptPartsDrawnLater() - before;
    if (step.later == kNone) {
      EXPECT_EQ(later, 0u);
    } else if (step.later == kSome) {
      EXPECT_GT(later, 0u);
    }
    const PixelImage proper = s.reference();
    EXPECT_EQ(s.rig.renderer.owesFrame(), step.nearest);
    if (step.nearest) {
      // Close to the plain drawing (a hole where the layer was not drawn would not be).
      EXPECT_LT(meanChannelDiff(fast, proper), 4.0);
    } else {
      EXPECT_LE(maxChannelDiff(fast, proper), kTolerance);
    }
    EXPECT_EQ(maxChannelDiff(fast, s.fullRepaint()), 0);
  }
}

// Pinched in far from its size, the picture's layer is kept in part, and the copy kept at the
// scale the pinch started from stays beside it: a pinch back shows that copy (nothing more is
// drawn for a moving frame, and no hole shows where the far layer was not drawn), and the scale
// back at its own takes it back whole. A pin dropped while zoomed makes that copy stale: the
// pinch back then draws what it shows of the far layer. Every frame matches a full repaint of
// the same tree exactly, and the plain drawing (closely while rescaled).
TEST(FastPaths, APinchBackShowsTheCopyKeptBeforeItAndTakesItBackAtItsScale) {
  for (const bool pinDropped : {false, true}) {
    SCOPED_TRACE(pinDropped ? "a pin dropped while zoomed" : "nothing changed while zoomed");
    Scene s;
    struct Step {
      const char* what;
      double scale;
      bool pin = false;      // a pin dropped (when the case drops one)
      bool nearest = false;  // shown rescaled: close to the plain drawing, a frame owed
      int later = 0;      // parts of the far layer drawn after it was kept: 0 none, 1 some, -1 any
      int takenBack = 0;  // the copy kept before taken back
    };
    const Step steps[] = {
        {"at its size: kept whole", 1},
        {"zoomed in far at once: kept in part, the copy at its size beside it", 2.6},
        {"held", 2.6},
        {"a pin dropped", 2.6, true},
        {"pinched back", 2.0, false, true, pinDropped ? -1 : 0},
        {"pinched back on", 1.5, false, true, pinDropped ? 1 : 0},
        {"back at its size", 1, false, false, 0, pinDropped ? 0 : 1},
        {"held", 1},
    };
    for (const Step& step : steps) {
      SCOPED_TRACE(step.what);
      if (step.pin && !pinDropped) continue;
      if (step.pin) s.addPin(12, 8);
      s.picture->setScale(step.scale);
      const size_t later = s.rig.renderer.keptPartsDrawnLater();
      const size_t takenBack = s.rig.renderer.layersTakenBack();
      const PixelImage fast = s.frame();
      if (step.later >= 0) {
        EXPECT_EQ(s.rig.renderer.keptPartsDrawnLater() > later, step.later == 1);
      }
      EXPECT_EQ(s.rig.renderer.layersTakenBack() - takenBack, size_t(step.takenBack));
      EXPECT_EQ(s.rig.renderer.owesFrame(), step.nearest);
      const PixelImage proper = s.reference();
      if (step.nearest) {
        EXPECT_LT(meanChannelDiff(fast, proper), 4.0);
      } else {
        EXPECT_LE(maxChannelDiff(fast, proper), kTolerance);
      }
      EXPECT_EQ(maxChannelDiff(fast, s.fullRepaint()), 0);
    }
  }
}

// Where the picture's layer is not kept (too large for the budget, or its scale moving), the
// shade is laid over the same way, drawn anew each frame.
TEST(FastPaths, AShadeOverALayerNotKeptMatchesThePlainDrawing) {
  for (const bool pinching : {false, true}) {
    SCOPED_TRACE(pinching ? "pinching" : "over budget");
    Scene s;
    if (!pinching) s.rig.renderer.setCacheBudget(40000);
    s.addShade(0.35);
    s.addPin(5, 5);
    s.picture->add<Image>(s.rig.assets, "pin.png")->setPosition(-12, 3);
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      if (pinching) s.picture->setScale(1 + 0.07 * i);
      s.shade->setProperty("iris.radius", 0.35 - 0.05 * i);
      const PixelImage fast = s.frame();  // before the plain drawing
      EXPECT_LE(maxChannelDiff(fast, s.reference()), kTolerance);
    }
  }
}

TEST(FastPaths, APinchShowsTheKeptLayerRescaledAndTheFirstHeldFrameDrawsItProperly) {
  Scene s;
  s.frame();
  s.picture->setX(101);
  s.frame();  // moved, looks and scale held: the masked picture's layer kept
  // A pinch: the scale moves a step a frame. From the second step on, the kept layer is
  // shown rescaled (close to the proper drawing, not equal to it).
  for (double scale : {1.05, 1.1, 1.16, 1.23}) {
    SCOPED_TRACE(scale);
    s.picture->setScale(scale);
    const PixelImage moving = s.frame();
    const PixelImage proper = s.reference();
    double sum = 0;
    for (size_t i = 0; i < moving.argb.size(); ++i) {
      for (int shift = 0; shift < 32; shift += 8)
        sum +=
            std::abs(int((moving.argb[i] >> shift) & 0xff) - int((proper.argb[i] >> shift) & 0xff));
    }
    EXPECT_LT(sum / (moving.argb.size() * 4.0), 4.0);
  }
  // The fingers stop: nothing in the tree changes, yet the next frame repaints what was shown
  // rescaled, drawn properly, and the one after repaints nothing. The renderer says it owes
  // that frame, so the headless engine draws it as the window's next frame would.
  EXPECT_TRUE(s.rig.renderer.owesFrame());
  ASSERT_TRUE(s.rig.renderer.render(s.rig.stage));
  EXPECT_FALSE(s.rig.renderer.lastDamage().empty());
  EXPECT_LE(maxChannelDiff(s.rig.renderer.frameImage(), s.reference()), kTolerance);
  EXPECT_FALSE(s.rig.renderer.owesFrame());
  EXPECT_FALSE(s.rig.renderer.render(s.rig.stage));

  // A screenshot in the middle of a pinch is drawn properly.
  s.picture->setScale(1.3);
  s.frame();
  s.picture->setScale(1.37);
  s.rig.renderer.redrawAll(s.rig.stage);
  EXPECT_LE(maxChannelDiff(s.rig.renderer.frameImage(), s.reference()), kTolerance);
}

TEST(Damage, AShrinkingIrisRepaintsOnlyItsDiscsAndEqualsAFullRepaint) {
  Scene s;
  s.frame();
  s.addShade(0.15);
  s.frame();
  // The shade's box on the output (inside the picture's mask): what adding it repainted.
  double shadeArea = 0;
  for (const Rect& d : s.rig.renderer.lastDamage()) shadeArea += d.w * d.h;
  struct Step {
    const char* what;
    double radius, x, softness;
  };
  const Step steps[] = {{"narrows", 0.1, 0.55, 0.08},
                        {"narrows on", 0.06, 0.55, 0.08},
                        {"moves", 0.06, 0.3, 0.08},
                        {"softens", 0.06, 0.3, 0.02}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    s.shade->setProperty("iris.radius", step.radius);
    s.shade->setProperty("iris.x", step.x);
    s.shade->setProperty("iris.softness", step.softness);
    ASSERT_TRUE(s.rig.renderer.render(s.rig.stage));
    double area = 0;
    for (const Rect& d : s.rig.renderer.lastDamage()) area += d.w * d.h;
    // The discs before and after are far smaller than the shade.
    EXPECT_LT(area, 0.6 * shadeArea);
    EXPECT_EQ(maxChannelDiff(s.rig.renderer.frameImage(), s.fullRepaint()), 0);
  }
  // Anything else about the shade changing repaints all of it.
  s.shade->setFill({0.2, 0, 0, 1});
  ASSERT_TRUE(s.rig.renderer.render(s.rig.stage));
  double area = 0;
  for (const Rect& d : s.rig.renderer.lastDamage()) area += d.w * d.h;
  EXPECT_GE(area, shadeArea);
  EXPECT_EQ(maxChannelDiff(s.rig.renderer.frameImage(), s.fullRepaint()), 0);
}

TEST(Damage, AStillSceneRepaintsNothingAndAPinDropRepaintsAboutThePin) {
  Scene s;
  s.frame();
  s.frame();
  s.rig.renderer.takeStats();
  // The tree marked changed (a group told to redraw) while nothing on it looks different.
  s.rig.stage.root().markDirty();
  s.picture->setPosition(s.picture->x(), s.picture->y());
  EXPECT_FALSE(s.rig.renderer.render(s.rig.stage));
  EXPECT_TRUE(s.rig.renderer.lastDamage().empty());
  EXPECT_FALSE(s.rig.renderer.render(s.rig.stage));

  s.addPin(20, 10);
  ASSERT_TRUE(s.rig.renderer.render(s.rig.stage));
  const auto& damage = s.rig.renderer.lastDamage();
  ASSERT_EQ(damage.size(), 1u);
  // The pin is 12 x 14 units here (one unit a pixel), plus a margin for its soft edge.
  EXPECT_LE(damage[0].w * damage[0].h, (12 + 6) * (14 + 6));
  EXPECT_GE(damage[0].w * damage[0].h, 12 * 14);
  FrameStats st = s.rig.renderer.takeStats();
  EXPECT_EQ(st.frames, 1u);
  EXPECT_EQ(st.lastRepaintedPixels, damage[0].w * damage[0].h);
  EXPECT_EQ(st.width, Scene::kW);

  // The level drops its pins straight into the masked picture's group: adding one there and
  // taking it away again repaint about the pin too, not the whole picture, and equal a full
  // repaint.
  std::shared_ptr<Image> direct;
  auto drop = [&](double x) {
    direct = s.picture->add<Image>(s.rig.assets, "pin.png");
    direct->setPosition(x, -8);
  };
  // (Raised to the top where it is already, as the level raises a pin it just added, it
  // changes nothing.)
  const std::function<void()> changes[] = {[&] { drop(-25); }, [&] { direct->removeSelf(); },
                                           [&] { drop(30), direct->toFront(); }};
  for (const auto& change : changes) {
    SCOPED_TRACE(&change - changes);
    change();
    ASSERT_TRUE(s.rig.renderer.render(s.rig.stage));
    double area = 0;
    for (const Rect& d : s.rig.renderer.lastDamage()) area += d.w * d.h;
    EXPECT_LE(area, (12 + 6) * (14 + 6));
    EXPECT_GE(area, 12 * 14);
    EXPECT_EQ(maxChannelDiff(s.rig.renderer.frameImage(), s.fullRepaint()), 0);
  }
  direct->toFront();
  EXPECT_FALSE(s.rig.renderer.render(s.rig.stage));
}

// A large picture between pixels is drawn from a copy kept at its offset; a copy made after
// one went is drawn over that one's pixels when they hold it (fresh pages cost more than the
// drawing), cleared first: where the new picture is clear or its copy's margin lies, nothing
// of the old one may show. Each frame equals a renderer's that maps its copy anew, to the bit.
TEST(FastPaths, APictureCopyDrawnOverThePixelsOfACopyGoneMatchesAFreshOne) {
  constexpr int kW = 320, kH = 260;
  struct Case {
    const char* name;
    int w, h;  // the second picture
    double x, y;
    bool overKept;
  } cases[] = {
      {"smaller, over the pixels kept", 298, 219, 160.29, 129.45, true},
      {"the same size elsewhere between pixels", 300, 220, 161.71, 130.18, true},
      {"larger: pixels of its own", 310, 240, 159.5, 130.5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RenderRig rig(kW, kH);
    // Opaque, then a picture clear in its every third column and its lower band.
    rig.picture("first.png", 300, 220, [](int x, int y) -> uint32_t {
      return 0xff000000u | ((x * 3 & 0xff) << 16) | ((y * 5 & 0xff) << 8) | 0x40u;
    });
    rig.picture("second.png", c.w, c.h, [&](int x, int y) -> uint32_t {
      if (x % 3 == 0 || y > c.h * 3 / 4) return 0;
      return 0xc0000000u | ((y & 0x7f) << 16) | ((x & 0x7f) << 8) | 0x30u;
    });
    auto back = rig.stage.background().add<Rectangle>(kW, kH);
    back->setAnchor(0, 0);
    back->setFill({0.2, 0.5, 0.3, 1});
    auto first = rig.stage.scenes().add<Image>(rig.assets, "first.png");
    first->setPosition(160.37, 130.61);
    rig.renderer.render(rig.stage);
    first->removeSelf();
    rig.renderer.invalidate();  // repainted whole: the copy of what is gone goes
    rig.renderer.render(rig.stage);
    const size_t before = rig.renderer.copiesOverKeptPixels();
    auto second = rig.stage.scenes().add<Image>(rig.assets, "second.png");
    second->setPosition(c.x, c.y);
    for (int step = 0; step < 3; ++step) {
      SCOPED_TRACE(step);
      // Sliding on from the copy, at the nearest whole pixel, as both renderers show it.
      second->setPosition(c.x + step, c.y - 2 * step);
      rig.renderer.render(rig.stage);
      Renderer fresh(rig.assets);
      fresh.setOutputSize(kW, kH);
      fresh.setDamageTracking(false);
      second->setPosition(c.x, c.y);
      fresh.render(rig.stage);  // its copy made at the same offset
      second->setPosition(c.x + step, c.y - 2 * step);
      fresh.invalidate();
      fresh.render(rig.stage);
      EXPECT_EQ(maxChannelDiff(rig.renderer.frameImage(), fresh.frameImage()), 0);
      if (step == 0) {
        Renderer plain(rig.assets);
        plain.setOutputSize(kW, kH);
        plain.setCaching(false);
        plain.setDamageTracking(false);
        plain.render(rig.stage);
        EXPECT_LE(maxChannelDiff(rig.renderer.frameImage(), plain.frameImage()), kTolerance);
      }
    }
    EXPECT_EQ(rig.renderer.copiesOverKeptPixels() - before, c.overKept ? 1u : 0u);
  }
}

TEST(Budget, APictureLargerThanTheBudgetIsDrawnUncachedAndTheCachesKeepToIt) {
  Scene s;
  s.frame();
  s.rig.renderer.setCacheBudget(2000);  // far smaller than any copy here
  s.picture->setScale(1.3);
  s.frame();
  s.picture->setX(80);
  const PixelImage small = s.frame();
  EXPECT_LE(s.rig.renderer.cachedBytes(), 2000u);
  EXPECT_LE(maxChannelDiff(small, s.reference()), kTolerance);
}

TEST(Budget, PicturesNoObjectDrawsGoLeastRecentlyUsedFirstAndThoseInUseStay) {
  RenderRig rig(50, 50);
  for (const char* name : {"a.png", "b.png", "c.png"}) {
    rig.picture(name, 100, 100, [](int, int) { return 0xff336699u; });
  }
  auto a = rig.stage.scenes().add<Image>(rig.assets, "a.png");
  {
    Image b(rig.assets, "b.png");
    Image c(rig.assets, "c.png");
  }
  const size_t one = 100 * 100 * 4;
  EXPECT_EQ(rig.assets.decodedBytes(), 3 * one);
  rig.assets.setBudget(2 * one);
  rig.assets.trim(rig.stage.root(), false);
  EXPECT_EQ(rig.assets.decodedBytes(), 2 * one) << "b, the oldest unused, went first";
  rig.assets.trim(rig.stage.root(), true);
  EXPECT_EQ(rig.assets.decodedBytes(), one) << "a scene gone: every unused picture goes";
  rig.assets.setBudget(10);
  rig.assets.trim(rig.stage.root(), false);
  EXPECT_EQ(rig.assets.decodedBytes(), one) << "a picture in use stays, even over the budget";
  a->removeSelf();
  rig.assets.trim(rig.stage.root(), false);
  EXPECT_EQ(rig.assets.decodedBytes(), 0u);
  EXPECT_TRUE(rig.assets.imageSize("a.png", Folder::Resource)) << "decoded again when asked";
}

}  // namespace
}  // namespace tarvok::engine
