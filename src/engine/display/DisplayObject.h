#pragma once
// The display tree. A parent owns its children; everything else holds weak handles. Removing
// an object marks it (and its subtree) removed, which ends its transitions and the timers it
// owns. Changing a property marks the tree dirty so the next frame is drawn.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/InputEvents.h"
#include "engine/storage/Folder.h"

namespace tarvok::engine {

class Group;
class DrawContext;

// A soft mask: the mask picture's luminance (times its alpha) is how much of the object shows.
// Centred on the object's local origin, moved by (x, y) and scaled; outside the mask picture
// nothing shows.
struct MaskSpec {
  std::string file;
  Folder folder = Folder::Resource;
  double x = 0, y = 0, xScale = 1, yScale = 1;
};

// An iris: the object is see-through inside a soft disc. Centre in the object's normalised
// coordinates (0..1 across its bounds), radius and softness in units of the object's width,
// aspect = width / height keeps the disc round on a non-square object.
struct IrisEffect {
  double x = 0.5, y = 0.5, radius = 0.25, aspect = 1, softness = 0.05;
};

enum class EffectKind { None, Desaturate, Iris };

class DisplayObject : public std::enable_shared_from_this<DisplayObject> {
 public:
  using TouchListener = std::function<bool(const TouchEvent&)>;  // true: consumed
  using TapListener = std::function<bool(const TapEvent&)>;

  DisplayObject();
  virtual ~DisplayObject();
  DisplayObject(const DisplayObject&) = delete;
  DisplayObject& operator=(const DisplayObject&) = delete;

  // "group", "image", "rect", "circle", "text", "sprite", ...
  virtual const char* typeName() const = 0;

  // ---- transform and look
  double x() const { return x_; }
  double y() const { return y_; }
  void setPosition(double x, double y);
  void setX(double v);
  void setY(double v);
  double xScale() const { return xScale_; }
  double yScale() const { return yScale_; }
  void setScale(double sx, double sy);
  void setScale(double s) { setScale(s, s); }
  double rotation() const { return rotation_; }  // degrees, clockwise on screen
  void setRotation(double deg);
  double alpha() const { return alpha_; }
  void setAlpha(double a);
  bool isVisible() const { return visible_; }
  void setVisible(bool v);
  // Anchor in the object's own bounds: (0, 0) top left, (0.5, 0.5) centre, (1, 1) bottom right.
  // The object's position is where its anchor sits. Groups have their origin at their
  // position and ignore the anchor.
  double anchorX() const { return anchorX_; }
  double anchorY() const { return anchorY_; }
  void setAnchor(double ax, double ay);

  // Width and height of the object's own geometry before scaling.
  virtual double width() const { return 0; }
  virtual double height() const { return 0; }

  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  // A tag any code can set, used by transitions and the driver.
  const std::string& tag() const { return tag_; }
  void setTag(std::string t) { tag_ = std::move(t); }

  // Hit even when invisible or fully transparent (an invisible touch area).
  bool isHitTestable() const { return hitTestable_; }
  void setHitTestable(bool v) { hitTestable_ = v; }

  // ---- masks and effects
  void setMask(std::optional<MaskSpec> mask);
  const std::optional<MaskSpec>& mask() const { return mask_; }
  void setEffect(EffectKind kind);
  EffectKind effect() const { return effect_; }
  IrisEffect& iris() { return iris_; }
  const IrisEffect& iris() const { return iris_; }

  // ---- numeric properties by name, for transitions:
  // x y xScale yScale rotation alpha anchorX anchorY
  // maskX maskY maskScaleX maskScaleY
  // iris.x iris.y iris.radius iris.aspect iris.softness
  // and whatever a subclass adds (fill.r fill.g fill.b fill.a, stroke.*, width, height, ...).
  virtual std::optional<double> getProperty(std::string_view name) const;
  virtual bool setProperty(std::string_view name, double value);

  // ---- tree
  Group* parent() const { return parent_; }
  void removeSelf();
  bool isRemoved() const { return removed_; }
  void toFront();
  void toBack();
  // The root of the tree this object is in (itself when it has no parent).
  const DisplayObject* root() const;

  // Transform from this object's local frame (origin at its position, anchor applied) into
  // its parent's frame, and into the root's frame.
  Affine localTransform() const;
  Affine worldTransform() const;
  // Converts between content (root) coordinates and this object's local frame.
  std::optional<Point> contentToLocal(Point p) const;
  Point localToContent(Point p) const;

