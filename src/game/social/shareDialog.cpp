/*
 * Builds a modal panel over a darkened backdrop where the player picks a network to share to, and
 * reports the choice or a cancel through callbacks in the options. Layout runs downwards from the
 * panel's origin: the texts return a running height, the icons (a list or a row) start there, and
 * the frame is sized last from both and pushed behind them. Taps on either layout end in picked(),
 * which leaves the dialog open for its caller to close. The back key and the close button both end
 * in removeDialog(), but only the close button reports a cancel. Listeners hold weak references,
 * so the dialog lives only as long as its holders keep it.
 */
#include "game/social/shareDialog.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/core/Clock.h"
#include "engine/display/Image.h"
#include "engine/display/Shapes.h"
#include "engine/display/Stage.h"
#include "engine/display/Text.h"
#include "engine/tween/Easing.h"
#include "engine/tween/Transitions.h"
#include "game/ui/shareTargets.h"
#include "game/ui/utils.h"

namespace tarvok::game {

std::shared_ptr<ShareDialog> ShareDialog::newDialog(const ShareDialogServices& services,
                                                    ShareDialogOptions options) {
  // Two steps are needed because build() calls weak_from_this(), which yields an empty pointer
  // until a shared_ptr owns the object.
  std::shared_ptr<ShareDialog> dialog(new ShareDialog(services, std::move(options)));
  dialog->build();
  return dialog;
}

ShareDialog::ShareDialog(const ShareDialogServices& services, ShareDialogOptions options)
    : services_(services), options_(std::move(options)) {}

ShareDialog::~ShareDialog() {
  // A dialog let go of by its caller goes with it, at once.
  if (backdrop_) backdrop_->removeSelf();
  // removeDialog() keeps group_ set, so dropping the dialog during its closing animation cuts that
  // animation short here.
  if (group_) group_->removeSelf();
}

engine::Group* ShareDialog::view() const {
  return group_.get();
}

void ShareDialog::build() {
  engine::Stage& stage = services_.engine.stage();
  engine::Group& parent = options_.parent ? *options_.parent : stage.top();
  backdrop_ = services_.utils.createBgOverlay(parent, kBackdropOpacity);
  backdrop_->setName("shareDialog.backdrop");
  group_ = parent.add<engine::Group>();
  group_->setName("shareDialog");

  std::weak_ptr<ShareDialog> weak = weak_from_this();
  back_ = services_.sceneNavigation.onBack.set([weak] {
    auto self = weak.lock();
    // Returning false leaves the key unhandled when the dialog is already gone.
    if (!self) return false;
    // The back key takes the dialog away without telling the caller it was cancelled.
    self->removeDialog();
    return true;
  });

  const double H = stage.contentHeight();
  // With a content height of 1400 the row layout starts at 350 and the list, which grows with its
  // entries, at 200.
  group_->setPosition(stage.contentWidth() / 2, options_.inRow ? H / 4 : H / 2 / 3.5);

  const double t = buildTexts(*group_);
  const double iconsHeight = options_.inRow ? buildRow(*group_, t) : buildList(*group_, t);

  const double bgHeight = t + iconsHeight + 70;
  DialogBg bg = services_.utils.buildDialogBg(*group_, options_.inRow ? "b" : "a", bgHeight, true,
                                              [weak](engine::Group&) {
                                                // The locked pointer keeps the dialog alive through
                                                // both calls, even if onCancelled drops the caller's
                                                // last reference. If the callback closes the dialog
                                                // itself, the removeDialog() after it returns at
                                                // once.
                                                auto self = weak.lock();
                                                if (!self || !self->open_) return;
                                                if (self->options_.onCancelled)
                                                  self->options_.onCancelled(*self);
                                                self->removeDialog();
                                              });
  bg.group->setName("shareDialog.bg");
  // This is half of bgHeight, which puts the frame's centre in the middle of the content.
  bg.group->setY(t / 2 + (iconsHeight + 70) / 2);
  bg.group->toBack();
  if (bg.closeIcon) bg.closeIcon->setName("shareDialog.close");
  // The close icon's touch area is what a finger (or the driver) taps.
  for (const auto& child : bg.group->children()) {
    if (child->name() == "touchArea") child->setName("shareDialog.closeButton");
  }

  // A frame wider than a narrow screen is shrunk to fit it, close icon included.
  fit_ = bg.width > 0 ? std::min(1.0, (stage.contentWidth() - 2 * kScreenMargin) / bg.width) : 1;
  // Must come before the transition below, which names only starting values and so grows the panel
  // to the scale set here.
  group_->setScale(fit_);

  engine::TransitionOptions in;
  in.time = kShowMs;
  in.easingFn = &Utils::overShoot;
  in.owner = scope_.owner();
  services_.engine.transitions().from(
      *group_, {{"xScale", kFromScale}, {"yScale", kFromScale}, {"alpha", 0}}, std::move(in));
}

// Returns the height used so far, where the icons begin. Without a title the second title is
// skipped too. For example, with textHeight 0, a title 60 high and a second one 40 high, the title
// sits at 30, t becomes 80, the second sits at 30 + 40 + 5 = 75, and 120 is returned.
double ShareDialog::buildTexts(engine::Group& group) {
  double t = options_.textHeight;
  engine::Assets& assets = services_.engine.assets();
  if (!options_.title) return t;
  engine::TextStyle style;
  style.text = *options_.title;
  style.font = services_.utils.mainFont();
  style.size = kTitleSize;
  auto title = group.add<engine::Text>(assets, style);
  title->setName("shareDialog.title");
  title->setY(t + title->height() / 2);
  t += title->height() + 20;
  if (options_.title2) {
    style.text = *options_.title2;
    style.size = kTitle2Size;
    auto second = group.add<engine::Text>(assets, style);
    second->setName("shareDialog.title2");
    second->setY(title->y() + t / 2 + 5);
    t += second->height();
  }
  return t;
}

double ShareDialog::buildList(engine::Group& group, double t) {
  engine::Assets& assets = services_.engine.assets();
  auto icons = group.add<engine::Group>();
  icons->setName("shareDialog.list");
  icons->setY(t);
  std::weak_ptr<ShareDialog> weak = weak_from_this();
  struct Row {
    std::shared_ptr<engine::Group> group;
    std::shared_ptr<engine::Image> icon;
    std::shared_ptr<engine::Text> name;
  };
  std::vector<Row> rows;
  for (const ShareTargetName& n : kShareTargetList) {
    auto target = services_.shareTargets.make(n.name, n.arabicName);
    // Targets that are not installed are skipped before a row exists, and positions count the rows
    // kept, so they leave no gap.
    if (!target->isInstalled()) continue;
    offered_.push_back(target->name());
    auto row = icons->add<engine::Group>();
    row->setName("shareTarget." + target->name());
    row->setY(kRowTop + static_cast<double>(rows.size()) * kRowStep);
    auto icon = row->add<engine::Image>(assets, target->getIcon());
    engine::TextStyle style;
    style.text = target->getArabicName();
    style.font = services_.utils.mainFont();
    style.size = kNameSize;
    auto name = row->add<engine::Text>(assets, style);
    const std::string network = target->name();
    // The name is captured by value because the listener outlives this pass of the loop.
    row->addTapListener([weak, network](const engine::TapEvent&) {
      if (auto self = weak.lock()) self->picked(network);
      return true;
    });
    rows.push_back({row, icon, name});
  }
  // Read from the right: the icons stand in one column and each name ends just left of its
  // icon, as a right-to-left list lines up; the block of icons and names is centred.
  double widest = 0, iconW = 0;
  // Columns can only be placed once every row is built, since they depend on the widest name and
  // icon.
  for (const Row& r : rows) {
    widest = std::max(widest, r.name->width());
    iconW = std::max(iconW, r.icon->width());
  }
  // For example, with a widest name of 200, a gap of 20 and icons 60 wide, iconX is 140 - 30 = 110
  // and nameRight is 110 - 30 - 20 = 60. The block then spans -140 to 140.
  const double iconX = (widest + kNameGap + iconW) / 2 - iconW / 2;
  const double nameRight = iconX - iconW / 2 - kNameGap;
  for (const Row& r : rows) {
    r.name->setPosition(nameRight - r.name->width() / 2, -5);
    r.icon->setX(iconX);
    // A touch anywhere along the row picks it.
    auto hit = r.group->add<engine::Rectangle>(2 * (iconX + iconW / 2 + 10), kRowStep - 10);
    // Invisible objects need the explicit hit-testable flag below to go on receiving touches.
    hit->setVisible(false);
    hit->setHitTestable(true);
    services_.utils.addTouchEffects(*r.group);
  }
  const auto k = static_cast<int>(rows.size());
  // The zero case keeps an empty list from giving a negative height of -20.
  return k == 0 ? 0 : k * kRowStep - 20;
}

// The height comes from the options rather than from the icons, so the frame keeps its size
// however many networks are installed.
double ShareDialog::buildRow(engine::Group& group, double t) {
  std::weak_ptr<ShareDialog> weak = weak_from_this();
  for (const ShareTargetName& n : kShareTargetList) {
    if (services_.shareTargets.make(n.name, n.arabicName)->isInstalled())
      offered_.push_back(n.name);
  }
  // The row keeps its own 3 s guard; picked() keeps the dialog's.
  auto row = services_.utils.getShareIcons(group, t + options_.height / 2, 0, options_.iconDelay,
                                           [weak](engine::Group&, const std::string& network) {
                                             if (auto self = weak.lock()) self->picked(network);
                                           });
  row->setName("shareDialog.row");
  return options_.height;
}

// Picks are refused once closing has begun, since the icons stay on screen while the panel
// shrinks. A pick within kPickGuardMs of the last accepted one is dropped without restarting the
// wait; the first always passes, as lastPickMs_ is still empty.
void ShareDialog::picked(const std::string& network) {
  if (!open_) return;
  const int64_t now = services_.engine.clock().loopMs();
  if (lastPickMs_ && now - *lastPickMs_ < kPickGuardMs) return;
  lastPickMs_ = now;
  if (options_.onComplete) options_.onComplete(*this, network);
}

// Only hides or shows: the dialog stays open and keeps its hold on the back key. After
// removeDialog() the backdrop is gone, hence the null check.
void ShareDialog::setIsVisible(bool visible) {
  if (group_) group_->setVisible(visible);
  if (backdrop_) backdrop_->setVisible(visible);
}

// Safe to repeat, as open_ lets only the first call through. The back key and the backdrop are
// given up at once, while the panel shrinks away and is removed when the animation ends.
void ShareDialog::removeDialog() {
  if (!open_) return;
  open_ = false;
  back_.release();
  if (backdrop_) backdrop_->removeSelf();
  backdrop_.reset();
  if (!group_) return;
  engine::TransitionOptions out;
  out.time = kRemoveMs;
  out.easing = "inBack";
  // A weak reference lets the animation finish harmlessly if the group has been destroyed in the
  // meantime.
  std::weak_ptr<engine::Group> g = group_;
  out.onComplete = [g] {
    if (auto v = g.lock()) v->removeSelf();
  };
  services_.engine.transitions().to(
      *group_, {{"xScale", kFromScale}, {"yScale", kFromScale}, {"alpha", 0}}, std::move(out));
}

}  // namespace tarvok::game
