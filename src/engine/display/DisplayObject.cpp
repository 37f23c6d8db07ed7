/*
 * Keeps a tree of placed objects, maps points between their frames and records what must be
 * redrawn. The setters and writes by property name report changes through markDirty(), which
 * raises the object's own revision and sets the dirty flag on the root it reaches through parent_.
 * A Group holds its children by shared pointer while each child points back with a raw parent_, so
 * insertion, removal and the destructor must keep both sides in step. Transforms are composed on
 * demand by walking up those links.
 */
#include "engine/display/DisplayObject.h"

#include <algorithm>

namespace tarvok::engine {

DisplayObject::DisplayObject() = default;
DisplayObject::~DisplayObject() = default;

// A property set to the value it has changes nothing on screen: the tree stays clean.
void DisplayObject::setPosition(double x, double y) {
  if (x == x_ && y == y_) return;
  x_ = x;
  y_ = y;
  markDirty();
}
void DisplayObject::setX(double v) {
  setPosition(v, y_);
}
void DisplayObject::setY(double v) {
  setPosition(x_, v);
}
void DisplayObject::setScale(double sx, double sy) {
  if (sx == xScale_ && sy == yScale_) return;
  xScale_ = sx;
  yScale_ = sy;
  markDirty();
}
void DisplayObject::setRotation(double deg) {
  if (deg == rotation_) return;
  rotation_ = deg;
  markDirty();
}
void DisplayObject::setAlpha(double a) {
  // Clamped before the comparison, so a fade that overshoots, say 1.2 on an alpha of 1, counts as
  // no change and asks for no redraw.
  const double clamped = std::clamp(a, 0.0, 1.0);
  if (clamped == alpha_) return;
  alpha_ = clamped;
  markDirty();
}
void DisplayObject::setVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  markDirty();
}
void DisplayObject::setAnchor(double ax, double ay) {
  anchorX_ = ax;
  anchorY_ = ay;
  markDirty();
}
void DisplayObject::setMask(std::optional<MaskSpec> mask) {
  mask_ = std::move(mask);
  markDirty();
}
void DisplayObject::setEffect(EffectKind kind) {
  effect_ = kind;
  markDirty();
}

std::optional<double> DisplayObject::getProperty(std::string_view n) const {
  if (n == "x") return x_;
  if (n == "y") return y_;
  if (n == "xScale") return xScale_;
  if (n == "yScale") return yScale_;
  if (n == "rotation") return rotation_;
  if (n == "alpha") return alpha_;
  if (n == "anchorX") return anchorX_;
  if (n == "anchorY") return anchorY_;
  // With no mask set these names report nothing instead of a default, and setProperty() refuses
  // them too: a mask must be set before its values can be animated.
  if (n.starts_with("mask")) {
    if (!mask_) return std::nullopt;
    if (n == "maskX") return mask_->x;
    if (n == "maskY") return mask_->y;
    if (n == "maskScaleX") return mask_->xScale;
    if (n == "maskScaleY") return mask_->yScale;
    return std::nullopt;
  }
  if (n == "iris.x") return iris_.x;
  if (n == "iris.y") return iris_.y;
  if (n == "iris.radius") return iris_.radius;
  if (n == "iris.aspect") return iris_.aspect;
  if (n == "iris.softness") return iris_.softness;
  return std::nullopt;
}

// Uses the setters where there is one, so alpha is clamped as usual. Mask and iris values are
// written through a pointer just as given, with no range check, and mark the object dirty even
// when equal to the old ones. False means the name is not known here.
bool DisplayObject::setProperty(std::string_view n, double v) {
  if (n == "x") return setX(v), true;
  if (n == "y") return setY(v), true;
  if (n == "xScale") return setScale(v, yScale_), true;
  if (n == "yScale") return setScale(xScale_, v), true;
  if (n == "rotation") return setRotation(v), true;
  if (n == "alpha") return setAlpha(v), true;
  if (n == "anchorX") return setAnchor(v, anchorY_), true;
  if (n == "anchorY") return setAnchor(anchorX_, v), true;
  double* field = nullptr;
  if (mask_) {
    if (n == "maskX") field = &mask_->x;
    if (n == "maskY") field = &mask_->y;
    if (n == "maskScaleX") field = &mask_->xScale;
    if (n == "maskScaleY") field = &mask_->yScale;
  }
  if (n == "iris.x") field = &iris_.x;
  if (n == "iris.y") field = &iris_.y;
  if (n == "iris.radius") field = &iris_.radius;
  if (n == "iris.aspect") field = &iris_.aspect;
  if (n == "iris.softness") field = &iris_.softness;
  if (field == nullptr) return false;
  *field = v;
  markDirty();
  return true;
}

