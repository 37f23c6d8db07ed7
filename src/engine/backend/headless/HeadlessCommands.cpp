/*
 * Registers the handlers that let a script drive the engine: each reads its JSON fields, calls the
 * engine and answers with a DriverReply. Input commands check their fields before they send a
 * touch or key, and finish with one engine turn. The find and tapOn commands share one query and
 * one walk over visible objects, while tree walks hidden ones too. The handlers keep references to
 * the engine and the driver, so both must outlive the registered commands.
 */
#include "engine/backend/headless/HeadlessCommands.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/core/Clock.h"
#include "engine/core/EventLog.h"
#include "engine/display/Stage.h"
#include "engine/input/TextInput.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneManager.h"

namespace tarvok::engine {
namespace {

using nlohmann::json;

// The longest single move of the virtual clock, a century: beyond any script's need, and far
// enough from the 64-bit limits that the clocks never overflow.
constexpr double kMaxAdvanceMs = 100 * 365.25 * 24 * 3600 * 1000;
// Finger ids and indexes are whole numbers a double holds exactly.
constexpr double kMaxWhole = 9007199254740992.0;  // 2^53

// A number field within [lo, hi]; nothing when it is absent, not a number or out of range, so
// no conversion below can overflow. With a fallback, an absent field takes it.
std::optional<double> numberIn(const json& c, const char* name, double lo, double hi,
                               std::optional<double> fallback = std::nullopt) {
  // Only an absent field falls back. A present but wrong one is refused: a drag without ms takes
  // 300, while ms given as the string "300" is an error.
  if (fallback && !c.contains(name)) return fallback;
  auto v = DriverFields::number(c, name);
  // Written as a negated range test so that NaN, for which every comparison is false, is refused
  // as well.
  if (!v || !(*v >= lo && *v <= hi)) return std::nullopt;
  return v;
}

json boundsJson(const Rect& r) {
  return json::array({r.x, r.y, r.w, r.h});
}

json matchJson(const DisplayObject& o) {
  return {{"name", o.name()},
          {"type", o.typeName()},
          {"text", o.describeText()},
          {"image", o.describeImage()},
          {"bounds", boundsJson(o.contentBounds())}};
}

// Which field a find/tapOn command matches on.
struct Query {
  std::string field, value;
  // Text matches on any part and a name only as a whole. An image matches on its full path or on
  // its ending after a slash: "tap.png" finds "res/img/tap.png" but not "res/img/bigtap.png". The
  // empty checks keep out objects without text or image, even when the value searched for is
  // empty.
  bool matches(const DisplayObject& o) const {
    if (field == "text") {
      std::string t = o.describeText();
      return !t.empty() && t.find(value) != std::string::npos;
    }
    if (field == "name") return o.name() == value;
    std::string img = o.describeImage();
    return !img.empty() && (img == value || img.ends_with("/" + value));
  }
};

// The first of text, name and image that holds a string decides and the rest are ignored, so a
// command with both text and name matches on text alone.
std::optional<Query> queryOf(const json& c) {
  for (const char* f : {"text", "name", "image"}) {
    if (auto v = DriverFields::text(c, f)) return Query{f, *v};
  }
  return std::nullopt;
}

// A hidden or fully transparent object ends the walk for its whole subtree. A parent comes before
// its children, and children come in index order; the index field of tapOn counts in this order,
// so changing it changes which object a script taps.
void collect(const DisplayObject& o, const Query& q, std::vector<const DisplayObject*>& out) {
  if (!o.isVisible() || o.alpha() <= 0) return;
  if (q.matches(o)) out.push_back(&o);
  if (auto g = dynamic_cast<const Group*>(&o)) {
    for (size_t i = 0; i < g->numChildren(); ++i) collect(*g->child(i), q, out);
  }
}

// Depth first, and the first match wins when names repeat. Unlike collect it also enters hidden
// groups, so tree can describe an object that is not on show.
const DisplayObject* findNamed(const DisplayObject& o, const std::string& name) {
  if (o.name() == name) return &o;
  if (auto g = dynamic_cast<const Group*>(&o)) {
    for (size_t i = 0; i < g->numChildren(); ++i) {
      if (auto hit = findNamed(*g->child(i), name)) return hit;
    }
  }
  return nullptr;
}

// Both touches are sent before the single turn, and the clock is not moved between them.
void tapAt(Engine& engine, Point p) {
  engine.touch(TouchPhase::Began, 0, p);
  engine.touch(TouchPhase::Ended, 0, p);
  engine.turn();
}

}  // namespace

// Hidden objects are included, with visible and alpha giving their state. The text and image
// fields appear only when they are not empty; children appears on groups alone, as an empty array
// when the group has none.
json describeTree(const DisplayObject& o) {
  json node = {{"type", o.typeName()},
               {"name", o.name()},
               {"bounds", boundsJson(o.contentBounds())},
               {"visible", o.isVisible()},
               {"alpha", o.alpha()}};
  if (auto t = o.describeText(); !t.empty()) node["text"] = t;
  if (auto i = o.describeImage(); !i.empty()) node["image"] = i;
  if (auto g = dynamic_cast<const Group*>(&o)) {
    json kids = json::array();
    for (size_t i = 0; i < g->numChildren(); ++i) kids.push_back(describeTree(*g->child(i)));
    node["children"] = std::move(kids);
  }
  return node;
}

namespace {

// The optional `render` field of the commands that move the clock: frames drawn at the frame
// rate on the way, as the window would. Nothing when it is there but not true or false.
std::optional<AdvanceOptions> renderOption(const json& c) {
  // An absent field gives the defaults of AdvanceOptions, so callers can take an empty result to
  // mean a value of the wrong type.
  AdvanceOptions options;
  if (c.contains("render")) {
    if (!c["render"].is_boolean()) return std::nullopt;
    options.render = c["render"].get<bool>();
  }
  return options;
}

}  // namespace

void addEngineCommands(Driver& driver, Engine& engine, StateExtension extendState) {
  driver.addCommand("advance", [&engine](const json& c) {
    auto ms = numberIn(c, "ms", 0, kMaxAdvanceMs);
    if (!ms) return DriverReply::fail("advance needs ms from 0 to a century");
    auto renderOpt = renderOption(c);
    if (!renderOpt) return DriverReply::fail("advance render must be true or false");
    const AdvanceOptions options = *renderOpt;
    // Rounds to the nearest whole millisecond, so 16.7 becomes 17. The range check above keeps the
    // result within 64 bits.
    AdvanceResult r = engine.advance(static_cast<int64_t>(std::llround(*ms)), options);
    if (!r) {
      DriverReply reply = DriverReply::fail(r.error);
      // DriverReply::fail leaves fields null, which the driver does not merge. Assigning an object
      // here puts the time reached beside the error.
      reply.fields = {{"now_ms", engine.clock().loopMs()}};
      return reply;
    }
    return DriverReply::with({{"now_ms", engine.clock().loopMs()}});
  });

  driver.addCommand("stats", [&engine](const json&) {
    FrameStats st = engine.renderer().takeStats();
    return DriverReply::with({{"frames", st.frames},
                              {"p50_ms", st.p50Ms},
                              {"p95_ms", st.p95Ms},
                              {"max_ms", st.maxMs},
                              {"repainted_px", st.repaintedPixels},
                              {"last_repainted_px", st.lastRepaintedPixels},
                              {"size", json::array({st.width, st.height})}});
  });

  driver.addCommand("tap", [&engine](const json& c) {
    auto x = DriverFields::number(c, "x"), y = DriverFields::number(c, "y");
    if (!x || !y) return DriverReply::fail("tap needs x and y");
    tapAt(engine, {*x, *y});
    return DriverReply{};
  });

  driver.addCommand("touch", [&engine](const json& c) {
    // The bounds make the later cast to int64_t well defined; a fractional id is cut toward zero,
    // 2.9 becoming 2.
    auto id = numberIn(c, "id", -kMaxWhole, kMaxWhole);
    auto phase = DriverFields::text(c, "phase");
    auto x = DriverFields::number(c, "x"), y = DriverFields::number(c, "y");
    if (!id || !phase || !x || !y) return DriverReply::fail("touch needs id, phase, x and y");
    TouchPhase p;
    if (*phase == "began")
      p = TouchPhase::Began;
    else if (*phase == "moved")
      p = TouchPhase::Moved;
    else if (*phase == "ended")
      p = TouchPhase::Ended;
    else if (*phase == "cancelled")
      p = TouchPhase::Cancelled;
    else
      return DriverReply::fail("touch phase must be began, moved, ended or cancelled");
    engine.touch(p, static_cast<int64_t>(*id), {*x, *y});
    engine.turn();
    return DriverReply{};
  });

  // Every field is checked before the first touch, so a refused drag leaves no finger down.
  driver.addCommand("drag", [&engine](const json& c) {
    auto from = DriverFields::point(c, "from"), to = DriverFields::point(c, "to");
    if (!from || !to) return DriverReply::fail("drag needs from and to as [x, y]");
    auto msField = numberIn(c, "ms", 0, kMaxAdvanceMs, 300);
    auto stepsField = numberIn(c, "steps", 1, 1000, 10);
    if (!msField || !stepsField) return DriverReply::fail("drag needs 1..1000 steps and ms >= 0");
    auto options = renderOption(c);
    if (!options) return DriverReply::fail("drag render must be true or false");
    const double ms = *msField;
    const int steps = static_cast<int>(*stepsField);
    engine.touch(TouchPhase::Began, 0, {from->first, from->second});
    for (int i = 1; i <= steps; ++i) {
      // Each step moves the clock by its rounded share, so the total can differ from ms: 300 over
      // 10 steps is 30 each, but 100 over 8 steps is 13 each and 104 in all.
      engine.advance(static_cast<int64_t>(std::llround(ms / steps)), *options);
      // The position is worked out from the start point each time, so rounding errors do not add
      // up. From x 100 to 200 in 10 steps, step 3 has f = 0.3 and x = 130; the last step has f = 1
      // and lands on the end point.
      double f = static_cast<double>(i) / steps;
      engine.touch(TouchPhase::Moved, 0,
                   {from->first + (to->first - from->first) * f,
                    from->second + (to->second - from->second) * f});
    }
    engine.touch(TouchPhase::Ended, 0, {to->first, to->second});
    engine.turn();
    return DriverReply{};
  });

  driver.addCommand("pinch", [&engine](const json& c) {
    auto centre = DriverFields::point(c, "center");
    auto d0 = DriverFields::number(c, "from"), d1 = DriverFields::number(c, "to");
    if (!centre || !d0 || !d1) return DriverReply::fail("pinch needs center, from and to");
    auto msField = numberIn(c, "ms", 0, kMaxAdvanceMs, 300);
    auto stepsField = numberIn(c, "steps", 1, 1000, 10);
    if (!msField || !stepsField) return DriverReply::fail("pinch needs 1..1000 steps and ms >= 0");
    auto options = renderOption(c);
    if (!options) return DriverReply::fail("pinch render must be true or false");
    auto angleField = numberIn(c, "angle", -36000, 36000, 0);
    if (!angleField) return DriverReply::fail("pinch needs an angle in degrees");
    const double ms = *msField;
    const int steps = static_cast<int>(*stepsField);
    // The fingers lie on a line through the centre, turned by the angle from the horizontal
    // (clockwise on screen, y down).
    const double rad = *angleField * 3.14159265358979323846 / 180;
    const double ux = std::cos(rad), uy = std::sin(rad);
    // Each finger sits half the distance from the centre. With centre (100, 100) and distance 80,
    // angle 0 puts finger 1 at (60, 100) and finger 2 at (140, 100); angle 90 puts them at (100,
    // 60) and (100, 140). Ids 1 and 2 differ from the finger 0 that tap and drag use.
    auto both = [&](TouchPhase p, double d) {
      engine.touch(p, 1, {centre->first - ux * d / 2, centre->second - uy * d / 2});
      engine.touch(p, 2, {centre->first + ux * d / 2, centre->second + uy * d / 2});
    };
    both(TouchPhase::Began, *d0);
    for (int i = 1; i <= steps; ++i) {
      engine.advance(static_cast<int64_t>(std::llround(ms / steps)), *options);
      // The product comes before the division on purpose: i / steps alone is integer division and
      // would be 0 until the last step. From 100 to 200 in 10 steps, step 5 gives 150.
      both(TouchPhase::Moved, *d0 + (*d1 - *d0) * i / steps);
    }
    both(TouchPhase::Ended, *d1);
    engine.turn();
    return DriverReply{};
  });

  driver.addCommand("key", [&engine](const json& c) {
    auto name = DriverFields::text(c, "name");
    if (!name || name->empty()) return DriverReply::fail("key needs a name");
    // Taken before the turn, so the answer tells what the key call itself returned.
    bool consumed = engine.key(*name);
    engine.turn();
    return DriverReply::with({{"consumed", consumed}});
  });

  driver.addCommand("type", [&engine](const json& c) {
    auto text = DriverFields::text(c, "text");
    if (!text) return DriverReply::fail("type needs a text");
    if (!engine.textInput().type(*text)) return DriverReply::fail("no text field has focus");
    engine.turn();
    return DriverReply{};
  });

  driver.addCommand("suspend", [&engine](const json&) {
    engine.appEvent(AppEvent::Kind::Suspend);
    engine.turn();
    return DriverReply{};
  });
  driver.addCommand("resume", [&engine](const json&) {
    engine.appEvent(AppEvent::Kind::Resume);
    engine.turn();
    return DriverReply{};
  });

  driver.addCommand("screenshot", [&engine](const json& c) {
    auto path = DriverFields::text(c, "path");
    if (!path || path->empty()) return DriverReply::fail("screenshot needs a path");
    // One content unit to one pixel unless the shot says otherwise: at half size the dots of
    // Arabic letters run together.
    auto scale = numberIn(c, "scale", 0.05, 8, engine.config().shotScale);
    if (!scale) return DriverReply::fail("screenshot scale must be from 0.05 to 8");
    if (!engine.screenshot(*path, *scale)) return DriverReply::fail("cannot write " + *path);
    const auto& stage = engine.stage();
    // The size is computed from the stage and the scale, not read back from the file: content 480
    // wide at scale 0.5 answers 240.
    return DriverReply::with(
        {{"width", static_cast<int>(std::lround(stage.contentWidth() * *scale))},
         {"height", static_cast<int>(std::lround(stage.contentHeight() * *scale))}});
  });

  driver.addCommand("tree", [&engine](const json& c) {
    const DisplayObject* top = &engine.stage().root();
    // A name that is not a string counts as absent, and the whole stage is described.
    if (auto name = DriverFields::text(c, "name")) {
      top = findNamed(*top, *name);
      if (!top) return DriverReply::fail("no object named " + *name);
    }
    return DriverReply::with({{"tree", describeTree(*top)}});
  });

  driver.addCommand("find", [&engine](const json& c) {
    auto q = queryOf(c);
    if (!q) return DriverReply::fail("find needs text, name or image");
    std::vector<const DisplayObject*> found;
    collect(engine.stage().root(), *q, found);
    // No match is still a success here, with an empty array; tapOn answers it with an error.
    json matches = json::array();
    for (auto* o : found) matches.push_back(matchJson(*o));
    return DriverReply::with({{"matches", matches}});
  });

  driver.addCommand("tapOn", [&engine](const json& c) {
    auto q = queryOf(c);
    if (!q) return DriverReply::fail("tapOn needs text, name or image");
    std::vector<const DisplayObject*> found;
    collect(engine.stage().root(), *q, found);
    auto indexField = numberIn(c, "index", 0, kMaxWhole, 0);
    if (!indexField) return DriverReply::fail("tapOn needs an index >= 0");
    const auto index = static_cast<size_t>(*indexField);
    // This also covers an empty result, since index 0 is not below size 0. With three matches, 2
    // is the last index accepted.
    if (index >= found.size()) {
      return DriverReply::fail("nothing visible matches " + q->field + " \"" + q->value + "\"");
    }
    // Copied before the tap, because what the tap sets off may move or remove the object, and the
    // reply needs the bounds that were tapped.
    Rect b = found[index]->contentBounds();
    tapAt(engine, b.center());
    return DriverReply::with({{"bounds", boundsJson(b)}});
  });

  driver.addCommand("events", [&engine](const json&) {
    return DriverReply::with({{"events", engine.eventLog().take()}});
  });

  driver.addCommand("quit", [&driver](const json&) {
    // Only sets a flag, which Driver::run tests before it reads the next line, so this command
    // still gets its answer.
    driver.requestQuit();
    return DriverReply{};
  });

  driver.addCommand("state", [&engine, extendState](const json&) {
    const std::string& overlay = engine.scenes().overlayName();
    json s = {
        {"scene", engine.scenes().currentSceneName()},
        {"overlay", overlay.empty() ? json(nullptr) : json(overlay)},
        {"level", nullptr},
        {"puzzle", nullptr},
        {"record", nullptr},
        {"content", json::array({engine.stage().contentWidth(), engine.stage().contentHeight()})},
        {"now_ms", engine.clock().loopMs()},
        {"wallclock_ms", engine.clock().wallMs()},
        {"uptime_ms", engine.clock().bootMs()}};
    // Runs last, so it can fill the null level, puzzle and record fields or replace what the
    // engine wrote. An empty function is allowed and leaves them null.
    if (extendState) extendState(s);
    return DriverReply::with(std::move(s));
  });
}

}  // namespace tarvok::engine