  // Own geometry in the local frame (a group: the union of its visible children).
  virtual Rect localBounds() const;
  // Where drawing this object may put paint, in its local frame: its bounds, and more for
  // what reaches beyond them (a stroke, a text's accents).
  virtual Rect paintBounds() const { return localBounds(); }
  // Bounds in content coordinates (the root's frame).
  Rect contentBounds() const;

  // ---- input
  uint64_t addTouchListener(TouchListener fn);
  uint64_t addTapListener(TapListener fn);
  void removeListener(uint64_t id);
  bool hasTouchListeners() const;
  bool hasTapListeners() const;
  // Calls the listeners, last added first, until one consumes.
  bool dispatchTouch(const TouchEvent& ev);
  bool dispatchTap(const TapEvent& ev);

  // True when p (in content coordinates) falls on this object's own geometry.
  virtual bool hitsLocal(Point local) const;

  // The picture files this object draws from (not its children's), its mask's included.
  virtual void picturesUsed(std::vector<std::pair<std::string, Folder>>& out) const {
    if (mask_) out.emplace_back(mask_->file, mask_->folder);
  }

  // What the driver shows of this object: its text, or the file of its picture.
  virtual std::string describeText() const { return {}; }
  virtual std::string describeImage() const { return {}; }
  // Visible on screen: itself and every ancestor visible, and not fully transparent.
  bool isEffectivelyVisible() const;

  // ---- drawing (the renderer calls these)
  virtual void draw(DrawContext& ctx) const;

  // Marks the tree this object is in as changed, and this object's look as new.
  void markDirty();
  // Counts the changes of this object's own look and place (not its children's): the renderer
  // tells from it which areas to repaint.
  uint64_t revision() const { return revision_; }
  // On a root: whether anything changed since the last clearDirty.
  bool isDirty() const { return dirty_; }
  void clearDirty() { dirty_ = false; }

 protected:
  friend class Group;
  virtual void markRemoved();
  // Marks the tree this object is in as changed without counting a change of its own look: a
  // child added to or removed from a group is a change of that child's (and of its area alone).
  void markTreeDirty();

 private:
  double x_ = 0, y_ = 0, xScale_ = 1, yScale_ = 1, rotation_ = 0, alpha_ = 1;
  double anchorX_ = 0.5, anchorY_ = 0.5;
  bool visible_ = true;
  bool hitTestable_ = false;
  bool removed_ = false;
  bool dirty_ = true;
  uint64_t revision_ = 0;
  std::string name_, tag_;
  std::optional<MaskSpec> mask_;
  EffectKind effect_ = EffectKind::None;
  IrisEffect iris_;
  Group* parent_ = nullptr;

  struct Listener {
    uint64_t id;
    bool tap;
    TouchListener touch;
    TapListener tapFn;
  };
  std::vector<Listener> listeners_;
  uint64_t nextListener_ = 1;
};

using DisplayPtr = std::shared_ptr<DisplayObject>;
using DisplayWeak = std::weak_ptr<DisplayObject>;

class Group : public DisplayObject {
 public:
  Group() = default;
  // A child kept alive elsewhere (a dialog holding its view) outlives its group detached and
  // marked removed, never pointing at the group that is gone.
  ~Group() override;
  const char* typeName() const override { return "group"; }

  // Adds on top; a child that has a parent is moved here.
  void insert(DisplayPtr child);
  void insert(size_t index, DisplayPtr child);
  // Detaches and marks removed.
  void remove(const DisplayObject* child);
  void removeAll();
  size_t numChildren() const { return children_.size(); }
  const DisplayPtr& child(size_t i) const { return children_[i]; }
  // A copy, so a caller may change the group while walking it.
  std::vector<DisplayPtr> children() const { return children_; }
  std::optional<size_t> indexOf(const DisplayObject* child) const;
  void moveToIndex(const DisplayObject* child, size_t index);

  // Groups and containers ignore the anchor: their origin is at their position.
  Rect localBounds() const override;
  bool hitsLocal(Point) const override { return false; }
  void draw(DrawContext& ctx) const override;

  // Creates a child in place: auto img = group.add<Image>(...).
  template <class T, class... Args>
  std::shared_ptr<T> add(Args&&... args) {
    auto obj = std::make_shared<T>(std::forward<Args>(args)...);
    insert(obj);
    return obj;
  }

 protected:
  void markRemoved() override;

 private:
  friend class DisplayObject;
  std::vector<DisplayPtr> children_;
};

}  // namespace tarvok::engine