// The parent may hold the last reference, so this object can be gone once parent_->remove()
// returns: touch no member after it.
void DisplayObject::removeSelf() {
  if (parent_ != nullptr) {
    parent_->remove(this);
  } else {
    markRemoved();
  }
}

void DisplayObject::markRemoved() {
  removed_ = true;
}

void DisplayObject::toFront() {
  if (parent_ != nullptr) parent_->moveToIndex(this, parent_->numChildren() - 1);
}

void DisplayObject::toBack() {
  if (parent_ != nullptr) parent_->moveToIndex(this, 0);
}

const DisplayObject* DisplayObject::root() const {
  const DisplayObject* o = this;
  while (o->parent_ != nullptr) o = o->parent_;
  return o;
}

// Read from right to left: shift by the anchor, scale, rotate, then move to the position. A 100 x
// 50 object at (200, 100) with anchor 0.5 and scale 2 has its corner (0, 0) taken to (-50, -25),
// then (-100, -50), then (100, 50).
Affine DisplayObject::localTransform() const {
  Affine t = Affine::translate(x_, y_) * Affine::rotateDegrees(rotation_) *
             Affine::scale(xScale_, yScale_);
  if (dynamic_cast<const Group*>(this) == nullptr) {
    t = t * Affine::translate(-anchorX_ * width(), -anchorY_ * height());
  }
  return t;
}

Affine DisplayObject::worldTransform() const {
  // Content coordinates are the frame of the root's children: the root's own transform
  // (always identity for the stage) does not count.
  Affine t = localTransform();
  // An ancestor's transform goes on the left because it applies after those nearer the object. For
  // root > A > B, B gets A's transform times its own.
  for (const DisplayObject* p = parent_; p != nullptr && p->parent_ != nullptr; p = p->parent_) {
    t = p->localTransform() * t;
  }
  return t;
}

// Empty when the combined transform has no inverse, as when a scale of 0 flattens the object.
std::optional<Point> DisplayObject::contentToLocal(Point p) const {
  auto inv = worldTransform().inverse();
  if (!inv) return std::nullopt;
  return inv->apply(p);
}

Point DisplayObject::localToContent(Point p) const {
  return worldTransform().apply(p);
}

Rect DisplayObject::localBounds() const {
  return {0, 0, width(), height()};
}

Rect DisplayObject::contentBounds() const {
  Rect local = localBounds();
  // An object without area, such as an empty group, still has a place: a rectangle of no size at
  // the content position of its local corner.
  if (local.empty()) {
    Point p = localToContent({local.x, local.y});
    return {p.x, p.y, 0, 0};
  }
  return worldTransform().map(local);
}

uint64_t DisplayObject::addTouchListener(TouchListener fn) {
  uint64_t id = nextListener_++;
  listeners_.push_back({id, false, std::move(fn), {}});
  return id;
}

uint64_t DisplayObject::addTapListener(TapListener fn) {
  uint64_t id = nextListener_++;
  listeners_.push_back({id, true, {}, std::move(fn)});
  return id;
}

void DisplayObject::removeListener(uint64_t id) {
  std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

bool DisplayObject::hasTouchListeners() const {
  return std::any_of(listeners_.begin(), listeners_.end(),
                     [](const Listener& l) { return !l.tap; });
}

bool DisplayObject::hasTapListeners() const {
  return std::any_of(listeners_.begin(), listeners_.end(), [](const Listener& l) { return l.tap; });
}

// The object must be owned by a shared_ptr, or shared_from_this() throws.
bool DisplayObject::dispatchTouch(const TouchEvent& ev) {
  auto keep = shared_from_this();  // a listener may remove this object
  // Walks a copy, since a listener that adds or removes listeners would invalidate iterators into
  // listeners_. So one removed during the pass can still be called in it, and one added waits for
  // the next event.
  auto copy = listeners_;
  for (auto it = copy.rbegin(); it != copy.rend(); ++it) {
    if (it->tap) continue;
    TouchEvent e = ev;
    e.target = this;
    if (it->touch(e)) return true;
  }
  return false;
}

bool DisplayObject::dispatchTap(const TapEvent& ev) {
  auto keep = shared_from_this();
  auto copy = listeners_;
  for (auto it = copy.rbegin(); it != copy.rend(); ++it) {
    if (!it->tap) continue;
    TapEvent e = ev;
    e.target = this;
    if (it->tapFn(e)) return true;
  }
  return false;
}

bool DisplayObject::hitsLocal(Point local) const {
  return localBounds().contains(local);
}

void DisplayObject::draw(DrawContext&) const {}

bool DisplayObject::isEffectivelyVisible() const {
  for (const DisplayObject* o = this; o != nullptr; o = o->parent_) {
    // Each alpha is tested alone, not their product: a faint object in a faint group still counts
    // as visible.
    if (!o->visible_ || o->alpha_ <= 0) return false;
  }
  return true;
}

void DisplayObject::markDirty() {
  ++revision_;
  markTreeDirty();
}

void DisplayObject::markTreeDirty() {
  DisplayObject* o = this;
  while (o->parent_ != nullptr) o = o->parent_;
  o->dirty_ = true;
}

// ---- Group

void Group::insert(DisplayPtr child) {
  insert(children_.size(), std::move(child));
}

// Holding the child by shared pointer keeps it alive between leaving its old group and arriving
// here. A null child or the group itself is ignored, and an index past the end means on top.
void Group::insert(size_t index, DisplayPtr child) {
  if (!child || child.get() == this) return;
  // Added or taken away, a child is damage of its own; moved within the group, the order of
  // what was there before changes, and the group's look with it.
  bool moved = false;
  if (child->parent_ != nullptr) {
    Group* old = child->parent_;
    auto i = old->indexOf(child.get());
    if (i) old->children_.erase(old->children_.begin() + static_cast<long>(*i));
    moved = old == this;
    // The old group may belong to another tree, whose root must be marked as well.
    if (!moved) old->markTreeDirty();
    // The index was meant for the list with the child still in it. With A B C, insert(3, A) erases
    // A, lowers the index to 2 and gives B C A.
    if (old == this && *i < index) --index;
  }
  index = std::min(index, children_.size());
  child->parent_ = this;
  children_.insert(children_.begin() + static_cast<long>(index), child);
  if (moved) {
    markDirty();
  } else {
    markTreeDirty();
  }
}

Group::~Group() {
  for (auto& c : children_) {
    // A count of 1 means only this vector holds the child, which then dies with it.
    if (c.use_count() > 1) {
      c->parent_ = nullptr;
      c->markRemoved();
    }
  }
}

void Group::remove(const DisplayObject* child) {
  auto i = indexOf(child);
  if (!i) return;
  // The list may hold the last reference, and the child is still written to after the erase.
  DisplayPtr keep = children_[*i];
  children_.erase(children_.begin() + static_cast<long>(*i));
  keep->parent_ = nullptr;
  keep->markRemoved();
  // Marked from the group, as the child no longer has a link to the root.
  markTreeDirty();
}

void Group::removeAll() {
  // The children leave the list before they are marked, and old keeps them alive until the end.
  // clear() puts the moved-from vector into a known state.
  auto old = std::move(children_);
  children_.clear();
  for (auto& c : old) {
    c->parent_ = nullptr;
    c->markRemoved();
  }
  markTreeDirty();
}

std::optional<size_t> Group::indexOf(const DisplayObject* child) const {
  for (size_t i = 0; i < children_.size(); ++i) {
    if (children_[i].get() == child) return i;
  }
  return std::nullopt;
}

// Here the index is the final place, unlike in insert(): with A B C, moveToIndex(A, 1) gives B A
// C, while insert(1, A) lowers the index to 0 and leaves A B C.
void Group::moveToIndex(const DisplayObject* child, size_t index) {
  auto i = indexOf(child);
  if (!i) return;
  // Already there (a child raised that is on top): nothing changes on screen.
  if (std::min(index, children_.size() - 1) == *i) return;
  DisplayPtr keep = children_[*i];
  children_.erase(children_.begin() + static_cast<long>(*i));
  index = std::min(index, children_.size());
  children_.insert(children_.begin() + static_cast<long>(index), keep);
  markDirty();
}

Rect Group::localBounds() const {
  Rect r;
  for (const auto& c : children_) {
    // Only the visible flag counts: a child with alpha 0 still widens the bounds.
    if (!c->isVisible()) continue;
    Rect cb = c->localBounds();
    if (cb.empty()) continue;
    r = r.united(c->localTransform().map(cb));
  }
  return r;
}

void Group::markRemoved() {
  DisplayObject::markRemoved();
  for (auto& c : children_) c->markRemoved();
}

}  // namespace tarvok::engine
